#include "segmentation/SplitMerge.h"

#include "segmentation/Plane.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace {
constexpr float kSplitThreshold = 225.0f; // on the mean of the three channel variances of a block
constexpr float kMergeThreshold = 225.0f; // on the sum of the three channel variances of a union
constexpr std::uint64_t kRecordBytes = 8 * 4 + 4; // the eight arrays and the region's colour

class CSplitMerge {
public:
    explicit CSplitMerge(const CRaster& source);

    bool SplitBlock(int x0, int x1, int y0, int y1);
    void TryMergeRegions(std::int32_t a, std::int32_t b);
    void WriteRegionColours(CRaster& result);
    std::int32_t Leaves() const { return m_nCounter; }
    std::int32_t Roots() const;

private:
    void AddLeaf(int x0, int x1, int y0, int y1, const float (&sum)[3], const float (&sumSq)[3]);
    std::int32_t FindRoot(std::int32_t r);

    CPlane<COLORREF> m_pixels; // the source by columns, so that blocks are read in order
    CIntPlane m_labels;
    // The region table: eight parallel arrays.
    std::vector<float> m_fSumSq[3];
    std::vector<float> m_fSum[3];
    std::vector<std::int32_t> m_nCount;
    std::vector<std::int32_t> m_nParent;
    std::int32_t m_nCounter = 0;
};

std::size_t TableSize(int w, int h)
{
    return std::size_t(std::min<std::uint64_t>(std::uint64_t(w) * std::uint64_t(h), kSplitMergeCapacity));
}

CSplitMerge::CSplitMerge(const CRaster& source)
{
    const int w = source.Width(), h = source.Height();
    m_pixels.Create(w, h);
    COLORREF* pPixels = m_pixels.data();
    ReadRasterByColumns(source, [&](std::size_t i, COLORREF c) { pPixels[i] = c; });
    m_labels.Create(w, h);
    const std::size_t nTable = TableSize(w, h);
    for (int c = 0; c < 3; ++c) {
        m_fSumSq[c].assign(nTable, 0.0f);
        m_fSum[c].assign(nTable, 0.0f);
    }
    m_nCount.assign(nTable, 0);
    m_nParent.assign(nTable, 0);
}

bool CSplitMerge::SplitBlock(int x0, int x1, int y0, int y1)
{
    if (x0 == x1 || y0 == y1)
        return true;
    const int n = (x1 - x0) * (y1 - y0);
    float sum[3] = {0.0f, 0.0f, 0.0f}, sumSq[3] = {0.0f, 0.0f, 0.0f};
    for (int x = x0; x < x1; ++x) {
        const COLORREF* pColumn = m_pixels.Column(x);
        for (int y = y0; y < y1; ++y)
            for (int c = 0; c < 3; ++c) {
                const std::int32_t v = std::int32_t((pColumn[y] >> (8 * c)) & 0xFF);
                sum[c] += v;
                sumSq[c] += v * v;
            }
    }
    float mean[3], var[3] = {0.0f, 0.0f, 0.0f};
    for (int c = 0; c < 3; ++c)
        mean[c] = sum[c] / n;
    for (int x = x0; x < x1; ++x) {
        const COLORREF* pColumn = m_pixels.Column(x);
        for (int y = y0; y < y1; ++y)
            for (int c = 0; c < 3; ++c) {
                const float d = std::int32_t((pColumn[y] >> (8 * c)) & 0xFF) - mean[c];
                var[c] += d * d;
            }
    }
    for (int c = 0; c < 3; ++c)
        var[c] = var[c] / n;
    if ((var[0] + var[1] + var[2]) / 3.0 <= kSplitThreshold) {
        if (std::size_t(m_nCounter) >= m_nCount.size())
            return false;
        AddLeaf(x0, x1, y0, y1, sum, sumSq);
        return true;
    }

    const int mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
    if (!SplitBlock(x0, mx, y0, my) || !SplitBlock(x0, mx, my, y1) || !SplitBlock(mx, x1, y0, my) ||
        !SplitBlock(mx, x1, my, y1))
        return false;
    if (mx > 0) {
        const std::int32_t* pRight = m_labels.Column(mx);
        const std::int32_t* pLeft = m_labels.Column(mx - 1);
        for (int y = y0; y < y1; ++y)
            TryMergeRegions(pRight[y], pLeft[y]);
    }
    if (my > 0)
        for (int x = x0; x < x1; ++x)
            TryMergeRegions(m_labels(x, my), m_labels(x, my - 1));
    return true;
}

