#pragma once
// 3x3 rank-selection filters: the low-pass filter ranks the blue bytes of the neighbourhood in
// ascending order, the high-pass filter the red bytes in descending order; the pick rule below then
// names the pixel whose full colour is written. Neighbourhood order as in NeighbourhoodFilters.h.
#include "platform/Progress.h"
#include "platform/Raster.h"

// The pick rule: k is the first index (0..8) at which the ranked list and the values in gathering
// order agree, 9 when they never do. k = 0 names the centre pixel (gathering position 4), k = 1..9 the
// pixel at gathering position k-1. Written as selects so that it vectorises across pixels.
template <class Value, class Colour>
inline Colour PickRankedPixel(const Value (&ranked)[9], const Value (&gathered)[9], const Colour (&colours)[9])
{
    Colour chosen = colours[8];
    for (int k = 8; k >= 1; --k)
        chosen = ranked[k] == gathered[k] ? colours[k - 1] : chosen;
    return ranked[0] == gathered[0] ? colours[4] : chosen;
}

// Each pixel with 1 <= x <= w-2, 1 <= y <= h-2 of `result` (at least w x h) takes the colour named by
// the pick rule; other pixels are left as they are. Reports x / w * 100 and steps the progress
// control after each x = 1..w-1.
void LowPassFilter(const CRaster& source, CRaster& result, CProgress& progress);
void HighPassFilter(const CRaster& source, CRaster& result, CProgress& progress);
