// The view: placement of the result, the guard, Properties, mouse position, cursors, copy, save and
// the histogram rows of the command table.
#include "GuiTestSupport.h"

#include "command/CommandTable.h"
#include "histogram/HistogramCounts.h"
#include "platform/qt/RasterImage.h"
#include "res/ResourceImages.h"
#include "support/TestSupport.h"
#include "view/CorvalaView.h"
#include "view/FrameProgress.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QScrollArea>
#include <QtEndian>

#include <gtest/gtest.h>

#include <thread>

namespace {
// The three channels differ from each other, so a swapped red and blue shows up in the readout,
// and the histogram test can index a different bin for each channel.
constexpr COLORREF kImage = RGB(200, 30, 40);
constexpr COLORREF kResult = RGB(20, 40, 220);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// Calls OnDraw directly on an image of the view's own size, so no window has to be shown. The
// coordinates must lie inside the view, so callers resize it first when they probe far out.
COLORREF DrawnPixel(const CCorvalaView& view, int x, int y)
{
    QImage surface(view.size(), QImage::Format_RGB32);
    // Gray is none of the expected colours. A spot that OnDraw leaves unpainted therefore fails a
    // check for kWhite instead of passing as background.
    surface.fill(Qt::gray);
    QPainter painter(&surface);
    view.OnDraw(painter, QRect(QPoint(0, 0), surface.size()));
    // The painter must finish before the image it draws on is read.
    painter.end();
    return ColourFromQRgb(surface.pixel(x, y));
}

// A 200 x 100 image with a 200 x 100 result of another colour.
struct CViewFixture {
    CViewFixture()
    {
        EnsureApplication();
        EXPECT_TRUE(doc.OnOpenDocument(UniformBmp("view200.bmp", 200, 100, kImage)));
        view = std::make_unique<CCorvalaView>(doc);
        // OnInitialUpdate drops any result the view holds, so the result is assigned after it and
        // not before.
        view->OnInitialUpdate();
        view->m_bmpResult = MakeUniform(200, 100, kResult);
        // m_bmpResult is written directly here, so the view has to be told that it changed. The
        // tests that swap the raster or the extra height do the same.
        view->ResultChanged();
    }
    // Declared before the view so that it is destroyed after it, since the view is built on a
    // reference to this document.
    CCorvalaDoc doc;
    std::unique_ptr<CCorvalaView> view;
};

// The point is in the widget's own coordinates. sendEvent delivers the event before it returns, so
// the status pane can be read straight after the call and the real pointer plays no part.
void MoveMouse(QWidget& widget, QPoint point)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(point), widget.mapToGlobal(QPointF(point)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&widget, &move);
}
} // namespace

// Image and result are 200 wide each, so side by side they need exactly 400. Without the over
// mode, 400 still puts them beside each other and 399 moves the result below. With the mode on,
// 401 is the first width that keeps them apart, and at 400 the result covers the image.
TEST(View, ResultBesideWhenBothFitBelowOtherwiseOverOnlyWhenAsked)
{
    CViewFixture f;
    // Fixes the zoom at 1:1, so the resizes below change only the placement and the probe points
    // stay valid.
    f.view->OnActualSize();
    struct {
        int nVisibleWidth;
        bool bResultOver;
        COLORREF crAt10, crAt210, crBelow;
    } const cases[] = {
        {500, false, kImage, kResult, kWhite},
        {400, false, kImage, kResult, kWhite}, // both fit exactly
        {399, false, kImage, kWhite, kResult}, // below, at y = 100
        {300, false, kImage, kWhite, kResult},
        {401, true, kImage, kResult, kWhite}, // the old rule: beside while 400 < the width
        {400, true, kResult, kWhite, kWhite}, // over the image
    };
    for (const auto& c : cases) {
        // OnResultOverImage toggles the mode, and the mode carries over from one case to the next,
        // so it is called only when the view is not yet in the state the case wants.
        if (f.view->IsResultOverImage() != c.bResultOver)
            f.view->OnResultOverImage();
        f.view->resize(c.nVisibleWidth, 300);
        EXPECT_EQ(f.view->Zoom(), kZoomActual);
        EXPECT_EQ(DrawnPixel(*f.view, 10, 10), c.crAt10) << c.nVisibleWidth;
        EXPECT_EQ(DrawnPixel(*f.view, 210, 10), c.crAt210) << c.nVisibleWidth;
        EXPECT_EQ(DrawnPixel(*f.view, 10, 110), c.crBelow) << c.nVisibleWidth;
        // Even with the result below, the panes end at y = 200, so y = 250 is background in every
        // case.
        EXPECT_EQ(DrawnPixel(*f.view, 100, 250), kWhite) << c.nVisibleWidth;
    }
}