void CSplitMerge::AddLeaf(int x0, int x1, int y0, int y1, const float (&sum)[3], const float (&sumSq)[3])
{
    const std::size_t r = std::size_t(m_nCounter);
    for (int x = x0; x < x1; ++x)
        std::fill(m_labels.Column(x) + y0, m_labels.Column(x) + y1, m_nCounter);
    m_nParent[r] = -1;
    m_nCount[r] = (x1 - x0) * (y1 - y0);
    for (int c = 0; c < 3; ++c) {
        m_fSum[c][r] = sum[c];
        m_fSumSq[c][r] = sumSq[c];
    }
    ++m_nCounter;
}

std::int32_t CSplitMerge::FindRoot(std::int32_t r)
{
    // Path halving: only links of non-roots change, so every region keeps its root.
    while (m_nParent[std::size_t(r)] != -1) {
        const std::int32_t p = m_nParent[std::size_t(r)];
        const std::int32_t q = m_nParent[std::size_t(p)];
        if (q == -1)
            return p;
        m_nParent[std::size_t(r)] = q;
        r = q;
    }
    return r;
}

void CSplitMerge::TryMergeRegions(std::int32_t a, std::int32_t b)
{
    a = FindRoot(a);
    b = FindRoot(b);
    if (a == b)
        return;
    const std::size_t ia = std::size_t(a), ib = std::size_t(b);
    const std::int32_t n = m_nCount[ia] + m_nCount[ib];
    float var[3];
    for (int c = 0; c < 3; ++c) {
        const float mean = (m_fSum[c][ia] + m_fSum[c][ib]) / n;
        var[c] = (m_fSumSq[c][ia] + m_fSumSq[c][ib]) / n - mean * mean;
    }
    if (!(var[0] + var[1] + var[2] < kMergeThreshold))
        return;
    m_nCount[ia] = n;
    for (int c = 0; c < 3; ++c) {
        m_fSum[c][ia] += m_fSum[c][ib];
        m_fSumSq[c][ia] += m_fSumSq[c][ib];
    }
    m_nParent[ib] = a;
}

std::int32_t CSplitMerge::Roots() const
{
    return std::int32_t(std::count(m_nParent.begin(), m_nParent.begin() + m_nCounter, -1));
}

void CSplitMerge::WriteRegionColours(CRaster& result)
{
    std::vector<COLORREF> colours(static_cast<std::size_t>(m_nCounter));
    for (std::int32_t r = 0; r < m_nCounter; ++r) {
        const std::size_t root = std::size_t(FindRoot(r));
        COLORREF colour = 0;
        for (int c = 0; c < 3; ++c)
            colour |= COLORREF(std::int32_t(m_fSum[c][root] / m_nCount[root]) & 0xFF) << (8 * c);
        colours[std::size_t(r)] = colour;
    }
    const std::int32_t* pLabels = m_labels.data();
    WriteRasterFromColumns(result, 0, result.Width(), 0, result.Height(),
                           [&](std::size_t i) { return colours[std::size_t(pLabels[i])]; });
}
} // namespace

std::uint64_t SplitMergeWorkingBytes(int nWidth, int nHeight)
{
    return std::uint64_t(nWidth) * std::uint64_t(nHeight) * 8 + TableSize(nWidth, nHeight) * kRecordBytes;
}

CSplitMergeOutcome SplitAndMerge(const CRaster& source, CRaster& result)
{
    CSplitMerge splitMerge(source);
    CSplitMergeOutcome outcome;
    outcome.bFits = splitMerge.SplitBlock(0, source.Width(), 0, source.Height());
    outcome.nLeaves = splitMerge.Leaves();
    if (!outcome.bFits)
        return outcome;
    outcome.nRegions = splitMerge.Roots();
    splitMerge.WriteRegionColours(result);
    return outcome;
}
