/*
 * Gives eleven image operations one common signature, so a caller can hold them as function
 * pointers of a single type and choose between them at run time. Each reads `source`, writes into
 * a `result` supplied by the caller, and reports completion or cancellation through the returned
 * status.
 */
#pragma once
// Command entry points of this subsystem, as the command table calls them.
#include "command/CommandTypes.h"

// `params` is part of the shared signature only; none of these commands reads it.
CCommandStatus RunColourToGrey(const CRaster& source, const CCommandParams& params, CRaster& result, CProgress& progress);
CCommandStatus RunInvertColours(const CRaster& source, const CCommandParams& params, CRaster& result, CProgress& progress);
CCommandStatus RunMedianFilter(const CRaster& source, const CCommandParams& params, CRaster& result, CProgress& progress);
CCommandStatus RunNeAveraging(const CRaster& source, const CCommandParams& params, CRaster& result, CProgress& progress);
CCommandStatus RunLowPass(const CRaster& source, const CCommandParams& params, CRaster& result, CProgress& progress);
CCommandStatus RunHighPass(const CRaster& source, const CCommandParams& params, CRaster& result, CProgress& progress);
CCommandStatus RunErosion(const CRaster& source, const CCommandParams& params, CRaster& result, CProgress& progress);
CCommandStatus RunDilation(const CRaster& source, const CCommandParams& params, CRaster& result, CProgress& progress);
CCommandStatus RunZoom(const CRaster& source, const CCommandParams& params, CRaster& result, CProgress& progress);
// Exchanges top and bottom; RunFlipVertically exchanges left and right.
CCommandStatus RunFlipHorizontally(const CRaster& source, const CCommandParams& params, CRaster& result, CProgress& progress);
CCommandStatus RunFlipVertically(const CRaster& source, const CCommandParams& params, CRaster& result, CProgress& progress);
