// Compare Settings in the window: the dialog's request, the sweep on the worker, the sheet window's
// tiles and readout, a tile made the result as a step Undo takes back, and the export.
#include "GuiTestSupport.h"

#include "app/HistoryPanel.h"
#include "res/Resource.h"
#include "view/CorvalaView.h"
#include "view/SheetWindow.h"
#include "view/SweepDialog.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QListWidget>
#include <QProcess>
#include <QProgressBar>

#include <gtest/gtest.h>

#include <string>

namespace {
COLORREF Stripes(int x, int y) { return (x / 4 + y / 5) % 2 ? RGB(220, 200, 30) : RGB(20, 40, 90 + x); }

struct CSweepFixture : CFrameFixture {
    std::string strPath;
    CSweepFixture()
    {
        frame->resize(900, 700);
        strPath = TempPath("sweep.bmp");
        WriteBmp24(strPath, 48, 32, Stripes);
        EXPECT_TRUE(frame->OpenDocumentFile(QString::fromStdString(strPath)));
    }
    CSweepDialog& Dialog()
    {
        frame->OnCmdMsg(ID_TOOLS_COMPARE_SETTINGS);
        return *View().CompareSettingsDialog();
    }
    // Runs the dialog's sweep and waits for its sheet.
    CSheetWindow* Run(CSweepDialog& dialog)
    {
        CSheetWindow* pBefore = View().LastSheetWindow();
        dialog.OnRun();
        EXPECT_TRUE(WaitUntil([&] { return !View().IsCommandRunning(); }));
        return View().LastSheetWindow() != pBefore ? View().LastSheetWindow() : nullptr;
    }
};
} // namespace

TEST(SweepWindow, MasksTimesFormulasMakeASheetWhoseTilesAreTheSingleRuns)
{
    CSweepFixture f;
    CSweepDialog& dialog = f.Dialog();
    EXPECT_FALSE(dialog.isModal());
    ASSERT_TRUE(dialog.SelectCommand("edge-detect"));
    ASSERT_TRUE(dialog.SetOptionValues("mask", "sobel;prewitt"));
    ASSERT_TRUE(dialog.SetOptionValues("formula", "and,sum"));
    CSheetWindow* pSheet = f.Run(dialog);
    ASSERT_NE(pSheet, nullptr) << dialog.Message().toStdString();
    EXPECT_EQ(dialog.Progress()->value(), 100);
    ASSERT_EQ(pSheet->Runs().size(), 4u);
    ASSERT_EQ(pSheet->Layout().places.size(), 4u);
    EXPECT_EQ(pSheet->Runs()[1].strShort, "Sobel, Summation");

    // Each tile's picture is the one the window's own command gives with those settings.
    CCorvalaView& view = f.View();
    for (std::size_t i = 0; i < pSheet->Runs().size(); ++i) {
        view.m_settings = pSheet->Runs()[i].params.settings;
        view.RunCommand(ID_EDGE_DETECT);
        ASSERT_TRUE(WaitForCommand(view));
        EXPECT_EQ(view.m_bmpResult, pSheet->Results().pictures[i].picture) << pSheet->Runs()[i].strShort;
    }

    // A click on tile 2 makes its picture the result, named by its settings.
    const CSheetBox& box = pSheet->Layout().places[2].picture;
    const QPointF middle(box.nX + box.nWidth / 2.0, box.nY + box.nHeight / 2.0);
    // The readout names the tile's run and the pixel of its picture: its corners are the picture's.
    const std::string readout = pSheet->ReadoutAt({box.nX + 0.5, box.nY + 0.5});
    EXPECT_EQ(readout.rfind(pSheet->Runs()[2].strShort + ": X=0,Y=0 ; ", 0), 0u) << readout;
    const std::string corner = pSheet->ReadoutAt({box.nX + box.nWidth - 0.5, box.nY + box.nHeight - 0.5});
    EXPECT_EQ(corner.rfind(pSheet->Runs()[2].strShort + ": X=47,Y=31 ; ", 0), 0u) << corner;
    pSheet->ClickAt(middle);
    EXPECT_EQ(view.m_bmpResult, pSheet->Results().pictures[2].picture);
    EXPECT_EQ(f.frame->ResultLabelText().toStdString(), pSheet->Runs()[2].strLabel);
    // Its recipe is exactly that run's.
    const auto recipe = view.ResultRecipe();
    ASSERT_TRUE(recipe);
    ASSERT_EQ(recipe->steps.size(), 1u);
    EXPECT_EQ(recipe->steps[0], pSheet->Runs()[2].step);
    // The gap between tiles is no tile.
    EXPECT_EQ(pSheet->ReadoutAt({1, 1}), "");

    // Zoomed together; the readout follows the zoom.
    pSheet->SetZoom(2.0);
    EXPECT_EQ(pSheet->Canvas()->width(), 2 * pSheet->Layout().nWidth);
    EXPECT_EQ(pSheet->ReadoutAt({2.0 * box.nX + 1, 2.0 * box.nY + 1}), readout);

    // Exported: the sheet as PNG of the layout's size, each tile named by its settings.
    const QString folder = QString::fromStdString(TempPath("tiles"));
    QDir().mkpath(folder);
    std::string strError;
    const std::string sheetPath = TempPath("sheet.png");
    ASSERT_TRUE(pSheet->ExportSheet(sheetPath, strError)) << strError;
    EXPECT_EQ(QImage(QString::fromStdString(sheetPath)).size(),
              QSize(pSheet->Layout().nWidth, pSheet->Layout().nHeight));
    ASSERT_TRUE(pSheet->ExportTiles(folder.toStdString(), strError)) << strError;
    EXPECT_EQ(QDir(folder).entryList({"*.png"}).size(), 4);
    EXPECT_TRUE(QFileInfo(folder + "/2-mask-sobel_formula-sum.png").exists())
        << QDir(folder).entryList().join(" ").toStdString();

    // The CLI's sweep of the same settings writes the same sheet.
    const QString cliSheet = QString::fromStdString(TempPath("cli-sheet.png"));
    ASSERT_EQ(QProcess::execute(CORVALA_CLI_PATH, {"sweep", "edge-detect", QString::fromStdString(f.strPath), "--mask",
                                                   "sobel,prewitt", "--formula", "and,sum", "-o", cliSheet}),
              0);
    const QImage window(QString::fromStdString(sheetPath)), cli(cliSheet);
    ASSERT_EQ(window.size(), cli.size());
    EXPECT_TRUE(window.convertToFormat(QImage::Format_RGB32) == cli.convertToFormat(QImage::Format_RGB32));
}

