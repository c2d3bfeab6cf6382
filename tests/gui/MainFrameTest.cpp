// The main frame's wiring: menus, accelerators, status texts and the idle-text rule, the progress
// control and the document commands.
#include "GuiTestSupport.h"

#include "app/EditToolBar.h"
#include "app/StatusPane.h"
#include "platform/qt/ModalRun.h"
#include "res/Resource.h"
#include "support/TestSupport.h"
#include "view/CorvalaView.h"

#include <QApplication>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressBar>
#include <QShortcut>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

#include <fstream>

namespace {
// Drives a real CMainFrame, built by CFrameFixture, with command ids, key clicks, synthetic events
// and direct calls, then reads back what a user would see. The helpers turn a command id into its
// menu item or menu and read status pane 0. Commands go in through OnCmdMsg or a shortcut. While a
// CMessageBoxRecorder or CModalRecorder is in scope, the boxes and dialogs they open are noted or
// answered, so no test waits for a user. Tests build their own frame and may rely on its starting
// state; the last two need none and check static functions against tables of cases.
QAction* MenuAction(const CMainFrame& frame, int nId)
{
    // An id without a menu item gives an empty list, on which constFirst() must not be called, so
    // the caller gets null. If several items carry the id, the first one stands for them.
    const QList<QAction*> actions = frame.MenuActionsOf(nId);
    return actions.isEmpty() ? nullptr : actions.constFirst();
}

// Relies on the action's QObject parent being the menu that shows it. The result is null when the
// id has no item or when the parent is not a QMenu.
QMenu* MenuHolding(const CMainFrame& frame, int nId)
{
    QAction* pAction = MenuAction(frame, nId);
    return pAction ? qobject_cast<QMenu*>(pAction->parent()) : nullptr;
}

// Opens the menu and moves the mouse onto the item, as a user does.
void HoverMenuItem(QMenu& menu, QAction& action)
{
    // popup() returns at once, where exec() would hold the test until the menu closed.
    menu.popup(QPoint(20, 20));
    // A failed ASSERT leaves only this helper; the calling test goes on and fails at its own check
    // of the pane.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    // actionGeometry() is in the menu's own coordinates, which is also what mouseMove() takes.
    QTest::mouseMove(&menu, menu.actionGeometry(&action).center());
    // Runs the event loop for a moment, so that the hover is delivered and the prompt written
    // before the caller reads the pane.
    QTest::qWait(20);
}

std::string Pane0(const CMainFrame& frame) { return frame.StatusPaneText(0).toStdString(); }
} // namespace

// Reads the menus from a frame that has opened no file. The comparison of titles is ordered and
// includes the & markers, so moving a menu or changing its access key fails here too.
TEST(MainFrame, MenusFollowTheResourceWithUndoRedoCutAndRecentGreyed)
{
    CFrameFixture f;
    const QStringList expected = {"&File", "&Edit", "&View", "&Histogram", "Pre-Processing",
                                  "&Genetic Optimisation", "&Segmentation", "&Help"};
    QStringList titles;
    for (QAction* pAction : f.frame->menuBar()->actions())
        titles << pAction->text();
    EXPECT_EQ(titles, expected);

    // No menu is opened in this test, so the enabled states are brought up to date by hand before
    // they are read.
    f.frame->UpdateCommandUI();
    // Undo and Redo stay greyed while the image has no history; Use Result as Image without a result.
    for (int nId : {ID_EDIT_UNDO, ID_EDIT_REDO, ID_EDIT_USE_RESULT, ID_EDIT_CUT, ID_VIEW_ZOOM_IN})
        EXPECT_FALSE(MenuAction(*f.frame, nId)->isEnabled()) << nId;
    // Image commands are enabled even with no image open. They are turned away when they run, as
    // the erosion test below shows, and not by greying the item.
    for (int nId : {ID_EDGE_DETECT, ID_PROTOTYPING, ID_EDIT_COPY, ID_MASK, ID_PROPERTIES, ID_GENETIC, ID_WATERSHED,
                    ID_HISTOGRAM_RGB, ID_FLIP_VERTICALLY, ID_APP_ABOUT, ID_HELP_FINDER, ID_VIEW_TOOLBAR})
        EXPECT_TRUE(MenuAction(*f.frame, nId)->isEnabled()) << nId;

    const QList<QAction*> fileItems = f.frame->TopMenu(0)->actions();
    const auto placeholder = std::find_if(fileItems.begin(), fileItems.end(),
                                          [](QAction* p) { return p->text() == "Recent File"; });
    // Guards the dereference below: find_if gives end() when no item has this text.
    ASSERT_NE(placeholder, fileItems.end());
    EXPECT_FALSE((*placeholder)->isEnabled());

    // Shortcut texts are hints: the keys that work are the accelerators.
    QAction* pEdge = MenuAction(*f.frame, ID_EDGE_DETECT);
    // QMenu draws the part after the tab in its shortcut column. Here it names Ctrl+E, a key the
    // accelerator table gives to ID_EROSION, so the action itself must carry no shortcut.
    EXPECT_EQ(pEdge->text(), "&Edge Detect\tCtrl+E");
    EXPECT_TRUE(pEdge->shortcut().isEmpty());
}

