#include "cli/CliPicture.h"

CFrameOutcome RunForShownPicture(const CCommandInfo& command, const CCorvalaDoc& doc, const CCommandParams& params,
                                 CProgress& progress, CRaster& result, int& nShownRows)
{
    int nExtraHeight = 0;
    const CFrameOutcome outcome = RunImageCommand(command, doc, params, progress, result, nExtraHeight);
    int w = 0, h = 0;
    GetImageSize(doc, w, h);
    nShownRows = h + nExtraHeight;
    return outcome;
}
