#include "segmentation/SplitMerge.h"

#include "platform/Parallel.h"
#include "segmentation/Plane.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <optional>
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

// A block's place in the quadtree: its depth and its column and row among the 2^depth x 2^depth
// blocks of that depth.
struct CNode {
    int nDepth, nX, nY;
    // The node of quarter i, in the order Quarters gives them.
    CNode Child(int i) const { return {nDepth + 1, 2 * nX + (i >> 1), 2 * nY + (i & 1)}; }
};

// Exact sums of a block's values and of their squares, a channel each.
struct CBlockSums {
    std::uint64_t s1[3] = {}, s2[3] = {};
    void Add(const CBlockSums& other)
    {
        for (int c = 0; c < 3; ++c)
            s1[c] += other.s1[c], s2[c] += other.s2[c];
    }
};

// A float sum of integers is exact, whatever the order, while every partial sum stays at or below
// 2^24; up to these block sizes the integer sums are therefore the float sums of the pixel order.
constexpr int kExactChannelSums = (1 << 24) / 255;
constexpr int kExactSquareSums = (1 << 24) / (255 * 255);

class CSplitMerge {
public:
    CSplitMerge(const CRaster& source, const CProgress& progress);

    // Splits the block down to its leaves (in parallel: each block's decision reads only its pixels),
    // numbers and fills the leaves in the order a depth-first split meets them, then merges along the
    // split lines in that same order. False when it stopped at a cancel request.
    bool Run(const CBlock& whole);
    void TryMergeRegions(std::int32_t a, std::int32_t b);
    void WriteRegionColours(CRaster& result);
    // Each leaf's rectangle of `result` in its region's colour.
    void FillLeaves(const CBlock& block, const std::vector<COLORREF>& colours, CRaster& result) const;
    std::int32_t Leaves() const { return m_nCounter; }
    std::int32_t Roots() const;
    bool Cancelled() const { return m_bCancelled; }

private:
    template <class ColumnTotal, class Term>
    void SumOverBlock(const CBlock& block, int nExactPixels, ColumnTotal columnTotal, Term term, float (&sum)[3]) const;
    void ChannelSums(const CBlock& block, float (&sum)[3]) const;
    void SquareSums(const CBlock& block, float (&sumSq)[3]) const;
    // Both float sums of a block too large for exact ones, in one pass: six separate chains of
    // additions, each in the pixel order.
    void ChannelAndSquareSums(const CBlock& block, float (&sum)[3], float (&sumSq)[3]) const;
    void Variances(const CBlock& block, const float (&mean)[3], float (&var)[3]) const;
    bool IsLeafBlock(const CBlock& block, const CNode& node) const;
    // The decision from exact integer sums when the float pass's rounding cannot change it.
    static std::optional<bool> IsLeafByIntegerSums(const CBlock& block, const CBlockSums& sums);
    // For blocks too large for that: true when even the float pass's least possible result splits.
    static bool SplitsByLowerBound(const CBlock& block, const CBlockSums& sums);
    // Once the float pass's means are known: its decision when the roundings of its second pass
    // cannot change it.
    static std::optional<bool> IsLeafByMeans(const CBlock& block, const CBlockSums& sums, const float (&mean)[3]);
    CBlockSums PixelSums(const CBlock& block) const;
    // Fills the sums of the block and of every block under it down to m_nSumDepth, bottom up: each
    // level adds its quarters' sums instead of reading the pixels again.
    CBlockSums BuildSums(const CBlock& block, const CNode& node);
    CBlockSums SumsOf(const CBlock& block, const CNode& node) const;
    static void Quarters(const CBlock& block, CBlock (&quarters)[4]);
    bool PollCancel(const CBlock& block);
    // The split leaves a mark, -(its pixel count), in its top-left label; count of leaves or -1.
    std::int64_t MarkLeaves(const CBlock& block, const CNode& node);
    bool IsMarkedLeaf(const CBlock& block) const;
    std::int32_t CountMarkedLeaves(const CBlock& block) const;
    // Numbers the marked leaves from nFirst on; returns how many there were.
    std::int32_t NumberLeaves(const CBlock& block, const CNode& node, std::int32_t nFirst);
    bool MergeAlongSplits(const CBlock& block);
    void AddLeaf(const CBlock& block, const CNode& node, std::int32_t nLabel);
    std::int32_t FindRoot(std::int32_t r);

