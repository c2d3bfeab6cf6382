#include "filters/Zoom.h"

#include "filters/StripLoop.h"

#include <algorithm>
#include <cassert>
#include <string>

namespace {
CORVALA_KERNEL_CLONES
// Result columns X0..X1 (X0 odd) of one row: source column i fills 2i-1 and 2i.
void ZoomRow(const COLORREF* in, COLORREF* out, int X0, int X1)
{
    const int i0 = (X0 + 1) / 2, nPairs = (X1 - X0 + 1) / 2;
    COLORREF* pair = out + X0;
    for (int n = 0; n < nPairs; ++n) {
        const COLORREF c = in[i0 + n] & 0x00FFFFFFu;
        pair[2 * n] = c;
        pair[2 * n + 1] = c;
    }
    if ((X1 - X0 + 1) % 2)
        out[X1] = in[i0 + nPairs] & 0x00FFFFFFu;
}
} // namespace

bool Zoom(const CRaster& source, CRaster& result, CProgress& progress)
{
    const int w = source.Width(), h = source.Height();
    assert(result.Width() == w && result.Height() >= h);
    const int nLastRow = std::min(2 * (h - 2), h - 1);
    const std::string strIdle = kZoomIdleMessage;
    return ForEachColumnStrip(
        1, w - 1, 1, nLastRow + 1, progress,
        [&](int ia, int ib, int ya, int yb) {
            // Source columns ia..ib-1 fill result columns 2ia-1 .. 2ib-2, as far as the result reaches.
            const int X0 = 2 * ia - 1, X1 = std::min(2 * ib - 2, w - 1);
            if (X0 > X1)
                return;
            for (int Y = ya; Y < yb; ++Y)
                ZoomRow(source.row((Y + 1) / 2).data(), result.row(Y).data(), X0, X1);
        },
        [&](int i) {
            progress.SetIdleMessage(strIdle);
            progress.ShowProgressPercent(ColumnPercent(i, w));
            progress.StepProgress();
        });
}
