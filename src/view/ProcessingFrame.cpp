/*
 * Runs one image command from start to finish: checks that there is an image, asks for parameters,
 * checks memory, paints the document into a source raster and lets the command fill the result.
 * RunImageCommand holds that sequence, and the other functions are its steps. The document is only
 * read; the command works on the painted copy. A refusal shows its message and, like an
 * interruption, leaves the result empty.
 */
#include "view/ProcessingFrame.h"

#include "view/CommandMemory.h"

#include "dib/Dib.h"
#include "platform/MessageBox.h"
#include "res/Resource.h"
#include "res/StringTable.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <new>

// Returns 1 after telling the user, 0 when there is an image, so a nonzero answer means stop.
int CheckImageLoaded(int nWidth)
{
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

// The step is how often the longer side holds the width: 800 x 600 gives 800 and 1, 600 x 1800
// gives 1800 and 3. A width of 0 gives step 0 instead of a division by zero.
CProgressRange ProgressRangeFor(int nWidth, int nHeight)
{
    CProgressRange range;
    range.nUpper = std::int16_t(std::max(nWidth, nHeight));
    range.nStep = nWidth > 0 ? range.nUpper / nWidth : 0;
    return range;
}

void ShowCommandRefusal(const std::string& strMessage)
{
    ShowMessageBox(strMessage, LoadString(AFX_IDS_APP_TITLE), MB_OK | MB_ICONEXCLAMATION);
}

namespace {
// Empties the result before the message appears, so no half-finished picture is left behind it.
CFrameOutcome Refuse(CRaster& result, std::string strMessage)
{
    result.Destroy();
    ShowCommandRefusal(strMessage);
    return {EFrameResult::Refused, std::move(strMessage)};
}

// Destroys the progress control however the command leaves.
class CProgressControlScope {
public:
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
    // A copy would destroy the same control a second time.
    CProgressControlScope(const CProgressControlScope&) = delete;
    CProgressControlScope& operator=(const CProgressControlScope&) = delete;

private:
    CProgress& m_progress;
    bool m_bCreated;
};
} // namespace

CFrameOutcome RunImageCommand(const CCommandInfo& command, const CCorvalaDoc& doc, CCommandParams params,
                              CProgress& progress, CRaster& result, int& nExtraHeight, const AskParamsFn& askParams)
{
    assert(command.pfnRun);
    // Set before any check, so it changes even when the command then finds no image or is
    // cancelled.
    if (command.nExtraHeight != kKeepExtraHeight)
        nExtraHeight = command.nExtraHeight;

    int w = 0, h = 0;
    GetImageSize(doc, w, h);
    if (CheckImageLoaded(w))
        return {EFrameResult::NoImage, {}};
    if (askParams && !askParams(params, w, h))
        return {EFrameResult::Cancelled, {}};
    // Comes after the question because the estimate takes the parameters as askParams left them.
    if (const auto why = CheckCommandMemory(command, w, h, params))
        return Refuse(result, *why);

    // Having no image or cancelling the question returns above this point and keeps the previous
    // result. Its memory is released before the new rasters are allocated.
    result.Destroy();
    CRaster source;
    if (!PaintDocument(doc, source) || !result.Create(w, h + command.nExtraResultRows))
        return Refuse(result, "Not enough memory to run this command on a " + std::to_string(w) + " x " +
                                  std::to_string(h) + " image.");

    const std::string strNoMemory =
        "Not enough memory to run this command on a " + std::to_string(w) + " x " + std::to_string(h) + " image.";
    CCommandStatus status;
    try {
        // Lives inside the try block, so the control is gone before a refusal's message box opens,
        // even after an exception.
        CProgressControlScope control(progress, ProgressRangeFor(w, h),
                                      command.eProgressControl != EProgressControl::None);
        status = command.pfnRun(source, params, result, progress);
    } catch (const std::bad_alloc&) {
        // Estimates are checked before the work; an allocation that still fails is a refusal.
        status = CCommandStatus::Refused(strNoMemory);
    }
    // A command that finished is dropped too if cancelling was requested by then. One that failed
    // without being cancelled is still reported as a refusal.
    if (status.bCancelled || (status.bOk && progress.IsCancelRequested())) {
        result.Destroy();
        return {EFrameResult::Interrupted, {}};
    }
    if (!status.bOk)
        return Refuse(result, status.strMessage);

    // The border encloses the image area only; extra result rows lie below it. The idle text
    // returns only after success.
    result.FrameRect(0, 0, w, h, command.crBorder);
    progress.SetStatusPaneText(LoadString(AFX_IDS_IDLEMESSAGE));
    return {};
}
