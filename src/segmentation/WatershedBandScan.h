#pragma once
// The boundary scan of one level in bands of columns: what ScanBoundaryPairs leaves in the table, with
// the bands' pairs counted across threads into tables of their own and merged in band order.
#include "platform/UninitialisedAllocator.h"
#include "segmentation/Plane.h"
#include "segmentation/WatershedRules.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

class CBandBoundaryScan {
public:
    // Counts every pixel pair of L across a boundary into pSlots (nSlots and the sentinel, written
    // whole), as the plain scan in the pair scan's order would, and lists in `merging` the records
    // of more than kShortestMergingBoundary pairs in slot order.
    template <class List>
    void Count(const CIntPlane& L, const CFloatPlane& G, CBoundaryRecord* pSlots, std::size_t nSlots, List& merging)
    {
        ScanBands(L, G);
        PlaceInBandOrder(pSlots, nSlots);
        SumContinuedRecords(pSlots);
        ListMerging(pSlots, nSlots, merging);
    }

private:
    // A band's records in the order of their first pair, found by their label pair.
    struct CBand {
        std::vector<CBoundaryRecord> records;
        std::vector<std::uint64_t> keys;                   // open addressing on the label pair; 0 empty
        std::vector<std::int32_t> index;                   // the record of each key
        std::vector<std::int32_t> slotOf;                  // a record's slot when an earlier band holds it, else -1
        std::vector<std::pair<std::int32_t, float>> pairs; // each pair's record and gradient, in scan order
        std::vector<std::pair<std::uint32_t, float>> continued; // slot and gradient, in scan order
        std::vector<std::uint64_t> rowKeys;   // while scanning: the upper pair's key last seen in each row
        std::vector<std::int32_t> rowRecords; // and its record
        bool bContinues = false;
        int x0 = 0, x1 = 0;

        std::int32_t FindOrAdd(std::int32_t a, std::int32_t b);
        void Clear(std::size_t nExpected);
    };

    void ScanBands(const CIntPlane& L, const CFloatPlane& G);
    void PlaceInBandOrder(CBoundaryRecord* pSlots, std::size_t nSlots);
    void SumContinuedRecords(CBoundaryRecord* pSlots);
    std::vector<std::size_t> MergingCounts(const CBoundaryRecord* pSlots, std::size_t nSlots) const;
    template <class List>
    void ListMerging(const CBoundaryRecord* pSlots, std::size_t nSlots, List& merging)
    {
        const std::vector<std::size_t> first = MergingCounts(pSlots, nSlots);
        merging.resize(first.back());
        WriteMerging(pSlots, nSlots, first, merging.data());
    }
    void WriteMerging(const CBoundaryRecord* pSlots, std::size_t nSlots, const std::vector<std::size_t>& first,
                      CBoundaryRecord* pMerging) const;

    std::vector<CBand> m_bands;
};
