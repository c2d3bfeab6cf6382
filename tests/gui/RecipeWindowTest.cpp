// Recipes in the window: a chain run in the window and saved gives the same bytes as its saved
// recipe replayed; the History panel; Repeat Last Command; the genetic dialog's seed and last values.
#include "GuiTestSupport.h"

#include "app/HistoryPanel.h"
#include "command/CommandTable.h"
#include "command/Recipe.h"
#include "command/RecipeFile.h"
#include "command/ResultLabel.h"
#include "genetic/GeneticDlg.h"
#include "io/ImageEncode.h"
#include "io/ImageIo.h"
#include "res/Resource.h"
#include "segmentation/RegionDlg.h"
#include "support/TestSupport.h"
#include "view/CorvalaView.h"

#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {
// Runs commands in a real frame and compares the outcome with other ways to the same picture: the
// command layer, the command-line program and the copied command line. A command leaves its
// picture as the view's result, and ID_EDIT_USE_RESULT makes that the document's image and a
// history step, from which the next command works. Commands can outlast the call that starts them,
// so the helpers wait for the end before anything is read. Dialogs are answered by a
// CModalRecorder, which must be in scope before the command that opens them.
std::string PatternBmp()
{
    const std::string path = TempPath("recipe-pattern.bmp");
    WriteBmp24(path, 48, 36, [](int x, int y) {
        // The mask keeps each channel within a byte: at x = 47, y = 35 red is 1914 & 0xFF = 122.
        // The pattern is not symmetrical, so a flip in either direction changes the picture.
        return RGB((x * 37 + y * 5) & 0xFF, (y * 53) & 0xFF, ((x + y) * 11 + (x * y) % 7) & 0xFF);
    });
    return path;
}

// Runs a shell command with the CLI first on the PATH; its exit code.
int RunShell(const QString& strCommand)
{
    QProcess shell;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The copied command line calls corvala-cli by its bare name, so the shell has to find it
    // through the PATH.
    env.insert("PATH", QFileInfo(CORVALA_CLI_PATH).absolutePath() + ":" + env.value("PATH"));
    shell.setProcessEnvironment(env);
    shell.start("sh", {"-c", strCommand});
    // Waits without a time limit. False here means, for instance, that the shell could not be
    // started.
    if (!shell.waitForFinished(-1))
        return -1;
    // Reports the shell's error output as a test failure at once, since the caller sees only the
    // exit code.
    if (shell.exitCode() != 0)
        ADD_FAILURE() << strCommand.toStdString() << "\n" << shell.readAllStandardError().toStdString();
    return shell.exitCode();
}

// A file that cannot be opened gives an empty array. Two such files would compare equal, so
// callers first check that one side is not empty.
QByteArray Bytes(const std::string& strPath)
{
    QFile file(QString::fromStdString(strPath));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Answers every window a chain's commands and saves open: the seed pixel, the genetic settings
// (seed box as given), and the save dialogs with the path given.
class CChainAnswers {
public:
    // Read when a save dialog opens, so it has to be set before each save command.
    std::string strSavePath;
    QString strGeneticSeed; // empty: the clock
    // The function captures this, so the object must stay where it was made. As the last member it
    // is destroyed first, before the strings it reads.
    CModalRecorder modals{[this](QDialog& dialog) { return Answer(dialog); }};

private:
    int Answer(QDialog& dialog)
    {
        // The pixel (9, 7) lies inside the 48 x 36 pattern. OnOK is called as the button would
        // call it, and result() passes on what it decided.
        if (auto* pSeed = dynamic_cast<CRegionDlg*>(&dialog)) {
            pSeed->m_pEditXseed->setText("9");
            pSeed->m_pEditYseed->setText("7");
            pSeed->OnOK();
            return pSeed->result();
        }
        if (dynamic_cast<CGeneticDlg*>(&dialog)) {
            // Set even when the string is empty, so that a value already in the box cannot stand
            // in for the clock.
            dialog.findChild<QLineEdit*>("RandomSeed")->setText(strGeneticSeed);
            dialog.accept();
            return dialog.result();
        }
        if (auto* pFiles = dynamic_cast<QFileDialog*>(&dialog)) {
            // A file there already would be asked about outside the hook.
            QFile::remove(QString::fromStdString(strSavePath));
            pFiles->selectFile(QString::fromStdString(strSavePath));
            dialog.accept();
            return dialog.result();
        }
        // Any other dialog is turned down, so an unexpected one does not leave the test waiting.
        dialog.reject();
        return int(QDialog::Rejected);
    }
};

// Starts a command, waits for its end and asks for a result. False means that the command was not
// handled, did not finish or left no picture. A result from an earlier command counts as well, so
// a test that must see a new one empties m_bmpResult first.
bool RunInWindow(CFrameFixture& f, int nId)
{
    if (!f.frame->OnCmdMsg(nId))
        return false;
    return WaitForCommand(f.View()) && !f.View().m_bmpResult.IsEmpty();
}

struct CChainCase {
    const char* pszName;
    std::vector<int> commands; // each but the last is made the image before the next
};
} // namespace