    CBytePlane m_channels[3]; // red, green, blue by columns, so that blocks are read in order
    float m_fValue[256];                // a channel value as a float
    CIntPlane m_labels;
    // The integer sums of the blocks down to a depth whose blocks hold about kSumBlockPixels,
    // [depth][y * 2^depth + x]; kept only while the leaves are found and numbered. A fraction of a
    // byte a pixel, inside the room the budget keeps for the regions' colours, made only after it.
    std::vector<std::vector<CBlockSums>> m_sums;
    int m_nSumDepth = 0;
    // The region table: eight parallel arrays.
    std::vector<float> m_fSumSq[3];
    std::vector<float> m_fSum[3];
    std::vector<std::int32_t> m_nCount;
    std::vector<std::int32_t> m_nParent;
    std::int32_t m_nCounter = 0;
    const CProgress& m_progress;
    std::atomic<bool> m_bCancelled{false};
};

// Blocks at least this large poll for a cancel request: a few thousand polls on the largest images.
constexpr int kPollPixels = 1 << 12;
// Blocks at least this large hand their quarters to other threads.
constexpr int kParallelPixels = 1 << 16;
// The smallest blocks whose sums are kept: columns long enough for the vector kernels, and few
// enough blocks that the sums cost a fraction of a byte a pixel.
constexpr std::int64_t kSumBlockPixels = 1 << 10;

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

