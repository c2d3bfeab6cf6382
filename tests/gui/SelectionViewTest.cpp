// The selection in the window: dragging, the status text, Esc and a click clearing it, the click's
// pixel for region growing, and Crop to Selection as one undoable step that the CLI's crop repeats.
#include "GuiTestSupport.h"

#include "platform/qt/RasterImage.h"
#include "res/Resource.h"
#include "view/CorvalaView.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

namespace {
COLORREF ImagePixel(int x, int y) { return RGB(x * 5, y * 10, 77); }

struct CSelectionFixture : CFrameFixture {
    std::string strPath;
    CSelectionFixture()
    {
        frame->resize(900, 700);
        strPath = TempPath("selection.bmp");
        WriteBmp24(strPath, 40, 20, ImagePixel);
        EXPECT_TRUE(frame->OpenDocumentFile(QString::fromStdString(strPath)));
        View().ZoomAbout({2, 1}, {});
        QApplication::processEvents();
    }
    void Mouse(QEvent::Type type, QPointF at, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, at, View().mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          buttons, Qt::NoModifier);
        QApplication::sendEvent(&View(), &event);
    }
    void Drag(QPointF from, QPointF to)
    {
        Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
        Mouse(QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
        Mouse(QEvent::MouseMove, to, Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
    }
    bool Enabled(int nId) const
    {
        frame->UpdateCommandUI();
        return frame->MenuActionsOf(nId).value(0) && frame->MenuActionsOf(nId).value(0)->isEnabled();
    }
};
} // namespace

TEST(SelectionView, ADragSelectsInImagePixelsAndEscOrAClickClearsIt)
{
    CSelectionFixture f;
    CCorvalaView& view = f.View();
    EXPECT_FALSE(f.Enabled(ID_IMAGE_CROP_TO_SELECTION));
    f.Drag({10.5, 4.5}, {31.5, 15.5}); // pixels (5, 2) to (15, 7) at 200 %
    ASSERT_TRUE(view.Selection());
    EXPECT_EQ(*view.Selection(), (CCropRect{5, 2, 11, 6}));
    EXPECT_EQ(f.frame->StatusPaneText(0).toStdString(), "Selection x=5, y=2, w=11, h=6");
    EXPECT_TRUE(f.Enabled(ID_IMAGE_CROP_TO_SELECTION));
    // Past the picture's edge the rectangle ends there.
    f.Drag({60.5, 20.5}, {900, 900});
    EXPECT_EQ(*view.Selection(), (CCropRect{30, 10, 10, 10}));

    f.frame->activateWindow();
    view.setFocus();
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_FALSE(view.Selection());

    // A click clears it too, and still remembers its pixel for region growing.
    f.Drag({10.5, 4.5}, {31.5, 15.5});
    ASSERT_TRUE(view.Selection());
    f.Mouse(QEvent::MouseButtonPress, {21, 9}, Qt::LeftButton);
    f.Mouse(QEvent::MouseMove, {22, 10}, Qt::LeftButton); // a wobble, not a drag
    f.Mouse(QEvent::MouseButtonRelease, {22, 10}, Qt::NoButton);
    EXPECT_FALSE(view.Selection());
    ASSERT_TRUE(view.LastClickedPixel());
    EXPECT_EQ(*view.LastClickedPixel(), QPoint(10, 4));
}

TEST(SelectionView, CropToSelectionIsOneUndoableStepThatTheCliRepeats)
{
    CSelectionFixture f;
    CCorvalaView& view = f.View();
    f.Drag({10.5, 4.5}, {31.5, 15.5});
    f.frame->OnCmdMsg(ID_IMAGE_CROP_TO_SELECTION);
    int w = 0, h = 0;
    view.GetImageSize(w, h);
    EXPECT_EQ(w, 11);
    EXPECT_EQ(h, 6);
    EXPECT_FALSE(view.Selection());
    EXPECT_TRUE(f.doc.IsModified());
    // A step of the History; its recipe names the crop, which a replay refuses rather than leaves out.
    ASSERT_EQ(view.History().size(), 1u);
    EXPECT_EQ(view.History().back().strLabel, "Crop to Selection 5,2,11,6");
    ASSERT_EQ(view.ImageRecipe().steps.size(), 1u);
    EXPECT_EQ(view.ImageRecipe().steps[0], (CRecipeStep{"crop", {{"rect", "5,2,11,6"}}}));

    // Then a command: the same picture as the CLI's crop, then run.
    f.frame->OnCmdMsg(ID_INVERT_COLOURS);
    ASSERT_TRUE(WaitForCommand(view));
    ASSERT_EQ(view.m_bmpResult.Width(), 11);
    const QString cropped = QString::fromStdString(TempPath("cropped.bmp"));
    const QString inverted = QString::fromStdString(TempPath("cropped-inverted.bmp"));
    ASSERT_EQ(QProcess::execute(CORVALA_CLI_PATH, {"crop", "5,2,11,6", QString::fromStdString(f.strPath), cropped}), 0);
    ASSERT_EQ(QProcess::execute(CORVALA_CLI_PATH, {"run", "invert", cropped, inverted}), 0);
    const QImage cli(inverted);
    ASSERT_EQ(cli.size(), QSize(11, 6));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 11; ++x)
            ASSERT_EQ(ColourFromQRgb(cli.pixel(x, y)), view.m_bmpResult.GetPixel(x, y)) << x << "," << y;

    f.frame->OnCmdMsg(ID_EDIT_UNDO);
    view.GetImageSize(w, h);
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 20);
    f.frame->OnCmdMsg(ID_EDIT_REDO);
    view.GetImageSize(w, h);
    EXPECT_EQ(w, 11);
}