// The same width limits as above, but here the scroll area's viewport decides and not the view's
// own size. The origin (200, 0) means beside the image and (0, 100) means below it.
TEST(View, InTheFrameThePlacementUsesTheViewportWidth)
{
    CFrameFixture f;
    ASSERT_TRUE(f.frame->OpenDocumentFile(QString::fromStdString(UniformBmp("frame200.bmp", 200, 100, kImage))));
    CCorvalaView& view = f.View();
    view.m_bmpResult = MakeUniform(200, 100, kResult);
    view.ResultChanged();
    QWidget* pViewport = f.frame->ViewScrollArea()->viewport();
    for (auto [nWidth, origin] :
         {std::pair{500, QPoint(200, 0)}, std::pair{400, QPoint(200, 0)}, std::pair{399, QPoint(0, 100)}}) {
        // The frame is wider than its viewport by its borders, so it is resized by the difference.
        // With a viewport of 880 in a frame of 900, a target of 500 gives 900 + 500 - 880 = 520.
        f.frame->resize(f.frame->width() + nWidth - pViewport->width(), 500);
        // The new layout must have taken effect before the viewport is measured. The assertion
        // after it stops the test if the width was not reached, as the placement checks would then
        // mean nothing.
        QApplication::processEvents();
        ASSERT_EQ(pViewport->width(), nWidth);
        EXPECT_EQ(view.VisibleWidth(), nWidth);
        EXPECT_EQ(view.Zoom(), kZoomActual);
        EXPECT_EQ(view.ResultOrigin(), origin) << nWidth;
        const QImage shown = view.grab().toImage();
        EXPECT_EQ(ColourFromQRgb(shown.pixel(10, 10)), kImage) << nWidth;
        EXPECT_EQ(ColourFromQRgb(shown.pixel(origin.x() + 10, origin.y() + 10)), kResult) << nWidth;
    }
    // File New drops the result.
    f.frame->OnCmdMsg(ID_FILE_NEW);
    EXPECT_TRUE(view.m_bmpResult.IsEmpty());
}

// The result has 200 rows, but only the image height plus the extra height is shown: 100 + 50 =
// 150. Row 149 is the last one drawn and row 150 is background. The image pane does not grow with
// it and still ends at row 99.
TEST(View, ExtraHeightShowsThatManyResultRowsBelowTheImageHeight)
{
    CViewFixture f;
    f.view->m_bmpResult = MakeUniform(200, 200, kResult);
    f.view->m_nExtraHeight = 50;
    f.view->ResultChanged();
    f.view->resize(500, 300);
    EXPECT_EQ(DrawnPixel(*f.view, 210, 149), kResult);
    EXPECT_EQ(DrawnPixel(*f.view, 210, 150), kWhite);
    EXPECT_EQ(DrawnPixel(*f.view, 10, 100), kWhite);
}

TEST(View, NewDocumentDropsTheResult)
{
    CViewFixture f;
    ASSERT_TRUE(f.doc.OnOpenDocument(UniformBmp("second.bmp", 30, 20, kImage)));
    // This is the call that drops the old result; the fixture makes it by hand because there is no
    // frame here.
    f.view->OnInitialUpdate();
    EXPECT_TRUE(f.view->m_bmpResult.IsEmpty());
    f.view->resize(500, 300);
    // The new image is 30 wide, so a result left over from the first document would be drawn
    // beside it and would cover x = 50.
    EXPECT_EQ(DrawnPixel(*f.view, 50, 10), kWhite);
    EXPECT_EQ(DrawnPixel(*f.view, 5, 5), kImage);
}

