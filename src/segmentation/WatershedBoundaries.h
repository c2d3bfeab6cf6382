#pragma once
// The boundary table's records, its probe, and the pixel pairs across region boundaries that a
// watershed pass keeps from one merge level to the next.
#include "platform/UninitialisedAllocator.h"
#include "segmentation/Plane.h"
#include "segmentation/WatershedRules.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// The long lists of the boundary pairs are written in full right after they grow, by loops across
// threads.
template <class T>
using CList = std::vector<T, CUninitialisedAllocator<T>>;

// The first slot from 5 a on that is empty or holds (a, b). The table ends with an empty sentinel
// slot, whose index the probe returns when it runs past the last real slot.
inline std::size_t ProbeBoundarySlot(const CBoundaryRecord* pSlots, std::int32_t a, std::int32_t b)
{
    std::size_t nSlot = HomeSlot(a);
    while (pSlots[nSlot].nCount != 0 && !(pSlots[nSlot].nLarger == a && pSlots[nSlot].nSmaller == b))
        ++nSlot;
    return nSlot;
}

// Counts one pair of regions p and q with gradient g in a table of nSlots slots and its sentinel;
// the pair is dropped when the probe runs past the last slot.
void AddBoundaryPairTo(CBoundaryRecord* pSlots, std::size_t nSlots, std::int32_t p, std::int32_t q, float g);
// Counts every pixel pair of L across a boundary into the (cleared) table, in the pair scan's order.
void ScanBoundaryPairs(const CIntPlane& L, const CFloatPlane& G, CBoundaryRecord* pSlots, std::size_t nSlots);

// How a pass counts its boundaries at every level (chosen by the command, WatershedBoundaryCounting).
enum class EBoundaryCounting {
    kListedPairs,   // the pairs listed at the first level, and only those still on a boundary revisited
    kScanEachLevel, // every pair of L scanned into the table at every level, in the least memory
    kScanInBands,   // the same scan in bands of columns across threads, merged in band order
};

// Every level counts the pixel pairs (x, y)-(x - 1, y) and (x, y)-(x, y - 1), x = 1..w-1, y = 1..h-1,
// in scan order, whose labels differ. Labels only ever merge, so a pair whose labels became equal
// stays so: the pairs are listed once, each with the record (label pair) it counts for, and later
// levels visit only those still on a boundary. Records are kept in the order of their first pair,
// the order in which the plain scan creates them, and take their slots in that order, each the first
// free one from 5 x (larger label) on, as the probe of the plain scan would find it.
class CBoundaryPairs {
public:
    // Forgets the pairs of an earlier pass (keeping the memory for the next).
    void Reset();

    // The most bytes the lists of a w x h plane with up to nHighestLabel labels can take: a pair
    // for every two cells side by side, and a record for each. nullopt on overflow.
    static std::optional<std::uint64_t> MostBytes(int nWidth, int nHeight, std::uint64_t nHighestLabel);

    // The boundary records of this level: what ScanBoundaryPairs over L with gradients G would leave
    // in a table of nSlots slots. Later calls need L changed only by every label going to
    // roots[label]. Leaves in `merging` the records of more than kShortestMergingBoundary pairs, in
    // slot order.
    void Collect(const CIntPlane& L, const CFloatPlane& G, const std::vector<std::int32_t>& roots, std::size_t nSlots,
                 CList<CBoundaryRecord>& merging);
    // What of the next Collect needs no gradients: the records, their counts and their slots.
    // It may run while G is still being computed; Collect then only adds the gradients up. L is
    // read only while the pairs are listed, by the first call after Reset.
    void Prepare(const CIntPlane& L, const std::vector<std::int32_t>& roots, std::size_t nSlots);
    // Writes the whole table (pSlots) of the last Collect.
    void WriteTable(CBoundaryRecord* pSlots, std::size_t nSlots);

private:
    void ReserveLists(const CIntPlane& L, std::size_t nLabels, std::size_t nSlots);
    class CBandRecords;
    struct CLabelBands {
        std::vector<std::int32_t> first, last; // the first and last band that holds a pair of a label
    };
    void ListPairs(const CIntPlane& L, std::size_t nLabels);
    void ListBandPairs(const CIntPlane& L, std::vector<CBandRecords>& bands, CLabelBands& labelBands);
    std::vector<std::int32_t> NumberBandRecords(std::vector<CBandRecords>& bands, const CLabelBands& labelBands);
    void GatherRecords(std::vector<CBandRecords>& bands, const std::vector<std::int32_t>& firstNew);
    void RegroupRecords(const std::vector<std::int32_t>& roots);
    std::vector<std::size_t> MarkChangedRecords(const std::vector<std::int32_t>& roots);
    void JoinRecords(std::vector<std::vector<std::int32_t>>& joined, std::vector<std::size_t>& joinedInChunk);
    void MoveKeptRecords(std::vector<std::size_t>& firstNumber, const std::vector<std::vector<std::int32_t>>& joined,
                         const std::vector<std::size_t>& joinedInChunk);
    void RenumberListedPairs(bool bRenumber);
    void SumListedPairs(const CFloatPlane& G);
    void PlaceRecords(std::size_t nSlots);
    std::vector<std::int32_t> CutLabelGroups();
    void PlaceLabelGroups(std::size_t nSlots, const std::vector<std::int32_t>& firstLabels);

    bool m_bListed = false;   // the pairs of this pass are listed
    bool m_bPrepared = false; // Prepare ran for the next Collect
    // The pairs in scan order, in bands of kPairBandColumns columns: band k holds m_bandBegin[k] to
    // m_bandEnd[k], and pairs that leave a boundary are dropped within their band.
    CList<std::uint32_t> m_pairs; // cell x * h + y, shifted left, | 1 for the upper neighbour
    // The record each pair counts for, with the top bit set when the record has pairs in more than
    // one band: those pairs are also listed in m_apart, by band and range of records, and counted
    // after the others.
    CList<std::uint32_t> m_pairRecord;
    std::vector<std::size_t> m_bandBegin, m_bandEnd;
    std::vector<std::vector<std::uint32_t>> m_apart;
    // Records, in the order of their first pair, with the first and last bands of their pairs.
    struct CSpan {
        std::int32_t nFirst, nLast;
    };
    CList<std::int32_t> m_larger, m_smaller;
    CList<std::int32_t> m_count;
    CList<float> m_sum;
    CList<CSpan> m_span;
    CList<std::int32_t> m_largerNext, m_smallerNext, m_countNext; // regrouped into, then swapped
    CList<CSpan> m_spanNext;
    CList<std::int32_t> m_change; // while regrouping: how a record changes at the next level
    // After regrouping: the record's new index, with the top bit as in m_pairRecord; all ones when
    // its labels became one region.
    CList<std::uint32_t> m_next;
    std::vector<std::uint8_t> m_labelMoved;   // while regrouping: a moved record now has this larger label
    std::vector<std::uint64_t> m_slotUsed;    // while placing: a bit a slot
    std::vector<std::int32_t> m_labelRecords; // while placing: the records of each larger label
    std::vector<std::pair<std::size_t, std::int32_t>> m_mergingSlots; // slot and record
};
