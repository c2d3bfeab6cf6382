// The boundary records' probe and plain scan, and the listed boundary pairs of the first level:
// the pairs listed with their records, their gradients summed in scan order at every level.
#include "segmentation/WatershedBoundaries.h"

#include "platform/MemoryBudget.h"
#include "platform/Parallel.h"
#include "segmentation/WatershedBoundaryParts.h"

#include <algorithm>
#include <atomic>
#include <climits>

using namespace boundary_pairs;

namespace {
constexpr std::uint32_t kUpperNeighbour = 1;
// A listed pair: its cell, its record and its place in a band's list of pairs counted apart.
constexpr std::uint64_t kBytesPerPair = 3 * sizeof(std::uint32_t);
// A record, at worst one a pair: fourteen arrays of 4 bytes (five of them to regroup into, one to
// place it by), and while the bands list the pairs or the records are looked up, a band's copy (five
// arrays) and four slots of its table (a key and an index).
constexpr std::uint64_t kBytesPerRecord =
    14 * sizeof(std::int32_t) + 5 * sizeof(std::int32_t) + 4 * (sizeof(std::uint64_t) + sizeof(std::int32_t));
// The list of merging records, slot and record, and their copies (records of more than
// kShortestMergingBoundary pairs: at most a share of the pairs).
constexpr std::uint64_t kBytesPerMergingShare =
    (sizeof(std::pair<std::size_t, std::int32_t>) + sizeof(CBoundaryRecord)) / kShortestMergingBoundary;
constexpr std::uint64_t kBytesPerListedPair = kBytesPerPair + kBytesPerRecord + kBytesPerMergingShare;
// Per label: whether it moved, its first and last bands, and its records when they are placed.
constexpr std::uint64_t kBytesPerLabel = sizeof(std::uint8_t) + 2 * sizeof(std::int32_t) + sizeof(std::int32_t);
// Pairs are kept in bands of columns, which count their pairs across threads; a record whose pairs
// lie in more than one band is counted afterwards, band by band, so that its gradient sum keeps the
// order of the scan.
constexpr int kPairBandColumns = 64;
constexpr std::size_t kApartGroups = 64; // ranges of records whose pairs counted apart go together

// A pixel pair across a boundary: (cell << 1) | 1 for the upper neighbour, 0 for the left one, and
// the labels of the cell and of its neighbour.
struct CPairOfColumn {
    std::uint32_t nPair;
    std::int32_t p, q;
};

// Calls take(x, pairs, n) for every column x = x0..x1-1 (within 1..w-1) with its pairs across a
// boundary, in scan order. The pairs are gathered without branches, so that finding them costs no
// mispredictions.
template <class F>
void ForEachBoundaryColumn(const CIntPlane& L, int x0, int x1, F&& take)
{
    const int w = L.Width(), h = L.Height();
    std::vector<CPairOfColumn> pairs(2 * std::size_t(h) + 2);
    for (int x = std::max(1, x0); x < std::min(w, x1); ++x) {
        const std::int32_t* pLeft = L.Column(x - 1);
        const std::int32_t* l = L.Column(x);
        const std::uint32_t nColumn = std::uint32_t(x) * std::uint32_t(h);
        std::size_t n = 0;
        for (int y = 1; y < h; ++y) {
            const std::uint32_t nCell = (nColumn + std::uint32_t(y)) << 1;
            pairs[n] = CPairOfColumn{nCell, l[y], pLeft[y]};
            n += l[y] != pLeft[y];
            pairs[n] = CPairOfColumn{nCell | kUpperNeighbour, l[y], l[y - 1]};
            n += l[y] != l[y - 1];
        }
        take(x, pairs.data(), n);
    }
}

template <class F>
void ForEachBoundaryColumn(const CIntPlane& L, F&& take)
{
    ForEachBoundaryColumn(L, 1, L.Width(), take);
}

int PairBandCount(const CIntPlane& L) { return (std::max(1, L.Width()) - 1) / kPairBandColumns + 1; }

void LowerTo(std::int32_t& n, std::int32_t v)
{
    std::atomic_ref<std::int32_t> ref(n);
    std::int32_t nOld = ref.load(std::memory_order_relaxed);
    while (v < nOld && !ref.compare_exchange_weak(nOld, v, std::memory_order_relaxed)) {}
}

void RaiseTo(std::int32_t& n, std::int32_t v)
{
    std::atomic_ref<std::int32_t> ref(n);
    std::int32_t nOld = ref.load(std::memory_order_relaxed);
    while (v > nOld && !ref.compare_exchange_weak(nOld, v, std::memory_order_relaxed)) {}
}

// Empties the vector and gives it room for n, never holding an old and a new block at once.
template <class Vector>
void ClearWithRoom(Vector& v, std::size_t n)
{
    if (v.capacity() < n)
        Vector().swap(v);
    v.clear();
    v.reserve(n);
}
} // namespace

