#pragma once
// The rectangular selection dragged on a pane: which image pixels it covers, where it is drawn, and
// how the status bar names it. Qt-free, so that its rectangles can be tested through tables.
#include "command/Crop.h"
#include "view/ViewLayout.h"

#include <cstdint>
#include <string>

struct CImagePoint {
    int x = 0, y = 0;
    bool operator==(const CImagePoint&) const = default;
};

// The image pixel under a device point of a pane showing a w x h picture, held inside the picture: a
// drag may leave the pane, and its rectangle then ends at the picture's edge.
CImagePoint ClampedPixelOn(const CPaneRect& pane, CZoom zoom, int nWidth, int nHeight, std::int64_t nDeviceX,
                           std::int64_t nDeviceY);

// The rectangle from one pixel to another, both included, whichever way the drag went.
CCropRect SelectionBetween(CImagePoint a, CImagePoint b);

// Whether the pointer went far enough from where it was pressed (logical pixels) for a drag rather
// than a click, which still only remembers the pixel.
bool IsSelectionDrag(double dx, double dy);

// The device rectangle that shows the selection on a pane at this zoom.
CPaneRect SelectionOnPane(const CPaneRect& pane, CZoom zoom, const CCropRect& rect);

// "Selection x=10, y=20, w=300, h=200" for the status bar.
std::string SelectionText(const CCropRect& rect);
