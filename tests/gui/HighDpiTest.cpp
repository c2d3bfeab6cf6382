// The view on a display scaled by 2: at 100 % one image pixel is one device pixel, and the readout
// and the result's place follow device pixels.
#include "GuiTestSupport.h"

#include "platform/qt/RasterImage.h"
#include "support/TestSupport.h"
#include "view/CorvalaView.h"

#include <QApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {
// Before the application exists: every test of this program runs on a display scaled by 2.
const bool g_bScaled = qputenv("QT_SCALE_FACTOR", "2");

COLORREF ImagePixel(int x, int y) { return RGB(x * 5, y * 10, 77); }
} // namespace

TEST(HighDpi, AtActualSizeOneImagePixelIsOneDevicePixel)
{
    ASSERT_TRUE(g_bScaled);
    CFrameFixture f;
    const std::string path = TempPath("hidpi.bmp");
    WriteBmp24(path, 40, 20, [](int x, int y) { return ImagePixel(x, y); });
    ASSERT_TRUE(f.frame->OpenDocumentFile(QString::fromStdString(path)));
    CCorvalaView& view = f.View();
    ASSERT_EQ(view.devicePixelRatioF(), 2.0);
    view.m_bmpResult = MakeUniform(40, 20, RGB(1, 2, 3));
    view.ResultChanged();
    view.OnActualSize();

    const QImage shown = view.grab().toImage();
    ASSERT_EQ(shown.devicePixelRatio(), 2.0);
    for (auto [x, y] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{0, 1}, std::pair{17, 9}, std::pair{39, 19}})
        EXPECT_EQ(ColourFromQRgb(shown.pixel(x, y)), ImagePixel(x, y)) << x << "," << y;
    // The result starts at device pixel 40, logical 20.
    EXPECT_EQ(view.ResultOrigin(), QPoint(20, 0));
    EXPECT_EQ(ColourFromQRgb(shown.pixel(40, 0)), RGB(1, 2, 3));
    EXPECT_EQ(ColourFromQRgb(shown.pixel(39, 0)), ImagePixel(39, 0));

    const QPointF at(10.25, 5.25);
    QMouseEvent move(QEvent::MouseMove, at, view.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &move);
    EXPECT_EQ(f.frame->StatusPaneText(0), "X=20,Y=10 ; image 100,100,77 ; result 1,2,3");
}
