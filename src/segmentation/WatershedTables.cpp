#include "segmentation/WatershedTables.h"

#include "platform/MemoryBudget.h"
#include "platform/Parallel.h"

#include <algorithm>
#include <atomic>
#include <climits>

namespace {
constexpr std::size_t kSumGroups = 64;
} // namespace

void CWatershedTables::Create(std::int32_t nHighestLabel)
{
    const std::size_t nLabels = std::size_t(nHighestLabel) + 1;
    m_nCount.assign(nLabels, 0);
    m_nParent.assign(nLabels, 0);
    m_fSum.assign(nLabels, 0.0f);
    m_nSlots = BoundarySlotCount(nHighestLabel);
    m_scratch.assign(nLabels, 0);
    m_pairs.Reset();
    m_bTableListed = m_bMergingListed = m_bTableMade = false;
}

// A region that lies within the band that numbered its minimum is summed by that band, across
// threads. The pixels of the others are listed by band, in scan order, and by a group of their
// labels; each group then adds its lists up band after band, so every sum keeps the scan's order.
void CWatershedTables::AddInnerPixels(const CIntPlane& L, const CIntPlane& M, const std::vector<std::int32_t>& firstLabel,
                                      int nBandColumns, std::uint64_t nBytesInUse)
{
    const int w = L.Width(), h = L.Height();
    const std::int32_t* pL = L.data();
    const std::int32_t* pM = M.data();
    const auto addInOrder = [&] {
        for (int x = 1; x <= w - 2; ++x) {
            const std::int32_t* l = pL + std::ptrdiff_t(x) * h;
            const std::int32_t* m = pM + std::ptrdiff_t(x) * h;
            for (int y = 1; y <= h - 2; ++y)
                AddPixel(l[y], m[y]);
        }
    };
    const std::size_t nLabels = m_nCount.size();
    const std::size_t nBands = firstLabel.size() - 1;
    if (ThreadCount() == 1 || nBands < 2 || L.Size() > std::size_t(UINT32_MAX)) {
        addInOrder();
        return;
    }
    // Which regions leave their band, and every region's count: a band adds a run of one label at once.
    std::vector<std::uint8_t> leaves(nLabels, 0);
    std::int32_t* pCount = m_nCount.data();
    std::uint8_t* pLeaves = leaves.data();
    ParallelForChunks(1, w - 1, nBandColumns, [&](int x0, int x1) {
        const std::size_t b = std::size_t((x0 - 1) / nBandColumns);
        const std::int32_t nLow = firstLabel[b], nHigh = firstLabel[b + 1];
        std::int32_t nRunLabel = 0, nRun = 0;
        const auto endRun = [&] {
            if (nRun == 0)
                return;
            if (nRunLabel <= nLow || nRunLabel > nHigh)
                std::atomic_ref<std::uint8_t>(pLeaves[nRunLabel]).store(1, std::memory_order_relaxed);
            std::atomic_ref<std::int32_t>(pCount[nRunLabel]).fetch_add(nRun, std::memory_order_relaxed);
        };
        for (int x = x0; x < x1; ++x) {
            const std::int32_t* l = pL + std::ptrdiff_t(x) * h;
            for (int y = 1; y <= h - 2; ++y) {
                if (l[y] != nRunLabel) {
                    endRun();
                    nRunLabel = l[y], nRun = 0;
                }
                ++nRun;
            }
        }
        endRun();
    });
    std::uint64_t nListed = 0;
    for (std::size_t nLabel = 0; nLabel < nLabels; ++nLabel)
        nListed += pLeaves[nLabel] ? std::uint64_t(pCount[nLabel]) : 0;
    // The lists, with room for their growth.
    if (!FitsMemoryBudget(nBytesInUse + nLabels + 8 * nListed, 1)) {
        std::fill(m_nCount.begin(), m_nCount.end(), 0);
        addInOrder();
        return;
    }
    float* pSum = m_fSum.data();
    std::int32_t* pParent = m_nParent.data();
    const auto groupOf = [&](std::int32_t nLabel) { return std::size_t(std::uint64_t(nLabel) * kSumGroups / nLabels); };
    std::vector<std::vector<std::uint32_t>> lists(nBands * kSumGroups);
    ParallelForChunks(1, w - 1, nBandColumns, [&](int x0, int x1) {
        const std::size_t b = std::size_t((x0 - 1) / nBandColumns);
        std::vector<std::uint32_t>* pLists = lists.data() + b * kSumGroups;
        for (int x = x0; x < x1; ++x) {
            const std::size_t i0 = std::size_t(x) * std::size_t(h);
            for (int y = 1; y <= h - 2; ++y) {
                const std::size_t i = i0 + std::size_t(y);
                const std::int32_t nLabel = pL[i];
                if (pLeaves[nLabel]) {
                    pLists[groupOf(nLabel)].push_back(std::uint32_t(i));
                } else {
                    pParent[nLabel] = -1;
                    pSum[nLabel] += float(pM[i]);
                }
            }
        }
    });
    ParallelForChunks(0, int(kSumGroups), 1, [&](int g0, int g1) {
        for (int g = g0; g < g1; ++g)
            for (std::size_t b = 0; b < nBands; ++b)
                for (const std::uint32_t i : lists[b * kSumGroups + std::size_t(g)]) {
                    const std::int32_t nLabel = pL[i];
                    pParent[nLabel] = -1;
                    pSum[nLabel] += float(pM[i]);
                }
    });
}

