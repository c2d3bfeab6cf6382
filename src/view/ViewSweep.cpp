// Compare Settings: a sweep of one command's settings on the worker, its contact sheet in a window
// of its own, and a tile of it made the result.
#include "command/Crop.h"
#include "command/ResultLabel.h"
#include "dib/CorvalaDoc.h"
#include "dib/Myfile.h"
#include "platform/MessageBox.h"
#include "platform/Progress.h"
#include "res/Resource.h"
#include "view/CommandWorker.h"
#include "view/CorvalaView.h"
#include "view/HistogramPanel.h"
#include "view/SheetWindow.h"
#include "view/SweepDialog.h"

#include <QFileInfo>
#include <QMainWindow>

#include <atomic>
#include <memory>

namespace {
// The sweep's percentage for the user-interface thread's poll, and the worker's cancel flag.
class CSweepProgress : public CProgress {
public:
    // Keeps a reference, so the flag must outlive this object.
    explicit CSweepProgress(const std::atomic<bool>& cancel) : m_cancel(cancel) {}
    // Stored by the worker while the other thread polls. Relaxed order is enough, as no other data
    // is read on the strength of this number.
    void ShowProgressPercent(float fPercent) override { m_fPercent.store(fPercent, std::memory_order_relaxed); }
    void SetStatusPaneText(const std::string&) override {}
    bool IsCancelRequested() const override { return m_cancel.load(std::memory_order_relaxed); }
    // Cuts off the fraction, so 99.9 shows as 99; StartSweep reports the final 100 itself.
    int Percent() const { return int(m_fPercent.load(std::memory_order_relaxed)); }

private:
    const std::atomic<bool>& m_cancel;
    std::atomic<float> m_fPercent{0};
};

// What one sweep carries from the user-interface thread to the worker and back.
struct CSweepJob {
    explicit CSweepJob(const std::atomic<bool>& cancel) : progress(cancel) {}
    CSweepRequest request;
    std::vector<CSweepRun> runs;
    std::unique_ptr<CCorvalaDoc> pSelection; // the selected rectangle as an image of its own
    CSweepProgress progress;
    CSweepResults results;
    CFrameOutcome outcome;
    // Text of the message boxes caught during the run, the fallback when the outcome has no
    // message.
    std::string strCaptured;
};

// An empty string means success. For other results than the three named, the outcome's own message
// comes first, then the captured text, then a general sentence, so a failure is never reported as
// empty.
std::string EndMessage(const CSweepJob& job)
{
    switch (job.outcome.eResult) {
    case EFrameResult::Done:
        return {};
    case EFrameResult::Interrupted:
        return "Cancelled: the result and the image stay as they were.";
    case EFrameResult::NoImage:
        return "Open an image first.";
    default:
        break;
    }
    if (!job.outcome.strMessage.empty())
        return job.outcome.strMessage;
    return job.strCaptured.empty() ? "The sweep was refused." : job.strCaptured;
}
} // namespace

void CCorvalaView::BuildSweepCommands()
{
    m_commandMap[ID_TOOLS_COMPARE_SETTINGS] = [this] { OnCompareSettings(); };
    // StartSweep tests for an image again, since the dialog can stay open after the command was
    // enabled.
    m_enableRules[ID_TOOLS_COMPARE_SETTINGS] = [this] { return m_nImageWidth > 0; };
    m_commandMap[ID_VIEW_HISTOGRAM_PANEL] = [this] { OnHistogramPanel(); };
    // The pointer is null until the panel is first opened. isHidden tells whether the panel was
    // closed, so one merely covered by another dock tab still counts as shown.
    m_checkRules[ID_VIEW_HISTOGRAM_PANEL] = [this] { return m_pHistogramPanel && !m_pHistogramPanel->isHidden(); };
}

