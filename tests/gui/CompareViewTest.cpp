// The compare views in the window: what each shows where on screen, Space, the divider, the
// difference's scale in the readout, the corner hint, View > Zoom to..., and the result label's tooltip.
#include "GuiTestSupport.h"

#include "app/StatusPane.h"
#include "platform/qt/RasterImage.h"
#include "res/Resource.h"
#include "view/CompareModes.h"
#include "view/CorvalaView.h"

#include <QApplication>
#include <QInputDialog>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

namespace {
// In a 40 x 20 picture red reaches 195 and green 190, so no channel overflows and each colour
// tells its column and row.
COLORREF ImagePixel(int x, int y) { return RGB(x * 5, y * 10, 77); }
// Blue is the row here, at most 19 in a 40 x 20 picture, while the image's blue is 77. The two
// pictures therefore share no colour, and one matching pixel proves which of them is shown.
COLORREF ResultPixel(int x, int y) { return RGB(255 - x, 0, y); }

// Opens a w x h image and fills a result of the same size. It ends at 100 % so that, unscrolled on
// an unscaled display, view position (x, y) is image pixel (x, y).
struct CCompareFixture : CFrameFixture {
    CCompareFixture(int w, int h)
    {
        frame->resize(900, 700);
        const std::string path = TempPath("compare" + std::to_string(w) + ".bmp");
        WriteBmp24(path, w, h, [](int x, int y) { return ImagePixel(x, y); });
        EXPECT_TRUE(frame->OpenDocumentFile(QString::fromStdString(path)));
        CRaster& result = View().m_bmpResult;
        result.Create(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                result.SetPixel(x, y, ResultPixel(x, y));
        // The pixels went straight into the view's raster, so the view must be told before it is
        // drawn or measured.
        View().ResultChanged("test");
        View().ZoomAbout(kZoomActual, {});
        QApplication::processEvents();
    }
    // Renders the view afresh on every call, so a check sees the state left by the step before it
    // without waiting for a repaint.
    COLORREF Shown(int x, int y) { return ColourFromQRgb(View().grab().toImage().pixel(x, y)); }
    void Mouse(QEvent::Type type, QPointF at, Qt::MouseButton button = Qt::LeftButton)
    {
        // A move names no button of its own but reports `button` as held, so by default it is a
        // drag even without a press before it. A release names its button and reports none held.
        QMouseEvent event(type, at, View().mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : button,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button), Qt::NoModifier);
        // Delivered synchronously: the view has handled the event when Mouse returns, and the
        // checks can follow directly.
        QApplication::sendEvent(&View(), &event);
    }
};
} // namespace

TEST(CompareView, ToggleShowsOnePictureInTheImagesPlaceAndSpaceFlipsIt)
{
    CCompareFixture f(40, 20);
    CCorvalaView& view = f.View();
    // Beside the 40 columns of the image the result starts at x = 40, so x = 45 is its column 5.
    EXPECT_EQ(f.Shown(45, 5), ResultPixel(5, 5)); // side by side first
    f.frame->OnCmdMsg(ID_VIEW_COMPARE_TOGGLE);
    EXPECT_EQ(view.Layout().ePlacement, EPlacement::ImageOnly);
    EXPECT_EQ(f.Shown(5, 5), ResultPixel(5, 5));
    EXPECT_EQ(f.Shown(39, 19), ResultPixel(39, 19));
    QTest::keyClick(&view, Qt::Key_Space);
    EXPECT_EQ(f.Shown(5, 5), ImagePixel(5, 5));
    QTest::keyClick(&view, Qt::Key_Space);
    EXPECT_EQ(f.Shown(5, 5), ResultPixel(5, 5));
    // At another zoom the same place: 300 % shows pixel (5, 5) at (15..17, 15..17).
    view.ZoomAbout({3, 1}, {});
    EXPECT_EQ(f.Shown(17, 17), ResultPixel(5, 5));
    f.frame->UpdateCommandUI();
    EXPECT_TRUE(f.frame->MenuActionsOf(ID_VIEW_COMPARE_TOGGLE).value(0)->isChecked());
    f.frame->OnCmdMsg(ID_VIEW_COMPARE_SIDE_BY_SIDE);
    EXPECT_EQ(view.Layout().ePlacement, EPlacement::Beside);
}