std::uint64_t CWatershedTables::BytesFor(std::uint64_t nHighestLabel)
{
    const std::uint64_t nLabels = nHighestLabel + 1;
    return nLabels * (3 * 4 + 4) + (kSlotsPerLabel * nHighestLabel + kSpareSlots + 1) * sizeof(CBoundaryRecord);
}

void CWatershedTables::MakeTable()
{
    if (!m_bTableMade) {
        if (m_nSlots + 1 > m_boundaries.capacity())
            std::vector<CBoundaryRecord>().swap(m_boundaries); // no old and new table at once
        m_boundaries.assign(m_nSlots + 1, CBoundaryRecord{});
        m_bTableMade = true;
    }
    if (m_bTableListed)
        m_pairs.WriteTable(m_boundaries.data(), m_nSlots);
    m_bTableListed = false;
}

void CWatershedTables::ClearBoundaries()
{
    m_bTableListed = m_bMergingListed = false;
    MakeTable();
    std::fill(m_boundaries.begin(), m_boundaries.end(), CBoundaryRecord{});
}

void CWatershedTables::CountBoundaries(const CIntPlane& L, const CFloatPlane& G, std::uint64_t nBytesInUse)
{
    m_bMergingListed = m_pairs.Collect(L, G, m_scratch, m_nSlots, nBytesInUse, m_merging);
    m_bTableListed = m_bMergingListed;
    if (!m_bMergingListed) {
        ClearBoundaries();
        ScanBoundaryPairs(L, G, m_boundaries.data(), m_nSlots);
    }
}

void CWatershedTables::PrepareBoundaries(const CIntPlane& L, std::uint64_t nBytesInUse)
{
    m_pairs.Prepare(L, m_scratch, m_nSlots, nBytesInUse);
}

std::int32_t CWatershedTables::FindRootRegion(std::int32_t p)
{
    // Path halving: only links of non-roots change, so every label keeps its root.
    while (m_nParent[std::size_t(p)] > 0) {
        const std::int32_t q = m_nParent[std::size_t(p)];
        const std::int32_t r = m_nParent[std::size_t(q)];
        if (r <= 0)
            return q;
        m_nParent[std::size_t(p)] = r;
        p = r;
    }
    return p;
}

void CWatershedTables::FindAllRoots()
{
    // Ranges of labels follow the links across threads, reading them only; then every label is
    // linked straight to its root, which keeps the next level's paths short.
    std::int32_t* pParent = m_nParent.data();
    std::int32_t* pRoots = m_scratch.data();
    const std::size_t nLabels = m_nParent.size();
    constexpr std::size_t kLabelsPerChunk = std::size_t(1) << 16;
    const int nChunks = int((nLabels + kLabelsPerChunk - 1) / kLabelsPerChunk);
    const auto forEachRange = [&](auto&& body) {
        ParallelForChunks(0, nChunks, 1, [&](int c0, int c1) {
            body(std::size_t(c0) * kLabelsPerChunk, std::min(nLabels, std::size_t(c1) * kLabelsPerChunk));
        });
    };
    forEachRange([&](std::size_t i0, std::size_t i1) {
        for (std::size_t nLabel = i0; nLabel < i1; ++nLabel) {
            std::int32_t nRoot = std::int32_t(nLabel);
            while (pParent[std::size_t(nRoot)] > 0)
                nRoot = pParent[std::size_t(nRoot)];
            pRoots[nLabel] = nRoot;
        }
    });
    forEachRange([&](std::size_t i0, std::size_t i1) {
        for (std::size_t nLabel = i0; nLabel < i1; ++nLabel)
            if (pParent[nLabel] > 0)
                pParent[nLabel] = pRoots[nLabel];
    });
}

void CWatershedTables::UniteRegions(std::int32_t p, std::int32_t q)
{
    const std::int32_t rp = FindRootRegion(p), rq = FindRootRegion(q);
    if (rp == rq)
        return;
    const std::size_t nLarger = std::size_t(std::max(rp, rq)), nSmaller = std::size_t(std::min(rp, rq));
    m_nParent[nLarger] = std::int32_t(nSmaller);
    m_nCount[nSmaller] += m_nCount[nLarger];
    m_fSum[nSmaller] += m_fSum[nLarger];
}

void CWatershedTables::MergeBoundariesBelow(float t)
{
    const auto merge = [&](const CBoundaryRecord& record) {
        if (record.nCount <= kShortestMergingBoundary)
            return;
        if (FindRootRegion(record.nLarger) == FindRootRegion(record.nSmaller))
            return;
        const float fMean = record.fGradientSum / record.nCount;
        if (fMean < t)
            UniteRegions(record.nLarger, record.nSmaller);
    };
    if (m_bMergingListed) {
        std::for_each(m_merging.begin(), m_merging.end(), merge);
        return;
    }
    MakeTable();
    std::for_each(m_boundaries.begin(), m_boundaries.end(), merge);
}
