#include "ArrayCommand.h"

#include "CallErrors.h"
#include "command/ByteCommands.h"
#include "command/ProcessingFrame.h"
#include "dib/Myfile.h"
#include "platform/MemoryBudget.h"
#include "platform/MessageBox.h"

#include <memory>
#include <string>

namespace {
std::string NoMemoryText(const CImageArrayView& image)
{
    return "Not enough memory to run this command on a " + std::to_string(image.nWidth) + " x " +
           std::to_string(image.nHeight) + " image.";
}

// A recipe's steps run on a document: the picture goes in as the 24-bit DIB a document would hold,
// so the frame paints it exactly as it paints a file the CLI opened.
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
                            : !capture.Text().empty()   ? capture.Text()
                                                        : "The command did not run.");
}
} // namespace

void RasterOfArray(const CImageArrayView& image, CRaster& raster)
{
    if (!RasterFromArray(image, raster))
        throw CRefusedError(NoMemoryText(image));
}

int ShownRowsOf(const CCommandInfo& command, int nHeight)
{
    // A freshly opened view's m_nExtraHeight is 0, as the CLI runs it.
    return nHeight + (command.nExtraHeight != kKeepExtraHeight ? command.nExtraHeight : 0);
}

void RunCommandOnArray(const CCommandInfo& command, const CCommandParams& params, const CImageArrayView& image,
                       CProgress& progress, CRaster& result, std::vector<std::int32_t>* pLabels)
{
    // The array's pixels are the picture the document would paint from the same 24-bit image, so the
    // job brings them as its source and needs no document.
    auto pSource = std::make_shared<CRaster>();
    RasterOfArray(image, *pSource);
    const CFrameJob job{&command, params, image.nWidth, image.nHeight, std::move(pSource)};
    // The frame shows a refusal as a message box as well; the exception carries it instead.
    const CMessageCapture capture;
    const CCommandStatus status =
        pLabels ? RunLabelledFrameWork(job, progress, result, *pLabels) : RunFrameWork(job, progress, result);
    if (!status.bOk)
        result.Destroy();
    ThrowUnlessDone(FinishImageCommand(status, progress), capture);
}

bool RunsOnBytes(const CCommandInfo& command, const CImageArrayView& image, bool bLabels, bool bPlain)
{
    return !bLabels && !bPlain && image.nChannels != 4 && command.nExtraResultRows == 0 &&
           ShownRowsOf(command, image.nHeight) == image.nHeight && ByteFormOf(command);
}

void CheckByteResultFits(const CImageArrayView& image)
{
    if (!FitsMemoryBudget(std::uint64_t(image.nWidth) * std::uint64_t(image.nHeight), 3))
        throw CRefusedError(NoMemoryText(image));
}

void RunByteCommandOnArray(const CCommandInfo& command, const CCommandParams& params, const CImageArrayView& image,
                           CProgress& progress, std::uint8_t* out)
{
    // A grey array's one channel is read three times, as the raster takes it.
    const CRgbBytesView source{image.pData,      image.nWidth,       image.nHeight,
                               image.nRowStride, image.nPixelStride, image.nChannels == 1 ? 0 : image.nChannelStride};
    const CMessageCapture capture;
    const CCommandStatus status = ByteFormOf(command)(source, params, out, progress);
    ThrowUnlessDone(FinishImageCommand(status, progress), capture);
}

void RunRecipeOnArray(const std::vector<CResolvedStep>& steps, const CImageArrayView& image, CProgress& progress,
                      CRaster& result, int& nShownRows)
{
    CCorvalaDoc doc;
    OpenArray(image, doc);
    const CMessageCapture capture;
    ThrowUnlessDone(RunRecipe(steps, doc, progress, result, nShownRows), capture);
}