void AddBoundaryPairTo(CBoundaryRecord* pSlots, std::size_t nSlots, std::int32_t p, std::int32_t q, float g)
{
    const std::int32_t a = std::max(p, q), b = std::min(p, q);
    const std::size_t nSlot = ProbeBoundarySlot(pSlots, a, b);
    if (nSlot >= nSlots)
        return;
    CBoundaryRecord& record = pSlots[nSlot];
    // An empty slot is all zeros, and 0.0f + g is g, so a new record needs no case of its own.
    record.nLarger = a, record.nSmaller = b;
    ++record.nCount;
    record.fGradientSum += g;
}

void CBoundaryPairs::Reset()
{
    m_bListed = false;
    m_bPrepared = false;
}

void ScanBoundaryPairs(const CIntPlane& L, const CFloatPlane& G, CBoundaryRecord* pSlots, std::size_t nSlots)
{
    const float* pG = G.data();
    ForEachBoundaryColumn(L, [&](int, const CPairOfColumn* pPairs, std::size_t n) {
        for (std::size_t e = 0; e < n; ++e)
            AddBoundaryPairTo(pSlots, nSlots, pPairs[e].p, pPairs[e].q, pG[pPairs[e].nPair >> 1]);
    });
}

void CBoundaryPairs::Prepare(const CIntPlane& L, const std::vector<std::int32_t>& roots, std::size_t nSlots)
{
    if (m_bPrepared)
        return;
    m_bPrepared = true;
    if (!m_bListed) {
        ReserveLists(L, roots.size(), nSlots);
        ListPairs(L, roots.size());
        m_bListed = true;
    } else {
        RegroupRecords(roots);
        RenumberListedPairs(true);
    }
    PlaceRecords(nSlots);
}

void CBoundaryPairs::Collect(const CIntPlane& L, const CFloatPlane& G, const std::vector<std::int32_t>& roots,
                             std::size_t nSlots, CList<CBoundaryRecord>& merging)
{
    Prepare(L, roots, nSlots);
    m_bPrepared = false;
    SumListedPairs(G);
    merging.resize(m_mergingSlots.size());
    ForEachRange(merging.size(), kRecordsPerChunk, [&](std::size_t i0, std::size_t i1) {
        for (std::size_t i = i0; i < i1; ++i) {
            const std::size_t r = std::size_t(m_mergingSlots[i].second);
            merging[i] = CBoundaryRecord{m_larger[r], m_smaller[r], m_count[r], m_sum[r]};
        }
    });
}

// Each record, in order, in the first free slot from its home on, as the scan's probe finds it.
void CBoundaryPairs::WriteTable(CBoundaryRecord* pSlots, std::size_t nSlots)
{
    std::fill(pSlots, pSlots + nSlots + 1, CBoundaryRecord{});
    for (std::size_t r = 0; r < m_larger.size(); ++r)
        if (const std::size_t nSlot = ProbeBoundarySlot(pSlots, m_larger[r], m_smaller[r]); nSlot < nSlots)
            pSlots[nSlot] = CBoundaryRecord{m_larger[r], m_smaller[r], m_count[r], m_sum[r]};
}

std::optional<std::uint64_t> CBoundaryPairs::MostBytes(int nWidth, int nHeight, std::uint64_t nHighestLabel)
{
    const std::uint64_t nPairs = 2 * std::uint64_t(std::max(0, nWidth - 1)) * std::uint64_t(std::max(0, nHeight - 1));
    const std::uint64_t nWords = BoundarySlotCount(std::int32_t(nHighestLabel)) / 64 + 1;
    const std::optional<std::uint64_t> nPairBytes = CheckedMul(nPairs, kBytesPerListedPair);
    if (!nPairBytes)
        return std::nullopt;
    return *nPairBytes + (nHighestLabel + 1) * kBytesPerLabel + nWords * sizeof(std::uint64_t);
}

