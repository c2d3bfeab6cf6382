// The frame's menus, accelerators and commands.
#include "app/AboutDlg.h"
#include "app/EditToolBar.h"
#include "app/HistoryPanel.h"
#include "app/MainFrm.h"
#include "dib/CorvalaDoc.h"
#include "io/ImageFormats.h"
#include "platform/MessageBox.h"
#include "platform/qt/ModalRun.h"
#include "res/Menus.h"
#include "res/Resource.h"
#include "res/StringTable.h"
#include "command/CommandTable.h"
#include "view/CorvalaView.h"

#include "app/StatusPane.h"

#include <QApplication>
#include <QPushButton>
#include <QEventLoop>
#include <QTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenuBar>
#include <QShortcut>
#include <QStatusBar>

#include <array>
#include <utility>

namespace {
// How long a file is read before the status bar shows that it is being read.
constexpr int kBusyAfterMs = 250;

// Menu items, shortcut keys and recent-file entries all become command ids here and meet in
// OnCmdMsg, which offers an id to the view first and then looks it up in m_commandMap. BuildMenus
// fills that map and m_menuActions; UpdateCommandUI reads both afterwards to enable and mark the
// actions. While a command runs, ids that would change its document are refused in the routing and
// greyed in the menus. A file is loaded into a temporary document and swapped in only once it has
// an image, so a failed load leaves the current one alone.
struct CAccelerator {
    QKeyCombination key;
    int nId;
};

// Accelerator table 128 (with Save Result As), then the keys of Redo, the zoom and Repeat Last Command. Paste, cut and the
// pane keys reach no handler.
const std::array<CAccelerator, 23> kAccelerators = {{
    {Qt::CTRL | Qt::Key_C, ID_EDIT_COPY},
    {Qt::CTRL | Qt::Key_E, ID_EROSION},
    {Qt::CTRL | Qt::Key_N, ID_FILE_NEW},
    {Qt::CTRL | Qt::Key_O, ID_FILE_OPEN},
    {Qt::CTRL | Qt::Key_P, ID_FILE_PRINT},
    {Qt::CTRL | Qt::Key_S, ID_FILE_SAVE},
    {Qt::CTRL | Qt::SHIFT | Qt::Key_S, ID_FILE_SAVE_AS},
    {Qt::CTRL | Qt::Key_V, ID_EDIT_PASTE},
    {Qt::ALT | Qt::Key_Backspace, ID_EDIT_UNDO},
    {Qt::SHIFT | Qt::Key_Delete, ID_EDIT_CUT},
    {QKeyCombination(Qt::Key_F6), ID_NEXT_PANE},
    {Qt::SHIFT | Qt::Key_F6, ID_PREV_PANE},
    {Qt::CTRL | Qt::Key_Insert, ID_EDIT_COPY},
    {Qt::SHIFT | Qt::Key_Insert, ID_EDIT_PASTE},
    {Qt::CTRL | Qt::Key_X, ID_EDIT_CUT},
    {Qt::CTRL | Qt::Key_Z, ID_EDIT_UNDO},
    {Qt::CTRL | Qt::Key_Y, ID_EDIT_REDO},
    {Qt::CTRL | Qt::Key_Plus, ID_VIEW_ZOOM_IN},
    {Qt::CTRL | Qt::Key_Equal, ID_VIEW_ZOOM_IN},
    {Qt::CTRL | Qt::Key_Minus, ID_VIEW_ZOOM_OUT},
    {Qt::CTRL | Qt::Key_1, ID_VIEW_ACTUAL_SIZE},
    {Qt::CTRL | Qt::Key_0, ID_VIEW_FIT_TO_WINDOW},
    {Qt::CTRL | Qt::Key_R, ID_EDIT_REPEAT_LAST},
}};

} // namespace

// Menus ----------------------------------------------------------------------------------------

