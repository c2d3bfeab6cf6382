/*
 * Counts how often each of 256 values occurs in a raster, keeps the tables and the current kind
 * for the whole program, and turns a table into summary figures and text. CountHistogram splits
 * the rows into bands that are counted independently and added up at the end. The row counters add
 * into four sub-tables, which are merged per band. The summary functions work on a finished table
 * alone and do not touch the shared state.
 */
#include "histogram/HistogramCounts.h"

#include "platform/Kernels.h"
#include "platform/Parallel.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

CORVALA_KERNEL_CLONES
void ColourValueRow(const COLORREF* in, std::uint8_t* out, int n)
{
    for (int i = 0; i < n; ++i)
        out[i] = std::uint8_t(ColourValue(in[i]));
}

namespace {
// Four interleaved tables break the store-to-load chain when neighbours share a value.
using CSubCounts = std::uint32_t[4][256];

// Adds to sub without clearing it. The one to three pixels left after the groups of four go into
// table 0, which is fine because the caller sums the four tables.
CORVALA_KERNEL_CLONES
void CountChannelRow(const COLORREF* in, int n, unsigned nShift, CSubCounts& sub)
{
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        ++sub[0][(in[i] >> nShift) & 0xFFu];
        ++sub[1][(in[i + 1] >> nShift) & 0xFFu];
        ++sub[2][(in[i + 2] >> nShift) & 0xFFu];
        ++sub[3][(in[i + 3] >> nShift) & 0xFFu];
    }
    for (; i < n; ++i)
        ++sub[0][(in[i] >> nShift) & 0xFFu];
}

void CountColourValueRow(const COLORREF* in, int n, CSubCounts& sub)
{
    // Values are computed a chunk at a time into a small stack buffer, which keeps that loop apart
    // from the table increments. A row of 2500 pixels is handled as 1024, 1024 and 452.
    constexpr int kChunk = 1024;
    std::uint8_t values[kChunk];
    for (int start = 0; start < n; start += kChunk) {
        const int m = std::min(kChunk, n - start);
        ColourValueRow(in + start, values, m);
        int i = 0;
        for (; i + 4 <= m; i += 4) {
            ++sub[0][values[i]];
            ++sub[1][values[i + 1]];
            ++sub[2][values[i + 2]];
            ++sub[3][values[i + 3]];
        }
        for (; i < m; ++i)
            ++sub[0][values[i]];
    }
}

// First scanned column and row of each kind, -1 for an unknown kind.
int ScanStart(char cKind)
{
    switch (cKind) {
    case kHistogramRed:
        return 1;
    case kHistogramGreen:
    case kHistogramBlue:
        return 10;
    case kHistogramRgb:
        return 0;
    default:
        return -1;
    }
}
} // namespace

void CountHistogram(char cKind, const CRaster& source, CHistogramTable& counts)
{
    counts.fill(0);
    const int nStart = ScanStart(cKind);
    const int w = source.Width(), h = source.Height();
    // A raster too small for the scanned range keeps an all-zero table. Green on 10 x 10 pixels
    // counts nothing, on 11 x 11 it counts one pixel.
    if (nStart < 0 || nStart >= w || nStart >= h)
        return;
    const unsigned nShift = cKind == kHistogramGreen ? 8 : cKind == kHistogramBlue ? 16 : 0;
    // Each band of rows counts into its own tables; integer counts add up the same in any order.
    const int nGrain = RowsPerChunk(w - nStart);
    // The band count is rounded up: with h = 100, nStart = 10 and a grain of 32 there are (90 +
    // 31) / 32 = 3 bands.
    std::vector<std::array<std::uint32_t, 256>> bands(std::size_t((h - nStart + nGrain - 1) / nGrain));
    ParallelForChunks(nStart, h, nGrain, [&](int y0, int y1) {
        CSubCounts sub = {};
        for (int y = y0; y < y1; ++y) {
            const COLORREF* in = source.row(y).data() + nStart;
            if (cKind == kHistogramRgb)
                CountColourValueRow(in, w - nStart, sub);
            else
                CountChannelRow(in, w - nStart, nShift, sub);
        }
        // Relies on chunks starting a whole number of grains after nStart: 10, 42 and 74 give
        // bands 0, 1 and 2. As no two chunks share a band, no lock is needed.
        std::array<std::uint32_t, 256>& band = bands[std::size_t((y0 - nStart) / nGrain)];
        for (int v = 0; v < 256; ++v)
            band[std::size_t(v)] = sub[0][v] + sub[1][v] + sub[2][v] + sub[3][v];
    });
    std::uint32_t total[256] = {};
    for (const auto& band : bands)
        for (int v = 0; v < 256; ++v)
            total[v] += band[std::size_t(v)];
    for (int v = 0; v < 256; ++v)
        counts[v] = std::int32_t(total[v]);
}

char& HistogramKind()
{
    static char kind = kHistogramRgb;
    return kind;
}

CHistogramTable& HistogramCounts(char cKind)
{
    // Counting red, green or RGB replaces the result of the other two, so the kind must change
    // together with the table, or old counts appear in the new kind's colour.
    static CHistogramTable blue{}, shared{};
    return cKind == kHistogramBlue ? blue : shared;
}

CHistogramSummary SummariseHistogram(const CHistogramTable& counts)
{
    CHistogramSummary summary;
    double fTotal = 0;
    bool bFirst = true;
    for (int v = 0; v < 256; ++v) {
        if (counts[v] <= 0)
            continue;
        summary.nPixels += counts[v];
        fTotal += double(counts[v]) * v;
        if (bFirst)
            summary.nMinimum = v, bFirst = false;
        summary.nMaximum = v;
        // The strict comparison keeps the lowest value on a tie. Counts of 3 at value 10 and 1 at
        // value 20 give mode 10 and mean 50 / 4 = 12.5.
        if (counts[v] > counts[summary.nMode])
            summary.nMode = v;
    }
    if (summary.nPixels > 0)
        summary.fMean = fTotal / double(summary.nPixels);
    return summary;
}

std::string FormatHistogramSummary(const CHistogramSummary& summary)
{
    if (summary.nPixels == 0)
        return "No pixels counted";
    char text[160];
    // PaintSummary splits the text at the newline and draws at most two lines, so a third would
    // not show.
    std::snprintf(text, sizeof text, "Pixels %lld   Mean %.2f\nMin %d   Max %d   Most frequent %d",
                  static_cast<long long>(summary.nPixels), summary.fMean, summary.nMinimum, summary.nMaximum,
                  summary.nMode);
    return text;
}