// Takes each chain through the window, then makes its picture again with RunRecipe, with the CLI's
// recipe verb and with the copied command line. The files are compared byte by byte, so the
// encoding must agree as well as the pixels.
TEST(RecipeWindow, ASavedChainIsMadeAgainByItsRecipeByteForByte)
{
    InitImageIo();
    const std::vector<CChainCase> cases = {
        {"one step", {ID_EDGE_DETECT}},
        {"three steps ending in genetic with a clock seed", {ID_MEDIAN_FILTER, ID_EDGE_DETECT, ID_GENETIC}},
        {"prototyping", {ID_PROTOTYPING}},
        {"prototyping's extra rows stay out of the next step", {ID_PROTOTYPING, ID_EDGE_DETECT}},
        {"region growing with a seed pixel", {ID_REGION_GROW}},
        {"watershed", {ID_WATERSHED}},
    };
    const std::string strInput = PatternBmp();
    for (const CChainCase& c : cases) {
        CFrameFixture f;
        ASSERT_TRUE(f.frame->OpenDocumentFile(QString::fromStdString(strInput))) << c.pszName;
        // The genetic seed string stays empty here, so those runs take their seed from the clock.
        CChainAnswers answers;
        for (std::size_t i = 0; i < c.commands.size(); ++i) {
            if (i > 0)
                f.frame->OnCmdMsg(ID_EDIT_USE_RESULT);
            ASSERT_TRUE(RunInWindow(f, c.commands[i])) << c.pszName;
        }
        const std::string strSaved = TempPath("window-result.png");
        const std::string strRecipe = TempPath("window.corvala.json");
        answers.strSavePath = strSaved;
        f.frame->OnCmdMsg(ID_FILE_SAVE_AS);
        answers.strSavePath = strRecipe;
        f.frame->OnCmdMsg(ID_FILE_SAVE_RECIPE);
        f.frame->OnCmdMsg(ID_EDIT_COPY_COMMAND_LINE);
        const QString line = QGuiApplication::clipboard()->text();

        CRecipe recipe;
        std::string strError;
        ASSERT_TRUE(LoadRecipeFile(strRecipe, recipe, strError)) << c.pszName << ": " << strError;
        // Also guards the loop below, which indexes the recipe's steps by the number of commands.
        ASSERT_EQ(recipe.steps.size(), c.commands.size()) << c.pszName;
        // The recipe names its input by file name alone, without the folder.
        EXPECT_EQ(recipe.strInput, "recipe-pattern.bmp");
        for (std::size_t i = 0; i < c.commands.size(); ++i)
            EXPECT_EQ(recipe.steps[i].strCommand, FindCommand(c.commands[i])->pszCliName) << c.pszName;
        std::vector<CResolvedStep> steps;
        ASSERT_TRUE(ResolveRecipe(recipe, steps, strError)) << c.pszName << ": " << strError;
        // The seed the clock gave is in the recipe and in the result's label.
        if (c.commands.back() == ID_GENETIC || c.commands.back() == ID_PROTOTYPING) {
            // The seed the run really used, taken from the view's record of its last run.
            const std::string strSeed = std::to_string(f.View().LastRun()->params.nRandomSeed);
            // Written down, not drawn again by the replay (which, within the same second, would agree).
            const auto& options = recipe.steps.back().options;
            EXPECT_NE(
                std::find(options.begin(), options.end(), std::pair<std::string, std::string>("random-seed", strSeed)),
                options.end())
                << c.pszName;
            EXPECT_EQ(steps.back().params.nRandomSeed, f.View().LastRun()->params.nRandomSeed) << c.pszName;
            EXPECT_NE(RunLabel(c.commands.back(), f.View().LastRun()->params).find("seed " + strSeed),
                      std::string::npos);
        }

        CCorvalaDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(strInput));
        CNullProgress quiet;
        CRaster replayed;
        // Filled in by RunRecipe and handed on to SaveRasterImage with the raster, because
        // prototyping's raster holds extra rows.
        int nRows = 0;
        ASSERT_EQ(RunRecipe(steps, doc, quiet, replayed, nRows).eResult, EFrameResult::Done) << c.pszName;
        const std::string strReplayed = TempPath("replayed.png");
        ASSERT_TRUE(SaveRasterImage(replayed, strReplayed, EImageFormat::Png, strError, nRows)) << strError;
        const QByteArray saved = Bytes(strSaved);
        ASSERT_FALSE(saved.isEmpty()) << c.pszName;
        EXPECT_EQ(saved, Bytes(strReplayed)) << c.pszName;

        // The CLI's recipe verb on the saved recipe, and the copied command line pasted into a shell.
        const std::string strCli = TempPath("cli-recipe.png");
        // Removed first, so that the output of an earlier case cannot pass for this one.
        QFile::remove(QString::fromStdString(strCli));
        // The single quotes keep a path with spaces in one piece. One arg() call fills in all four
        // places, so a path that itself contains a % and a digit is not replaced again.
        ASSERT_EQ(RunShell(QString("'%1' recipe '%2' '%3' '%4'")
                               .arg(CORVALA_CLI_PATH, QString::fromStdString(strRecipe),
                                    QString::fromStdString(strInput), QString::fromStdString(strCli))),
                  0)
            << c.pszName;
        EXPECT_EQ(saved, Bytes(strCli)) << c.pszName;
        // The pasted line names its own output file, expected in the temporary folder under the
        // name the view suggests.
        const std::string strPasted = TempPath(f.View().SuggestedResultName());
        QFile::remove(QString::fromStdString(strPasted));
        ASSERT_EQ(RunShell(line), 0) << c.pszName;
        EXPECT_EQ(saved, Bytes(strPasted)) << c.pszName << "\n" << line.toStdString();
    }
}

