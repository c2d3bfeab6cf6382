// The GUI half of the processing frame: any row of the command table, run from the view.
#include "genetic/GeneticDlg.h"
#include "histogram/Histogram.h"
#include "histogram/HistogramCounts.h"
#include "platform/Random.h"
#include "platform/qt/ModalRun.h"
#include "platform/qt/WaitCursor.h"
#include "segmentation/RegionDlg.h"
#include "res/Resource.h"
#include "command/CommandTable.h"
#include "view/CommandWorker.h"
#include "view/CorvalaView.h"
#include "view/FrameProgress.h"
#include "command/ProcessingFrame.h"
#include "command/ResultLabel.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>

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

// A histogram holds the event loop while it counts: paint the window once first, so that a menu that
// just closed leaves no picture of itself behind.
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

// What one run carries from the user-interface thread to the worker and back.
struct CCommandRun {
    CCommandRun(CCorvalaView* pView, const std::atomic<bool>& cancel) : progress(pView, &cancel) {}
    CFrameJob job;
    CFrameProgress progress;
    std::unique_ptr<CRasterMaking> pMaking;
    CRaster result;
    CCommandStatus status;
    CCommandRunRecord record;
};

void CCorvalaView::RunCommand(int nId)
{
    const CCommandInfo* pCommand = FindCommand(nId);
    if (!pCommand || IsCommandRunning())
        return;
    if (pCommand->cHistogramKind) {
        SettleWindow(*this);
        RunHistogram(*pCommand);
    } else {
        RunRasterCommand(*pCommand);
    }
}

CCommandWorker& CCorvalaView::CommandWorker()
{
    if (!m_pWorker)
        m_pWorker = new CCommandWorker(this);
    return *m_pWorker;
}

bool CCorvalaView::IsCommandRunning() const { return m_pWorker && m_pWorker->IsRunning(); }

void CCorvalaView::CancelCommand()
{
    if (IsCommandRunning())
        m_pWorker->RequestCancel();
}

void CCorvalaView::RunRasterCommand(const CCommandInfo& command)
{
    if (IsCommandRunning())
        return;
    m_pendingSteps.clear();
    m_bApplyingRecipe = false;
    // The new m_nExtraHeight applies with the new result; a cancelled run keeps the old one.
    int nExtraHeight = m_nExtraHeight;
    auto pRun = std::make_shared<CCommandRun>(this, CommandWorker().CancelFlag());
    bool bClockSeed = !m_optFixedSeed;
    {
        const CCommandDialog* pDialog = DialogOf(command.nId);
        std::optional<CWaitCursor> wait;
        if (!pDialog || !pDialog->bWaitCursorAfterDialog)
            wait.emplace();
        AskParamsFn askParams;
        if (pDialog)
            askParams = [this, pDialog, &wait](CCommandParams& params, int nWidth, int nHeight) {
                const bool bRun = pDialog->pfnAsk(params, nWidth, nHeight);
                SettleWindow(*this);
                if (!wait)
                    wait.emplace();
                return bRun;
            };
        CCommandParams params;
        params.settings = m_settings;
        params.nRandomSeed = m_optFixedSeed.value_or(ClockSeed());
        if (PrepareImageCommand(command, m_doc, params, nExtraHeight, askParams, pRun->job) != EFrameResult::Done) {
            m_nExtraHeight = nExtraHeight;
            UpdateLayout();
            return;
        }
        // The genetic dialog has a seed box of its own.
        if (command.nId == ID_GENETIC && LastGeneticDialogValues())
            bClockSeed = !LastGeneticDialogValues()->seed;
    }
    StartCommandRun(std::move(pRun), nExtraHeight, bClockSeed);
}

