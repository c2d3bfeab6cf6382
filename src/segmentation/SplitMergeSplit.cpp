// The split: from the whole image down, a block is a leaf or splits into quarters. Large blocks take
// their sums from the pyramid and hand their quarters to other threads; each tile is split on one
// thread from its running sums, before the blocks above it are decided.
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
// The split in two passes. The first splits every tile from its running sums, on whichever thread
// reaches it, and adds up the sums of the blocks above the tiles. The second goes from the whole
// image down to the tiles: a large block that is a leaf takes over the pixels of the tiles' leaves
// under it (whose labels are then left unused), so no pixel is read a third time.
class CSplitter {
public:
    CSplitter(CSplitMergeState& state, CCancelPoll& cancel) : m_state(state), m_cancel(cancel) {}

    bool Split()
    {
        const CBlock whole{0, m_state.labels.Width(), 0, m_state.labels.Height()};
        return m_pyramid.Build(whole, m_cancel, [this](const CBlock& tile) { return SplitTile(tile); }) &&
               SplitBlock(whole, {0, 0, 0});
    }

    // The leaves: the labels taken but those left unused.
    std::int64_t Leaves() const { return m_state.LabelsTaken() - m_nUnused.load(std::memory_order_relaxed); }

private:
    // The blocks above the tiles; false when cancelled.
    bool SplitBlock(const CBlock& block, const CNode& node)
    {
        if (block.Empty() || block.Pixels() <= kTilePixels)
            return true;
        if (m_cancel.Poll(block))
            return false;
        const CBlockSums sums = m_pyramid.SumsOf(m_state.source, block, node);
        if (IsLeafBlock(m_state.source, block, sums)) {
            // The label of a leaf under it, whose entries it takes over.
            const std::int32_t nLabel = m_state.labels(block.x0, block.y0);
            m_state.regions[std::size_t(nLabel)] = LeafSums(m_state.source, block, sums);
            m_nUnused.fetch_add(RelabelTiles(block, nLabel) - 1, std::memory_order_relaxed);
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

    // Gives every pixel of the block the label; the number of labels its tiles' leaves had, which are
    // a run of labels in each tile.
    std::int64_t RelabelTiles(const CBlock& block, std::int32_t nLabel)
    {
        if (block.Empty())
            return 0;
        if (block.Pixels() <= kTilePixels) {
            std::int32_t nLow = m_state.labels(block.x0, block.y0), nHigh = nLow;
            for (int y = block.y0; y < block.y1; ++y) {
                std::int32_t* pRow = m_state.labels.Row(y);
                for (int x = block.x0; x < block.x1; ++x) {
                    nLow = std::min(nLow, pRow[x]), nHigh = std::max(nHigh, pRow[x]);
                    pRow[x] = nLabel;
                }
            }
            return std::int64_t(nHigh) - nLow + 1;
        }
        CBlock quarters[4];
        Quarters(block, quarters);
        std::int64_t counts[4] = {};
        const auto relabel = [&](int a, int b) {
            for (int i = a; i < b; ++i)
                counts[i] = RelabelTiles(quarters[i], nLabel);
        };
        if (block.Pixels() >= kParallelPixels)
            ParallelForChunks(0, 4, 1, relabel);
        else
            relabel(0, 4);
        return counts[0] + counts[1] + counts[2] + counts[3];
    }

    struct CLeaf {
        CBlock block;
        CRegionSums sums;
    };

    // Splits the tile, its leaves first into a list and then under as many labels taken at once; the
    // tile's sums.
    CBlockSums SplitTile(const CBlock& tile)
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
        return tileSums.SumsOf(tile);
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
    CCancelPoll& m_cancel;
    CSumPyramid m_pyramid;
    std::atomic<std::int64_t> m_nUnused{0}; // labels of tiles' leaves that a larger leaf took over
};
} // namespace

std::int64_t SplitIntoLeaves(CSplitMergeState& state, CCancelPoll& cancel)
{
    CSplitter splitter(state, cancel);
    return splitter.Split() ? splitter.Leaves() : -1;
}
