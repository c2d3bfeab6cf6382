#include "segmentation/WatershedBandScan.h"

#include "platform/Parallel.h"

#include <algorithm>

namespace {
// Eight home slots from 8 a on, by the low bits of b: labels are numbered in column order, so the
// labels of a band, and their slots, stay close together.
std::size_t HomeOfKey(std::uint64_t nKey, std::size_t nMask)
{
    return std::size_t(((nKey >> 32) << 3) + (nKey & 7)) & nMask;
}

// The first slot from a's home on that is empty or holds (a, b); the sentinel's index past the last.
std::size_t Probe(const CBoundaryRecord* pSlots, std::int32_t a, std::int32_t b)
{
    std::size_t nSlot = HomeSlot(a);
    while (pSlots[nSlot].nCount != 0 && !(pSlots[nSlot].nLarger == a && pSlots[nSlot].nSmaller == b))
        ++nSlot;
    return nSlot;
}

constexpr std::size_t kSlotsPerRange = std::size_t(1) << 16;

// take(a, b, g, side, y) for every pixel pair of columns x0..x1-1 across a boundary, in scan order: the
// pair with the left neighbour (side 0), then the one with the upper neighbour (side 1).
template <class Take>
void ForEachPairOfBand(const CIntPlane& L, const CFloatPlane& G, int x0, int x1, Take&& take)
{
    const int h = L.Height();
    for (int x = x0; x < x1; ++x) {
        const std::int32_t* pLeft = L.Column(x - 1);
        const std::int32_t* l = L.Column(x);
        const float* g = G.Column(x);
        for (int y = 1; y < h; ++y) {
            if (l[y] != pLeft[y])
                take(std::max(l[y], pLeft[y]), std::min(l[y], pLeft[y]), g[y], 0, y);
            if (l[y] != l[y - 1])
                take(std::max(l[y], l[y - 1]), std::min(l[y], l[y - 1]), g[y], 1, y);
        }
    }
}
} // namespace

void CBandBoundaryScan::CBand::Clear(std::size_t nExpected)
{
    records.clear();
    std::size_t nSize = 1024;
    while (nSize < 2 * nExpected)
        nSize *= 2;
    keys.assign(nSize, 0);
    index.resize(nSize);
}

std::int32_t CBandBoundaryScan::CBand::FindOrAdd(std::int32_t a, std::int32_t b)
{
    const std::uint64_t nKey = LabelPairKey(a, b);
    std::size_t nMask = keys.size() - 1;
    std::size_t i = HomeOfKey(nKey, nMask);
    for (; keys[i] != 0; i = (i + 1) & nMask)
        if (keys[i] == nKey)
            return index[i];
    const std::int32_t j = std::int32_t(records.size());
    records.push_back(CBoundaryRecord{a, b, 0, 0.0f});
    keys[i] = nKey, index[i] = j;
    if (2 * records.size() > nMask) {
        // Twice the room, the records put back in order.
        keys.assign(2 * keys.size(), 0);
        index.resize(keys.size());
        nMask = keys.size() - 1;
        for (std::size_t r = 0; r < records.size(); ++r) {
            const std::uint64_t nOld = LabelPairKey(records[r].nLarger, records[r].nSmaller);
            std::size_t k = HomeOfKey(nOld, nMask);
            while (keys[k] != 0)
                k = (k + 1) & nMask;
            keys[k] = nOld, index[k] = std::int32_t(r);
        }
    }
    return j;
}

