#pragma once
// What the histogram panel shows: the red, green, blue and luminance counts of every pixel of a
// picture, their statistics, and the ticks of the count axis. Qt-free. The Histogram menu's
// commands keep their own counts (histogram/HistogramCounts.h), which scan only part of the image.
#include "platform/Raster.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

enum EPanelChannel { kPanelRed, kPanelGreen, kPanelBlue, kPanelLuminance, kPanelChannels };

using CPanelCounts = std::array<std::int64_t, 256>;

struct CPanelHistograms {
    std::array<CPanelCounts, kPanelChannels> channels{};
    std::int64_t nPixels = 0;
};

// Rec. 601 luma in integers, rounded: (299 R + 587 G + 114 B + 500) / 1000.
int PanelLuminance(COLORREF c);

// Counts every pixel of the top nRows rows (all rows when nRows < 0).
CPanelHistograms CountPanelHistograms(const CRaster& picture, int nRows = -1);

struct CPanelStatistics {
    std::int64_t nPixels = 0;
    double fMean = 0;
    double fStdDev = 0; // of the whole population
    int nMedian = 0;    // the lower median: the smallest value with at least half the pixels at or below it
    int nMinimum = 0, nMaximum = 0;
    int nMode = 0; // the most frequent value, the lowest on ties
};
CPanelStatistics PanelStatistics(const CPanelCounts& counts);

// "n=12000000 mean=117.42 median=112 sd=61.03 min=0 max=255 mode=255"
std::string FormatPanelStatistics(const CPanelStatistics& statistics);

// Where the count axis gets its ticks, from 0 up to nLargest: 1, 2 or 5 times a power of ten apart
// (at most about five ticks) on a linear axis, the powers of ten on a log one.
std::vector<std::int64_t> CountAxisTicks(std::int64_t nLargest, bool bLog);
