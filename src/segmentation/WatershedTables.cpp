#include "segmentation/WatershedTables.h"

#include <algorithm>

namespace {
constexpr std::size_t kSlotsPerLabel = 5;
constexpr std::size_t kSpareSlots = 1000;
} // namespace

void CWatershedTables::Create(std::int32_t nHighestLabel)
{
    const std::size_t nLabels = std::size_t(nHighestLabel) + 1;
    m_nCount.assign(nLabels, 0);
    m_nParent.assign(nLabels, 0);
    m_fSum.assign(nLabels, 0.0f);
    m_nSlots = kSlotsPerLabel * std::size_t(nHighestLabel) + kSpareSlots;
    m_scratch.assign(nLabels, 0);
    m_pairs.Reset();
    m_bTableListed = m_bMergingListed = m_bTableMade = false;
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
