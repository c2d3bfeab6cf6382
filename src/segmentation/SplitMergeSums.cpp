/*
 * Adds up the channel values and their squares over blocks, in integers, at two scales. The
 * pyramid recurses from the whole image down to the tiles, takes each tile's sums from the
 * caller's visitor and stores the totals of the larger blocks on the way back up. Within a tile, a
 * table of corner sums gives a block by subtraction. Both builds must run before their lookups,
 * and a cancelled pyramid build leaves incomplete sums.
 */
#include "segmentation/SplitMergeSums.h"

#include "platform/Kernels.h"
#include "platform/Parallel.h"

#include <algorithm>

namespace {
// The smallest blocks the pyramid keeps: columns long enough for the vector kernels, and few enough
// blocks that the sums cost a fraction of a byte a pixel.
constexpr std::int64_t kPyramidBlockPixels = 1 << 10;

// Adds the sums of the values and of their squares over a row of n pixels (at most 2^16, so that the
// row's sums of squares fit 32 bits).
CORVALA_KERNEL_CLONES
void AddRowSums(const COLORREF* p, int n, CBlockSums& sums)
{
    // A full run at 255 reaches 65536 * 65025 = 4261478400, just under 2^32 = 4294967296.
    std::uint32_t r1 = 0, g1 = 0, b1 = 0, r2 = 0, g2 = 0, b2 = 0;
    for (int x = 0; x < n; ++x) {
        const std::uint32_t r = p[x] & 0xFF, g = p[x] >> 8 & 0xFF, b = p[x] >> 16 & 0xFF;
        r1 += r, g1 += g, b1 += b;
        r2 += r * r, g2 += g * g, b2 += b * b;
    }
    sums.s1[0] += r1, sums.s1[1] += g1, sums.s1[2] += b1;
    sums.s2[0] += r2, sums.s2[1] += g2, sums.s2[2] += b2;
}
} // namespace

CBlockSums PixelSums(const CRaster& source, const CBlock& block)
{
    CBlockSums sums;
    if (block.Empty())
        return sums;
    // A row of 70000 pixels goes as runs of 65536 and 4464.
    for (int y = block.y0; y < block.y1; ++y)
        for (int x = block.x0; x < block.x1; x += 1 << 16)
            AddRowSums(source.row(y).data() + x, std::min(block.x1 - x, 1 << 16), sums);
    return sums;
}

bool CSumPyramid::Build(const CBlock& whole, CCancelPoll& cancel, const CTileVisit& visitTile)
{
    const std::int64_t nPixels = std::int64_t(whole.Pixels());
    m_nDepth = 0;
    // Goes deeper while the average block keeps at least 1024 pixels: 2^24 pixels give depth 7, as
    // 2^24 >> 14 = 1024.
    while (m_nDepth < 14 && (nPixels >> (2 * (m_nDepth + 1))) >= kPyramidBlockPixels)
        ++m_nDepth;
    m_sums.resize(std::size_t(m_nDepth) + 1);
    for (int d = 0; d <= m_nDepth; ++d)
        m_sums[std::size_t(d)].resize(std::size_t(1) << (2 * d));
    BuildLevel(whole, {0, 0, 0}, cancel, visitTile);
    // A cancel once seen is kept, so one noticed in a deeper block also makes this false.
    return !cancel.Poll(whole);
}

