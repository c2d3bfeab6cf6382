/*
 * Builds the mouse readout from the coordinates and whichever of the two optional colours is
 * present.
 */
#include "view/PixelReadout.h"

#include <cstdio>

namespace {
std::string Values(const char* pszWhat, COLORREF c)
{
    char text[48];
    std::snprintf(text, sizeof text, "%s %d,%d,%d", pszWhat, int(GetRValue(c)), int(GetGValue(c)), int(GetBValue(c)));
    return text;
}
} // namespace

std::string FormatPixelReadout(int x, int y, std::optional<COLORREF> image, std::optional<COLORREF> result)
{
    char text[64];
    std::snprintf(text, sizeof text, "X=%d,Y=%d ; ", x, y);
    std::string s = text;
    if (image)
        s += Values("image", *image);
    // Without an image value the separator that ends the coordinates already precedes the result,
    // so another is added only after an image.
    if (result)
        s += (image ? " ; " : "") + Values("result", *result);
    return s;
}