TEST(RecipeWindow, TheHistoryPanelShowsEachStepAndClickingOneKeepsTheLaterOnes)
{
    CFrameFixture f;
    ASSERT_TRUE(f.frame->OpenDocumentFile(QString::fromStdString(PatternBmp())));
    CCorvalaView& view = f.View();
    ASSERT_TRUE(RunInWindow(f, ID_INVERT_COLOURS));
    f.frame->OnCmdMsg(ID_EDIT_USE_RESULT);
    // A copy, since later commands replace the view's result.
    const CRaster first = view.m_bmpResult;
    // One step: the panel waits until there are two.
    EXPECT_TRUE(!f.frame->HistoryPanel() || !f.frame->HistoryPanel()->isVisible());
    ASSERT_TRUE(RunInWindow(f, ID_FLIP_HORIZONTALLY));
    f.frame->OnCmdMsg(ID_EDIT_USE_RESULT);
    ASSERT_NE(f.frame->HistoryPanel(), nullptr);
    EXPECT_TRUE(f.frame->HistoryPanel()->isVisible());
    QListWidget* pList = f.frame->HistoryPanel()->List();
    // The opened file and two steps make three rows, so a row's number is also its history level.
    ASSERT_EQ(pList->count(), 3);
    EXPECT_EQ(pList->item(0)->text(), "Opened recipe-pattern.bmp");
    EXPECT_EQ(pList->item(1)->text().toStdString(), CommandTitle(ID_INVERT_COLOURS));
    EXPECT_EQ(pList->item(2)->text().toStdString(), CommandTitle(ID_FLIP_HORIZONTALLY));
    EXPECT_EQ(pList->currentRow(), 2);

    // A click on the first step shows its picture as Undo would; the later step stays listed.
    pList->setCurrentRow(1);
    // Selecting a row by code takes the place of the click; row 1 is the image after one step.
    EXPECT_EQ(view.HistoryLevel(), 1);
    EXPECT_TRUE(f.doc.CanRedo());
    CRaster shown;
    ASSERT_TRUE(PaintDocument(f.doc, shown));
    EXPECT_EQ(shown.GetPixel(5, 5), first.GetPixel(5, 5));
    // The flipped result, no longer the image, is named on a last line of its own.
    ASSERT_EQ(pList->count(), 4);
    EXPECT_EQ(pList->item(3)->text(), QStringLiteral("Result: ") + QString::fromStdString(view.ResultLabel()));
    // The * marks a modified document. At level 0 the image is the opened file again, and the mark
    // goes.
    EXPECT_EQ(f.frame->windowTitle(), "recipe-pattern.bmp* - Corvala");
    pList->setCurrentRow(0);
    EXPECT_EQ(view.HistoryLevel(), 0);
    EXPECT_EQ(f.frame->windowTitle(), "recipe-pattern.bmp - Corvala");
    pList->setCurrentRow(2);
    EXPECT_EQ(view.HistoryLevel(), 2);

    // A new step after the first drops the one after it.
    pList->setCurrentRow(1);
    ASSERT_TRUE(RunInWindow(f, ID_FLIP_VERTICALLY));
    f.frame->OnCmdMsg(ID_EDIT_USE_RESULT);
    // Down from four lines to three: the horizontal flip is dropped, and the new result is the
    // image again, so it needs no line of its own.
    ASSERT_EQ(pList->count(), 3);
    EXPECT_EQ(pList->item(2)->text().toStdString(), CommandTitle(ID_FLIP_VERTICALLY));
    EXPECT_FALSE(f.doc.CanRedo());
    // The recipe follows the history: it holds the inversion and the vertical flip, without the
    // dropped step.
    ASSERT_EQ(view.ImageRecipe().steps.size(), 2u);
    EXPECT_EQ(view.ImageRecipe().steps[1].strCommand, FindCommand(ID_FLIP_VERTICALLY)->pszCliName);
}