CBlockSums CSumPyramid::BuildLevel(const CBlock& block, const CNode& node, CCancelPoll& cancel,
                                   const CTileVisit& visitTile)
{
    CBlockSums sums;
    if (cancel.Poll(block)) // the split that follows stops at its first poll
        return sums;
    if (block.Empty()) {
    } else if (block.Pixels() <= kTilePixels) {
        sums = visitTile(block);
    } else {
        CBlock quarters[4];
        Quarters(block, quarters);
        // Each quarter writes only its own part and its own nodes' entries, so the threads need no
        // lock.
        CBlockSums parts[4];
        const auto build = [&](int a, int b) {
            for (int i = a; i < b; ++i)
                parts[i] = BuildLevel(quarters[i], node.Child(i), cancel, visitTile);
        };
        if (block.Pixels() >= kParallelPixels)
            ParallelForChunks(0, 4, 1, build);
        else
            build(0, 4);
        for (const CBlockSums& part : parts)
            sums.Add(part);
    }
    // Tiles may lie below the pyramid's depth, and a tile's own blocks are never asked for.
    if (node.nDepth <= m_nDepth)
        At(node) = sums;
    return sums;
}

CBlockSums CSumPyramid::SumsOf(const CRaster& source, const CBlock& block, const CNode& node) const
{
    // Thin images get here with deeper nodes: at 1 x 2^20 pixels a level only halves a block, so
    // depth 5, the last one kept, still has blocks of 2^15 pixels, and those of depth 6 are read
    // from the source.
    if (node.nDepth <= m_nDepth)
        return m_sums[std::size_t(node.nDepth)][(std::size_t(node.nY) << node.nDepth) + std::size_t(node.nX)];
    return PixelSums(source, block);
}

void CTileSums::Build(const CRaster& source, const CBlock& tile)
{
    m_tile = tile;
    const int w = tile.x1 - tile.x0, h = tile.y1 - tile.y0;
    m_nStride = w + 1;
    m_corners.resize(std::size_t(h + 1) * std::size_t(m_nStride));
    // The buffer is reused from tile to tile, so the zero top row and left column have to be set
    // again.
    std::fill(m_corners.begin(), m_corners.begin() + m_nStride, CCorner{});
    for (int j = 0; j < h; ++j) {
        const COLORREF* pRow = source.row(tile.y0 + j).data() + tile.x0;
        const CCorner* pAbove = m_corners.data() + std::size_t(j) * std::size_t(m_nStride);
        CCorner* pOut = m_corners.data() + std::size_t(j + 1) * std::size_t(m_nStride);
        pOut[0] = CCorner{};
        CCorner row{}; // the row's sums so far
        for (int i = 0; i < w; ++i) {
            const std::uint64_t r = pRow[i] & 0xFF, g = pRow[i] >> 8 & 0xFF, b = pRow[i] >> 16 & 0xFF;
            row.nValues += r | g << 21 | b << 42;
            row.nRedGreenSq += r * r | g * g << 32;
            row.nBlueSq += b * b;
            pOut[i + 1] = {pAbove[i + 1].nValues + row.nValues, pAbove[i + 1].nRedGreenSq + row.nRedGreenSq,
                           pAbove[i + 1].nBlueSq + row.nBlueSq};
        }
    }
}

CBlockSums CTileSums::SumsOf(const CBlock& block) const
{
    // With every red value 1, the block from (1, 1) to (3, 3) of a tile at the origin gives 9 - 3
    // - 3 + 1 = 4. An empty block gives 0, since its corners coincide in pairs.
    const CCorner &a = At(block.x0, block.y0), &b = At(block.x1, block.y0), &c = At(block.x0, block.y1),
                  &d = At(block.x1, block.y1);
    const std::uint64_t nValues = d.nValues - b.nValues - c.nValues + a.nValues;
    const std::uint64_t nRedGreenSq = d.nRedGreenSq - b.nRedGreenSq - c.nRedGreenSq + a.nRedGreenSq;
    CBlockSums sums;
    for (int k = 0; k < 3; ++k)
        sums.s1[k] = nValues >> (21 * k) & ((1u << 21) - 1);
    sums.s2[0] = nRedGreenSq & 0xFFFFFFFFu;
    sums.s2[1] = nRedGreenSq >> 32;
    sums.s2[2] = d.nBlueSq - b.nBlueSq - c.nBlueSq + a.nBlueSq;
    return sums;
}
