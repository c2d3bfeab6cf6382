#pragma once
// The stages of the fast split and merge and what they share. The split finds the leaves and fills
// the region table; the merge joins regions along the split lines; the paint shows every leaf in its
// region's colour. Each runs the quarters of large blocks on other threads.
#include "platform/Progress.h"
#include "platform/UninitialisedAllocator.h"
#include "platform/UnionFind.h"
#include "segmentation/Plane.h"
#include "segmentation/SplitMergeRules.h"

#include <atomic>
#include <cstdint>
#include <vector>

// Blocks at least this large hand their quarters to other threads.
inline constexpr int kParallelPixels = 1 << 16;

// A cancel request, polled by large blocks from any thread and then kept.
class CCancelPoll {
public:
    explicit CCancelPoll(const CProgress& progress) : m_progress(progress) {}
    bool Poll(const CBlock& block)
    {
        if (block.Pixels() >= kPollPixels && m_progress.IsCancelRequested())
            m_bCancelled = true;
        return m_bCancelled;
    }

private:
    const CProgress& m_progress;
    std::atomic<bool> m_bCancelled{false};
};

// Labels nFirst to nFirst + nCount - 1 are leaves: a tile's, or one large leaf.
struct CLabelRange {
    std::int32_t nFirst, nCount;
};

struct CSplitMergeState {
    // Labels the leaves the split makes: a leaf's label is the number of pixels before it in the order
    // of the split, except that a small block's leaves take the labels from its own on in turn. So
    // labels are unique, and the table below, with room for one region per pixel, is touched only
    // near the labels in use.
    explicit CSplitMergeState(const CRaster& picture);

    const CRaster& source;
    CIntPlane labels;       // every pixel's leaf
    std::vector<CLabelRange> leaves; // the labels in use, in the order of the split
    std::vector<CRegionSums, CUninitialisedAllocator<CRegionSums>> regions; // by label; a root's holds its union
    CUnionFind roots;                                                         // of the labels
    std::vector<COLORREF, CUninitialisedAllocator<COLORREF>> colours;       // by label, once merged
};

// The leaves of the split, their labels and their regions (state.leaves); false when cancelled.
bool SplitIntoLeaves(CSplitMergeState& state, CCancelPoll& cancel);

// Merges along every split line of the block, quarters before the block's own lines; the number of
// merges, or -1 when cancelled.
std::int64_t MergeAlongSplits(CSplitMergeState& state, const CBlock& block, CCancelPoll& cancel);

// Every pixel in its region's colour.
void PaintRegions(CSplitMergeState& state, CRaster& result);
