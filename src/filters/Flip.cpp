#include "filters/Flip.h"

#include "filters/StripLoop.h"

#include <cassert>

namespace {
// Colours come back from three channel bytes, so the fourth byte is always 0.
CORVALA_KERNEL_CLONES
void CopyRow(const COLORREF* in, COLORREF* out, int n)
{
    for (int i = 0; i < n; ++i)
        out[i] = in[i] & 0x00FFFFFFu;
}

CORVALA_KERNEL_CLONES
void ReverseRow(const COLORREF* in, COLORREF* out, int n)
{
    for (int i = 0; i < n; ++i)
        out[i] = in[n - 1 - i] & 0x00FFFFFFu;
}
} // namespace

void FlipHorizontally(const CRaster& source, CRaster& result)
{
    const int w = source.Width(), h = source.Height();
    assert(result.Width() == w && result.Height() >= h);
    for (int y = 0; y < h; ++y)
        CopyRow(source.row(h - 1 - y).data(), result.row(y).data(), w);
}

void FlipVertically(const CRaster& source, CRaster& result, CProgress& progress)
{
    const int w = source.Width(), h = source.Height();
    assert(result.Width() == w && result.Height() >= h);
    for (int y = 0; y < h; ++y)
        ReverseRow(source.row(y).data(), result.row(y).data(), w);
    progress.StepProgress();
}
