#pragma once
// Histogram counting: 256 counts of one value per pixel over the command's scanned range.
#include "platform/Raster.h"

#include <array>
#include <cstdint>

using CHistogramTable = std::array<std::int32_t, 256>;

// 'r' red, 'g' green, 'b' blue, 's' the combined value (ColourValue).
enum : char { kHistogramRed = 'r', kHistogramGreen = 'g', kHistogramBlue = 'b', kHistogramRgb = 's' };

// (R*R + G*G + B*B) div (R + G + B), 0 for black; 0..255. Shared with the median filter.
int ColourValue(COLORREF c);

// Clears `counts`, then counts the kind's value over its scanned pixels of `source`.
void CountHistogram(char cKind, const CRaster& source, CHistogramTable& counts);

// The tables the histogram window draws: the blue histogram has its own, red, green and RGB share
// one. They live for the whole program.
char& HistogramKind();
CHistogramTable& HistogramCounts(char cKind);

// The summary line shown under the graph.
struct CHistogramSummary {
    std::int64_t nPixels = 0;
    double fMean = 0;
    int nMinimum = 0;  // smallest value with a count, 0 when empty
    int nMaximum = 0;  // largest value with a count
    int nMode = 0;     // most frequent value (the lowest on ties)
};
CHistogramSummary SummariseHistogram(const CHistogramTable& counts);
