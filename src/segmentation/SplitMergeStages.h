#pragma once
// The stages of the fast split and merge and what they share. The split finds the leaves and fills
// the region table; the merge joins regions along the split lines; the paint shows every leaf in its
// region's colour. Each runs the quarters of large blocks on other threads (the merge only where the
// quarters merge apart).
#include "platform/Progress.h"
#include "platform/Raster.h"
#include "platform/UnionFind.h"
#include "platform/ZeroedAllocator.h"
#include "segmentation/RegionLabels.h"
#include "segmentation/SplitMergeRules.h"

#include <atomic>
#include <cstddef>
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

// Every pixel's leaf label, in rows like the picture. They live in the result's pixels until the paint
// turns each into its region's colour: no plane of their own to clear and fill.
class CLabelRows {
public:
    // The labels of a w x h picture in the top left of `result`, which is at least that large.
    CLabelRows(CRaster& result, int nWidth, int nHeight) : m_nWidth(nWidth), m_nHeight(nHeight), m_pResult(&result) {}
    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    std::size_t Size() const { return std::size_t(m_nWidth) * std::size_t(m_nHeight); }
    // A row of labels, a signed view of the result's pixels (which the language lets alias).
    std::int32_t* Row(int y) { return reinterpret_cast<std::int32_t*>(m_pResult->row(y).data()); }
    const std::int32_t* Row(int y) const { return reinterpret_cast<const std::int32_t*>(m_pResult->row(y).data()); }
    std::int32_t operator()(int x, int y) const { return Row(y)[x]; }

private:
    int m_nWidth, m_nHeight;
    CRaster* m_pResult;
};

struct CSplitMergeState {
    // Labels the leaves the split makes 0, 1, 2, ... in the order their tiles finish, which may differ
    // from run to run: nothing that shows depends on a label's value, only on which pixels share it.
    // The tables have room for one region per pixel (the most leaves a split can make) but only their
    // first entries, one per leaf, are ever touched.
    CSplitMergeState(const CRaster& picture, CRaster& result);

    // Labels for nCount new leaves: the first of them.
    std::int32_t TakeLabels(std::int32_t nCount) { return nextLabel.fetch_add(nCount, std::memory_order_relaxed); }
    // The labels taken so far: 0 to LabelsTaken() - 1.
    std::int32_t LabelsTaken() const { return nextLabel.load(std::memory_order_relaxed); }

    const CRaster& source;
    CLabelRows labels;
    std::atomic<std::int32_t> nextLabel{0};
    std::vector<CRegionSums, CZeroedAllocator<CRegionSums>> regions; // by label; a root's holds its union
    CUnionFind roots;                                                // of the labels
    std::vector<COLORREF, CZeroedAllocator<COLORREF>> colours;       // by label, once merged
};

// The leaves of the split, their labels and their regions; the number of leaves, or -1 when
// cancelled. Labels below state.LabelsTaken() that no pixel has are left over from the split: their
// entries are set but nothing refers to them.
std::int64_t SplitIntoLeaves(CSplitMergeState& state, CCancelPoll& cancel);

// Merges along every split line of the block, quarters before the block's own lines; the number of
// merges, or -1 when cancelled.
std::int64_t MergeAlongSplits(CSplitMergeState& state, const CBlock& block, CCancelPoll& cancel);

// Every pixel in its region's colour, in place of its label; with pLabels, first every pixel's
// region into it, numbered as RenumberInScanOrder does.
void PaintRegions(CSplitMergeState& state, CRegionLabelPlane* pLabels = nullptr);
