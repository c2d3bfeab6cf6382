// Colour to grey as its rule reads, pixel by pixel; PointFilters.cpp computes the same faster.
#include "filters/PlainColumnLoop.h"
#include "filters/PointFilters.h"

bool ColourToGreyPlain(const CRaster& source, CRaster& result, CProgress& progress)
{
    const int w = source.Width(), h = source.Height();
    return ForEachColumnPlain(1, w - 1, w - 2, w, false, progress, [&](int x) {
        for (int y = 1; y <= h - 2; ++y) {
            const COLORREF c = source.GetPixel(x, y);
            const unsigned grey = unsigned(0.299 * GetRValue(c) + 0.589 * GetGValue(c) + 0.114 * GetBValue(c));
            result.SetPixel(x, y, RGB(grey, grey, grey));
        }
    });
}