// Goes through the whole command table, so a row added there is checked for the guard without a
// change here.
TEST(View, EveryCommandWithoutAnImageWarnsOnceAndShowsNoWindow)
{
    CFrameFixture f;
    for (const CCommandInfo& command : CommandTable()) {
        // Both recorders are made anew for each command, so the count of one belongs to that
        // command alone.
        CMessageBoxRecorder messages;
        CModalRecorder modals;
        EXPECT_TRUE(f.frame->OnCmdMsg(command.nId));
        // An assertion and not an expectation, because the checks after it index the first message
        // and would read an empty vector.
        ASSERT_EQ(messages.messages.size(), 1u) << command.nId;
        // The two spaces before .bmp are part of the expected text.
        EXPECT_EQ(messages.messages[0].strText, "Please open any  .bmp file and then run this function.");
        EXPECT_EQ(messages.messages[0].strCaption, "Error-Corvala");
        EXPECT_EQ(messages.messages[0].nType, unsigned(MB_OK | MB_ICONWARNING));
        EXPECT_TRUE(modals.classes.empty()) << command.nId;
    }
    // Properties is checked on its own with a new recorder, since the ones in the loop are gone by
    // now.
    CMessageBoxRecorder messages;
    f.frame->OnCmdMsg(ID_PROPERTIES);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].strCaption, "Error-Corvala");
}

TEST(View, PropertiesOfA640By480Image)
{
    CFrameFixture f;
    ASSERT_TRUE(f.frame->OpenDocumentFile(QString::fromStdString(UniformBmp("vga.bmp", 640, 480, kImage))));
    CMessageBoxRecorder messages;
    f.frame->OnCmdMsg(ID_PROPERTIES);
    ASSERT_EQ(messages.messages.size(), 1u);
    // The total is width times height, 640 * 480 = 307200, written without separators.
    EXPECT_EQ(messages.messages[0].strText, "640 x 480 pixels\nType MS .bmp\nTotal Pixels=307200");
    EXPECT_EQ(messages.messages[0].strCaption, "Image size and type");
    EXPECT_EQ(messages.messages[0].nType, unsigned(MB_OK | MB_ICONINFORMATION));
}

// The picture covers 0 to 199 by 0 to 99, so (199, 99) is its last pixel, while (200, 10) and (10,
// 100) are one step outside on each axis. Without a result the readout holds the image part only.
TEST(View, MousePositionAndValuesOnlyInsideThePicture)
{
    CFrameFixture f;
    ASSERT_TRUE(f.frame->OpenDocumentFile(QString::fromStdString(UniformBmp("mouse.bmp", 200, 100, kImage))));
    CCorvalaView& view = f.View();
    MoveMouse(view, {199, 99});
    EXPECT_EQ(f.frame->StatusPaneText(0), "X=199,Y=99 ; image 200,30,40");
    // Leaving the picture clears the readout back to the idle text.
    MoveMouse(view, {200, 10});
    EXPECT_EQ(f.frame->StatusPaneText(0).toStdString(), f.frame->m_strMessage);
    // Each exit is preceded by a move inside, so that there is a readout to clear. Otherwise the
    // idle text could simply be left from the check before.
    MoveMouse(view, {0, 0});
    MoveMouse(view, {10, 100});
    EXPECT_EQ(f.frame->StatusPaneText(0).toStdString(), f.frame->m_strMessage);
    QEvent leave(QEvent::Leave);
    MoveMouse(view, {0, 0});
    // The pointer can leave the widget without a last move outside the picture, so the Leave event
    // has to clear the readout by itself.
    QApplication::sendEvent(&view, &leave);
    EXPECT_EQ(f.frame->StatusPaneText(0).toStdString(), f.frame->m_strMessage);
    // The same point as before the Leave event. It must be reported again, so the view may not
    // skip it as an unchanged position.
    MoveMouse(view, {0, 0});
    EXPECT_EQ(f.frame->StatusPaneText(0), "X=0,Y=0 ; image 200,30,40");
}

