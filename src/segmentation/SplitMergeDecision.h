#pragma once
// Whether a block is a leaf, decided as the plain float passes decide it, mostly from exact integer
// sums: the float passes run only where their rounding could change the answer.
#include "platform/Raster.h"
#include "segmentation/SplitMergeRules.h"

#include <cstdint>

// Exact sums of a block's values and of their squares, a channel each.
struct CBlockSums {
    std::uint64_t s1[3] = {}, s2[3] = {};
    void Add(const CBlockSums& other)
    {
        for (int c = 0; c < 3; ++c)
            s1[c] += other.s1[c], s2[c] += other.s2[c];
    }
};

// A float sum of non-negative integers is exact, whatever the order, while every partial sum stays
// at or below 2^24, so whenever the whole does; then the integer sum is the float sum of the pixel
// order. Channel sums are, up to this block size, whatever the values.
inline constexpr std::uint64_t kExactFloatSum = std::uint64_t(1) << 24;
inline constexpr int kExactChannelSums = (1 << 24) / 255;

// The plain split's decision for the block, whose exact sums are given.
bool IsLeafBlock(const CRaster& source, const CBlock& block, const CBlockSums& sums);

// The plain split's float sums of a leaf, whose exact sums are given.
CRegionSums LeafSums(const CRaster& source, const CBlock& block, const CBlockSums& sums);
