#pragma once
// Watershed segmentation: per channel, a watershed on the gradient of the smoothed channel, ten
// levels of diffusion and region merging, and every region shown with its mean.
#include "platform/Progress.h"
#include "platform/Raster.h"
#include "segmentation/Plane.h"
#include "segmentation/RegionLabels.h"
#include "segmentation/WatershedTables.h"

#include <cstdint>
#include <optional>
#include <vector>

// Working memory of the watershed of a w x h image: the channels as bytes, the planes S, M, L and G
// that the three passes share, and the largest tables a pass can need (a pass lists its boundary
// pixel pairs only when they fit too). nullopt when the count overflows.
std::optional<std::uint64_t> WatershedWorkingBytes(int nWidth, int nHeight);
// How the passes on a w x h image count their boundaries, chosen once before the work: the pairs
// listed, when the most lists such a plane can need fit the memory budget beside the working
// memory, else L scanned afresh at every level.
EBoundaryCounting WatershedBoundaryCounting(int nWidth, int nHeight);

// Segments red, green and blue of `source` (at least 2 x 2) each on its own and writes every inner
// pixel of `result` (same size) with the low 8 bits of its three region means; the border ring is
// left untouched. Shows the stage texts through `progress`. False when it stopped at a cancel request.
// With pLabels, also the w x h label plane the means were painted from: two inner pixels share a
// label when they lie in the same region in all three channel passes, numbered in scan order; the
// frame 0 (RegionLabels.h). Runs the plain form when UsePlainCode() (read here).
bool Watershed(const CRaster& source, CRaster& result, CProgress& progress, CRegionLabelPlane* pLabels = nullptr);

// One channel pass, steps split where the stage text goes between them: SegmentChannel smooths S
// into M, labels and runs the ten levels (L ends with root labels, M diffused); WriteRegionMeans then
// writes every cell of M with its region's mean (0 for a region without inner pixels).
// SegmentChannel polls for a cancel request between its stages and returns false at one.
bool SegmentChannel(const CBytePlane& S, CIntPlane& M, CFloatPlane& G, CIntPlane& L, CWatershedTables& tables,
                    const CProgress& progress = CNullProgress());
// The same from S as integers holding byte values.
bool SegmentChannel(const CIntPlane& S, CIntPlane& M, CFloatPlane& G, CIntPlane& L, CWatershedTables& tables,
                    const CProgress& progress = CNullProgress());
void WriteRegionMeans(const CIntPlane& L, CIntPlane& M, CWatershedTables& tables);

// The steps of a pass. Planes are w x h with w, h >= 2.
// L: border ring 1, minima 2, 3, ... in scan order, every other inner cell the label its descent
// reaches; creates the tables and counts the inner pixels with their smoothed values.
void LabelCatchmentBasins(const CIntPlane& M, const CFloatPlane& G, CIntPlane& L, CWatershedTables& tables);
// Five sweeps of averaging every cell with its same-label neighbours (columns and rows from 1 on),
// weighted towards S, each sweep truncated into M, in bands of columns across threads. Needs no G:
// the sweeps between the first and the last, and the columns of M beside every band, are kept in
// DiffusionScratchBytes(w, h).
void DiffuseWithinRegions(const CIntPlane& S, CIntPlane& M, const CIntPlane& L);
// The same in `scratch`, kept by the caller from level to level.
void DiffuseWithinRegions(const CBytePlane& S, CIntPlane& M, const CIntPlane& L, std::vector<std::int32_t>& scratch);
std::uint64_t DiffusionScratchBytes(int nWidth, int nHeight);
// Counts the boundaries between labels in L with their gradient sums, unites the regions of every
// boundary of more than 5 pairs whose mean gradient is below t, and rewrites L with root labels.
// The tables keep the boundary pixel pairs from level to level, so L must change between levels only
// by these rewrites (the tables are made afresh, by LabelCatchmentBasins or Create, for a new L).
void MergeRegionsAtLevel(CIntPlane& L, const CFloatPlane& G, float t, CWatershedTables& tables);
