/*
 * Checks the arithmetic under edge detection from the bottom up: adding one weighted pixel,
 * converting the float sums to int, the threshold formulas, then the response of a whole
 * neighbourhood. EdgeResponseAt is first pinned by known weights and by a written-out order of
 * additions. It then serves as the reference for ComputeEdgeResponses and ComputeEdgeResponseRow,
 * which must give identical integers for ordinary, rounding-sensitive and overflowing masks. The
 * last test covers the refusal when the memory budget is too small.
 */
#include "EdgeTestSupport.h"

#include "command/ViewSettings.h"
#include "edge/EdgeResponse.h"
#include "platform/MemoryBudget.h"

#include <cmath>
#include <limits>

namespace {
// Wraps the array so that masks can be returned by value and kept in a vector, while mask.f still
// binds to parameters that take a reference to nine floats.
struct Mask {
    float f[9];
};

Mask OperatorMask(int nIndex)
{
    Mask mask;
    std::copy(std::begin(kMaskOperators[nIndex].fMask), std::end(kMaskOperators[nIndex].fMask), mask.f);
    return mask;
}

// The six operators, masks of random coefficients (some summing to almost 0, as near-threshold
// sums are where rounding shows), and masks far beyond any sensible range.
std::vector<Mask> TestMasks()
{
    std::vector<Mask> masks;
    for (int i = 0; i < int(kMaskOperators.size()); ++i)
        masks.push_back(OperatorMask(i));
    // The fixed seed repeats the same masks on each run, so a failure can be reproduced.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coefficient(-4.0f, 4.0f);
    for (int k = 0; k < 4; ++k) {
        Mask mask;
        for (float& f : mask.f)
            f = coefficient(random);
        // Masks 1 and 3 get a centre equal to minus the sum of the other eight. Flat areas then
        // come out near 0, where a different rounding can change the truncated result.
        if (k % 2) {
            float fTotal = 0;
            for (int i = 0; i < 9; ++i)
                fTotal += i == 4 ? 0 : mask.f[i];
            mask.f[4] = -fTotal;
        }
        masks.push_back(mask);
    }
    const float inf = std::numeric_limits<float>::infinity();
    masks.push_back({{1e30f, 0, -1e30f, 0, 0, 0, 0, 0, 0}});
    // Infinity times a black channel is NaN, and so is infinity minus infinity in the next mask.
    // Fast and per-pixel code must therefore agree on NaN and infinite sums as well as on finite
    // ones.
    masks.push_back({{inf, 0, 0, 0, 1, 0, 0, 0, 0}});
    masks.push_back({{inf, 0, -inf, 0, 0, 0, 0, 0, 0}});
    masks.push_back({{3e7f, 3e7f, 3e7f, 3e7f, 3e7f, 3e7f, 3e7f, 3e7f, 3e7f}});
    return masks;
}

TEST(EdgeResponse, AccumulateWeightedAddsEachChannelToItsOwnSum)
{
    float fRed = 1, fGreen = 2, fBlue = 3;
    // Each sum starts at a different value, so mixed-up channels would show: 1 + 0.5 x 10 = 6, 2 +
    // 0.5 x 20 = 12, 3 + 0.5 x 40 = 23. These values are exact in float, which allows a plain
    // comparison.
    AccumulateWeighted(fRed, fGreen, fBlue, 0.5f, RGB(10, 20, 40));
    EXPECT_EQ(fRed, 6.0f);
    EXPECT_EQ(fGreen, 12.0f);
    EXPECT_EQ(fBlue, 23.0f);
}

TEST(EdgeResponse, TruncatesTowardZeroAndSaturates)
{
    const float inf = std::numeric_limits<float>::infinity();
    // 2147483520 is the largest float below 2^31 and must convert unchanged, while the next float,
    // 2^31, already saturates. A plain cast is undefined for values outside the int range and for
    // NaN, so their results are fixed here.
    const std::vector<std::pair<float, int>> cases = {{20.99f, 20},
                                                      {-20.99f, -20},
                                                      {-0.5f, 0},
                                                      {2147483520.0f, 2147483520},
                                                      {2147483648.0f, INT_MAX},
                                                      {3e9f, INT_MAX},
                                                      {inf, INT_MAX},
                                                      {-2147483648.0f, INT_MIN},
                                                      {-3e9f, INT_MIN},
                                                      {-inf, INT_MIN},
                                                      {std::nanf(""), INT_MIN}};
    for (auto [f, n] : cases)
        EXPECT_EQ(TruncateToInt(f), n) << f;
}

TEST(EdgeResponse, IsEdgeFormulasAreStrictlyGreater)
{
    struct Case {
        int a, b, c, nFormula;
        bool bEdge;
    };
    // The sum in formula 2 must be wider than int: INT_MIN + INT_MIN + INT_MAX is -2147483649,
    // which would wrap to INT_MAX in 32 bits and pass as an edge. The case 40 - 10 - 10 = 20 shows
    // that negative channels count against the sum. A formula number outside 0 to 2 never gives an
    // edge.
    const Case cases[] = {{21, 21, 21, 0, true},
                          {21, 21, 20, 0, false},
                          {20, 21, 21, 0, false},
                          {100, 100, -1, 0, false},
                          {20, 20, 20, 1, false},
                          {0, 0, 21, 1, true},
                          {21, -500, -500, 1, true},
                          {20, 0, 0, 2, false},
                          {21, 0, 0, 2, true},
                          {7, 7, 7, 2, true},
                          {40, -10, -10, 2, false},
                          {INT_MAX, INT_MAX, INT_MAX, 2, true},
                          {INT_MIN, INT_MIN, INT_MAX, 2, false},
                          {INT_MAX, INT_MAX, INT_MAX, 3, false},
                          {INT_MAX, INT_MAX, INT_MAX, -1, false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsEdge(c.a, c.b, c.c, 20, c.nFormula), c.bEdge)
            << c.a << " " << c.b << " " << c.c << " formula " << c.nFormula;
}

// A single grey 90 pixel in black shows 90 x the effective weight of each neighbour position: the
// neighbour table, not the grid layout, decides which entry weights which neighbour.
TEST(EdgeResponse, SinglePixelShowsTheEffectiveWeights)
{
    struct Case {
        int nOperator;
        int nExpected[3][3]; // rows y-1, y, y+1; columns x-1, x, x+1
    };
    // Sobel shows the mapping: its entry 1 is -2 and weights the upper left neighbour, giving 90 x
    // -2 = -180, while entry 0 is -1 and weights the left one, giving -90.
    const Case cases[] = {
        {1, {{60, 15, 60}, {15, -300, 15}, {60, 15, 60}}},           // Laplacian Approximation
        {2, {{-180, 90, 0}, {-90, 0, -90}, {0, 90, 180}}},           // Sobel
        {5, {{0, -90, 0}, {-90, 360, -90}, {0, -90, 0}}},            // Quick
        {0, {{90, 90, 90}, {90, -720, 90}, {90, 90, 90}}},           // Laplacian
        {3, {{-90, 90, 0}, {-90, 0, -90}, {0, 90, 90}}},             // Prewitt
        {4, {{450, -270, 450}, {450, 0, -270}, {-270, -270, -270}}}, // Kirsch
    };
    CRaster source = MakeUniform(5, 5, 0);
    source.SetPixel(2, 2, RGB(90, 90, 90));
    for (const Case& c : cases) {
        const Mask mask = OperatorMask(c.nOperator);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                // The bright pixel sits at offset (dx, dy) from the centre (2 - dx, 2 - dy).
                const CEdgeResponse response = EdgeResponseAt(source, 2 - dx, 2 - dy, mask.f);
                const int n = c.nExpected[dy + 1][dx + 1];
                EXPECT_EQ(response, (CEdgeResponse{n, n, n}))
                    << kMaskOperators[c.nOperator].pszName << " " << dx << "," << dy;
            }
    }
}

// The nine products are added in a fixed order, and float sums depend on it: written out call by
// call here, independent of the tap table the code walks.
TEST(EdgeResponse, SumsTheNeighboursInTheProgramsOrder)
{
    // The order is centre, left, right, above, below, then the four corners. Changing it here or
    // in EdgeResponseAt can alter the last bits of a sum and so the truncated value.
    const auto programOrder = [](const CRaster& source, int x, int y, const float(&m)[9]) {
        float r = 0, g = 0, b = 0;
        AccumulateWeighted(r, g, b, m[4], source.GetPixel(x, y));
        AccumulateWeighted(r, g, b, m[0], source.GetPixel(x - 1, y));
        AccumulateWeighted(r, g, b, m[2], source.GetPixel(x + 1, y));
        AccumulateWeighted(r, g, b, m[6], source.GetPixel(x, y - 1));
        AccumulateWeighted(r, g, b, m[8], source.GetPixel(x, y + 1));
        AccumulateWeighted(r, g, b, m[1], source.GetPixel(x - 1, y - 1));
        AccumulateWeighted(r, g, b, m[3], source.GetPixel(x + 1, y - 1));
        AccumulateWeighted(r, g, b, m[5], source.GetPixel(x - 1, y + 1));
        AccumulateWeighted(r, g, b, m[7], source.GetPixel(x + 1, y + 1));
        return CEdgeResponse{int(r), int(g), int(b)};
    };
    // Coefficients of mixed sizes whose sums cancel to near 0, where the order of the additions shows.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> coefficient(-1.0f, 1.0f);
    for (int k = 0; k < 200; ++k) {
        Mask mask;
        // Entries 0, 3 and 6 are up to 3e4 and the rest up to 1e-3, so small products get lost or
        // kept depending on when they are added. Sums stay near 3 x 3e4 x 255 = 22950000 at most,
        // which keeps the plain int casts above in range.
        for (int i = 0; i < 9; ++i)
            mask.f[i] = coefficient(random) * (i % 3 ? 1e-3f : 3e4f);
        const CRaster source = RandomRaster(4, 4, unsigned(k), 0, 255);
        for (int y = 1; y <= 2; ++y)
            for (int x = 1; x <= 2; ++x)
                ASSERT_EQ(EdgeResponseAt(source, x, y, mask.f), programOrder(source, x, y, mask.f)) << k;
    }
}

TEST(EdgeResponse, DefaultMaskWeightsDiagonalsFourTimesTheSides)
{
    CRaster source = MakeUniform(5, 5, 0);
    source.SetPixel(2, 2, RGB(255, 0, 0));
    const CViewSettings settings;
    // The bright pixel is a diagonal neighbour of (1, 1): 255 x 2/3 = 170. It lies directly below
    // (2, 1): 255 / 6 = 42.5, truncated to 42. At the centre the weight is -10/3, giving -850.
    EXPECT_EQ(EdgeResponseAt(source, 1, 1, settings.m_fMask).nRed, 170);
    EXPECT_EQ(EdgeResponseAt(source, 2, 1, settings.m_fMask).nRed, 42);
    EXPECT_EQ(EdgeResponseAt(source, 2, 2, settings.m_fMask), (CEdgeResponse{-850, 0, 0}));
}

// The row and plane functions must equal the per-pixel reference bit for bit.
TEST(EdgeResponse, RowsAndPlanesEqualThePerPixelReference)
{
    const std::vector<Mask> masks = TestMasks();
    unsigned nSeed = 1;
    for (auto [w, h] : kOddSizes) {
        for (auto [lo, hi] : {std::pair{0, 255}, std::pair{100, 112}}) {
            const CRaster source = RandomRaster(w, h, nSeed++, lo, hi);
            for (const Mask& mask : masks) {
                CEdgeResponsePlanes planes;
                ASSERT_TRUE(ComputeEdgeResponses(source, mask.f, planes));
                ASSERT_EQ(planes.red.size(), std::size_t(w) * h);
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) {
                        // The planes cover the whole raster, and the border entries, which have no
                        // full neighbourhood, must be zero.
                        const bool bInterior = x >= 1 && y >= 1 && x <= w - 2 && y <= h - 2;
                        const CEdgeResponse expected =
                            bInterior ? EdgeResponseAt(source, x, y, mask.f) : CEdgeResponse{};
                        ASSERT_EQ(planes.At(x, y), expected) << w << "x" << h << " at " << x << "," << y;
                    }
                // The partial row below needs w - 4 to be at least 1 and an interior row to read,
                // so smaller sizes go on to the next mask.
                if (w < 5 || h < 3)
                    continue;
                // A part of a row, starting past the first interior column.
                const int y = h / 2, x0 = 2, n = w - 4;
                std::vector<int> red(n), green(n), blue(n);
                ComputeEdgeResponseRow(source, x0, y, mask.f, red, green, blue);
                for (int i = 0; i < n; ++i)
                    ASSERT_EQ((CEdgeResponse{red[i], green[i], blue[i]}), planes.At(x0 + i, y)) << w << "x" << h;
            }
        }
    }
}

TEST(EdgeResponse, PlanesRefusedBeyondTheMemoryBudget)
{
    const CRaster source = MakeUniform(64, 64, RGB(1, 2, 3));
    CEdgeResponsePlanes planes;
    // The budget equals 64 x 64 values of four bytes, one channel's worth, whereas the result
    // holds three channels.
    SetMemoryBudgetForTesting(64 * 64 * 4);
    // EXPECT rather than ASSERT lets the test run on after a failure, so the lowered budget is
    // lifted again and does not affect later tests.
    EXPECT_FALSE(ComputeEdgeResponses(source, CViewSettings().m_fMask, planes));
    SetMemoryBudgetForTesting(std::nullopt);
    EXPECT_TRUE(planes.red.empty());
}
} // namespace