TEST(SweepWindow, ASweepOnTheSelectionRunsTheChosenTileOnTheWholeImage)
{
    CSweepFixture f;
    CCorvalaView& view = f.View();
    view.SetSelection(CCropRect{8, 4, 20, 12});
    CSweepDialog& dialog = f.Dialog();
    dialog.SelectCommand("edge-detect");
    dialog.SetOptionValues("mask", "sobel;prewitt");
    dialog.SetOnSelection(true);
    CSheetWindow* pSheet = f.Run(dialog);
    ASSERT_NE(pSheet, nullptr) << dialog.Message().toStdString();
    EXPECT_FALSE(pSheet->IsWholeImage());
    EXPECT_EQ(pSheet->Results().pictures[0].picture.Width(), 20);

    const CSheetBox& box = pSheet->Layout().places[1].picture;
    pSheet->ClickAt({box.nX + 1.0, box.nY + 1.0});
    ASSERT_TRUE(WaitUntil([&] { return !view.IsCommandRunning(); }));
    ASSERT_EQ(view.m_bmpResult.Width(), 48);
    const CRaster chosen = view.m_bmpResult;
    view.m_settings = pSheet->Runs()[1].params.settings;
    view.RunCommand(ID_EDGE_DETECT);
    ASSERT_TRUE(WaitForCommand(view));
    EXPECT_EQ(view.m_bmpResult, chosen);
}

