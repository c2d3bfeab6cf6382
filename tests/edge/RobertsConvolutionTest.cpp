/*
 * Checks the Roberts and convolution commands, first against per-pixel references on random
 * rasters and then against values worked out by hand. Both commands compute columns and rows 1 to
 * size - 2, and RunFramed adds the border, which is black here. The hand-made cases pin the places
 * where fractions are dropped: the colour magnitude, the gradient compared with 20 and the
 * division by 16. The last test covers images without interior pixels and the progress reports per
 * column.
 */
#include "EdgeTestSupport.h"

#include "edge/Convolution.h"
#include "edge/Roberts.h"
#include "res/Resource.h"

#include <cmath>
#include <cstdlib>

namespace {
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// Length of the colour vector, cut to an int. White gives sqrt(195075) = 441.67, so 441 is the
// largest result. It is computed separately from ColourMagnitude so that the reference does not
// depend on the code under test.
int Magnitude(COLORREF c)
{
    const int r = int(GetRValue(c)), g = int(GetGValue(c)), b = int(GetBValue(c));
    return int(std::sqrt(double(r * r + g * g + b * b)));
}

// Both commands as the program runs them: per-pixel reads, columns outside, then the black frame.
CRaster ReferenceRoberts(const CRaster& source)
{
    const int w = source.Width(), h = source.Height();
    CRaster result;
    result.Create(w, h);
    for (int x = 1; x <= w - 2; ++x)
        for (int y = 1; y <= h - 2; ++y) {
            // The 2 x 2 block has the pixel at its upper left corner, so the furthest reads are
            // column w - 1 and row h - 1, still inside the raster.
            const int m1 = Magnitude(source.GetPixel(x, y)), m2 = Magnitude(source.GetPixel(x + 1, y));
            const int m3 = Magnitude(source.GetPixel(x, y + 1)), m4 = Magnitude(source.GetPixel(x + 1, y + 1));
            const int d1 = std::abs(m1 - m4), d2 = std::abs(m2 - m3);
            // The differences m1 - m4 and m2 - m3 run along the two diagonals. The root is
            // truncated before the comparison, so a gradient must reach 21 to turn black.
            const int g = int(std::sqrt(double(d1 * d1 + d2 * d2)));
            result.SetPixel(x, y, g > 20 ? kBlack : kWhite);
        }
    result.FrameRect(0, 0, w, h, kBlack);
    return result;
}

CRaster ReferenceConvolution(const CRaster& source)
{
    const int w = source.Width(), h = source.Height();
    // The weights add up to 16. Dividing by 16 therefore keeps each channel within 0 to 255, and
    // the integer division drops the fraction.
    static constexpr int kWeights[3][3] = {{1, 2, 1}, {2, 4, 2}, {1, 2, 1}};
    CRaster result;
    result.Create(w, h);
    for (int x = 1; x <= w - 2; ++x)
        for (int y = 1; y <= h - 2; ++y) {
            int r = 0, g = 0, b = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const COLORREF c = source.GetPixel(x + dx, y + dy);
                    const int k = kWeights[dy + 1][dx + 1];
                    r += k * int(GetRValue(c));
                    g += k * int(GetGValue(c));
                    b += k * int(GetBValue(c));
                }
            result.SetPixel(x, y, RGB(unsigned(r / 16), unsigned(g / 16), unsigned(b / 16)));
        }
    result.FrameRect(0, 0, w, h, kBlack);
    return result;
}

TEST(RobertsConvolution, EqualTheReferenceOnOddSizes)
{
    unsigned nSeed = 300;
    for (auto [w, h] : kOddSizes)
        for (auto [lo, hi] : {std::pair{0, 255}, std::pair{60, 75}}) {
            const CRaster source = RandomRaster(w, h, ++nSeed, lo, hi);
            ASSERT_EQ(RunFramed(ID_ROBERT_OPERATOR, source), ReferenceRoberts(source)) << w << "x" << h;
            ASSERT_EQ(RunFramed(ID_CONVOLUTION, source), ReferenceConvolution(source)) << w << "x" << h;
        }
}

TEST(RobertsConvolution, ColourMagnitude)
{
    // The fraction is cut, not rounded: sqrt(3) = 1.73 gives 1 and 441.67 gives 441. A pure red
    // and a pure blue of 255 have the same magnitude.
    EXPECT_EQ(ColourMagnitude(kWhite), 441);
    EXPECT_EQ(ColourMagnitude(RGB(3, 0, 4)), 5);
    EXPECT_EQ(ColourMagnitude(RGB(1, 1, 1)), 1);
    EXPECT_EQ(ColourMagnitude(RGB(255, 0, 0)), 255);
    EXPECT_EQ(ColourMagnitude(RGB(0, 0, 255)), 255);
}

