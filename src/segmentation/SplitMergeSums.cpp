#include "segmentation/SplitMergeSums.h"

#include "platform/Parallel.h"

#include <algorithm>

namespace {
// The smallest blocks the pyramid keeps: columns long enough for the vector kernels, and few enough
// blocks that the sums cost a fraction of a byte a pixel.
constexpr std::int64_t kPyramidBlockPixels = 1 << 10;

// Adds the sums of the values and of their squares over nColumns columns of nRows (at most 2^16, so
// that a column's sum of squares fits 32 bits), nStride apart.
CORVALA_KERNEL_CLONES
void AddBlockSums(const std::uint8_t* p, std::size_t nStride, int nColumns, int nRows, std::uint64_t& s1, std::uint64_t& s2)
{
    for (int x = 0; x < nColumns; ++x, p += nStride) {
        std::uint32_t a1 = 0, a2 = 0;
        for (int y = 0; y < nRows; ++y) {
            a1 += p[y];
            a2 += std::uint32_t(p[y]) * p[y];
        }
        s1 += a1;
        s2 += a2;
    }
}
} // namespace

CBlockSums PixelSums(const CBytePlane (&channels)[3], const CBlock& block)
{
    CBlockSums sums;
    if (block.Empty())
        return sums;
    const std::size_t nStride = std::size_t(channels[0].Height());
    for (int c = 0; c < 3; ++c)
        for (int y = block.y0; y < block.y1; y += 1 << 16)
            AddBlockSums(channels[c].Column(block.x0) + y, nStride, block.x1 - block.x0,
                         std::min(block.y1 - y, 1 << 16), sums.s1[c], sums.s2[c]);
    return sums;
}

bool CSumPyramid::Build(const CBytePlane (&channels)[3], const CBlock& whole, CCancelPoll& cancel)
{
    const std::int64_t nPixels = std::int64_t(whole.Pixels());
    m_nDepth = 0;
    while (m_nDepth < 14 && (nPixels >> (2 * (m_nDepth + 1))) >= kPyramidBlockPixels)
        ++m_nDepth;
    m_sums.resize(std::size_t(m_nDepth) + 1);
    for (int d = 0; d <= m_nDepth; ++d)
        m_sums[std::size_t(d)].resize(std::size_t(1) << (2 * d));
    BuildLevel(channels, whole, {0, 0, 0}, cancel);
    return !cancel.Poll(whole);
}

CBlockSums CSumPyramid::BuildLevel(const CBytePlane (&channels)[3], const CBlock& block, const CNode& node,
                                   CCancelPoll& cancel)
{
    CBlockSums sums;
    if (cancel.Poll(block)) // the split that follows stops at its first poll
        return sums;
    if (node.nDepth == m_nDepth) {
        sums = PixelSums(channels, block);
    } else if (!block.Empty()) {
        CBlock quarters[4];
        Quarters(block, quarters);
        CBlockSums parts[4];
        const auto build = [&](int a, int b) {
            for (int i = a; i < b; ++i)
                parts[i] = BuildLevel(channels, quarters[i], node.Child(i), cancel);
        };
        if (block.Pixels() >= kParallelPixels)
            ParallelForChunks(0, 4, 1, build);
        else
            build(0, 4);
        for (const CBlockSums& part : parts)
            sums.Add(part);
    }
    At(node) = sums;
    return sums;
}

CBlockSums CSumPyramid::SumsOf(const CBytePlane (&channels)[3], const CBlock& block, const CNode& node) const
{
    if (node.nDepth <= m_nDepth)
        return m_sums[std::size_t(node.nDepth)][(std::size_t(node.nY) << node.nDepth) + std::size_t(node.nX)];
    return PixelSums(channels, block);
}

void CTileSums::Build(const CBytePlane (&channels)[3], const CBlock& tile)
{
    m_tile = tile;
    const int w = tile.x1 - tile.x0, h = tile.y1 - tile.y0;
    m_nStride = h + 1;
    m_corners.resize(std::size_t(w + 1) * std::size_t(m_nStride));
    std::fill(m_corners.begin(), m_corners.begin() + m_nStride, CCorner{});
    for (int i = 0; i < w; ++i) {
        const std::uint8_t* p[3];
        for (int c = 0; c < 3; ++c)
            p[c] = channels[c].Column(tile.x0 + i) + tile.y0;
        const CCorner* pLeft = m_corners.data() + std::size_t(i) * std::size_t(m_nStride);
        CCorner* pOut = m_corners.data() + std::size_t(i + 1) * std::size_t(m_nStride);
        pOut[0] = CCorner{};
        std::uint32_t a1[3] = {}, a2[3] = {}; // the column's sums so far
        for (int j = 0; j < h; ++j)
            for (int c = 0; c < 3; ++c) {
                const std::uint32_t v = p[c][j];
                a1[c] += v;
                a2[c] += v * v;
                pOut[j + 1].s1[c] = pLeft[j + 1].s1[c] + a1[c];
                pOut[j + 1].s2[c] = pLeft[j + 1].s2[c] + a2[c];
            }
    }
}

CBlockSums CTileSums::SumsOf(const CBlock& block) const
{
    const CCorner &a = At(block.x0, block.y0), &b = At(block.x1, block.y0), &c = At(block.x0, block.y1),
                  &d = At(block.x1, block.y1);
    CBlockSums sums;
    // Differences in 32 bits: the true values fit, so the wrapping of the parts cancels.
    for (int k = 0; k < 3; ++k) {
        sums.s1[k] = std::uint32_t(d.s1[k] - b.s1[k] - c.s1[k] + a.s1[k]);
        sums.s2[k] = std::uint32_t(d.s2[k] - b.s2[k] - c.s2[k] + a.s2[k]);
    }
    return sums;
}