TEST(View, CursorIsTheNoImageCursorUntilAnImageIsOpen)
{
    CFrameFixture f;
    // Only the shape is compared. Qt gives every cursor made from a pixmap the shape BitmapCursor,
    // so this tells the cross from the other cursor but does not compare pictures.
    EXPECT_EQ(f.View().cursor().shape(), NoImageCursor().shape());
    ASSERT_TRUE(f.frame->OpenDocumentFile(QString::fromStdString(UniformBmp("cursor.bmp", 20, 10, kImage))));
    EXPECT_EQ(f.View().cursor().shape(), Qt::CrossCursor);
    // The view fills the visible area, so the cross shows outside the image too.
    EXPECT_GE(f.View().width(), f.frame->ViewScrollArea()->viewport()->width());
    f.frame->OnCmdMsg(ID_FILE_NEW);
    EXPECT_EQ(f.View().cursor().shape(), NoImageCursor().shape());
}

// The result is 150 rows tall, but with no extra height just the 100 rows of the image are copied.
// The black frame is one pixel wide and lies over the outermost pixels, so the size stays 200 x
// 100 and the result's colour starts at (1, 1) and ends at (198, 98).
TEST(View, CopyPutsTheFramedResultOnTheClipboard)
{
    CViewFixture f;
    f.view->m_bmpResult = MakeUniform(200, 150, kResult);
    f.view->ResultChanged();
    for (bool bRightButton : {false, true}) {
        // Without this the second turn could pass on the picture that the first one left behind.
        QApplication::clipboard()->clear();
        if (bRightButton) {
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), f.view->mapToGlobal(QPointF(5, 5)),
                              Qt::RightButton, Qt::RightButton, Qt::NoModifier);
            QApplication::sendEvent(f.view.get(), &press);
        } else {
            f.view->OnCommand(ID_EDIT_COPY);
        }
        const QImage copied = QApplication::clipboard()->image();
        ASSERT_EQ(copied.size(), QSize(200, 100)) << bRightButton;
        EXPECT_EQ(ColourFromQRgb(copied.pixel(0, 0)), RGB(0, 0, 0));
        EXPECT_EQ(ColourFromQRgb(copied.pixel(199, 99)), RGB(0, 0, 0));
        EXPECT_EQ(ColourFromQRgb(copied.pixel(100, 99)), RGB(0, 0, 0));
        EXPECT_EQ(ColourFromQRgb(copied.pixel(1, 1)), kResult);
        EXPECT_EQ(ColourFromQRgb(copied.pixel(198, 98)), kResult);
    }
}

TEST(View, SaveAndCopyWithoutAResultSaySoAndTouchNothing)
{
    CFrameFixture f;
    ASSERT_TRUE(f.frame->OpenDocumentFile(QString::fromStdString(UniformBmp("noresult.bmp", 20, 15, kImage))));
    // A marker on the clipboard: a copy that put even an empty image there would replace the text.
    QApplication::clipboard()->setText("kept");
    const std::string strCopy = "There is no result to copy. Run a command first.";
    // pszWay only labels a failure. The first two ways send the command by its ID and not as a key
    // stroke; the third sends a real mouse press to the view.
    struct {
        const char* pszWay;
        std::function<void()> run;
        std::string strText;
    } cases[] = {
        {"Ctrl+S", [&] { f.frame->OnCmdMsg(ID_FILE_SAVE); }, "There is no result to save. Run a command first."},
        {"Ctrl+C", [&] { f.frame->OnCmdMsg(ID_EDIT_COPY); }, strCopy},
        {"right button",
         [&] {
             QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), f.View().mapToGlobal(QPointF(5, 5)),
                               Qt::RightButton, Qt::RightButton, Qt::NoModifier);
             QApplication::sendEvent(&f.View(), &press);
         },
         strCopy},
    };
    for (const auto& c : cases) {
        CMessageBoxRecorder messages;
        CModalRecorder modals;
        c.run();
        ASSERT_EQ(messages.messages.size(), 1u) << c.pszWay;
        EXPECT_EQ(messages.messages[0].strText, c.strText) << c.pszWay;
        EXPECT_EQ(messages.messages[0].strCaption, "Corvala") << c.pszWay;
        EXPECT_TRUE(modals.classes.empty()) << c.pszWay;
        EXPECT_EQ(QApplication::clipboard()->text(), "kept") << c.pszWay;
    }
}

