/*
 * Mirrors an image by copying whole rows in reverse order or by reversing the pixels within each
 * row. Both flips work in bands of rows and write each result row once, reading from `source`
 * alone.
 */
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
    // With n = 5, out[0] takes in[4] and out[2] takes in[2]. The rows must not overlap, or later
    // reads would see pixels already replaced.
    for (int i = 0; i < n; ++i)
        out[i] = in[n - 1 - i] & 0x00FFFFFFu;
}
} // namespace

bool FlipHorizontally(const CRaster& source, CRaster& result, const CProgress& progress)
{
    const int w = source.Width(), h = source.Height();
    assert(result.Width() == w && result.Height() >= h);
    return ForEachRowBand(0, h, w, progress, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            CopyRow(source.row(h - 1 - y).data(), result.row(y).data(), w);
    });
}

bool FlipVertically(const CRaster& source, CRaster& result, CProgress& progress)
{
    const int w = source.Width(), h = source.Height();
    assert(result.Width() == w && result.Height() >= h);
    if (!ForEachRowBand(0, h, w, progress, [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y)
                ReverseRow(source.row(y).data(), result.row(y).data(), w);
        }))
        return false;
    // Reached only when all bands are done; a cancelled flip returns without the step.
    progress.StepProgress();
    return true;
}
