#include "filters/Zoom.h"

#include "filters/StripLoop.h"

#include <algorithm>
#include <cassert>
#include <string>

namespace {
CORVALA_KERNEL_CLONES
void ZoomRow(const COLORREF* in, COLORREF* out, int X0, int X1)
{
    for (int X = X0; X <= X1; ++X)
        out[X] = in[(X + 1) / 2] & 0x00FFFFFFu;
}
} // namespace

void Zoom(const CRaster& source, CRaster& result, CProgress& progress)
{
    const int w = source.Width(), h = source.Height();
    assert(result.Width() == w && result.Height() >= h);
    const int nLastRow = std::min(2 * (h - 2), h - 1);
    const std::string strIdle = kZoomIdleMessage;
    ForEachColumnStrip(
        1, w - 1,
        [&](int ia, int ib) {
            // Source columns ia..ib-1 fill result columns 2ia-1 .. 2ib-2, as far as the result reaches.
            const int X0 = 2 * ia - 1, X1 = std::min(2 * ib - 2, w - 1);
            if (X0 > X1)
                return;
            for (int Y = 1; Y <= nLastRow; ++Y)
                ZoomRow(source.row((Y + 1) / 2).data(), result.row(Y).data(), X0, X1);
        },
        [&](int i) {
            progress.SetIdleMessage(strIdle);
            progress.ShowProgressPercent(ColumnPercent(i, w));
            progress.StepProgress();
        });
}
