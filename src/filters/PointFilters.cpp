#include "filters/PointFilters.h"

#include "filters/StripLoop.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>

namespace {
CORVALA_KERNEL_CLONES
void GreyRow(const COLORREF* in, COLORREF* out, int n)
{
    for (int i = 0; i < n; ++i) {
        const COLORREF c = in[i];
        // Double literals make the whole sum double, as the weights are meant.
        const unsigned grey = unsigned(0.299 * GetRValue(c) + 0.589 * GetGValue(c) + 0.114 * GetBValue(c));
        out[i] = grey | grey << 8 | grey << 16;
    }
}

CORVALA_KERNEL_CLONES
void MaximaRow(const COLORREF* in, int n, unsigned& maxR, unsigned& maxG, unsigned& maxB)
{
    unsigned r = maxR, g = maxG, b = maxB;
    for (int i = 0; i < n; ++i) {
        r = std::max(r, GetRValue(in[i]));
        g = std::max(g, GetGValue(in[i]));
        b = std::max(b, GetBValue(in[i]));
    }
    maxR = r, maxG = g, maxB = b;
}

CORVALA_KERNEL_CLONES
void InvertRow(const COLORREF* in, COLORREF* out, int n, COLORREF maxima)
{
    const int mr = int(GetRValue(maxima)), mg = int(GetGValue(maxima)), mb = int(GetBValue(maxima));
    for (int i = 0; i < n; ++i) {
        const COLORREF c = in[i];
        out[i] = RGB(unsigned(std::abs(mr - int(GetRValue(c)))), unsigned(std::abs(mg - int(GetGValue(c)))),
                     unsigned(std::abs(mb - int(GetBValue(c)))));
    }
}
} // namespace

void ColourToGrey(const CRaster& source, CRaster& result, CProgress& progress)
{
    const int w = source.Width(), h = source.Height();
    assert(result.Width() == w && result.Height() >= h);
    ForEachColumnStrip(
        1, w - 1,
        [&](int xa, int xb) {
            for (int y = 1; y < h - 1; ++y)
                GreyRow(source.row(y).data() + xa, result.row(y).data() + xa, xb - xa);
        },
        ColumnReporter(progress, w, false));
}

COLORREF InversionMaxima(const CRaster& source)
{
    unsigned r = 0, g = 0, b = 0;
    for (int y = 0; y < source.Height() - 1; ++y)
        MaximaRow(source.row(y).data(), source.Width() - 1, r, g, b);
    return RGB(r, g, b);
}

void InvertColours(const CRaster& source, CRaster& result, CProgress& progress)
{
    const int w = source.Width(), h = source.Height();
    assert(result.Width() == w && result.Height() >= h);
    const COLORREF maxima = InversionMaxima(source);
    ForEachColumnStrip(
        0, w,
        [&](int xa, int xb) {
            for (int y = 0; y < h; ++y)
                InvertRow(source.row(y).data() + xa, result.row(y).data() + xa, xb - xa, maxima);
        },
        ColumnReporter(progress, w, true));
}
