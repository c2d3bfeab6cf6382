#pragma once
// The region table and the boundary table of one watershed channel pass.
#include "segmentation/WatershedBandScan.h"
#include "segmentation/WatershedBoundaries.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CWatershedTables {
public:
    // Labels 0..nHighestLabel, all fields 0; BoundarySlotCount(nHighestLabel) empty boundary slots.
    // Keeps the memory of the tables before for the new ones.
    void Create(std::int32_t nHighestLabel);
    // How CountBoundaries counts, from the next Create on (kListedPairs until set).
    void SetBoundaryCounting(EBoundaryCounting counting) { m_counting = counting; }
    // Bytes that the tables for nHighestLabel take at most, with the per-label scratch of a level
    // (the boundary pairs, when listed, are budgeted apart).
    static std::uint64_t BytesFor(std::uint64_t nHighestLabel);

    std::int32_t HighestLabel() const { return std::int32_t(m_nCount.size()) - 1; }
    std::size_t BoundarySlots() const { return m_nSlots; }
    const CBoundaryRecord& Boundary(std::size_t nSlot)
    {
        MakeTable();
        return m_boundaries[nSlot];
    }

    // One inner pixel of smoothed value nValue joins region nLabel.
    void AddPixel(std::int32_t nLabel, std::int32_t nValue)
    {
        ++m_nCount[std::size_t(nLabel)];
        m_nParent[std::size_t(nLabel)] = -1;
        m_fSum[std::size_t(nLabel)] += float(nValue);
    }

    // AddPixel for every inner pixel of L with its value in M, in scan order, on tables just made.
    void AddInnerPixels(const CIntPlane& L, const CIntPlane& M);

    void ClearBoundaries();
    // Counts one pixel pair between regions p and q with gradient g; dropped when the probe from
    // slot 5 x max(p, q) runs past the last slot.
    void AddBoundaryPair(std::int32_t p, std::int32_t q, float g)
    {
        MakeTable();
        m_bMergingListed = false;
        AddBoundaryPairTo(m_boundaries.data(), BoundarySlots(), p, q, g);
    }
    // Clears the boundary records and counts every pixel pair of L across a boundary, as
    // AddBoundaryPair in the pair scan's order would. Between calls L may change only by going to
    // the roots of Scratch().
    void CountBoundaries(const CIntPlane& L, const CFloatPlane& G);
    // What of the next CountBoundaries needs no gradients, so that it can run beside their making.
    // L and the roots in Scratch() must be those the next CountBoundaries gets. Only the first call
    // after Create reads L: later ones may run while L is still being rewritten with the roots.
    void PrepareBoundaries(const CIntPlane& L);
    // Joins the roots of p and q: the larger root goes under the smaller, which takes its statistics.
    void UniteRegions(std::int32_t p, std::int32_t q);
    // The root of p (parents followed while positive).
    std::int32_t FindRootRegion(std::int32_t p);
    // Every label's root into Scratch(), and every other label linked straight to its root.
    void FindAllRoots();
    // Unites the two regions of every record with more than 5 pairs and a mean gradient below t, in
    // slot order.
    void MergeBoundariesBelow(float t);

    std::int32_t Count(std::int32_t nLabel) const { return m_nCount[std::size_t(nLabel)]; }
    std::int32_t Parent(std::int32_t nLabel) const { return m_nParent[std::size_t(nLabel)]; }
    float Sum(std::int32_t nLabel) const { return m_fSum[std::size_t(nLabel)]; }

    // For every label its root, then (after the last level) its region mean.
    std::vector<std::int32_t>& Scratch() { return m_scratch; }
    // The diffusion's columns, kept from level to level and pass to pass.
    std::vector<std::int32_t>& DiffusionScratch() { return m_diffusionScratch; }

private:
    // When the boundary pairs are listed, the table is made only when it is looked at: merging needs
    // only the records long enough to merge.
    void MakeTable();

    EBoundaryCounting m_counting = EBoundaryCounting::kListedPairs;
    std::vector<std::int32_t> m_nCount;
    std::vector<std::int32_t> m_nParent;
    std::vector<float> m_fSum;
    std::size_t m_nSlots = 0;
    std::vector<CBoundaryRecord> m_boundaries; // m_nSlots and the empty sentinel, once made
    std::vector<std::int32_t> m_scratch;
    std::vector<std::int32_t> m_diffusionScratch;
    CBoundaryPairs m_pairs;
    CBandBoundaryScan m_bandScan;
    // While the inner pixels are added: each label's sum, and the sum of its values' magnitudes.
    struct CIntegerSum {
        std::int64_t nSum = 0, nMagnitude = 0;
    };
    std::vector<CIntegerSum> m_totals;
    CList<CBoundaryRecord> m_merging; // the records that may merge, in slot order
    bool m_bMergingListed = false;    // m_merging holds them, else the table does
    bool m_bTableListed = false;      // the table is still to be written from m_pairs
    bool m_bTableMade = false;
};
