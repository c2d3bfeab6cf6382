#include "edge/Roberts.h"

#include "edge/ColumnProgress.h"
#include "platform/Kernels.h"

#include <algorithm>
#include <cassert>
#include <cmath>

int ColourMagnitude(COLORREF c)
{
    const int r = int(c & 0xFFu), g = int((c >> 8) & 0xFFu), b = int((c >> 16) & 0xFFu);
    return int(std::sqrt(double(r * r + g * g + b * b)));
}

namespace {
constexpr int kChunk = 256;
constexpr int kRobertsThreshold = 20;

// ColourMagnitude in single precision, which vectorises twice as wide. It gives the same integers: the
// sum is below 2^18, so exact in float, and the root of a non-square n lies at least 1 / (2 x 442)
// below the next integer, far more than float's rounding there; the roots of squares are exact.
inline int FastColourMagnitude(COLORREF c)
{
    const int r = int(c & 0xFFu), g = int((c >> 8) & 0xFFu), b = int((c >> 16) & 0xFFu);
    return int(std::sqrt(float(r * r + g * g + b * b)));
}

inline void Magnitudes(const COLORREF* __restrict pRow, int n, int* __restrict pOut)
{
    for (int i = 0; i < n; ++i)
        pOut[i] = FastColourMagnitude(pRow[i]);
}

// n pixels whose 2 x 2 blocks start at pTop[i] / pBottom[i]; each row holds n + 1 pixels.
CORVALA_KERNEL_CLONES void RobertsChunk(const COLORREF* pTop, const COLORREF* pBottom, int n, COLORREF* __restrict pOut)
{
    int top[kChunk + 1], bottom[kChunk + 1];
    Magnitudes(pTop, n + 1, top);
    Magnitudes(pBottom, n + 1, bottom);
    for (int i = 0; i < n; ++i) {
        const int d1 = std::abs(top[i] - bottom[i + 1]);
        const int d2 = std::abs(top[i + 1] - bottom[i]);
        // The truncated root of s exceeds 20 exactly when s >= 21 x 21: the root is correctly rounded
        // and 441 is a perfect square, so no root is needed here.
        const int s = d1 * d1 + d2 * d2;
        pOut[i] = s >= (kRobertsThreshold + 1) * (kRobertsThreshold + 1) ? RGB(0, 0, 0) : RGB(255, 255, 255);
    }
}
} // namespace

bool RobertOperator(const CRaster& source, CRaster& result, CProgress& progress)
{
    const int w = source.Width(), h = source.Height();
    assert(result.Width() == w && result.Height() >= h);
    const bool bDone = ForEachRowBand(1, h - 1, w, progress, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const COLORREF* pTop = source.row(y).data();
            const COLORREF* pBottom = source.row(y + 1).data();
            COLORREF* pOut = result.row(y).data();
            for (int x = 1; x <= w - 2; x += kChunk) {
                const int n = std::min(kChunk, w - 1 - x);
                RobertsChunk(pTop + x, pBottom + x, n, pOut + x);
            }
        }
    });
    return bDone && ReportInteriorColumns(progress, w);
}
