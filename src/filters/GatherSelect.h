#pragma once
// The machinery the median and rank filters share: each reduces a colour to one byte, names for each
// interior pixel the gathering position (0..8, column by column from the top left) of the neighbour
// whose full colour it takes, and copies that colour.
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

// out[i] = the colour at gathering position pos[i] around column i+1 of rows ra, rb, rc (which start
// at the column left of the first output pixel), with the fourth byte cleared.
void SelectGathered(const std::uint8_t* pos, const COLORREF* ra, const COLORREF* rb, const COLORREF* rc,
                    COLORREF* out, int n);

// Each pixel with 1 <= x <= w-2, 1 <= y <= h-2 of `result` (at least w x h) takes the colour at the
// gathering position that positions(a, b, c, pos, n) names, where a, b, c hold valueRow's bytes of
// rows y-1, y, y+1 from column x-1 of the first of n pixels; valueRow(colours, bytes, n) reduces n
// colours. Other pixels are left as they are. Reports as ForEachInteriorStrip; false when cancelled.
template <class ValueRow, class Positions>
bool SelectionFilter(const CRaster& source, CRaster& result, CProgress& progress, ValueRow&& valueRow,
                     Positions&& positions)
{
    const int h = source.Height();
    assert(result.Width() == source.Width() && result.Height() >= h);
    return ForEachInteriorStrip(source.Width(), h, progress, [&](int xa, int xb, int ya, int yb) {
        const int n = xb - xa;
        std::uint8_t rows[3][kStripWidth + 2], pos[kStripWidth];
        std::uint8_t *prev = rows[0], *cur = rows[1], *next = rows[2];
        const auto colours = [&](int y) { return source.row(y).data() + xa - 1; };
        valueRow(colours(ya - 1), prev, n + 2);
        valueRow(colours(ya), cur, n + 2);
        for (int y = ya; y < yb; ++y) {
            valueRow(colours(y + 1), next, n + 2);
            positions(prev, cur, next, pos, n);
            SelectGathered(pos, colours(y - 1), colours(y), colours(y + 1), result.row(y).data() + xa, n);
            std::swap(prev, cur);
            std::swap(cur, next);
        }
    });
}
