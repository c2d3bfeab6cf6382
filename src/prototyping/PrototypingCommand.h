#pragma once
// Command entry points of this subsystem, as the command table calls them.
#include "view/CommandTypes.h"

CCommandStatus RunPrototyping(const CRaster& source, const CCommandParams& params, CRaster& result, CProgress& progress);
