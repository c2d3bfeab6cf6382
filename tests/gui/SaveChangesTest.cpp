// Nothing lost: Exit, New, Open, the recent list and a drop ask before a modified image goes, and
// a file is read while the window keeps answering, Cancel keeping the image that was open.
#include "GuiTestSupport.h"

#include "app/SaveChangesPrompt.h"
#include "io/ImageIo.h"
#include "res/Resource.h"
#include "support/TestSupport.h"
#include "view/CorvalaView.h"

#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {
// Each test file is filled with one colour, so a single pixel tells which of them is the open
// image.
constexpr COLORREF kFirst = RGB(10, 20, 30);
constexpr COLORREF kOther = RGB(200, 100, 50);

enum class EWay { Exit, New, OpenMenu, Recent, Drop };
struct CWayCase {
    EWay eWay;
    const char* pszWay;
};

// Opens the first file, runs a command and makes its result the image: the title gets its "*".
void ModifyDocument(CFrameFixture& f, const std::string& strFirst)
{
    // A failing ASSERT_ macro leaves only this helper, not the test that called it, and it needs a
    // function that returns void.
    ASSERT_TRUE(f.frame->OpenDocumentFile(QString::fromStdString(strFirst)));
    f.frame->OnCmdMsg(ID_INVERT_COLOURS);
    // The command ends later, from the event loop, so its result can be taken over only after this
    // wait.
    ASSERT_TRUE(WaitForCommand(f.View()));
    // Running the command does not mark the document as modified; making its result the image
    // does. AnUnmodifiedImageGoesWithoutAQuestion relies on that difference.
    f.frame->OnCmdMsg(ID_EDIT_USE_RESULT);
    ASSERT_TRUE(f.doc.IsModified());
}

void Drop(CMainFrame& frame, const std::string& strPath)
{
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(strPath))});
    // The drag has to enter and be accepted before the drop, as in a real one. Both events only
    // point to data, which is enough because sendEvent returns after the event has been handled.
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&frame, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&frame, &drop);
}

// Paints the document and samples the middle, (6, 5) for a 12 x 10 picture. If painting fails the
// value is 0xFFFFFFFF, which no RGB() colour equals because their top byte is 0, so it cannot pass
// for kFirst or kOther.
COLORREF ImagePixel(const CCorvalaDoc& doc)
{
    CRaster picture;
    return PaintDocument(doc, picture) ? picture.GetPixel(picture.Width() / 2, picture.Height() / 2) : COLORREF(0xFFFFFFFF);
}
} // namespace

