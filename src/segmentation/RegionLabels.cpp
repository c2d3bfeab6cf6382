/*
 * Merges column-ordered label planes of one picture into a single row-ordered numbering. Each Add
 * splits the regions held in m_ids further wherever the new plane separates them. Finish
 * transposes the ids into the caller's plane, renumbers them there and clears the frame; m_ids
 * stays untouched, so more planes can still be added.
 */
#include "segmentation/RegionLabels.h"

#include <algorithm>
#include <cassert>

void ClearFrameLabels(CRegionLabelPlane& labels, int nWidth, int nHeight)
{
    const std::size_t w = std::size_t(nWidth);
    for (int y = 0; y < nHeight; ++y) {
        std::int32_t* pRow = labels.data() + std::size_t(y) * w;
        if (y == 0 || y == nHeight - 1) {
            std::fill(pRow, pRow + w, 0);
        } else {
            pRow[0] = 0;
            pRow[w - 1] = 0;
        }
    }
}

void RenumberInScanOrder(CRegionLabelPlane& labels, int nWidth, int nHeight, std::size_t nIdBound)
{
    assert(labels.size() == std::size_t(nWidth) * std::size_t(nHeight));
    // Zero marks an id not met yet, so real numbers start at 1. Inner ids 7 7 3 7 become 1 1 2 1.
    std::vector<std::int32_t> numbers(nIdBound, 0);
    std::int32_t nNext = 0;
    const std::size_t w = std::size_t(nWidth);
    for (int y = 1; y < nHeight - 1; ++y) {
        std::int32_t* pRow = labels.data() + std::size_t(y) * w;
        for (std::size_t x = 1; x + 1 < w; ++x) {
            std::int32_t& nNumber = numbers[std::size_t(pRow[x])];
            if (nNumber == 0)
                nNumber = ++nNext;
            pRow[x] = nNumber;
        }
    }
    ClearFrameLabels(labels, nWidth, nHeight);
}

void CRegionIntersection::Add(const CIntPlane& L)
{
    assert(L.Width() == m_nWidth && L.Height() == m_nHeight);
    const std::size_t nCells = L.Size();
    const std::int32_t* pL = L.data();
    // Empty ids mean no plane has been added yet: the first one is taken over with its own labels,
    // gaps included.
    if (m_ids.empty()) {
        m_ids.assign(pL, pL + nCells);
        for (std::size_t i = 0; i < nCells; ++i)
            m_nIds = std::max(m_nIds, pL[i] + 1);
        return;
    }
    // A pair of ids, the regions so far and L's, becomes one id, numbered as the pairs first appear.
    std::unordered_map<std::uint64_t, std::int32_t> pairs;
    std::int32_t nNext = 0;
    for (std::size_t i = 0; i < nCells; ++i) {
        // The casts through uint32 keep a sign extension out of the other half of the key.
        const std::uint64_t nKey = std::uint64_t(std::uint32_t(m_ids[i])) << 32 | std::uint32_t(pL[i]);
        // A known pair keeps its id and nNext stands still: pairs (0,5), (0,6), (0,5) give 0, 1,
        // 0.
        const auto [it, bNew] = pairs.try_emplace(nKey, nNext);
        nNext += bNew;
        m_ids[i] = it->second;
    }
    m_nIds = nNext;
}

void CRegionIntersection::Finish(CRegionLabelPlane& labels) const
{
    const std::size_t w = std::size_t(m_nWidth), h = std::size_t(m_nHeight);
    labels.assign(w * h, 0);
    if (m_ids.empty())
        return;
    // In a picture 3 wide and 2 high, pixel (1, 0) moves from index 2 to index 1.
    for (std::size_t x = 0; x < w; ++x)
        for (std::size_t y = 0; y < h; ++y)
            labels[y * w + x] = m_ids[x * h + y];
    RenumberInScanOrder(labels, m_nWidth, m_nHeight, std::size_t(m_nIds));
}

std::uint64_t CRegionIntersection::WorkingBytes(int nWidth, int nHeight)
{
    // The ids, the renumbering table, and the pairs' map at one entry per pixel at worst.
    const std::uint64_t nPixels = std::uint64_t(nWidth) * std::uint64_t(nHeight);
    return nPixels * (2 * sizeof(std::int32_t) + 48);
}
