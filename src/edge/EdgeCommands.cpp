/*
 * Adapts three edge routines to the command table's signature: each routine's true becomes Ok and
 * its false becomes Cancelled, so false must be kept for cancel requests.
 */
#include "edge/EdgeCommands.h"

#include "edge/Convolution.h"
#include "edge/EdgeDetect.h"
#include "edge/Roberts.h"

CCommandStatus RunEdgeDetect(const CRaster& source, const CCommandParams& params, CRaster& result, CProgress& progress)
{
    // The one command here that reads its parameters: mask, formula and colours come from the
    // settings.
    return EdgeDetect(source, params.settings, result, progress) ? CCommandStatus::Ok() : CCommandStatus::Cancelled();
}

CCommandStatus RunRobertOperator(const CRaster& source, const CCommandParams&, CRaster& result, CProgress& progress)
{
    return RobertOperator(source, result, progress) ? CCommandStatus::Ok() : CCommandStatus::Cancelled();
}

CCommandStatus RunConvolution(const CRaster& source, const CCommandParams&, CRaster& result, CProgress& progress)
{
    return Convolution(source, result, progress) ? CCommandStatus::Ok() : CCommandStatus::Cancelled();
}
