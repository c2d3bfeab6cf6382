#pragma once
// Split and merge: a quadtree split on colour variance, then merges of neighbouring regions across
// the split lines, every region shown with its mean colour.
#include "platform/Progress.h"
#include "platform/Raster.h"
#include "segmentation/RegionLabels.h"

#include <cstdint>

struct CSplitMergeOutcome {
    bool bCancelled = false;   // stopped at a cancel request; `result` is incomplete
    std::int32_t nLeaves = 0;
    std::int32_t nRegions = 0; // regions left after merging
};

// Working memory for a w x h image: the region table, which has room for one region per pixel (the
// most leaves a split can make); the labels live in the result until it is painted. Commands check it
// against the budget before they run.
std::uint64_t SplitMergeWorkingBytes(int nWidth, int nHeight);

// Splits `source` from the whole image down, merging along each block's split lines once its quarters
// are done, and writes every pixel of `result` (same size) with its region's mean colour (low 8 bits
// of the truncated means). Polls for a cancel request per large block. Runs the plain form when
// UsePlainCode() (read here, on the calling thread). With pLabels, also the w x h label plane the
// colours were painted from: the merged regions numbered in scan order, the frame 0 (RegionLabels.h).
CSplitMergeOutcome SplitAndMerge(const CRaster& source, CRaster& result, const CProgress& progress = CNullProgress(),
                                 CRegionLabelPlane* pLabels = nullptr);