// Creates the panel on first use and toggles it afterwards. Without a main window there is nothing
// to dock into, so the panel floats.
void CCorvalaView::OnHistogramPanel()
{
    auto* pFrame = qobject_cast<QMainWindow*>(window());
    if (!m_pHistogramPanel) {
        m_pHistogramPanel = new CHistogramPanel(*this, pFrame ? static_cast<QWidget*>(pFrame) : this);
        if (pFrame)
            pFrame->addDockWidget(Qt::RightDockWidgetArea, m_pHistogramPanel);
        else
            m_pHistogramPanel->setFloating(true);
        m_pHistogramPanel->show();
        m_pHistogramPanel->Refresh();
        return;
    }
    m_pHistogramPanel->setVisible(m_pHistogramPanel->isHidden());
    m_pHistogramPanel->Refresh();
}

void CCorvalaView::OnCompareSettings()
{
    if (!m_pSweepDialog)
        m_pSweepDialog = new CSweepDialog(*this, this);
    // Changing a window flag hides a Qt widget, so this has to come before show. The flag gives
    // the dialog a window of its own although the view is its parent.
    m_pSweepDialog->setWindowFlag(Qt::Window);
    m_pSweepDialog->Refresh();
    m_pSweepDialog->show();
    m_pSweepDialog->raise();
    m_pSweepDialog->activateWindow();
}

// Null when no sheet has been opened or the latest one has been destroyed.
CSheetWindow* CCorvalaView::LastSheetWindow() const { return qobject_cast<CSheetWindow*>(m_pLastSheet); }

// Returns false with a reason in strError when nothing was started. After true, the outcome
// arrives through onEnd, with an empty string for success. Both callbacks may be empty.
bool CCorvalaView::StartSweep(const CSweepRequest& request, bool bOnSelection, std::function<void(int)> onProgress,
                              std::function<void(const std::string&)> onEnd, std::string& strError)
{
    if (IsCommandRunning()) {
        strError = "A command is running: wait for it or cancel it first.";
        return false;
    }
    if (m_nImageWidth <= 0) {
        strError = "Open an image first.";
        return false;
    }
    // Shared by the three callbacks below, so the job lives until the last of them is gone,
    // however long after this method has returned.
    auto pJob = std::make_shared<CSweepJob>(CommandWorker().CancelFlag());
    pJob->request = request;
    if (!ResolveSweep(request, pJob->runs, strError))
        return false;
    // Asking for the selection when there is none sweeps the whole image.
    const auto selection = Selection();
    if (bOnSelection && selection) {
        CRaster cropped;
        HDIB hImage = nullptr;
        // A failed crop and a failed conversion both leave hImage null; the memory message is used
        // only if the crop gave no reason of its own.
        if (CropRaster(*m_pDocument, m_nImageHeight, *selection, cropped, strError))
            hImage = DibFromRaster(cropped);
        if (!hImage) {
            if (strError.empty())
                strError = "Not enough memory for the selection.";
            return false;
        }
        pJob->pSelection = std::make_unique<CCorvalaDoc>();
        pJob->pSelection->AttachImage(hImage);
    }
    // A reference, not a copy. The cropped document is kept alive by pJob, which the worker's
    // lambda holds; the whole image is read in place from the view.
    const CCorvalaDoc& doc = pJob->pSelection ? *pJob->pSelection : m_doc;
    // Passed on to the sheet, where it decides whether UseSweepRun can take a tile's picture as it
    // is or must run the settings again.
    const bool bWholeImage = !pJob->pSelection;
    setCursor(Qt::BusyCursor);
    const bool bStarted = CommandWorker().Start(
        [pJob, &doc] {
            // A refusal's message box would be a widget off the user-interface thread: it is kept.
            CMessageCapture capture;
            // The capture must exist before the run and be read before this scope ends, as its
            // text would be lost with it.
            pJob->outcome = RunSweep(pJob->runs, doc, pJob->progress, pJob->results);
            pJob->strCaptured = capture.Text(" ");
        },
        [pJob, onProgress] {
            if (onProgress)
                onProgress(pJob->progress.Percent());
        },
        [this, pJob, onProgress, onEnd, bWholeImage] {
            setCursor(m_hCursor);
            const std::string strMessage = EndMessage(*pJob);
            if (pJob->outcome.eResult == EFrameResult::Done) {
                // The last poll may have seen less than 100, so a completed sweep reports it here;
                // a cancelled or refused one does not.
                if (onProgress)
                    onProgress(100);
                // The results are moved into the sheet, so the job's copy must not be read after
                // this.
                auto* pSheet =
                    new CSheetWindow(pJob->request, pJob->runs, std::move(pJob->results), bWholeImage, window());
                pSheet->SetTileChosen([this, pSheet](std::size_t nRun) { UseSweepRun(*pSheet, nRun); });
                if (!m_strRecipeInput.empty())
                    pSheet->SetExportFolder(QFileInfo(QString::fromStdString(m_strRecipeInput)).absolutePath());
                m_pLastSheet = pSheet;
                // Only the latest sheet is remembered. If sheet A is closed after sheet B was
                // opened, the addresses differ and the pointer to B stays. The pointer is compared
                // here, not followed, since the sheet is already being destroyed.
                connect(pSheet, &QObject::destroyed, this, [this, pSheet] {
                    if (m_pLastSheet == pSheet)
                        m_pLastSheet = nullptr;
                });
                pSheet->show();
            }
            // Comes after the sheet is shown and remembered, so onEnd can already reach it through
            // LastSheetWindow.
            if (onEnd)
                onEnd(strMessage);
        });
    // The worker can still refuse after the check at the top; the end callback does not run then,
    // so the cursor is put back here.
    if (!bStarted) {
        setCursor(m_hCursor);
        strError = "A command is running: wait for it or cancel it first.";
    }
    return bStarted;
}

