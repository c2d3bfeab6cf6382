/*
 * Checks Zoom, which doubles pixels from the top left of the image, and the two flips, on rasters
 * whose colours tell where a pixel came from. Where a result starts out as kMarker, untouched
 * pixels show: Zoom must leave row 0 and column 0 alone, while the flips must write everything.
 * FlipHorizontally swaps top and bottom and takes no progress object; FlipVertically swaps left
 * and right and takes one.
 */
#include "FilterTestSupport.h"
#include "filters/Flip.h"
#include "filters/Zoom.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {
// Not a colour of Numbered: red 1 with green 2 belongs to (1, 2), whose blue is 1 * 7 + 2 = 9.
constexpr COLORREF kMarker = RGB(1, 2, 3);

// Distinct colour per position.
CRaster Numbered(int w, int h)
{
    CRaster raster;
    raster.Create(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            raster.SetPixel(x, y, RGB(unsigned(x), unsigned(y), unsigned(x * 7 + y) & 0xFF));
    return raster;
}

CRaster ZoomOf(const CRaster& source, CRecordingProgress& progress)
{
    CRaster result = MakeUniform(source.Width(), source.Height(), kMarker);
    Zoom(source, result, progress);
    return result;
}
} // namespace

TEST(Zoom, ThreeByThreeShowsOnePixel)
{
    CRecordingProgress progress;
    const CRaster result = ZoomOf(Numbered(3, 3), progress);
    // (1, 1) is written to the 2 x 2 block at (1, 1); row 0 and column 0 are never written.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(result.GetPixel(x, y), x >= 1 && y >= 1 ? RGB(1, 1, 8) : kMarker) << x << "," << y;
}

TEST(Zoom, ReplicatesTheTopLeftQuarter)
{
    const CRaster source = Numbered(100, 80);
    CRecordingProgress progress;
    const CRaster result = ZoomOf(source, progress);
    EXPECT_EQ(result.GetPixel(1, 1), source.GetPixel(1, 1));
    EXPECT_EQ(result.GetPixel(2, 2), source.GetPixel(1, 1));
    // (98 + 1) / 2 = 49 and (78 + 1) / 2 = 39 in integer division.
    EXPECT_EQ(result.GetPixel(98, 78), source.GetPixel(49, 39));
    for (int Y = 0; Y < 80; ++Y)
        for (int X = 0; X < 100; ++X)
            ASSERT_EQ(result.GetPixel(X, Y), X && Y ? source.GetPixel((X + 1) / 2, (Y + 1) / 2) : kMarker)
                << X << "," << Y;

    // Every source column 1..w-2 is reported: idle text, then percentage, then a step.
    ASSERT_EQ(progress.percents.size(), 98u);
    // Source columns beyond 50 have no place in the enlarged image but are still reported, which
    // is why the count follows the source width and the last value is 98 percent.
    EXPECT_EQ(progress.percents.back(), float(98) / float(100) * 100.0f);
    EXPECT_LT(progress.percents.back(), 100.0f);
    EXPECT_EQ(progress.nSteps, 98);
    ASSERT_EQ(progress.idleMessages.size(), 98u);
    EXPECT_EQ(progress.idleMessages.back(), "This text will always appear in place of Ready");
    ASSERT_EQ(progress.texts.size(), 2 * 98u);
    EXPECT_EQ(progress.texts[0], "This text will always appear in place of Ready");
    EXPECT_EQ(progress.texts[1], FormatProgressPercent(1.0f));
}

TEST(Zoom, MatchesTheBlockWritesOnEverySize)
{
    for (auto [w, h] : KernelTestSizes()) {
        const CRaster source = Numbered(w, h);
        CRaster expected = MakeUniform(w, h, kMarker);
        // Source column i fills target columns 2i - 1 and 2i, so i = 3 goes to 5 and 6. Later
        // blocks lie past the right or bottom edge, so this loop relies on SetPixel ignoring
        // outside coordinates. A side below 3 has no block and leaves only the marker.
        for (int i = 1; i <= w - 2; ++i)
            for (int j = 1; j <= h - 2; ++j)
                for (auto [dx, dy] : {std::pair{0, 0}, {0, 1}, {1, 0}, {1, 1}})
                    expected.SetPixel(2 * i - 1 + dx, 2 * j - 1 + dy, source.GetPixel(i, j));
        CRecordingProgress progress;
        EXPECT_EQ(ZoomOf(source, progress), expected) << w << " x " << h;
    }
}

TEST(Flip, MirrorsOnEverySize)
{
    for (auto [w, h] : KernelTestSizes()) {
        const CRaster source = Numbered(w, h);
        CRaster rows = MakeUniform(w, h, kMarker), columns = MakeUniform(w, h, kMarker);
        CRecordingProgress progress;
        FlipHorizontally(source, rows);
        FlipVertically(source, columns, progress);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                ASSERT_EQ(rows.GetPixel(x, y), source.GetPixel(x, h - 1 - y)) << w << " x " << h;
                ASSERT_EQ(columns.GetPixel(x, y), source.GetPixel(w - 1 - x, y)) << w << " x " << h;
            }
        // One step for the whole flip and no percentages; the progress object is new for each
        // size, so steps do not add up.
        EXPECT_EQ(progress.nSteps, 1);
        EXPECT_TRUE(progress.percents.empty());
    }
}

TEST(Flip, OddSizesKeepTheMiddleLineAndThinImagesStay)
{
    const CRaster source = Numbered(5, 7);
    CRaster rows = MakeUniform(5, 7, kMarker), columns = MakeUniform(5, 7, kMarker);
    CNullProgress progress;
    FlipHorizontally(source, rows);
    FlipVertically(source, columns, progress);
    // With 7 rows, y = 3 maps to 7 - 1 - 3 = 3, itself; so does x = 2 of 5 columns.
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(rows.GetPixel(x, 3), source.GetPixel(x, 3));
    for (int y = 0; y < 7; ++y)
        EXPECT_EQ(columns.GetPixel(2, y), source.GetPixel(2, y));

    // A single row or column is its own mirror image, but it must still be copied: the results
    // start black, so a flip that skipped the copy would fail.
    const CRaster wide = Numbered(6, 1), tall = Numbered(1, 6);
    CRaster wideResult = MakeUniform(6, 1, 0), tallResult = MakeUniform(1, 6, 0);
    FlipHorizontally(wide, wideResult);
    FlipVertically(tall, tallResult, progress);
    EXPECT_EQ(wideResult, wide);
    EXPECT_EQ(tallResult, tall);
}
