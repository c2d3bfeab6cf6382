// The view at other zooms and chained commands, in the frame: readout over both panes, the zoom keys
// and wheel, fitting, Use Result as Image with Undo and Redo, the result label, and Copy and Save
// that do not depend on the zoom.
#include "GuiTestSupport.h"

#include "command/ProcessingFrame.h"
#include "platform/qt/RasterImage.h"
#include "res/Resource.h"
#include "segmentation/RegionDlg.h"
#include "support/TestSupport.h"
#include "view/CorvalaView.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {
// Each pixel has its own colour as long as x * 5 and y * 10 fit into a byte, so up to x = 51 and y
// = 25. The 40 x 20 image stays inside that, and a readout one pixel off is noticed.
COLORREF ImagePixel(int x, int y) { return RGB(x * 5, y * 10, 77); }
// Green is 0 and blue is the row, so in the small images no result pixel equals an image pixel,
// whose blue is 77.
COLORREF ResultPixel(int x, int y) { return RGB(255 - x, 0, y); }

CRaster Pattern(int w, int h, COLORREF (*pixel)(int, int))
{
    CRaster r;
    r.Create(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            r.SetPixel(x, y, pixel(x, y));
    return r;
}

// A 900 x 700 frame with a w x h image of ImagePixel and, if asked, a result of ResultPixel.
struct CZoomFixture : CFrameFixture {
    CZoomFixture(int w, int h, bool bResult)
    {
        // The size is set before the file is opened, because the zoom a large image opens with
        // depends on the room in the frame.
        frame->resize(900, 700);
        // The name holds only the width, and the window title checks rely on it. Fixtures of equal
        // width share a file, which each one writes again before opening it.
        const std::string path = TempPath("zoom" + std::to_string(w) + ".bmp");
        WriteBmp24(path, w, h, [](int x, int y) { return ImagePixel(x, y); });
        EXPECT_TRUE(frame->OpenDocumentFile(QString::fromStdString(path)));
        if (bResult) {
            View().m_bmpResult = Pattern(w, h, ResultPixel);
            View().ResultChanged("test");
        }
        QApplication::processEvents();
    }
    // The point is in view coordinates, so it depends on the zoom and scales with it; the text
    // that comes back speaks of image pixels.
    std::string ReadoutAt(QPointF point)
    {
        QMouseEvent move(QEvent::MouseMove, point, View().mapToGlobal(point), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&View(), &move);
        return frame->StatusPaneText(0).toStdString();
    }
    bool Enabled(int nId) const
    {
        // The enabled state is refreshed first, so the answer fits the present document and
        // result. A command without any menu action counts as disabled, because value(0) then
        // gives a null pointer.
        frame->UpdateCommandUI();
        return frame->MenuActionsOf(nId).value(0) && frame->MenuActionsOf(nId).value(0)->isEnabled();
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
    {
        // The key goes to the frame, where it has to trigger a shortcut. Shortcuts need an active
        // window, so tests activate the frame before their first key.
        QTest::keyClick(frame.get(), key, modifiers);
    }
};

// Builds the text expected when a result is present. For (5, 3) it is "X=5,Y=3 ; image 25,30,77 ;
// result 250,0,3".
std::string Readout(int x, int y)
{
    const COLORREF i = ImagePixel(x, y), r = ResultPixel(x, y);
    return "X=" + std::to_string(x) + ",Y=" + std::to_string(y) + " ; image " + std::to_string(GetRValue(i)) + "," +
           std::to_string(GetGValue(i)) + "," + std::to_string(GetBValue(i)) + " ; result " +
           std::to_string(GetRValue(r)) + "," + std::to_string(GetGValue(r)) + "," + std::to_string(GetBValue(r));
}
} // namespace

TEST(ZoomChain, ReadoutOverTheImageAndTheResultAtEveryZoom)
{
    CZoomFixture f(40, 20, true);
    CCorvalaView& view = f.View();
    // A view point is cut to a whole pixel, divided by the zoom and cut again. At 300 % x = 16
    // gives 16 / 3 = 5. At 25 % x = 9.5 becomes 9 first and then 9 * 4 = 36, not 38.
    struct {
        CZoom zoom;
        const char* pszPane;
        QPointF at;
        int x, y;
    } const cases[] = {
        {kZoomActual, "100 %", {5, 3}, 5, 3}, {kZoomActual, "100 %", {39.5, 19.5}, 39, 19},
        {{3, 1}, "300 %", {16, 10}, 5, 3},    {{3, 1}, "300 %", {119, 59}, 39, 19},
        {{1, 4}, "25 %", {1, 0}, 4, 0},       {{1, 4}, "25 %", {9.5, 4.5}, 36, 16},
    };
    for (const auto& c : cases) {
        view.ZoomAbout(c.zoom, {});
        EXPECT_EQ(f.frame->ZoomText(), c.pszPane);
        EXPECT_EQ(f.ReadoutAt(c.at), Readout(c.x, c.y)) << c.pszPane;
        // The result pane maps to the same image coordinates.
        EXPECT_EQ(f.ReadoutAt(c.at + QPointF(view.ResultOrigin())), Readout(c.x, c.y)) << c.pszPane;
    }
    // Outside both panes the readout clears to the idle text, so no stale pixel stays on show.
    EXPECT_EQ(f.ReadoutAt({5, 3}).rfind("X=", 0), 0u);
    // The zoom is still 25 % here, so the panes are only 5 pixels tall and y = 300 is far below
    // both.
    EXPECT_EQ(f.ReadoutAt({5, 300}), f.frame->m_strMessage);

    // A left click remembers the pixel for the seed dialog; a new document forgets it.
    view.ZoomAbout({3, 1}, {});
    // At 300 % the click at (16, 10) lands on image pixel (5, 3). The image pixel is remembered
    // and not the view point, so a later zoom does not change it.
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(16, 10));
    EXPECT_EQ(view.LastClickedPixel(), QPoint(5, 3));
    EXPECT_EQ(RememberedClickedPixel(), QPoint(5, 3));
    f.frame->OnCmdMsg(ID_FILE_NEW);
    // The remembered pixel is read through a free function and not from the view, so it has to be
    // cleared when the document goes.
    EXPECT_FALSE(RememberedClickedPixel());
}