// Collects the QShortcut objects below the frame and splits them by whether they carry a commandId
// property. Comparing whole containers makes an additional key fail as surely as an absent one.
TEST(MainFrame, AcceleratorTableBindsExactlyTheListedKeys)
{
    CFrameFixture f;
    // Keyed by key text and not by id, because a command can have several keys: Ctrl+C and
    // Ctrl+Ins both mean ID_EDIT_COPY.
    QMap<QString, int> bound;
    QStringList others;
    for (QShortcut* pShortcut : f.frame->findChildren<QShortcut*>()) {
        if (pShortcut->property("commandId").isValid())
            bound.insert(pShortcut->key().toString(), pShortcut->property("commandId").toInt());
        else
            others << pShortcut->key().toString();
    }
    // Besides the table, only Escape, which stops a running command.
    EXPECT_EQ(others, QStringList{"Esc"});
    // The texts are spelled as QKeySequence::toString() gives them, with "Del" and "Ins" for the
    // long names. A new accelerator needs its entry here in that spelling.
    const QMap<QString, int> expected = {
        {"Ctrl+C", ID_EDIT_COPY},      {"Ctrl+E", ID_EROSION},        {"Ctrl+N", ID_FILE_NEW},
        {"Ctrl+O", ID_FILE_OPEN},      {"Ctrl+P", ID_FILE_PRINT},     {"Ctrl+S", ID_FILE_SAVE},
        {"Ctrl+V", ID_EDIT_PASTE},     {"Alt+Backspace", ID_EDIT_UNDO}, {"Shift+Del", ID_EDIT_CUT},
        {"F6", ID_NEXT_PANE},          {"Shift+F6", ID_PREV_PANE},    {"Ctrl+Ins", ID_EDIT_COPY},
        {"Shift+Ins", ID_EDIT_PASTE},  {"Ctrl+X", ID_EDIT_CUT},       {"Ctrl+Z", ID_EDIT_UNDO},
        {"Ctrl+Shift+S", ID_FILE_SAVE_AS},
        // Beyond the table: Redo, the zoom and Repeat Last Command.
        {"Ctrl+Y", ID_EDIT_REDO},      {"Ctrl++", ID_VIEW_ZOOM_IN},   {"Ctrl+=", ID_VIEW_ZOOM_IN},
        {"Ctrl+-", ID_VIEW_ZOOM_OUT},  {"Ctrl+1", ID_VIEW_ACTUAL_SIZE}, {"Ctrl+0", ID_VIEW_FIT_TO_WINDOW},
        {"Ctrl+R", ID_EDIT_REPEAT_LAST},
    };
    EXPECT_EQ(bound, expected);
}