void CMainFrame::BuildMenus()
{
    m_commandMap = {
        {ID_FILE_NEW, [this] { OnFileNew(); }},
        {ID_FILE_OPEN, [this] { OnFileOpen(); }},
        {ID_APP_EXIT, [this] { close(); }},
        {ID_APP_ABOUT, [this] { OnAppAbout(); }},
        {ID_HELP_FINDER, [this] { OnHelpFinder(); }},
        {ID_HELP, [this] { OnHelpFinder(); }},
        {ID_VIEW_TOOLBAR, [this] { OnViewToolBar(); }},
        {ID_VIEW_STATUS_BAR, [this] { OnViewStatusBar(); }},
        {ID_VIEW_HISTORY, [this] { OnViewHistory(); }},
    };
    for (int i = 0; i < kRecentFileCount; ++i)
        m_commandMap[ID_FILE_MRU_FILE1 + i] = [this, i] { OnFileMruFile(i); };

    for (const CMenuItem& popup : MainMenu()) {
        QMenu* pMenu = menuBar()->addMenu(QString::fromStdString(popup.strText));
        BuildMenu(pMenu, popup);
        // An opened menu with nothing selected yet shows no prompt; a closed one hands pane 0 back to the
        // idle text.
        connect(pMenu, &QMenu::aboutToShow, this, [this] { OnSetMessageString(0); });
        connect(pMenu, &QMenu::aboutToHide, this, [this] {
            // A running command's text comes back; its next report would otherwise be the first seen.
            if (IsCommandRunning())
                ShowMessageText(m_strCommandText);
            else
                OnSetMessageString(AFX_IDS_IDLEMESSAGE);
        });
        if (!m_pFileMenu)
            m_pFileMenu = pMenu;
    }
    RebuildRecentFileMenu();
}

// Calls itself for submenus. Each level refreshes the command states just before it shows. An item
// with children becomes a submenu whatever its id; without children, id 0 makes a separator and
// any other id an action.
void CMainFrame::BuildMenu(QMenu* pMenu, const CMenuItem& item)
{
    connect(pMenu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandUI);
    // A submenu's own entry carries no data, so it gives id 0, which empties pane 0.
    connect(pMenu, &QMenu::hovered, this, [this](QAction* pAction) {
        OnSetMessageString(pAction->data().isValid() ? pAction->data().toInt() : 0);
    });
    for (const CMenuItem& child : item.children) {
        if (!child.children.empty()) {
            BuildMenu(pMenu->addMenu(QString::fromStdString(child.strText)), child);
        } else if (child.nId == 0) {
            pMenu->addSeparator();
        } else {
            // The text after "\t" is only a hint: the keys that work are the accelerators.
            QAction* pAction = pMenu->addAction(QString::fromStdString(child.strText));
            pAction->setData(child.nId);
            // The placeholder stays out of m_menuActions, so UpdateCommandUI cannot enable it. If
            // the table held several greyed items, the last would be the placeholder.
            if (child.bGreyed) {
                pAction->setEnabled(false);
                m_pRecentFilePlaceholder = pAction;
                continue;
            }
            connect(pAction, &QAction::triggered, this, [this, nId = child.nId] { OnCmdMsg(nId); });
            m_menuActions.insert(child.nId, pAction);
        }
    }
}

// Counts the entries of the menu bar from 0. An index out of range, or an entry without a menu,
// gives nullptr.
QMenu* CMainFrame::TopMenu(int nIndex) const
{
    const QList<QAction*> actions = menuBar()->actions();
    return nIndex >= 0 && nIndex < actions.size() ? actions[nIndex]->menu() : nullptr;
}

void CMainFrame::RebuildRecentFileMenu()
{
    if (!m_pFileMenu || !m_pRecentFilePlaceholder)
        return;
    for (QAction* pAction : std::as_const(m_recentFileActions)) {
        // UpdateCommandUI walks m_menuActions, so an action must leave it before it is deleted.
        // Removing by key and value takes out just this action.
        m_menuActions.remove(pAction->data().toInt(), pAction);
        delete pAction;
    }
    m_recentFileActions.clear();
    const QStringList& entries = m_recentFiles.Entries();
    // Hidden, the placeholder still keeps its place in the menu's action list, which the search
    // below relies on.
    m_pRecentFilePlaceholder->setVisible(entries.isEmpty());
    const QList<QAction*> items = m_pFileMenu->actions();
    const qsizetype nAt = items.indexOf(m_pRecentFilePlaceholder);
    // New entries go in front of whatever follows the placeholder, which keeps them in list order.
    // With the placeholder at index 6 and another item at 7, entry 0 lands at 7, entry 1 at 8, and
    // the old item moves down. If nothing follows, the null pointer makes insertAction append.
    QAction* pBefore = nAt + 1 < items.size() ? items[nAt + 1] : nullptr;
    for (int i = 0; i < entries.size(); ++i) {
        auto* pAction = new QAction(RecentFileMenuText(i, entries[i]), m_pFileMenu);
        pAction->setData(ID_FILE_MRU_FILE1 + i);
        pAction->setToolTip(entries[i]);
        connect(pAction, &QAction::triggered, this, [this, nId = ID_FILE_MRU_FILE1 + i] { OnCmdMsg(nId); });
        m_pFileMenu->insertAction(pBefore, pAction);
        // Registered like the fixed items, so these entries are greyed too while a command runs.
        m_menuActions.insert(ID_FILE_MRU_FILE1 + i, pAction);
        m_recentFileActions.append(pAction);
    }
}

