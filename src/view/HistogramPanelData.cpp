/*
 * Turns a picture into 256 counts per channel, and those counts into statistics, a text line and
 * axis ticks. Each function depends on its arguments alone and keeps no state, so counting can run
 * on any thread as long as nobody changes the picture meanwhile.
 */
#include "view/HistogramPanelData.h"

#include <cmath>
#include <cstdio>

int PanelLuminance(COLORREF c)
{
    // The weights add up to 1000, so white gives 255 and the result always fits a 256-entry table.
    // Adding 500 rounds: pure red is 76745 / 1000 = 76.
    return int((299 * GetRValue(c) + 587 * GetGValue(c) + 114 * GetBValue(c) + 500) / 1000);
}

CPanelHistograms CountPanelHistograms(const CRaster& picture, int nRows)
{
    CPanelHistograms histograms;
    // A row count beyond the picture is cut to its height.
    const int h = nRows < 0 ? picture.Height() : std::min(nRows, picture.Height());
    for (int y = 0; y < h; ++y)
        for (const COLORREF c : picture.row(y)) {
            ++histograms.channels[kPanelRed][GetRValue(c)];
            ++histograms.channels[kPanelGreen][GetGValue(c)];
            ++histograms.channels[kPanelBlue][GetBValue(c)];
            ++histograms.channels[kPanelLuminance][PanelLuminance(c)];
        }
    histograms.nPixels = std::int64_t(picture.Width()) * std::max(0, h);
    return histograms;
}

CPanelStatistics PanelStatistics(const CPanelCounts& counts)
{
    CPanelStatistics s;
    std::int64_t nSum = 0;
    for (int v = 0; v < 256; ++v) {
        s.nPixels += counts[v];
        nSum += counts[v] * v;
        // The strict comparison keeps the lowest value on ties.
        if (counts[v] > counts[s.nMode])
            s.nMode = v;
    }
    // Without pixels everything stays 0, and the divisions below are never reached.
    if (s.nPixels == 0)
        return {};
    s.fMean = double(nSum) / double(s.nPixels);
    double fSquares = 0;
    std::int64_t nBelow = 0;
    bool bMedian = false;
    s.nMinimum = 255;
    for (int v = 0; v < 256; ++v) {
        if (counts[v] == 0)
            continue;
        s.nMinimum = std::min(s.nMinimum, v);
        s.nMaximum = v;
        fSquares += double(counts[v]) * (v - s.fMean) * (v - s.fMean);
        nBelow += counts[v];
        // Doubling avoids halving an odd total. With one pixel each at 10, 20, 30 and 40, the test
        // first holds at 20 (2 * 2 >= 4), the lower median.
        if (!bMedian && 2 * nBelow >= s.nPixels) {
            s.nMedian = v;
            bMedian = true;
        }
    }
    s.fStdDev = std::sqrt(fSquares / double(s.nPixels));
    return s;
}

std::string FormatPanelStatistics(const CPanelStatistics& s)
{
    char text[160];
    std::snprintf(text, sizeof text, "n=%lld mean=%.2f median=%d sd=%.2f min=%d max=%d mode=%d",
                  static_cast<long long>(s.nPixels), s.fMean, s.nMedian, s.fStdDev, s.nMinimum, s.nMaximum, s.nMode);
    return text;
}

std::vector<std::int64_t> CountAxisTicks(std::int64_t nLargest, bool bLog)
{
    std::vector<std::int64_t> ticks{0};
    if (nLargest <= 0)
        return ticks;
    if (bLog) {
        // The log axis labels 1 instead of 0; a largest count of 2500 gives 1, 10, 100, 1000. The
        // 1e17 limit keeps p * 10 within 64 bits.
        ticks = {1};
        for (std::int64_t p = 10; p <= nLargest && p <= std::int64_t(1e17); p *= 10)
            ticks.push_back(p);
        return ticks;
    }
    // Takes the first step of 1, 2, 5, 10, 20, 50 and so on that fits at most five times. For
    // 1234, 200 fits six times and 500 twice, giving ticks at 0, 500 and 1000.
    std::int64_t nStep = 1;
    for (std::int64_t p = 1;; p *= 10) {
        const std::int64_t steps[] = {p, 2 * p, 5 * p};
        bool bFound = false;
        for (std::int64_t step : steps)
            if (nLargest / step <= 5) {
                nStep = step;
                bFound = true;
                break;
            }
        if (bFound)
            break;
    }
    for (std::int64_t t = nStep; t <= nLargest; t += nStep)
        ticks.push_back(t);
    return ticks;
}