// Follows key clicks to the command they route. CommandRouted carries the command id as argument 0
// and a flag as argument 1, which is false for commands that nothing handled.
TEST(MainFrame, CtrlEReachesErosionAndCtrlPPrints)
{
    CFrameFixture f;
    f.frame->activateWindow();
    // Shortcuts normally fire only in the active window, so key clicks sent earlier could go
    // nowhere.
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.frame.get()));
    QSignalSpy routed(f.frame.get(), &CMainFrame::CommandRouted);

    {
        // Each block has its own recorder, so its counts start from zero.
        CMessageBoxRecorder messages;
        QTest::keyClick(f.frame.get(), Qt::Key_E, Qt::ControlModifier);
        ASSERT_EQ(routed.count(), 1);
        // takeFirst() also removes the call from the spy, so the next block can again expect a
        // count of exactly 1.
        EXPECT_EQ(routed.takeFirst().at(0).toInt(), ID_EROSION);
        // Without an image erosion stops at the guard.
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].strCaption, "Error-Corvala");
    }
    {
        CModalRecorder modals;
        QTest::keyClick(f.frame.get(), Qt::Key_P, Qt::ControlModifier);
        ASSERT_EQ(routed.count(), 1);
        EXPECT_EQ(routed.takeFirst().at(0).toInt(), ID_FILE_PRINT);
        ASSERT_EQ(modals.classes.size(), 1u);
        EXPECT_EQ(modals.classes[0], "QPrintDialog");
    }
    {
        CMessageBoxRecorder messages;
        CModalRecorder modals;
        for (const auto& key : {Qt::Key_V, Qt::Key_X})
            QTest::keyClick(f.frame.get(), key, Qt::ControlModifier);
        QTest::keyClick(f.frame.get(), Qt::Key_F6);
        // Paste, cut and next pane: all three keys are routed, but each comes back unhandled.
        ASSERT_EQ(routed.count(), 3);
        for (const QList<QVariant>& call : routed)
            EXPECT_FALSE(call.at(1).toBool()) << call.at(0).toInt();
        // Undo reaches its handler, which finds nothing to undo and says nothing.
        routed.clear();
        QTest::keyClick(f.frame.get(), Qt::Key_Z, Qt::ControlModifier);
        ASSERT_EQ(routed.count(), 1);
        EXPECT_EQ(routed.takeFirst().at(0).toInt(), ID_EDIT_UNDO);
        // Both recorders have been in place since the start of this block, so this covers paste,
        // cut and F6 as well as Undo.
        EXPECT_TRUE(messages.messages.empty());
        EXPECT_TRUE(modals.classes.empty());
    }
}

TEST(MainFrame, StatusOperationsWritePaneZero)
{
    CFrameFixture f;
    EXPECT_EQ(f.frame->StatusPaneText(1), "Corvala by Halvorsk");
    EXPECT_EQ(Pane0(*f.frame), "");
    // The percentage is shown with one decimal: 99 becomes "99.0" and 12.34 becomes "12.3".
    f.frame->ShowProgressPercent(99.0f);
    EXPECT_EQ(Pane0(*f.frame), "99.0 percent complete...");
    f.frame->ShowProgressPercent(12.34f);
    EXPECT_EQ(Pane0(*f.frame), "12.3 percent complete...");
    f.frame->ShowStatusMessage(AFX_IDS_IDLEMESSAGE);
    EXPECT_EQ(Pane0(*f.frame), "Ready");
    f.frame->SetStatusPaneText("Stage two");
    EXPECT_EQ(Pane0(*f.frame), "Stage two");
    // Many texts in a row: the last one is what stays.
    for (int i = 0; i < 1000; ++i)
        f.frame->ShowProgressPercent(i / 10.0f);
    // The last pass has i = 999, and 999 / 10 is 99.9. No wait stands between the loop and this
    // check, so the pane must hold the text already.
    EXPECT_EQ(Pane0(*f.frame), "99.9 percent complete...");
}

