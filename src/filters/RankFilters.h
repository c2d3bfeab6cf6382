#pragma once
// 3x3 rank-selection filters: the low-pass filter ranks the blue bytes of the neighbourhood in
// ascending order, the high-pass filter the red bytes in descending order. The pick rule: k is the
// first index (0..8) at which the ranked list and the values in gathering order agree, 9 when they
// never do; k = 0 names the centre pixel, k = 1..9 the pixel at gathering position k-1, whose full
// colour is written. Neighbourhood order as in NeighbourhoodFilters.h.
#include "platform/Progress.h"
#include "platform/Raster.h"

// Each pixel with 1 <= x <= w-2, 1 <= y <= h-2 of `result` (at least w x h) takes the colour named by
// the pick rule; other pixels are left as they are. Reports x / w * 100 and steps the progress
// control after each x = 1..w-1. Each runs its plain version (RankFiltersPlain.cpp) when
// UsePlainCode() is true at the call.
bool LowPassFilter(const CRaster& source, CRaster& result, CProgress& progress);
bool HighPassFilter(const CRaster& source, CRaster& result, CProgress& progress);

// The same pictures and reports, computed as the rules read, one pixel at a time on this thread.
bool LowPassFilterPlain(const CRaster& source, CRaster& result, CProgress& progress);
bool HighPassFilterPlain(const CRaster& source, CRaster& result, CProgress& progress);
