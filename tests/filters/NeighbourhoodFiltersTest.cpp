/*
 * Checks MedianFilter and NeighbourhoodAverage on small images with hand-worked values, then over
 * many sizes against references. The median is compared with the program's own MedianFilterPlain,
 * the average with a separate loop in ReferenceAverage. Filter and reference both start from a
 * black raster, so the one-pixel border is expected to be black in either.
 */
#include "filters/NeighbourhoodFilters.h"
#include "FilterTestSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <array>

namespace {
// Sum of squares over sum in integer division, with black split off because its sum is 0. RGB(10,
// 20, 30) gives 1400 / 60 = 23 in whichever order the channels stand, and pure red and pure green
// both give 65025 / 255 = 255; the tie tests build different colours of equal value this way.
int ReferenceColourValue(COLORREF c)
{
    const int r = int(GetRValue(c)), g = int(GetGValue(c)), b = int(GetBValue(c));
    return r + g + b == 0 ? 0 : (r * r + g * g + b * b) / (r + g + b);
}

// The filter as the program's plain per-pixel loop computes it: exchange sort, then the first
// gathered match.
CRaster ReferenceMedian(const CRaster& source)
{
    CRaster result = BlackLike(source);
    CNullProgress progress;
    MedianFilterPlain(source, result, progress);
    return result;
}

CRaster ReferenceAverage(const CRaster& source)
{
    CRaster result = BlackLike(source);
    for (int x = 1; x <= source.Width() - 2; ++x)
        for (int y = 1; y <= source.Height() - 2; ++y) {
            // A sum can reach 9 * 255 = 2295, more than a byte holds; dividing by 9 brings it back
            // into 0..255.
            unsigned r = 0, g = 0, b = 0;
            for (int k = 0; k < 9; ++k) {
                const COLORREF c = source.GetPixel(x + kGatherDx[k], y + kGatherDy[k]);
                r += GetRValue(c), g += GetGValue(c), b += GetBValue(c);
            }
            result.SetPixel(x, y, RGB(r / 9, g / 9, b / 9));
        }
    return result;
}

CRaster Filtered(bool (*pfnFilter)(const CRaster&, CRaster&, CProgress&), const CRaster& source)
{
    CRaster result = BlackLike(source);
    CNullProgress progress;
    pfnFilter(source, result, progress);
    return result;
}

CRaster WhiteDotOnBlack()
{
    CRaster source = MakeUniform(5, 5, 0);
    source.SetPixel(2, 2, RGB(255, 255, 255));
    return source;
}
} // namespace

TEST(MedianFilter, RemovesASingleWhitePixel)
{
    // The dot is one value among nine in each window that holds it, so the middle of the sorted
    // nine is still 0.
    EXPECT_EQ(Filtered(MedianFilter, WhiteDotOnBlack()), MakeUniform(5, 5, 0));
}

TEST(MedianFilter, EqualValuesTakeTheFirstInGatheringOrder)
{
    // Red and green both have ColourValue 255 and are the majority; the left column comes first.
    const COLORREF red = RGB(255, 0, 0), green = RGB(0, 255, 0);
    // Three 0s and six 255s, so the median is 255. Gathering goes down the left column first and
    // meets 0, then green, before it reaches a red.
    const CRaster greenFirst = MakeRaster({{0, red, red}, {green, red, 0}, {0, green, red}});
    EXPECT_EQ(Filtered(MedianFilter, greenFirst).GetPixel(1, 1), green);
    // Four 0s and five 255s put 255 exactly in the middle, and the red at the top left is gathered
    // first.
    const CRaster redFirst = MakeRaster({{red, green, 0}, {0, green, green}, {0, red, 0}});
    EXPECT_EQ(Filtered(MedianFilter, redFirst).GetPixel(1, 1), red);
    // Within a column the upper pixel wins: both have ColourValue 23, the median of the nine.
    const COLORREF white = RGB(255, 255, 255), upper = RGB(10, 20, 30), lower = RGB(30, 20, 10);
    EXPECT_EQ(ReferenceColourValue(upper), 23);
    EXPECT_EQ(ReferenceColourValue(lower), 23);
    // Four 0s, two 23s and three 255s: the fifth in order is 23.
    const CRaster column = MakeRaster({{upper, 0, white}, {lower, 0, white}, {0, 0, white}});
    EXPECT_EQ(Filtered(MedianFilter, column).GetPixel(1, 1), upper);
}

TEST(MedianFilter, MatchesTheExchangeSortReference)
{
    for (auto [w, h] : KernelTestSizes())
        for (std::uint32_t seed : {1u, 2u}) {
            const CRaster source = RandomRaster(w, h, seed, {0, 1, 2, 100, 255});
            EXPECT_EQ(Filtered(MedianFilter, source), ReferenceMedian(source)) << w << " x " << h << " seed " << seed;
        }
}

TEST(NeighbourhoodAverage, SingleWhitePixelSpreadsTo28)
{
    const CRaster result = Filtered(NeighbourhoodAverage, WhiteDotOnBlack());
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) {
            // Each of these nine pixels has the dot in its window, and 255 / 9 truncates to 28.
            const bool bNear = x >= 1 && x <= 3 && y >= 1 && y <= 3;
            EXPECT_EQ(result.GetPixel(x, y), bNear ? RGB(28, 28, 28) : 0u) << x << "," << y;
        }
}

TEST(NeighbourhoodAverage, TruncatesAndReachesTheFullRange)
{
    // Red bytes 17 in total give 1, 2295 give 255.
    CRaster source = MakeUniform(3, 3, RGB(1, 255, 0));
    // 8 * 1 + 9 = 17, and 17 / 9 truncates to 1 where rounding would give 2.
    source.SetPixel(0, 0, RGB(9, 255, 0));
    EXPECT_EQ(Filtered(NeighbourhoodAverage, source).GetPixel(1, 1), RGB(1, 255, 0));
}

TEST(NeighbourhoodAverage, MatchesTheReference)
{
    for (auto [w, h] : KernelTestSizes()) {
        const CRaster source = RandomRaster(w, h, 5, {0, 1, 8, 127, 200, 255});
        EXPECT_EQ(Filtered(NeighbourhoodAverage, source), ReferenceAverage(source)) << w << " x " << h;
    }
}

TEST(NeighbourhoodFilters, UniformImagesAndProgress)
{
    for (auto pfnFilter : {MedianFilter, NeighbourhoodAverage}) {
        const CRaster source = MakeUniform(7, 4, RGB(12, 200, 77));
        CRaster expected = MakeUniform(7, 4, RGB(12, 200, 77));
        expected.FrameRect(0, 0, 7, 4, 0);
        CRaster result = BlackLike(source);
        CRecordingProgress progress;
        pfnFilter(source, result, progress);
        EXPECT_EQ(result, expected);
        // Columns 1..w-1 are reported, the last one under the border included.
        ASSERT_EQ(progress.percents.size(), 6u);
        EXPECT_EQ(progress.percents.back(), float(6) / float(7) * 100.0f);
        EXPECT_EQ(progress.nSteps, 6);

        // Two columns leave no interior, so even a white source must give a black result.
        const CRaster thin = MakeUniform(2, 9, RGB(255, 255, 255));
        EXPECT_EQ(Filtered(pfnFilter, thin), BlackLike(thin));
    }
}