TEST(ZoomChain, ZoomKeysStepFitAndReturnToActualSize)
{
    CZoomFixture f(40, 20, true);
    CCorvalaView& view = f.View();
    f.frame->activateWindow();
    // Without an active window the key strokes would have no effect, and every zoom check below
    // would fail for the wrong reason.
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.frame.get()));
    EXPECT_EQ(view.Zoom(), kZoomActual);
    // Both the equals key and the plus key zoom in, so plus also works without Shift on layouts
    // where they share a key.
    f.Key(Qt::Key_Equal);
    EXPECT_EQ(view.Zoom(), (CZoom{3, 2}));
    f.Key(Qt::Key_Plus);
    EXPECT_EQ(view.Zoom(), (CZoom{2, 1}));
    // Three steps down from 200 % pass 150 % and 100 % and end at two thirds, so the steps mirror
    // each other around actual size.
    for (int i = 0; i < 3; ++i)
        f.Key(Qt::Key_Minus);
    EXPECT_EQ(view.Zoom(), (CZoom{2, 3}));

    f.Key(Qt::Key_0);
    QApplication::processEvents();
    EXPECT_EQ(view.ZoomMode(), CCorvalaView::EZoomMode::Fit);
    // Fitting also enlarges: two panes of 40 x 20 leave most of the window free, so the zoom goes
    // above 100 %.
    EXPECT_LT(kZoomActual, view.Zoom());
    // The maximum viewport size is the room without scroll bars, which is what a fitted view must
    // keep within.
    const QSize room = f.frame->ViewScrollArea()->maximumViewportSize();
    EXPECT_LE(view.sizeHint().width(), room.width());
    EXPECT_LE(view.sizeHint().height(), room.height());
    // Fitted, both panes show whole: the last pixel of each is on screen.
    const QImage shown = view.grab().toImage();
    const CViewLayout layout = view.Layout();
    // The sizes in the layout are in view pixels, so the last one of a pane, at cx - 1 and cy - 1,
    // has to show the last image pixel (39, 19).
    EXPECT_EQ(ColourFromQRgb(shown.pixel(layout.image.cx - 1, layout.image.cy - 1)), ImagePixel(39, 19));
    EXPECT_EQ(
        ColourFromQRgb(shown.pixel(layout.result.x + layout.result.cx - 1, layout.result.y + layout.result.cy - 1)),
        ResultPixel(39, 19));

    f.Key(Qt::Key_1);
    EXPECT_EQ(view.Zoom(), kZoomActual);
    EXPECT_EQ(view.ZoomMode(), CCorvalaView::EZoomMode::Fixed);
    EXPECT_EQ(f.frame->ZoomText(), "100 %");
}