// The saved height follows the same rule as the drawing: 100 image rows plus 50 extra rows give
// 150 of the result's 200.
TEST(View, SaveWritesTheShownRowsOfTheResultAsA24BitBmp)
{
    CViewFixture f;
    f.view->m_bmpResult = MakeUniform(200, 200, kResult);
    f.view->m_nExtraHeight = 50;
    f.view->ResultChanged();
    const QString path = QString::fromStdString(TempPath("saved.bmp"));
    CMessageBoxRecorder messages;
    // Stands in for the user at the file dialog. It must exist before the command is sent, and the
    // value it returns is taken as the outcome of the dialog.
    CModalRecorder modals([&](QDialog& dialog) {
        auto& files = dynamic_cast<QFileDialog&>(dialog);
        EXPECT_EQ(files.acceptMode(), QFileDialog::AcceptSave);
        files.selectFile(path);
        dialog.accept();
        return files.result();
    });
    f.view->OnCommand(ID_FILE_SAVE);
    // The streamed text is evaluated only when the check fails, and then the list has a first
    // message, so the index is never used on an empty list.
    EXPECT_TRUE(messages.messages.empty()) << messages.messages[0].strText;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // A BMP starts with a file header of 14 bytes and an info header of 40. The reads below stay
    // within these 54 bytes.
    ASSERT_GE(bytes.size(), 54);
    // The fields lie at offsets such as 18 and 22, which are not multiples of four.
    // qFromLittleEndian reads from unaligned addresses and gives the same value on any host byte
    // order.
    auto u32 = [&](int at) { return qFromLittleEndian<quint32>(bytes.constData() + at); };
    auto u16 = [&](int at) { return qFromLittleEndian<quint16>(bytes.constData() + at); };
    EXPECT_EQ(bytes.left(2), "BM");
    EXPECT_EQ(u32(18), 200u);
    // BMP allows a negative height for rows stored from the top down, so either row order is
    // accepted.
    EXPECT_EQ(std::abs(int(u32(22))), 150);
    EXPECT_EQ(u16(28), 24);
}

TEST(View, PrintingDrawsTheViewOnThePrinter)
{
    CViewFixture f;
    const QString path = QString::fromStdString(TempPath("printed.pdf"));
    // Redirects the dialog's printer to a PDF file, so the test needs no real printer. The dialog
    // is never accepted itself; the returned value alone reports Accepted.
    CModalRecorder modals([&](QDialog& dialog) {
        QPrinter* pPrinter = dynamic_cast<QPrintDialog&>(dialog).printer();
        pPrinter->setOutputFormat(QPrinter::PdfFormat);
        pPrinter->setOutputFileName(path);
        return int(QDialog::Accepted);
    });
    f.view->OnCommand(ID_FILE_PRINT);
    ASSERT_EQ(modals.classes.size(), 1u);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5) == "%PDF-");
    // A rough lower limit, so that a file with little more than its header does not pass.
    EXPECT_GT(file.size(), 1000);
}

TEST(View, HistogramRowsCountTheImageAndLeaveTheResult)
{
    CFrameFixture f;
    ASSERT_TRUE(f.frame->OpenDocumentFile(QString::fromStdString(UniformBmp("hist.bmp", 20, 15, kImage))));
    CCorvalaView& view = f.View();
    view.m_bmpResult = MakeUniform(20, 15, kResult);
    view.ResultChanged();
    // An arbitrary value other than zero, which shows which histogram command resets the extra
    // height: blue keeps the 7 and red sets it to 0.
    view.m_nExtraHeight = 7;

    CModalRecorder modals;
    f.frame->OnCmdMsg(ID_HISTOGRAM_BLUE);
    EXPECT_EQ(HistogramKind(), 'b');
    EXPECT_EQ(view.m_nExtraHeight, 7);
    // The image has one colour, so every counted pixel falls into a single bin. Blue leaves out
    // ten columns and ten rows: 10 * 5 = 50.
    EXPECT_EQ(HistogramCounts('b')[GetBValue(kImage)], (20 - 10) * (15 - 10));
    f.frame->OnCmdMsg(ID_HISTOGRAM_RED);
    EXPECT_EQ(HistogramKind(), 'r');
    EXPECT_EQ(view.m_nExtraHeight, 0);
    // Red leaves out only one column and one row: 19 * 14 = 266. The two channels differ in this
    // on purpose of the test, so do not merge their expectations.
    EXPECT_EQ(HistogramCounts('r')[GetRValue(kImage)], (20 - 1) * (15 - 1));
    EXPECT_EQ(modals.classes, (std::vector<std::string>{"CHistogramDlg", "CHistogramDlg"}));
    EXPECT_EQ(view.m_bmpResult, MakeUniform(20, 15, kResult));
}

