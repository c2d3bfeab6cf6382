#include "segmentation/Watershed.h"

#include "platform/MemoryBudget.h"
#include "platform/Parallel.h"
#include "platform/PlainCode.h"
#include "segmentation/PlaneOps.h"
#include "segmentation/WatershedPlain.h"

#include <atomic>
#include <cstddef>
#include <memory>

namespace {
constexpr std::int32_t kMinimumMark = -4; // the centre's descent code: the cell is a minimum
// S (the channel's bytes), M, L and G.
constexpr std::uint64_t kPlaneBytesPerPixel = sizeof(std::uint8_t) + 2 * sizeof(std::int32_t) + sizeof(float);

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

// A descent code, or the code of a cell whose descent leaves its band of columns, marked as such
// (kLeavingMark + code) so that no later walk follows it again within the band.
constexpr std::int32_t kLeavingMark = -16;
std::int32_t DescentCode(std::int32_t nCell) { return nCell <= kLeavingMark ? nCell - kLeavingMark : nCell; }

// Follows the descent codes from cell i to a label, then writes that label along the path, so that
// no path is walked twice (a later cell on it finds the label at once). For a descent that leaves
// the cells iBegin..iEnd-1, marks its path as leaving instead, and returns false.
bool ResolveDescentWithin(std::int32_t* L, std::ptrdiff_t i, const std::ptrdiff_t (&offsets)[9], std::ptrdiff_t iBegin,
                          std::ptrdiff_t iEnd)
{
    std::ptrdiff_t j = i;
    bool bLeaves = false;
    while (L[j] <= 0 && !bLeaves) {
        bLeaves = L[j] <= kLeavingMark;
        j += offsets[-DescentCode(L[j])];
        bLeaves = bLeaves || j < iBegin || j >= iEnd;
    }
    if (bLeaves) {
        for (std::ptrdiff_t k = i; k >= iBegin && k < iEnd && L[k] <= 0 && L[k] > kLeavingMark;
             k += offsets[-DescentCode(L[k])])
            L[k] += kLeavingMark;
        return false;
    }
    const std::int32_t nLabel = L[j];
    while (L[i] <= 0) {
        const std::ptrdiff_t next = i + offsets[-L[i]];
        L[i] = nLabel;
        i = next;
    }
    return true;
}

// The same while other threads resolve other descents: a cell holds its code (marked or not) or
// its label, and either leads to that label, so only the loads and stores need to be whole.
void ResolveDescentShared(std::int32_t* L, std::ptrdiff_t i, const std::ptrdiff_t (&offsets)[9])
{
    const auto load = [L](std::ptrdiff_t k) { return std::atomic_ref<std::int32_t>(L[k]).load(std::memory_order_relaxed); };
    std::ptrdiff_t j = i;
    std::int32_t nCell;
    while ((nCell = load(j)) <= 0)
        j += offsets[-DescentCode(nCell)];
    const std::int32_t nLabel = nCell;
    while ((nCell = load(i)) <= 0) {
        std::atomic_ref<std::int32_t>(L[i]).store(nLabel, std::memory_order_relaxed);
        i += offsets[-DescentCode(nCell)];
    }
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
    const std::uint64_t nColumnScratch = std::uint64_t(nHeight) * 4 + DiffusionScratchBytes(nWidth, nHeight);
    return *planes + nTables + nColumnScratch;
}

void LabelCatchmentBasins(const CIntPlane& M, const CFloatPlane& G, CIntPlane& L, CWatershedTables& tables)
{
    const int w = L.Width(), h = L.Height();
    LabelBorderRing(L);
    // Minima are numbered in column order: bands of columns count theirs, and then number them from
    // the total of the bands before.
    const int nBandColumns = RowsPerChunk(h);
    const std::size_t nInnerColumns = std::size_t(std::max(0, w - 2));
    std::vector<std::int32_t> firstLabel{kBorderLabel}; // band b numbers from firstLabel[b] + 1 on
    ReduceInOrder(
        nInnerColumns, std::size_t(nBandColumns),
        [&](std::size_t, std::size_t i0, std::size_t i1) {
            std::int32_t nMinima = 0;
            for (int x = int(i0) + 1; x < int(i1) + 1; ++x) {
                std::int32_t* l = L.Column(x);
                DescentCodesOfColumn(G.Column(x - 1), G.Column(x), G.Column(x + 1), l, h);
                for (int y = 1; y <= h - 2; ++y)
                    nMinima += l[y] == kMinimumMark;
            }
            return nMinima;
        },
        [&](std::int32_t nMinima) { firstLabel.push_back(firstLabel.back() + nMinima); });
    const int nBands = int(firstLabel.size()) - 1;
    ForEachIndexedRange(nInnerColumns, std::size_t(nBandColumns), [&](std::size_t b, std::size_t i0, std::size_t i1) {
        std::int32_t nCounter = firstLabel[b];
        for (int x = int(i0) + 1; x < int(i1) + 1; ++x) {
            std::int32_t* l = L.Column(x);
            for (int y = 1; y <= h - 2; ++y) {
                const bool bMinimum = l[y] == kMinimumMark;
                nCounter += bMinimum;
                l[y] = bMinimum ? nCounter : l[y];
            }
        }
    });
    const std::int32_t nCounter = firstLabel.back();
    tables.Create(nCounter);

    std::ptrdiff_t offsets[9];
    for (int k = 0; k < 9; ++k)
        offsets[k] = std::ptrdiff_t(k / 3 - 1) * h + (k % 3 - 1);
    std::int32_t* pL = L.data();
    // A cell's label is where its descent ends, whatever order the cells are resolved in. Bands of
    // columns resolve the descents that stay among their own columns; those that leave go after,
    // the bands again side by side.
    std::vector<std::vector<std::ptrdiff_t>> leaving(static_cast<std::size_t>(nBands));
    ParallelForChunks(1, w - 1, nBandColumns, [&](int x0, int x1) {
        std::vector<std::ptrdiff_t>& cells = leaving[std::size_t((x0 - 1) / nBandColumns)];
        const std::ptrdiff_t iBegin = std::ptrdiff_t(x0) * h, iEnd = std::ptrdiff_t(x1) * h;
        for (int x = x0; x < x1; ++x)
            for (int y = 1; y <= h - 2; ++y) {
                const std::ptrdiff_t i = std::ptrdiff_t(x) * h + y;
                if (pL[i] <= 0 && !ResolveDescentWithin(pL, i, offsets, iBegin, iEnd))
                    cells.push_back(i);
            }
    });
    ParallelForChunks(0, nBands, 1, [&](int b0, int b1) {
        for (int b = b0; b < b1; ++b)
            for (const std::ptrdiff_t i : leaving[std::size_t(b)])
                ResolveDescentShared(pL, i, offsets);
    });
    tables.AddInnerPixels(L, M);
}

namespace {
// MergeRegionsAtLevel up to the roots in Scratch(), without rewriting L.
void MergeRegionsBelow(const CIntPlane& L, const CFloatPlane& G, float t, CWatershedTables& tables)
{
    tables.CountBoundaries(L, G);
    tables.MergeBoundariesBelow(t);
    tables.FindAllRoots();
}

void RelabelToRoots(CIntPlane& L, const std::vector<std::int32_t>& roots)
{
    std::int32_t* pL = L.data();
    const std::int32_t* pRoots = roots.data();
    ForEachRange(L.Size(), kCellsPerRange, [&](std::size_t i0, std::size_t i1) {
        for (std::size_t i = i0; i < i1; ++i)
            pL[i] = pRoots[std::size_t(pL[i])];
    });
}
} // namespace

void MergeRegionsAtLevel(CIntPlane& L, const CFloatPlane& G, float t, CWatershedTables& tables)
{
    MergeRegionsBelow(L, G, t, tables);
    RelabelToRoots(L, tables.Scratch());
}

bool SegmentChannel(const CIntPlane& S, CIntPlane& M, CFloatPlane& G, CIntPlane& L, CWatershedTables& tables,
                    const CProgress& progress)
{
    CBytePlane bytes;
    NarrowToBytes(S, bytes);
    return SegmentChannel(bytes, M, G, L, tables, progress);
}

bool SegmentChannel(const CBytePlane& S, CIntPlane& M, CFloatPlane& G, CIntPlane& L, CWatershedTables& tables,
                    const CProgress& progress)
{
    if (!SmoothPlane(S, M, progress) || !GradientMagnitude(M, G, progress))
        return false;
    LabelCatchmentBasins(M, G, L, tables);
    for (int k = 1; k <= kMergeLevels; ++k) {
        if (progress.IsCancelRequested())
            return false;
        // The level's boundary records need only L and the roots of the level before, and the
        // diffusion and the gradient no tables: the two go side by side. The records, the longer
        // and more serial side, come first, which the calling thread takes: a thread that picks the
        // other up while it waits for a loop of its own is then kept only by loops that others help.
        // After the first level the records need no L at all, so the diffusion's side first
        // rewrites L with the roots of the level before.
        bool bGradient = true;
        ParallelInvoke([&] { tables.PrepareBoundaries(L); },
                       [&] {
                           if (k > 1)
                               RelabelToRoots(L, tables.Scratch());
                           DiffuseWithinRegions(S, M, L, tables.DiffusionScratch());
                           bGradient = GradientMagnitude(M, G, progress);
                       });
        if (!bGradient)
            return false;
        MergeRegionsBelow(L, G, LevelThreshold(k), tables);
    }
    RelabelToRoots(L, tables.Scratch());
    return !progress.IsCancelRequested();
}

void WriteRegionMeans(const CIntPlane& L, CIntPlane& M, CWatershedTables& tables)
{
    std::vector<std::int32_t>& means = tables.Scratch();
    ForEachRange(means.size(), kCellsPerRange, [&](std::size_t i0, std::size_t i1) {
        for (std::size_t nLabel = i0; nLabel < i1; ++nLabel) {
            const std::int32_t nCount = tables.Count(std::int32_t(nLabel));
            // Through 64 bits: a float sum of a large region passes 2^31.
            means[nLabel] = nCount > 0 ? std::int32_t(std::int64_t(tables.Sum(std::int32_t(nLabel))) / nCount) : 0;
        }
    });
    const std::int32_t* pL = L.data();
    std::int32_t* pM = M.data();
    const std::int32_t* pMeans = means.data();
    ForEachRange(M.Size(), kCellsPerRange, [&](std::size_t i0, std::size_t i1) {
        for (std::size_t i = i0; i < i1; ++i)
            pM[i] = pMeans[std::size_t(pL[i])];
    });
}

namespace {
// The working planes and tables of one channel pass.
struct CPassPlanes {
    CBytePlane S;
    CIntPlane M, L;
    CFloatPlane G;
    CWatershedTables tables;
    CPassPlanes(int w, int h) { S.Create(w, h), M.Create(w, h), L.Create(w, h), G.Create(w, h); }
};

// One channel c of `source` in, the low bytes of its region means into channel c of every inner
// pixel of `result`. beforeMeans runs between the segmentation and the means, where the last pass
// shows its text.
template <class BeforeMeans>
bool RunChannelPass(const CRaster& source, int c, CPassPlanes& planes, CRaster& result, const CProgress& progress,
                    BeforeMeans&& beforeMeans)
{
    ReadChannel(source, c, planes.S);
    if (!SegmentChannel(planes.S, planes.M, planes.G, planes.L, planes.tables, progress))
        return false;
    beforeMeans();
    WriteRegionMeans(planes.L, planes.M, planes.tables);
    WriteChannelLowBytes(planes.M, c, result, 1, result.Width() - 1, 1, result.Height() - 1);
    return true;
}

} // namespace

EBoundaryCounting WatershedBoundaryCounting(int nWidth, int nHeight)
{
    const std::optional<std::uint64_t> nPass = WatershedWorkingBytes(nWidth, nHeight);
    const std::optional<std::uint64_t> nLists = CBoundaryPairs::MostBytes(nWidth, nHeight, MostLabels(nWidth, nHeight));
    return nPass && nLists && FitsMemoryBudget(*nPass + *nLists, 1) ? EBoundaryCounting::kListedPairs
                                                                     : EBoundaryCounting::kScanEachLevel;
}

bool Watershed(const CRaster& source, CRaster& result, CProgress& progress)
{
    const int w = source.Width(), h = source.Height();
    if (w < 2 || h < 2)
        return true;
    if (UsePlainCode())
        return PlainWatershed(source, result, progress);
    // The passes go one after another, each across threads, on one set of planes and tables, and
    // each writes its channel of the result.
    CPassPlanes planes(w, h);
    planes.tables.SetBoundaryCounting(WatershedBoundaryCounting(w, h));
    for (int c = 0; c < 3; ++c) {
        if (progress.IsCancelRequested())
            return false;
        progress.SetStatusPaneText(kChannelPassTexts[c]);
        const auto announce = [&] {
            if (c == 2)
                progress.SetStatusPaneText(kPreparingResultsText);
        };
        if (!RunChannelPass(source, c, planes, result, progress, announce))
            return false;
    }
    return true;
}
