#include "segmentation/WatershedTables.h"

#include "platform/MemoryBudget.h"
#include "platform/Parallel.h"

#include <algorithm>
#include <atomic>
#include <climits>

namespace {
constexpr std::size_t kLabelsPerRange = std::size_t(1) << 16;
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

// A region's sum is a float sum in scan order. While the magnitudes of its values add up to less
// than 2^24, every partial sum is an integer that a float holds exactly, so any order gives it:
// bands of columns add counts and sums up as integers across threads. Only the regions past that
// (each of at least 2^24 / 1021 pixels, so few) are summed again, in scan order.
void CWatershedTables::AddInnerPixels(const CIntPlane& L, const CIntPlane& M)
{
    const int w = L.Width(), h = L.Height();
    const std::int32_t* pL = L.data();
    const std::int32_t* pM = M.data();
    const std::size_t nLabels = m_nCount.size();
    m_totals.assign(nLabels, CIntegerSum{});
    CIntegerSum* pTotals = m_totals.data();
    std::int32_t* pCount = m_nCount.data();
    // A band adds a run of one label at once.
    ForEachRowBand(1, w - 1, h, CNullProgress(), [&](int x0, int x1) {
        std::int32_t nRunLabel = 0, nRun = 0;
        CIntegerSum run;
        const auto endRun = [&] {
            if (nRun == 0)
                return;
            std::atomic_ref<std::int32_t>(pCount[nRunLabel]).fetch_add(nRun, std::memory_order_relaxed);
            std::atomic_ref<std::int64_t>(pTotals[nRunLabel].nSum).fetch_add(run.nSum, std::memory_order_relaxed);
            std::atomic_ref<std::int64_t>(pTotals[nRunLabel].nMagnitude)
                .fetch_add(run.nMagnitude, std::memory_order_relaxed);
        };
        for (int x = x0; x < x1; ++x) {
            const std::int32_t* l = pL + std::ptrdiff_t(x) * h;
            const std::int32_t* m = pM + std::ptrdiff_t(x) * h;
            for (int y = 1; y <= h - 2; ++y) {
                if (l[y] != nRunLabel) {
                    endRun();
                    nRunLabel = l[y], nRun = 0, run = CIntegerSum{};
                }
                ++nRun;
                run.nSum += m[y];
                run.nMagnitude += m[y] < 0 ? -std::int64_t(m[y]) : m[y];
            }
        }
        endRun();
    });
    constexpr std::int64_t kExactInFloat = std::int64_t(1) << 24;
    std::atomic<bool> bLarge{false};
    float* pSum = m_fSum.data();
    std::int32_t* pParent = m_nParent.data();
    ForEachRange(nLabels, kLabelsPerRange, [&](std::size_t i0, std::size_t i1) {
        for (std::size_t nLabel = i0; nLabel < i1; ++nLabel) {
            if (pCount[nLabel] == 0)
                continue;
            pParent[nLabel] = -1;
            if (pTotals[nLabel].nMagnitude < kExactInFloat)
                pSum[nLabel] = float(pTotals[nLabel].nSum);
            else
                bLarge.store(true, std::memory_order_relaxed);
        }
    });
    if (!bLarge.load())
        return;
    for (int x = 1; x <= w - 2; ++x) {
        const std::int32_t* l = pL + std::ptrdiff_t(x) * h;
        const std::int32_t* m = pM + std::ptrdiff_t(x) * h;
        for (int y = 1; y <= h - 2; ++y)
            if (pTotals[l[y]].nMagnitude >= kExactInFloat)
                pSum[l[y]] += float(m[y]);
    }
}

std::uint64_t CWatershedTables::BytesFor(std::uint64_t nHighestLabel)
{
    const std::uint64_t nLabels = nHighestLabel + 1;
    // Count, parent, sum, the roots in Scratch() and the integer sums; the slots and their sentinel.
    constexpr std::uint64_t kBytesPerLabel =
        2 * sizeof(std::int32_t) + sizeof(float) + sizeof(std::int32_t) + sizeof(CIntegerSum);
    return nLabels * kBytesPerLabel + (BoundarySlotCount(std::int32_t(nHighestLabel)) + 1) * sizeof(CBoundaryRecord);
}

// Brings the slot table up to date: allocates it on first use after Create, and writes out the
// listed records if they are still pending. Further calls change nothing until the next count.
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
    // Dropped before MakeTable, which would otherwise write out records that are wiped at once.
    m_bTableListed = m_bMergingListed = false;
    MakeTable();
    std::fill(m_boundaries.begin(), m_boundaries.end(), CBoundaryRecord{});
}