namespace {
// Records what a widget showed each time it was painted.
class CPaintRecorder : public QObject {
public:
    CPaintRecorder(QWidget* pWidget, std::function<std::string()> shown) : m_shown(std::move(shown))
    {
        // Qt drops the filter when this object is destroyed, so a recorder may live on the stack
        // and go before or after its widget.
        pWidget->installEventFilter(this);
    }
    // One entry for each paint, oldest first, so back() is the latest. It may be empty, which the
    // tests rule out before they call back().
    std::vector<std::string> painted;

protected:
    bool eventFilter(QObject*, QEvent* pEvent) override
    {
        // A filter sees the event before the widget does, so this notes the value the widget is
        // about to draw.
        if (pEvent->type() == QEvent::Paint)
            painted.push_back(m_shown());
        // False passes the event on; true would swallow it and the widget would never paint.
        return false;
    }

private:
    std::function<std::string()> m_shown;
};
} // namespace

// A command holds the event loop, so only what is painted at once is seen while it works.
TEST(MainFrame, StageTextsAndEachStepArePaintedWhileACommandHoldsTheLoop)
{
    CFrameFixture f;
    // A window that is not exposed gets no paint events, and the recorders would stay empty.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.frame.get()));
    // Takes the first pane found. Its empty text, asserted next, tells it from pane 1, which shows
    // a fixed text.
    CStatusPane* pPane = f.frame->findChildren<CStatusPane*>().constFirst();
    ASSERT_EQ(pPane->Text(), "");
    CPaintRecorder pane(pPane, [pPane] { return pPane->Text().toStdString(); });

    // A stage text right after a percentage: the stage text is what stays up during the stage.
    f.frame->ShowProgressPercent(10.0f);
    f.frame->SetStatusPaneText("Competitive learning initialized...");
    // The test has not gone back to the event loop since the two calls, so a repaint that was
    // merely queued would not be recorded here.
    ASSERT_FALSE(pane.painted.empty());
    EXPECT_EQ(pane.painted.back(), "Competitive learning initialized...");

    // One generation: a percentage and a step, then long work; the bar shows the step.
    f.frame->CreateProgressControl(8, 1);
    QProgressBar* pBar = f.frame->ProgressControl();
    CPaintRecorder bar(pBar, [pBar] { return std::to_string(pBar->value()); });
    // With a range of 8, a step of 1 and 12.5 percent a pass, the step and the percentage agree:
    // at g = 2, 25 percent of 8 is 2.
    for (int g = 1; g <= 3; ++g) {
        // qSleep() blocks without handling events, as a working command does; qWait() would let
        // queued paints through and hide a fault.
        QTest::qSleep(20);
        f.frame->ShowProgressPercent(g * 12.5f);
        f.frame->StepProgress();
        ASSERT_FALSE(bar.painted.empty());
        EXPECT_EQ(bar.painted.back(), std::to_string(g));
        EXPECT_EQ(pane.painted.back(), FormatProgressPercent(g * 12.5f));
    }
    f.frame->DestroyProgressControl();
}