TEST(CompareView, SplitShowsTheImageLeftOfTheDividerAndDraggingMovesIt)
{
    CCompareFixture f(40, 20);
    CCorvalaView& view = f.View();
    f.frame->OnCmdMsg(ID_VIEW_COMPARE_SPLIT);
    // The divider starts in the middle: 40 / 2 = 20. Columns 10 and 30 below lie on either side of
    // it.
    EXPECT_EQ(view.Compare().nSplitX, 20);
    EXPECT_EQ(f.Shown(10, 5), ImagePixel(10, 5));
    EXPECT_EQ(f.Shown(30, 5), ResultPixel(30, 5));
    // The divider is picked up where it is drawn and follows the pointer in image columns.
    f.Mouse(QEvent::MouseButtonPress, {20, 5});
    f.Mouse(QEvent::MouseMove, {8.5, 5});
    f.Mouse(QEvent::MouseButtonRelease, {8.5, 5});
    // 8.5 lies inside column 8, so the fraction is dropped, not rounded up to 9.
    EXPECT_EQ(view.Compare().nSplitX, 8);
    EXPECT_EQ(f.Shown(5, 5), ImagePixel(5, 5));
    EXPECT_EQ(f.Shown(12, 5), ResultPixel(12, 5));
    // Dragging did not take the pixel for region growing; a click away from the divider does.
    view.SetSplitColumn(30);
    // Column 5 is 25 columns from the divider at 30, too far to pick it up, so press and release
    // count as a click on the pixel.
    f.Mouse(QEvent::MouseButtonPress, {5, 6});
    f.Mouse(QEvent::MouseButtonRelease, {5, 6});
    ASSERT_TRUE(view.LastClickedPixel());
    EXPECT_EQ(*view.LastClickedPixel(), QPoint(5, 6));
    // A column beyond the picture is clamped to its width. 40 is one past the last column, 39,
    // which leaves the whole picture to the image.
    view.SetSplitColumn(1000);
    EXPECT_EQ(view.Compare().nSplitX, 40);
}

TEST(CompareView, DifferenceShowsTheScaledDifferenceAndItsScale)
{
    CCompareFixture f(40, 20);
    CCorvalaView& view = f.View();
    f.frame->OnCmdMsg(ID_VIEW_COMPARE_DIFFERENCE);
    // The largest difference: red |0 - 255| at x = 0.
    EXPECT_EQ(view.DifferenceLargest(), 255);
    // With a largest difference of 255 the scale is 1, so the plain channel differences are
    // expected. At (3, 7) the image is 15,70,77 and the result 252,0,7, which gives 237,70,70.
    auto expected = [](int x, int y) {
        const COLORREF a = ImagePixel(x, y), b = ResultPixel(x, y);
        return RGB(std::abs(int(GetRValue(a)) - int(GetRValue(b))), std::abs(int(GetGValue(a)) - int(GetGValue(b))),
                   std::abs(int(GetBValue(a)) - int(GetBValue(b))));
    };
    EXPECT_EQ(f.Shown(3, 7), expected(3, 7));
    EXPECT_EQ(f.Shown(39, 19), expected(39, 19));
    f.Mouse(QEvent::MouseMove, {3, 7});
    const std::string readout = f.frame->StatusPaneText(0).toStdString();
    // rfind with position 0 matches only at the start of the text, so this tests a prefix.
    EXPECT_EQ(readout.rfind("X=3,Y=7 ; image", 0), 0u) << readout;
    EXPECT_NE(readout.find("white = 255"), std::string::npos) << readout;
}

