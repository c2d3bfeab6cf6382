// The split: from the whole image down, a block is a leaf or splits into quarters. Large blocks take
// their sums from the pyramid and hand their quarters to other threads; each tile is split on one
// thread from its running sums.
#include "platform/Parallel.h"
#include "segmentation/SplitMergeSums.h"

#include <algorithm>

CSplitMergeState::CSplitMergeState(const CRaster& picture, CRaster& result)
    : source(picture), labels(result, picture.Width(), picture.Height())
{
    // Every leaf holds at least one pixel. No table is cleared: the zeros arrive untouched, and a leaf
    // sets its own entries.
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

    // False when cancelled.
    bool SplitBlock(const CBlock& block, const CNode& node)
    {
        if (block.Empty())
            return true;
        if (m_cancel.Poll(block))
            return false;
        if (block.Pixels() <= kTilePixels) {
            SplitTile(block);
            return true;
        }
        const CBlockSums sums = m_pyramid.SumsOf(m_state.source, block, node);
        if (IsLeafBlock(m_state.source, block, sums)) {
            AddLeaf(block, m_state.TakeLabels(1), LeafSums(m_state.source, block, sums));
            return true;
        }
        CBlock quarters[4];
        Quarters(block, quarters);
        if (block.Pixels() < kParallelPixels) {
            for (int i = 0; i < 4; ++i)
                if (!SplitBlock(quarters[i], node.Child(i)))
                    return false;
            return true;
        }
        bool bDone[4] = {};
        ParallelForChunks(0, 4, 1, [&](int a, int b) {
            for (int i = a; i < b; ++i)
                bDone[i] = SplitBlock(quarters[i], node.Child(i));
        });
        return bDone[0] && bDone[1] && bDone[2] && bDone[3];
    }

private:
    struct CLeaf {
        CBlock block;
        CRegionSums sums;
    };

    // The tile's leaves first into a list, then under as many labels taken at once.
    void SplitTile(const CBlock& tile)
    {
        // Each thread's buffers, kept from tile to tile: a tile's split starts no parallel loop, so no
        // other tile takes the thread over while they are in use.
        thread_local CTileSums tileSums;
        thread_local std::vector<CLeaf> tileLeaves;
        tileSums.Build(m_state.source, tile);
        tileLeaves.clear();
        SplitInTile(tile, tileSums, tileLeaves);
        const std::int32_t nFirst = m_state.TakeLabels(std::int32_t(tileLeaves.size()));
        for (std::size_t i = 0; i < tileLeaves.size(); ++i)
            AddLeaf(tileLeaves[i].block, nFirst + std::int32_t(i), tileLeaves[i].sums);
    }

    void SplitInTile(const CBlock& block, const CTileSums& tileSums, std::vector<CLeaf>& leaves)
    {
        if (block.Empty())
            return;
        const CBlockSums sums = tileSums.SumsOf(block);
        if (IsLeafBlock(m_state.source, block, sums)) {
            leaves.push_back({block, LeafSums(m_state.source, block, sums)});
            return;
        }
        CBlock quarters[4];
        Quarters(block, quarters);
        for (const CBlock& quarter : quarters)
            SplitInTile(quarter, tileSums, leaves);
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
           CSplitter(state, pyramid, cancel).SplitBlock(whole, {0, 0, 0});
}
