/*
 * Turns the two ends of a mouse drag into a rectangle of image pixels, and that rectangle back
 * into device pixels for drawing.
 */
#include "view/SelectionTool.h"

#include <algorithm>
#include <cstdio>

CImagePoint ClampedPixelOn(const CPaneRect& pane, CZoom zoom, int nWidth, int nHeight, std::int64_t nDeviceX,
                           std::int64_t nDeviceY)
{
    // The inner max keeps the upper bound at 0 for an empty pane, as std::clamp needs low <= high.
    const std::int64_t dx = std::clamp<std::int64_t>(nDeviceX - pane.x, 0, std::max(0, pane.cx - 1));
    const std::int64_t dy = std::clamp<std::int64_t>(nDeviceY - pane.y, 0, std::max(0, pane.cy - 1));
    return {std::clamp(ImageCoordinate(dx, zoom), 0, std::max(0, nWidth - 1)),
            std::clamp(ImageCoordinate(dy, zoom), 0, std::max(0, nHeight - 1))};
}

CCropRect SelectionBetween(CImagePoint a, CImagePoint b)
{
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    // Both end pixels count, hence the + 1: a drag from x=10 to x=7 gives x=7, width 4.
    return {x0, y0, std::max(a.x, b.x) - x0 + 1, std::max(a.y, b.y) - y0 + 1};
}

bool IsSelectionDrag(double dx, double dy)
{
    constexpr double kDragDistance = 3; // a hand's wobble during a click
    return dx * dx + dy * dy > kDragDistance * kDragDistance;
}

CPaneRect SelectionOnPane(const CPaneRect& pane, CZoom zoom, const CCropRect& rect)
{
    auto device = [zoom](std::int64_t n) { return int(n * zoom.nNum / zoom.nDen); };
    const int x0 = device(rect.nX), y0 = device(rect.nY);
    // At zoom 1/4 a one-pixel selection at x=5 maps to 1..1; the max widens it to one visible
    // device pixel.
    const int x1 = std::max(x0 + 1, device(std::int64_t(rect.nX) + rect.nWidth));
    const int y1 = std::max(y0 + 1, device(std::int64_t(rect.nY) + rect.nHeight));
    return {pane.x + x0, pane.y + y0, x1 - x0, y1 - y0};
}

std::string SelectionText(const CCropRect& rect)
{
    char text[96];
    std::snprintf(text, sizeof text, "Selection x=%d, y=%d, w=%d, h=%d", rect.nX, rect.nY, rect.nWidth, rect.nHeight);
    return text;
}