bool CCorvalaView::RunCommandWith(const CCommandInfo& command, const CCommandParams& params, bool bClockSeed)
{
    if (IsCommandRunning())
        return false;
    int nExtraHeight = m_nExtraHeight;
    auto pRun = std::make_shared<CCommandRun>(this, CommandWorker().CancelFlag());
    {
        CWaitCursor wait;
        if (PrepareImageCommand(command, m_doc, params, nExtraHeight, {}, pRun->job) != EFrameResult::Done) {
            m_nExtraHeight = nExtraHeight;
            UpdateLayout();
            return false;
        }
    }
    StartCommandRun(std::move(pRun), nExtraHeight, bClockSeed);
    return true;
}

void CCorvalaView::StartCommandRun(std::shared_ptr<CCommandRun> pRun, int nExtraHeight, bool bClockSeed)
{
    pRun->record.nCommandId = pRun->job.pCommand->nId;
    pRun->record.params = pRun->job.params;
    pRun->record.bClockSeed = bClockSeed;
    pRun->record.imageSteps = ImageRecipe().steps;
    if (m_bDocumentIsSource)
        pRun->job.pSource = m_pDocument;
    // A spare still being made is taken up by the work, so that this thread does not wait for it.
    pRun->pMaking = std::move(m_pMaking);
    pRun->result = std::move(m_bmpSpare);
    // The hourglass only over the view: the menus and the Cancel button stay usable.
    setCursor(Qt::WaitCursor);
    const CCorvalaDoc& doc = m_doc;
    CommandWorker().Start(
        [pRun, &doc] {
            if (pRun->pMaking)
                pRun->result = std::exchange(pRun->pMaking, nullptr)->Take();
            pRun->status = RunFrameWork(pRun->job, doc, pRun->progress, pRun->result);
        },
        [pRun] { pRun->progress.Deliver(); },
        [this, pRun, nExtraHeight] { TakeCommandResult(*pRun, nExtraHeight); });
}

void CCorvalaView::TakeCommandResult(CCommandRun& run, int nExtraHeight)
{
    run.progress.Deliver();
    setCursor(m_hCursor);
    if (run.status.bCancelled) {
        m_pendingSteps.clear();
        m_bApplyingRecipe = false;
        m_bmpSpare = std::move(run.result);
        emit CommandCancelled();
        return;
    }
    m_nExtraHeight = nExtraHeight;
    std::string strLabel;
    if (run.status.bOk) {
        // Kept, not freed: the next run reuses its memory.
        m_bmpSpare = std::move(m_bmpResult);
        m_bmpResult = std::move(run.result);
        // With the random seed of the commands that draw numbers, so that the run can be repeated.
        strLabel = RunLabel(run.job.pCommand->nId, run.job.params);
        m_resultRun = run.record;
        m_lastRun = run.record;
    } else {
        m_bmpResult.Destroy();
        m_resultRun.reset();
        m_pendingSteps.clear();
        m_bApplyingRecipe = false;
    }
    ResultChanged(strLabel);
    FinishImageCommand(run.status, run.progress);
    run.progress.Deliver();
    // A refusal leaves the last stage text behind otherwise.
    if (!run.status.bOk)
        emit MessagePrompt(AFX_IDS_IDLEMESSAGE);
    emit HistoryChanged();
    if (run.status.bOk && std::exchange(m_bApplyingRecipe, false)) {
        // Each step of a recipe becomes the image (an Undo level) before the next runs on it, once
        // the worker has let go of this run.
        OnUseResultAsImage();
        if (!m_pendingSteps.empty())
            QMetaObject::invokeMethod(this, [this] { RunNextRecipeStep(); }, Qt::QueuedConnection);
    }
}

void CCorvalaView::RunNextRecipeStep()
{
    if (m_pendingSteps.empty())
        return;
    const CResolvedStep next = m_pendingSteps.front();
    m_pendingSteps.pop_front();
    m_bApplyingRecipe = RunCommandWith(*next.pCommand, next.params, false);
    if (!m_bApplyingRecipe)
        m_pendingSteps.clear();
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
