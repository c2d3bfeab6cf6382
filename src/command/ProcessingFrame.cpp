/*
 * Runs one image command from start to finish in three steps. PrepareImageCommand checks the
 * image, asks for parameters and fills a job; RunFrameWork gets the source, readies the result
 * raster, calls the command's function and draws the border; FinishImageCommand tells the user how
 * it ended. RunImageCommand chains the three on one thread, while other callers can run the middle
 * step on another thread. The three RunFrameWork variants share RunFrameWorkOn and differ in
 * whether they pass a document or a label plane.
 */
#include "command/ProcessingFrame.h"

#include "command/CommandMemory.h"
#include "command/LabelledCommands.h"

#include "dib/Dib.h"
#include "platform/MessageBox.h"
#include "platform/Parallel.h"
#include "res/Resource.h"
#include "res/StringTable.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <new>

int CheckImageLoaded(int nWidth)
{
    // GetImageSize gives a width of 0 when no image is open, so the width alone answers the
    // question.
    if (nWidth > 0)
        return 0;
    ShowMessageBox("Please open any  .bmp file and then run this function.", "Error-Corvala", MB_OK | MB_ICONWARNING);
    return 1;
}

void GetImageSize(const CCorvalaDoc& doc, int& nWidth, int& nHeight)
{
    DibImageSize(doc.GetImageHandle(), nWidth, nHeight);
}

bool PaintDocument(const CCorvalaDoc& doc, CRaster& source)
{
    int w = 0, h = 0;
    GetImageSize(doc, w, h);
    if (!source.Create(w, h))
        return false;
    const RECT rc{0, 0, w, h};
    DibPaint(source, rc, doc.GetImageHandle(), rc, doc.GetImagePalette());
    return true;
}

CProgressRange ProgressRangeFor(int nWidth, int nHeight)
{
    CProgressRange range;
    range.nUpper = std::int16_t(std::max(nWidth, nHeight));
    // Whole-number division: a 200 x 500 image has range 500 and step 2, and a wide or square one
    // has step 1. The test avoids dividing by zero.
    range.nStep = nWidth > 0 ? range.nUpper / nWidth : 0;
    return range;
}

void ShowCommandRefusal(const std::string& strMessage)
{
    ShowMessageBox(strMessage, LoadString(AFX_IDS_APP_TITLE), MB_OK | MB_ICONEXCLAMATION);
}

namespace {
std::string NoMemoryMessage(int nWidth, int nHeight)
{
    return "Not enough memory to run this command on a " + std::to_string(nWidth) + " x " + std::to_string(nHeight) +
           " image.";
}

// The memory is already mapped, so clearing it across cores costs a fraction of the page faults
// of a fresh raster.
void ClearRaster(CRaster& raster)
{
    const int w = raster.Width();
    // One memset covers a whole chunk of rows, which relies on the rows lying back to back in
    // memory without padding.
    ParallelForChunks(0, raster.Height(), RowsPerChunk(w), [&raster, w](int a, int b) {
        std::memset(raster.row(a).data(), 0, std::size_t(b - a) * std::size_t(w) * sizeof(COLORREF));
    });
}

// Destroys the progress control however the command leaves.
class CProgressControlScope {
public:
    // The same bCreate decides both creation and destruction, so a command without a control never
    // destroys one.
    CProgressControlScope(CProgress& progress, const CProgressRange& range, bool bCreate)
        : m_progress(progress), m_bCreated(bCreate)
    {
        if (m_bCreated)
            m_progress.CreateProgressControl(range.nUpper, range.nStep);
    }
    ~CProgressControlScope()
    {
        if (m_bCreated)
            m_progress.DestroyProgressControl();
    }
    CProgressControlScope(const CProgressControlScope&) = delete;
    CProgressControlScope& operator=(const CProgressControlScope&) = delete;

private:
    CProgress& m_progress;
    bool m_bCreated;
};
} // namespace

EFrameResult PrepareImageCommand(const CCommandInfo& command, const CCorvalaDoc& doc, CCommandParams params,
                                 int& nExtraHeight, const AskParamsFn& askParams, CFrameJob& job)
{
    assert(command.pfnRun);
    // The sentinel is -1 because 0 is a real value: after prototyping sets 50, median puts it back
    // to 0, while genetic leaves it as it is.
    if (command.nExtraHeight != kKeepExtraHeight)
        nExtraHeight = command.nExtraHeight;

    int w = 0, h = 0;
    GetImageSize(doc, w, h);
    if (CheckImageLoaded(w))
        return EFrameResult::NoImage;
    // An empty askParams skips the dialog and the params are used as given. The dialog comes after
    // the guard, so it always gets a positive width.
    if (askParams && !askParams(params, w, h))
        return EFrameResult::Cancelled;
    // The job keeps a pointer to the row, so the row must outlive it, as the table's rows do.
    // pSource starts null; a caller that keeps a painted source sets it afterwards.
    job = CFrameJob{&command, std::move(params), w, h, nullptr};
    return EFrameResult::Done;
}

