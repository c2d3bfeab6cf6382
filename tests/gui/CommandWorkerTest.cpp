// Commands on the worker thread: the window answers during the run, commands that would change the
// image or the document wait, Escape, Cancel and closing stop the run with the old result kept, and
// a refusal hands pane 0 back to the idle text.
#include "GuiTestSupport.h"

#include "command/CommandTable.h"
#include "command/ProcessingFrame.h"
#include "platform/qt/ModalRun.h"
#include "res/Resource.h"
#include "support/TestSupport.h"
#include "view/CommandWorker.h"
#include "view/CorvalaView.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {
std::atomic<bool> g_bInside{false};
std::atomic<bool> g_bRelease{false};

// Inverts column by column, reporting as the frame's commands do; after the first column it waits
// until the test releases it or the user cancels.
CCommandStatus GatedInvert(const CRaster& source, const CCommandParams&, CRaster& result, CProgress& progress)
{
    const int w = source.Width(), h = source.Height();
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y)
            result.SetPixel(x, y, source.GetPixel(x, y) ^ 0xFFFFFF);
        progress.ShowProgressPercent(float(x) / float(w) * 100.0f);
        progress.StepProgress();
        if (x == 0) {
            progress.SetStatusPaneText("Gated stage");
            g_bInside = true;
            while (!g_bRelease && !progress.IsCancelRequested())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (progress.IsCancelRequested())
            return CCommandStatus::Cancelled();
    }
    return CCommandStatus::Ok();
}

CCommandStatus StageThenRefuse(const CRaster&, const CCommandParams&, CRaster&, CProgress& progress)
{
    progress.SetStatusPaneText("Calculation is going on.Please be patient...");
    return CCommandStatus::Refused("The picture has too much fine detail.");
}

constexpr CCommandInfo kGated{ID_INVERT_COLOURS, "gated", EProgressControl::Stepped, RGB(0, 0, 0), 0, 0, 0, GatedInvert,
                              nullptr,           {}};
constexpr CCommandInfo kRefusing{
    ID_SPLIT_MERGE, "refusing", EProgressControl::NeverAdvanced, RGB(0, 0, 0), 0, 0, 0, StageThenRefuse, nullptr, {}};
constexpr COLORREF kOld = RGB(1, 2, 3);
constexpr COLORREF kImage = RGB(200, 100, 50);

// A frame with a large image open and an old result on screen.
struct CRunFixture : CFrameFixture {
    CRunFixture()
    {
        g_bInside = false;
        g_bRelease = false;
        frame->resize(800, 600);
        EXPECT_TRUE(frame->OpenDocumentFile(QString::fromStdString(UniformBmp("large.bmp", 2000, 1500, kImage))));
        View().m_bmpResult = MakeUniform(2000, 1500, kOld);
        View().ResultChanged();
        frame->SetIdleMessage("%s", "idle text");
    }
    ~CRunFixture() { g_bRelease = true; }
    // Starts the gated command and waits until it holds after its first column.
    bool StartGated()
    {
        View().RunRasterCommand(kGated);
        return View().IsCommandRunning() && WaitUntil([] { return g_bInside.load(); });
    }
    std::string Pane0() const { return frame->StatusPaneText(0).toStdString(); }
};

bool Enabled(const CMainFrame& frame, int nId)
{
    const QList<QAction*> actions = frame.MenuActionsOf(nId);
    if (actions.isEmpty())
        ADD_FAILURE() << "no menu item " << nId;
    return !actions.isEmpty() && actions.constFirst()->isEnabled();
}

// Counts the paint events a widget receives.
class CPaintCounter : public QObject {
public:
    explicit CPaintCounter(QWidget& widget) { widget.installEventFilter(this); }
    int nPaints = 0;

protected:
    bool eventFilter(QObject*, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::Paint)
            ++nPaints;
        return false;
    }
};
} // namespace

