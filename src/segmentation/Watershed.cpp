#include "segmentation/Watershed.h"

#include "platform/MemoryBudget.h"
#include "segmentation/PlaneOps.h"

#include <cstddef>

namespace {
constexpr int kMergeLevels = 10;
constexpr float kHighestLevel = 10.0f;
constexpr std::int32_t kBorderLabel = 1;
constexpr std::int32_t kMinimumMark = -4; // the centre's descent code: the cell is a minimum
constexpr std::uint64_t kPlaneBytesPerPixel = 4 * 4 + 3; // S, M, L, G, and the channels as bytes

// A cell is a minimum only when no earlier neighbour is lower and no later one as low, so two
// neighbours are never both minima: at most one in every 2 x 2 block of inner cells.
std::uint64_t MostLabels(int w, int h)
{
    const std::uint64_t nCols = std::uint64_t(w - 2 + 1) / 2, nRows = std::uint64_t(h - 2 + 1) / 2;
    return kBorderLabel + nCols * nRows;
}

// The code of the last window cell, in dx-outer, dy-inner order, that holds the window's minimum;
// kMinimumMark when that is the centre. Written as nine selects so that it runs across cells.
CORVALA_KERNEL_CLONES
void DescentCodesOfColumn(const float* g0, const float* g1, const float* g2, std::int32_t* l, int h)
{
    for (int y = 1; y <= h - 2; ++y) {
        float v = g1[y];
        std::int32_t nCode = kMinimumMark;
        const auto take = [&](float g, std::int32_t nNeighbourCode) {
            const bool bLower = g <= v;
            v = bLower ? g : v;
            nCode = bLower ? nNeighbourCode : nCode;
        };
        take(g0[y - 1], 0), take(g0[y], -1), take(g0[y + 1], -2);
        take(g1[y - 1], -3), take(g1[y], -4), take(g1[y + 1], -5);
        take(g2[y - 1], -6), take(g2[y], -7), take(g2[y + 1], -8);
        l[y] = nCode;
    }
}

CORVALA_KERNEL_CLONES
void LowBytes(const CIntPlane& M, CBytePlane& bytes)
{
    const std::int32_t* pIn = M.data();
    std::uint8_t* pOut = bytes.data();
    for (std::size_t i = 0; i < M.Size(); ++i)
        pOut[i] = std::uint8_t(pIn[i] & 0xFF);
}

void LabelBorderRing(CIntPlane& L)
{
    const int w = L.Width(), h = L.Height();
    for (int x = 0; x < w; ++x) {
        std::int32_t* l = L.Column(x);
        if (x == 0 || x == w - 1) {
            for (int y = 0; y < h; ++y)
                l[y] = kBorderLabel;
        } else {
            l[0] = kBorderLabel;
            l[h - 1] = kBorderLabel;
        }
    }
}

// Follows the descent codes from cell i to a label, then writes that label along the path, so that
// no path is walked twice (a later cell on it finds the label at once).
std::int32_t ResolveDescent(std::int32_t* L, std::ptrdiff_t i, const std::ptrdiff_t (&offsets)[9])
{
    std::ptrdiff_t j = i;
    while (L[j] <= 0)
        j += offsets[-L[j]];
    const std::int32_t nLabel = L[j];
    while (L[i] <= 0) {
        const std::ptrdiff_t next = i + offsets[-L[i]];
        L[i] = nLabel;
        i = next;
    }
    return nLabel;
}
} // namespace

std::optional<std::uint64_t> WatershedWorkingBytes(int nWidth, int nHeight)
{
    if (nWidth < 2 || nHeight < 2)
        return std::nullopt;
    // Both factors are below 2^31, so only the byte counts can overflow.
    const auto planes = CheckedMul(std::uint64_t(nWidth) * std::uint64_t(nHeight), kPlaneBytesPerPixel);
    if (!planes)
        return std::nullopt;
    const std::uint64_t nTables = CWatershedTables::BytesFor(MostLabels(nWidth, nHeight));
    const std::uint64_t nColumnScratch = std::uint64_t(nHeight) * 4 + DiffusionScratchBytes(nHeight);
    return *planes + nTables + nColumnScratch;
}

