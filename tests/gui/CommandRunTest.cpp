// Image commands run from the frame: the wait cursor, the progress control of the rows that create
// one, the dialogs of genetic optimisation and region growing, the border and "Ready".
#include "GuiTestSupport.h"

#include "command/CommandTable.h"
#include "command/ProcessingFrame.h"
#include "genetic/GeneticDlg.h"
#include "res/Resource.h"
#include "segmentation/RegionDlg.h"
#include "support/TestSupport.h"
#include "view/CorvalaView.h"

#include <QApplication>
#include <QLineEdit>
#include <QProgressBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {
// The cursor shape on top of the application's override stack, -1 for none.
int OverrideShape() { return QApplication::overrideCursor() ? int(QApplication::overrideCursor()->shape()) : -1; }

// Records the view's cursor each time a progress bar is shown.
class CProgressWatcher : public QObject {
public:
    explicit CProgressWatcher(const QWidget& view) : m_view(view) { qApp->installEventFilter(this); }
    ~CProgressWatcher() override { qApp->removeEventFilter(this); }
    std::vector<int> cursors;

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::Show && qobject_cast<QProgressBar*>(pWatched))
            cursors.push_back(int(m_view.cursor().shape()));
        return false;
    }

private:
    const QWidget& m_view;
};

std::string PatternBmp()
{
    const std::string path = TempPath("pattern.bmp");
    WriteBmp24(path, 24, 20, [](int x, int y) { return RGB((x * 37) & 0xFF, (y * 53) & 0xFF, ((x + y) * 11) & 0xFF); });
    return path;
}
} // namespace

TEST(CommandRun, EveryRasterCommandFollowsTheFrame)
{
    CFrameFixture f;
    ASSERT_TRUE(f.frame->OpenDocumentFile(QString::fromStdString(PatternBmp())));
    CCorvalaView& view = f.View();
    for (const CCommandInfo& command : CommandTable()) {
        if (!command.pfnRun)
            continue;
        f.frame->SetStatusPaneText("before");
        std::vector<int> dialogCursors;
        CModalRecorder modals([&](QDialog& dialog) {
            dialogCursors.push_back(OverrideShape());
            if (auto* pSeed = dynamic_cast<CRegionDlg*>(&dialog)) {
                pSeed->m_pEditXseed->setText("3");
                pSeed->m_pEditYseed->setText("4");
                pSeed->OnOK();
                return pSeed->result();
            }
            dialog.reject(); // the genetic settings: Cancel runs the defaults
            return int(QDialog::Rejected);
        });
        CMessageBoxRecorder messages;
        CProgressWatcher watcher(view);
        EXPECT_TRUE(f.frame->OnCmdMsg(command.nId));
        ASSERT_TRUE(WaitForCommand(view)) << command.pszCliName;

        EXPECT_TRUE(messages.messages.empty()) << command.pszCliName << ": " << messages.messages[0].strText;
        EXPECT_EQ(f.frame->StatusPaneText(0), "Ready") << command.pszCliName;
        EXPECT_EQ(OverrideShape(), -1) << command.pszCliName;
        EXPECT_EQ(view.cursor().shape(), Qt::CrossCursor) << command.pszCliName;
        EXPECT_EQ(f.frame->ProgressControl(), nullptr);
        // The progress control only where the row creates one, under the wait cursor over the view.
        const bool bControl = command.eProgressControl != EProgressControl::None;
        EXPECT_EQ(watcher.cursors, bControl ? std::vector<int>{int(Qt::WaitCursor)} : std::vector<int>{})
            << command.pszCliName;
        ASSERT_EQ(view.m_bmpResult.Width(), 24) << command.pszCliName;
        EXPECT_EQ(view.m_bmpResult.Height(), 20 + command.nExtraResultRows);
        EXPECT_EQ(view.m_bmpResult.GetPixel(0, 0), command.crBorder) << command.pszCliName;
        EXPECT_EQ(view.m_bmpResult.GetPixel(23, 19), command.crBorder) << command.pszCliName;

        // The worker computes exactly what the frame computes on the calling thread (the commands that
        // draw clock-seeded random numbers or ask for a seed pixel aside).
        if (command.nId != ID_GENETIC && command.nId != ID_PROTOTYPING && command.nId != ID_REGION_GROW) {
            CCommandParams params;
            params.settings = view.m_settings;
            CNullProgress quiet;
            CRaster expected;
            int nExtraHeight = 0;
            ASSERT_EQ(RunImageCommand(command, f.doc, params, quiet, expected, nExtraHeight).eResult,
                      EFrameResult::Done);
            EXPECT_EQ(view.m_bmpResult, expected) << command.pszCliName;
        }

        if (command.nId == ID_GENETIC) {
            // The dialog comes before the wait cursor.
            EXPECT_EQ(modals.classes, std::vector<std::string>{"CGeneticDlg"});
            EXPECT_EQ(dialogCursors, std::vector<int>{-1});
        } else if (command.nId == ID_REGION_GROW) {
            EXPECT_EQ(modals.classes, std::vector<std::string>{"CRegionDlg"});
        } else {
            EXPECT_TRUE(modals.classes.empty()) << command.pszCliName;
        }
    }
}