TEST(RobertsConvolution, RobertsMarksBlackWhiteStepsButNotEqualMagnitudes)
{
    // Black to white changes the magnitude by 441 on both diagonals, a gradient of 623. Red to
    // blue changes the colour but not the magnitude, 255 on both sides, so that step stays white.
    const std::vector<std::pair<COLORREF, COLORREF>> steps = {{kBlack, kWhite}, {RGB(255, 0, 0), RGB(0, 0, 255)}};
    for (auto [crLeft, crRight] : steps) {
        CRaster source = MakeUniform(6, 5, crLeft);
        source.FillSolidRect(3, 0, 3, 5, crRight);
        const CRaster result = RunFramed(ID_ROBERT_OPERATOR, source);
        for (int y = 1; y <= 3; ++y)
            for (int x = 1; x <= 4; ++x) {
                // Only the blocks of columns 2 and 3 straddle the step.
                const bool bEdge = crLeft == kBlack && x == 2;
                EXPECT_EQ(result.GetPixel(x, y), bEdge ? kBlack : kWhite)
                    << std::hex << crRight << " " << x << "," << y;
            }
    }
}

TEST(RobertsConvolution, RobertsGradientOfTwentyIsWhiteTwentyOneBlack)
{
    for (auto [nRed, crExpected] : {std::pair{20u, kWhite}, {21u, kBlack}}) {
        CRaster source = MakeUniform(3, 3, kBlack);
        source.SetPixel(1, 1, RGB(nRed, 0, 0)); // m1 - m4 = nRed, m2 = m3
        EXPECT_EQ(RunFramed(ID_ROBERT_OPERATOR, source).GetPixel(1, 1), crExpected) << nRed;
    }
    // Both diagonals contribute here: 144 + 289 = 433 has the root 20.8, cut to 20 and white,
    // while 144 + 324 = 468 has the root 21.6, cut to 21 and black.
    CRaster source = MakeUniform(3, 3, kBlack);
    source.SetPixel(1, 1, RGB(12, 0, 0)); // d1 = 12, d2 = 17: g = 20.8
    source.SetPixel(2, 1, RGB(17, 0, 0));
    EXPECT_EQ(RunFramed(ID_ROBERT_OPERATOR, source).GetPixel(1, 1), kWhite);
    source.SetPixel(2, 1, RGB(18, 0, 0)); // g = 21.6
    EXPECT_EQ(RunFramed(ID_ROBERT_OPERATOR, source).GetPixel(1, 1), kBlack);
}

TEST(RobertsConvolution, ConvolutionOfOneWhitePixel)
{
    CRaster source = MakeUniform(7, 7, kBlack);
    source.SetPixel(3, 3, kWhite);
    const CRaster result = RunFramed(ID_CONVOLUTION, source);
    for (int y = 1; y <= 5; ++y)
        for (int x = 1; x <= 5; ++x) {
            const int nDistance = std::abs(x - 3) + std::abs(y - 3);
            const bool bNear = std::abs(x - 3) <= 1 && std::abs(y - 3) <= 1;
            // The result shows the weights themselves: 4 x 255 / 16 = 63.75 at the centre, 2 x 255
            // / 16 = 31.9 at the sides and 255 / 16 = 15.9 at the corners, each cut to an int.
            const unsigned n = !bNear ? 0 : nDistance == 0 ? 63 : nDistance == 1 ? 31 : 15;
            EXPECT_EQ(result.GetPixel(x, y), RGB(n, n, n)) << x << "," << y;
        }
}

TEST(RobertsConvolution, UniformImagesStayUniformInside)
{
    for (COLORREF c : {kBlack, kWhite, RGB(37, 200, 91), RGB(255, 0, 255)}) {
        const CRaster source = MakeUniform(6, 5, c);
        // Equal magnitudes give a gradient of 0, so Roberts turns the inside white for any colour,
        // black included. Convolution computes 16c / 16 and returns the colour exactly.
        CRaster expectedRoberts = MakeUniform(6, 5, kWhite), expectedConvolution = MakeUniform(6, 5, c);
        expectedRoberts.FrameRect(0, 0, 6, 5, kBlack);
        expectedConvolution.FrameRect(0, 0, 6, 5, kBlack);
        EXPECT_EQ(RunFramed(ID_ROBERT_OPERATOR, source), expectedRoberts) << std::hex << c;
        EXPECT_EQ(RunFramed(ID_CONVOLUTION, source), expectedConvolution) << std::hex << c;
    }
}

TEST(RobertsConvolution, SmallImagesAreAllBorderAndProgressGoesPerColumn)
{
    for (int nId : {ID_ROBERT_OPERATOR, ID_CONVOLUTION}) {
        for (auto [w, h] : {std::pair{1, 1}, {2, 2}, {2, 6}, {6, 2}}) {
            CRecordingProgress progress;
            // The source is white, so an all-black result shows that no source pixel is carried
            // over. A 6 x 2 image has no interior row but still reports its four interior columns.
            EXPECT_EQ(RunFramed(nId, MakeUniform(w, h, kWhite), CCommandParams{}, progress), MakeUniform(w, h, kBlack));
            EXPECT_EQ(progress.percents, InteriorColumnPercents(w));
        }
        CRecordingProgress progress;
        RunFramed(nId, RandomRaster(4, 4, 1), CCommandParams{}, progress);
        EXPECT_EQ(progress.percents, (std::vector<float>{25.0f, 50.0f}));
        EXPECT_EQ(progress.nSteps, 2);
    }
}
} // namespace
