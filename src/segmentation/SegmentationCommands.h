#pragma once
// Command entry points of this subsystem, as the command table calls them.
#include "command/CommandTypes.h"

CCommandStatus RunWatershed(const CRaster& source, const CCommandParams& params, CRaster& result, CProgress& progress);
CCommandStatus RunRegionGrow(const CRaster& source, const CCommandParams& params, CRaster& result, CProgress& progress);
CCommandStatus RunSplitMerge(const CRaster& source, const CCommandParams& params, CRaster& result, CProgress& progress);