void CMainFrame::BuildAccelerators()
{
    for (const CAccelerator& accel : kAccelerators) {
        auto* pShortcut = new QShortcut(QKeySequence(accel.key), this);
        pShortcut->setContext(Qt::WindowShortcut);
        pShortcut->setProperty("commandId", accel.nId);
        connect(pShortcut, &QShortcut::activated, this, [this, nId = accel.nId] { OnCmdMsg(nId); });
    }
    // Escape stops the running command (an open menu or dialog takes the key first).
    auto* pCancel = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    pCancel->setObjectName("CancelCommandKey");
    pCancel->setContext(Qt::WindowShortcut);
    // Goes straight to CancelCommand rather than through OnCmdMsg; with no command running it does
    // nothing.
    connect(pCancel, &QShortcut::activated, this, &CMainFrame::CancelCommand);
    // A menu closed with Escape leaves the menu bar holding the keys, and it takes the next Escape
    // before any shortcut sees it.
    menuBar()->installEventFilter(this);
}

bool CMainFrame::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // With a popup open, Escape belongs to the popup and must not stop the command as well.
    if (pWatched == menuBar() && pEvent->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(pEvent)->key() == Qt::Key_Escape && !QApplication::activePopupWidget())
        CancelCommand(); // and the menu bar still lets go of the keys
    return QMainWindow::eventFilter(pWatched, pEvent);
}

// Command routing ------------------------------------------------------------------------------

bool CMainFrame::IsBlockedWhileRunning(int nId)
{
    // Chaining and its history change the document the running command reads.
    if (FindCommand(nId) || nId == ID_FILE_NEW || nId == ID_FILE_OPEN || nId == ID_EDIT_USE_RESULT ||
        nId == ID_EDIT_UNDO || nId == ID_EDIT_REDO || nId == ID_FILE_APPLY_RECIPE || nId == ID_EDIT_REPEAT_LAST)
        return true;
    return nId >= ID_FILE_MRU_FILE1 && nId < ID_FILE_MRU_FILE1 + kRecentFileCount;
}

bool CMainFrame::OnCmdMsg(int nId)
{
    // Greyed items send nothing, but accelerators still arrive.
    if (IsBusy() && IsBlockedWhileRunning(nId)) {
        emit CommandRouted(nId, false);
        return false;
    }
    bool bHandled = m_pView && m_pView->OnCommand(nId);
    if (!bHandled) {
        const auto it = m_commandMap.find(nId);
        if (it != m_commandMap.end()) {
            it->second();
            bHandled = true;
        }
    }
    UpdateCommandUI();
    // A dialog that closed (the print dialog with Escape, say) leaves the keys nowhere otherwise.
    if (bHandled && isVisible() && m_pView && !QApplication::activeModalWidget())
        m_pView->setFocus(Qt::OtherFocusReason);
    emit CommandRouted(nId, bHandled);
    return bHandled;
}

// Asks the same two places as OnCmdMsg without running anything; the two must agree, or items
// would be enabled that do nothing.
bool CMainFrame::HasCommandHandler(int nId) const
{
    return (m_pView && m_pView->HasCommandHandler(nId)) || m_commandMap.count(nId) > 0;
}

void CMainFrame::UpdateCommandUI()
{
    const bool bRunning = IsBusy();
    auto apply = [this, bRunning](int nId, QAction* pAction) {
        pAction->setEnabled(HasCommandHandler(nId) && !(bRunning && IsBlockedWhileRunning(nId)) &&
                            (!m_pView || m_pView->CommandEnableState(nId).value_or(true)));
        bool bChecked = false;
        if (nId == ID_VIEW_TOOLBAR)
            bChecked = m_wndToolBar->isVisibleTo(this);
        else if (nId == ID_VIEW_STATUS_BAR)
            bChecked = m_wndStatusBar->isVisibleTo(this);
        else if (nId == ID_VIEW_HISTORY)
            bChecked = m_pHistoryPanel && m_pHistoryPanel->isVisibleTo(this);
        else if (m_pView)
            bChecked = m_pView->CommandCheckState(nId).value_or(false);
        // Only a marked item is checkable: an unmarked one then shows no empty box beside it.
        pAction->setCheckable(bChecked);
        pAction->setChecked(bChecked);
    };
    for (auto it = m_menuActions.cbegin(); it != m_menuActions.cend(); ++it)
        apply(it.key(), it.value());
    if (m_wndToolBar)
        for (auto it = m_wndToolBar->Actions().cbegin(); it != m_wndToolBar->Actions().cend(); ++it)
            apply(it.key(), it.value());
}

// Document and frame commands ------------------------------------------------------------------