// Regression: the scroll bars of a larger zoom narrowed the viewport, so a fit that put the panes side
// by side was laid out one above the other and kept its scroll bars.
TEST(ZoomChain, FitAfterAZoomWithScrollBarsPlacesByTheWidthWithoutThem)
{
    CZoomFixture f(400, 300, true);
    CCorvalaView& view = f.View();
    // At 200 % each pane is 800 x 600. Neither two in a row nor two stacked fit into a 900 x 700
    // frame, so the scroll bars needed for this case appear.
    view.ZoomAbout({2, 1}, {});
    QApplication::processEvents();
    ASSERT_TRUE(f.frame->ViewScrollArea()->verticalScrollBar()->isVisible());
    view.OnFitToWindow();
    // Scroll bars appear and vanish while events are handled, so their visibility is read only
    // after that.
    QApplication::processEvents();
    const CViewLayout layout = view.Layout();
    EXPECT_EQ(layout.ePlacement, EPlacement::Beside);
    EXPECT_FALSE(f.frame->ViewScrollArea()->verticalScrollBar()->isVisible());
    EXPECT_FALSE(f.frame->ViewScrollArea()->horizontalScrollBar()->isVisible());
}

TEST(ZoomChain, CtrlWheelZoomsAboutThePointerAndAPlainWheelDoesNot)
{
    CZoomFixture f(800, 300, true);
    CCorvalaView& view = f.View();
    // Starts from a known zoom, because an image this wide may open reduced.
    view.OnActualSize();
    const QPointF at(500, 200);
    // The pointer stays at this place in the viewport while the view moves beneath it. view.pos()
    // is the view's offset in the viewport and turns negative once it is scrolled.
    const QPointF inViewport = at + QPointF(view.pos());
    const std::string before = f.ReadoutAt(at);
    // The point in the view is worked out again for each event, since the view has moved after a
    // zoom. A delta of 120 is one notch of a mouse wheel.
    auto wheel = [&](Qt::KeyboardModifiers modifiers, int nDelta) {
        const QPointF point = inViewport - QPointF(view.pos());
        QWheelEvent event(point, view.mapToGlobal(point), QPoint(), QPoint(0, nDelta), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&view, &event);
    };
    wheel(Qt::ControlModifier, 120);
    EXPECT_EQ(view.Zoom(), (CZoom{3, 2}));
    // At 150 % pixel 500 lies at 750 in the view, so the view has to scroll by 250 to keep it
    // under the pointer. The readout is unchanged only if that happens.
    EXPECT_EQ(f.ReadoutAt(inViewport - QPointF(view.pos())), before);
    wheel(Qt::NoModifier, 120);
    EXPECT_EQ(view.Zoom(), (CZoom{3, 2}));
    // A touchpad's small turns make one step once they add up to a notch.
    wheel(Qt::ControlModifier, -60);
    EXPECT_EQ(view.Zoom(), (CZoom{3, 2}));
    wheel(Qt::ControlModifier, -60);
    EXPECT_EQ(view.Zoom(), kZoomActual);
    // Zooming back must also return to the same pixel, so the rounding of the scroll position may
    // not add up to a shift.
    EXPECT_EQ(f.ReadoutAt(inViewport - QPointF(view.pos())), before);
}

TEST(ZoomChain, ALargeImageOpensReducedWithImageAndResultBothWhole)
{
    CZoomFixture f(1800, 1200, true);
    CCorvalaView& view = f.View();
    EXPECT_LT(view.Zoom(), kZoomActual);
    const QSize room = f.frame->ViewScrollArea()->viewport()->size();
    const CViewLayout layout = view.Layout();
    // The result may not hide the image, so the content size checked next covers both panes.
    EXPECT_NE(layout.ePlacement, EPlacement::Over);
    EXPECT_LE(layout.nContentWidth, room.width());
    EXPECT_LE(layout.nContentHeight, room.height());
    // Each paint shows the result it has now, also when the reduced panes are kept between paints.
    for (COLORREF c : {RGB(10, 20, 30), RGB(200, 100, 0)}) {
        // The new raster has the same size as the old one, so the layout taken before the loop
        // still holds. Only the colour changes, which reveals a reduced copy that was not renewed
        // by ResultChanged.
        view.m_bmpResult = MakeUniform(1800, 1200, c);
        view.ResultChanged();
        const QImage shown = view.grab().toImage();
        EXPECT_EQ(ColourFromQRgb(shown.pixel(layout.result.x + 5, layout.result.y + 5)), c);
        EXPECT_EQ(ColourFromQRgb(shown.pixel(layout.result.x + layout.result.cx - 1, layout.result.y + 1)), c);
    }
}