// Runs five ways with three answers each, 15 cases, every one with a frame and document of its
// own.
TEST(SaveChanges, EveryWayOfLosingAModifiedImageAsksFirst)
{
    InitImageIo();
    const std::string strFirst = UniformBmp("prompt-first.bmp", 12, 10, kFirst);
    const std::string strOther = UniformBmp("prompt-other.bmp", 14, 10, kOther);
    const std::vector<CWayCase> ways = {{EWay::Exit, "Exit"},     {EWay::New, "New"},   {EWay::OpenMenu, "Open"},
                                        {EWay::Recent, "Recent"}, {EWay::Drop, "Drop"}};
    const std::vector<std::pair<QMessageBox::StandardButton, const char*>> answers = {
        {QMessageBox::Save, "Save"}, {QMessageBox::Discard, "Discard"}, {QMessageBox::Cancel, "Cancel"}};
    for (const CWayCase& way : ways) {
        for (const auto& [eButton, pszButton] : answers) {
            const std::string strCase = std::string(way.pszWay) + " / " + pszButton;
            CFrameFixture f;
            // The other file first, so that it is the second recent entry.
            ASSERT_TRUE(f.frame->OpenDocumentFile(QString::fromStdString(strOther)));
            ModifyDocument(f, strFirst);
            // Taken before the way is tried, so that Cancel can be checked against the very image
            // that was at stake.
            const COLORREF crModified = ImagePixel(f.doc);
            const std::string strSaved = TempPath("prompt-saved.png");
            // All cases share this file name, so a file left by an earlier Save case would look
            // like a save made under Discard or Cancel.
            QFile::remove(QString::fromStdString(strSaved));
            std::vector<QString> prompts;
            std::vector<int> fileDialogModes;
            // One handler answers every dialog of a case. It writes to prompts and fileDialogModes
            // by reference, so both are declared before the recorder and outlive it.
            CModalRecorder modals([&](QDialog& dialog) {
                if (auto* pBox = qobject_cast<QMessageBox*>(&dialog)) {
                    prompts.push_back(pBox->text());
                    pBox->button(eButton)->click();
                    return pBox->result();
                }
                auto& files = dynamic_cast<QFileDialog&>(dialog);
                fileDialogModes.push_back(int(files.acceptMode()));
                // The same handler may meet two file dialogs: Open answered with Save first asks
                // where to save and then what to open. The accept mode tells them apart.
                files.selectFile(QString::fromStdString(files.acceptMode() == QFileDialog::AcceptSave ? strSaved
                                                                                                      : strOther));
                dialog.accept();
                return dialog.result();
            });
            switch (way.eWay) {
            case EWay::Exit: f.frame->OnCmdMsg(ID_APP_EXIT); break;
            case EWay::New: f.frame->OnCmdMsg(ID_FILE_NEW); break;
            case EWay::OpenMenu: f.frame->OnCmdMsg(ID_FILE_OPEN); break;
            case EWay::Recent: f.frame->OnCmdMsg(ID_FILE_MRU_FILE1 + 1); break;
            case EWay::Drop: Drop(*f.frame, strOther); break;
            }
            // Exactly one question, and a stop otherwise, because prompts[0] is read next.
            ASSERT_EQ(prompts.size(), 1u) << strCase;
            EXPECT_EQ(prompts[0], "Save changes to prompt-first.bmp?") << strCase;
            const bool bSaved = eButton == QMessageBox::Save;
            EXPECT_EQ(QFile::exists(QString::fromStdString(strSaved)), bSaved) << strCase;
            if (bSaved) {
                // Looks at the first dialog only, since the Open way adds a second one for the
                // file to open.
                EXPECT_EQ(fileDialogModes.front(), int(QFileDialog::AcceptSave)) << strCase;
            }
            if (eButton == QMessageBox::Cancel) {
                // Nothing happened: the modified image, its title and the window stay.
                EXPECT_TRUE(f.frame->isVisible()) << strCase;
                EXPECT_TRUE(f.doc.IsModified()) << strCase;
                EXPECT_EQ(ImagePixel(f.doc), crModified) << strCase;
                EXPECT_EQ(f.frame->windowTitle(), "prompt-first.bmp* - Corvala") << strCase;
                // For the Open way this also proves the order: the question comes before the file
                // dialog, so Cancel never shows one.
                EXPECT_EQ(fileDialogModes.size(), 0u) << strCase;
                continue;
            }
            switch (way.eWay) {
            case EWay::Exit: EXPECT_FALSE(f.frame->isVisible()) << strCase; break;
            case EWay::New: EXPECT_EQ(f.doc.GetImageHandle(), nullptr) << strCase; break;
            // Open, Recent and Drop all end with the other file as the image and a title without
            // the "*".
            default:
                EXPECT_EQ(ImagePixel(f.doc), kOther) << strCase;
                EXPECT_EQ(f.frame->windowTitle(), "prompt-other.bmp - Corvala") << strCase;
            }
        }
    }
}

// The counterpart of the test above: a command has run, but its result was not made the image, so
// New clears the document with no dialog at all.
TEST(SaveChanges, AnUnmodifiedImageGoesWithoutAQuestion)
{
    CFrameFixture f;
    ASSERT_TRUE(f.frame->OpenDocumentFile(QString::fromStdString(UniformBmp("prompt-plain.bmp", 12, 10, kFirst))));
    f.frame->OnCmdMsg(ID_INVERT_COLOURS);
    ASSERT_TRUE(WaitForCommand(f.View()));
    CModalRecorder modals;
    f.frame->OnCmdMsg(ID_FILE_NEW);
    EXPECT_TRUE(modals.classes.empty());
    EXPECT_EQ(f.doc.GetImageHandle(), nullptr);
}

TEST(SaveChanges, ClosingDuringARunAsksOnceTheRunHasStopped)
{
    CFrameFixture f;
    ModifyDocument(f, UniformBmp("prompt-run.bmp", 1200, 900, kFirst));
    std::vector<bool> runningAtPrompt;
    CModalRecorder modals([&](QDialog& dialog) {
        // Notes the state at the moment the question appears; the comparison with {false} below
        // then checks both that the run was over and that the question came once.
        runningAtPrompt.push_back(f.View().IsCommandRunning());
        qobject_cast<QMessageBox*>(&dialog)->button(QMessageBox::Cancel)->click();
        return dialog.result();
    });
    // The run counts as running until its end is taken up on this thread, so the close comes during it.
    f.View().OnRepeatLastCommand();
    ASSERT_TRUE(f.View().IsCommandRunning());
    // close() returns false when the window refuses to close. The question may come later from the
    // event loop, hence the wait that follows.
    EXPECT_FALSE(f.frame->close());
    EXPECT_TRUE(f.frame->isVisible());
    ASSERT_TRUE(WaitUntil([&] { return !runningAtPrompt.empty(); }));
    EXPECT_EQ(runningAtPrompt, std::vector<bool>{false});
    // Cancel: the window stays with its image.
    EXPECT_TRUE(f.frame->isVisible());
    EXPECT_TRUE(f.doc.IsModified());
}