TEST(CompareView, TheCornerSaysWhereAResultOutOfSightIs)
{
    // At 300 % this picture is 1800 x 900, larger than the 900 x 700 frame, so with both scroll
    // bars at 0 the result is out of sight.
    CCompareFixture f(600, 300);
    CCorvalaView& view = f.View();
    f.frame->show();
    view.ZoomAbout({3, 1}, {});
    // Pending layout and scroll range changes are handled first, so that the scroll positions set
    // next are not overtaken by them.
    QApplication::processEvents();
    f.frame->ViewScrollArea()->horizontalScrollBar()->setValue(0);
    f.frame->ViewScrollArea()->verticalScrollBar()->setValue(0);
    QApplication::processEvents();
    const std::string hint = view.ResultHintText();
    EXPECT_EQ(hint.rfind("result \u2193 below", 0), 0u) << hint;
    EXPECT_NE(hint.find("Ctrl+0"), std::string::npos);
    // The shortcut named in the hint must bring the result into sight, which empties the hint.
    QTest::keyClick(f.frame.get(), Qt::Key_0, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(view.ResultHintText(), "");
}

TEST(CompareView, ZoomToTakesATypedPercentage)
{
    CCompareFixture f(40, 20);
    CCorvalaView& view = f.View();
    QString typed = "250 %";
    // The answer holds `typed` by reference, so assigning it later changes what the second dialog
    // receives. Any dialog other than a QInputDialog makes the cast throw.
    CModalRecorder modals([&typed](QDialog& dialog) {
        auto& input = dynamic_cast<QInputDialog&>(dialog);
        EXPECT_EQ(input.textValue(), "100 %"); // the zoom it has
        input.setTextValue(typed);
        input.accept();
        return int(QDialog::Accepted);
    });
    f.frame->OnCmdMsg(ID_VIEW_ZOOM_TO);
    // 250 / 100 is kept as the reduced fraction 5/2.
    EXPECT_EQ(view.Zoom(), (CZoom{5, 2}));
    EXPECT_EQ(f.frame->ZoomText(), "250 %");
    typed = "nonsense";
    // A wrong text keeps the zoom and says what is wanted.
    view.ZoomAbout(kZoomActual, {});
    // The zoom went back to 100 % first because the same answer runs again and expects that text
    // in the field.
    f.frame->OnCmdMsg(ID_VIEW_ZOOM_TO);
    EXPECT_EQ(view.Zoom(), kZoomActual);
    EXPECT_NE(f.frame->StatusPaneText(0).indexOf("percentage"), -1);
}

TEST(CompareView, ACutResultLabelShowsWholeAsATooltip)
{
    CCompareFixture f(40, 20);
    // Finds a pane by its complete text, or gives null. A label that is cut on screen is still
    // found, since Text() keeps the whole string.
    auto paneShowing = [&f](const QString& text) -> CStatusPane* {
        for (CStatusPane* pPane : f.frame->findChildren<CStatusPane*>())
            if (pPane->Text() == text)
                return pPane;
        return nullptr;
    };
    f.View().ResultChanged("Edge Detect: Sobel");
    CStatusPane* pPane = paneShowing("Edge Detect: Sobel");
    ASSERT_NE(pPane, nullptr);
    EXPECT_EQ(pPane->toolTip(), ""); // whole already
    const std::string strLong = "Genetic: population 40, generations 30, crossover 60 %, mutation 5 %, threshold 40, "
                                "random seed 123456, mask Sobel, formula Summation, output Monochrome";
    f.View().ResultChanged(strLong);
    // Searched anew by the long text, which also proves that the label followed the second
    // ResultChanged.
    pPane = paneShowing(QString::fromStdString(strLong));
    ASSERT_NE(pPane, nullptr);
    EXPECT_EQ(pPane->toolTip().toStdString(), strLong);
}