// Room for every pair and, at worst, a record for each.
void CBoundaryPairs::ReserveLists(const CIntPlane& L, std::size_t nLabels, std::size_t nSlots)
{
    // Each band counts its pairs, and the bands then take their places in the list.
    const int nBands = PairBandCount(L);
    m_bandBegin.assign(std::size_t(nBands), 0);
    m_bandEnd.assign(std::size_t(nBands), 0);
    ParallelForChunks(0, nBands, 1, [&](int k0, int k1) {
        for (int k = k0; k < k1; ++k) {
            std::size_t nBandPairs = 0;
            ForEachBoundaryColumn(L, k * kPairBandColumns, (k + 1) * kPairBandColumns,
                                  [&](int, const CPairOfColumn*, std::size_t n) { nBandPairs += n; });
            m_bandEnd[std::size_t(k)] = nBandPairs;
        }
    });
    std::size_t nPairs = 0;
    for (std::size_t k = 0; k < m_bandBegin.size(); ++k) {
        m_bandBegin[k] = nPairs;
        nPairs += m_bandEnd[k];
        m_bandEnd[k] = nPairs;
    }
    const std::size_t nWords = nSlots / 64 + 1;
    ClearWithRoom(m_pairs, nPairs);
    for (auto* pList : {&m_larger, &m_smaller, &m_count, &m_change})
        ClearWithRoom(*pList, nPairs);
    ClearWithRoom(m_pairRecord, nPairs);
    ClearWithRoom(m_next, nPairs);
    ClearWithRoom(m_span, nPairs);
    ClearWithRoom(m_sum, nPairs);
    m_labelMoved.assign(nLabels, 0);
    m_slotUsed.assign(nWords, 0);
}

// The first level: every pair with the record of its label pair, a new one at the pair's first
// occurrence. Each band lists its pairs with records of its own, across threads; then, band after
// band, a record whose two labels both reach an earlier band is looked up among those that earlier
// bands handed on (the records whose labels both reach a later band), and the others are new: they
// are numbered after all the records of the bands before, in the order of their first pair.
void CBoundaryPairs::ListPairs(const CIntPlane& L, std::size_t nLabels)
{
    m_pairs.resize(m_bandEnd.back());
    m_pairRecord.resize(m_bandEnd.back());
    CLabelBands labelBands{std::vector<std::int32_t>(nLabels, INT_MAX), std::vector<std::int32_t>(nLabels, -1)};
    std::vector<CBandRecords> bands(m_bandBegin.size());
    ListBandPairs(L, bands, labelBands);
    const std::vector<std::int32_t> firstNew = NumberBandRecords(bands, labelBands);
    GatherRecords(bands, firstNew);
    RenumberListedPairs(false);
}

// Each band's pairs with records of its own, in scan order, and the first and last band of each
// label.
void CBoundaryPairs::ListBandPairs(const CIntPlane& L, std::vector<CBandRecords>& bands, CLabelBands& labelBands)
{
    std::vector<std::int32_t>& firstBand = labelBands.first;
    std::vector<std::int32_t>& lastBand = labelBands.last;
    const int nBands = int(bands.size());
    ParallelForChunks(0, nBands, 1, [&](int k0, int k1) {
        for (int k = k0; k < k1; ++k) {
            CBandRecords& band = bands[std::size_t(k)];
            band.Start((m_bandEnd[std::size_t(k)] - m_bandBegin[std::size_t(k)]) / 2);
            const std::size_t eBegin = m_bandBegin[std::size_t(k)], eEnd = m_bandEnd[std::size_t(k)];
            std::uint32_t* pOutPairs = m_pairs.data() + eBegin;
            std::uint32_t* pOutRecords = m_pairRecord.data() + eBegin;
            // Along a boundary the pairs of one side repeat their label pair: the last record of
            // each side is looked up first.
            std::uint64_t lastKey[2] = {0, 0}; // never a key: the larger label is above 0
            std::uint32_t lastRecord[2] = {0, 0};
            ForEachBoundaryColumn(L, k * kPairBandColumns, (k + 1) * kPairBandColumns,
                                  [&band, &pOutPairs, &pOutRecords, &lastKey,
                                   &lastRecord](int, const CPairOfColumn* pPairs, std::size_t n) {
                                      std::uint32_t* pToPairs = pOutPairs;
                                      std::uint32_t* pToRecords = pOutRecords;
                                      for (std::size_t i = 0; i < n; ++i) {
                                          const CPairOfColumn pair = pPairs[i];
                                          const std::int32_t a = std::max(pair.p, pair.q), b = std::min(pair.p, pair.q);
                                          const std::uint64_t nKey = LabelPairKey(a, b);
                                          const std::uint32_t nSide = pair.nPair & kUpperNeighbour;
                                          if (nKey != lastKey[nSide]) {
                                              lastKey[nSide] = nKey;
                                              lastRecord[nSide] = std::uint32_t(band.FindOrAdd(a, b));
                                          }
                                          pToPairs[i] = pair.nPair;
                                          pToRecords[i] = lastRecord[nSide];
                                      }
                                      pOutPairs += n, pOutRecords += n;
                                  });
            band.Forget();
            band.count.assign(band.larger.size(), 0);
            std::int32_t* pCount = band.count.data();
            for (std::size_t e = eBegin; e < eEnd; ++e)
                ++pCount[m_pairRecord[e]];
            for (std::size_t j = 0; j < band.larger.size(); ++j)
                for (const std::int32_t nLabel : {band.larger[j], band.smaller[j]}) {
                    LowerTo(firstBand[std::size_t(nLabel)], k);
                    RaiseTo(lastBand[std::size_t(nLabel)], k);
                }
        }
    });
}

