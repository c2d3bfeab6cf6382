/*
 * Checks ColourToGrey and InvertColours, which treat the image edge differently. Grey is compared
 * with the double formula in GreyOf on the interior, with a black border expected around it.
 * Inversion is expected on every pixel, edge included, but against channel maxima that
 * InversionMaxima takes without the last column and row. Progress differs too: grey reports
 * percentages without steps, inversion reports both.
 */
#include "filters/PointFilters.h"
#include "FilterTestSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {
// The cast truncates: pure red gives 0.299 * 255 = 76.245, thus 76. The weights add up to 1.002,
// so white gives 255.51, which truncates to 255 and still fits a byte; rounding would give 256.
unsigned GreyOf(COLORREF c) { return unsigned(0.299 * GetRValue(c) + 0.589 * GetGValue(c) + 0.114 * GetBValue(c)); }
} // namespace

TEST(ColourToGrey, WeightsGiveTheDocumentedLevels)
{
    const struct {
        COLORREF colour;
        unsigned grey;
    } cases[] = {{RGB(255, 255, 255), 255},
                 {RGB(255, 0, 0), 76},
                 {RGB(0, 255, 0), 150},
                 {RGB(0, 0, 255), 29},
                 {RGB(0, 0, 0), 0}};
    for (const auto& c : cases) {
        const CRaster source = MakeUniform(4, 3, c.colour);
        CRaster result = BlackLike(source);
        CNullProgress progress;
        ColourToGrey(source, result, progress);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x) {
                // In a 4 x 3 image only (1, 1) and (2, 1) are interior.
                const bool bInside = x >= 1 && x <= 2 && y == 1;
                EXPECT_EQ(result.GetPixel(x, y), bInside ? RGB(c.grey, c.grey, c.grey) : 0u) << x << "," << y;
            }
    }
}

TEST(ColourToGrey, MatchesThePerPixelFormulaOnEverySize)
{
    for (auto [w, h] : KernelTestSizes()) {
        const CRaster source = RandomRaster(w, h, 7, {0, 1, 77, 128, 200, 254, 255});
        CRaster expected = BlackLike(source);
        for (int x = 1; x <= w - 2; ++x)
            for (int y = 1; y <= h - 2; ++y) {
                const unsigned g = GreyOf(source.GetPixel(x, y));
                expected.SetPixel(x, y, RGB(g, g, g));
            }
        CRaster result = BlackLike(source);
        CNullProgress progress;
        ColourToGrey(source, result, progress);
        EXPECT_EQ(result, expected) << w << " x " << h;
    }
}

// Every one of the 2^24 colours, inside a frame, through the fast path: the integer arithmetic and
// its fall-back to double near multiples of 1000 give the double formula's level for each.
TEST(ColourToGrey, EveryColourGivesTheDoubleFormulasLevel)
{
    constexpr int kSide = 4096;
    CRaster source;
    source.Create(kSide + 2, kSide + 2);
    // 4096 * 4096 is 2^24, so y * 4096 + x takes each colour value once. The offset of 1 keeps
    // them all off the border, where no grey level is computed.
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            source.row(y + 1)[std::size_t(x + 1)] = COLORREF(y) * kSide + COLORREF(x);
    CRaster result = BlackLike(source);
    CNullProgress progress;
    ColourToGrey(source, result, progress);
    int nWrong = 0;
    for (int y = 1; y <= kSide; ++y)
        for (int x = 1; x <= kSide; ++x) {
            const unsigned g = GreyOf(source.row(y)[std::size_t(x)]);
            // The short-circuit of && raises nWrong on a mismatch only, so the comparison must
            // come first. All mismatches are counted, but just the first ten are printed.
            if (result.row(y)[std::size_t(x)] != RGB(g, g, g) && ++nWrong <= 10)
                ADD_FAILURE() << "colour " << std::hex << source.row(y)[std::size_t(x)];
        }
    EXPECT_EQ(nWrong, 0);
}

