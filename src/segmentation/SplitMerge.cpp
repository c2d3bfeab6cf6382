#include "segmentation/SplitMerge.h"

#include "segmentation/Plane.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace {
constexpr float kSplitThreshold = 225.0f; // on the mean of the three channel variances of a block
constexpr float kMergeThreshold = 225.0f; // on the sum of the three channel variances of a union
constexpr std::uint64_t kRecordBytes = 8 * 4 + 4; // the eight arrays and the region's colour
constexpr std::uint64_t kBytesPerPixel = 3 + 4;     // the channels and the label plane

// A block x0 <= x < x1, y0 <= y < y1.
struct CBlock {
    int x0, x1, y0, y1;
    int Pixels() const { return (x1 - x0) * (y1 - y0); }
};

// A float sum of integers is exact, whatever the order, while every partial sum stays at or below
// 2^24; up to these block sizes the integer sums are therefore the float sums of the pixel order.
constexpr int kExactChannelSums = (1 << 24) / 255;
constexpr int kExactSquareSums = (1 << 24) / (255 * 255);

class CSplitMerge {
public:
    CSplitMerge(const CRaster& source, const CProgress& progress);

    bool SplitBlock(const CBlock& block);
    void TryMergeRegions(std::int32_t a, std::int32_t b);
    void WriteRegionColours(CRaster& result);
    std::int32_t Leaves() const { return m_nCounter; }
    std::int32_t Roots() const;
    bool Cancelled() const { return m_bCancelled; }

private:
    template <class ColumnTotal, class Term>
    void SumOverBlock(const CBlock& block, int nExactPixels, ColumnTotal columnTotal, Term term, float (&sum)[3]) const;
    void ChannelSums(const CBlock& block, float (&sum)[3]) const;
    void SquareSums(const CBlock& block, float (&sumSq)[3]) const;
    void Variances(const CBlock& block, const float (&mean)[3], float (&var)[3]) const;
    void AddLeaf(const CBlock& block, const float (&sum)[3]);
    std::int32_t FindRoot(std::int32_t r);

    CBytePlane m_channels[3]; // red, green, blue by columns, so that blocks are read in order
    float m_fValue[256];                // a channel value as a float
    CIntPlane m_labels;
    // The region table: eight parallel arrays.
    std::vector<float> m_fSumSq[3];
    std::vector<float> m_fSum[3];
    std::vector<std::int32_t> m_nCount;
    std::vector<std::int32_t> m_nParent;
    std::int32_t m_nCounter = 0;
    const CProgress& m_progress;
    bool m_bCancelled = false;
};

// Blocks at least this large poll for a cancel request: a few thousand polls on the largest images.
constexpr int kPollPixels = 1 << 12;

// Every leaf holds at least one pixel.
std::uint64_t TableSize(int w, int h) { return std::uint64_t(w) * std::uint64_t(h); }

CORVALA_KERNEL_CLONES
std::uint32_t SumOfColumn(const std::uint8_t* p, int n)
{
    std::uint32_t sum = 0;
    for (int i = 0; i < n; ++i)
        sum += p[i];
    return sum;
}

CORVALA_KERNEL_CLONES
std::uint32_t SumOfSquaresOfColumn(const std::uint8_t* p, int n)
{
    std::uint32_t sum = 0;
    for (int i = 0; i < n; ++i)
        sum += std::uint32_t(p[i]) * p[i];
    return sum;
}

CSplitMerge::CSplitMerge(const CRaster& source, const CProgress& progress) : m_progress(progress)
{
    const int w = source.Width(), h = source.Height();
    ReadChannelBytes(source, m_channels);
    for (int v = 0; v < 256; ++v)
        m_fValue[v] = float(v);
    m_labels.Create(w, h);
    // Room for the most leaves, reserved but touched only as leaves are added: an image that splits
    // into few regions costs little more than its planes.
    const std::size_t nTable = std::size_t(TableSize(w, h));
    for (int c = 0; c < 3; ++c) {
        m_fSumSq[c].reserve(nTable);
        m_fSum[c].reserve(nTable);
    }
    m_nCount.reserve(nTable);
    m_nParent.reserve(nTable);
}