TEST(CommandWorker, TheWindowAnswersWhileACommandRunsAndCommandsWait)
{
    CRunFixture f;
    ASSERT_TRUE(f.StartGated());
    CCorvalaView& view = f.View();
    // At 1:1 the 2000 x 1500 picture is larger than the window, so the view scrolls.
    f.frame->OnCmdMsg(ID_VIEW_ACTUAL_SIZE);

    // A timer of the user-interface thread fires and the view repaints and scrolls.
    int nTicks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++nTicks; });
    timer.start(5);
    CPaintCounter paints(view);
    QScrollBar* pScroll = f.frame->ViewScrollArea()->horizontalScrollBar();
    pScroll->setValue(pScroll->maximum() / 2);
    view.update();
    ASSERT_TRUE(WaitUntil([&] { return nTicks >= 3 && paints.nPaints >= 1; }));
    EXPECT_TRUE(view.IsCommandRunning());
    EXPECT_GT(pScroll->value(), 0);
    // The reports arrived in order; the old result stays on screen until the new one is in.
    EXPECT_EQ(f.Pane0(), "Gated stage");
    EXPECT_EQ(view.m_bmpResult, MakeUniform(2000, 1500, kOld));
    EXPECT_EQ(view.cursor().shape(), Qt::WaitCursor);

    // Greyed while it runs: image commands and what changes the document; settings and saving are not.
    for (int nId : {ID_EDGE_DETECT, ID_WATERSHED, ID_HISTOGRAM_RGB, ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_MRU_FILE1})
        EXPECT_FALSE(Enabled(*f.frame, nId)) << nId;
    for (int nId : {ID_MASK, ID_PROPERTIES, ID_EDIT_COPY, ID_APP_ABOUT})
        EXPECT_TRUE(Enabled(*f.frame, nId)) << nId;
    ASSERT_NE(f.frame->ProgressControl(), nullptr);
    EXPECT_TRUE(f.frame->CancelButton()->isVisible());
    // Accelerators of waiting commands do nothing: no dialog, no second command, the document stays.
    {
        CModalRecorder modals;
        f.frame->activateWindow();
        QTest::keyClick(f.frame.get(), Qt::Key_O, Qt::ControlModifier);
        QTest::keyClick(f.frame.get(), Qt::Key_N, Qt::ControlModifier);
        QTest::keyClick(f.frame.get(), Qt::Key_E, Qt::ControlModifier);
        EXPECT_TRUE(modals.classes.empty());
        EXPECT_EQ(f.frame->windowTitle(), "large.bmp - Corvala");
    }

    // A dropped file waits too.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(UniformBmp("dropped.bmp", 4, 4, kOld)))});
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f.frame.get(), &enter);
    EXPECT_FALSE(enter.isAccepted());

    // A menu opened meanwhile hands pane 0 back to the command when it closes.
    QMenu* pFile = f.frame->TopMenu(0);
    pFile->popup(QPoint(20, 20));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pFile));
    EXPECT_EQ(f.Pane0(), "");
    pFile->hide();
    EXPECT_EQ(f.Pane0(), "Gated stage");

    g_bRelease = true;
    ASSERT_TRUE(WaitForCommand(view));
    EXPECT_EQ(view.m_bmpResult.GetPixel(1000, 700), kImage ^ 0xFFFFFF);
    EXPECT_EQ(view.m_bmpResult.GetPixel(0, 0), RGB(0, 0, 0));
    EXPECT_EQ(f.Pane0(), "Ready");
    EXPECT_EQ(f.frame->ProgressControl(), nullptr);
    EXPECT_FALSE(f.frame->CancelButton()->isVisible());
    EXPECT_EQ(view.cursor().shape(), Qt::CrossCursor);
    for (int nId : {ID_EDGE_DETECT, ID_FILE_NEW, ID_FILE_OPEN})
        EXPECT_TRUE(Enabled(*f.frame, nId)) << nId;
}

TEST(CommandWorker, EscapeAndCancelStopTheRunAndKeepTheOldResult)
{
    struct {
        const char* pszWay;
        void (*cancel)(CMainFrame& frame);
    } cases[] = {
        {"Escape", [](CMainFrame& frame) { QTest::keyClick(&frame, Qt::Key_Escape); }},
        {"Cancel button", [](CMainFrame& frame) { QTest::mouseClick(frame.CancelButton(), Qt::LeftButton); }},
        // A menu closed with Escape leaves the menu bar holding the keys; the next Escape still cancels.
        {"Escape after a menu",
         [](CMainFrame& frame) {
             frame.menuBar()->setActiveAction(frame.TopMenu(0)->menuAction());
             ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.TopMenu(0)));
             QTest::keyClick(frame.TopMenu(0), Qt::Key_Escape);
             ASSERT_FALSE(frame.TopMenu(0)->isVisible());
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
         }},
    };
    for (const auto& c : cases) {
        CRunFixture f;
        f.frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(f.frame.get()));
        const int nExtraHeight = f.View().m_nExtraHeight = 7;
        ASSERT_TRUE(f.StartGated()) << c.pszWay;
        c.cancel(*f.frame);
        ASSERT_TRUE(WaitForCommand(f.View())) << c.pszWay;
        EXPECT_EQ(f.View().m_bmpResult, MakeUniform(2000, 1500, kOld)) << c.pszWay;
        EXPECT_EQ(f.View().m_nExtraHeight, nExtraHeight) << c.pszWay;
        EXPECT_EQ(f.Pane0(), "Cancelled.") << c.pszWay;
        EXPECT_EQ(f.frame->ProgressControl(), nullptr) << c.pszWay;
        EXPECT_TRUE(Enabled(*f.frame, ID_EDGE_DETECT)) << c.pszWay;
        // Then the idle text comes back.
        if (&c == &cases[0]) {
            EXPECT_TRUE(WaitUntil([&] { return f.Pane0() == "idle text"; }));
        }
    }
}

