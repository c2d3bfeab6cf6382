#pragma once
// The region table and the boundary table of one watershed channel pass.
#include "segmentation/WatershedBoundaries.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CWatershedTables {
public:
    // Labels 0..nHighestLabel, all fields 0; 5 x nHighestLabel + 1000 empty boundary slots.
    void Create(std::int32_t nHighestLabel);
    // Bytes that Create(nHighestLabel) allocates, with the per-label scratch of a level.
    static std::uint64_t BytesFor(std::uint64_t nHighestLabel);

    std::int32_t HighestLabel() const { return std::int32_t(m_nCount.size()) - 1; }
    std::size_t BoundarySlots() const { return m_boundaries.size() - 1; } // the last is the sentinel
    const CBoundaryRecord& Boundary(std::size_t nSlot) const { return m_boundaries[nSlot]; }

    // One inner pixel of smoothed value nValue joins region nLabel.
    void AddPixel(std::int32_t nLabel, std::int32_t nValue)
    {
        ++m_nCount[std::size_t(nLabel)];
        m_nParent[std::size_t(nLabel)] = -1;
        m_fSum[std::size_t(nLabel)] += float(nValue);
    }

    void ClearBoundaries();
    // Counts one pixel pair between regions p and q with gradient g; dropped when the probe from
    // slot 5 x max(p, q) runs past the last slot.
    void AddBoundaryPair(std::int32_t p, std::int32_t q, float g)
    {
        AddBoundaryPairTo(m_boundaries.data(), BoundarySlots(), p, q, g);
    }
    // Clears the boundary records and counts every pixel pair of L across a boundary, as
    // AddBoundaryPair in the pair scan's order would. Between calls L may change only by going to
    // the roots of Scratch(). nBytesInUse: the pass's other working memory, for the budget.
    void CountBoundaries(const CIntPlane& L, const CFloatPlane& G, std::uint64_t nBytesInUse)
    {
        m_pairs.Collect(L, G, m_scratch, m_boundaries.data(), BoundarySlots(), nBytesInUse);
    }
    // Joins the roots of p and q: the larger root goes under the smaller, which takes its statistics.
    void UniteRegions(std::int32_t p, std::int32_t q);
    // The root of p (parents followed while positive).
    std::int32_t FindRootRegion(std::int32_t p);
    // Unites the two regions of every record with more than 5 pairs and a mean gradient below t, in
    // slot order.
    void MergeBoundariesBelow(float t);

    std::int32_t Count(std::int32_t nLabel) const { return m_nCount[std::size_t(nLabel)]; }
    std::int32_t Parent(std::int32_t nLabel) const { return m_nParent[std::size_t(nLabel)]; }
    float Sum(std::int32_t nLabel) const { return m_fSum[std::size_t(nLabel)]; }

    // For every label its root, then (after the last level) its region mean.
    std::vector<std::int32_t>& Scratch() { return m_scratch; }

private:
    std::vector<std::int32_t> m_nCount;
    std::vector<std::int32_t> m_nParent;
    std::vector<float> m_fSum;
    std::vector<CBoundaryRecord> m_boundaries;
    std::vector<std::int32_t> m_scratch;
    CBoundaryPairs m_pairs;
};
