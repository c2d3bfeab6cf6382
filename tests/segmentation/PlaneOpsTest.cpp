/*
 * Checks the smoothing and gradient passes, and the edge linking command, against plain versions
 * of the same rules and against fixed values for simple pictures. A picture is split into
 * channels, widened to int planes, smoothed and turned into gradient magnitudes, whose low 8 bits
 * become the channels of the expected result. RunEdgeLinkingOn creates the result at the size of
 * the source before it calls the command. The last test lowers the memory budget and puts it back
 * before it checks the outcome.
 */
#include "segmentation/PlaneOps.h"
#include "edge/EdgeCommands.h"
#include "edge/EdgeLinking.h"
#include "platform/MemoryBudget.h"
#include "segmentation/WatershedPlain.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {
CRaster RandomRaster(int w, int h, unsigned seed, bool bBinary)
{
    std::mt19937 random(seed);
    CRaster raster;
    raster.Create(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Binary pictures hold just 0 and 255, which gives the largest steps the arithmetic
            // has to carry.
            const auto channel = [&] { return bBinary ? (random() & 1) * 255u : random() % 256; };
            // The channels are drawn in separate initialisers, which run in order. As arguments of
            // RGB the draws could run in any order, and the picture could vary between compilers.
            const unsigned r = channel(), g = channel(), b = channel();
            raster.SetPixel(x, y, RGB(r, g, b));
        }
    return raster;
}

// A raster of one channel value per pixel, given by columns [x][y], in red only.
CRaster RedRaster(int w, int h, auto value)
{
    CRaster raster;
    raster.Create(w, h);
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y)
            raster.SetPixel(x, y, RGB(value(x, y), 0, 0));
    return raster;
}

CRaster RunEdgeLinkingOn(const CRaster& source, CRecordingProgress& progress)
{
    CRaster result;
    result.Create(source.Width(), source.Height());
    EXPECT_TRUE(RunEdgeLinking(source, CCommandParams{}, result, progress).bOk);
    return result;
}
} // namespace

TEST(PlaneOps, SmoothAndGradientMatchTheRulesOnSmallSizes)
{
    // Starts at 2 x 2, where each pixel lies on the border, and has pairs such as 5 x 4 and 4 x 5
    // so that mixed-up axes show.
    const std::pair<int, int> sizes[] = {{2, 2}, {3, 2}, {2, 3}, {3, 3}, {5, 4}, {4, 5}, {17, 9}, {9, 17}, {40, 33}};
    unsigned seed = 1;
    for (auto [w, h] : sizes) {
        ++seed;
        // Seeds run from 2 to 10, so binary and full-range pictures alternate, starting with a
        // binary one.
        const CRaster raster = RandomRaster(w, h, seed, seed % 2 == 0);
        CBytePlane channels[3];
        ReadChannelBytes(raster, channels);
        CIntPlane S[3], M;
        for (int c = 0; c < 3; ++c) {
            S[c].Create(w, h);
            WidenBytes(channels[c], S[c]);
        }
        // Whatever M held before (here the channel itself) makes no difference.
        M = S[1];
        SmoothPlane(S[1], M);
        CIntPlane refM;
        refM.Create(w, h);
        PlainSmooth(S[1], refM);
        CFloatPlane G, refG;
        G.Create(w, h);
        refG.Create(w, h);
        GradientMagnitude(M, G);
        // The plain gradient works from the plain smoothing, so the two chains share nothing but
        // the input S[1].
        PlainGradient(refM, refG);
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y) {
                ASSERT_EQ(S[1](x, y), int(GetGValue(raster.GetPixel(x, y))));
                ASSERT_EQ(M(x, y), refM(x, y)) << w << "x" << h << " at " << x << "," << y;
                // Floats are compared exactly: a pass that differs in the last bit fails.
                ASSERT_EQ(G(x, y), refG(x, y)) << w << "x" << h << " at " << x << "," << y;
            }
    }
}

TEST(EdgeLinking, UniformImageShowsTheDoubledBorderRing)
{
    const int w = 9, h = 7;
    CRecordingProgress progress;
    const CRaster result = RunEdgeLinkingOn(MakeUniform(w, h, RGB(100, 100, 100)), progress);
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y) {
            const bool bBorder = x == 0 || y == 0 || x == w - 1 || y == h - 1;
            const bool bRing = !bBorder && (x == 1 || y == 1 || x == w - 2 || y == h - 2);
            const bool bCorner = (x == 1 || x == w - 2) && (y == 1 || y == h - 2);
            // bCorner is asked before bRing because a ring corner satisfies both.
            const unsigned v = bBorder ? 0 : bCorner ? 88 : bRing ? 50 : 0;
            EXPECT_EQ(result.GetPixel(x, y), RGB(v, v, v)) << x << "," << y;
        }
    // Compared character for character, uneven spaces and dots included.
    const std::vector<std::string> texts = {
        "Calculation for red pixels going on.....",
        "Calculation for green pixels going on.....",
        "Calculation  for blue pixels going on........",
        "Preparation for displaying the results going on........",
    };
    EXPECT_EQ(progress.texts, texts);
    EXPECT_TRUE(progress.percents.empty());
    EXPECT_EQ(progress.nSteps, 0);
}