bool CMainFrame::OpenDocumentFile(const QString& strPath)
{
    if (m_reading.IsReading() || IsCommandRunning())
        return false;
    const QString path = QFileInfo(strPath).absoluteFilePath();
    CDocumentReading::ReadFn read = m_read;
    if (!read)
        read = [](CCorvalaDoc& doc, const std::string& strFile) { return doc.OnOpenDocument(strFile); };
    if (!m_reading.Start(path.toStdString(), std::move(read)))
        return false;
    // The window paints and answers while the file is read; only Cancel ends the wait early.
    m_bStopReading = false;
    const std::string strStatus = tr("Opening %1...").arg(QFileInfo(path).fileName()).toStdString();
    SetStatusPaneText(strStatus);
    UpdateCommandUI();
    bool bShownBusy = false;
    {
        QEventLoop loop;
        QTimer poll;
        poll.setInterval(8);
        connect(&poll, &QTimer::timeout, &loop, [&] {
            if (m_bStopReading || m_reading.IsFinished())
                loop.quit();
        });
        // A file that takes a while gets a busy bar and the Cancel button; a quick one flashes none.
        QTimer busy;
        busy.setSingleShot(true);
        connect(&busy, &QTimer::timeout, this, [&] {
            bShownBusy = true;
            CreateProgressControl(0, 0);
            m_pCancelButton->setEnabled(true);
            m_pCancelButton->show();
        });
        poll.start();
        busy.start(kBusyAfterMs);
        if (!m_reading.IsFinished())
            loop.exec();
    }
    if (bShownBusy) {
        DestroyProgressControl();
        m_pCancelButton->hide();
    }
    if (!m_reading.IsFinished()) {
        // Stopped waiting: the read ends on its own and is thrown away; the open image stays.
        m_reading.Abandon();
        UpdateCommandUI();
        ShowCancelled();
        return false;
    }
    CDocumentReading::COutcome outcome = m_reading.Take();
    UpdateCommandUI();
    if (m_pMessagePane->Text() == QString::fromStdString(strStatus))
        OnSetMessageString(AFX_IDS_IDLEMESSAGE);
    for (const std::string& strMessage : outcome.messages)
        ShowMessageBox(strMessage, LoadString(AFX_IDS_APP_TITLE), MB_OK | MB_ICONEXCLAMATION);
    if (!outcome.bOpened && outcome.messages.empty())
        ShowMessageBox("Failed to open document.", LoadString(AFX_IDS_APP_TITLE), MB_OK | MB_ICONEXCLAMATION);
    if (!outcome.bOpened || !outcome.pDoc->GetImageHandle()) {
        // The document, the title and the view stay; a recent entry that no longer opens goes.
        if (m_recentFiles.Entries().contains(path)) {
            m_recentFiles.Remove(path);
            RebuildRecentFileMenu();
        }
        return outcome.bOpened;
    }
    m_doc.SwapContents(*outcome.pDoc);
    m_strPathName = path;
    m_recentFiles.Add(path);
    RebuildRecentFileMenu();
    UpdateFrameTitle();
    m_pView->OnInitialUpdate();
    return true;
}

void CMainFrame::OnFileNew()
{
    if (!MaySaveChanges() || !m_doc.OnNewDocument())
        return;
    m_strPathName.clear();
    UpdateFrameTitle();
    m_pView->OnInitialUpdate();
}

void CMainFrame::OnFileOpen()
{
    if (!MaySaveChanges())
        return;
    QFileDialog dialog(this, tr("Open"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({tr("Images (%1)").arg(QString::fromStdString(OpenableImagePatterns())),
                           tr("BMP files (*.bmp)"), tr("All files (*)")});
    if (!m_strPathName.isEmpty())
        dialog.setDirectory(QFileInfo(m_strPathName).absolutePath());
    if (RunModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    OpenDocumentFile(dialog.selectedFiles().constFirst());
}

void CMainFrame::OnFileMruFile(int nIndex)
{
    // A copy: saving the modified image first puts the saved file on the list.
    const QStringList entries = m_recentFiles.Entries();
    if (nIndex < entries.size() && MaySaveChanges())
        OpenDocumentFile(entries[nIndex]);
}

void CMainFrame::OnAppAbout()
{
    CAboutDlg dialog(this);
    RunModal(dialog);
}

void CMainFrame::OnHelpFinder() { ShowHelpContents(this); }

void CMainFrame::OnViewToolBar() { m_wndToolBar->setVisible(!m_wndToolBar->isVisibleTo(this)); }

void CMainFrame::OnViewStatusBar()
{
    // The progress control and Cancel button are children of this bar and vanish with it; Escape
    // still stops a command.
    m_wndStatusBar->setVisible(!m_wndStatusBar->isVisibleTo(this));
}