// The number of every band's first new record, with the bands' records that an earlier band holds
// found among those handed on. Band after band: a record whose labels both reach an earlier band
// may be one; one whose labels both reach a later band is handed on.
std::vector<std::int32_t> CBoundaryPairs::NumberBandRecords(std::vector<CBandRecords>& bands,
                                                            const CLabelBands& labelBands)
{
    const std::vector<std::int32_t>& firstBand = labelBands.first;
    const std::vector<std::int32_t>& lastBand = labelBands.last;
    const int nBands = int(bands.size());
    const auto reachesEarlier = [&](std::int32_t a, std::int32_t b, int k) {
        return firstBand[std::size_t(a)] < k && firstBand[std::size_t(b)] < k;
    };
    const auto reachesLater = [&](std::int32_t a, std::int32_t b, int k) {
        return lastBand[std::size_t(a)] > k && lastBand[std::size_t(b)] > k;
    };
    ParallelForChunks(0, nBands, 1, [&](int k0, int k1) {
        for (int k = k0; k < k1; ++k) {
            CBandRecords& band = bands[std::size_t(k)];
            band.global.assign(band.larger.size(), -1);
            std::int32_t nSurelyNew = 0;
            for (std::size_t j = 0; j < band.larger.size(); ++j) {
                const bool bEarlier = reachesEarlier(band.larger[j], band.smaller[j], k);
                if (bEarlier || reachesLater(band.larger[j], band.smaller[j], k)) {
                    band.interesting.push_back(std::int32_t(j));
                    band.newBefore.push_back(nSurelyNew);
                }
                nSurelyNew += !bEarlier;
            }
        }
    });
    // The records handed on, by label pair, and their numbers. A pair found here has both labels in
    // an earlier band, so it is never handed on twice.
    CBandRecords handedOn;
    std::size_t nInteresting = 0;
    for (const CBandRecords& band : bands)
        nInteresting += band.interesting.size();
    handedOn.Start(nInteresting / 2);
    std::vector<std::int32_t> handedIds;
    std::vector<std::int32_t> firstNew(static_cast<std::size_t>(nBands), 0);
    std::int32_t nRecords = 0;
    for (int k = 0; k < nBands; ++k) {
        CBandRecords& band = bands[std::size_t(k)];
        std::int32_t nMaybe = 0, nFoundNew = 0;
        for (std::size_t i = 0; i < band.interesting.size(); ++i) {
            const std::size_t j = std::size_t(band.interesting[i]);
            const std::int32_t a = band.larger[j], b = band.smaller[j];
            const bool bEarlier = reachesEarlier(a, b, k);
            if (bEarlier) {
                ++nMaybe;
                if (const std::int32_t nHanded = handedOn.Find(a, b); nHanded >= 0) {
                    const std::int32_t nId = handedIds[std::size_t(nHanded)];
                    band.global[j] = nId;
                    band.earlier.emplace_back(nId, band.count[j]);
                    continue;
                }
            }
            const std::int32_t nId = nRecords + band.newBefore[i] + nFoundNew;
            nFoundNew += bEarlier;
            if (reachesLater(a, b, k)) {
                handedOn.FindOrAdd(a, b);
                handedIds.push_back(nId);
            }
        }
        firstNew[std::size_t(k)] = nRecords;
        nRecords += std::int32_t(band.larger.size()) - nMaybe + nFoundNew;
    }
    firstNew.push_back(nRecords);
    return firstNew;
}

