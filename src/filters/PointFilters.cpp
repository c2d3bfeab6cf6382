#include "filters/PointFilters.h"

#include "filters/FilterClones.h"
#include "filters/StreamRow.h"
#include "filters/StripLoop.h"
#include "platform/PlainCode.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {
// The grey level as the rule states it: the weights in double, truncated.
CORVALA_FILTER_CLONES
void GreyRowInDouble(const COLORREF* in, COLORREF* out, int n)
{
    for (int i = 0; i < n; ++i) {
        const COLORREF c = in[i];
        // Double literals make the whole sum double, as the weights are meant.
        const unsigned grey = unsigned(0.299 * GetRValue(c) + 0.589 * GetGValue(c) + 0.114 * GetBValue(c));
        out[i] = grey | grey << 8 | grey << 16;
    }
}

// The same in 32-bit integers, exact except near a multiple of 1000 in S = 299 R + 589 G + 114 B. The
// weights are ceil(w * 2^20), so s = 2^20 * S / 1000 + e with 0 <= e < 3 * 255 (each weight is less
// than one unit high). When S is no multiple of 1000, the fraction of S / 1000 is at least 0.001,
// which is 1048 units: s >> 20 is floor(S / 1000), and so is the double sum, whose rounding is below
// 1e-12. When S is a multiple, the double sum may fall just below the integer; then s's low 20 bits
// are below 1024, and the caller recomputes in double. Returns whether any pixel was such a one
// (black, S = 0, gives 0 both ways and is left out). The exhaustive test over all colours checks it.
CORVALA_FILTER_CLONES
bool GreyRowInIntegers(const COLORREF* in, COLORREF* out, int n)
{
    constexpr std::uint32_t kRed = 313525, kGreen = 617612, kBlue = 119538;
    std::uint32_t nNearMultiple = 0;
    for (int i = 0; i < n; ++i) {
        const COLORREF c = in[i];
        const std::uint32_t s = GetRValue(c) * kRed + GetGValue(c) * kGreen + GetBValue(c) * kBlue;
        const std::uint32_t grey = s >> 20;
        out[i] = grey | grey << 8 | grey << 16;
        nNearMultiple |= std::uint32_t((s & 0xFFFFFu) < 1024u && s != 0);
    }
    return nNearMultiple != 0;
}

// Blocks small enough that a colour near a multiple costs the double of only a few pixels.
constexpr int kGreyBlock = 256;

// Each block is made in a buffer that stays in cache, then stored (streamed when bStream).
void GreyRow(const COLORREF* in, COLORREF* out, int n, bool bStream)
{
    COLORREF grey[kGreyBlock];
    for (int i = 0; i < n; i += kGreyBlock) {
        const int m = std::min(kGreyBlock, n - i);
        if (GreyRowInIntegers(in + i, grey, m))
            GreyRowInDouble(in + i, grey, m);
        StoreRow(grey, out + i, m, bStream);
    }
}

CORVALA_KERNEL_CLONES
void MaximaRow(const COLORREF* in, int n, unsigned& maxR, unsigned& maxG, unsigned& maxB)
{
    // Starts from the caller's values, so calls for successive rows accumulate one maximum.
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
        // The last column and row take no part in the maxima, so a value there can exceed them:
        // maximum 200 and value 230 give 30, not a negative number.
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
    const bool bStream = StreamsResult(w, h);
    return ForEachColumnStrip(
        1, w - 1, 1, h - 1, progress,
        [&](int xa, int xb, int ya, int yb) {
            for (int y = ya; y < yb; ++y)
                GreyRow(source.row(y).data() + xa, result.row(y).data() + xa, xb - xa, bStream);
            EndStoreRows(bStream);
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
        // Each band has its own slot, so no lock is needed. With 10 rows and a grain of 4, bands
        // start at 0, 4 and 8 and fill slots 0, 1 and 2.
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