TEST(OpenThroughWorker, TheWindowAnswersWhileAFileIsReadAndCancelKeepsTheOpenImage)
{
    const std::string strFirst = UniformBmp("read-first.bmp", 12, 10, kFirst);
    const std::string strSlow = UniformBmp("read-slow.bmp", 14, 10, kOther);
    struct CWay {
        const char* pszWay;
        std::function<void(CMainFrame&)> cancel;
    };
    const std::vector<CWay> ways = {
        {"Escape", [](CMainFrame& frame) { QTest::keyClick(&frame, Qt::Key_Escape); }},
        {"the Cancel button",
         [](CMainFrame& frame) {
             // It appears once the read has taken a while.
             ASSERT_TRUE(WaitUntil([&] { return frame.CancelButton()->isVisible(); }));
             frame.CancelButton()->click();
         }},
    };
    for (const CWay& way : ways) {
        CFrameFixture f;
        ASSERT_TRUE(f.frame->OpenDocumentFile(QString::fromStdString(strFirst)));
        f.frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(f.frame.get()));
        // The reader holds its own share of both flags, because a cancelled read can still be
        // spinning on them while the test goes on. pEntered tells that the read has begun, pGate
        // holds it until the test lets it finish.
        auto pGate = std::make_shared<std::atomic<bool>>(false);
        auto pEntered = std::make_shared<std::atomic<bool>>(false);
        f.frame->SetDocumentReader([pGate, pEntered](CCorvalaDoc& doc, const std::string& strPath) {
            pEntered->store(true);
            while (!pGate->load())
                std::this_thread::yield();
            return doc.OnOpenDocument(strPath);
        });
        bool bAnswered = false;
        bool bBlocked = false;
        // Set up before the opening, since OpenDocumentFile returns only when the opening is over.
        // The timer fires in the event loop that runs meanwhile, which is the one place to cancel
        // from.
        QTimer::singleShot(0, f.frame.get(), [&] {
            // The event loop runs while the file is read: this timer fired, the view paints.
            ASSERT_TRUE(WaitUntil([&] { return pEntered->load(); }));
            bAnswered = f.frame->IsOpeningFile();
            f.View().repaint();
            // Commands that change the document wait.
            bBlocked = !f.frame->OnCmdMsg(ID_EDIT_UNDO) && !f.frame->OnCmdMsg(ID_INVERT_COLOURS);
            f.frame->activateWindow();
            way.cancel(*f.frame);
        });
        // A cancelled opening returns false. The checks below run while the reader is still held
        // at the gate, so they show that Cancel does not wait for the read to end.
        EXPECT_FALSE(f.frame->OpenDocumentFile(QString::fromStdString(strSlow))) << way.pszWay;
        EXPECT_TRUE(bAnswered) << way.pszWay;
        EXPECT_TRUE(bBlocked) << way.pszWay;
        EXPECT_FALSE(f.frame->IsOpeningFile());
        EXPECT_EQ(ImagePixel(f.doc), kFirst) << way.pszWay;
        EXPECT_EQ(f.frame->windowTitle(), "read-first.bmp - Corvala") << way.pszWay;
        EXPECT_EQ(f.frame->StatusPaneText(0), "Cancelled.") << way.pszWay;
        EXPECT_FALSE(f.frame->CancelButton()->isVisible());
        // The read left behind ends on its own; the next opening works.
        pGate->store(true);
        // An empty function takes the gated reader away, so the next opening reads the file in the
        // ordinary way.
        f.frame->SetDocumentReader({});
        EXPECT_TRUE(f.frame->OpenDocumentFile(QString::fromStdString(strSlow))) << way.pszWay;
        EXPECT_EQ(ImagePixel(f.doc), kOther) << way.pszWay;
    }
}

TEST(OpenThroughWorker, AFileThatFailsShowsItsMessageOnTheWindowsThread)
{
    CFrameFixture f;
    const std::string strBad = TempPath("read-bad.bmp");
    {
        // The inner block closes the file, and so writes it out, before the frame reads it.
        QFile file(QString::fromStdString(strBad));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Begins with the two letters of a bitmap, but no valid header follows, so the file exists
        // and opens yet cannot be read as an image.
        file.write("BMnot really a bitmap");
    }
    CMessageBoxRecorder messages;
    // True even though no image was loaded, unlike the false of a cancelled opening. The failure
    // shows in the one message and the null image handle.
    EXPECT_TRUE(f.frame->OpenDocumentFile(QString::fromStdString(strBad)));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_FALSE(messages.messages[0].strText.empty());
    EXPECT_EQ(f.doc.GetImageHandle(), nullptr);
}
