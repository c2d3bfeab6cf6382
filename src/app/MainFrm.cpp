#include "app/MainFrm.h"

#include "app/EditToolBar.h"
#include "app/HistoryPanel.h"
#include "app/SaveChangesPrompt.h"
#include "app/StatusPane.h"
#include "dib/CorvalaDoc.h"
#include "io/ImageFormats.h"
#include "platform/Progress.h"
#include "res/Resource.h"
#include "res/ResourceImages.h"
#include "res/StringTable.h"
#include "view/CommandWorker.h"
#include "view/CorvalaView.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace {
constexpr int kProgressWidth = 230;
constexpr int kProgressHeight = 12;
// How long "Cancelled." stays before the idle text returns.
constexpr int kCancelledNoticeMs = 1500;
// How long "Saved x.png" and "Copied ..." stay.
constexpr int kNoticeMs = 3000;

// Percentages and steps arrive once per column; painting them more often than the display refreshes
// would cost more than the command. Each widget keeps its own clock, so that a step right after a
// percentage is not lost; update() shows the last state at the next paint in any case.
constexpr qint64 kRepaintMs = 16;

void RepaintThrottled(QWidget* pWidget, QElapsedTimer& lastPaint)
{
    pWidget->update();
    if (!pWidget->isVisible() || (lastPaint.isValid() && lastPaint.elapsed() < kRepaintMs))
        return;
    lastPaint.start();
    pWidget->repaint();
}
} // namespace

QSize CMainFrame::DefaultFrameSize(const QSize& available)
{
    if (available.isEmpty())
        return {1100, 760};
    // Most of the screen, so that a typical photo and its result fit side by side; never so much that the
    // window manager's title bar and borders push the status bar off the screen.
    auto side = [](int nAvailable, int nLeast, int nDecoration) {
        return std::max(1, std::min(nAvailable - nDecoration, std::max(nLeast, nAvailable * 9 / 10)));
    };
    return {side(available.width(), 800, 16), side(available.height(), 600, 40)};
}

CMainFrame::CMainFrame(CCorvalaDoc& doc) : m_doc(doc)
{
    setWindowIcon(ApplicationIcon());
    setAcceptDrops(true);
    if (const QScreen* pScreen = QGuiApplication::primaryScreen()) {
        const QRect available = pScreen->availableGeometry();
        QRect frame(QPoint(), DefaultFrameSize(available.size()));
        frame.moveCenter(available.center());
        setGeometry(frame);
    } else {
        resize(DefaultFrameSize({}));
    }
    OnCreate();
    BuildMenus();
    BuildAccelerators();
    UpdateFrameTitle();
    UpdateCommandUI();
}

CMainFrame::~CMainFrame()
{
    // The work reads the document and reports here: it ends before either goes.
    if (m_pView)
        m_pView->CommandWorker().Stop();
}

void CMainFrame::OnCreate()
{
    m_wndToolBar = new CEditToolBar(this);
    m_wndToolBar->LoadToolBar(
        IDR_MAINFRAME, [this](int nId) { OnCmdMsg(nId); },
        [this](int nId) { OnSetMessageString(nId ? nId : int(AFX_IDS_IDLEMESSAGE)); });
    addToolBar(Qt::TopToolBarArea, m_wndToolBar);

    m_wndStatusBar = new QStatusBar(this);
    m_wndStatusBar->setSizeGripEnabled(true);
    m_pMessagePane = new CStatusPane(m_wndStatusBar);
    m_pAuthorPane = new CStatusPane(m_wndStatusBar);
    const QString author = QString::fromStdString(LoadString(ID_INDICATOR_AUTHOR));
    m_pAuthorPane->SetText(author);
    m_pAuthorPane->SetFixedWidthFor(author);
    m_pCancelButton = new QPushButton(tr("Cancel"), m_wndStatusBar);
    m_pCancelButton->setObjectName("CancelCommand");
    m_pCancelButton->setFocusPolicy(Qt::NoFocus);
    m_pCancelButton->setToolTip(tr("Stop the running command (Esc)"));
    m_pCancelButton->hide();
    connect(m_pCancelButton, &QPushButton::clicked, this, &CMainFrame::CancelCommand);
    m_pResultPane = new CStatusPane(m_wndStatusBar);
    m_pZoomPane = new CStatusPane(m_wndStatusBar);
    m_pZoomPane->SetFixedWidthFor("3200 %");
    m_wndStatusBar->addWidget(m_pMessagePane, 1);
    m_wndStatusBar->addPermanentWidget(m_pCancelButton);
    m_wndStatusBar->addPermanentWidget(m_pResultPane);
    m_wndStatusBar->addPermanentWidget(m_pZoomPane);
    m_wndStatusBar->addPermanentWidget(m_pAuthorPane);
    setStatusBar(m_wndStatusBar);

    m_pScrollArea = new QScrollArea(this);
    m_pScrollArea->setWidgetResizable(true);
    m_pScrollArea->setBackgroundRole(QPalette::Base);
    m_pView = new CCorvalaView(m_doc);
    // The keys go to the view again after a dialog or a menu.
    m_pView->setFocusPolicy(Qt::StrongFocus);
    m_pScrollArea->setWidget(m_pView);
    setCentralWidget(m_pScrollArea);
    connect(&m_pView->CommandWorker(), &CCommandWorker::RunningChanged, this, &CMainFrame::OnCommandRunning);
    ConnectView();
}