// For each channel the sum, pixel by pixel with x outer and y inner, of term(value) into a float.
// Up to nExactPixels the integer totals of the columns (columnTotal) are those float sums.
template <class ColumnTotal, class Term>
void CSplitMerge::SumOverBlock(const CBlock& b, int nExactPixels, ColumnTotal columnTotal, Term term,
                               float (&sum)[3]) const
{
    const int n = b.y1 - b.y0;
    if (b.Pixels() <= nExactPixels) {
        for (int c = 0; c < 3; ++c) {
            std::uint32_t total = 0;
            for (int x = b.x0; x < b.x1; ++x)
                total += columnTotal(m_channels[c].Column(x) + b.y0, n);
            sum[c] = float(total);
        }
        return;
    }
    float s0 = 0.0f, s1 = 0.0f, s2 = 0.0f;
    for (int x = b.x0; x < b.x1; ++x) {
        const std::uint8_t *r = m_channels[0].Column(x), *g = m_channels[1].Column(x), *bl = m_channels[2].Column(x);
        for (int y = b.y0; y < b.y1; ++y) {
            s0 += term(r[y]);
            s1 += term(g[y]);
            s2 += term(bl[y]);
        }
    }
    sum[0] = s0, sum[1] = s1, sum[2] = s2;
}

void CSplitMerge::ChannelSums(const CBlock& b, float (&sum)[3]) const
{
    SumOverBlock(b, kExactChannelSums, SumOfColumn, [this](std::uint8_t v) { return m_fValue[v]; }, sum);
}

// Integer squares, added to floats.
void CSplitMerge::SquareSums(const CBlock& b, float (&sumSq)[3]) const
{
    SumOverBlock(b, kExactSquareSums, SumOfSquaresOfColumn, [](std::uint8_t v) { return std::int32_t(v) * v; }, sumSq);
}

void CSplitMerge::Variances(const CBlock& b, const float (&mean)[3], float (&var)[3]) const
{
    float a0 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    for (int x = b.x0; x < b.x1; ++x) {
        const std::uint8_t *r = m_channels[0].Column(x), *g = m_channels[1].Column(x), *bl = m_channels[2].Column(x);
        for (int y = b.y0; y < b.y1; ++y) {
            const float d0 = m_fValue[r[y]] - mean[0], d1 = m_fValue[g[y]] - mean[1], d2 = m_fValue[bl[y]] - mean[2];
            a0 += d0 * d0;
            a1 += d1 * d1;
            a2 += d2 * d2;
        }
    }
    const int n = b.Pixels();
    var[0] = a0 / n, var[1] = a1 / n, var[2] = a2 / n;
}

bool CSplitMerge::SplitBlock(const CBlock& block)
{
    if (block.x0 == block.x1 || block.y0 == block.y1)
        return true;
    const int n = block.Pixels();
    if (n >= kPollPixels && m_progress.IsCancelRequested()) {
        m_bCancelled = true;
        return false;
    }
    float sum[3], mean[3], var[3];
    ChannelSums(block, sum);
    for (int c = 0; c < 3; ++c)
        mean[c] = sum[c] / n;
    Variances(block, mean, var);
    if ((var[0] + var[1] + var[2]) / 3.0 <= kSplitThreshold) {
        AddLeaf(block, sum);
        return true;
    }

    const auto [x0, x1, y0, y1] = block;
    const int mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
    if (!SplitBlock({x0, mx, y0, my}) || !SplitBlock({x0, mx, my, y1}) || !SplitBlock({mx, x1, y0, my}) ||
        !SplitBlock({mx, x1, my, y1}))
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

void CSplitMerge::AddLeaf(const CBlock& block, const float (&sum)[3])
{
    for (int x = block.x0; x < block.x1; ++x)
        std::fill(m_labels.Column(x) + block.y0, m_labels.Column(x) + block.y1, m_nCounter);
    float sumSq[3];
    SquareSums(block, sumSq);
    m_nParent.push_back(-1);
    m_nCount.push_back(block.Pixels());
    for (int c = 0; c < 3; ++c) {
        m_fSum[c].push_back(sum[c]);
        m_fSumSq[c].push_back(sumSq[c]);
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
    const COLORREF* pColours = colours.data();
    WriteRasterFromColumns(result, 0, result.Width(), 0, result.Height(),
                           [pLabels, pColours](std::size_t i) { return pColours[std::size_t(pLabels[i])]; });
}
} // namespace

std::uint64_t SplitMergeWorkingBytes(int nWidth, int nHeight)
{
    return std::uint64_t(nWidth) * std::uint64_t(nHeight) * kBytesPerPixel + TableSize(nWidth, nHeight) * kRecordBytes;
}

CSplitMergeOutcome SplitAndMerge(const CRaster& source, CRaster& result, const CProgress& progress)
{
    CSplitMergeOutcome outcome;
    if (progress.IsCancelRequested()) {
        outcome.bCancelled = true;
        return outcome;
    }
    CSplitMerge splitMerge(source, progress);
    outcome.bCancelled = !splitMerge.SplitBlock({0, source.Width(), 0, source.Height()}) ||
                         progress.IsCancelRequested();
    outcome.nLeaves = splitMerge.Leaves();
    if (outcome.bCancelled)
        return outcome;
    outcome.nRegions = splitMerge.Roots();
    splitMerge.WriteRegionColours(result);
    return outcome;
}
