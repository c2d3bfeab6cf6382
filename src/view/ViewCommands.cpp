// The GUI half of the processing frame: any row of the command table, run from the view.
#include "genetic/GeneticDlg.h"
#include "histogram/Histogram.h"
#include "histogram/HistogramCounts.h"
#include "platform/Random.h"
#include "platform/qt/ModalRun.h"
#include "platform/qt/WaitCursor.h"
#include "segmentation/RegionDlg.h"
#include "view/CommandTable.h"
#include "view/CorvalaView.h"
#include "view/FrameProgress.h"
#include "view/ProcessingFrame.h"
#include "view/ResultLabel.h"

#include <array>
#include <optional>
#include <string>

namespace {
// The commands that ask for their parameters in a dialog after the guard.
struct CCommandDialog {
    int nId;
    bool (*pfnAsk)(CCommandParams& params, int nWidth, int nHeight);
    bool bWaitCursorAfterDialog;
};

constexpr std::array kCommandDialogs = {
    CCommandDialog{ID_GENETIC, AskGeneticSettings, true},
    CCommandDialog{ID_REGION_GROW, AskSeedPixel, false},
};

// A command holds the event loop until it ends: paint the window once first, so that a menu or dialog
// that just closed leaves no picture of itself behind.
void SettleWindow(QWidget& view)
{
    if (QWidget* pWindow = view.window(); pWindow->isVisible()) {
        pWindow->repaint();
        view.repaint();
    }
}

const CCommandDialog* DialogOf(int nId)
{
    for (const CCommandDialog& dialog : kCommandDialogs)
        if (dialog.nId == nId)
            return &dialog;
    return nullptr;
}
} // namespace

void CCorvalaView::RunCommand(int nId)
{
    const CCommandInfo* pCommand = FindCommand(nId);
    if (!pCommand)
        return;
    SettleWindow(*this);
    if (pCommand->cHistogramKind)
        RunHistogram(*pCommand);
    else
        RunRasterCommand(*pCommand);
}

void CCorvalaView::RunRasterCommand(const CCommandInfo& command)
{
    const CCommandDialog* pDialog = DialogOf(command.nId);
    std::optional<CWaitCursor> wait;
    if (!pDialog || !pDialog->bWaitCursorAfterDialog)
        wait.emplace();
    CCommandParams params;
    params.settings = m_settings;
    params.nRandomSeed = ClockSeed();
    CCommandParams asked = params; // what the dialog settled on, for the result's label
    AskParamsFn askParams;
    if (pDialog)
        askParams = [this, pDialog, &wait, &asked](CCommandParams& filled, int nWidth, int nHeight) {
            const bool bRun = pDialog->pfnAsk(filled, nWidth, nHeight);
            asked = filled;
            SettleWindow(*this);
            if (!wait)
                wait.emplace();
            return bRun;
        };

    CFrameProgress progress(GetMainFrame());
    const CFrameOutcome outcome =
        RunImageCommand(command, m_doc, params, progress, m_bmpResult, m_nExtraHeight, askParams);
    if (outcome.eResult == EFrameResult::Done || outcome.eResult == EFrameResult::Refused)
        ResultChanged(::ResultLabel(command.nId, asked));
    else
        UpdateLayout();
}

void CCorvalaView::RunHistogram(const CCommandInfo& command)
{
    const char cKind = command.cHistogramKind;
    {
        CWaitCursor wait;
        HistogramKind() = cKind;
        CHistogramTable& counts = HistogramCounts(cKind);
        counts.fill(0);
        if (command.nExtraHeight != kKeepExtraHeight)
            m_nExtraHeight = command.nExtraHeight;
        int w = 0, h = 0;
        GetImageSize(w, h);
        if (CheckImageLoaded(w))
            return;
        CRaster source;
        if (!PaintDocument(m_doc, source)) {
            ShowCommandRefusal("Not enough memory to run this command on a " + std::to_string(w) + " x " +
                               std::to_string(h) + " image.");
            return;
        }
        CountHistogram(cKind, source, counts);
    }
    // The window draws the counts; the result raster and the view stay as they were.
    CHistogramDlg dialog(nullptr);
    RunModal(dialog);
}