// Pane 0 can show an item's prompt, a text put there by ShowStatusMessage, or the stored idle text
// in m_strMessage. Closing a menu brings back the stored text. ShowStatusMessage leaves that text
// alone, while SetIdleMessage and an explicit OnSetMessageString replace it.
TEST(MainFrame, MenuPromptsThenTheStoredTextWhenTheMenuCloses)
{
    CFrameFixture f;
    QMenu* pEdit = MenuHolding(*f.frame, ID_EDGE_DETECT);
    ASSERT_NE(pEdit, nullptr);
    f.frame->ShowStatusMessage(AFX_IDS_IDLEMESSAGE);

    // The menu opens with nothing selected: no prompt, and "Ready" goes.
    pEdit->popup(QPoint(20, 20));
    EXPECT_EQ(Pane0(*f.frame), "");
    pEdit->hide();
    // "Ready" is put up again so that the check after closing can tell the stored text from
    // whatever stood in the pane before the menu opened.
    f.frame->ShowStatusMessage(AFX_IDS_IDLEMESSAGE);
    HoverMenuItem(*pEdit, *MenuAction(*f.frame, ID_EDGE_DETECT));
    EXPECT_EQ(Pane0(*f.frame), "Run edge detect algorithm");
    pEdit->hide();
    // The stored text is empty at first: not "Ready".
    EXPECT_EQ(Pane0(*f.frame), "");
    EXPECT_EQ(f.frame->m_strMessage, "");

    // Zoom's idle message replaces the idle prompt from then on.
    f.frame->SetIdleMessage("%s", "This text will always appear in place of Ready");
    // The new idle text shows at once, without a menu having to open and close first.
    EXPECT_EQ(Pane0(*f.frame), "This text will always appear in place of Ready");
    f.frame->ShowStatusMessage(AFX_IDS_IDLEMESSAGE);
    EXPECT_EQ(Pane0(*f.frame), "Ready");
    HoverMenuItem(*pEdit, *MenuAction(*f.frame, ID_MASK));
    EXPECT_EQ(Pane0(*f.frame), "Change the Mask");
    pEdit->hide();
    EXPECT_EQ(Pane0(*f.frame), "This text will always appear in place of Ready");

    // An explicit text becomes the idle text; no text and no id shows nothing.
    const std::string text = "Explicit";
    f.frame->OnSetMessageString(0, &text);
    // With neither id nor text the pane is cleared, but the stored "Explicit" survives, as the
    // next call shows.
    EXPECT_EQ(f.frame->OnSetMessageString(0), 0);
    EXPECT_EQ(Pane0(*f.frame), "");
    // Through this call the idle id gives the stored text, whereas ShowStatusMessage with the same
    // id gave "Ready" above.
    f.frame->OnSetMessageString(AFX_IDS_IDLEMESSAGE);
    EXPECT_EQ(Pane0(*f.frame), "Explicit");
}

TEST(MainFrame, ToolbarButtonsShowTheirPromptWhileHovered)
{
    CFrameFixture f;
    CEditToolBar* pToolBar = f.frame->GetToolBar();
    const std::vector<int> order = {ID_FILE_OPEN, ID_EDGE_DETECT, ID_OUTPUT_TYPE, ID_INVERSE, ID_HISTOGRAM_RGB,
                                    ID_FORMULA_TYPE, ID_MASK, ID_WATERSHED, ID_GENETIC};
    std::vector<int> ids;
    int nSeparators = 0;
    for (QAction* pAction : pToolBar->actions()) {
        if (pAction->isSeparator()) {
            ++nSeparators;
            continue;
        }
        // Looks the id up backwards from the action. For an action not in the map key() gives 0,
        // which then spoils the comparison with the expected order.
        const int nId = pToolBar->Actions().key(pAction);
        ids.push_back(nId);
    }
    EXPECT_EQ(ids, order);
    EXPECT_EQ(nSeparators, 5);
    EXPECT_EQ(pToolBar->ActionOf(ID_MASK)->toolTip(), "Mask Setting");

    // A stored text that is not empty, so that going back to it can be told from merely clearing
    // the pane.
    f.frame->SetIdleMessage("%s", "idle");
    QWidget* pButton = pToolBar->ButtonOf(ID_FORMULA_TYPE);
    // sendEvent() delivers at once and does not take ownership, so the events can live on the
    // stack and no real mouse is needed.
    QEvent enter(QEvent::Enter), leave(QEvent::Leave);
    QApplication::sendEvent(pButton, &enter);
    EXPECT_EQ(Pane0(*f.frame), "Select the formula type");
    QApplication::sendEvent(pButton, &leave);
    EXPECT_EQ(Pane0(*f.frame), "idle");
}