void LabelCatchmentBasins(const CIntPlane& M, const CFloatPlane& G, CIntPlane& L, CWatershedTables& tables)
{
    const int w = L.Width(), h = L.Height();
    LabelBorderRing(L);
    std::int32_t nCounter = kBorderLabel;
    for (int x = 1; x <= w - 2; ++x) {
        std::int32_t* l = L.Column(x);
        DescentCodesOfColumn(G.Column(x - 1), G.Column(x), G.Column(x + 1), l, h);
        for (int y = 1; y <= h - 2; ++y) {
            const bool bMinimum = l[y] == kMinimumMark;
            nCounter += bMinimum;
            l[y] = bMinimum ? nCounter : l[y];
        }
    }
    tables.Create(nCounter);

    std::ptrdiff_t offsets[9];
    for (int k = 0; k < 9; ++k)
        offsets[k] = std::ptrdiff_t(k / 3 - 1) * h + (k % 3 - 1);
    std::int32_t* pL = L.data();
    const std::int32_t* pM = M.data();
    for (int x = 1; x <= w - 2; ++x)
        for (int y = 1; y <= h - 2; ++y) {
            const std::ptrdiff_t i = std::ptrdiff_t(x) * h + y;
            const std::int32_t nLabel = pL[i] > 0 ? pL[i] : ResolveDescent(pL, i, offsets);
            tables.AddPixel(nLabel, pM[i]);
        }
}

void MergeRegionsAtLevel(CIntPlane& L, const CFloatPlane& G, float t, CWatershedTables& tables)
{
    const int w = L.Width(), h = L.Height();
    tables.CountBoundaries(L, G, WatershedWorkingBytes(w, h).value_or(0));
    tables.MergeBoundariesBelow(t);

    std::vector<std::int32_t>& roots = tables.Scratch();
    for (std::int32_t nLabel = 0; nLabel <= tables.HighestLabel(); ++nLabel)
        roots[std::size_t(nLabel)] = tables.FindRootRegion(nLabel);
    std::int32_t* pL = L.data();
    for (std::size_t i = 0; i < L.Size(); ++i)
        pL[i] = roots[std::size_t(pL[i])];
}

bool SegmentChannel(const CIntPlane& S, CIntPlane& M, CFloatPlane& G, CIntPlane& L, CWatershedTables& tables,
                    const CProgress& progress)
{
    SmoothPlane(S, M);
    GradientMagnitude(M, G);
    if (progress.IsCancelRequested())
        return false;
    LabelCatchmentBasins(M, G, L, tables);
    for (int k = 1; k <= kMergeLevels; ++k) {
        if (progress.IsCancelRequested())
            return false;
        DiffuseWithinRegions(S, M, L);
        GradientMagnitude(M, G);
        if (progress.IsCancelRequested())
            return false;
        MergeRegionsAtLevel(L, G, k * kHighestLevel / 10, tables);
    }
    return !progress.IsCancelRequested();
}

void WriteRegionMeans(const CIntPlane& L, CIntPlane& M, CWatershedTables& tables)
{
    std::vector<std::int32_t>& means = tables.Scratch();
    for (std::int32_t nLabel = 0; nLabel <= tables.HighestLabel(); ++nLabel) {
        const std::int32_t nCount = tables.Count(nLabel);
        // Through 64 bits: a float sum of a large region passes 2^31.
        means[std::size_t(nLabel)] =
            nCount > 0 ? std::int32_t(std::int64_t(tables.Sum(nLabel)) / nCount) : 0;
    }
    const std::int32_t* pL = L.data();
    std::int32_t* pM = M.data();
    for (std::size_t i = 0; i < M.Size(); ++i)
        pM[i] = means[std::size_t(pL[i])];
}

bool Watershed(const CRaster& source, CRaster& result, CProgress& progress)
{
    const int w = source.Width(), h = source.Height();
    if (w < 2 || h < 2)
        return true;
    // The passes run one after another on one set of planes; each channel's bytes wait for their
    // pass and then hold its region means.
    CBytePlane channels[3];
    ReadChannelBytes(source, channels);
    CIntPlane S, M, L;
    CFloatPlane G;
    S.Create(w, h), M.Create(w, h), L.Create(w, h), G.Create(w, h);
    CWatershedTables tables;
    for (int c = 0; c < 3; ++c) {
        if (progress.IsCancelRequested())
            return false;
        progress.SetStatusPaneText(kChannelPassTexts[c]);
        WidenBytes(channels[c], S);
        if (!SegmentChannel(S, M, G, L, tables, progress))
            return false;
        if (c == 2)
            progress.SetStatusPaneText(kPreparingResultsText);
        WriteRegionMeans(L, M, tables);
        LowBytes(M, channels[c]);
    }
    WriteChannelBytes(channels, result, 1, w - 1, 1, h - 1);
    return true;
}
