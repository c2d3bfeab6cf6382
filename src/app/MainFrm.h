#pragma once
// CMainFrame, the main window: menus, accelerators, the main toolbar, the status bar with the status
// operations every command uses, the view in a scroll area, and the document commands.
#include "app/DocumentReading.h"
#include "platform/qt/UserSettings.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMainWindow>
#include <QMultiHash>

#include <functional>
#include <string>
#include <unordered_map>

struct CMenuItem;
class CCorvalaDoc;
class CCorvalaView;
class CEditToolBar;
class CHistoryPanel;
class CStatusPane;
class QMenu;
class QMimeData;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QStatusBar;

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit CMainFrame(CCorvalaDoc& doc);
    ~CMainFrame() override;

    // Status operations (pane 0). SetStatusPaneText paints at once (stage texts, "Ready"); percentages
    // and idle texts are painted at most about 60 times a second.
    void ShowProgressPercent(float fPercent);
    void ShowStatusMessage(int nId);
    void SetStatusPaneText(const std::string& strText);
    void SetIdleMessage(const char* pszFormat, ...) __attribute__((format(printf, 2, 3)));
    // The framework's message-string request: a text (stored as the idle text), or a prompt id
    // (57345, the idle message, shows the stored text). Returns the previous id.
    int OnSetMessageString(int nId, const std::string* pText = nullptr);
    QString StatusPaneText(int nPane) const;

    // The progress control of a running command, in the status bar beside the Cancel button. It keeps
    // the command's range and step; once the command shows a percentage, the fill follows that.
    void CreateProgressControl(int nUpper, int nStep);
    // nSteps steps at once, as one change of the bar: a column-by-column command's queued steps.
    void StepProgress(int nSteps = 1);
    void DestroyProgressControl();
    QProgressBar* ProgressControl() const { return m_pProgress; }
    QPushButton* CancelButton() const { return m_pCancelButton; }
    // "Cancelled." in pane 0, then the idle text.
    void ShowCancelled();
    // Commands that wait while a command runs: the image commands and everything that changes the
    // document.
    static bool IsBlockedWhileRunning(int nId);
    // The size the frame opens at inside the screen's available area (device-independent pixels).
    static QSize DefaultFrameSize(const QSize& available);

    CEditToolBar* GetToolBar() const { return m_wndToolBar; }
    // The prototyping toolbar is not offered; the resolution drop-down finds nothing to drop from.
    CEditToolBar* GetPrototypingToolBar() const { return nullptr; }
    CCorvalaView* GetActiveView() const { return m_pView; }
    QScrollArea* ViewScrollArea() const { return m_pScrollArea; }
    CCorvalaDoc& GetDocument() const { return m_doc; }

    // Sends a command to the view, then to the frame. False when nothing handles it.
    bool OnCmdMsg(int nId);
    bool HasCommandHandler(int nId) const;
    // Check marks, pressed buttons and enabled states from the update rules.
    void UpdateCommandUI();
    // The menu actions of a command id (the main menu; the toolbar's are in GetToolBar()).
    QList<QAction*> MenuActionsOf(int nId) const { return m_menuActions.values(nId); }
    QMenu* TopMenu(int nIndex) const;

    // Opens a file into the document as File Open does; false when it could not be opened at all. A file
    // without a readable image leaves the document, the title and the view as they were and leaves the
    // recent-file list.
    // The file is read on a thread of its own while the window keeps painting; Cancel or Escape stop
    // waiting for it and keep the open image.
    bool OpenDocumentFile(const QString& strPath);
    bool IsOpeningFile() const { return m_reading.IsReading(); }
    // How files are read (tests slow it down); the document's own reading by default.
    void SetDocumentReader(CDocumentReading::ReadFn read) { m_read = std::move(read); }
    // Before a modified image is lost: asks "Save changes to NAME?"; Save goes through Save Image As.
    // False when the user cancelled (or the save did not happen): the caller then does nothing.
    bool MaySaveChanges();
    // Null until the History panel is first shown.
    CHistoryPanel* HistoryPanel() const { return m_pHistoryPanel; }
    void OnViewHistory();
    void OnFileNew();
    void OnFileOpen();
    void OnAppAbout();
    void OnHelpFinder();
    void OnViewToolBar();
    void OnViewStatusBar();
    const CRecentFileList& RecentFiles() const { return m_recentFiles; }
    // The title: the document's name, marked while its image differs from the file's.
    void UpdateFrameTitle();
    // The panes right of pane 0: what made the shown result, and the view's zoom.
    void SetResultLabel(const QString& strLabel);
    void SetZoomText(const QString& strZoom);
    QString ResultLabelText() const;
    QString ZoomText() const;

    std::string m_strMessage;

signals:
    // Every command that reaches OnCmdMsg, and whether something handled it.
    void CommandRouted(int nId, bool bHandled);

protected:
    bool event(QEvent* pEvent) override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
    void closeEvent(QCloseEvent* pEvent) override;
    void dragEnterEvent(QDragEnterEvent* pEvent) override;
    void dropEvent(QDropEvent* pEvent) override;

private:
    void OnCreate();
    // The view's signals: the status texts, the zoom and result panes, the title, the progress.
    void ConnectView();
    void BuildMenus();
    void BuildMenu(QMenu* pMenu, const CMenuItem& item);
    void BuildAccelerators();
    void RebuildRecentFileMenu();
    void OnFileMruFile(int nIndex);
    void OnCommandRunning(bool bRunning);
    void CancelCommand();
    bool IsCommandRunning() const;
    // A command runs or a file is being read: what changes the document waits.
    bool IsBusy() const;
    void OnHistoryChanged();
    CHistoryPanel& EnsureHistoryPanel();
    // A text in pane 0 for a moment, then the idle text.
    void ShowNotice(const QString& strText);
    // Pane 0 for texts that may come once per column (percentages, idle texts): painted at most
    // about 60 times a second while a command runs.
    void ShowMessageText(const std::string& strText);
    static QString DroppedImageFile(const QMimeData* pData);

    CCorvalaDoc& m_doc;
    CEditToolBar* m_wndToolBar = nullptr;
    QStatusBar* m_wndStatusBar = nullptr;
    CStatusPane* m_pMessagePane = nullptr;
    CStatusPane* m_pAuthorPane = nullptr;
    CStatusPane* m_pResultPane = nullptr;
    CStatusPane* m_pZoomPane = nullptr;
    QScrollArea* m_pScrollArea = nullptr;
    CCorvalaView* m_pView = nullptr;
    QProgressBar* m_pProgress = nullptr;
    QPushButton* m_pCancelButton = nullptr;
    int m_nProgressStep = 0;
    int m_nProgressPosition = 0;
    bool m_bProgressFollowsPercent = false;
    bool m_bCloseWhenIdle = false;
    std::string m_strCommandText; // the last percentage or stage text, shown again when a menu closes
    QElapsedTimer m_paneRepaint;
    QElapsedTimer m_progressRepaint;
    int m_nIDLastMessage = 0;

    QMenu* m_pFileMenu = nullptr;
    QList<QAction*> m_recentFileActions;
    QAction* m_pRecentFilePlaceholder = nullptr;
    QMultiHash<int, QAction*> m_menuActions;
    std::unordered_map<int, std::function<void()>> m_commandMap;
    CRecentFileList m_recentFiles;
    QString m_strPathName;
    CHistoryPanel* m_pHistoryPanel = nullptr;
    CDocumentReading m_reading;
    CDocumentReading::ReadFn m_read;
    bool m_bStopReading = false;
};