TEST(RecipeWindow, RepeatLastCommandRunsTheSameSettingsAndATypedSeedAgain)
{
    CFrameFixture f;
    ASSERT_TRUE(f.frame->OpenDocumentFile(QString::fromStdString(PatternBmp())));
    CCorvalaView& view = f.View();
    CChainAnswers answers;
    answers.strGeneticSeed = "7";
    ASSERT_TRUE(RunInWindow(f, ID_GENETIC));
    const CRaster first = view.m_bmpResult;
    ASSERT_TRUE(view.LastRun());
    EXPECT_FALSE(view.LastRun()->bClockSeed);
    EXPECT_EQ(view.LastRun()->params.nRandomSeed, 7u);
    // Emptied so that RunInWindow can succeed only with a picture that the repeat has made.
    view.m_bmpResult.Destroy();
    view.ResultChanged();
    const std::size_t nDialogs = answers.modals.classes.size();
    ASSERT_TRUE(RunInWindow(f, ID_EDIT_REPEAT_LAST));
    // No dialog this time, and the same picture.
    EXPECT_EQ(answers.modals.classes.size(), nDialogs);
    EXPECT_EQ(view.m_bmpResult, first);

    // A seed from the clock: the repeat draws its own, and records the one it drew.
    answers.strGeneticSeed.clear();
    ASSERT_TRUE(RunInWindow(f, ID_GENETIC));
    EXPECT_TRUE(view.LastRun()->bClockSeed);
    // The repeated run still counts as clock-seeded, so repeating it once more would draw yet
    // another seed.
    ASSERT_TRUE(RunInWindow(f, ID_EDIT_REPEAT_LAST));
    EXPECT_TRUE(view.LastRun()->bClockSeed);
    const std::optional<CRecipe> recipe = view.ResultRecipe();
    ASSERT_TRUE(recipe);
    std::vector<CResolvedStep> steps;
    std::string strError;
    ASSERT_TRUE(ResolveRecipe(*recipe, steps, strError)) << strError;
    // Resolving the recipe gives the seed of the repeat, not that of the run it repeats.
    EXPECT_EQ(steps[0].params.nRandomSeed, view.LastRun()->params.nRandomSeed);

    // The settings of the run, not the view's settings of now.
    ASSERT_TRUE(RunInWindow(f, ID_EDGE_DETECT));
    // Kept before the colour and formula settings change below; a repeat that read the view's
    // current settings would be working with other values.
    const CRaster edges = view.m_bmpResult;
    f.frame->OnCmdMsg(ID_COLOUR);
    f.frame->OnCmdMsg(ID_DIFFERENCE_OR);
    ASSERT_TRUE(RunInWindow(f, ID_EDIT_REPEAT_LAST));
    EXPECT_EQ(view.m_bmpResult, edges);
}