TEST(ZoomChain, ChainTwiceThenUndoTwiceGivesTheOriginalPixelsBack)
{
    CZoomFixture f(24, 20, false);
    CCorvalaView& view = f.View();
    CRaster original;
    ASSERT_TRUE(PaintDocument(f.doc, original));
    EXPECT_FALSE(f.Enabled(ID_EDIT_UNDO));
    EXPECT_FALSE(f.Enabled(ID_EDIT_USE_RESULT));

    std::vector<CRaster> chained;
    for (int nId : {ID_INVERT_COLOURS, ID_FLIP_HORIZONTALLY}) {
        f.frame->OnCmdMsg(nId);
        // The command finishes later than OnCmdMsg returns, so the result may be read only after
        // this wait.
        ASSERT_TRUE(WaitForCommand(view));
        ASSERT_FALSE(view.m_bmpResult.IsEmpty());
        EXPECT_TRUE(f.Enabled(ID_EDIT_USE_RESULT));
        // The result becomes the document's image, so the second command works on the inverted
        // picture and not on the file's pixels.
        f.frame->OnCmdMsg(ID_EDIT_USE_RESULT);
        CRaster image;
        ASSERT_TRUE(PaintDocument(f.doc, image));
        EXPECT_EQ(image, view.m_bmpResult) << nId; // border included
        chained.push_back(image);
        EXPECT_TRUE(f.frame->windowTitle().endsWith("zoom24.bmp* - Corvala")) << f.frame->windowTitle().toStdString();
    }
    // If the first command had changed nothing, the undo checks below would prove nothing.
    EXPECT_NE(chained[0], original);
    EXPECT_TRUE(f.Enabled(ID_EDIT_UNDO));
    EXPECT_FALSE(f.Enabled(ID_EDIT_REDO));

    f.frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.frame.get()));
    // There are two steps to take back. This one undoes the flip and leaves the inverted image;
    // Alt+Backspace, the second key for Undo, then restores the original.
    f.Key(Qt::Key_Z);
    CRaster image;
    ASSERT_TRUE(PaintDocument(f.doc, image));
    EXPECT_EQ(image, chained[0]);
    f.Key(Qt::Key_Backspace, Qt::AltModifier);
    ASSERT_TRUE(PaintDocument(f.doc, image));
    EXPECT_EQ(image, original);
    // The star goes away once the image is back at the state that was opened, not only after
    // saving.
    EXPECT_EQ(f.frame->windowTitle(), "zoom24.bmp - Corvala");
    EXPECT_FALSE(f.Enabled(ID_EDIT_UNDO));
    EXPECT_TRUE(f.Enabled(ID_EDIT_REDO));
    // The view shows the image it has now.
    EXPECT_EQ(ColourFromQRgb(view.grab().toImage().pixel(3, 3)), original.GetPixel(3, 3));

    // One redo from the original brings back the first chained image, not the second.
    f.Key(Qt::Key_Y);
    ASSERT_TRUE(PaintDocument(f.doc, image));
    EXPECT_EQ(image, chained[0]);

    // Another file starts without history: nothing to undo, nothing marked.
    const std::string other = UniformBmp("other.bmp", 8, 6, RGB(1, 2, 3));
    ASSERT_TRUE(f.frame->OpenDocumentFile(QString::fromStdString(other)));
    EXPECT_FALSE(f.Enabled(ID_EDIT_UNDO));
    EXPECT_FALSE(f.Enabled(ID_EDIT_REDO));
    EXPECT_EQ(f.frame->windowTitle(), "other.bmp - Corvala");
    // With an empty history the key must do nothing; it may not bring back pixels of the file
    // opened before.
    f.Key(Qt::Key_Z);
    ASSERT_TRUE(PaintDocument(f.doc, image));
    EXPECT_EQ(image, MakeUniform(8, 6, RGB(1, 2, 3)));
}

