// The listed boundary pairs from the second level on: the records regrouped when their labels go
// to their roots, and placed in the table's slots as the plain probe would place them.
#include "segmentation/WatershedBoundaryParts.h"

#include <algorithm>
#include <atomic>

using namespace boundary_pairs;

// Relabels the records with the roots and joins those that now hold the same pair. A joined record
// stands at the place of its earliest part, whose first pair is the earliest of all. A record whose
// pair did not change, and whose larger label no moved record now has, can join no other: only the
// records of those labels are looked up, in order, and the rest go across threads.
void CBoundaryPairs::RegroupRecords(const std::vector<std::int32_t>& roots)
{
    std::vector<std::size_t> firstNumber = MarkChangedRecords(roots);
    std::vector<std::vector<std::int32_t>> joined(kJoinGroups);
    std::vector<std::size_t> joinedInChunk;
    JoinRecords(joined, joinedInChunk);
    MoveKeptRecords(firstNumber, joined, joinedInChunk);
}

// Every record's new label pair and how it changes (dead, the same, moved), with the larger labels
// of moved records marked. Returns, after a 0, the records alive in each chunk of records.
std::vector<std::size_t> CBoundaryPairs::MarkChangedRecords(const std::vector<std::int32_t>& roots)
{
    const std::size_t nRecords = m_larger.size();
    const int nChunks = int(RangeCount(nRecords, kRecordsPerChunk));
    m_change.resize(nRecords);
    std::vector<std::size_t> firstNumber(std::size_t(nChunks) + 1, 0); // first the records alive
    std::uint8_t* pMoved = m_labelMoved.data();
    ForEachIndexedRange(nRecords, kRecordsPerChunk, [&](std::size_t c, std::size_t r0, std::size_t r1) {
        std::size_t nAlive = 0;
        for (std::size_t r = r0; r < r1; ++r) {
            const std::int32_t p = roots[std::size_t(m_larger[r])], q = roots[std::size_t(m_smaller[r])];
            const std::int32_t a = std::max(p, q), b = std::min(p, q);
            m_change[r] = a == b ? kDead : a == m_larger[r] && b == m_smaller[r] ? kSame : kMoved;
            nAlive += a != b;
            if (m_change[r] == kMoved)
                std::atomic_ref<std::uint8_t>(pMoved[a]).store(1, std::memory_order_relaxed);
            m_larger[r] = a, m_smaller[r] = b;
        }
        firstNumber[c + 1] = nAlive;
    });
    return firstNumber;
}