TEST(RecipeWindow, UseLastValuesFillsInThePreviousRunWhileTheDialogOpensAtItsDefaults)
{
    CFrameFixture f;
    ASSERT_TRUE(f.frame->OpenDocumentFile(QString::fromStdString(PatternBmp())));
    // Gets three entries: the fields as the first dialog opens, as the second opens, and after its
    // button is clicked.
    std::vector<QString> opened;
    CModalRecorder modals([&](QDialog& dialog) {
        auto pEdit = [&](const char* pszName) { return dialog.findChild<QLineEdit*>(pszName); };
        opened.push_back(pEdit("Generations")->text() + " " + pEdit("RandomSeed")->text());
        // The entry for this dialog has just been added, so a size of 1 means the first dialog.
        if (opened.size() == 1) {
            pEdit("Generations")->setText("3");
            pEdit("RandomSeed")->setText("42");
        } else {
            dialog.findChild<QPushButton*>("UseLastValues")->click();
            opened.push_back(pEdit("Generations")->text() + " " + pEdit("RandomSeed")->text());
        }
        dialog.accept();
        return dialog.result();
    });
    ASSERT_TRUE(RunInWindow(f, ID_GENETIC));
    ASSERT_TRUE(RunInWindow(f, ID_GENETIC));
    // "8 " is the default of 8 generations with an empty seed box. The second dialog opens the
    // same way, and only the button brings in 3 and 42.
    EXPECT_EQ(opened, (std::vector<QString>{"8 ", "8 ", "3 42"}));
    // The values filled in by the button were also run with, not merely shown.
    EXPECT_EQ(f.View().LastRun()->params.genetic.m_nGenerations, 3);
    EXPECT_EQ(f.View().LastRun()->params.nRandomSeed, 42u);
}