// The records in the order of their first pair, with their counts and bands; every listed pair
// goes to its record's number.
void CBoundaryPairs::GatherRecords(std::vector<CBandRecords>& bands, const std::vector<std::int32_t>& firstNew)
{
    const int nBands = int(bands.size());
    const std::int32_t nRecords = firstNew.back();
    for (auto* pList : {&m_larger, &m_smaller, &m_count})
        pList->resize(std::size_t(nRecords));
    m_span.resize(std::size_t(nRecords));
    m_next.resize(std::size_t(nRecords)); // written by the regrouping before it is read
    ParallelForChunks(0, nBands, 1, [&](int k0, int k1) {
        for (int k = k0; k < k1; ++k) {
            CBandRecords& band = bands[std::size_t(k)];
            std::int32_t nId = firstNew[std::size_t(k)];
            for (std::size_t j = 0; j < band.larger.size(); ++j) {
                if (band.global[j] >= 0)
                    continue;
                const std::size_t r = std::size_t(nId);
                band.global[j] = nId++;
                m_larger[r] = band.larger[j], m_smaller[r] = band.smaller[j];
                m_count[r] = band.count[j];
                m_span[r] = CSpan{k, k};
            }
            for (std::size_t e = m_bandBegin[std::size_t(k)]; e < m_bandEnd[std::size_t(k)]; ++e)
                m_pairRecord[e] = std::uint32_t(band.global[m_pairRecord[e]]);
        }
    });
    for (int k = 0; k < nBands; ++k)
        for (const auto& [nId, nCount] : bands[std::size_t(k)].earlier) {
            m_count[std::size_t(nId)] += nCount;
            m_span[std::size_t(nId)].nLast = k;
        }
}

// Marks the pairs of records in more than one band and lists them by band. With bRenumber, every
// pair first goes to its record's new index, and the pairs inside one region go, each band dropping
// its own.
void CBoundaryPairs::RenumberListedPairs(bool bRenumber)
{
    m_apart.resize(m_bandBegin.size() * kApartGroups);
    const std::uint32_t nPerGroup =
        std::uint32_t(std::max<std::size_t>(1, (m_larger.size() + kApartGroups - 1) / kApartGroups));
    ParallelForChunks(0, int(m_bandBegin.size()), 1, [&](int k0, int k1) {
        for (int k = k0; k < k1; ++k) {
            std::vector<std::uint32_t>* pApart = m_apart.data() + std::size_t(k) * kApartGroups;
            for (std::size_t g = 0; g < kApartGroups; ++g)
                pApart[g].clear();
            // Plain pointers: the stores would otherwise make the compiler reload every vector's.
            std::uint32_t* pPairs = m_pairs.data();
            std::uint32_t* pRecords = m_pairRecord.data();
            const std::uint32_t* pNext = m_next.data();
            const CSpan* pSpans = m_span.data();
            std::size_t nKept = m_bandBegin[std::size_t(k)];
            const std::size_t eEnd = m_bandEnd[std::size_t(k)];
            for (std::size_t e = m_bandBegin[std::size_t(k)]; e < eEnd; ++e) {
                const std::uint32_t nOld = pRecords[e] & kRecordBits;
                std::uint32_t r = nOld;
                if (bRenumber) {
                    r = pNext[nOld];
                    if (r == kGone)
                        continue;
                } else if (pSpans[nOld].nFirst != pSpans[nOld].nLast) {
                    r |= kApart;
                }
                pPairs[nKept] = pPairs[e];
                pRecords[nKept] = r;
                if (r & kApart)
                    pApart[(r & kRecordBits) / nPerGroup].push_back(std::uint32_t(nKept));
                ++nKept;
            }
            m_bandEnd[std::size_t(k)] = nKept;
        }
    });
    if (bRenumber)
        m_next.resize(m_larger.size());
}

// Every record's gradient sum, over its pairs in scan order.
void CBoundaryPairs::SumListedPairs(const CFloatPlane& G)
{
    const float* pG = G.data();
    m_sum.resize(m_larger.size());
    FillAcrossThreads(m_sum, 0.0f);
    ParallelForChunks(0, int(m_bandBegin.size()), 1, [&](int k0, int k1) {
        const std::uint32_t* pPairs = m_pairs.data();
        const std::uint32_t* pRecords = m_pairRecord.data();
        float* pSums = m_sum.data();
        for (int k = k0; k < k1; ++k)
            for (std::size_t e = m_bandBegin[std::size_t(k)]; e < m_bandEnd[std::size_t(k)]; ++e) {
                const std::uint32_t r = pRecords[e];
                if (!(r & kApart))
                    pSums[r] += pG[pPairs[e] >> 1];
            }
    });
    // Each group of records takes its pairs counted apart band after band, in the scan's order.
    const std::size_t nBands = m_bandBegin.size();
    ParallelForChunks(0, int(kApartGroups), 1, [&](int g0, int g1) {
        for (int g = g0; g < g1; ++g)
            for (std::size_t k = 0; k < nBands; ++k)
                for (const std::uint32_t e : m_apart[k * kApartGroups + std::size_t(g)])
                    m_sum[m_pairRecord[e] & kRecordBits] += pG[m_pairs[e] >> 1];
    });
}
