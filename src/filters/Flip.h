#pragma once
// Mirroring the image into the result.
#include "platform/Progress.h"
#include "platform/Raster.h"

// "Horizontally": result (x, y) = source (x, h-1-y), top and bottom exchanged, over all w x h of
// `result` (at least w x h). No progress reports. Every command kernel returns false when it stopped at
// a cancel request.
bool FlipHorizontally(const CRaster& source, CRaster& result, const CProgress& progress = CNullProgress());

// "Vertically": result (x, y) = source (w-1-x, y), left and right exchanged; steps the progress
// control once, reports no percentage.
bool FlipVertically(const CRaster& source, CRaster& result, CProgress& progress);
