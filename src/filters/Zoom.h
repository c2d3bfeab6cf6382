#pragma once
// 2x zoom by pixel replication into a result of the image's own size.
#include "platform/Progress.h"
#include "platform/Raster.h"

// The idle text the zoom leaves behind in place of "Ready".
inline constexpr const char* kZoomIdleMessage = "This text will always appear in place of Ready";

// Source pixel (i, j), 1 <= i <= w-2, 1 <= j <= h-2, is written to the 2 x 2 block at (2i-1, 2j-1) of
// `result` (at least w x h), clipped to w x h: result (X, Y) shows source ((X+1)/2, (Y+1)/2). Row 0 and
// column 0 are left as they are. After each source column i: the idle text, i / w * 100, one step.
bool Zoom(const CRaster& source, CRaster& result, CProgress& progress);
