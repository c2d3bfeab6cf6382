#pragma once
// Split and merge: a quadtree split on colour variance, then merges of neighbouring regions across
// the split lines, every region shown with its mean colour.
#include "platform/Raster.h"

#include <cstdint>

// The region table holds this many regions; an image that needs more leaves is refused.
inline constexpr std::int32_t kSplitMergeCapacity = 500000;

struct CSplitMergeOutcome {
    bool bFits = true;       // false: the split needed more than kSplitMergeCapacity leaves
    std::int32_t nLeaves = 0;
    std::int32_t nRegions = 0; // regions left after merging
};

// Working memory for a w x h image: the pixels by columns, the label plane and the region table.
std::uint64_t SplitMergeWorkingBytes(int nWidth, int nHeight);

// Splits `source` from the whole image down, merging along each block's split lines once its quarters
// are done, and writes every pixel of `result` (same size) with its region's mean colour (low 8 bits
// of the truncated means). When the leaves do not fit the table, returns bFits false and leaves
// `result` unchanged.
CSplitMergeOutcome SplitAndMerge(const CRaster& source, CRaster& result);