TEST(ColourToGrey, ReportsEachComputedColumnWithoutStepping)
{
    const CRaster source = MakeUniform(10, 2, RGB(9, 9, 9));
    CRaster result = BlackLike(source);
    CRecordingProgress progress;
    ColourToGrey(source, result, progress);
    EXPECT_EQ(result, BlackLike(source)); // two rows high: nothing written
    ASSERT_EQ(progress.percents.size(), 8u);
    // Columns 1..8 report although there is no interior row, from 1 / 10 to 8 / 10 of the width.
    EXPECT_FLOAT_EQ(progress.percents.front(), 10.0f);
    EXPECT_EQ(progress.percents.back(), float(8) / float(10) * 100.0f);
    EXPECT_EQ(progress.nSteps, 0);
}

TEST(InvertColours, InvertsAgainstTheMaximaOutsideTheLastColumnAndRow)
{
    // The brightest pixels sit in the last column and row, so they do not set the maxima.
    const CRaster source = MakeRaster({
        {RGB(200, 10, 0), RGB(0, 100, 5), RGB(255, 255, 255)},
        {RGB(50, 0, 60), RGB(120, 30, 0), RGB(255, 255, 255)},
        {RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255)},
    });
    // Each channel has its own maximum, here from three different pixels: red 200 at (0, 0), green
    // 100 at (1, 0), blue 60 at (0, 1).
    EXPECT_EQ(InversionMaxima(source), RGB(200, 100, 60));
    CRaster result = BlackLike(source);
    CRecordingProgress progress;
    InvertColours(source, result, progress);
    // Maximum minus channel: 200 - 200, 100 - 10, 60 - 0.
    EXPECT_EQ(result.GetPixel(0, 0), RGB(0, 90, 60));
    EXPECT_EQ(result.GetPixel(1, 1), RGB(80, 70, 60));
    EXPECT_EQ(result.GetPixel(1, 0), RGB(200, 0, 55));
    // Above the maxima: the absolute difference, not a wrapped byte.
    EXPECT_EQ(result.GetPixel(2, 2), RGB(55, 155, 195));
    // All three columns report, counted from 0, so the last report is 2 / 3 and not 100 percent.
    EXPECT_EQ(progress.percents.size(), 3u);
    EXPECT_EQ(progress.nSteps, 3);
    EXPECT_EQ(progress.percents.back(), float(2) / float(3) * 100.0f);
}

TEST(InvertColours, FullRangeIsTheOrdinaryInversionAndUniformGreyGoesBlack)
{
    for (auto [w, h] : KernelTestSizes()) {
        CRaster source = RandomRaster(w, h, 3, {0, 17, 128, 255});
        source.SetPixel(0, 0, RGB(255, 255, 255));
        CRaster result = BlackLike(source);
        CNullProgress progress;
        InvertColours(source, result, progress);
        const COLORREF m = InversionMaxima(source);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const COLORREF c = source.GetPixel(x, y);
                const COLORREF expected = RGB(unsigned(std::abs(int(GetRValue(m)) - int(GetRValue(c)))),
                                              unsigned(std::abs(int(GetGValue(m)) - int(GetGValue(c)))),
                                              unsigned(std::abs(int(GetBValue(m)) - int(GetBValue(c)))));
                ASSERT_EQ(result.GetPixel(x, y), expected) << w << " x " << h << " at " << x << "," << y;
                // The white pixel at (0, 0) sets all maxima to 255, and 255 - c is then the
                // complement of the byte. With a width or height of 1 that pixel itself lies in
                // the last column or row and does not count, so only the general formula is
                // checked.
                if (w > 1 && h > 1) {
                    ASSERT_EQ(result.GetPixel(x, y), (~c) & 0xFFFFFFu);
                }
            }
    }
    // The maxima equal the grey itself, and 90 - 90 leaves black.
    const CRaster grey = MakeUniform(6, 5, RGB(90, 90, 90));
    CRaster result = BlackLike(grey);
    CNullProgress progress;
    InvertColours(grey, result, progress);
    EXPECT_EQ(result, MakeUniform(6, 5, 0));
}