namespace {
// pDoc paints the source when the job brings none of the image's size. pLabels runs the labelled form.
CCommandStatus RunFrameWorkOn(const CFrameJob& job, const CCorvalaDoc* pDoc, CProgress& progress, CRaster& result,
                              std::vector<std::int32_t>* pLabels = nullptr)
{
    const CCommandInfo& command = *job.pCommand;
    const int w = job.nWidth, h = job.nHeight, nRows = h + command.nExtraResultRows;
    // Reuse needs the exact size, extra rows included. Any other raster is destroyed before the
    // new one is made, so that the two are not held at once.
    bool bReuse = result.Width() == w && result.Height() == nRows;
    if (!bReuse)
        result.Destroy();
    auto why = CheckCommandMemory(command, w, h, job.params);
    if (why && bReuse) {
        // The estimate counts the result raster as new: without the old one the answer is as before.
        result.Destroy();
        bReuse = false;
        why = CheckCommandMemory(command, w, h, job.params);
    }
    if (why) {
        result.Destroy();
        return CCommandStatus::Refused(*why);
    }
    CCommandStatus status;
    try {
        // A source of another size is ignored and the document is painted instead, since the
        // command expects w x h.
        const bool bOwnSource = !job.pSource || job.pSource->Width() != w || job.pSource->Height() != h;
        CRaster painted;
        assert(pDoc || !bOwnSource);
        if (bOwnSource && (!pDoc || !PaintDocument(*pDoc, painted))) {
            result.Destroy();
            return CCommandStatus::Refused(NoMemoryMessage(w, h));
        }
        // A result the command writes whole is neither cleared nor taken zeroed.
        const bool bWritten = command.eResultStart == EResultStart::Written;
        if (bReuse) {
            if (!bWritten)
                ClearRaster(result);
        } else if (!(bWritten ? result.CreateForOverwrite(w, nRows) : result.Create(w, nRows))) {
            return CCommandStatus::Refused(NoMemoryMessage(w, h));
        }
        // Created after the rasters, so a refusal for lack of memory shows no control. Being
        // inside the try block, it is also destroyed before the bad_alloc handler runs.
        CProgressControlScope control(progress, ProgressRangeFor(w, h),
                                      command.eProgressControl != EProgressControl::None);
        const CRaster& source = bOwnSource ? painted : *job.pSource;
        if (pLabels) {
            const LabelledCommandFn pfnLabelled = LabelledFormOf(command);
            assert(pfnLabelled);
            status = pfnLabelled(source, job.params, result, *pLabels, progress);
        } else {
            status = command.pfnRun(source, job.params, result, progress);
        }
    } catch (const std::bad_alloc&) {
        // Estimates are checked before the work; an allocation that still fails is a refusal.
        status = CCommandStatus::Refused(NoMemoryMessage(w, h));
    }
    // A command that does not poll ends normally; a request that came meanwhile still counts.
    if (status.bCancelled || (status.bOk && progress.IsCancelRequested()))
        return CCommandStatus::Cancelled();
    // Drawn after the command, since the command may write the edge pixels itself or leave them
    // unset. The height is h, not nRows, so extra rows keep what the command put there.
    if (status.bOk)
        result.FrameRect(0, 0, w, h, command.crBorder);
    // A refusal by the command itself returns with the raster still allocated; RunImageCommand
    // then drops it.
    return status;
}
} // namespace

CCommandStatus RunFrameWork(const CFrameJob& job, const CCorvalaDoc& doc, CProgress& progress, CRaster& result)
{
    return RunFrameWorkOn(job, &doc, progress, result);
}

CCommandStatus RunFrameWork(const CFrameJob& job, CProgress& progress, CRaster& result)
{
    return RunFrameWorkOn(job, nullptr, progress, result);
}

CCommandStatus RunLabelledFrameWork(const CFrameJob& job, CProgress& progress, CRaster& result,
                                    std::vector<std::int32_t>& labels)
{
    return RunFrameWorkOn(job, nullptr, progress, result, &labels);
}

CFrameOutcome FinishImageCommand(const CCommandStatus& status, CProgress& progress)
{
    // Tested before bOk, because a cancelled status has bOk false as well and would otherwise show
    // an empty message box.
    if (status.bCancelled)
        return {EFrameResult::Interrupted, {}};
    if (!status.bOk) {
        ShowCommandRefusal(status.strMessage);
        return {EFrameResult::Refused, status.strMessage};
    }
    progress.SetStatusPaneText(LoadString(AFX_IDS_IDLEMESSAGE));
    return {};
}

CFrameOutcome RunImageCommand(const CCommandInfo& command, const CCorvalaDoc& doc, CCommandParams params,
                              CProgress& progress, CRaster& result, int& nExtraHeight, const AskParamsFn& askParams)
{
    CFrameJob job;
    const EFrameResult eStart = PrepareImageCommand(command, doc, std::move(params), nExtraHeight, askParams, job);
    // Without an image or after a cancelled dialog there is no job to run, and the previous result
    // is left alone.
    if (eStart != EFrameResult::Done)
        return {eStart, {}};
    // Computed apart, so that a cancelled run leaves the previous result as it was.
    CRaster computed;
    const CCommandStatus status = RunFrameWork(job, doc, progress, computed);
    // Success replaces the old picture, a refusal empties it and a cancelled run keeps it. This
    // happens before FinishImageCommand, so the result is already settled when a message box
    // appears.
    if (status.bOk)
        result = std::move(computed);
    else if (!status.bCancelled)
        result.Destroy();
    return FinishImageCommand(status, progress);
}
