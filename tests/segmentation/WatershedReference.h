#pragma once
// The watershed's steps written as plainly as the rules read: cell by cell, [x][y], no shortcuts.
// The fast versions are compared with these exactly.
#include "platform/Raster.h"
#include "segmentation/Plane.h"
#include "segmentation/WatershedTables.h"

#include <cstdint>
#include <vector>

struct CReferenceTables {
    std::vector<std::int32_t> count, parent;
    std::vector<float> sum;
    std::vector<CBoundaryRecord> boundaries;

    void AddBoundaryPair(std::int32_t p, std::int32_t q, float g);
    void UniteRegions(std::int32_t p, std::int32_t q);
    std::int32_t FindRootRegion(std::int32_t p) const;
};

void ReferenceSmooth(const CIntPlane& S, CIntPlane& M);
void ReferenceGradient(const CIntPlane& M, CFloatPlane& G);
// Labels L and creates the tables; returns the inner cells' labels in scan order.
std::vector<std::int32_t> ReferenceLabels(const CIntPlane& M, const CFloatPlane& G, CIntPlane& L,
                                          CReferenceTables& tables);
void ReferenceDiffuse(const CIntPlane& S, CIntPlane& M, const CIntPlane& L, CFloatPlane& G);
void ReferenceMerge(CIntPlane& L, const CFloatPlane& G, float t, CReferenceTables& tables);
// One channel pass from S: M ends with the region means, L with the root labels.
void ReferenceChannelPass(const CIntPlane& S, CIntPlane& M, CFloatPlane& G, CIntPlane& L, CReferenceTables& tables);
// The whole command: every inner pixel in the low 8 bits of its three means, the ring black.
CRaster ReferenceWatershed(const CRaster& source);
