// Images in other formats in the window: opened by drop, shown in Properties with their real type,
// and saved by Save Result As / Save Image As in the format the name or the filter picks.
#include "GuiTestSupport.h"

#include "io/ImageIo.h"
#include "res/Resource.h"
#include "support/TestSupport.h"
#include "view/CorvalaView.h"

#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

namespace {
// A 6 x 4 PNG written by Qt; its path.
std::string WritePng(const std::string& strName)
{
    QImage image(6, 4, QImage::Format_RGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            image.setPixel(x, y, qRgb(40 * x, 60 * y, 100));
    const std::string path = TempPath(strName);
    EXPECT_TRUE(image.save(QString::fromStdString(path), "png"));
    return path;
}

// Answers the save dialog with the name and, when given, the filter.
CModalRecorder::Answer SaveDialogAnswer(const std::string& strPath, const QString& strFilter = {})
{
    return [strPath, strFilter](QDialog& dialog) {
        auto& files = dynamic_cast<QFileDialog&>(dialog);
        EXPECT_EQ(files.acceptMode(), QFileDialog::AcceptSave);
        if (!strFilter.isEmpty()) {
            // As a user's pick in the file-type box arrives.
            files.selectNameFilter(strFilter);
            emit files.filterSelected(strFilter);
        }
        files.selectFile(QString::fromStdString(strPath));
        dialog.accept();
        return files.result();
    };
}

QByteArray Head(const std::string& strPath, int nBytes)
{
    QFile file(QString::fromStdString(strPath));
    return file.open(QIODevice::ReadOnly) ? file.read(nBytes) : QByteArray();
}
} // namespace

TEST(SaveAs, DroppedPngOpensAndPropertiesNamesItsType)
{
    InitImageIo();
    CFrameFixture f;
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(WritePng("dropped.png")))});
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f.frame.get(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f.frame.get(), &drop);
    EXPECT_EQ(f.frame->windowTitle(), "dropped.png - Corvala");
    EXPECT_TRUE(f.frame->RecentFiles().Entries().constFirst().endsWith("dropped.png"));

    CMessageBoxRecorder messages;
    f.frame->OnCmdMsg(ID_PROPERTIES);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].strText, "6 x 4 pixels\nType PNG\nTotal Pixels=24");
}

TEST(SaveAs, ResultAndImageGoInTheFormatTheNameOrFilterPicks)
{
    InitImageIo();
    CFrameFixture f;
    ASSERT_TRUE(f.frame->OpenDocumentFile(QString::fromStdString(WritePng("source.png"))));
    f.frame->OnCmdMsg(ID_INVERT_COLOURS);
    ASSERT_TRUE(WaitForCommand(f.View()));

    struct CCase {
        int nCommand;
        const char* pszName; // as typed
        QString strFilter;
        const char* pszWritten; // the file that must appear, nullptr for a refusal
        QByteArray signature;
    } cases[] = {
        {ID_FILE_SAVE_AS, "result.png", {}, "result.png", "\x89PNG"},
        {ID_FILE_SAVE_AS, "typed", "JPEG image (*.jpg *.jpeg)", "typed.jpg", "\xFF\xD8\xFF"},
        {ID_FILE_SAVE_AS, "result.tif", "PNG image (*.png)", "result.tif", QByteArray("II*\0", 4)},
        {ID_FILE_SAVE_IMAGE_AS, "image.webp", {}, "image.webp", "RIFF"},
        {ID_FILE_SAVE_AS, "result.gif", {}, nullptr, {}},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.pszName);
        CMessageBoxRecorder messages;
        {
            CModalRecorder modals(SaveDialogAnswer(TempPath(c.pszName), c.strFilter));
            f.frame->OnCmdMsg(c.nCommand);
        }
        if (!c.pszWritten) {
            ASSERT_EQ(messages.messages.size(), 1u);
            EXPECT_EQ(messages.messages[0].strText, "Cannot save as .gif: use .bmp, .png, .tif, .jpg or .webp.");
            EXPECT_FALSE(QFile::exists(QString::fromStdString(TempPath(c.pszName))));
            continue;
        }
        EXPECT_TRUE(messages.messages.empty()) << messages.messages[0].strText;
        const std::string written = TempPath(c.pszWritten);
        EXPECT_EQ(Head(written, int(c.signature.size())), c.signature);
        const QImage back(QString::fromStdString(written));
        ASSERT_EQ(back.size(), QSize(6, 4));
        // The result as the view holds it, or the image as it was read.
        const COLORREF expected =
            c.nCommand == ID_FILE_SAVE_AS ? f.View().m_bmpResult.GetPixel(2, 2) : RGB(80, 120, 100);
        if (std::string(c.pszWritten) != "typed.jpg") {
            EXPECT_EQ(back.pixel(2, 2), qRgb(GetRValue(expected), GetGValue(expected), GetBValue(expected)));
        }
    }
}