TEST(MainFrame, ProgressControlNearTheBottomWithTheGivenRangeAndStep)
{
    CFrameFixture f;
    f.frame->CreateProgressControl(300, 3);
    QProgressBar* pBar = f.frame->ProgressControl();
    ASSERT_NE(pBar, nullptr);
    EXPECT_TRUE(pBar->isVisible());
    EXPECT_EQ(pBar->size(), QSize(230, 12));
    // In the status bar, never over the scroll bar or the picture.
    EXPECT_EQ(pBar->parentWidget(), f.frame->statusBar());
    // geometry() is relative to the parent, just checked to be the status bar, so both rectangles
    // use the same coordinates.
    EXPECT_TRUE(f.frame->statusBar()->rect().contains(pBar->geometry()));
    EXPECT_EQ(pBar->minimum(), 0);
    EXPECT_EQ(pBar->maximum(), 300);
    // No percentage has been shown for this control, so the steps alone fill it: 100 steps of 3
    // make 300.
    for (int i = 0; i < 100; ++i)
        f.frame->StepProgress();
    EXPECT_EQ(pBar->value(), 300);

    // 150 x 400: step 2 would fill only 300 of 400 after the last column; the fill follows the percentage.
    f.frame->CreateProgressControl(400, 2);
    // Fetched again, because the earlier pointer belongs to the control made by the first call.
    pBar = f.frame->ProgressControl();
    for (int x = 0; x < 150; ++x) {
        f.frame->ShowProgressPercent(float(x) / 150.0f * 100.0f);
        f.frame->StepProgress();
    }
    // The last column is x = 149: 149 / 150 is 99.33 percent, and that share of 400 is 397.3,
    // shown as 397. Counting steps would give 150 * 2 = 300.
    EXPECT_EQ(pBar->value(), 397);
    f.frame->DestroyProgressControl();
    EXPECT_EQ(f.frame->ProgressControl(), nullptr);
}

TEST(MainFrame, TitleFollowsTheDocumentAndRecentFilesKeepFour)
{
    CFrameFixture f;
    EXPECT_EQ(f.frame->windowTitle(), "Untitled - Corvala");
    std::vector<std::string> paths;
    // Five files for a list of four, so that the oldest, recent0.bmp, has to drop out.
    for (int i = 0; i < 5; ++i)
        paths.push_back(UniformBmp("recent" + std::to_string(i) + ".bmp", 4, 3, RGB(10, 20, 30)));
    for (const std::string& path : paths)
        ASSERT_TRUE(f.frame->OpenDocumentFile(QString::fromStdString(path)));
    EXPECT_EQ(f.frame->windowTitle(), "recent4.bmp - Corvala");

    const QStringList& entries = f.frame->RecentFiles().Entries();
    ASSERT_EQ(entries.size(), 4);
    EXPECT_TRUE(entries[0].endsWith("recent4.bmp"));
    EXPECT_TRUE(entries[3].endsWith("recent1.bmp"));
    EXPECT_TRUE(MenuAction(*f.frame, ID_FILE_MRU_FILE1)->text().startsWith("&1 "));
    EXPECT_EQ(f.frame->MenuActionsOf(ID_FILE_MRU_FILE1 + 3).size(), 1);

    // The recent entry opens its file again.
    f.frame->OnCmdMsg(ID_FILE_MRU_FILE1 + 3);
    // Entry ids count up from ID_FILE_MRU_FILE1, so + 3 is the fourth entry, recent1.bmp.
    EXPECT_EQ(f.frame->windowTitle(), "recent1.bmp - Corvala");
    f.frame->OnCmdMsg(ID_FILE_NEW);
    EXPECT_EQ(f.frame->windowTitle(), "Untitled - Corvala");
}

