#include "filters/Morphology.h"

#include "filters/StripLoop.h"

#include <algorithm>
#include <cassert>
#include <cstdint>

namespace {
using std::uint8_t;

constexpr COLORREF kWhite = 0x00FFFFFFu;

CORVALA_KERNEL_CLONES
void FlagRow(const COLORREF* in, uint8_t* out, int n, COLORREF crTarget)
{
    for (int i = 0; i < n; ++i)
        out[i] = uint8_t((in[i] & kWhite) == crTarget);
}

// out[j] is the flag of column xa-1+j, j = 0..n+1, in row y; outside the image the flag of white.
void FlagsOf(const CRaster& source, int y, int xa, int n, COLORREF crTarget, uint8_t* out)
{
    const uint8_t outside = crTarget == kWhite;
    if (y < 0) {
        std::fill(out, out + n + 2, outside);
        return;
    }
    int j = 0;
    if (xa == 0)
        out[j++] = outside;
    FlagRow(source.row(y).data() + xa - 1 + j, out + j, n + 2 - j, crTarget);
}

// a, b, c: flags of rows y-1, y, y+1 from column x-1 of the first output pixel; centre: the colours
// of row y. crKeep is the colour that needs the test (black for erosion, white for dilation), nLimit
// the most neighbours of the other colour it tolerates.
CORVALA_KERNEL_CLONES
void MorphRow(const uint8_t* a, const uint8_t* b, const uint8_t* c, const COLORREF* centre, COLORREF* out, int n,
              COLORREF crKeep, int nLimit)
{
    uint8_t column[kStripWidth + 2];
    for (int j = 0; j < n + 2; ++j)
        column[j] = uint8_t(a[j] + b[j] + c[j]);
    const COLORREF crOther = crKeep ^ kWhite;
    for (int i = 0; i < n; ++i) {
        // The centre's own flag is 0 whenever it is crKeep, so the 3x3 sum counts the 8 neighbours.
        const int nOther = column[i] + column[i + 1] + column[i + 2];
        const bool bKeep = (centre[i] & kWhite) == crKeep && nOther <= nLimit;
        out[i] = bKeep ? crKeep : crOther;
    }
}

void MorphStrip(const CRaster& source, CRaster& result, int xa, int xb, int ya, int yb, COLORREF crKeep, int nLimit)
{
    const int n = xb - xa;
    const COLORREF crCounted = crKeep ^ kWhite;
    uint8_t rows[3][kStripWidth + 2];
    uint8_t *prev = rows[0], *cur = rows[1], *next = rows[2];
    FlagsOf(source, ya - 1, xa, n, crCounted, prev);
    FlagsOf(source, ya, xa, n, crCounted, cur);
    for (int y = ya; y < yb; ++y) {
        FlagsOf(source, y + 1, xa, n, crCounted, next);
        MorphRow(prev, cur, next, source.row(y).data() + xa, result.row(y).data() + xa, n, crKeep, nLimit);
        std::swap(prev, cur);
        std::swap(cur, next);
    }
}

bool RunMorphology(const CRaster& source, CRaster& result, CProgress& progress, COLORREF crKeep, int nLimit)
{
    const int w = source.Width(), h = source.Height();
    assert(result.Width() == w && result.Height() >= h);
    return ForEachColumnStrip(
        0, w - 1, 0, h - 1, progress,
        [&](int xa, int xb, int ya, int yb) { MorphStrip(source, result, xa, xb, ya, yb, crKeep, nLimit); },
        ColumnReporter(progress, w, true));
}
} // namespace

bool Erode(const CRaster& source, CRaster& result, CProgress& progress)
{
    return RunMorphology(source, result, progress, 0, 5);
}

bool Dilate(const CRaster& source, CRaster& result, CProgress& progress)
{
    return RunMorphology(source, result, progress, kWhite, 2);
}
