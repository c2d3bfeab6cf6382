// The desktop services: message boxes, modal runs under the wait cursor, raster conversion, the
// recent-file list and the splash window.
#include "GuiTestSupport.h"

#include "app/Splasher.h"
#include "platform/MessageBox.h"
#include "platform/qt/ModalRun.h"
#include "platform/qt/QtMessageBox.h"
#include "platform/qt/RasterImage.h"
#include "platform/qt/SettingsFile.h"
#include "platform/qt/UserSettings.h"
#include "platform/qt/WaitCursor.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScreen>
#include <QSettings>

#include <gtest/gtest.h>

// Exercises the layer between the program's own types and Qt, one service to a test. Each test
// calls EnsureApplication first, because widgets, cursors and screens need a running QApplication.
// Tests that open dialogs install a function with SetModalHook that answers in the user's place.
// That hook is global and captures locals by reference, so it is cleared before the test ends;
// left in place, it would be called later with dead references.
TEST(PlatformQt, RasterAndImageConvertExactly)
{
    EnsureApplication();
    EXPECT_EQ(QRgbFromColour(RGB(255, 0, 0)), 0xFFFF0000u);
    EXPECT_EQ(QRgbFromColour(RGB(1, 2, 3)), 0xFF010203u);
    // The alpha byte, 0x80, is dropped on the way back, as a colour has no place for it.
    EXPECT_EQ(ColourFromQRgb(0x80102030u), RGB(0x10, 0x20, 0x30));
    for (QSize size : {QSize(1, 1), QSize(3, 1), QSize(1, 3), QSize(17, 9)}) {
        CRaster raster;
        ASSERT_TRUE(raster.Create(size.width(), size.height()));
        // The factors keep each channel within a byte at the largest size, 17 x 9: 16 * 13 = 208,
        // 8 * 29 = 232 and 16 * 8 + 7 = 135.
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                raster.SetPixel(x, y, RGB(x * 13, y * 29, x * y + 7));
        const QImage image = RasterToImage(raster);
        ASSERT_EQ(image.size(), size);
        // Compared directly, because the round trip below would also succeed if both directions
        // turned the picture upside down.
        EXPECT_EQ(image.pixel(size.width() - 1, size.height() - 1),
                  QRgbFromColour(raster.GetPixel(size.width() - 1, size.height() - 1)));
        EXPECT_EQ(ImageToRaster(image), raster) << size.width() << "x" << size.height();
    }
    const CRaster tall = MakeUniform(4, 10, RGB(9, 9, 9));
    // The second argument limits the rows: 6 of the 10 are converted.
    EXPECT_EQ(RasterToImage(tall, 6).size(), QSize(4, 6));
    EXPECT_TRUE(RasterToImage(CRaster()).isNull());
}

TEST(PlatformQt, MessageBoxesShowTheirIconTextAndOwner)
{
    EnsureApplication();
    InstallQtMessageBoxHandler();
    // Holds copies of what the hook saw, since the checks run after the boxes are gone.
    struct Seen {
        QMessageBox::Icon icon;
        QString text, title;
        QWidget* pParent;
    };
    std::vector<Seen> seen;
    SetModalHook([&](QDialog& dialog) {
        auto& box = dynamic_cast<QMessageBox&>(dialog);
        seen.push_back({box.icon(), box.text(), box.windowTitle(), box.parentWidget()});
        // The hook answers with Qt's button value, and ShowMessageBox turns it into IDOK for its
        // caller.
        return int(QMessageBox::Ok);
    });
    EXPECT_EQ(ShowMessageBox("careful", "Error-Corvala", MB_OK | MB_ICONWARNING), IDOK);
    ShowMessageBox("note", "Corvala-Information", MB_ICONINFORMATION);
    ShowMessageBox("stop", "Corvala", MB_OK | MB_ICONSTOP);
    QWidget owner;
    {
        // Boxes get this parent only while the scope object lives; the box after the block has
        // none again.
        CMessageBoxOwner scope(&owner);
        ShowMessageBox("owned", "Image size and type", MB_ICONINFORMATION);
    }
    ShowMessageBox("plain", "Corvala", MB_OK);
    SetModalHook({});
    // The handler is global like the hook, so both are taken out before the results are checked.
    SetMessageBoxHandler({});

    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0].icon, QMessageBox::Warning);
    EXPECT_EQ(seen[0].text, "careful");
    EXPECT_EQ(seen[0].title, "Error-Corvala");
    EXPECT_EQ(seen[0].pParent, nullptr);
    EXPECT_EQ(seen[1].icon, QMessageBox::Information);
    EXPECT_EQ(seen[2].icon, QMessageBox::Critical);
    EXPECT_EQ(seen[3].pParent, &owner);
    EXPECT_EQ(seen[4].icon, QMessageBox::NoIcon);
    EXPECT_EQ(seen[4].pParent, nullptr);
}

