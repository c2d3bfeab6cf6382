#pragma once
// Command entry points of this subsystem, as the command table calls them.
#include "command/CommandTypes.h"

CCommandStatus RunEdgeDetect(const CRaster& source, const CCommandParams& params, CRaster& result, CProgress& progress);
CCommandStatus RunRobertOperator(const CRaster& source, const CCommandParams& params, CRaster& result, CProgress& progress);
CCommandStatus RunConvolution(const CRaster& source, const CCommandParams& params, CRaster& result, CProgress& progress);
CCommandStatus RunEdgeLinking(const CRaster& source, const CCommandParams& params, CRaster& result, CProgress& progress);
