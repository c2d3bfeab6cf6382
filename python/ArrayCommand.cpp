#include "ArrayCommand.h"

#include "CallErrors.h"
#include "cli/CliPicture.h"
#include "dib/Myfile.h"
#include "platform/MessageBox.h"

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

namespace {
// The picture goes in as the 24-bit DIB a document would hold, so the frame paints it exactly as it
// paints a file the CLI opened.
void OpenArray(const CImageArrayView& image, CCorvalaDoc& doc)
{
    CRaster picture;
    RasterOfArray(image, picture);
    const HDIB hDib = DibFromRaster(picture);
    if (!hDib)
        throw CRefusedError(NoMemoryText(image));
    doc.AttachImage(hDib);
}

void ThrowUnlessDone(const CFrameOutcome& outcome, const CMessageCapture& capture)
{
    if (outcome.eResult == EFrameResult::Interrupted)
        throw CRefusedError("Cancelled.");
    if (outcome.eResult != EFrameResult::Done)
        throw CRefusedError(!outcome.strMessage.empty() ? outcome.strMessage
                            : !capture.Text().empty() ? capture.Text()
                                                      : "The command did not run.");
}
} // namespace

void RunCommandOnArray(const CCommandInfo& command, const CCommandParams& params, const CImageArrayView& image,
                       CProgress& progress, CRaster& result, int& nShownRows)
{
    CCorvalaDoc doc;
    OpenArray(image, doc);
    // The frame shows a refusal as a message box as well; the exception carries it instead.
    const CMessageCapture capture;
    ThrowUnlessDone(RunForShownPicture(command, doc, params, progress, result, nShownRows), capture);
}

void RunRecipeOnArray(const std::vector<CResolvedStep>& steps, const CImageArrayView& image, CProgress& progress,
                      CRaster& result, int& nShownRows)
{
    CCorvalaDoc doc;
    OpenArray(image, doc);
    const CMessageCapture capture;
    ThrowUnlessDone(RunRecipe(steps, doc, progress, result, nShownRows), capture);
}
