#include "segmentation/SplitMergeDecision.h"

#include <cmath>
#include <optional>

namespace {
// A channel value as a float.
struct CFloatValues {
    float f[256];
    CFloatValues()
    {
        for (int v = 0; v < 256; ++v)
            f[v] = float(v);
    }
};
const CFloatValues kValue;

// Calls take(red, green, blue) for every pixel of the block, x outer and y inner: the plain
// split's order. A block's rows stay in the cache from one column to the next.
template <class Take>
void ForEachPixelByColumns(const CRaster& source, const CBlock& b, Take&& take)
{
    const std::size_t nWidth = std::size_t(source.Width());
    for (int x = b.x0; x < b.x1; ++x) {
        const COLORREF* p = source.data() + std::size_t(b.y0) * nWidth + std::size_t(x);
        for (int y = b.y0; y < b.y1; ++y, p += nWidth)
            take(std::uint8_t(*p & 0xFF), std::uint8_t(*p >> 8 & 0xFF), std::uint8_t(*p >> 16 & 0xFF));
    }
}

// Integer squares added to floats, pixel by pixel with x outer and y inner (for blocks too large for
// exact sums of squares).
void SquareSums(const CRaster& source, const CBlock& b, float (&sumSq)[3])
{
    float s0 = 0.0f, s1 = 0.0f, s2 = 0.0f;
    ForEachPixelByColumns(source, b, [&](std::uint8_t r, std::uint8_t g, std::uint8_t bl) {
        s0 += std::int32_t(r) * r;
        s1 += std::int32_t(g) * g;
        s2 += std::int32_t(bl) * bl;
    });
    sumSq[0] = s0, sumSq[1] = s1, sumSq[2] = s2;
}

// Both float sums of a block too large for exact ones, in one pass: six separate chains of additions,
// each in the pixel order.
void ChannelAndSquareSums(const CRaster& source, const CBlock& b, float (&sum)[3], float (&sumSq)[3])
{
    float s0 = 0.0f, s1 = 0.0f, s2 = 0.0f, q0 = 0.0f, q1 = 0.0f, q2 = 0.0f;
    ForEachPixelByColumns(source, b, [&](std::uint8_t r, std::uint8_t g, std::uint8_t bl) {
        s0 += kValue.f[r];
        s1 += kValue.f[g];
        s2 += kValue.f[bl];
        q0 += std::int32_t(r) * r;
        q1 += std::int32_t(g) * g;
        q2 += std::int32_t(bl) * bl;
    });
    sum[0] = s0, sum[1] = s1, sum[2] = s2;
    sumSq[0] = q0, sumSq[1] = q1, sumSq[2] = q2;
}

// The float pass's channel sums of a block too large for exact ones.
void ChannelSums(const CRaster& source, const CBlock& b, float (&sum)[3])
{
    float s0 = 0.0f, s1 = 0.0f, s2 = 0.0f;
    ForEachPixelByColumns(source, b, [&](std::uint8_t r, std::uint8_t g, std::uint8_t bl) {
        s0 += kValue.f[r];
        s1 += kValue.f[g];
        s2 += kValue.f[bl];
    });
    sum[0] = s0, sum[1] = s1, sum[2] = s2;
}

void Variances(const CRaster& source, const CBlock& b, const float (&mean)[3], float (&var)[3])
{
    float a0 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    ForEachPixelByColumns(source, b, [&](std::uint8_t r, std::uint8_t g, std::uint8_t bl) {
        const float d0 = kValue.f[r] - mean[0], d1 = kValue.f[g] - mean[1], d2 = kValue.f[bl] - mean[2];
        a0 += d0 * d0;
        a1 += d1 * d1;
        a2 += d2 * d2;
    });
    const int n = b.Pixels();
    var[0] = a0 / n, var[1] = a1 / n, var[2] = a2 / n;
}

// The decision from exact integer sums when the float pass's rounding cannot change it (blocks up to
// kExactChannelSums pixels).
std::optional<bool> IsLeafByIntegerSums(const CBlock& block, const CBlockSums& sums)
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
    // The bounds on the sum against the threshold times 3n (exact in a double), rather than their
    // quotients against the threshold: the margins of 2^-30 dwarf the one rounding this moves.
    const double dLimit = double(kSplitThreshold) * 3 * n;
    if ((dTotal + dSlack) * (1 + dRelative) < dLimit * (1 - 0x1p-30))
        return true;
    if ((dTotal - dSlack) * (1 - dRelative) > dLimit * (1 + 0x1p-30))
        return false;
    return std::nullopt;
}

// For blocks too large for that: true when even the float pass's least possible result splits.
bool SplitsByLowerBound(const CBlock& block, const CBlockSums& sums)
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

// Once the float pass's means are known: its decision when the roundings of its second pass cannot
// change it.
std::optional<bool> IsLeafByMeans(const CBlock& block, const CBlockSums& sums, const float (&mean)[3])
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
} // namespace

bool IsLeafBlock(const CRaster& source, const CBlock& block, const CBlockSums& sums)
{
    const int n = block.Pixels();
    // Up to kExactChannelSums the float pass's sums are exact, so its result lies in a narrow band
    // around the true variance; the pass runs only where the threshold falls inside that band. Above
    // it the band widens with the block, and only a clear split is decided without the pass.
    float sum[3], mean[3], var[3];
    if (n <= kExactChannelSums) {
        if (const std::optional<bool> bLeaf = IsLeafByIntegerSums(block, sums))
            return *bLeaf;
        for (int c = 0; c < 3; ++c)
            sum[c] = float(sums.s1[c]);
    } else {
        if (SplitsByLowerBound(block, sums))
            return false;
        ChannelSums(source, block, sum);
    }
    for (int c = 0; c < 3; ++c)
        mean[c] = sum[c] / n;
    if (n > kExactChannelSums)
        if (const std::optional<bool> bLeaf = IsLeafByMeans(block, sums, mean))
            return *bLeaf;
    Variances(source, block, mean, var);
    return (var[0] + var[1] + var[2]) / 3.0 <= kSplitThreshold;
}

CRegionSums LeafSums(const CRaster& source, const CBlock& block, const CBlockSums& sums)
{
    CRegionSums leaf;
    leaf.nCount = block.Pixels();
    if (leaf.nCount > kExactChannelSums) {
        ChannelAndSquareSums(source, block, leaf.fSum, leaf.fSumSq);
        return leaf;
    }
    // The float sums that are exact here are the integer sums: those of the values always, those of
    // the squares when no partial sum passes 2^24, which holds when the whole does not.
    bool bSquaresExact = true;
    for (int c = 0; c < 3; ++c) {
        leaf.fSum[c] = float(sums.s1[c]);
        leaf.fSumSq[c] = float(sums.s2[c]);
        bSquaresExact = bSquaresExact && sums.s2[c] <= kExactFloatSum;
    }
    if (!bSquaresExact)
        SquareSums(source, block, leaf.fSumSq);
    return leaf;
}
