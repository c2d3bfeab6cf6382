#pragma once
// Exact integer sums of the split's blocks, each pixel read about once: a pyramid of the large
// blocks' sums, and running sums over each small block (a tile) that give any block inside it.
#include "segmentation/SplitMergeDecision.h"
#include "segmentation/SplitMergeStages.h"

#include <cstdint>

#include <cstddef>
#include <functional>
#include <vector>

// A block's place in the quadtree: its depth and its column and row among the 2^depth x 2^depth
// blocks of that depth.
struct CNode {
    int nDepth, nX, nY;
    // The node of quarter i, in the order Quarters gives them.
    CNode Child(int i) const { return {nDepth + 1, 2 * nX + (i >> 1), 2 * nY + (i & 1)}; }
};

// Blocks of at most this many pixels are tiles: small enough that their running sums stay in the
// cache and fit 32 bits.
inline constexpr int kTilePixels = 1 << 12;

// The sums of a block read from its pixels.
CBlockSums PixelSums(const CRaster& source, const CBlock& block);

// The sums of the blocks down to a depth whose blocks hold about a thousand pixels, built bottom up
// from the tiles' sums: each level adds its quarters' sums instead of reading the pixels again. A
// fraction of a byte a pixel.
class CSumPyramid {
public:
    // Gives the sums of a tile (a block of at most kTilePixels reached by quartering the whole), called
    // once for each tile, from any thread.
    using CTileVisit = std::function<CBlockSums(const CBlock& tile)>;

    // Visits every tile and adds up the sums above them; false when cancelled.
    bool Build(const CBlock& whole, CCancelPoll& cancel, const CTileVisit& visitTile);
    // The block's sums, from the pyramid when it holds them.
    CBlockSums SumsOf(const CRaster& source, const CBlock& block, const CNode& node) const;

private:
    CBlockSums BuildLevel(const CBlock& block, const CNode& node, CCancelPoll& cancel, const CTileVisit& visitTile);
    CBlockSums& At(const CNode& node)
    {
        return m_sums[std::size_t(node.nDepth)][(std::size_t(node.nY) << node.nDepth) + std::size_t(node.nX)];
    }

    std::vector<std::vector<CBlockSums>> m_sums; // [depth][y * 2^depth + x]
    int m_nDepth = 0;
};

// Running sums over the columns of one tile, from which the sums of any block inside it take four
// reads.
class CTileSums {
public:
    void Build(const CRaster& source, const CBlock& tile);
    CBlockSums SumsOf(const CBlock& block) const;

private:
    // The sums over x0 <= x < x, y0 <= y < y of the tile, at (y - y0) * (w + 1) + (x - x0), several
    // channels to a word: a tile's sums fit their fields, so the fields never carry into each other
    // in the sums nor in the differences of corners that give a block (which wrap as a whole).
    struct CCorner {
        std::uint64_t nValues;     // the three channels' values, 21 bits each
        std::uint64_t nRedGreenSq; // the red and green squares, 32 bits each
        std::uint64_t nBlueSq;
    };
    const CCorner& At(int x, int y) const
    {
        return m_corners[std::size_t(y - m_tile.y0) * std::size_t(m_nStride) + std::size_t(x - m_tile.x0)];
    }

    CBlock m_tile{};
    int m_nStride = 0;
    std::vector<CCorner> m_corners;
};
static_assert(std::uint64_t(kTilePixels) * 255 < (std::uint64_t(1) << 21), "a tile's values fit 21 bits");
static_assert(std::uint64_t(kTilePixels) * 255 * 255 < (std::uint64_t(1) << 32), "a tile's squares fit 32 bits");