// Joins the records that now hold the same label pair into the first of them; lists the joined
// records by group, and counts them by group and chunk.
void CBoundaryPairs::JoinRecords(std::vector<std::vector<std::int32_t>>& joined,
                                 std::vector<std::size_t>& joinedInChunk)
{
    const std::size_t nRecords = m_larger.size();
    const int nChunks = int(RangeCount(nRecords, kRecordsPerChunk));
    std::uint8_t* pMoved = m_labelMoved.data();
    // A record joins only one of its own larger label: ranges of labels go to groups, which look
    // their records up, each in order, across threads. Labels run roughly in step with the records,
    // so a group's records lie close together.
    struct CCandidate {
        std::int32_t r, a, b;
    };
    const std::uint64_t nLabels = m_labelMoved.size();
    std::vector<std::vector<CCandidate>> candidates(static_cast<std::size_t>(nChunks) * kJoinGroups);
    ForEachIndexedRange(nRecords, kRecordsPerChunk, [&](std::size_t c, std::size_t r0, std::size_t r1) {
        for (std::size_t r = r0; r < r1; ++r) {
            const std::int32_t a = m_larger[r];
            if (m_change[r] != kDead && m_labelMoved[std::size_t(a)])
                candidates[std::size_t(c) * kJoinGroups + std::size_t(std::uint64_t(a) * kJoinGroups / nLabels)]
                    .push_back(CCandidate{std::int32_t(r), a, m_smaller[r]});
        }
    });
    // A joined record hands its pairs, and so its count and bands, to the one it joins. Each group
    // lists its joined records, and counts them by chunk.
    joinedInChunk.assign(kJoinGroups * std::size_t(nChunks), 0);
    ParallelForChunks(0, int(kJoinGroups), 1, [&](int p0, int p1) {
        for (int nGroup = p0; nGroup < p1; ++nGroup) {
            std::size_t nCandidates = 0;
            for (int c = 0; c < nChunks; ++c)
                nCandidates += candidates[std::size_t(c) * kJoinGroups + std::size_t(nGroup)].size();
            CBandRecords table;
            table.Start(nCandidates);
            std::vector<std::int32_t> firstOf; // the first record of each label pair
            for (int c = 0; c < nChunks; ++c)
                for (const CCandidate& candidate : candidates[std::size_t(c) * kJoinGroups + std::size_t(nGroup)]) {
                    const std::int32_t r = candidate.r;
                    const std::size_t nRecord = std::size_t(r);
                    const std::int32_t j = table.FindOrAdd(candidate.a, candidate.b);
                    if (std::size_t(j) == firstOf.size()) {
                        firstOf.push_back(r);
                        continue;
                    }
                    const std::int32_t t = firstOf[std::size_t(j)];
                    m_change[nRecord] = kJoinedTo - t;
                    joined[std::size_t(nGroup)].push_back(r);
                    ++joinedInChunk[std::size_t(nGroup) * std::size_t(nChunks) + nRecord / kRecordsPerChunk];
                    m_count[std::size_t(t)] += m_count[nRecord];
                    CSpan& span = m_span[std::size_t(t)];
                    span.nFirst = std::min(span.nFirst, m_span[nRecord].nFirst);
                    span.nLast = std::max(span.nLast, m_span[nRecord].nLast);
                }
        }
    });
    // Every label a moved record went to is the larger label of a record still alive.
    ForEachRange(nRecords, kRecordsPerChunk, [&](std::size_t r0, std::size_t r1) {
        for (std::size_t r = r0; r < r1; ++r)
            if (m_change[r] != kDead)
                std::atomic_ref<std::uint8_t>(pMoved[m_larger[r]]).store(0, std::memory_order_relaxed);
    });
}

// The kept records numbered in order, moved to their numbers in a second set of arrays (the joined
// ones have handed theirs on already); a joined record takes the number of the one it joins.
void CBoundaryPairs::MoveKeptRecords(std::vector<std::size_t>& firstNumber,
                                     const std::vector<std::vector<std::int32_t>>& joined,
                                     const std::vector<std::size_t>& joinedInChunk)
{
    const std::size_t nRecords = m_larger.size();
    const int nChunks = int(RangeCount(nRecords, kRecordsPerChunk));
    const auto kept = [&](std::size_t r) { return m_change[r] == kSame || m_change[r] == kMoved; };
    for (std::size_t g = 0; g < kJoinGroups; ++g)
        for (std::size_t c = 0; c < std::size_t(nChunks); ++c)
            firstNumber[c + 1] -= joinedInChunk[g * std::size_t(nChunks) + c];
    for (std::size_t c = 1; c < firstNumber.size(); ++c)
        firstNumber[c] += firstNumber[c - 1];
    const std::size_t nKept = firstNumber.back();
    for (auto* pList : {&m_largerNext, &m_smallerNext, &m_countNext})
        pList->resize(nKept);
    m_spanNext.resize(nKept);
    ForEachIndexedRange(nRecords, kRecordsPerChunk, [&](std::size_t c, std::size_t r0, std::size_t r1) {
        std::uint32_t nNumber = std::uint32_t(firstNumber[std::size_t(c)]);
        for (std::size_t r = r0; r < r1; ++r)
            if (kept(r)) {
                const std::size_t d = nNumber++;
                m_next[r] = std::uint32_t(d) | (m_span[r].nFirst == m_span[r].nLast ? 0 : kApart);
                m_largerNext[d] = m_larger[r], m_smallerNext[d] = m_smaller[r];
                m_countNext[d] = m_count[r];
                m_spanNext[d] = m_span[r];
            } else if (m_change[r] == kDead) {
                m_next[r] = kGone;
            }
    });
    ParallelForChunks(0, int(kJoinGroups), 1, [&](int p0, int p1) {
        for (int nGroup = p0; nGroup < p1; ++nGroup)
            for (const std::int32_t r : joined[std::size_t(nGroup)])
                m_next[std::size_t(r)] = m_next[std::size_t(kJoinedTo - m_change[std::size_t(r)])];
    });
    m_larger.swap(m_largerNext), m_smaller.swap(m_smallerNext), m_count.swap(m_countNext), m_span.swap(m_spanNext);
}