CHistoryPanel& CMainFrame::EnsureHistoryPanel()
{
    // Made when first shown: until then the window's layout is as it was without it.
    if (!m_pHistoryPanel) {
        m_pHistoryPanel = new CHistoryPanel(*m_pView, this);
        addDockWidget(Qt::RightDockWidgetArea, m_pHistoryPanel);
        // Wide enough for a step's settings; the picture keeps the rest.
        constexpr int kPanelWidth = 380;
        resizeDocks({m_pHistoryPanel}, {kPanelWidth}, Qt::Horizontal);
    }
    return *m_pHistoryPanel;
}

void CMainFrame::OnHistoryChanged()
{
    // Shown by itself from the second step on, unless the user has chosen otherwise.
    // A tile chosen from a sheet is a step too.
    const bool bShowByItself = (m_pView->History().size() >= 2 || m_pView->CanUndoResultChoice()) &&
                               (!m_pHistoryPanel || !m_pHistoryPanel->ChosenByUser());
    if (m_pHistoryPanel || bShowByItself) {
        CHistoryPanel& panel = EnsureHistoryPanel();
        panel.Refresh();
        if (bShowByItself && !panel.isVisibleTo(this))
            panel.show();
    }
    UpdateCommandUI();
}

void CMainFrame::OnViewHistory()
{
    const bool bWasShown = m_pHistoryPanel && m_pHistoryPanel->isVisibleTo(this);
    CHistoryPanel& panel = EnsureHistoryPanel();
    panel.SetChosenByUser();
    panel.setVisible(!bWasShown);
    panel.Refresh();
}

void CMainFrame::ShowNotice(const QString& strText)
{
    SetStatusPaneText(strText.toStdString());
    QTimer::singleShot(kNoticeMs, this, [this, strText] {
        if (m_pMessagePane->Text() == strText && !IsBusy())
            OnSetMessageString(AFX_IDS_IDLEMESSAGE);
    });
}

void CMainFrame::ConnectView()
{
    CCorvalaView* pView = m_pView;
    pView->SetToolButtonLookup([this](int nId) -> QWidget* {
        CEditToolBar* pToolBar = nId == ID_PROTOTYPING_RESOLUTION ? GetPrototypingToolBar() : GetToolBar();
        return pToolBar ? pToolBar->ButtonOf(nId) : nullptr;
    });
    connect(pView, &CCorvalaView::StatusText, this, &CMainFrame::SetStatusPaneText);
    connect(pView, &CCorvalaView::MessagePrompt, this, [this](int nId) { OnSetMessageString(nId); });
    connect(pView, &CCorvalaView::ZoomTextChanged, this, &CMainFrame::SetZoomText);
    connect(pView, &CCorvalaView::ResultLabelChanged, this, &CMainFrame::SetResultLabel);
    // The History's last line names the result.
    connect(pView, &CCorvalaView::ResultLabelChanged, this, [this] {
        if (m_pHistoryPanel)
            m_pHistoryPanel->Refresh();
    });
    connect(pView, &CCorvalaView::DocumentImageReplaced, this, &CMainFrame::UpdateFrameTitle);
    connect(pView, &CCorvalaView::HistoryChanged, this, &CMainFrame::OnHistoryChanged);
    connect(pView, &CCorvalaView::Notice, this, &CMainFrame::ShowNotice);
    connect(pView, &CCorvalaView::DocumentSaved, this, [this] {
        m_strPathName = QString::fromStdString(m_doc.GetPathName());
        m_recentFiles.Add(m_strPathName);
        RebuildRecentFileMenu();
        UpdateFrameTitle();
        if (m_pHistoryPanel)
            m_pHistoryPanel->Refresh();
    });
    connect(pView, &CCorvalaView::CommandCancelled, this, &CMainFrame::ShowCancelled);
    connect(pView, &CCorvalaView::ProgressPercent, this, &CMainFrame::ShowProgressPercent);
    connect(pView, &CCorvalaView::ProgressControlCreated, this, &CMainFrame::CreateProgressControl);
    connect(pView, &CCorvalaView::ProgressStepped, this, &CMainFrame::StepProgress);
    connect(pView, &CCorvalaView::ProgressControlDestroyed, this, &CMainFrame::DestroyProgressControl);
    connect(pView, &CCorvalaView::IdleText, this,
            [this](const std::string& strText) { SetIdleMessage("%s", strText.c_str()); });
}

