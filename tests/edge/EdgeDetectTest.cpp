/*
 * Checks the edge detection command against a per-pixel reference and against small pictures
 * written out by hand. Params builds the settings, RunFramed looks the command up by id, runs it
 * and draws the border, and the result is compared as a whole raster or at single pixels. The
 * reference goes through EdgeResponseAt and IsEdge, so the comparison shows that the command
 * agrees with those two functions, while the handwritten expectations pin the threshold, the
 * output colours and the border. Two further tests record progress, which must come once per
 * interior column.
 */
#include "EdgeTestSupport.h"

#include "edge/EdgeDetect.h"
#include "edge/EdgeResponse.h"
#include "res/Resource.h"

#include <cstring>

namespace {
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// The command as the program runs it: nine reads per pixel, columns outside, then the red frame.
CRaster ReferenceEdgeDetect(const CRaster& source, const CViewSettings& settings)
{
    const int w = source.Width(), h = source.Height();
    CRaster result;
    result.Create(w, h);
    // The outermost rows and columns lack a full 3 x 3 neighbourhood, so they are skipped here and
    // painted by the frame. With a width or height of 2 or less no pixel is computed.
    for (int x = 1; x <= w - 2; ++x)
        for (int y = 1; y <= h - 2; ++y) {
            const CEdgeResponse r = EdgeResponseAt(source, x, y, settings.m_fMask);
            // The formulas ask for three channels above 20 (0), one of them (1) or their sum (2),
            // so passing blue before green does not change the answer.
            const bool bEdge = IsEdge(r.nRed, r.nBlue, r.nGreen, 20, settings.m_nFormula);
            result.SetPixel(x, y,
                            !bEdge                     ? settings.m_crBackground
                            : settings.m_bColourOutput ? source.GetPixel(x, y)
                                                       : settings.m_crEdge);
        }
    result.FrameRect(0, 0, w, h, kRed);
    return result;
}

// Inverse is expressed both as the flag and as swapped edge and background colours. The reference
// reads just the colours, so flag and colours have to be set together. The mask keeps its default.
CCommandParams Params(int nFormula, bool bColour = false, bool bInverse = false)
{
    CCommandParams params;
    params.settings.m_nFormula = nFormula;
    params.settings.m_bColourOutput = bColour;
    params.settings.m_bInverse = bInverse;
    params.settings.m_crEdge = bInverse ? kWhite : kBlack;
    params.settings.m_crBackground = bInverse ? kBlack : kWhite;
    return params;
}

// The list may hold at most the nine coefficients of the mask; a shorter one leaves the remaining
// entries unchanged. Entry 4 weights the centre pixel.
void SetMask(CCommandParams& params, std::initializer_list<float> mask)
{
    std::copy(mask.begin(), mask.end(), params.settings.m_fMask);
}

// Expected pictures are written as rows of characters: 'r' red border, 'w' white, 'b' black.
CRaster Picture(std::initializer_list<const char*> rows)
{
    CRaster raster;
    // The first row sets the width, so there must be at least one row and the others must be
    // equally long. A character other than 'r' or 'w' becomes black.
    raster.Create(int(std::strlen(*rows.begin())), int(rows.size()));
    int y = 0;
    for (const char* psz : rows) {
        for (int x = 0; psz[x]; ++x)
            raster.SetPixel(x, y, psz[x] == 'r' ? kRed : psz[x] == 'w' ? kWhite : kBlack);
        ++y;
    }
    return raster;
}

TEST(EdgeDetect, EqualsTheReferenceForEveryMaskFormulaAndOutput)
{
    std::vector<std::array<float, 9>> masks;
    for (const CMaskOperator& op : kMaskOperators)
        masks.push_back(std::to_array(op.fMask));
    masks.push_back({0.31f, -1.7f, 2.2f, 0.05f, -0.9f, 1.3f, -2.6f, 0.4f, 0.95f});
    // Over a black centre one white neighbour already gives 3e7 x 255 = 7.65e9, past the int
    // range. Three channels saturated at INT_MAX add up to 6442450941, which 32 bits cannot hold.
    masks.push_back({3e7f, 3e7f, 3e7f, 3e7f, 3e7f, 3e7f, 3e7f, 3e7f, -3e8f}); // the 64-bit Summation
    unsigned nSeed = 100;
    for (auto [w, h] : kOddSizes) {
        // Full-range noise, and low contrast where the sums lie near the threshold.
        const bool bLowContrast = ++nSeed % 2;
        // The first size uses seed 101, so odd seeds draw from 90 to 120 and even seeds from 0 to
        // 255, alternating along kOddSizes.
        const CRaster source = RandomRaster(w, h, nSeed, bLowContrast ? 90 : 0, bLowContrast ? 120 : 255);
        for (const auto& mask : masks)
            for (int nFormula : {0, 1, 2})
                for (auto [bColour, bInverse] : {std::pair{false, false}, {false, true}, {true, false}, {true, true}}) {
                    CCommandParams params = Params(nFormula, bColour, bInverse);
                    std::copy(mask.begin(), mask.end(), params.settings.m_fMask);
                    ASSERT_EQ(RunFramed(ID_EDGE_DETECT, source, params), ReferenceEdgeDetect(source, params.settings))
                        << w << "x" << h << " formula " << nFormula << " colour " << bColour << " inverse " << bInverse
                        << " mask[0] " << mask[0];
                }
    }
}

TEST(EdgeDetect, BlackToRedEdgeIsNoEdgeUnderDifferenceAnd)
{
    const CRaster source = MakeRaster({{kBlack, kBlack, kBlack, kRed, kRed, kRed},
                                       {kBlack, kBlack, kBlack, kRed, kRed, kRed},
                                       {kBlack, kBlack, kBlack, kRed, kRed, kRed},
                                       {kBlack, kBlack, kBlack, kRed, kRed, kRed},
                                       {kBlack, kBlack, kBlack, kRed, kRed, kRed}});
    // Green and blue are 0 on both sides of the step, so their responses are 0 and formula 0,
    // which needs three channels above 20, finds nothing.
    EXPECT_EQ(RunFramed(ID_EDGE_DETECT, source, Params(0)),
              Picture({"rrrrrr", "rwwwwr", "rwwwwr", "rwwwwr", "rrrrrr"}));
    // The black column beside the red one gets 255 x (2/3 + 1/6 + 2/3) in red, the red column a negative sum.
    const CRaster expected = Picture({"rrrrrr", "rwbwwr", "rwbwwr", "rwbwwr", "rrrrrr"});
    // The black column's red response is 382, which passes as a single channel and as the sum 382
    // + 0 + 0. The negative response on the red side fails both, so the line is one pixel wide.
    EXPECT_EQ(RunFramed(ID_EDGE_DETECT, source, Params(1)), expected);
    EXPECT_EQ(RunFramed(ID_EDGE_DETECT, source, Params(2)), expected);
}

// With only the centre weighted, the response is the pixel's own channels.
TEST(EdgeDetect, ResponseOfTwentyIsNoEdgeTwentyOneIs)
{
    struct Case {
        int nFormula;
        COLORREF c;
        bool bEdge;
    };
    // Formula 2 compares the sum: 7 + 7 + 7 = 21 is an edge, 7 + 6 + 7 = 20 is not. Formula 0
    // fails as soon as one channel is 20, and formula 1 passes with a single 21.
    const Case cases[] = {{2, RGB(20, 0, 0), false},   {2, RGB(21, 0, 0), true},   {2, RGB(7, 7, 7), true},
                          {2, RGB(7, 6, 7), false},    {0, RGB(21, 21, 21), true}, {0, RGB(21, 21, 20), false},
                          {0, RGB(20, 21, 21), false}, {1, RGB(0, 0, 21), true},   {1, RGB(0, 21, 0), true},
                          {1, RGB(20, 20, 20), false}};
    for (const Case& c : cases) {
        CCommandParams params = Params(c.nFormula);
        SetMask(params, {0, 0, 0, 0, 1, 0, 0, 0, 0});
        CRaster source = MakeUniform(3, 3, kBlack);
        source.SetPixel(1, 1, c.c);
        EXPECT_EQ(RunFramed(ID_EDGE_DETECT, source, params).GetPixel(1, 1), c.bEdge ? kBlack : kWhite)
            << "formula " << c.nFormula << " colour " << std::hex << c.c;
    }
}

TEST(EdgeDetect, ColourOutputKeepsTheSourceColourAndInverseSwapsBlackAndWhite)
{
    // With the centre-only mask and formula 2 the bright pixel sums to 350 and is an edge, while
    // the dark one sums to 15 and becomes background.
    const COLORREF crBright = RGB(200, 100, 50), crDark = RGB(5, 5, 5);
    CRaster source = MakeUniform(4, 3, kBlack);
    source.SetPixel(1, 1, crBright);
    source.SetPixel(2, 1, crDark);
    struct Case {
        bool bColour, bInverse;
        COLORREF crEdge, crOther;
    };
    for (const Case& c : {Case{false, false, kBlack, kWhite}, Case{false, true, kWhite, kBlack},
                          Case{true, false, crBright, kWhite}, Case{true, true, crBright, kBlack}}) {
        CCommandParams params = Params(2, c.bColour, c.bInverse);
        SetMask(params, {0, 0, 0, 0, 1, 0, 0, 0, 0});
        const CRaster result = RunFramed(ID_EDGE_DETECT, source, params);
        EXPECT_EQ(result.GetPixel(1, 1), c.crEdge) << c.bColour << c.bInverse;
        EXPECT_EQ(result.GetPixel(2, 1), c.crOther) << c.bColour << c.bInverse;
        EXPECT_EQ(result.GetPixel(0, 1), kRed);
    }
}

TEST(EdgeDetect, UniformImagesAreBackgroundInsideARedBorder)
{
    const CRaster expected = Picture({"rrrrrrr", "rwwwwwr", "rwwwwwr", "rwwwwwr", "rwwwwwr", "rrrrrrr"});
    for (COLORREF c : {kBlack, kWhite, RGB(37, 200, 91), RGB(255, 255, 0), RGB(1, 2, 3)})
        for (const CMaskOperator& op : kMaskOperators)
            for (int nFormula : {0, 1, 2}) {
                // The coefficients of an operator cancel out, so a uniform area has a response of
                // 0 whatever its colour, and the white background of the non-inverse settings must
                // fill the inside.
                CCommandParams params = Params(nFormula);
                std::copy(std::begin(op.fMask), std::end(op.fMask), params.settings.m_fMask);
                EXPECT_EQ(RunFramed(ID_EDGE_DETECT, MakeUniform(7, 6, c), params), expected)
                    << op.pszName << " " << std::hex << c;
            }
}

TEST(EdgeDetect, ImagesOfOneOrTwoPixelsAreAllBorder)
{
    for (auto [w, h] : {std::pair{1, 1}, {2, 2}, {1, 7}, {7, 1}, {2, 9}, {9, 2}}) {
        CRecordingProgress progress;
        const CRaster result = RunFramed(ID_EDGE_DETECT, RandomRaster(w, h, 5), CCommandParams{}, progress);
        EXPECT_EQ(result, MakeUniform(w, h, kRed)) << w << "x" << h;
        // The columns are still walked when only the height is too small.
        EXPECT_EQ(progress.percents, InteriorColumnPercents(w)) << w << "x" << h;
    }
}

TEST(EdgeDetect, ReportsProgressAfterEveryInteriorColumn)
{
    CRecordingProgress progress;
    RunFramed(ID_EDGE_DETECT, RandomRaster(4, 6, 9), CCommandParams{}, progress);
    // Columns 1 and 2 of 4 give 25 and 50 percent. The last report is (w - 2) / w, so it stays
    // below 100.
    EXPECT_EQ(progress.percents, (std::vector<float>{25.0f, 50.0f}));
    EXPECT_EQ(progress.nSteps, 2);

    CRecordingProgress wide;
    RunFramed(ID_EDGE_DETECT, RandomRaster(100, 3, 9), CCommandParams{}, wide);
    ASSERT_EQ(wide.percents.size(), 98u);
    EXPECT_EQ(wide.texts.back(), "98.0 percent complete...");
    EXPECT_EQ(wide.nSteps, 98);
}
} // namespace