TEST(PlatformQt, ModalWindowsShowTheArrowUnderAWaitCursor)
{
    EnsureApplication();
    std::vector<int> shapes;
    SetModalHook([&](QDialog&) {
        // Notes the cursor as it is while the dialog runs; -1 stands for no override cursor.
        shapes.push_back(QApplication::overrideCursor() ? int(QApplication::overrideCursor()->shape()) : -1);
        return int(QDialog::Rejected);
    });
    QDialog dialog;
    RunModal(dialog);
    {
        CWaitCursor wait;
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        RunModal(dialog);
        // The arrow lasts only as long as the dialog: afterwards the wait cursor is back, and it
        // goes when its scope ends.
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    SetModalHook({});
    EXPECT_EQ(shapes, (std::vector<int>{-1, int(Qt::ArrowCursor)}));
}

TEST(PlatformQt, RecentFileListKeepsFourNewestFirst)
{
    EnsureApplication();
    // The list is read from the stored settings, so entries left by an earlier run have to go
    // first.
    OpenUserSettings()->remove("Recent File List");
    {
        CRecentFileList list;
        EXPECT_TRUE(list.Entries().isEmpty());
        // After five names the list is e, d, c, b, with a dropped. Adding c again moves it to the
        // front instead of listing it twice, which gives c, e, d, b.
        for (const char* name : {"/a.bmp", "/b.bmp", "/c.bmp", "/d.bmp", "/e.bmp", "/c.bmp"})
            list.Add(name);
        EXPECT_EQ(list.Entries(), (QStringList{"/c.bmp", "/e.bmp", "/d.bmp", "/b.bmp"}));
        list.Remove("/d.bmp");
    }
    // Kept in the per-user settings for the next start.
    EXPECT_EQ(CRecentFileList().Entries(), (QStringList{"/c.bmp", "/e.bmp", "/b.bmp"}));
    // Index 0 is shown as 1, with & before the digit as its access key. The & in the path is
    // doubled, since a menu would take a single one for another access key.
    EXPECT_EQ(RecentFileMenuText(0, "/x/a&b.bmp"), "&1 /x/a&&b.bmp");
}

TEST(PlatformQt, SplashIsBorderlessCentredDraggableAndClosesOnlyWhenAllowed)
{
    EnsureApplication();
    CSplashThread splash;
    splash.SetSplashBitmap(165);
    ASSERT_TRUE(splash.InitInstance());
    CSplashWnd& wnd = splash.m_wndSplash;
    EXPECT_EQ(QSize(wnd.m_nWidth, wnd.m_nHeight), QSize(560, 341));
    EXPECT_EQ(wnd.size(), QSize(560, 341));
    EXPECT_TRUE(wnd.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(wnd.windowType(), Qt::SplashScreen);
    EXPECT_EQ(wnd.geometry().center(), QGuiApplication::primaryScreen()->geometry().center());
    EXPECT_TRUE(wnd.isVisible());
    splash.Run(30);

    const QPoint before = wnd.pos();
    // The global point is worked out from the window's position at the time of sending, so local
    // points count from wherever the window has moved to.
    auto send = [&](QEvent::Type type, QPoint local, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(local), QPointF(wnd.mapToGlobal(local)), Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(&wnd, &event);
    };
    send(QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton);
    send(QEvent::MouseMove, {40, 30}, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {40, 30}, Qt::NoButton);
    // The drag went from (10, 10) to (40, 30), so the window moves by 30 and 20.
    EXPECT_EQ(wnd.pos(), before + QPoint(30, 20));

    // close() returns false when the window refuses the close event; only CloseSplash takes it
    // down.
    EXPECT_FALSE(wnd.close());
    EXPECT_TRUE(wnd.isVisible());
    splash.CloseSplash();
    EXPECT_FALSE(wnd.isVisible());
}