TEST(MainFrame, FileOpenDialogAndDroppedFileOpenTheImage)
{
    CFrameFixture f;
    const std::string path = UniformBmp("opened.bmp", 6, 5, RGB(1, 2, 3));
    {
        // The recorder hands the open dialog to this function, whose return value stands for the
        // dialog's result. The cast to a reference throws if another kind of dialog turns up.
        CModalRecorder modals([&](QDialog& dialog) {
            auto& files = dynamic_cast<QFileDialog&>(dialog);
            const QStringList filters = files.nameFilters();
            EXPECT_EQ(filters.size(), 3);
            EXPECT_TRUE(filters[0].startsWith("Images (*.bmp *.png ")) << filters[0].toStdString();
            EXPECT_EQ(filters.mid(1), (QStringList{"BMP files (*.bmp)", "All files (*)"}));
            files.selectFile(QString::fromStdString(path));
            dialog.accept();
            return files.result();
        });
        f.frame->OnCmdMsg(ID_FILE_OPEN);
    }
    int w = 0, h = 0;
    f.View().GetImageSize(w, h);
    EXPECT_EQ(QSize(w, h), QSize(6, 5));

    f.frame->OnCmdMsg(ID_FILE_NEW);
    // Another size than the first file, 7 x 2 against 6 x 5, so that the check below cannot pass
    // on the image opened before.
    const std::string dropped = UniformBmp("dropped.bmp", 7, 2, RGB(1, 2, 3));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(dropped))});
    // As the platform delivers it: the drop goes to the widget that accepted the drag.
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f.frame.get(), &enter);
    // A platform sends the drop only after the drag was accepted. sendEvent() would deliver it
    // regardless, so the acceptance has to be checked here.
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f.frame.get(), &drop);
    f.View().GetImageSize(w, h);
    EXPECT_EQ(QSize(w, h), QSize(7, 2));
    EXPECT_EQ(f.frame->windowTitle(), "dropped.bmp - Corvala");
}

TEST(MainFrame, ViewTogglesHideBarsAndCheckTheirItems)
{
    CFrameFixture f;
    QAction* pToolBarItem = MenuAction(*f.frame, ID_VIEW_TOOLBAR);
    QAction* pStatusItem = MenuAction(*f.frame, ID_VIEW_STATUS_BAR);
    EXPECT_TRUE(pToolBarItem->isChecked());
    EXPECT_TRUE(pStatusItem->isChecked());
    f.frame->OnCmdMsg(ID_VIEW_TOOLBAR);
    f.frame->OnCmdMsg(ID_VIEW_STATUS_BAR);
    EXPECT_FALSE(f.frame->GetToolBar()->isVisible());
    EXPECT_FALSE(f.frame->statusBar()->isVisible());
    EXPECT_FALSE(pToolBarItem->isChecked());
    EXPECT_FALSE(pStatusItem->isChecked());
    // trigger() flips a checkable action by itself before the command runs, unlike the direct
    // calls above. The check mark must still agree with the bar.
    pToolBarItem->trigger();
    EXPECT_TRUE(f.frame->GetToolBar()->isVisible());
    EXPECT_TRUE(pToolBarItem->isChecked());
}

TEST(MainFrame, AboutAndOpenFailureGoThroughTheirWindows)
{
    CFrameFixture f;
    {
        CModalRecorder modals;
        f.frame->OnCmdMsg(ID_APP_ABOUT);
        ASSERT_EQ(modals.classes.size(), 1u);
        EXPECT_EQ(modals.classes[0], "CAboutDlg");
    }
    CMessageBoxRecorder messages;
    EXPECT_FALSE(f.frame->OpenDocumentFile(QString::fromStdString(TempPath("no-such-file.bmp"))));
    // One message, whoever tells it.
    EXPECT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(f.frame->windowTitle(), "Untitled - Corvala");
}