bool CMainFrame::IsCommandRunning() const { return m_pView && m_pView->IsCommandRunning(); }

bool CMainFrame::IsBusy() const { return IsCommandRunning() || m_reading.IsReading(); }

void CMainFrame::CancelCommand()
{
    if (m_reading.IsReading()) {
        m_bStopReading = true;
        return;
    }
    if (!IsCommandRunning())
        return;
    m_pCancelButton->setEnabled(false);
    m_pView->CancelCommand();
}

void CMainFrame::OnCommandRunning(bool bRunning)
{
    m_pCancelButton->setEnabled(true);
    m_pCancelButton->setVisible(bRunning);
    UpdateCommandUI();
    if (!bRunning && m_bCloseWhenIdle) {
        m_bCloseWhenIdle = false;
        // The window went when the user closed it, so closing it now is no longer the last window
        // closing: end the program as that would have.
        if (close() && QGuiApplication::quitOnLastWindowClosed())
            QCoreApplication::quit();
    }
}

void CMainFrame::closeEvent(QCloseEvent* pEvent)
{
    if (m_reading.IsReading()) {
        // The file being read is not waited for; the window closes as it is.
        m_bStopReading = true;
    }
    if (IsCommandRunning()) {
        m_bCloseWhenIdle = true;
        CancelCommand();
        // An unmodified image: the window goes at once and the program ends as soon as the command
        // has stopped. A modified one: the window stays to ask about it once the command has stopped.
        if (!m_doc.IsModified())
            hide();
        pEvent->ignore();
        return;
    }
    if (!MaySaveChanges()) {
        pEvent->ignore();
        return;
    }
    QMainWindow::closeEvent(pEvent);
}

bool CMainFrame::MaySaveChanges()
{
    if (!m_doc.IsModified() || !m_doc.GetImageHandle())
        return true;
    const QString name = m_strPathName.isEmpty() ? tr("Untitled") : QFileInfo(m_strPathName).fileName();
    switch (AskSaveChanges(this, name)) {
    case ESaveChoice::Save:
        return m_pView->SaveImageAs();
    case ESaveChoice::Discard:
        return true;
    case ESaveChoice::Cancel:
        break;
    }
    return false;
}

void CMainFrame::ShowCancelled()
{
    const QString strNotice = tr("Cancelled.");
    SetStatusPaneText(strNotice.toStdString());
    QTimer::singleShot(kCancelledNoticeMs, this, [this, strNotice] {
        if (m_pMessagePane->Text() == strNotice)
            OnSetMessageString(AFX_IDS_IDLEMESSAGE);
    });
}

// Status operations ----------------------------------------------------------------------------

void CMainFrame::ShowProgressPercent(float fPercent)
{
    m_strCommandText = FormatProgressPercent(fPercent);
    ShowMessageText(m_strCommandText);
    if (!m_pProgress || m_pProgress->maximum() <= m_pProgress->minimum())
        return;
    m_bProgressFollowsPercent = true;
    const double fShare = std::clamp(double(fPercent) / 100.0, 0.0, 1.0);
    m_pProgress->setValue(m_pProgress->minimum() +
                          int(std::lround(fShare * (m_pProgress->maximum() - m_pProgress->minimum()))));
    RepaintThrottled(m_pProgress, m_progressRepaint);
}

void CMainFrame::ShowStatusMessage(int nId) { SetStatusPaneText(LoadString(nId)); }

void CMainFrame::SetStatusPaneText(const std::string& strText)
{
    // Stage texts come once per stage and the work after them may be long: paint them now.
    m_strCommandText = strText;
    m_pMessagePane->SetText(QString::fromStdString(strText));
    if (m_pMessagePane->isVisible()) {
        m_paneRepaint.start();
        m_pMessagePane->repaint();
    }
}

void CMainFrame::ShowMessageText(const std::string& strText)
{
    m_pMessagePane->SetText(QString::fromStdString(strText));
    RepaintThrottled(m_pMessagePane, m_paneRepaint);
}

void CMainFrame::SetIdleMessage(const char* pszFormat, ...)
{
    char text[256] = {};
    va_list args;
    va_start(args, pszFormat);
    std::vsnprintf(text, sizeof text, pszFormat, args);
    va_end(args);
    m_strMessage = text;
    const std::string strText = m_strMessage;
    OnSetMessageString(0, &strText);
}