// The slots that the records of labels below a take do not depend on their order: labels in turn,
// each run of taken slots goes on from max(5 a, the end of the run before) for as many slots as
// label a has records. Where a run ends short of 5 a with a slot to spare, the records from a on
// never meet those below: the labels are cut into groups there, and each group places its records,
// in order, across threads. A probe never passes the free slot at the end of its run, so it reads
// the same bits whenever a group beside it sets its own in a shared word.
void CBoundaryPairs::PlaceRecords(std::size_t nSlots) { PlaceLabelGroups(nSlots, CutLabelGroups()); }

// The first label of each group of labels whose records meet no others in the slots.
std::vector<std::int32_t> CBoundaryPairs::CutLabelGroups()
{
    const std::size_t nRecords = m_larger.size(), nLabels = m_labelMoved.size();
    m_labelRecords.resize(nLabels);
    FillAcrossThreads(m_labelRecords, 0);
    ForEachIndexedRange(nRecords, kRecordsPerChunk, [&](std::size_t, std::size_t r0, std::size_t r1) {
        for (std::size_t r = r0; r < r1; ++r)
            std::atomic_ref<std::int32_t>(m_labelRecords[std::size_t(m_larger[r])])
                .fetch_add(1, std::memory_order_relaxed);
    });
    // A label takes the run end e to max(e, 5 a) + n = max(e + n, 5 a + n), so a range of labels
    // takes it to max(e + nAdded, nLeast): ranges find theirs across threads, the run end where
    // each begins follows from those before, and each range then cuts at its first label that can.
    struct CRunStep {
        std::uint64_t nAdded = 0, nLeast = 0;
    };
    const std::size_t nStep = std::max<std::size_t>(1, (nLabels + kPlaceGroups - 1) / kPlaceGroups);
    const int nRanges = int((nLabels + nStep - 1) / nStep);
    std::vector<CRunStep> steps(static_cast<std::size_t>(nRanges));
    const std::int32_t* pLabelRecords = m_labelRecords.data();
    ParallelForChunks(0, nRanges, 1, [&](int j0, int j1) {
        for (int j = j0; j < j1; ++j) {
            CRunStep step;
            for (std::size_t a = std::size_t(j) * nStep; a < std::min(nLabels, std::size_t(j + 1) * nStep); ++a) {
                const std::uint64_t n = std::uint64_t(pLabelRecords[a]);
                step.nAdded += n;
                step.nLeast = std::max(step.nLeast + n, HomeSlot(std::int32_t(a)) + n);
            }
            steps[std::size_t(j)] = step;
        }
    });
    std::vector<std::uint64_t> runEnds(static_cast<std::size_t>(nRanges) + 1, 0); // where each range begins
    for (std::size_t j = 0; j < steps.size(); ++j)
        runEnds[j + 1] = std::max(runEnds[j] + steps[j].nAdded, steps[j].nLeast);
    std::vector<std::int32_t> cuts(static_cast<std::size_t>(nRanges), -1);
    ParallelForChunks(0, nRanges, 1, [&](int j0, int j1) {
        for (int j = j0; j < j1; ++j) {
            std::uint64_t nRunEnd = runEnds[std::size_t(j)];
            for (std::size_t a = std::size_t(j) * nStep; a < std::min(nLabels, std::size_t(j + 1) * nStep); ++a) {
                const std::uint64_t nHome = HomeSlot(std::int32_t(a));
                if (a > 0 && nRunEnd < nHome) {
                    cuts[std::size_t(j)] = std::int32_t(a);
                    break;
                }
                nRunEnd = std::max(nRunEnd, nHome) + std::uint64_t(pLabelRecords[a]);
            }
        }
    });
    std::vector<std::int32_t> firstLabels{0}; // of each group
    for (const std::int32_t a : cuts)
        if (a > 0)
            firstLabels.push_back(a);
    return firstLabels;
}

