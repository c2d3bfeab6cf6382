/*
 * Checks the numbers behind the histogram panel: counts per channel, the statistics drawn from
 * them, and the ticks of the count axis. A photograph is counted a second time by a deliberately
 * simple method and both results must agree exactly, while small hand-made inputs pin rounding,
 * ties and empty counts. The photo test skips itself when the test images are absent, so the
 * hand-made cases are the ones that run everywhere.
 */
#include "view/HistogramPanelData.h"

#include "dib/Dib.h"
#include "dib/DibBlock.h"
#include "dib/Myfile.h"
#include "platform/File.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {
// The counts as anyone would write them: a map per channel, one pixel at a time.
std::map<int, std::int64_t> PlainCount(const CRaster& picture, int nChannel)
{
    std::map<int, std::int64_t> counts;
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) {
            const COLORREF c = picture.GetPixel(x, y);
            const int r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
            // The order red, green, blue, luminance has to match the panel's channel indices,
            // since nChannel picks from it. Adding 0.5 before floor rounds halves up, and the
            // weights sum to 1000, so white stays at 255.
            const int values[] = {r, g, b, int(std::floor((299.0 * r + 587.0 * g + 114.0 * b) / 1000.0 + 0.5))};
            ++counts[values[nChannel]];
        }
    return counts;
}
} // namespace

TEST(HistogramPanelData, CountsOfAPhotoEqualAPlainCountAndTheStatisticsFollow)
{
    const CRaster photo = ReadPhoto("coffee.bmp");
    if (photo.IsEmpty())
        GTEST_SKIP() << "no test photos";
    const CPanelHistograms h = CountPanelHistograms(photo);
    EXPECT_EQ(h.nPixels, std::int64_t(photo.Width()) * photo.Height());
    for (int nChannel = 0; nChannel < kPanelChannels; ++nChannel) {
        const auto plain = PlainCount(photo, nChannel);
        std::int64_t nTotal = 0;
        for (int v = 0; v < 256; ++v) {
            const auto it = plain.find(v);
            // The map has no entry for a value that never occurs, which stands for a count of 0.
            // The assertion ends the test at the first wrong value instead of reporting up to 256
            // per channel.
            ASSERT_EQ(h.channels[nChannel][v], it == plain.end() ? 0 : it->second) << nChannel << " value " << v;
            nTotal += h.channels[nChannel][v];
        }
        EXPECT_EQ(nTotal, h.nPixels);
        // The mean and deviation straight from the pixels.
        double fSum = 0, fSquares = 0;
        for (const auto& [v, n] : plain)
            fSum += double(v) * double(n);
        const double fMean = fSum / double(h.nPixels);
        for (const auto& [v, n] : plain)
            fSquares += double(n) * (v - fMean) * (v - fMean);
        const CPanelStatistics s = PanelStatistics(h.channels[nChannel]);
        EXPECT_NEAR(s.fMean, fMean, 1e-9);
        // The squares are divided by the number of pixels, not by one less: the picture is the
        // whole population, not a sample.
        EXPECT_NEAR(s.fStdDev, std::sqrt(fSquares / double(h.nPixels)), 1e-9);
        // A map is sorted by key, so its first and last entries are the smallest and largest
        // values present.
        EXPECT_EQ(s.nMinimum, plain.begin()->first);
        EXPECT_EQ(s.nMaximum, plain.rbegin()->first);
    }
}

TEST(HistogramPanelData, CountsEveryPixelOfEveryChannel)
{
    const CRaster picture = MakeRaster(
        {{RGB(0, 10, 255), RGB(255, 255, 255), RGB(1, 2, 3)}, {RGB(0, 10, 255), RGB(100, 0, 0), RGB(0, 0, 0)}});
    const CPanelHistograms h = CountPanelHistograms(picture);
    EXPECT_EQ(h.nPixels, 6);
    EXPECT_EQ(h.channels[kPanelRed][0], 3); // red 0 at (0,0), (0,1), (2,1): the edges count too
    // Blue 255 is in both (0, 10, 255) pixels and in the white one.
    EXPECT_EQ(h.channels[kPanelBlue][255], 3);
    EXPECT_EQ(h.channels[kPanelLuminance][255], 1);
    EXPECT_EQ(h.channels[kPanelLuminance][30], 1);  // 0.299*100 = 29.9 rounds to 30
    EXPECT_EQ(PanelLuminance(RGB(0, 10, 255)), 35); // 5.87 + 29.07 = 34.94
    // Only the rows asked for: a result's extra rows are not part of its picture.
    EXPECT_EQ(CountPanelHistograms(picture, 1).nPixels, 3);
}

TEST(HistogramPanelData, StatisticsOfKnownCounts)
{
    CPanelCounts counts{};
    counts[10] = 1;
    counts[20] = 2;
    counts[200] = 1;
    const CPanelStatistics s = PanelStatistics(counts);
    EXPECT_EQ(s.nPixels, 4);
    // (10 + 2 * 20 + 200) / 4 = 62.5. In order the pixels are 10, 20, 20, 200, so the median is
    // 20.
    EXPECT_DOUBLE_EQ(s.fMean, 62.5);
    EXPECT_NEAR(s.fStdDev, std::sqrt((52.5 * 52.5 + 2 * 42.5 * 42.5 + 137.5 * 137.5) / 4), 1e-9);
    EXPECT_EQ(s.nMedian, 20);
    EXPECT_EQ(s.nMinimum, 10);
    EXPECT_EQ(s.nMaximum, 200);
    EXPECT_EQ(s.nMode, 20);
    counts[200] = 2; // a tie: the lowest value is the mode
    EXPECT_EQ(PanelStatistics(counts).nMode, 20);
    // Without pixels there is no mean to compare, so just the count is checked.
    EXPECT_EQ(PanelStatistics(CPanelCounts{}).nPixels, 0);
}

TEST(HistogramPanelData, CountAxisTicks)
{
    // Linear ticks start at 0 and step by 1, 2 or 5 times a power of ten without passing the
    // largest count: 12 gives steps of 5 and ends at 10. Logarithmic ticks are the powers of ten
    // up to it and leave out 0, which has no logarithm.
    struct {
        std::int64_t nLargest;
        bool bLog;
        std::vector<std::int64_t> ticks;
    } const cases[] = {
        {0, false, {0}},
        {4, false, {0, 1, 2, 3, 4}},
        {12, false, {0, 5, 10}},
        {9000, false, {0, 2000, 4000, 6000, 8000}},
        {12000000, false, {0, 5000000, 10000000}},
        {12000000, true, {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000}},
        {5, true, {1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CountAxisTicks(c.nLargest, c.bLog), c.ticks) << c.nLargest << (c.bLog ? " log" : "");
}