TEST(SweepWindow, ChoosingATileIsOneStepThatUndoTakesBack)
{
    CSweepFixture f;
    CCorvalaView& view = f.View();
    f.frame->OnCmdMsg(ID_INVERT_COLOURS);
    ASSERT_TRUE(WaitForCommand(view));
    const CRaster inverted = view.m_bmpResult;
    const std::string invertedLabel = view.ResultLabel();
    CSweepDialog& dialog = f.Dialog();
    dialog.SelectCommand("edge-detect");
    dialog.SetOptionValues("mask", "sobel;prewitt");
    CSheetWindow* pSheet = f.Run(dialog);
    ASSERT_NE(pSheet, nullptr) << dialog.Message().toStdString();
    auto click = [&](std::size_t nTile) {
        const CSheetBox& box = pSheet->Layout().places[nTile].picture;
        pSheet->ClickAt({box.nX + 1.0, box.nY + 1.0});
    };
    const CRaster& tile0 = pSheet->Results().pictures[0].picture;
    const CRaster& tile1 = pSheet->Results().pictures[1].picture;

    click(0);
    click(1);
    EXPECT_EQ(view.m_bmpResult, tile1);
    // The History shows the chosen result on its last line, the image untouched.
    ASSERT_NE(f.frame->HistoryPanel(), nullptr);
    EXPECT_TRUE(f.frame->HistoryPanel()->isVisible());
    QListWidget* pList = f.frame->HistoryPanel()->List();
    ASSERT_EQ(pList->count(), 2);
    EXPECT_EQ(pList->item(1)->text().toStdString(), "Result: " + pSheet->Runs()[1].strLabel);
    EXPECT_EQ(f.doc.HistoryLevel(), 0);

    // Each choice is one step back, to the result before it, recipe and label included.
    EXPECT_EQ(view.CommandEnableState(ID_EDIT_UNDO), true);
    f.frame->OnCmdMsg(ID_EDIT_UNDO);
    EXPECT_EQ(view.m_bmpResult, tile0);
    ASSERT_TRUE(view.ResultRecipe());
    EXPECT_EQ(view.ResultRecipe()->steps.back(), pSheet->Runs()[0].step);
    f.frame->OnCmdMsg(ID_EDIT_UNDO);
    EXPECT_EQ(view.m_bmpResult, inverted);
    EXPECT_EQ(view.ResultLabel(), invertedLabel);
    EXPECT_EQ(view.CommandEnableState(ID_EDIT_UNDO), false);
    f.frame->OnCmdMsg(ID_EDIT_REDO);
    EXPECT_EQ(view.m_bmpResult, tile0);

    // Another command's result ends the choices: Redo has nothing of them left to bring back.
    f.frame->OnCmdMsg(ID_INVERT_COLOURS);
    ASSERT_TRUE(WaitForCommand(view));
    EXPECT_EQ(view.CommandEnableState(ID_EDIT_REDO), false);
    EXPECT_EQ(view.CommandEnableState(ID_EDIT_UNDO), false);
    EXPECT_EQ(view.m_bmpResult, inverted);
}

TEST(SweepWindow, CancelLeavesThePreviousResultAndOpensNoSheet)
{
    CFrameFixture f;
    const std::string path = TempPath("sweep-large.bmp");
    WriteBmp24(path, 1200, 900, Stripes);
    ASSERT_TRUE(f.frame->OpenDocumentFile(QString::fromStdString(path)));
    CCorvalaView& view = f.View();
    f.frame->OnCmdMsg(ID_INVERT_COLOURS);
    ASSERT_TRUE(WaitForCommand(view));
    const CRaster before = view.m_bmpResult;
    f.frame->OnCmdMsg(ID_TOOLS_COMPARE_SETTINGS);
    CSweepDialog& dialog = *view.CompareSettingsDialog();
    dialog.SelectCommand("edge-detect");
    dialog.SetOptionValues("mask", "sobel;prewitt;kirsch;quick;laplacian;laplacian-approx");
    dialog.SetOptionValues("formula", "and,or,sum");
    dialog.OnRun();
    ASSERT_TRUE(view.IsCommandRunning());
    dialog.OnCancel(); // as the dialog's Cancel button does, long before 18 runs of 1200 x 900 end
    ASSERT_TRUE(WaitUntil([&] { return !view.IsCommandRunning(); }));
    EXPECT_EQ(view.LastSheetWindow(), nullptr);
    EXPECT_EQ(view.m_bmpResult, before);
    EXPECT_NE(dialog.Message().indexOf("Cancelled"), -1) << dialog.Message().toStdString();
}

TEST(SweepWindow, TooManyRunsAreRefusedBeforeAnyWork)
{
    CSweepFixture f;
    CSweepDialog& dialog = f.Dialog();
    ASSERT_TRUE(dialog.SelectCommand("genetic"));
    ASSERT_TRUE(dialog.SetOptionValues("random-seed", "1..65"));
    EXPECT_EQ(f.Run(dialog), nullptr);
    EXPECT_NE(dialog.Message().indexOf("64"), -1) << dialog.Message().toStdString();
}
