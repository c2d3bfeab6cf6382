#include "filters/NeighbourhoodFilters.h"

#include "filters/FilterClones.h"
#include "filters/GatherSelect.h"
#include "histogram/HistogramCounts.h"
#include "platform/PlainCode.h"

#include <cassert>
#include <cstdint>

namespace {
using std::uint8_t;

// ColourValue of n colours (as ColourValueRow, in this file's clones).
CORVALA_FILTER_CLONES
void MedianValueRow(const COLORREF* in, uint8_t* out, int n)
{
    for (int i = 0; i < n; ++i)
        out[i] = uint8_t(ColourValue(in[i]));
}

// The fifth smallest of nine whose three columns are already sorted: the rest of a 19-exchange
// selection network that starts by sorting the columns (the compiler drops the unused halves). The
// fifth smallest depends only on the values, so it is what the exchange sort leaves at index 4.
inline uint8_t MedianOfSortedColumns(uint8_t p[9])
{
    SortPair(p[0], p[3]), SortPair(p[5], p[8]), SortPair(p[4], p[7]);
    SortPair(p[3], p[6]), SortPair(p[1], p[4]), SortPair(p[2], p[5]);
    SortPair(p[4], p[7]), SortPair(p[2], p[4]), SortPair(p[4], p[6]);
    SortPair(p[2], p[4]);
    return p[4];
}

// code[i]: the first neighbour, in gathering order, whose value is the median of the nine around
// column i+1; a, b, c and lo, mid, hi as for SortColumns, from column x-1 of the first output pixel.
CORVALA_FILTER_CLONES
void MedianCodesFromColumns(const uint8_t* a, const uint8_t* b, const uint8_t* c, const uint8_t* lo, const uint8_t* mid,
                            const uint8_t* hi, uint8_t* code, int n)
{
    for (int i = 0; i < n; ++i) {
        const uint8_t v[9] = {a[i], b[i], c[i], a[i + 1], b[i + 1], c[i + 1], a[i + 2], b[i + 2], c[i + 2]};
        uint8_t sorted[9] = {lo[i], mid[i], hi[i], lo[i + 1], mid[i + 1], hi[i + 1], lo[i + 2], mid[i + 2], hi[i + 2]};
        const uint8_t median = MedianOfSortedColumns(sorted);
        // Backwards, so that the earliest neighbour with the median value is the one left.
        uint8_t first = NeighbourCode(8);
        for (int k = 7; k >= 0; --k)
            first = v[k] == median ? NeighbourCode(k) : first;
        code[i] = first;
    }
}

// a, b, c: ColourValues of rows y-1, y, y+1 from column x-1 of the first output pixel. code[i]: the
// first neighbour whose value is the median.
void MedianCodes(const uint8_t* a, const uint8_t* b, const uint8_t* c, uint8_t* code, int n)
{
    uint8_t lo[kStripWidth + kCodeBlock + 2], mid[kStripWidth + kCodeBlock + 2], hi[kStripWidth + kCodeBlock + 2];
    SortColumns(a, b, c, lo, mid, hi, n + 2);
    MedianCodesFromColumns(a, b, c, lo, mid, hi, code, n);
}

// Works on bytes: a, b, c are the bytes of rows y-1, y, y+1 from column x-1 of the first output
// pixel; each output byte is the mean of its channel (the fourth byte is cleared afterwards).
CORVALA_KERNEL_CLONES
void AverageRow(const uint8_t* a, const uint8_t* b, const uint8_t* c, uint8_t* out, int nPixels)
{
    std::uint16_t column[4 * (kStripWidth + 2)];
    const int nBytes = 4 * nPixels;
    for (int k = 0; k < nBytes + 8; ++k)
        column[k] = std::uint16_t(a[k] + b[k] + c[k]);
    // s * 7282 >> 16 equals s / 9 for every s up to 2295 (9 x 255), and stays in 16-bit lanes.
    for (int k = 0; k < nBytes; ++k) {
        const std::uint16_t nSum = std::uint16_t(column[k] + column[k + 4] + column[k + 8]);
        out[k] = uint8_t((std::uint32_t(nSum) * 7282u) >> 16);
    }
}

void AverageStrip(const CRaster& source, CRaster& result, int xa, int xb, int ya, int yb)
{
    const int n = xb - xa;
    auto bytes = [&](int y) { return reinterpret_cast<const uint8_t*>(source.row(y).data() + xa - 1); };
    for (int y = ya; y < yb; ++y) {
        COLORREF* out = result.row(y).data() + xa;
        AverageRow(bytes(y - 1), bytes(y), bytes(y + 1), reinterpret_cast<uint8_t*>(out), n);
        for (int i = 0; i < n; ++i)
            out[i] &= 0x00FFFFFFu;
    }
}
} // namespace

bool MedianFilter(const CRaster& source, CRaster& result, CProgress& progress)
{
    if (UsePlainCode())
        return MedianFilterPlain(source, result, progress);
    return SelectionFilter(source, result, progress, MedianValueRow, MedianCodes);
}

bool NeighbourhoodAverage(const CRaster& source, CRaster& result, CProgress& progress)
{
    assert(result.Width() == source.Width() && result.Height() >= source.Height());
    return ForEachInteriorStrip(source.Width(), source.Height(), progress,
                                [&](int xa, int xb, int ya, int yb) { AverageStrip(source, result, xa, xb, ya, yb); });
}