// Makes one tile the view's result. A tile number out of range, or a choice made while a command
// runs, is ignored.
void CCorvalaView::UseSweepRun(const CSheetWindow& sheet, std::size_t nRun)
{
    if (nRun >= sheet.Runs().size() || IsCommandRunning())
        return;
    const CSweepRun& run = sheet.Runs()[nRun];
    // Used at once for a whole-image sheet and later from the worker's end callback for a
    // selection, which is why that callback captures it by value.
    auto take = [this](const CSweepRun& chosen, const CSweepResult& picture) {
        // Recorded as a command's run, so that its recipe, Repeat and Use Result as Image follow it.
        CCommandRunRecord record;
        record.nCommandId = chosen.pCommand->nId;
        record.params = chosen.params;
        record.bClockSeed = false;
        record.imageSteps = ImageRecipe().steps;
        CShownResult shown;
        shown.picture = picture.picture;
        shown.run = record;
        // Rows the picture has beyond the image: 130 shown rows for an image of 100 give 30, and
        // 90 give 0 rather than -10.
        shown.nExtraHeight = std::max(0, picture.nShownRows - m_nImageHeight);
        shown.strLabel = ::ResultLabel(chosen.pCommand->nId, chosen.params);
        ChooseResult(std::move(shown));
    };
    if (sheet.IsWholeImage()) {
        // The sheet's picture is the run's, byte for byte: no need to run it again.
        take(run, sheet.Results().pictures[nRun]);
        return;
    }
    // A selection's tile: the same settings on the whole image, one run on the worker.
    auto pJob = std::make_shared<CSweepJob>(CommandWorker().CancelFlag());
    // The run is copied because run refers into the sheet, which the user may close before the
    // worker has finished.
    pJob->runs = {run};
    const CCorvalaDoc& doc = m_doc;
    setCursor(Qt::WaitCursor);
    CommandWorker().Start(
        [pJob, &doc] {
            CMessageCapture capture;
            pJob->outcome = RunSweep(pJob->runs, doc, pJob->progress, pJob->results);
            pJob->strCaptured = capture.Text(" ");
        },
        [] {},
        [this, pJob, take] {
            setCursor(m_hCursor);
            // The job holds a single run, so the front of each list is the chosen tile's.
            if (pJob->outcome.eResult == EFrameResult::Done)
                take(pJob->runs.front(), pJob->results.pictures.front());
            else
                emit StatusText(EndMessage(*pJob));
        });
}
