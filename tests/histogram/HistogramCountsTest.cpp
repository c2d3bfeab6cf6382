/*
 * Checks the histogram counting against a slow per-pixel reference, and the summary of a count
 * table against figures worked out by hand. Tables made by Counted start full of junk and are
 * compared whole with one from ReferenceCounts or Single, so a stray count in another entry fails
 * too. The kind character decides both the value taken from a pixel and the first row and column
 * counted. The test of the shared tables writes to them through HistogramCounts, and its counts
 * stay there for whatever runs next in the process.
 */
#include "histogram/HistogramCounts.h"
#include "HistogramTestSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {
// The sum of squares over the sum, cut to an integer: (0, 200, 100) gives 50000 / 300 = 166. Black
// has a sum of 0 and gets 0, which avoids dividing by zero.
int ReferenceColourValue(COLORREF c)
{
    const int r = int(GetRValue(c)), g = int(GetGValue(c)), b = int(GetBValue(c));
    return r + g + b == 0 ? 0 : (r * r + g * g + b * b) / (r + g + b);
}

CHistogramTable ReferenceCounts(char cKind, const CRaster& source)
{
    CHistogramTable counts{};
    // The first index applies to columns and rows alike. On a 20 x 15 image 'r' covers 19 x 14
    // pixels, 's' all 300, and the other kinds 10 x 5.
    const int nStart = cKind == 'r' ? 1 : cKind == 's' ? 0 : 10;
    for (int x = nStart; x <= source.Width() - 1; ++x)
        for (int y = nStart; y <= source.Height() - 1; ++y) {
            const COLORREF c = source.GetPixel(x, y);
            const int v = cKind == 'r'   ? int(GetRValue(c))
                          : cKind == 'g' ? int(GetGValue(c))
                          : cKind == 'b' ? int(GetBValue(c))
                                         : ReferenceColourValue(c);
            ++counts[v];
        }
    return counts;
}

CHistogramTable Counted(char cKind, const CRaster& source)
{
    CHistogramTable counts;
    counts.fill(12345); // counting starts from a cleared table
    CountHistogram(cKind, source, counts);
    return counts;
}
} // namespace

TEST(ColourValue, EqualsTheIntegerQuotientForEveryColour)
{
    // A row holds all 256 reds for one pair of green and blue, so the 65536 rows cover every
    // 24-bit colour. The row function and the single-colour function are held to the same
    // reference.
    std::vector<COLORREF> row(256);
    std::vector<std::uint8_t> values(256);
    for (unsigned b = 0; b < 256; ++b)
        for (unsigned g = 0; g < 256; ++g) {
            for (unsigned r = 0; r < 256; ++r)
                row[r] = RGB(r, g, b);
            ColourValueRow(row.data(), values.data(), 256);
            for (unsigned r = 0; r < 256; ++r) {
                const int expected = ReferenceColourValue(row[r]);
                // ASSERT stops at the first mismatch; a wrong formula could otherwise print
                // millions of failures.
                ASSERT_EQ(ColourValue(row[r]), expected) << r << "," << g << "," << b;
                ASSERT_EQ(values[r], expected) << r << "," << g << "," << b;
            }
        }
    EXPECT_EQ(ColourValue(RGB(255, 0, 0)), 255);
    EXPECT_EQ(ColourValue(0), 0);
}

TEST(CountHistogram, UniformImagesFillOneEntry)
{
    const struct {
        COLORREF colour;
        char cKind;
        int nValue;
        std::int32_t nCount; // on a 20 x 15 image
    } cases[] = {
        {RGB(0, 0, 0), 's', 0, 300},
        {RGB(0, 0, 0), 'r', 0, 19 * 14},
        {RGB(255, 255, 255), 'r', 255, 19 * 14},
        {RGB(255, 255, 255), 'g', 255, 10 * 5},
        {RGB(255, 255, 255), 'b', 255, 10 * 5},
        {RGB(255, 255, 255), 's', 255, 300},
        {RGB(255, 0, 0), 's', 255, 300},
        {RGB(255, 0, 0), 'g', 0, 50},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Counted(c.cKind, MakeUniform(20, 15, c.colour)), Single(c.nValue, c.nCount)) << c.cKind;
}

