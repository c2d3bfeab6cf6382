// The split: from the whole image down, a block is a leaf or splits into quarters. Large blocks take
// their sums from the pyramid and hand their quarters to other threads; each tile is split on one
// thread from its running sums.
#include "platform/Parallel.h"
#include "segmentation/SplitMergeSums.h"

#include <algorithm>

CSplitMergeState::CSplitMergeState(const CRaster& picture, CRaster& result)
    : source(picture), labels(result, picture.Width(), picture.Height())
{
    // Every leaf holds at least one pixel. No table is cleared: a leaf sets its own entries.
    regions.resize(labels.Size());
    roots.Allocate(labels.Size());
    colours.resize(labels.Size());
}

namespace {
class CSplitter {
public:
    CSplitter(CSplitMergeState& state, const CSumPyramid& pyramid, CCancelPoll& cancel)
        : m_state(state), m_pyramid(pyramid), m_cancel(cancel)
    {}

    // Appends the label ranges of the leaves under a block whose first pixel in the order of the
    // split has the number nFirst; false when cancelled.
    bool SplitBlock(const CBlock& block, const CNode& node, std::int32_t nFirst, std::vector<CLabelRange>& leaves)
    {
        if (block.Empty())
            return true;
        if (m_cancel.Poll(block))
            return false;
        if (block.Pixels() <= kTilePixels) {
            leaves.push_back({nFirst, SplitTile(block, nFirst)});
            return true;
        }
        const CBlockSums sums = m_pyramid.SumsOf(m_state.source, block, node);
        if (IsLeafBlock(m_state.source, block, sums)) {
            AddLeaf(block, nFirst, LeafSums(m_state.source, block, sums));
            leaves.push_back({nFirst, 1});
            return true;
        }
        CBlock quarters[4];
        Quarters(block, quarters);
        std::int32_t firsts[4] = {nFirst};
        for (int i = 1; i < 4; ++i)
            firsts[i] = firsts[i - 1] + quarters[i - 1].Pixels();
        if (block.Pixels() < kParallelPixels) {
            for (int i = 0; i < 4; ++i)
                if (!SplitBlock(quarters[i], node.Child(i), firsts[i], leaves))
                    return false;
            return true;
        }
        std::vector<CLabelRange> parts[4];
        bool bDone[4] = {};
        ParallelForChunks(0, 4, 1, [&](int a, int b) {
            for (int i = a; i < b; ++i)
                bDone[i] = SplitBlock(quarters[i], node.Child(i), firsts[i], parts[i]);
        });
        for (int i = 0; i < 4; ++i) {
            if (!bDone[i])
                return false;
            leaves.insert(leaves.end(), parts[i].begin(), parts[i].end());
        }
        return true;
    }

private:
    // The number of leaves.
    std::int32_t SplitTile(const CBlock& tile, std::int32_t nFirst)
    {
        // Each thread's buffer, kept from tile to tile: a tile's split starts no parallel loop, so no
        // other tile takes the thread over while it is in use.
        thread_local CTileSums tileSums;
        tileSums.Build(m_state.source, tile);
        std::int32_t nNext = nFirst;
        SplitInTile(tile, tileSums, nNext);
        return nNext - nFirst;
    }

    // Numbers the leaves from nNext on, in the order of the split.
    void SplitInTile(const CBlock& block, const CTileSums& tileSums, std::int32_t& nNext)
    {
        if (block.Empty())
            return;
        const CBlockSums sums = tileSums.SumsOf(block);
        if (IsLeafBlock(m_state.source, block, sums)) {
            AddLeaf(block, nNext++, LeafSums(m_state.source, block, sums));
            return;
        }
        CBlock quarters[4];
        Quarters(block, quarters);
        for (const CBlock& quarter : quarters)
            SplitInTile(quarter, tileSums, nNext);
    }

    void AddLeaf(const CBlock& block, std::int32_t nLabel, const CRegionSums& sums)
    {
        for (int y = block.y0; y < block.y1; ++y)
            std::fill(m_state.labels.Row(y) + block.x0, m_state.labels.Row(y) + block.x1, nLabel);
        m_state.regions[std::size_t(nLabel)] = sums;
        m_state.roots.MakeRoot(nLabel);
    }

    CSplitMergeState& m_state;
    const CSumPyramid& m_pyramid;
    CCancelPoll& m_cancel;
};
} // namespace

bool SplitIntoLeaves(CSplitMergeState& state, CCancelPoll& cancel)
{
    const CBlock whole{0, state.labels.Width(), 0, state.labels.Height()};
    CSumPyramid pyramid;
    return pyramid.Build(state.source, whole, cancel) &&
           CSplitter(state, pyramid, cancel).SplitBlock(whole, {0, 0, 0}, 0, state.leaves);
}
