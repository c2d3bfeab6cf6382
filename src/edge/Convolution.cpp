#include "edge/Convolution.h"

#include "edge/ColumnProgress.h"
#include "platform/Kernels.h"

#include <cassert>

namespace {
// Red and blue are summed side by side in 16-bit lanes of one word, green in another word: a weighted
// sum is at most 16 x 255 = 4080, so no lane carries into the next.
constexpr COLORREF kRedBlue = 0x00FF00FFu;
constexpr COLORREF kGreen = 0x0000FF00u;

inline COLORREF Smooth(COLORREF c00, COLORREF c10, COLORREF c20, COLORREF c01, COLORREF c11, COLORREF c21, COLORREF c02,
                       COLORREF c12, COLORREF c22, COLORREF mask)
{
    const COLORREF corners = (c00 & mask) + (c20 & mask) + (c02 & mask) + (c22 & mask);
    const COLORREF sides = (c10 & mask) + (c01 & mask) + (c21 & mask) + (c12 & mask);
    const COLORREF sum = corners + 2 * sides + 4 * (c11 & mask);
    return (sum >> 4) & mask;
}

// n pixels centred on pMid[1..n]; each row holds n + 2 pixels.
CORVALA_KERNEL_CLONES void ConvolveRow(const COLORREF* __restrict pUp, const COLORREF* __restrict pMid,
                                       const COLORREF* __restrict pDown, int n, COLORREF* __restrict pOut)
{
    for (int i = 0; i < n; ++i) {
        const COLORREF rb = Smooth(pUp[i], pUp[i + 1], pUp[i + 2], pMid[i], pMid[i + 1], pMid[i + 2], pDown[i],
                                   pDown[i + 1], pDown[i + 2], kRedBlue);
        const COLORREF g = Smooth(pUp[i], pUp[i + 1], pUp[i + 2], pMid[i], pMid[i + 1], pMid[i + 2], pDown[i],
                                  pDown[i + 1], pDown[i + 2], kGreen);
        pOut[i] = rb | g;
    }
}
} // namespace

bool Convolution(const CRaster& source, CRaster& result, CProgress& progress)
{
    const int w = source.Width(), h = source.Height();
    assert(result.Width() == w && result.Height() >= h);
    const bool bDone = w < 3 || ForEachRowBand(1, h - 1, w, progress, [&](int y0, int y1) {
                           for (int y = y0; y < y1; ++y)
                               ConvolveRow(source.row(y - 1).data(), source.row(y).data(), source.row(y + 1).data(),
                                           w - 2, result.row(y).data() + 1);
                       });
    return bDone && ReportInteriorColumns(progress, w);
}