TEST(RecipeWindow, CopyCommandLineAndSaveGiveFeedback)
{
    InitImageIo();
    CFrameFixture f;
    ASSERT_TRUE(f.frame->OpenDocumentFile(QString::fromStdString(PatternBmp())));
    ASSERT_TRUE(RunInWindow(f, ID_EDGE_DETECT));
    f.frame->OnCmdMsg(ID_EDIT_COPY_COMMAND_LINE);
    EXPECT_EQ(f.frame->StatusPaneText(0), "Copied the command line");
    const QString line = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(line.startsWith("corvala-cli run edge-detect ")) << line.toStdString();
    // The output name is the input's name without its extension, then the command's name, then
    // .png.
    EXPECT_TRUE(line.contains("recipe-pattern.edge-detect.png")) << line.toStdString();

    f.frame->OnCmdMsg(ID_EDIT_COPY);
    EXPECT_EQ(f.frame->StatusPaneText(0), "Copied the result (48 x 36)");

    // Save Image As names the document; the Save dialogs suggest a name and start where it went.
    f.frame->OnCmdMsg(ID_EDIT_USE_RESULT);
    EXPECT_EQ(f.frame->windowTitle(), "recipe-pattern.bmp* - Corvala");
    std::vector<QString> suggested, folders;
    const std::string strSaved = TempPath("saved-chain.png");
    // Answers both saves with the same path, after noting the name and folder each dialog
    // proposed.
    CModalRecorder modals([&](QDialog& dialog) {
        auto& files = dynamic_cast<QFileDialog&>(dialog);
        // value(0) gives an empty string when nothing is selected, where at(0) would stop the
        // test.
        suggested.push_back(QFileInfo(files.selectedFiles().value(0)).fileName());
        folders.push_back(files.directory().absolutePath());
        // An existing file would bring up a question about replacing it, which this function does
        // not answer.
        QFile::remove(QString::fromStdString(strSaved));
        files.selectFile(QString::fromStdString(strSaved));
        dialog.accept();
        return dialog.result();
    });
    f.frame->OnCmdMsg(ID_FILE_SAVE_IMAGE_AS);
    EXPECT_EQ(f.frame->StatusPaneText(0), "Saved saved-chain.png");
    EXPECT_EQ(f.frame->windowTitle(), "saved-chain.png - Corvala");
    EXPECT_FALSE(f.doc.IsModified());
    ASSERT_TRUE(RunInWindow(f, ID_WATERSHED));
    f.frame->OnCmdMsg(ID_FILE_SAVE_AS);
    ASSERT_EQ(suggested.size(), 2u);
    EXPECT_EQ(suggested[0], "recipe-pattern.png");
    // The suggestion still goes by recipe-pattern, the file the chain began with, although the
    // document is now called saved-chain.png.
    EXPECT_EQ(suggested[1], "recipe-pattern.watershed.png");
    EXPECT_EQ(folders[1], QFileInfo(QString::fromStdString(strSaved)).absolutePath());
}

