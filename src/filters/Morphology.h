#pragma once
// Erosion and dilation of black shapes on white, with a count threshold on the 8 neighbours.
// Only pure black (0, 0, 0) and pure white (255, 255, 255) count; a neighbour outside the image
// reads as white.
#include "platform/Progress.h"
#include "platform/Raster.h"

// Each pixel with 0 <= x <= w-2, 0 <= y <= h-2 of `result` (at least w x h) becomes black when it is
// pure black and at most 5 of its neighbours are pure white, else white; the last column and row
// are left as they are. Reports x / w * 100 and steps the progress control after each column
// x = 0..w-2.
bool Erode(const CRaster& source, CRaster& result, CProgress& progress);

// The same pixels become white when pure white with at most 2 pure black neighbours, else black.
bool Dilate(const CRaster& source, CRaster& result, CProgress& progress);
