#pragma once
// The two forms of split and merge behind SplitAndMerge, which picks one by UsePlainCode(). Both give
// the same outcome and the same picture.
#include "segmentation/SplitMerge.h"

// The rules as they read: every block's sums from its pixels, a label for every pixel, the merges
// one after another.
CSplitMergeOutcome SplitAndMergePlain(const CRaster& source, CRaster& result, const CProgress& progress,
                                      CRegionLabelPlane* pLabels);

// The same across threads, with the float passes run only where the integer sums leave the decision
// open (SplitMergeDecision.h).
CSplitMergeOutcome SplitAndMergeFast(const CRaster& source, CRaster& result, const CProgress& progress,
                                     CRegionLabelPlane* pLabels);
