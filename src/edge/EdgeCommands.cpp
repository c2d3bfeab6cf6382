#include "edge/EdgeCommands.h"

#include "edge/Convolution.h"
#include "edge/EdgeDetect.h"
#include "edge/Roberts.h"

CCommandStatus RunEdgeDetect(const CRaster& source, const CCommandParams& params, CRaster& result, CProgress& progress)
{
    EdgeDetect(source, params.settings, result, progress);
    return CCommandStatus::Ok();
}

CCommandStatus RunRobertOperator(const CRaster& source, const CCommandParams&, CRaster& result, CProgress& progress)
{
    RobertOperator(source, result, progress);
    return CCommandStatus::Ok();
}

CCommandStatus RunConvolution(const CRaster& source, const CCommandParams&, CRaster& result, CProgress& progress)
{
    Convolution(source, result, progress);
    return CCommandStatus::Ok();
}