TEST(CountHistogram, GreenAndBlueSkipTheFirstTenColumnsAndRows)
{
    // After the two fills only columns 10 to 13 and rows 10 to 11 keep the first colour, 4 x 2 = 8
    // pixels. The margin has the value 1 in both channels, so a start that is too early shows up
    // in entry 1.
    CRaster source = MakeUniform(14, 12, RGB(0, 200, 100));
    source.FillSolidRect(0, 0, 10, 12, RGB(0, 1, 1));
    source.FillSolidRect(0, 0, 14, 10, RGB(0, 1, 1));
    EXPECT_EQ(Counted('g', source), Single(200, 4 * 2));
    EXPECT_EQ(Counted('b', source), Single(100, 4 * 2));
    // With a side of 10 or less no pixel has both indices at 10 or above, so the result must be an
    // empty table.
    for (auto [w, h] : {std::pair{10, 50}, {50, 10}, {2, 2}, {1, 1}}) {
        EXPECT_EQ(Counted('g', MakeUniform(w, h, RGB(9, 9, 9))), CHistogramTable{}) << w << " x " << h;
        EXPECT_EQ(Counted('b', MakeUniform(w, h, RGB(9, 9, 9))), CHistogramTable{}) << w << " x " << h;
    }
    // 'r' starts at index 1: one column leaves nothing to count, and 2 x 2 leaves just the pixel
    // (1, 1).
    EXPECT_EQ(Counted('r', MakeUniform(1, 7, RGB(9, 9, 9))), CHistogramTable{});
    EXPECT_EQ(Counted('r', MakeUniform(2, 2, RGB(9, 9, 9))), Single(9, 1));
    EXPECT_EQ(Counted('s', MakeUniform(1, 1, RGB(9, 9, 9))), Single(9, 1));
    // Even for an unknown kind the junk that Counted put in the table must be gone.
    EXPECT_EQ(Counted('x', MakeUniform(5, 5, RGB(9, 9, 9))), CHistogramTable{});
}

TEST(CountHistogram, MatchesThePerPixelCount)
{
    for (auto [w, h] : {std::pair{1, 1}, {3, 2}, {11, 11}, {13, 30}, {1500, 12}})
        for (char cKind : {'r', 'g', 'b', 's'}) {
            CRaster source;
            source.Create(w, h);
            std::uint32_t state = 77;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    // The arithmetic wraps at 32 bits and starts from a fixed state, so each run
                    // sees the same pixels. The shift drops the low byte, whose bits repeat after
                    // short periods in such a generator.
                    state = state * 1664525u + 1013904223u;
                    source.SetPixel(x, y, state >> 8 & 0xFFFFFF);
                }
            EXPECT_EQ(Counted(cKind, source), ReferenceCounts(cKind, source)) << cKind << " " << w << " x " << h;
        }
}

TEST(HistogramTables, BlueHasItsOwnTable)
{
    EXPECT_NE(&HistogramCounts('b'), &HistogramCounts('r'));
    EXPECT_EQ(&HistogramCounts('r'), &HistogramCounts('g'));
    EXPECT_EQ(&HistogramCounts('r'), &HistogramCounts('s'));

    // Blue keeps its table when another kind is counted after it.
    CountHistogram('b', MakeUniform(12, 12, RGB(0, 0, 7)), HistogramCounts('b'));
    // From index 10 a 12 x 12 image leaves 2 x 2 = 4 pixels. The green count lands in the table
    // shared with 'r' and 's', which is why it is read back through 'r' below.
    CountHistogram('g', MakeUniform(12, 12, RGB(0, 5, 7)), HistogramCounts('g'));
    EXPECT_EQ(HistogramCounts('b'), Single(7, 4));
    EXPECT_EQ(HistogramCounts('r'), Single(5, 4));
}

TEST(HistogramSummary, CountsMeanRangeAndMode)
{
    CHistogramTable counts{};
    counts[10] = 3, counts[20] = 5, counts[30] = 5, counts[200] = 1;
    const CHistogramSummary summary = SummariseHistogram(counts);
    EXPECT_EQ(summary.nPixels, 14);
    // Each term is value times count, such as 20 x 5 = 100. The sum is 480, and 480 / 14 = 34.2857
    // is shown as 34.29.
    EXPECT_DOUBLE_EQ(summary.fMean, (30 + 100 + 150 + 200) / 14.0);
    EXPECT_EQ(summary.nMinimum, 10);
    EXPECT_EQ(summary.nMaximum, 200);
    EXPECT_EQ(summary.nMode, 20); // the lower of two equal peaks
    EXPECT_EQ(FormatHistogramSummary(summary), "Pixels 14   Mean 34.29\nMin 10   Max 200   Most frequent 20");

    const CHistogramSummary empty = SummariseHistogram(CHistogramTable{});
    EXPECT_EQ(empty.nPixels, 0);
    EXPECT_EQ(FormatHistogramSummary(empty), "No pixels counted");
    EXPECT_EQ(SummariseHistogram(Single(0, 7)).nMode, 0);
}
