#pragma once
// 3x3 neighbourhood filters over the colour image: median (by ColourValue) and averaging.
// The neighbourhood of (x, y) is gathered column by column: (x-1, y-1), (x-1, y), (x-1, y+1),
// (x, y-1), ..., (x+1, y+1), positions 0 to 8.
#include "platform/Progress.h"
#include "platform/Raster.h"

// Each pixel with 1 <= x <= w-2, 1 <= y <= h-2 of `result` (at least w x h) takes the full colour of
// the first neighbour, in gathering order, whose ColourValue is the median of the nine; other pixels
// are left as they are. Reports x / w * 100 and steps the progress control after each x = 1..w-1.
// Runs its plain version (MedianFilterPlain.cpp) when UsePlainCode() is true at the call.
bool MedianFilter(const CRaster& source, CRaster& result, CProgress& progress);
// The same picture and reports, computed as the rule reads, one pixel at a time on this thread.
bool MedianFilterPlain(const CRaster& source, CRaster& result, CProgress& progress);

// Each pixel with 1 <= x <= w-2, 1 <= y <= h-2 of `result` takes the per-channel sum of the nine
// neighbours divided by 9 (truncating). Pixels and progress as for MedianFilter.
bool NeighbourhoodAverage(const CRaster& source, CRaster& result, CProgress& progress);