// Reports from the worker reach the frame collapsed; the bar and pane 0 end as they do when every
// report is shown on its own.
TEST(View, QueuedReportsEndAsReportsShownOneByOne)
{
    struct {
        const char* pszCase;
        // The lambdas capture nothing, so they convert to a plain function pointer and each can be
        // run twice, once for each frame.
        void (*report)(CProgress& progress);
    } cases[] = {
        {"steps past the end",
         [](CProgress& p) {
             // Forty steps of 7 make 280 on a range of 100, so the end value depends on how the
             // bar treats an overrun. The test compares the two frames and names no value of its
             // own.
             p.CreateProgressControl(100, 7);
             for (int i = 0; i < 40; ++i)
                 p.StepProgress();
         }},
        {"a percentage and a step per column",
         [](CProgress& p) {
             // Here the percentage comes before the step in each turn. The next case has them the
             // other way round, so both orders are covered.
             p.CreateProgressControl(400, 2);
             for (int x = 0; x < 150; ++x) {
                 p.ShowProgressPercent(float(x) / 150.0f * 100.0f);
                 p.StepProgress();
             }
         }},
        {"steps, then both, then a stage",
         [](CProgress& p) {
             p.CreateProgressControl(30, 4);
             for (int i = 0; i < 5; ++i)
                 p.StepProgress();
             for (int x = 0; x < 20; ++x) {
                 p.StepProgress();
                 p.ShowProgressPercent(float(x) * 5.0f);
             }
             // The stage text follows the last percentage, 95, and must win over it. Collapsed
             // reports therefore have to keep the order of the latest text.
             p.SetStatusPaneText("Stage two");
             for (int i = 0; i < 3; ++i)
                 p.StepProgress();
         }},
    };
    for (const auto& c : cases) {
        CFrameFixture direct, queued;
        CFrameProgress shown(&direct.View());
        c.report(shown);
        CFrameProgress later(&queued.View());
        // The test thread waits in join and handles no events, so all reports of the case have
        // piled up by the time Deliver hands them over.
        std::thread([&] { c.report(later); }).join();
        later.Deliver();
        ASSERT_NE(queued.frame->ProgressControl(), nullptr) << c.pszCase;
        EXPECT_EQ(queued.frame->ProgressControl()->value(), direct.frame->ProgressControl()->value()) << c.pszCase;
        EXPECT_EQ(queued.frame->StatusPaneText(0), direct.frame->StatusPaneText(0)) << c.pszCase;
        // The position the next step starts from.
        direct.frame->StepProgress();
        // Both frames take one more step, because two bars can show the same value and still
        // continue from different positions.
        queued.frame->StepProgress();
        EXPECT_EQ(queued.frame->ProgressControl()->value(), direct.frame->ProgressControl()->value()) << c.pszCase;
    }
}

// Called on the test thread, each report reaches the frame at once, so no Deliver is needed
// between a call and its check.
TEST(View, FrameProgressForwardsToTheMainFrame)
{
    CFrameFixture f;
    CFrameProgress progress(&f.View());
    progress.CreateProgressControl(100, 3);
    ASSERT_NE(f.frame->ProgressControl(), nullptr);
    progress.StepProgress();
    EXPECT_EQ(f.frame->ProgressControl()->value(), 3);
    progress.ShowProgressPercent(50.0f);
    EXPECT_EQ(f.frame->StatusPaneText(0), "50.0 percent complete...");
    // This changes the stored idle text, the one the mouse tests expect once the pointer has left
    // the picture.
    progress.SetIdleMessage("This text will always appear in place of Ready");
    EXPECT_EQ(f.frame->m_strMessage, "This text will always appear in place of Ready");
    progress.DestroyProgressControl();
    EXPECT_EQ(f.frame->ProgressControl(), nullptr);
}