TEST(MainFrame, FailedOpenLeavesDocumentTitleAndRecentFiles)
{
    CFrameFixture f;
    const std::string good = UniformBmp("good.bmp", 6, 5, RGB(1, 2, 3));
    const std::string bad = TempPath("not-a-bitmap.bmp");
    { std::ofstream(bad) << "just some text"; }
    ASSERT_TRUE(f.frame->OpenDocumentFile(QString::fromStdString(good)));
    // Puts a result in place by hand, so that there is something a failed open could lose.
    f.View().m_bmpResult = MakeUniform(6, 5, RGB(9, 9, 9));
    f.View().ResultChanged();
    // A copy, not a reference, since a reference could end up comparing the list with itself.
    const QStringList recent = f.frame->RecentFiles().Entries();

    // A file that opens but holds no image, and one that does not open at all.
    for (const std::string& path : {bad, TempPath("missing.bmp")}) {
        // Made anew in each pass, so that the count of 1 belongs to this file alone.
        CMessageBoxRecorder messages;
        f.frame->OpenDocumentFile(QString::fromStdString(path));
        EXPECT_EQ(messages.messages.size(), 1u) << path;
        EXPECT_EQ(f.frame->windowTitle(), "good.bmp - Corvala") << path;
        EXPECT_EQ(f.frame->RecentFiles().Entries(), recent) << path;
        int w = 0, h = 0;
        f.View().GetImageSize(w, h);
        EXPECT_EQ(QSize(w, h), QSize(6, 5)) << path;
        EXPECT_EQ(f.View().m_bmpResult, MakeUniform(6, 5, RGB(9, 9, 9))) << path;
    }

    // A recent entry whose file has become unreadable leaves the list.
    const std::string spoilt = UniformBmp("spoilt.bmp", 4, 4, RGB(5, 5, 5));
    // The file is a good bitmap when it enters the list and is overwritten only afterwards.
    // Opening good.bmp again puts that at entry 0 and moves spoilt.bmp to entry 1, the one chosen
    // below.
    ASSERT_TRUE(f.frame->OpenDocumentFile(QString::fromStdString(spoilt)));
    ASSERT_TRUE(f.frame->OpenDocumentFile(QString::fromStdString(good)));
    { std::ofstream(spoilt) << "spoilt"; }
    ASSERT_TRUE(f.frame->RecentFiles().Entries().at(1).endsWith("spoilt.bmp"));
    const qsizetype nBefore = f.frame->RecentFiles().Entries().size();
    CMessageBoxRecorder messages;
    f.frame->OnCmdMsg(ID_FILE_MRU_FILE1 + 1);
    EXPECT_EQ(f.frame->RecentFiles().Entries().size(), nBefore - 1);
    EXPECT_TRUE(f.frame->RecentFiles().Entries().at(0).endsWith("good.bmp"));
    for (const QString& entry : f.frame->RecentFiles().Entries())
        EXPECT_FALSE(entry.endsWith("spoilt.bmp"));
    EXPECT_EQ(f.frame->windowTitle(), "good.bmp - Corvala");
}

TEST(MainFrame, OpensInsideTheAvailableScreenArea)
{
    // Normally nine tenths of the area, rounded down: 1024 gives 921. For 640 x 512 that would be
    // 576 x 460, but the result is 640 - 16 = 624 by 512 - 40 = 472. For 960 x 540 the width is
    // nine tenths, 864, while the height is 540 - 40 = 500 and not 486.
    struct {
        QSize available, expected;
    } cases[] = {
        {{1920, 1080}, {1728, 972}},
        {{1280, 1024}, {1152, 921}},
        // A display scale of 2 on a small screen: fewer device-independent pixels than the usual least
        // size, and room left for the title bar.
        {{640, 512}, {624, 472}},
        {{960, 540}, {864, 500}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CMainFrame::DefaultFrameSize(c.available), c.expected) << c.available.width();
}

TEST(MainFrame, CommandsThatWaitWhileOneRuns)
{
    // Commands that start another run or replace the document are blocked; copying, saving,
    // printing, leaving and view switches are not. Testing the first and the fourth recent entry
    // covers both ends of that range of ids.
    struct {
        int nId;
        bool bBlocked;
    } cases[] = {{ID_EDGE_DETECT, true},  {ID_WATERSHED, true},     {ID_HISTOGRAM_RGB, true},
                 {ID_FILE_NEW, true},     {ID_FILE_OPEN, true},     {ID_FILE_MRU_FILE1, true},
                 {ID_FILE_MRU_FILE1 + 3, true}, {ID_MASK, false},   {ID_EDIT_COPY, false},
                 {ID_FILE_SAVE, false},   {ID_FILE_PRINT, false},   {ID_APP_EXIT, false},
                 {ID_APP_ABOUT, false},   {ID_VIEW_STATUS_BAR, false}};
    for (const auto& c : cases)
        EXPECT_EQ(CMainFrame::IsBlockedWhileRunning(c.nId), c.bBlocked) << c.nId;
}
