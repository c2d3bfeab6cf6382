#pragma once
// Histogram counting: 256 counts of one value per pixel over the command's scanned range.
#include "platform/Raster.h"

#include <array>
#include <cstdint>
#include <string>

using CHistogramTable = std::array<std::int32_t, 256>;

// 'r' red, 'g' green, 'b' blue, 's' the combined value (ColourValue).
enum : char { kHistogramRed = 'r', kHistogramGreen = 'g', kHistogramBlue = 'b', kHistogramRgb = 's' };

// (R*R + G*G + B*B) div (R + G + B), 0 for black; 0..255. Shared with the median filter.
// The quotient is below 256 and the divisor at most 765, so a fractional part is at least 1/765 from
// the next integer, far more than float's rounding: the float division truncates to the integer
// quotient, and it vectorises where an integer division cannot.
inline int ColourValue(COLORREF c)
{
    const int r = int(c & 0xFFu), g = int((c >> 8) & 0xFFu), b = int((c >> 16) & 0xFFu);
    const int sum = r + g + b;
    return int(float(r * r + g * g + b * b) / float(sum > 0 ? sum : 1));
}

// ColourValue of n colours into out[0..n-1].
void ColourValueRow(const COLORREF* in, std::uint8_t* out, int n);

// Clears `counts`, then counts the kind's value over its scanned pixels of `source`: red over
// 1 <= x, y; green and blue over 10 <= x, y; RGB over every pixel. Any other kind counts nothing.
void CountHistogram(char cKind, const CRaster& source, CHistogramTable& counts);

// The tables the histogram window draws: the blue histogram has its own, red, green and RGB share
// one. They live for the whole program.
char& HistogramKind();
CHistogramTable& HistogramCounts(char cKind);

// The summary line shown under the graph.
struct CHistogramSummary {
    std::int64_t nPixels = 0;
    double fMean = 0;
    int nMinimum = 0; // smallest value with a count, 0 when empty
    int nMaximum = 0; // largest value with a count
    int nMode = 0;    // most frequent value (the lowest on ties)
};
CHistogramSummary SummariseHistogram(const CHistogramTable& counts);

// The summary as the window shows it, two lines separated by '\n' ("No pixels counted" when empty).
std::string FormatHistogramSummary(const CHistogramSummary& summary);