// Each band counts and sums its own pairs from 0, in scan order, and lists them with their records.
// The pairs with the left neighbour repeat their label pair down a boundary, those with the upper
// neighbour along one: the last record down the column, and the last of each row, are tried first.
void CBandBoundaryScan::ScanBands(const CIntPlane& L, const CFloatPlane& G)
{
    const int w = L.Width(), h = L.Height();
    const std::size_t nColumns = std::size_t(std::max(0, w - 1));
    const std::size_t nBandColumns = std::size_t(RowsPerChunk(h));
    m_bands.resize(RangeCount(nColumns, nBandColumns));
    ForEachIndexedRange(nColumns, nBandColumns, [&](std::size_t k, std::size_t i0, std::size_t i1) {
        CBand& band = m_bands[k];
        band.x0 = int(i0) + 1, band.x1 = int(i1) + 1;
        band.Clear(band.records.size());
        band.pairs.clear();
        band.rowKeys.assign(std::size_t(h), 0); // never a key
        band.rowRecords.resize(std::size_t(h));
        std::uint64_t nLastKey = 0;
        std::int32_t nLastRecord = 0;
        ForEachPairOfBand(L, G, band.x0, band.x1, [&](std::int32_t a, std::int32_t b, float g, int nSide, int y) {
            const std::uint64_t nKey = LabelPairKey(a, b);
            std::uint64_t& nCachedKey = nSide == 0 ? nLastKey : band.rowKeys[std::size_t(y)];
            std::int32_t& nCachedRecord = nSide == 0 ? nLastRecord : band.rowRecords[std::size_t(y)];
            if (nKey != nCachedKey) {
                nCachedKey = nKey;
                nCachedRecord = band.FindOrAdd(a, b);
            }
            CBoundaryRecord& record = band.records[std::size_t(nCachedRecord)];
            ++record.nCount;
            record.fGradientSum += g;
            band.pairs.emplace_back(nCachedRecord, g);
        });
    });
}

// Band after band, each record in order of its first pair takes the slot the plain probe gives it:
// a new one takes its band's count and sum; one an earlier band holds adds its count, and its
// gradients are added later, pair by pair.
void CBandBoundaryScan::PlaceInBandOrder(CBoundaryRecord* pSlots, std::size_t nSlots)
{
    ForEachRange(nSlots + 1, kSlotsPerRange,
                 [&](std::size_t i0, std::size_t i1) { std::fill(pSlots + i0, pSlots + i1, CBoundaryRecord{}); });
    for (CBand& band : m_bands) {
        band.slotOf.assign(band.records.size(), -1);
        band.bContinues = false;
        for (std::size_t j = 0; j < band.records.size(); ++j) {
            const CBoundaryRecord& record = band.records[j];
            const std::size_t nSlot = Probe(pSlots, record.nLarger, record.nSmaller);
            if (nSlot >= nSlots)
                continue; // past the last slot: dropped for this level
            if (pSlots[nSlot].nCount == 0) {
                pSlots[nSlot] = record;
                continue;
            }
            pSlots[nSlot].nCount += record.nCount;
            band.slotOf[j] = std::int32_t(nSlot);
            band.bContinues = true;
        }
    }
}

// The gradients of records an earlier band holds, listed by the bands across threads and added to
// their sums band after band, so that every sum keeps the order of the scan.
void CBandBoundaryScan::SumContinuedRecords(CBoundaryRecord* pSlots)
{
    ParallelForChunks(0, int(m_bands.size()), 1, [&](int k0, int k1) {
        for (int k = k0; k < k1; ++k) {
            CBand& band = m_bands[std::size_t(k)];
            band.continued.clear();
            if (!band.bContinues)
                continue;
            for (const auto& [nRecord, g] : band.pairs)
                if (const std::int32_t nSlot = band.slotOf[std::size_t(nRecord)]; nSlot >= 0)
                    band.continued.emplace_back(std::uint32_t(nSlot), g);
        }
    });
    for (const CBand& band : m_bands)
        for (const auto& [nSlot, g] : band.continued)
            pSlots[nSlot].fGradientSum += g;
}

std::vector<std::size_t> CBandBoundaryScan::MergingCounts(const CBoundaryRecord* pSlots, std::size_t nSlots) const
{
    std::vector<std::size_t> first{0}; // of each range of slots, in the list
    ReduceInOrder(
        nSlots, kSlotsPerRange,
        [&](std::size_t, std::size_t i0, std::size_t i1) {
            std::size_t n = 0;
            for (std::size_t i = i0; i < i1; ++i)
                n += pSlots[i].nCount > kShortestMergingBoundary;
            return n;
        },
        [&](std::size_t n) { first.push_back(first.back() + n); });
    return first;
}

void CBandBoundaryScan::WriteMerging(const CBoundaryRecord* pSlots, std::size_t nSlots,
                                     const std::vector<std::size_t>& first, CBoundaryRecord* pMerging) const
{
    ForEachIndexedRange(nSlots, kSlotsPerRange, [&](std::size_t k, std::size_t i0, std::size_t i1) {
        CBoundaryRecord* pOut = pMerging + first[k];
        for (std::size_t i = i0; i < i1; ++i)
            if (pSlots[i].nCount > kShortestMergingBoundary)
                *pOut++ = pSlots[i];
    });
}