// Each group places its records, in order, across threads, and lists its merging records' slots.
void CBoundaryPairs::PlaceLabelGroups(std::size_t nSlots, const std::vector<std::int32_t>& firstLabels)
{
    const std::size_t nRecords = m_larger.size();
    const std::size_t nGroups = firstLabels.size();
    const auto groupOf = [&](std::int32_t a) {
        return std::size_t(std::upper_bound(firstLabels.begin(), firstLabels.end(), a) - firstLabels.begin()) - 1;
    };
    const int nChunks = int(RangeCount(nRecords, kRecordsPerChunk));
    std::vector<std::vector<std::int32_t>> lists(static_cast<std::size_t>(nChunks) * nGroups);
    ForEachIndexedRange(nRecords, kRecordsPerChunk, [&](std::size_t c, std::size_t r0, std::size_t r1) {
        for (std::size_t r = r0; r < r1; ++r)
            lists[std::size_t(c) * nGroups + groupOf(m_larger[r])].push_back(std::int32_t(r));
    });
    FillAcrossThreads(m_slotUsed, std::uint64_t(0));
    std::uint64_t* pUsed = m_slotUsed.data();
    std::vector<std::vector<std::pair<std::size_t, std::int32_t>>> merging(nGroups);
    ParallelForChunks(0, int(nGroups), 1, [&](int p0, int p1) {
        for (int nGroup = p0; nGroup < p1; ++nGroup)
            for (int c = 0; c < nChunks; ++c)
                for (const std::int32_t r : lists[std::size_t(c) * nGroups + std::size_t(nGroup)]) {
                    const std::size_t nBit = HomeSlot(m_larger[std::size_t(r)]);
                    std::size_t nWord = nBit >> 6;
                    std::uint64_t free = ~std::atomic_ref<std::uint64_t>(pUsed[nWord]).load(std::memory_order_relaxed) &
                                         (~std::uint64_t(0) << (nBit & 63));
                    while (free == 0)
                        free = ~std::atomic_ref<std::uint64_t>(pUsed[++nWord]).load(std::memory_order_relaxed);
                    const std::size_t nSlot = (nWord << 6) + std::size_t(__builtin_ctzll(free));
                    if (nSlot >= nSlots)
                        continue;
                    std::atomic_ref<std::uint64_t>(pUsed[nWord])
                        .fetch_or(std::uint64_t(1) << (nSlot & 63), std::memory_order_relaxed);
                    if (m_count[std::size_t(r)] > kShortestMergingBoundary)
                        merging[std::size_t(nGroup)].emplace_back(nSlot, r);
                }
        for (int nGroup = p0; nGroup < p1; ++nGroup)
            std::sort(merging[std::size_t(nGroup)].begin(), merging[std::size_t(nGroup)].end());
    });
    m_mergingSlots.clear();
    for (const std::vector<std::pair<std::size_t, std::int32_t>>& group : merging)
        m_mergingSlots.insert(m_mergingSlots.end(), group.begin(), group.end());
}