TEST(ZoomChain, UseResultLeavesPrototypingsExtraRowsOut)
{
    CZoomFixture f(40, 30, false);
    CCorvalaView& view = f.View();
    f.frame->OnCmdMsg(ID_PROTOTYPING);
    ASSERT_TRUE(WaitForCommand(view));
    // Prototyping makes a result 100 rows taller than the image, here 130 rows. Use Result as
    // Image must cut it back to 30, or the image would grow with each round.
    ASSERT_EQ(view.m_bmpResult.Height(), 30 + 100);
    f.frame->OnCmdMsg(ID_EDIT_USE_RESULT);
    int w = 0, h = 0;
    view.GetImageSize(w, h);
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 30);
}

TEST(ZoomChain, CopyAndSaveAreTheSameAtEveryZoom)
{
    CZoomFixture f(40, 20, true);
    CCorvalaView& view = f.View();
    std::vector<QImage> copies;
    std::vector<QByteArray> saved;
    for (CZoom zoom : {kZoomActual, CZoom{1, 4}, CZoom{3, 1}}) {
        view.ZoomAbout(zoom, {});
        f.frame->OnCmdMsg(ID_EDIT_COPY);
        // Images of different formats may not compare equal, so every copy is brought to one
        // format before it is stored.
        copies.push_back(QApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32));
        // The zoom is part of the file name, so a save that fails cannot be hidden by the file of
        // the zoom before.
        const QString path = QString::fromStdString(TempPath("zoomed" + ZoomText(zoom) + ".bmp"));
        CModalRecorder modals([&](QDialog& dialog) {
            auto& files = dynamic_cast<QFileDialog&>(dialog);
            files.selectFile(path);
            dialog.accept();
            return files.result();
        });
        f.frame->OnCmdMsg(ID_FILE_SAVE);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        saved.push_back(file.readAll());
    }
    ASSERT_EQ(copies[0].size(), QSize(40, 20));
    // Read at (5, 3), well inside the picture, because the outermost pixels of a copy carry the
    // frame.
    EXPECT_EQ(ColourFromQRgb(copies[0].pixel(5, 3)), ResultPixel(5, 3));
    // More than the 54 header bytes, so that the comparison below cannot pass on empty files.
    EXPECT_GT(saved[0].size(), 54);
    for (std::size_t i = 1; i < copies.size(); ++i) {
        EXPECT_EQ(copies[i], copies[0]) << i;
        EXPECT_EQ(saved[i], saved[0]) << i;
    }
}

TEST(ZoomChain, ResultLabelNamesTheCommandAndItsSettings)
{
    CZoomFixture f(24, 20, false);
    CCorvalaView& view = f.View();
    EXPECT_EQ(f.frame->ResultLabelText(), "");
    f.frame->OnCmdMsg(ID_EDGE_DETECT);
    ASSERT_TRUE(WaitForCommand(view));
    EXPECT_EQ(f.frame->ResultLabelText(), "Edge Detect: Laplacian Approximation, Summation, Monochrome");
    // Only the nine mask values are set and no name is given, so the label has to recognise Sobel
    // from the coefficients.
    const float sobel[9] = {-1, -2, -1, 0, 0, 0, 1, 2, 1};
    std::copy(std::begin(sobel), std::end(sobel), view.m_settings.m_fMask);
    // These two commands only change the settings. The label takes them up with the next Edge
    // Detect, so there is no wait after them.
    f.frame->OnCmdMsg(ID_COLOUR);
    f.frame->OnCmdMsg(ID_DIFFERENCE_OR);
    f.frame->OnCmdMsg(ID_EDGE_DETECT);
    ASSERT_TRUE(WaitForCommand(view));
    EXPECT_EQ(f.frame->ResultLabelText(), "Edge Detect: Sobel, Difference-OR, Colour");
    f.frame->OnCmdMsg(ID_MEDIAN_FILTER);
    ASSERT_TRUE(WaitForCommand(view));
    // The edge settings are still in place, yet the label must not carry them over to a command
    // that does not use them.
    EXPECT_EQ(f.frame->ResultLabelText(), "Median Filter");
    f.frame->OnCmdMsg(ID_FILE_NEW);
    EXPECT_EQ(f.frame->ResultLabelText(), "");
}