TEST(RecipeWindow, ApplyRecipeRunsEachStepUndoablyAndARefusedOneChangesNothing)
{
    CFrameFixture f;
    const std::string strInput = PatternBmp();
    ASSERT_TRUE(f.frame->OpenDocumentFile(QString::fromStdString(strInput)));
    CCorvalaView& view = f.View();
    struct CCase {
        const char* pszName;
        std::string strJson;
        // Looked for inside the message shown, so a case may give only its beginning, such as
        // "step 2 (genetic): ".
        std::string strMessage; // "" when it applies
    };
    // In the second case the first step is valid and the second is not. The history staying at
    // level 0 shows that the whole recipe is checked before its first step runs.
    const std::vector<CCase> cases = {
        {"unknown command", R"({"version": 1, "steps": [{"command": "sharpen", "options": {}}]})",
         "step 1 (sharpen): unknown command 'sharpen'"},
        {"value out of range",
         R"({"version": 1, "steps": [{"command": "invert", "options": {}},
                                     {"command": "genetic", "options": {"population": 3}}]})",
         "step 2 (genetic): "},
        {"unknown field", R"({"version": 1, "steps": [], "colour": 1})", "unknown field"},
        {"two steps", R"({"version": 1, "steps": [{"command": "invert", "options": {}},
                                                  {"command": "flip-horizontal", "options": {}}]})",
         ""},
    };
    // The cases share one frame, so each has to leave the history at level 0: refused recipes
    // never leave it, and the one that applies is undone at the end.
    for (const CCase& c : cases) {
        const std::string strRecipe = TempPath("apply.corvala.json");
        {
            // The inner block closes the file, so its contents are written out before the frame
            // reads it.
            QFile file(QString::fromStdString(strRecipe));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(c.strJson.data(), qint64(c.strJson.size()));
        }
        CModalRecorder modals([&](QDialog& dialog) {
            dynamic_cast<QFileDialog&>(dialog).selectFile(QString::fromStdString(strRecipe));
            dialog.accept();
            return dialog.result();
        });
        CMessageBoxRecorder messages;
        f.frame->OnCmdMsg(ID_FILE_APPLY_RECIPE);
        if (!c.strMessage.empty()) {
            // Refused before any work: no message but this one, no run, no step.
            ASSERT_EQ(messages.messages.size(), 1u) << c.pszName;
            EXPECT_NE(messages.messages[0].strText.find(c.strMessage), std::string::npos)
                << c.pszName << ": " << messages.messages[0].strText;
            EXPECT_FALSE(view.IsCommandRunning()) << c.pszName;
            EXPECT_EQ(view.HistoryLevel(), 0) << c.pszName;
            continue;
        }
        // Both conditions are needed: between two steps no command may be running while the
        // history is still at level 1.
        ASSERT_TRUE(WaitUntil([&] { return !view.IsCommandRunning() && view.HistoryLevel() == 2; }));
        EXPECT_TRUE(messages.messages.empty());
        // The same picture as the recipe run by the command layer; each step undoable.
        CRecipe recipe;
        std::vector<CResolvedStep> steps;
        std::string strError;
        ASSERT_TRUE(LoadRecipeFile(strRecipe, recipe, strError) && ResolveRecipe(recipe, steps, strError));
        CCorvalaDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(strInput));
        CNullProgress quiet;
        CRaster expected, shown;
        int nRows = 0;
        ASSERT_EQ(RunRecipe(steps, doc, quiet, expected, nRows).eResult, EFrameResult::Done);
        ASSERT_TRUE(PaintDocument(f.doc, shown));
        EXPECT_EQ(shown.GetPixel(10, 10), expected.GetPixel(10, 10));
        // The steps recorded in the window equal those in the file, so the applied recipe could be
        // saved again unchanged.
        EXPECT_EQ(view.ImageRecipe().steps, recipe.steps);
        // One Undo for each of the two steps; after the second the document counts as unmodified.
        f.frame->OnCmdMsg(ID_EDIT_UNDO);
        f.frame->OnCmdMsg(ID_EDIT_UNDO);
        EXPECT_EQ(view.HistoryLevel(), 0);
        EXPECT_FALSE(f.doc.IsModified());
    }
}

TEST(RecipeWindow, TheViewsSettingsAreKeptAcrossRuns)
{
    {
        // The frame is gone at the end of the block, so the next one can know these settings only
        // from where they were stored.
        CFrameFixture f;
        f.frame->OnCmdMsg(ID_COLOUR);
        f.frame->OnCmdMsg(ID_DIFFERENCE_OR);
        f.frame->OnCmdMsg(ID_RESOLUTION_LOW);
    }
    {
        // A new run of the program reads them back.
        CFrameFixture f;
        EXPECT_EQ(f.View().m_settings, CViewSettings{}); // until restored, as the tests' frames are
        f.View().RestoreKeptSettings();
        EXPECT_TRUE(f.View().m_settings.m_bColourOutput);
        // Formula 1 comes from ID_DIFFERENCE_OR and resolution 15 from ID_RESOLUTION_LOW, both
        // chosen in the frame before.
        EXPECT_EQ(f.View().m_settings.m_nFormula, 1);
        EXPECT_EQ(f.View().m_settings.m_nResolution, 15);
        // Back to the defaults, which are kept as well.
        f.frame->OnCmdMsg(ID_MONOCHROME);
        // Going back by command stores the defaults, which also leaves the kept settings as a
        // later test would expect them.
        f.frame->OnCmdMsg(ID_SUMMATION);
        f.frame->OnCmdMsg(ID_RESOLUTION_MEDIUM);
    }
    CFrameFixture f;
    f.View().RestoreKeptSettings();
    // Had the defaults not been stored, the colour output chosen in the first frame would come
    // back here.
    EXPECT_EQ(f.View().m_settings, CViewSettings{});
}
