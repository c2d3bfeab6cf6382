/*
 * Copies an image array into a raster, turns that into a DIB held by a temporary document, and
 * runs one table command on the document. Failures on the way leave as CRefusedError, which can be
 * thrown without the GIL.
 */
#include "ArrayCommand.h"

#include "CallErrors.h"
#include "MessageCapture.h"
#include "cli/CliPicture.h"
#include "dib/Myfile.h"

#include <string>

namespace {
std::string NoMemoryText(const CImageArrayView& image)
{
    return "Not enough memory to run this command on a " + std::to_string(image.nWidth) + " x " +
           std::to_string(image.nHeight) + " image.";
}
} // namespace

void RasterOfArray(const CImageArrayView& image, CRaster& raster)
{
    if (!RasterFromArray(image, raster))
        throw CRefusedError(NoMemoryText(image));
}

void RunCommandOnArray(const CCommandInfo& command, const CCommandParams& params, const CImageArrayView& image,
                       CProgress& progress, CRaster& result, int& nShownRows)
{
    // The picture goes in as the 24-bit DIB a document would hold, so the frame paints it exactly as
    // it paints a file the CLI opened.
    CCorvalaDoc doc;
    {
        // The raster ends with this block, so its pixels are freed before the command allocates
        // its own.
        CRaster picture;
        RasterOfArray(image, picture);
        const HDIB hDib = DibFromRaster(picture);
        if (!hDib)
            throw CRefusedError(NoMemoryText(image));
        doc.AttachImage(hDib);
    }
    CMessageCapture capture;
    const CFrameOutcome outcome = RunForShownPicture(command, doc, params, progress, result, nShownRows);
    if (outcome.eResult == EFrameResult::Interrupted)
        throw CRefusedError("Cancelled.");
    // The frame's own message comes first, then whatever capture caught on this thread, then the
    // fixed text.
    if (outcome.eResult != EFrameResult::Done)
        throw CRefusedError(outcome.strMessage.empty() ? capture.Text("The command did not run.") : outcome.strMessage);
}
