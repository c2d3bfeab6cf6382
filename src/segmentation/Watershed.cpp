#include "segmentation/Watershed.h"

#include "platform/MemoryBudget.h"
#include "platform/Parallel.h"
#include "platform/PlainCode.h"
#include "segmentation/PlaneOps.h"
#include "segmentation/WatershedPlain.h"

#include <cstddef>
#include <memory>

namespace {
// S (the channel's bytes), M, L and G.
constexpr std::uint64_t kPlaneBytesPerPixel = sizeof(std::uint8_t) + 2 * sizeof(std::int32_t) + sizeof(float);

// A cell is a minimum only when no earlier neighbour is lower and no later one as low, so two
// neighbours are never both minima: at most one in every 2 x 2 block of inner cells.
std::uint64_t MostLabels(int w, int h)
{
    const std::uint64_t nCols = std::uint64_t(w - 2 + 1) / 2, nRows = std::uint64_t(h - 2 + 1) / 2;
    return kBorderLabel + nCols * nRows;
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

bool Watershed(const CRaster& source, CRaster& result, CProgress& progress, CRegionLabelPlane* pLabels)
{
    const int w = source.Width(), h = source.Height();
    if (w < 2 || h < 2)
        return true;
    if (UsePlainCode())
        return PlainWatershed(source, result, progress, pLabels);
    // The passes go one after another, each across threads, on one set of planes and tables, and
    // each writes its channel of the result.
    CPassPlanes planes(w, h);
    planes.tables.SetBoundaryCounting(WatershedBoundaryCounting(w, h));
    CRegionIntersection regions(w, h);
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
        // The means leave L with the pass's root labels.
        if (pLabels)
            regions.Add(planes.L);
    }
    if (pLabels)
        regions.Finish(*pLabels);
    return true;
}