TEST(EdgeLinking, VerticalStepShowsFourColumns)
{
    const int w = 20, h = 9, x0 = 10;
    CRecordingProgress progress;
    const CRaster result = RunEdgeLinkingOn(RedRaster(w, h, [&](int x, int) { return x >= x0 ? 255 : 0; }), progress);
    // Starts two pixels in, since the border and the ring beside it have values of their own, as
    // the uniform image shows.
    for (int x = 2; x <= w - 3; ++x)
        for (int y = 2; y <= h - 3; ++y) {
            // With x0 = 10 the step lies between columns 9 and 10. These two show 85, and their
            // outer neighbours 8 and 11 show 42, about half.
            const unsigned v = x == x0 - 2 || x == x0 + 1 ? 42 : x == x0 - 1 || x == x0 ? 85 : 0;
            EXPECT_EQ(result.GetPixel(x, y), RGB(v, 0, 0)) << x << "," << y;
        }
}

TEST(EdgeLinking, MagnitudesNextToTheBorderKeepTheirLow8Bits)
{
    // A white 3 x 3 corner block: the pixel next to the corner reaches 280.5.
    CRecordingProgress progress;
    const CRaster result =
        RunEdgeLinkingOn(RedRaster(6, 6, [](int x, int y) { return x < 3 && y >= 3 ? 255 : 0; }), progress);
    // The block covers x 0 to 2 and y 3 to 5, so its image corner is (0, 5) and (1, 4) lies
    // diagonally next to it. 280 - 256 leaves 24, a dark red although the gradient is strong.
    EXPECT_EQ(result.GetPixel(1, 4), RGB(280 & 0xFF, 0, 0));

    // Seeds 7 and 9 give binary pictures and 8 a full-range one.
    for (unsigned seed : {7u, 8u, 9u}) {
        const CRaster source = RandomRaster(11, 8, seed, seed != 8);
        const CRaster random = RunEdgeLinkingOn(source, progress);
        CFloatPlane refG[3];
        for (int c = 0; c < 3; ++c) {
            CIntPlane S, M;
            S.Create(11, 8), M.Create(11, 8), refG[c].Create(11, 8);
            for (int x = 0; x < 11; ++x)
                for (int y = 0; y < 8; ++y)
                    S(x, y) = int((source.GetPixel(x, y) >> (8 * c)) & 0xFF);
            PlainSmooth(S, M);
            PlainGradient(M, refG[c]);
        }
        for (int x = 0; x < 11; ++x)
            for (int y = 0; y < 8; ++y) {
                const bool bBorder = x == 0 || y == 0 || x == 10 || y == 7;
                // The border is black whatever the gradient there. Inside, the conversion to int
                // drops the fraction and & 0xFF the bits above the low 8.
                const COLORREF expected =
                    bBorder ? 0 : RGB(int(refG[0](x, y)) & 0xFF, int(refG[1](x, y)) & 0xFF, int(refG[2](x, y)) & 0xFF);
                ASSERT_EQ(random.GetPixel(x, y), expected) << seed << " at " << x << "," << y;
            }
    }
}

TEST(EdgeLinking, RefusesImagesUnder2PixelsAndImagesThatDoNotFit)
{
    for (auto [w, h] : {std::pair{1, 1}, {1, 5}, {5, 1}}) {
        CRaster result;
        result.Create(w, h);
        CRecordingProgress progress;
        const CCommandStatus status = RunEdgeLinking(MakeUniform(w, h, 0), CCommandParams{}, result, progress);
        EXPECT_FALSE(status.bOk);
        EXPECT_EQ(status.strMessage, "The image is too small for edge linking (" + std::to_string(w) + " x " +
                                         std::to_string(h) + " pixels): it needs an image at least 2 x 2 pixels.");
    }
    CRaster result;
    result.Create(2, 2);
    CRecordingProgress progress;
    // 2 x 2 is the smallest size accepted. Its four pixels lie on the border, so the result is
    // black.
    EXPECT_TRUE(RunEdgeLinking(MakeUniform(2, 2, RGB(9, 9, 9)), CCommandParams{}, result, progress).bOk);
    EXPECT_EQ(result, MakeUniform(2, 2, 0));

    result.Create(10, 10);
    // Made before the budget drops, as creating a raster is subject to it too.
    const CRaster source = MakeUniform(10, 10, 0);
    // One byte below what 100 pixels need, so the refusal is tested right at its edge.
    SetMemoryBudgetForTesting(100 * kEdgeLinkingBytesPerPixel - 1);
    const CCommandStatus status = RunEdgeLinking(source, CCommandParams{}, result, progress);
    SetMemoryBudgetForTesting(std::nullopt);
    EXPECT_FALSE(status.bOk);
    EXPECT_EQ(status.strMessage, "Not enough memory to run edge linking on a 10 x 10 image.");
}
