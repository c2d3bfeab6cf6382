#pragma once
// 3x3 rank-selection filters: the low-pass filter ranks the blue bytes of the neighbourhood in
// ascending order, the high-pass filter the red bytes in descending order; the pick rule below then
// names the pixel whose full colour is written. Neighbourhood order as in NeighbourhoodFilters.h.
#include "platform/Progress.h"
#include "platform/Raster.h"

#include <cstdint>

// The pick rule: k is the first index (0..8) at which the ranked list and the values in gathering
// order agree, 9 when they never do. k = 0 names the centre pixel, k = 1..9 the pixel at gathering
// position k-1. Returns that gathering position (the centre is position 4); written as selects so
// that it vectorises across pixels.
template <class Value>
inline std::uint8_t PickRankedPosition(const Value (&ranked)[9], const Value (&gathered)[9])
{
    std::uint8_t position = 8;
    for (int k = 8; k >= 1; --k)
        position = ranked[k] == gathered[k] ? std::uint8_t(k - 1) : position;
    return ranked[0] == gathered[0] ? std::uint8_t(4) : position;
}

// Each pixel with 1 <= x <= w-2, 1 <= y <= h-2 of `result` (at least w x h) takes the colour named by
// the pick rule; other pixels are left as they are. Reports x / w * 100 and steps the progress
// control after each x = 1..w-1.
// Each runs its plain version (RankFiltersPlain.cpp) when UsePlainCode() is true at the call.
bool LowPassFilter(const CRaster& source, CRaster& result, CProgress& progress);
bool HighPassFilter(const CRaster& source, CRaster& result, CProgress& progress);

// The same pictures and reports, computed as the rules read, one pixel at a time on this thread.
bool LowPassFilterPlain(const CRaster& source, CRaster& result, CProgress& progress);
bool HighPassFilterPlain(const CRaster& source, CRaster& result, CProgress& progress);
