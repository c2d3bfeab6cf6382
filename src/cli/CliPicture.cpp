/*
 * Opens an input as a painted raster, and runs a command while working out how many rows of its
 * result are shown.
 */
#include "cli/CliPicture.h"

#include "cli/CliCommands.h"
#include "cli/CliImageFiles.h"

int OpenAndPaint(const std::string& strInput, CRaster& source)
{
    CCorvalaDoc doc;
    if (int nExit = kExitBadInput; !OpenCliInput(doc, strInput, &nExit))
        return nExit;
    if (!PaintDocument(doc, source)) {
        ShowCommandRefusal("Not enough memory to decode this image.");
        return kExitRefused;
    }
    return kExitOk;
}

CFrameOutcome RunForShownPicture(const CCommandInfo& command, const CCorvalaDoc& doc, const CCommandParams& params,
                                 CProgress& progress, CRaster& result, int& nShownRows)
{
    int nExtraHeight = 0;
    const CFrameOutcome outcome = RunImageCommand(command, doc, params, progress, result, nExtraHeight);
    int w = 0, h = 0;
    GetImageSize(doc, w, h);
    // A 200-row image for which the command reports 56 extra rows gives 256.
    nShownRows = h + nExtraHeight;
    return outcome;
}
