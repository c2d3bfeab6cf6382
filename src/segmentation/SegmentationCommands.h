#pragma once
// Command entry points of this subsystem, as the command table calls them.
#include "command/CommandTypes.h"

#include <cstdint>
#include <vector>

CCommandStatus RunWatershed(const CRaster& source, const CCommandParams& params, CRaster& result, CProgress& progress);
CCommandStatus RunRegionGrow(const CRaster& source, const CCommandParams& params, CRaster& result, CProgress& progress);
CCommandStatus RunSplitMerge(const CRaster& source, const CCommandParams& params, CRaster& result, CProgress& progress);

// The same, also writing the label plane the picture was painted from (RegionLabels.h: in rows,
// w x h, the frame 0); the working memory checked with the labels' own.
CCommandStatus RunWatershedLabelled(const CRaster& source, const CCommandParams& params, CRaster& result,
                                    std::vector<std::int32_t>& labels, CProgress& progress);
CCommandStatus RunRegionGrowLabelled(const CRaster& source, const CCommandParams& params, CRaster& result,
                                     std::vector<std::int32_t>& labels, CProgress& progress);
CCommandStatus RunSplitMergeLabelled(const CRaster& source, const CCommandParams& params, CRaster& result,
                                     std::vector<std::int32_t>& labels, CProgress& progress);