int CMainFrame::OnSetMessageString(int nId, const std::string* pText)
{
    const int nPrevious = m_nIDLastMessage;
    if (m_wndStatusBar) {
        std::string strShown;
        if (pText) {
            m_strMessage = *pText;
            strShown = m_strMessage;
        } else if (nId != 0) {
            strShown = nId == AFX_IDS_IDLEMESSAGE ? m_strMessage : PromptOf(nId);
        }
        ShowMessageText(strShown);
    }
    m_nIDLastMessage = nId;
    return nPrevious;
}

QString CMainFrame::StatusPaneText(int nPane) const
{
    const CStatusPane* pPane = nPane == 0 ? m_pMessagePane : nPane == 1 ? m_pAuthorPane : nullptr;
    return pPane ? pPane->Text() : QString();
}

// Progress control -----------------------------------------------------------------------------

void CMainFrame::CreateProgressControl(int nUpper, int nStep)
{
    DestroyProgressControl();
    m_pProgress = new QProgressBar(m_wndStatusBar);
    m_pProgress->setObjectName("CommandProgress");
    m_pProgress->setTextVisible(false);
    m_pProgress->setFixedSize(kProgressWidth, kProgressHeight);
    m_pProgress->setRange(0, nUpper);
    m_pProgress->setValue(0);
    m_nProgressStep = nStep;
    m_nProgressPosition = m_pProgress->minimum();
    m_bProgressFollowsPercent = false;
    // Left of the Cancel button; index 0 is the message pane.
    m_wndStatusBar->insertPermanentWidget(1, m_pProgress);
    m_pProgress->show();
    m_progressRepaint.start();
    m_pProgress->repaint();
}

void CMainFrame::StepProgress(int nSteps)
{
    if (!m_pProgress || nSteps <= 0)
        return;
    // Like the platform's stepping: past the end it starts again from the beginning.
    const int nMin = m_pProgress->minimum(), nMax = m_pProgress->maximum();
    int nValue = m_nProgressPosition;
    for (int i = 0; i < nSteps; ++i) {
        nValue += m_nProgressStep;
        if (nValue > nMax)
            nValue = nMin + (nValue - nMax);
    }
    m_nProgressPosition = nValue;
    if (m_bProgressFollowsPercent)
        return;
    m_pProgress->setValue(nValue);
    RepaintThrottled(m_pProgress, m_progressRepaint);
}

void CMainFrame::DestroyProgressControl()
{
    delete m_pProgress;
    m_pProgress = nullptr;
}

// Events ---------------------------------------------------------------------------------------

bool CMainFrame::event(QEvent* pEvent)
{
    // Prompts come through OnSetMessageString; Qt's own status tips would overwrite pane 0.
    if (pEvent->type() == QEvent::StatusTip)
        return true;
    return QMainWindow::event(pEvent);
}

QString CMainFrame::DroppedImageFile(const QMimeData* pData)
{
    if (!pData || !pData->hasUrls())
        return {};
    for (const QUrl& url : pData->urls())
        if (url.isLocalFile() && HasImageExtension(url.toLocalFile().toStdString()))
            return url.toLocalFile();
    return {};
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* pEvent)
{
    if (!IsBusy() && !DroppedImageFile(pEvent->mimeData()).isEmpty())
        pEvent->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* pEvent)
{
    const QString path = DroppedImageFile(pEvent->mimeData());
    if (path.isEmpty() || IsBusy())
        return;
    pEvent->acceptProposedAction();
    activateWindow();
    if (MaySaveChanges())
        OpenDocumentFile(path);
}

void CMainFrame::UpdateFrameTitle()
{
    const QString name = m_strPathName.isEmpty() ? tr("Untitled") : QFileInfo(m_strPathName).fileName();
    const QString changed = m_doc.IsModified() ? "*" : "";
    setWindowTitle(name + changed + " - " + QString::fromStdString(LoadString(AFX_IDS_APP_TITLE)));
}

void CMainFrame::SetResultLabel(const QString& strLabel)
{
    constexpr int kWidest = 480;
    m_pResultPane->SetText(strLabel);
    // A long label is cut in the pane; the whole of it is one hover away.
    m_pResultPane->setToolTip(strLabel);
    m_pResultPane->SetFixedWidthFor(strLabel);
    const bool bCut = m_pResultPane->width() > kWidest;
    if (bCut)
        m_pResultPane->setFixedWidth(kWidest);
    // A label cut with "..." can be read whole by pointing at it.
    m_pResultPane->setToolTip(bCut ? strLabel : QString());
    m_pResultPane->setVisible(!strLabel.isEmpty());
}

void CMainFrame::SetZoomText(const QString& strZoom) { m_pZoomPane->SetText(strZoom); }

QString CMainFrame::ResultLabelText() const { return m_pResultPane->Text(); }

QString CMainFrame::ZoomText() const { return m_pZoomPane->Text(); }
