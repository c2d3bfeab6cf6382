#pragma once
// The machinery the median and rank filters share: each reduces a colour to one byte, names for each
// interior pixel the neighbour whose full colour it takes, and copies that colour.
#include "filters/StreamRow.h"
#include "filters/StripLoop.h"
#include "platform/Colour.h"
#include "platform/Progress.h"
#include "platform/Raster.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <utility>

// Orders a pair without branches, the step of the sorting and selection networks.
inline void SortPair(std::uint8_t& a, std::uint8_t& b)
{
    const std::uint8_t lo = std::min(a, b), hi = std::max(a, b);
    a = lo, b = hi;
}

// Ascending sort of nine whose three columns (0-2, 3-5, 6-8) are sorted already: the last 16
// exchanges of a 25-exchange network whose first nine sort the columns, as pairs (smaller into the
// first), so that the scalar and the vector kernels run the one network. Each column serves three
// pixels, so sorting it once for all of them saves six exchanges a pixel. Any correct sort gives the
// list the exchange sort gives, since the list depends only on the values.
inline constexpr int kMergeSortedColumns[16][2] = {{0, 3}, {3, 6}, {0, 3}, {1, 4}, {4, 7}, {1, 4}, {2, 5}, {5, 8},
                                                   {2, 5}, {1, 3}, {5, 7}, {2, 6}, {4, 6}, {2, 4}, {2, 3}, {5, 6}};

inline void SortNineWithSortedColumns(std::uint8_t (&p)[9])
{
#pragma GCC unroll 16
    for (const auto& pair : kMergeSortedColumns)
        SortPair(p[pair[0]], p[pair[1]]);
}

// lo, mid, hi[j]: the bytes a[j], b[j], c[j] (a column of three rows) in ascending order.
void SortColumns(const std::uint8_t* a, const std::uint8_t* b, const std::uint8_t* c, std::uint8_t* __restrict lo,
                 std::uint8_t* __restrict mid, std::uint8_t* __restrict hi, int n);

// A neighbour as the kernels name it: 4 * column + row (both 0..2, from the top left), so that the
// copy picks a row and a column with two selects each. Gathering position p (column by column) is
// column p / 3, row p % 3.
constexpr std::uint8_t NeighbourCode(int nPosition) { return std::uint8_t(nPosition / 3 * 4 + nPosition % 3); }

// out[i] = the colour of neighbour code[i] around column i+1 of rows ra, rb, rc (which start at the
// column left of the first output pixel and hold n + 2 colours), with the fourth byte cleared. Uses
// AVX-512 where the CPU has it, else SelectNeighboursPortable. With bStream, `out` is written with
// streaming stores as StoreRow's (EndStoreRows before the band ends).
void SelectNeighbours(const std::uint8_t* code, const COLORREF* ra, const COLORREF* rb, const COLORREF* rc,
                      COLORREF* out, int n, bool bStream = false);
// The same in portable selects (AVX2 and baseline clones); declared for the test that compares them.
void SelectNeighboursPortable(const std::uint8_t* code, const COLORREF* ra, const COLORREF* rb, const COLORREF* rc,
                              COLORREF* out, int n);

// The codes kernels run on a whole number of these pixels, their rows padded with zeros: a kernel's
// scalar tail (up to a vector less one, in branches) would cost more than its vector loop.
inline constexpr int kCodeBlock = 64;
inline constexpr int PaddedCodeCount(int n) { return (n + kCodeBlock - 1) / kCodeBlock * kCodeBlock; }

// Each pixel with 1 <= x <= w-2, 1 <= y <= h-2 of `result` (at least w x h) takes the colour of the
// neighbour that codes(a, b, c, code, m) names, where a, b, c hold valueRow's bytes of rows y-1, y,
// y+1 from column x-1 of the first of n pixels, m = PaddedCodeCount(n) and a, b, c have m + 2
// bytes (zeros after n + 2); valueRow(colours, bytes, n) reduces n colours. Other pixels are left
// as they are. Reports as ForEachInteriorStrip; false when cancelled.
template <class ValueRow, class Codes>
bool SelectionFilter(const CRaster& source, CRaster& result, CProgress& progress, ValueRow&& valueRow, Codes&& codes)
{
    const int w = source.Width(), h = source.Height();
    assert(result.Width() == w && result.Height() >= h);
    const bool bStream = StreamsResult(w, h);
    // Bands by thread: run again on the same picture, each thread finds its rows in its caches.
    return ForEachInteriorStrip<true>(w, h, progress, [&](int xa, int xb, int ya, int yb) {
        const int n = xb - xa;
        const int m = PaddedCodeCount(n);
        std::uint8_t rows[3][kStripWidth + kCodeBlock + 2], code[kStripWidth + kCodeBlock];
        for (auto& row : rows)
            std::fill(row + n + 2, row + m + 2, std::uint8_t(0));
        std::uint8_t *prev = rows[0], *cur = rows[1], *next = rows[2];
        const auto colours = [&](int y) { return source.row(y).data() + xa - 1; };
        valueRow(colours(ya - 1), prev, n + 2);
        valueRow(colours(ya), cur, n + 2);
        for (int y = ya; y < yb; ++y) {
            valueRow(colours(y + 1), next, n + 2);
            // Row y+2, read next, asked for before the codes so that it arrives while they and the
            // select run (asked for during the select alone, its last lines came too late).
            if (y + 2 < h)
                PrefetchRow(colours(y + 2), n + 2);
            codes(prev, cur, next, code, m);
            SelectNeighbours(code, colours(y - 1), colours(y), colours(y + 1), result.row(y).data() + xa, n, bStream);
            std::swap(prev, cur);
            std::swap(cur, next);
        }
        EndStoreRows(bStream);
    });
}
