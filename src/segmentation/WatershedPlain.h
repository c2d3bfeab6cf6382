#pragma once
// The watershed written as plainly as its rules read: cell by cell, [x][y], one step after another,
// no shortcuts. The fast version in Watershed.h gives the same pictures; this one is there to read,
// to compare with, and to change first. UsePlainCode() selects it for the command.
#include "platform/Progress.h"
#include "platform/Raster.h"
#include "segmentation/Plane.h"
#include "segmentation/RegionLabels.h"
#include "segmentation/WatershedRules.h"

#include <cstdint>
#include <vector>

// The region table (count, parent, sum per label; parent -1 for a root with pixels, 0 for a label
// without) and the boundary table.
struct CPlainTables {
    std::vector<std::int32_t> count, parent;
    std::vector<float> sum;
    std::vector<CBoundaryRecord> boundaries;

    void AddBoundaryPair(std::int32_t p, std::int32_t q, float g);
    void UniteRegions(std::int32_t p, std::int32_t q);
    std::int32_t FindRootRegion(std::int32_t p) const;
};

void PlainSmooth(const CIntPlane& S, CIntPlane& M);
void PlainGradient(const CIntPlane& M, CFloatPlane& G);
// Labels L and creates the tables; returns the inner cells' labels in scan order.
std::vector<std::int32_t> PlainLabels(const CIntPlane& M, const CFloatPlane& G, CIntPlane& L, CPlainTables& tables);
void PlainDiffuse(const CIntPlane& S, CIntPlane& M, const CIntPlane& L, CFloatPlane& G);
void PlainMerge(CIntPlane& L, const CFloatPlane& G, float t, CPlainTables& tables);
// One channel pass from S: M ends with the region means, L with the root labels. False when it
// stopped at a cancel request (polled between levels).
bool PlainChannelPass(const CIntPlane& S, CIntPlane& M, CFloatPlane& G, CIntPlane& L, CPlainTables& tables,
                      const CProgress& progress = CNullProgress());
// The whole command, as Watershed(): every inner pixel of `result` in the low 8 bits of its three
// region means, the border ring untouched, the same stage texts, the same labels. False when cancelled.
bool PlainWatershed(const CRaster& source, CRaster& result, CProgress& progress, CRegionLabelPlane* pLabels = nullptr);