void CWatershedTables::CountBoundaries(const CIntPlane& L, const CFloatPlane& G)
{
    if (m_counting == EBoundaryCounting::kScanEachLevel) {
        ClearBoundaries();
        ScanBoundaryPairs(L, G, m_boundaries.data(), m_nSlots);
        return;
    }
    if (m_counting == EBoundaryCounting::kScanInBands) {
        m_bTableListed = false;
        MakeTable();
        m_bandScan.Count(L, G, m_boundaries.data(), m_nSlots, m_merging);
        m_bMergingListed = true;
        return;
    }
    m_pairs.Collect(L, G, m_scratch, m_nSlots, m_merging);
    m_bMergingListed = m_bTableListed = true;
}

void CWatershedTables::PrepareBoundaries(const CIntPlane& L)
{
    if (m_counting == EBoundaryCounting::kListedPairs)
        m_pairs.Prepare(L, m_scratch, m_nSlots);
}

std::int32_t CWatershedTables::FindRootRegion(std::int32_t p)
{
    // Path halving: only links of non-roots change, so every label keeps its root.
    while (m_nParent[std::size_t(p)] > 0) {
        // With links 9 to 7 to 4 to 2, a search from 9 relinks 9 to 4, goes on from 4 and returns
        // 2.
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
    ForEachRange(nLabels, kLabelsPerRange, [&](std::size_t i0, std::size_t i1) {
        for (std::size_t nLabel = i0; nLabel < i1; ++nLabel) {
            std::int32_t nRoot = std::int32_t(nLabel);
            while (pParent[std::size_t(nRoot)] > 0)
                nRoot = pParent[std::size_t(nRoot)];
            pRoots[nLabel] = nRoot;
        }
    });
    ForEachRange(nLabels, kLabelsPerRange, [&](std::size_t i0, std::size_t i1) {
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
    // The smaller root always wins, so links lead to ever smaller labels and can form no cycle.
    // Count and sum are current only at the root; the absorbed label keeps its old ones.
    const std::size_t nLarger = std::size_t(std::max(rp, rq)), nSmaller = std::size_t(std::min(rp, rq));
    m_nParent[nLarger] = std::int32_t(nSmaller);
    m_nCount[nSmaller] += m_nCount[nLarger];
    m_fSum[nSmaller] += m_fSum[nLarger];
}

void CWatershedTables::MergeBoundariesBelow(float t)
{
    const auto merge = [&](const CBoundaryRecord& record) {
        // This also passes over empty slots, so the division below never meets a zero count.
        if (record.nCount <= kShortestMergingBoundary)
            return;
        if (FindRootRegion(record.nLarger) == FindRootRegion(record.nSmaller))
            return;
        // The mean is the one counted for this level and is not updated as regions merge: 8 pairs
        // with sum 20 give 2.5, which merges at t = 3 but not at t = 2.5.
        const float fMean = record.fGradientSum / record.nCount;
        if (fMean < t)
            UniteRegions(record.nLarger, record.nSmaller);
    };
    // The list holds the long enough records in slot order, so it gives the same merges, and the
    // same order of float additions, as walking the table.
    if (m_bMergingListed) {
        std::for_each(m_merging.begin(), m_merging.end(), merge);
        return;
    }
    MakeTable();
    std::for_each(m_boundaries.begin(), m_boundaries.end(), merge);
}
