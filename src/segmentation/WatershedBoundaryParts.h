#pragma once
// What the two files of the listed boundary pairs share: the marks of their lists, the grains of
// their loops, and the table that finds records by their label pair.
#include "platform/Parallel.h"
#include "segmentation/WatershedBoundaries.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace boundary_pairs {
constexpr std::int32_t kDead = -1;     // the record's two labels are one region now
constexpr std::int32_t kSame = -2;     // the record keeps its label pair
constexpr std::int32_t kMoved = -3;    // a label of the record went to its root
constexpr std::int32_t kJoinedTo = -4; // kJoinedTo - t: the record joins the earlier record t
constexpr std::size_t kRecordsPerChunk = std::size_t(1) << 15;
constexpr std::size_t kJoinGroups = 64;
constexpr std::size_t kPlaceGroups = 64;                 // at most, for placing records in slots
constexpr std::uint32_t kApart = std::uint32_t(1) << 31; // in a pair's record: counted after the bands
constexpr std::uint32_t kRecordBits = kApart - 1;
constexpr std::uint32_t kGone = ~std::uint32_t(0); // the record's two labels are one region now

// Every element of v set to value, ranges of it across threads.
template <class Vector>
void FillAcrossThreads(Vector& v, typename Vector::value_type value)
{
    ForEachIndexedRange(v.size(), kRecordsPerChunk, [&](std::size_t, std::size_t i0, std::size_t i1) {
        std::fill(v.begin() + std::ptrdiff_t(i0), v.begin() + std::ptrdiff_t(i1), value);
    });
}
} // namespace boundary_pairs

// Records found by their label pair, in the order first seen: a band's own while it lists its pairs,
// or a group's while records are regrouped. Open addressing on the label pair.
class CBoundaryPairs::CBandRecords {
public:
    // Room for about nRecords records.
    void Start(std::size_t nRecords)
    {
        larger.reserve(nRecords), smaller.reserve(nRecords);
        std::size_t nSize = 1024;
        while (nSize < 2 * nRecords)
            nSize *= 2;
        Resize(nSize);
    }

    // The band's index of the record of a > b, a new one when it has none.
    std::int32_t FindOrAdd(std::int32_t a, std::int32_t b)
    {
        const std::uint64_t nKey = LabelPairKey(a, b); // a > 0: never 0
        std::size_t i = Home(nKey);
        while (m_keys[i] != 0) {
            if (m_keys[i] == nKey)
                return m_index[i];
            i = (i + 1) & m_nMask;
        }
        const std::int32_t j = std::int32_t(larger.size());
        larger.push_back(a), smaller.push_back(b);
        m_keys[i] = nKey;
        m_index[i] = j;
        if (2 * larger.size() > m_nMask)
            Resize(2 * (m_nMask + 1));
        return j;
    }
    // The band's index of the record of a > b; -1 when it has none.
    std::int32_t Find(std::int32_t a, std::int32_t b) const
    {
        const std::uint64_t nKey = LabelPairKey(a, b);
        for (std::size_t i = Home(nKey); m_keys[i] != 0; i = (i + 1) & m_nMask)
            if (m_keys[i] == nKey)
                return m_index[i];
        return -1;
    }
    void Forget()
    {
        std::vector<std::uint64_t>().swap(m_keys);
        std::vector<std::int32_t>().swap(m_index);
    }

    std::vector<std::int32_t> larger, smaller, count;
    std::vector<std::int32_t> global;                           // each record's index in the whole list
    std::vector<std::int32_t> interesting;                      // records that an earlier band may hold, or a later one
    std::vector<std::int32_t> newBefore;                        // for each of those, the others before it
    std::vector<std::pair<std::int32_t, std::int32_t>> earlier; // records found in an earlier band: global, count

private:
    // Eight slots from 8 a on, by the low bits of b: labels are numbered in column order, so the
    // labels in hand, and their slots, stay close together.
    std::size_t Home(std::uint64_t nKey) const { return std::size_t(((nKey >> 32) << 3) + (nKey & 7)) & m_nMask; }

    // A table of nSize (a power of 2) slots with the records so far, at most half full.
    void Resize(std::size_t nSize)
    {
        m_keys.assign(nSize, 0);
        m_index.resize(nSize);
        m_nMask = nSize - 1;
        for (std::size_t j = 0; j < larger.size(); ++j) {
            const std::uint64_t nKey = LabelPairKey(larger[j], smaller[j]);
            std::size_t i = Home(nKey);
            while (m_keys[i] != 0)
                i = (i + 1) & m_nMask;
            m_keys[i] = nKey;
            m_index[i] = std::int32_t(j);
        }
    }

    std::vector<std::uint64_t> m_keys;
    std::vector<std::int32_t> m_index;
    std::size_t m_nMask = 0;
};