TEST(CommandRun, CancelledSeedDialogLeavesEverythingAsItWas)
{
    CFrameFixture f;
    ASSERT_TRUE(f.frame->OpenDocumentFile(QString::fromStdString(PatternBmp())));
    CCorvalaView& view = f.View();
    view.m_bmpResult = MakeUniform(24, 20, RGB(1, 2, 3));
    view.ResultChanged();
    f.frame->SetStatusPaneText("before");
    CModalRecorder modals; // rejects: Cancel
    f.frame->OnCmdMsg(ID_REGION_GROW);
    EXPECT_EQ(modals.classes, std::vector<std::string>{"CRegionDlg"});
    EXPECT_EQ(view.m_bmpResult, MakeUniform(24, 20, RGB(1, 2, 3)));
    EXPECT_EQ(f.frame->StatusPaneText(0), "before");
    EXPECT_EQ(OverrideShape(), -1);
}

// The window's commands read the picture it decoded for the screen instead of decoding the file again,
// and compute into the memory of the result before: on every file of the BMP suite that opens (RLE
// pictures cut short and odd headers among them), twice in a row, as the frame computes on its own.
TEST(CommandRun, EveryOpenableSuiteFileGivesTheFramesPictureRunAfterRun)
{
    std::vector<std::string> files;
    for (const char* pszFolder : {"bmpsuite/g", "bmpsuite/q"}) {
        const std::string folder = TestDataPath(pszFolder);
        if (folder.empty())
            GTEST_SKIP() << "the BMP suite is not there";
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    CFrameFixture f;
    CMessageBoxRecorder messages;
    CCorvalaView& view = f.View();
    const CCommandInfo& invert = *FindCommand(ID_INVERT_COLOURS);
    const CCommandInfo& average = *FindCommand(ID_NE_AVERAGING);
    int nOpened = 0;
    for (const std::string& file : files) {
        if (!f.frame->OpenDocumentFile(QString::fromStdString(file)))
            continue;
        ++nOpened;
        for (const CCommandInfo* pCommand : {&invert, &average, &invert}) {
            view.RunRasterCommand(*pCommand);
            ASSERT_TRUE(WaitForCommand(view)) << file;
            CCommandParams params;
            params.settings = view.m_settings;
            CNullProgress quiet;
            CRaster expected;
            int nExtraHeight = 0;
            ASSERT_EQ(RunImageCommand(*pCommand, f.doc, params, quiet, expected, nExtraHeight).eResult,
                      EFrameResult::Done)
                << file;
            EXPECT_EQ(view.m_bmpResult, expected) << file << " " << pCommand->pszCliName;
        }
    }
    EXPECT_GT(nOpened, 40);
}

// The raster the view prepares for a newly opened picture's first command: a picture opened while the
// one for the last is still being made, a command right after opening, and a window closed meanwhile.
TEST(CommandRun, TheFirstCommandAfterOpeningGetsARasterOfTheNewSize)
{
    const std::string large = UniformBmp("prepared-large.bmp", 1500, 1000, RGB(9, 8, 7));
    const std::string small = UniformBmp("prepared-small.bmp", 41, 29, RGB(90, 80, 70));
    CMessageBoxRecorder messages;
    CFrameFixture f;
    CCorvalaView& view = f.View();
    for (const std::string& last : {small, large}) {
        ASSERT_TRUE(f.frame->OpenDocumentFile(QString::fromStdString(last == small ? large : small)));
        ASSERT_TRUE(f.frame->OpenDocumentFile(QString::fromStdString(last)));
        view.RunRasterCommand(*FindCommand(ID_EDGE_DETECT));
        ASSERT_TRUE(WaitForCommand(view));
        CCommandParams params;
        params.settings = view.m_settings;
        CNullProgress quiet;
        CRaster expected;
        int nExtraHeight = 0;
        ASSERT_EQ(RunImageCommand(*FindCommand(ID_EDGE_DETECT), f.doc, params, quiet, expected, nExtraHeight).eResult,
                  EFrameResult::Done);
        EXPECT_EQ(view.m_bmpResult, expected) << last;
    }
    EXPECT_TRUE(messages.messages.empty());
    CFrameFixture closing;
    ASSERT_TRUE(closing.frame->OpenDocumentFile(QString::fromStdString(large)));
    closing.frame.reset();
}
