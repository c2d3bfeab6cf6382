#include "filters/PointFilters.h"

#include "filters/StripLoop.h"
#include "platform/PlainCode.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <vector>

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

bool ColourToGrey(const CRaster& source, CRaster& result, CProgress& progress)
{
    if (UsePlainCode())
        return ColourToGreyPlain(source, result, progress);
    const int w = source.Width(), h = source.Height();
    assert(result.Width() == w && result.Height() >= h);
    return ForEachColumnStrip(
        1, w - 1, 1, h - 1, progress,
        [&](int xa, int xb, int ya, int yb) {
            for (int y = ya; y < yb; ++y)
                GreyRow(source.row(y).data() + xa, result.row(y).data() + xa, xb - xa);
        },
        ColumnReporter(progress, w, false));
}

COLORREF InversionMaxima(const CRaster& source)
{
    // Maxima of bands, then the maximum of those: the same whatever order the bands finish in.
    const int nRows = source.Height() - 1, nGrain = RowsPerChunk(source.Width());
    if (nRows <= 0)
        return RGB(0, 0, 0);
    std::vector<COLORREF> bandMaxima(std::size_t((nRows + nGrain - 1) / nGrain), 0);
    ParallelForChunks(0, nRows, nGrain, [&](int y0, int y1) {
        unsigned r = 0, g = 0, b = 0;
        for (int y = y0; y < y1; ++y)
            MaximaRow(source.row(y).data(), source.Width() - 1, r, g, b);
        bandMaxima[std::size_t(y0 / nGrain)] = RGB(r, g, b);
    });
    unsigned r = 0, g = 0, b = 0;
    for (const COLORREF c : bandMaxima)
        r = std::max(r, GetRValue(c)), g = std::max(g, GetGValue(c)), b = std::max(b, GetBValue(c));
    return RGB(r, g, b);
}

bool InvertColours(const CRaster& source, CRaster& result, CProgress& progress)
{
    const int w = source.Width(), h = source.Height();
    assert(result.Width() == w && result.Height() >= h);
    const COLORREF maxima = InversionMaxima(source);
    return ForEachColumnStrip(
        0, w, 0, h, progress,
        [&](int xa, int xb, int ya, int yb) {
            for (int y = ya; y < yb; ++y)
                InvertRow(source.row(y).data() + xa, result.row(y).data() + xa, xb - xa, maxima);
        },
        ColumnReporter(progress, w, true));
}
