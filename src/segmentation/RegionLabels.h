#pragma once
// Label planes of the segmentations: every pixel's region as a number, in rows like the picture
// (index y * w + x), for callers that take the regions further than the painted picture.
#include "segmentation/Plane.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

// A label plane of a w x h picture.
using CRegionLabelPlane = std::vector<std::int32_t>;

// Renumbers the inner pixels' region ids (each below nIdBound, any order) 1, 2, 3, ... as they first
// appear in rows from the top left; the one-pixel frame, which the painted picture draws over, gets
// 0. One pass, with a table of nIdBound entries.
void RenumberInScanOrder(CRegionLabelPlane& labels, int nWidth, int nHeight, std::size_t nIdBound);

// Sets the frame's labels to 0 and leaves the others.
void ClearFrameLabels(CRegionLabelPlane& labels, int nWidth, int nHeight);

// The regions a pixel lies in across several label planes of one picture (the watershed's channel
// passes): two pixels share a region when they share one in every plane added.
class CRegionIntersection {
public:
    CRegionIntersection(int nWidth, int nHeight) : m_nWidth(nWidth), m_nHeight(nHeight) {}
    // L's labels (non-negative) as the watershed passes leave them, in columns.
    void Add(const CIntPlane& L);
    // The intersected regions, renumbered as RenumberInScanOrder does.
    void Finish(CRegionLabelPlane& labels) const;
    // Bytes it keeps for a w x h picture beside its caller's label plane, at most.
    static std::uint64_t WorkingBytes(int nWidth, int nHeight);

private:
    int m_nWidth, m_nHeight;
    std::vector<std::int32_t> m_ids; // in columns, like L
    std::int32_t m_nIds = 0;         // every id is below this
};