CSplitMerge::CSplitMerge(const CRaster& source, const CProgress& progress) : m_progress(progress)
{
    const int w = source.Width(), h = source.Height();
    ReadChannelBytes(source, m_channels);
    for (int v = 0; v < 256; ++v)
        m_fValue[v] = float(v);
    m_labels.Create(w, h);
    // The table is sized once the split has counted its leaves; the budget allowed for the most.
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

void CSplitMerge::ChannelAndSquareSums(const CBlock& b, float (&sum)[3], float (&sumSq)[3]) const
{
    float s0 = 0.0f, s1 = 0.0f, s2 = 0.0f, q0 = 0.0f, q1 = 0.0f, q2 = 0.0f;
    for (int x = b.x0; x < b.x1; ++x) {
        const std::uint8_t *r = m_channels[0].Column(x), *g = m_channels[1].Column(x), *bl = m_channels[2].Column(x);
        for (int y = b.y0; y < b.y1; ++y) {
            s0 += m_fValue[r[y]];
            s1 += m_fValue[g[y]];
            s2 += m_fValue[bl[y]];
            q0 += std::int32_t(r[y]) * r[y];
            q1 += std::int32_t(g[y]) * g[y];
            q2 += std::int32_t(bl[y]) * bl[y];
        }
    }
    sum[0] = s0, sum[1] = s1, sum[2] = s2;
    sumSq[0] = q0, sumSq[1] = q1, sumSq[2] = q2;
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

std::optional<bool> CSplitMerge::IsLeafByIntegerSums(const CBlock& block, const CBlockSums& sums)
{
    const int n = block.Pixels();
    double dTotal = 0, dSlack = 0;
    for (int c = 0; c < 3; ++c) {
        const std::uint64_t s1 = sums.s1[c], s2 = sums.s2[c];
        // The float pass's mean, which its sum (exact at this size) divided in single precision.
        const double m = double(float(s1) / float(n));
        const double dPlus = double(s2) + 2 * m * double(s1) + double(n) * m * m;
        dTotal += double(s2) - 2 * m * double(s1) + double(n) * m * m; // sum of (v - m)^2
        dSlack += dPlus * 0x1p-50;                                     // this double rounding
    }
    // Every term the float pass adds is non-negative, so each of its roundings (a difference, a
    // square and an addition per pixel, three quotients and two sums) moves its result by a factor of
    // at most 1 + 2^-24; twice that many are allowed for.
    const double dRelative = double(n + 16) * 0x1p-23;
    const double dUpper = (dTotal + dSlack) * (1 + dRelative) / n / 3;
    const double dLower = (dTotal - dSlack) * (1 - dRelative) / n / 3;
    if (dUpper < kSplitThreshold * (1 - 0x1p-30))
        return true;
    if (dLower > kSplitThreshold * (1 + 0x1p-30))
        return false;
    return std::nullopt;
}

CBlockSums CSplitMerge::PixelSums(const CBlock& block) const
{
    CBlockSums sums;
    if (block.x0 == block.x1)
        return sums;
    const std::size_t nStride = std::size_t(m_channels[0].Height());
    for (int c = 0; c < 3; ++c)
        for (int y = block.y0; y < block.y1; y += 1 << 16)
            AddBlockSums(m_channels[c].Column(block.x0) + y, nStride, block.x1 - block.x0,
                         std::min(block.y1 - y, 1 << 16), sums.s1[c], sums.s2[c]);
    return sums;
}

CBlockSums CSplitMerge::BuildSums(const CBlock& block, const CNode& node)
{
    CBlockSums sums;
    if (PollCancel(block)) // the split that follows stops at its first poll
        return sums;
    if (node.nDepth == m_nSumDepth) {
        sums = PixelSums(block);
    } else if (block.x0 != block.x1 && block.y0 != block.y1) {
        CBlock quarters[4];
        Quarters(block, quarters);
        CBlockSums parts[4];
        const auto build = [&](int a, int b) {
            for (int i = a; i < b; ++i)
                parts[i] = BuildSums(quarters[i], node.Child(i));
        };
        if (block.Pixels() >= kParallelPixels)
            ParallelForChunks(0, 4, 1, build);
        else
            build(0, 4);
        for (const CBlockSums& part : parts)
            sums.Add(part);
    }
    m_sums[std::size_t(node.nDepth)][(std::size_t(node.nY) << node.nDepth) + std::size_t(node.nX)] = sums;
    return sums;
}

CBlockSums CSplitMerge::SumsOf(const CBlock& block, const CNode& node) const
{
    if (node.nDepth <= m_nSumDepth)
        return m_sums[std::size_t(node.nDepth)][(std::size_t(node.nY) << node.nDepth) + std::size_t(node.nX)];
    return PixelSums(block);
}

bool CSplitMerge::SplitsByLowerBound(const CBlock& block, const CBlockSums& sums)
{
    // Whatever mean m the float pass uses, its sum of (v - m)^2 is at least the sum of squared
    // deviations from the true mean, (n sum v^2 - (sum v)^2) / n. All its values are non-negative, so
    // each rounding takes at most a factor 1 - u (u = 2^-24) off: three for each term (the difference
    // twice, being squared, and the square), one for each of the n additions, then the count's
    // conversion, the quotient, the two sums of channels and the double division. So its result is
    // at least the true mean variance times (1 - u)^(n + 8), which is rounded down here.
    const std::uint64_t n = std::uint64_t(block.Pixels());
    const std::uint64_t(&s1)[3] = sums.s1, (&s2)[3] = sums.s2;
    double dTotal = 0; // sum over the channels of n^2 times their variance, rounded down
    for (int c = 0; c < 3; ++c) {
        const unsigned __int128 nSquares = (unsigned __int128)s2[c] * n - (unsigned __int128)s1[c] * s1[c];
        dTotal += double(nSquares) * (1 - 0x1p-52);
    }
    const double dFactor = std::exp(double(n + 8) * std::log1p(-0x1p-24)) * (1 - 0x1p-40);
    const double dLower = dTotal * (1 - 0x1p-50) / double(n) / double(n) / 3 * dFactor * (1 - 0x1p-50);
    return dLower > kSplitThreshold * (1 + 0x1p-30);
}

std::optional<bool> CSplitMerge::IsLeafByMeans(const CBlock& block, const CBlockSums& sums, const float (&mean)[3])
{
    // With the means m fixed, the sum of (v - m)^2 follows exactly from the integer sums. The pass
    // rounds non-negative values only: each term by at most a factor (1 +- u)^3 (u = 2^-24), the
    // sum by (1 +- u) at each of its n additions, and the count's conversion, the quotient, the two
    // sums of channels and the double division once each; (1 +- u)^(n + 10) covers them all.
    const int n = block.Pixels();
    double dTotal = 0, dSlack = 0;
    for (int c = 0; c < 3; ++c) {
        const double m = double(mean[c]), s1 = double(sums.s1[c]), s2 = double(sums.s2[c]);
        dTotal += s2 - 2 * m * s1 + double(n) * m * m;
        dSlack += (s2 + 2 * m * s1 + double(n) * m * m) * 0x1p-50; // this double rounding
    }
    const double dUp = std::exp(double(n + 10) * std::log1p(0x1p-24)) * (1 + 0x1p-40);
    const double dDown = std::exp(double(n + 10) * std::log1p(-0x1p-24)) * (1 - 0x1p-40);
    if ((dTotal + dSlack) * dUp / n / 3 * (1 + 0x1p-50) < kSplitThreshold * (1 - 0x1p-30))
        return true;
    if ((dTotal - dSlack) * dDown / n / 3 * (1 - 0x1p-50) > kSplitThreshold * (1 + 0x1p-30))
        return false;
    return std::nullopt;
}

bool CSplitMerge::IsLeafBlock(const CBlock& block, const CNode& node) const
{
    const CBlockSums sums = SumsOf(block, node);
    const int n = block.Pixels();
    // Up to this size the float pass's sums are exact, so its result lies in a narrow band around
    // the true variance; the pass runs only where the threshold falls inside that band. Above it
    // the band widens with the block, and only a clear split is decided without the pass.
    if (n <= kExactChannelSums) {
        if (const std::optional<bool> bLeaf = IsLeafByIntegerSums(block, sums))
            return *bLeaf;
    } else if (SplitsByLowerBound(block, sums)) {
        return false;
    }
    float sum[3], mean[3], var[3];
    ChannelSums(block, sum);
    for (int c = 0; c < 3; ++c)
        mean[c] = sum[c] / n;
    if (n > kExactChannelSums)
        if (const std::optional<bool> bLeaf = IsLeafByMeans(block, sums, mean))
            return *bLeaf;
    Variances(block, mean, var);
    return (var[0] + var[1] + var[2]) / 3.0 <= kSplitThreshold;
}

void CSplitMerge::Quarters(const CBlock& block, CBlock (&quarters)[4])
{
    const auto [x0, x1, y0, y1] = block;
    const int mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
    quarters[0] = {x0, mx, y0, my};
    quarters[1] = {x0, mx, my, y1};
    quarters[2] = {mx, x1, y0, my};
    quarters[3] = {mx, x1, my, y1};
}

bool CSplitMerge::PollCancel(const CBlock& block)
{
    if (block.Pixels() >= kPollPixels && m_progress.IsCancelRequested())
        m_bCancelled = true;
    return m_bCancelled;
}

std::int64_t CSplitMerge::MarkLeaves(const CBlock& block, const CNode& node)
{
    if (block.x0 == block.x1 || block.y0 == block.y1)
        return 0;
    if (PollCancel(block))
        return -1;
    if (IsLeafBlock(block, node)) {
        m_labels(block.x0, block.y0) = -block.Pixels();
        return 1;
    }
    CBlock quarters[4];
    Quarters(block, quarters);
    std::int64_t counts[4] = {};
    const auto mark = [&](int a, int b) {
        for (int i = a; i < b; ++i)
            counts[i] = MarkLeaves(quarters[i], node.Child(i));
    };
    if (block.Pixels() >= kParallelPixels)
        ParallelForChunks(0, 4, 1, mark);
    else
        mark(0, 4);
    std::int64_t nTotal = 0;
    for (const std::int64_t n : counts) {
        if (n < 0)
            return -1;
        nTotal += n;
    }
    return nTotal;
}

bool CSplitMerge::IsMarkedLeaf(const CBlock& block) const { return m_labels(block.x0, block.y0) == -block.Pixels(); }

std::int32_t CSplitMerge::CountMarkedLeaves(const CBlock& block) const
{
    if (block.x0 == block.x1 || block.y0 == block.y1)
        return 0;
    if (IsMarkedLeaf(block))
        return 1;
    CBlock quarters[4];
    Quarters(block, quarters);
    std::int32_t n = 0;
    for (const CBlock& quarter : quarters)
        n += CountMarkedLeaves(quarter);
    return n;
}

std::int32_t CSplitMerge::NumberLeaves(const CBlock& block, const CNode& node, std::int32_t nFirst)
{
    if (block.x0 == block.x1 || block.y0 == block.y1)
        return 0;
    if (IsMarkedLeaf(block)) {
        AddLeaf(block, node, nFirst);
        return 1;
    }
    CBlock quarters[4];
    Quarters(block, quarters);
    if (block.Pixels() < kParallelPixels) {
        std::int32_t n = 0;
        for (int i = 0; i < 4; ++i)
            n += NumberLeaves(quarters[i], node.Child(i), nFirst + n);
        return n;
    }
    // Each quarter's leaves are counted before any is numbered, since numbering overwrites the marks.
    std::int32_t firsts[5] = {nFirst};
    for (int i = 0; i < 4; ++i)
        firsts[i + 1] = firsts[i] + CountMarkedLeaves(quarters[i]);
    ParallelForChunks(0, 4, 1, [&](int a, int b) {
        for (int i = a; i < b; ++i)
            NumberLeaves(quarters[i], node.Child(i), firsts[i]);
    });
    return firsts[4] - nFirst;
}

bool CSplitMerge::MergeAlongSplits(const CBlock& block)
{
    if (block.x0 == block.x1 || block.y0 == block.y1)
        return true;
    // A leaf has one label; a split block's first and last pixels lie in different leaves.
    if (m_labels(block.x0, block.y0) == m_labels(block.x1 - 1, block.y1 - 1))
        return true;
    if (PollCancel(block))
        return false;
    CBlock quarters[4];
    Quarters(block, quarters);
    for (const CBlock& quarter : quarters)
        if (!MergeAlongSplits(quarter))
            return false;
    const auto [x0, x1, y0, y1] = block;
    const int mx = quarters[2].x0, my = quarters[0].y1;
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

bool CSplitMerge::Run(const CBlock& whole)
{
    const std::int64_t nPixels = std::int64_t(whole.Pixels());
    m_nSumDepth = 0;
    while (m_nSumDepth < 14 && (nPixels >> (2 * (m_nSumDepth + 1))) >= kSumBlockPixels)
        ++m_nSumDepth;
    m_sums.resize(std::size_t(m_nSumDepth) + 1);
    for (int d = 0; d <= m_nSumDepth; ++d)
        m_sums[std::size_t(d)].resize(std::size_t(1) << (2 * d));
    BuildSums(whole, {0, 0, 0});
    const std::int64_t nLeaves = MarkLeaves(whole, {0, 0, 0});
    if (nLeaves < 0)
        return false;
    const std::size_t n = std::size_t(nLeaves);
    for (int c = 0; c < 3; ++c) {
        m_fSumSq[c].resize(n);
        m_fSum[c].resize(n);
    }
    m_nCount.resize(n);
    m_nParent.resize(n);
    m_nCounter = std::int32_t(nLeaves);
    NumberLeaves(whole, {0, 0, 0}, 0);
    m_sums = {};
    return !m_progress.IsCancelRequested() && MergeAlongSplits(whole);
}

void CSplitMerge::AddLeaf(const CBlock& block, const CNode& node, std::int32_t nLabel)
{
    const std::size_t r = std::size_t(nLabel);
    // Only the leaf's border is labelled: the merges read labels across split lines, which run along
    // leaf borders, and the leaf tests read the corners of blocks, which are corners of leaves.
    std::fill(m_labels.Column(block.x0) + block.y0, m_labels.Column(block.x0) + block.y1, nLabel);
    std::fill(m_labels.Column(block.x1 - 1) + block.y0, m_labels.Column(block.x1 - 1) + block.y1, nLabel);
    for (int x = block.x0 + 1; x < block.x1 - 1; ++x)
        m_labels(x, block.y0) = m_labels(x, block.y1 - 1) = nLabel;
    const int n = block.Pixels();
    float sum[3], sumSq[3];
    if (n > kExactChannelSums) {
        ChannelAndSquareSums(block, sum, sumSq);
    } else {
        // The float sums that are exact here are the integer sums the split already has.
        const CBlockSums sums = SumsOf(block, node);
        for (int c = 0; c < 3; ++c)
            sum[c] = float(sums.s1[c]);
        if (n > kExactSquareSums)
            SquareSums(block, sumSq);
        else
            for (int c = 0; c < 3; ++c)
                sumSq[c] = float(sums.s2[c]);
    }
    m_nParent[r] = -1;
    m_nCount[r] = block.Pixels();
    for (int c = 0; c < 3; ++c) {
        m_fSum[c][r] = sum[c];
        m_fSumSq[c][r] = sumSq[c];
    }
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
    FillLeaves({0, result.Width(), 0, result.Height()}, colours, result);
}

void CSplitMerge::FillLeaves(const CBlock& block, const std::vector<COLORREF>& colours, CRaster& result) const
{
    if (block.x0 == block.x1 || block.y0 == block.y1)
        return;
    const std::int32_t nLabel = m_labels(block.x0, block.y0);
    if (nLabel == m_labels(block.x1 - 1, block.y1 - 1)) {
        const COLORREF colour = colours[std::size_t(nLabel)];
        for (int y = block.y0; y < block.y1; ++y)
            std::fill(result.row(y).data() + block.x0, result.row(y).data() + block.x1, colour);
        return;
    }
    CBlock quarters[4];
    Quarters(block, quarters);
    const auto fill = [&](int a, int b) {
        for (int i = a; i < b; ++i)
            FillLeaves(quarters[i], colours, result);
    };
    if (block.Pixels() >= kParallelPixels)
        ParallelForChunks(0, 4, 1, fill);
    else
        fill(0, 4);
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
    outcome.bCancelled = !splitMerge.Run({0, source.Width(), 0, source.Height()}) || progress.IsCancelRequested();
    outcome.nLeaves = splitMerge.Leaves();
    if (outcome.bCancelled)
        return outcome;
    outcome.nRegions = splitMerge.Roots();
    splitMerge.WriteRegionColours(result);
    return outcome;
}
