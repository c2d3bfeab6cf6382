#pragma once
// The rules split and merge shares between its plain and fast forms: the blocks, their quarters, the
// thresholds, the merge test and the colour a region shows.
#include "platform/Raster.h"

#include <cstdint>

inline constexpr float kSplitThreshold = 225.0f; // on the mean of the three channel variances of a block
inline constexpr float kMergeThreshold = 225.0f; // on the sum of the three channel variances of a union

// Blocks at least this large poll for a cancel request: a few thousand polls on the largest images.
inline constexpr int kPollPixels = 1 << 12;

// A block x0 <= x < x1, y0 <= y < y1.
struct CBlock {
    int x0, x1, y0, y1;
    int Pixels() const { return (x1 - x0) * (y1 - y0); }
    bool Empty() const { return x0 == x1 || y0 == y1; }
};

// The quarters in the order the split visits them: top left, bottom left, top right, bottom right.
inline void Quarters(const CBlock& block, CBlock (&quarters)[4])
{
    const auto [x0, x1, y0, y1] = block;
    const int mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
    quarters[0] = {x0, mx, y0, my};
    quarters[1] = {x0, mx, my, y1};
    quarters[2] = {mx, x1, y0, my};
    quarters[3] = {mx, x1, my, y1};
}

// A region's float sums of its channel values and of their squares, and its pixel count.
struct CRegionSums {
    float fSum[3];
    float fSumSq[3];
    std::int32_t nCount;
};

// Whether two regions join: the sum of the channel variances of their union is below the threshold.
inline bool MergesBelowThreshold(const CRegionSums& a, const CRegionSums& b)
{
    const std::int32_t n = a.nCount + b.nCount;
    float var[3];
    for (int c = 0; c < 3; ++c) {
        const float mean = (a.fSum[c] + b.fSum[c]) / n;
        var[c] = (a.fSumSq[c] + b.fSumSq[c]) / n - mean * mean;
    }
    return var[0] + var[1] + var[2] < kMergeThreshold;
}

// Adds b's sums into a: the union's record.
inline void AddRegion(CRegionSums& a, const CRegionSums& b)
{
    a.nCount += b.nCount;
    for (int c = 0; c < 3; ++c) {
        a.fSum[c] += b.fSum[c];
        a.fSumSq[c] += b.fSumSq[c];
    }
}

// The colour of a region: the low 8 bits of its truncated channel means.
inline COLORREF RegionColour(const CRegionSums& region)
{
    COLORREF colour = 0;
    for (int c = 0; c < 3; ++c)
        colour |= COLORREF(std::int32_t(region.fSum[c] / region.nCount) & 0xFF) << (8 * c);
    return colour;
}
