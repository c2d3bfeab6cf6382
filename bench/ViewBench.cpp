// From a menu action to the end of the view's paint of the new result, on a 12-megapixel photo in a
// window, under the offscreen platform; and the paint alone at the zooms a user sees most.
#include "BenchSupport.h"

#include "app/MainFrm.h"
#include "dib/CorvalaDoc.h"
#include "dib/Myfile.h"
#include "res/Resource.h"
#include "view/CorvalaView.h"
#include "view/PaneRender.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {
constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

// The application, a photo on disk and the main window showing it. Members are destroyed in
// reverse order, which matters: the frame goes before the document it was given, and the
// QApplication goes last, after the widgets.
struct CWindow {
    CWindow()
    {
        // A platform already chosen in the environment is kept. The variable has to be set before
        // the QApplication is made, which reads it.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // QApplication keeps a reference to argc and the argv pointer, so both must live as long
        // as it does.
        static int argc = 1;
        static char name[] = "bench_view";
        static char* argv[] = {name, nullptr};
        app = std::make_unique<QApplication>(argc, argv);
        const std::string path = Path().toStdString();
        std::string error;
        if (!SaveRasterAsBmp(MakePhotoLikeRaster(kWidth, kHeight), path, error))
            std::abort();
        frame = std::make_unique<CMainFrame>(doc);
        frame->resize(1600, 1000);
        frame->show();
        if (!frame->OpenDocumentFile(QString::fromStdString(path)))
            std::abort();
        QApplication::processEvents();
    }
    CCorvalaView& View() const { return *frame->GetActiveView(); }
    QString Path() const { return QDir(folder.path()).filePath("photo.bmp"); }

    std::unique_ptr<QApplication> app;
    QTemporaryDir folder;
    CCorvalaDoc doc;
    std::unique_ptr<CMainFrame> frame;
};

// One window serves the benchmarks that need it, so the zoom and the last result carry over from
// one to the next; that is why they set the zoom first.
CWindow& Window()
{
    static CWindow window;
    return window;
}

void SetZoom(bool bActualSize)
{
    CCorvalaView& view = Window().View();
    if (bActualSize)
        view.OnActualSize();
    else
        view.OnFitToWindow();
    // Handles the repaint that the zoom change queued now, before a caller starts its clock.
    QApplication::processEvents();
}

// Triggers the command's menu item and waits for the paint that shows its result.
void CommandToPaintedResult(benchmark::State& state, int nId, bool bActualSize)
{
    CWindow& window = Window();
    SetZoom(bActualSize);
    // value(0) gives null for an empty list, so a command without a menu item is reported as an
    // error instead of dereferenced.
    QAction* pAction = window.frame->MenuActionsOf(nId).value(0);
    if (!pAction) {
        state.SkipWithError("no menu item");
        return;
    }
    int nShown = 0;
    // The lambda writes to a local variable and has no context object to end the connection, so it
    // must be disconnected before this function returns.
    QObject::connect(&window.View(), &CCorvalaView::Painted, [&nShown](int nSerial) { nShown = nSerial; });
    for (auto _ : state) {
        // Paints while the command runs still show the previous result.
        const int nBefore = window.View().ResultSerial();
        pAction->trigger();
        // If the serial was 7, paints that report 7 keep the loop going and the first one with 8
        // ends it. Events must be processed here, or neither the command's completion nor the
        // paint would be delivered.
        while (nShown <= nBefore)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    QObject::disconnect(&window.View(), &CCorvalaView::Painted, nullptr, nullptr);
    state.counters["cores"] = QThread::idealThreadCount();
}

// The first command after the photo was opened and shown for a moment: nothing of an earlier run to
// reuse.
void FirstCommandAfterOpen(benchmark::State& state, int nId)
{
    CWindow& window = Window();
    QAction* pAction = window.frame->MenuActionsOf(nId).value(0);
    if (!pAction) {
        state.SkipWithError("no menu item");
        return;
    }
    int nShown = 0;
    QObject::connect(&window.View(), &CCorvalaView::Painted, [&nShown](int nSerial) { nShown = nSerial; });
    for (auto _ : state) {
        // Opening, zooming and settling are off the clock; timing resumes just before the trigger.
        state.PauseTiming();
        if (!window.frame->OpenDocumentFile(window.Path()))
            std::abort();
        SetZoom(false);
        QElapsedTimer shown;
        shown.start();
        // Handles events for 150 ms, so that what opening and zooming queued is not charged to the
        // command.
        while (shown.elapsed() < 150)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        const int nBefore = window.View().ResultSerial();
        state.ResumeTiming();
        pAction->trigger();
        while (nShown <= nBefore)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    QObject::disconnect(&window.View(), &CCorvalaView::Painted, nullptr, nullptr);
}

// Repaints the whole view as a scroll or an expose would.
void PaintOnly(benchmark::State& state, bool bActualSize)
{
    SetZoom(bActualSize);
    CCorvalaView& view = Window().View();
    // When this benchmark is run alone through a filter, no command has produced a result yet. One
    // is made here, untimed, so that the paint includes the result.
    if (view.m_bmpResult.IsEmpty()) {
        Window().frame->OnCmdMsg(ID_INVERT_COLOURS);
        while (view.m_bmpResult.IsEmpty())
            QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    // repaint() paints before it returns, where update() would only queue an event and merge
    // repeated requests.
    for (auto _ : state)
        view.repaint();
}
} // namespace

// Wall time is used because the benchmark thread's CPU time would leave out work done on other
// threads.
BENCHMARK_CAPTURE(CommandToPaintedResult, InvertColours_Fitted, ID_INVERT_COLOURS, false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(CommandToPaintedResult, NeAveraging_Fitted, ID_NE_AVERAGING, false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(CommandToPaintedResult, InvertColours_ActualSize, ID_INVERT_COLOURS, true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(CommandToPaintedResult, NeAveraging_ActualSize, ID_NE_AVERAGING, true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(FirstCommandAfterOpen, InvertColours_Fitted, ID_INVERT_COLOURS)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(PaintOnly, Fitted, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(PaintOnly, ActualSize, true)->Unit(benchmark::kMillisecond)->UseRealTime();

namespace {
// One pane's pixels at a zoom, as a paint converts them.
void RenderPaneAt(benchmark::State& state, CZoom zoom)
{
    static const CRaster photo = MakePhotoLikeRaster(kWidth, kHeight);
    // The pane is capped at 1600 x 1000, the window's size. At one fifth the whole photo fits in
    // 800 x 600; at one half it would need 2000 x 1500, so the cap applies, as it does at larger
    // zooms.
    const int cx = std::min(ScaledLength(kWidth, zoom), 1600), cy = std::min(ScaledLength(kHeight, zoom), 1000);
    std::vector<std::uint32_t> out(std::size_t(cx) * std::size_t(cy));
    for (auto _ : state) {
        RenderPane(photo, kHeight, zoom, 0, 0, cx, cy, out.data(), cx);
        benchmark::DoNotOptimize(out.data());
    }
    // The pixels counted are those of the pane, not of the photo, so zooms with different pane
    // sizes can be compared.
    ReportTimePerPixel(state, double(cx) * cy);
}
} // namespace

BENCHMARK_CAPTURE(RenderPaneAt, Fifth, CZoom{1, 5})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(RenderPaneAt, Half, CZoom{1, 2})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(RenderPaneAt, Actual, CZoom{1, 1})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(RenderPaneAt, Three, CZoom{3, 1})->Unit(benchmark::kMillisecond)->UseRealTime();