TEST(CommandWorker, ClosingDuringARunEndsItAndClosesTheWindow)
{
    CRunFixture f;
    ASSERT_TRUE(f.StartGated());
    EXPECT_FALSE(f.frame->close());
    EXPECT_FALSE(f.frame->isVisible());
    ASSERT_TRUE(WaitForCommand(f.View()));
    EXPECT_EQ(f.View().m_bmpResult, MakeUniform(2000, 1500, kOld));
    EXPECT_FALSE(f.frame->isVisible());

    // A frame destroyed while its command runs waits for the work to stop.
    ASSERT_TRUE(f.frame->OpenDocumentFile(QString::fromStdString(UniformBmp("small.bmp", 40, 30, kImage))));
    g_bInside = false;
    ASSERT_TRUE(f.StartGated());
    f.frame.reset();
}

TEST(CommandWorker, RefusalShowsItsMessageThenTheIdleText)
{
    CRunFixture f;
    CMessageBoxRecorder messages;
    f.View().RunRasterCommand(kRefusing);
    ASSERT_TRUE(WaitForCommand(f.View()));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].strText, "The picture has too much fine detail.");
    EXPECT_EQ(f.Pane0(), "idle text");
    EXPECT_TRUE(f.View().m_bmpResult.IsEmpty());
    EXPECT_EQ(f.frame->ProgressControl(), nullptr);
}

TEST(CommandWorker, FocusReturnsToTheViewAfterThePrintDialog)
{
    CFrameFixture f;
    f.frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.frame.get()));
    {
        CModalRecorder modals; // Escape: rejected
        f.frame->OnCmdMsg(ID_FILE_PRINT);
        ASSERT_EQ(modals.classes, std::vector<std::string>{"QPrintDialog"});
    }
    EXPECT_TRUE(f.View().hasFocus());
}

TEST(CommandWorker, TheRunAfterACancelComputesTheFramesPictureInTheMemoryItLeft)
{
    CRunFixture f;
    ASSERT_TRUE(f.StartGated());
    f.View().CancelCommand();
    ASSERT_TRUE(WaitForCommand(f.View()));
    // The cancelled run's half-inverted raster, then the old result, hold the next runs' pictures.
    const CCommandInfo& invert = *FindCommand(ID_INVERT_COLOURS);
    CCommandParams params;
    params.settings = f.View().m_settings;
    CNullProgress quiet;
    CRaster expected;
    int nExtraHeight = 0;
    ASSERT_EQ(RunImageCommand(invert, f.doc, params, quiet, expected, nExtraHeight).eResult, EFrameResult::Done);
    for (int nRun = 0; nRun < 2; ++nRun) {
        f.View().RunRasterCommand(invert);
        ASSERT_TRUE(WaitForCommand(f.View()));
        EXPECT_EQ(f.View().m_bmpResult, expected) << nRun;
    }
}

TEST(CommandWorker, TheEndOfAStoppedRunDoesNotEndTheNextOne)
{
    EnsureApplication();
    CCommandWorker worker;
    // Its work ends before Stop joins it, so its wake is still to be read when the next run starts.
    ASSERT_TRUE(worker.Start([] {}, {}, [] { ADD_FAILURE() << "a stopped run was taken up"; }));
    worker.Stop();
    std::atomic<bool> bRelease{false};
    bool bDone = false;
    ASSERT_TRUE(worker.Start(
        [&bRelease] {
            while (!bRelease)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        },
        {}, [&bDone] { bDone = true; }));
    QTest::qWait(50);
    EXPECT_FALSE(bDone);
    EXPECT_TRUE(worker.IsRunning());
    bRelease = true;
    EXPECT_TRUE(WaitUntil([&] { return bDone; }));
    EXPECT_FALSE(worker.IsRunning());
}
