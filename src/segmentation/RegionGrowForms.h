#pragma once
// The two forms of region growing behind RegionGrow, which picks one by UsePlainCode(). Both give
// the same count and the same picture.
#include "segmentation/RegionGrow.h"

// The seed's window reaches this far each way; a pixel joins when its colour is closer than the
// threshold to the running mean.
inline constexpr int kRegionWindowHalfSize = 5;
inline constexpr float kRegionDistanceThreshold = 75.0f;

// The least squared distance whose single-precision root reaches the threshold (RegionDistanceRejects).
float LeastRejectedSquaredDistance();

// With pLabels, each form also writes 1 for every region pixel and 0 for every other into it.

// The rules as they read: float sums, a membership plane, the nested visits on an explicit stack.
std::int64_t RegionGrowPlain(const CRaster& source, int nSeedX, int nSeedY, CRaster& result, const CProgress& progress,
                             CRegionLabelPlane* pLabels = nullptr);

// The same with the region's bookkeeping in proportion to the region, and the rest of the picture
// copied across threads.
std::int64_t RegionGrowFast(const CRaster& source, int nSeedX, int nSeedY, CRaster& result, const CProgress& progress,
                            CRegionLabelPlane* pLabels = nullptr);
