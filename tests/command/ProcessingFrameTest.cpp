/*
 * Runs image commands through the frame around them and checks what the caller is left with after
 * each outcome. The fixture saves a raster as a BMP file, opens it as a document and hands that to
 * RunImageCommand, together with a recording progress object and a result raster filled beforehand
 * where its fate matters. A missing image, a cancelled dialog and an interrupted run keep the old
 * result, while a refusal empties it and shows one message box. The last test goes one level lower
 * and calls RunFrameWork directly, to see which source it reads and that left-over pixels do not
 * leak into a result.
 */
#include "command/ProcessingFrame.h"
#include "dib/CorvalaDoc.h"
#include "dib/Myfile.h"
#include "platform/MemoryBudget.h"
#include "res/Resource.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace {
// A document holding a w x h picture, read back from a real BMP file.
class CFrameTest : public ::testing::Test {
protected:
    // Has to be called before Run in tests that need an image; without it the document stays
    // empty, which the first fixture test uses. It returns void because the ASSERT macros leave
    // the function without a value.
    void Open(const CRaster& picture)
    {
        // The process id keeps test programs running side by side from writing the same file. The
        // path is stored before the save, so TearDown also removes a file whose opening failed.
        m_path = fs::temp_directory_path() / ("corvala-frame-" + std::to_string(::getpid()) + ".bmp");
        std::string error;
        ASSERT_TRUE(SaveRasterAsBmp(picture, m_path.string(), error)) << error;
        ASSERT_TRUE(m_doc.OnOpenDocument(m_path.string()));
        ASSERT_NE(m_doc.GetImageHandle(), nullptr);
    }
    void TearDown() override
    {
        // The path is empty in a test that did not call Open, and then there is nothing to remove.
        if (!m_path.empty())
            fs::remove(m_path);
    }
    // Uses default parameters and, unless a test passes ask, an empty callback, so no dialog step
    // takes part. nId must be in the command table, as the result of FindCommand is dereferenced
    // at once.
    CFrameOutcome Run(int nId, CRaster& result, int& nExtraHeight, CRecordingProgress& progress,
                      const AskParamsFn& ask = {})
    {
        return RunImageCommand(*FindCommand(nId), m_doc, CCommandParams{}, progress, result, nExtraHeight, ask);
    }

    CCorvalaDoc m_doc;
    fs::path m_path;
};
} // namespace

TEST(ProcessingFrame, ProgressRangeIsTheLargerSideStepPerColumn)
{
    // The upper end behaves like a signed 16-bit number: 40000 - 65536 = -25536. The step is that
    // end divided by the width in whole numbers: 300 / 100 = 3, 300 / 300 = 1, and -25536 / 40000
    // = 0.
    struct {
        int w, h, upper, step;
    } cases[] = {{1, 1, 1, 1}, {100, 300, 300, 3}, {300, 100, 300, 1}, {40000, 10, -25536, 0}};
    for (const auto& c : cases) {
        const CProgressRange range = ProgressRangeFor(c.w, c.h);
        EXPECT_EQ(range.nUpper, c.upper) << c.w << "x" << c.h;
        EXPECT_EQ(range.nStep, c.step) << c.w << "x" << c.h;
    }
}

TEST_F(CFrameTest, WithoutAnImageTheGuardWarnsAndNothingChanges)
{
    CMessageBoxRecorder boxes;
    CRecordingProgress progress;
    CRaster result = MakeUniform(2, 2, RGB(1, 2, 3));
    // Starts at 7 so that the 0 expected below proves the invert run resets it, even though it
    // stops for want of an image.
    int nExtraHeight = 7;
    EXPECT_EQ(Run(ID_INVERT_COLOURS, result, nExtraHeight, progress).eResult, EFrameResult::NoImage);
    ASSERT_EQ(boxes.messages.size(), 1u);
    EXPECT_EQ(boxes.messages[0].strText, "Please open any  .bmp file and then run this function.");
    EXPECT_EQ(boxes.messages[0].strCaption, "Error-Corvala");
    EXPECT_EQ(boxes.messages[0].nType, unsigned(MB_OK | MB_ICONWARNING));
    EXPECT_EQ(result, MakeUniform(2, 2, RGB(1, 2, 3)));
    EXPECT_TRUE(progress.texts.empty());
    EXPECT_EQ(progress.nControlsCreated, 0);
    EXPECT_EQ(nExtraHeight, 0);

    // Prototyping sets its 50 rows before the guard stops it; the genetic command keeps the old value.
    EXPECT_EQ(Run(ID_PROTOTYPING, result, nExtraHeight, progress).eResult, EFrameResult::NoImage);
    // This 50 is also the starting value of the genetic run that follows, so the order of the two
    // runs matters.
    EXPECT_EQ(nExtraHeight, 50);
    EXPECT_EQ(Run(ID_GENETIC, result, nExtraHeight, progress).eResult, EFrameResult::NoImage);
    EXPECT_EQ(nExtraHeight, 50);
}

TEST_F(CFrameTest, BorderProgressControlAndReady)
{
    // The source holds neither red nor black, so the colours found in the bottom row cannot be
    // left over from it.
    Open(MakeUniform(5, 4, RGB(200, 100, 50)));
    struct {
        int nId;
        COLORREF crBorder;
        int nControls;
    } cases[] = {{ID_EDGE_DETECT, RGB(255, 0, 0), 1},
                 {ID_INVERT_COLOURS, RGB(0, 0, 0), 1},
                 {ID_COLOUR_TO_GREY, RGB(0, 0, 0), 0},
                 {ID_SPLIT_MERGE, RGB(0, 0, 0), 1}};
    for (const auto& c : cases) {
        CRecordingProgress progress;
        CRaster result;
        int nExtraHeight = 9;
        ASSERT_EQ(Run(c.nId, result, nExtraHeight, progress).eResult, EFrameResult::Done) << c.nId;
        EXPECT_EQ(nExtraHeight, 0);
        ASSERT_EQ(result.Width(), 5);
        ASSERT_EQ(result.Height(), 4);
        // Row 3 is the last of the four, and the whole of it must carry the border colour.
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(result.GetPixel(x, 3), c.crBorder) << c.nId;
        EXPECT_EQ(progress.nControlsCreated, c.nControls) << c.nId;
        EXPECT_EQ(progress.nControlsDestroyed, c.nControls) << c.nId;
        // The range follows the larger side, 5 of 5 x 4. A command that creates no control leaves
        // the recorder's value at 0.
        EXPECT_EQ(progress.nUpper, c.nControls ? 5 : 0);
        ASSERT_FALSE(progress.texts.empty());
        EXPECT_EQ(progress.texts.back(), "Ready");
    }
}

TEST_F(CFrameTest, PrototypingResultIsTallerAndShowsFiftyMoreRows)
{
    // The raster grows from 20 to 120 rows, but the extra height is 50, so a view showing source
    // rows plus extra height shows 70 of them.
    Open(MakeUniform(30, 20, RGB(90, 90, 90)));
    CRecordingProgress progress;
    CRaster result;
    int nExtraHeight = 0;
    ASSERT_EQ(Run(ID_PROTOTYPING, result, nExtraHeight, progress).eResult, EFrameResult::Done);
    EXPECT_EQ(result.Height(), 120);
    EXPECT_EQ(nExtraHeight, 50);
}

TEST_F(CFrameTest, CancelledDialogKeepsTheOldResult)
{
    Open(MakeUniform(6, 6, RGB(10, 20, 30)));
    CRecordingProgress progress;
    // Differs from the document in size and colour, so any work done in spite of the cancel would
    // show.
    CRaster result = MakeUniform(3, 3, RGB(4, 5, 6));
    int nExtraHeight = 0;
    int nAsked = 0;
    // Stands in for the dialog: it is given the document's size, and returning false means the
    // user backed out.
    const auto cancel = [&](CCommandParams&, int w, int h) {
        ++nAsked;
        EXPECT_EQ(w, 6);
        EXPECT_EQ(h, 6);
        return false;
    };
    EXPECT_EQ(Run(ID_REGION_GROW, result, nExtraHeight, progress, cancel).eResult, EFrameResult::Cancelled);
    EXPECT_EQ(nAsked, 1);
    EXPECT_EQ(result, MakeUniform(3, 3, RGB(4, 5, 6)));
}

TEST_F(CFrameTest, RefusedCommandTellsWhyAndLeavesNoResult)
{
    Open(MakeUniform(1, 1, RGB(10, 20, 30)));
    CMessageBoxRecorder boxes;
    CRecordingProgress progress;
    CRaster result = MakeUniform(3, 3, RGB(4, 5, 6));
    int nExtraHeight = 0;
    // Watershed needs at least two rows and columns.
    const CFrameOutcome outcome = Run(ID_WATERSHED, result, nExtraHeight, progress);
    EXPECT_EQ(outcome.eResult, EFrameResult::Refused);
    // Unlike after a cancel, the earlier 3 x 3 picture is gone, so it cannot be taken for the
    // output of the refused command.
    EXPECT_TRUE(result.IsEmpty());
    ASSERT_EQ(boxes.messages.size(), 1u);
    EXPECT_EQ(boxes.messages[0].strText, outcome.strMessage);
    EXPECT_EQ(boxes.messages[0].strCaption, "Corvala");
}

TEST_F(CFrameTest, WorkingMemoryBeyondTheBudgetIsRefused)
{
    Open(MakeUniform(100, 100, RGB(10, 20, 30)));
    CMessageBoxRecorder boxes;
    CRecordingProgress progress;
    CRaster result;
    int nExtraHeight = 0;
    // Room for the rasters, not for the watershed's planes.
    SetMemoryBudgetForTesting(100000);
    const CFrameOutcome outcome = Run(ID_WATERSHED, result, nExtraHeight, progress);
    // Taken back right after the run and before the checks, so that no later test works under the
    // small budget.
    SetMemoryBudgetForTesting(std::nullopt);
    EXPECT_EQ(outcome.eResult, EFrameResult::Refused);
    EXPECT_FALSE(outcome.strMessage.empty());
    EXPECT_EQ(boxes.messages.size(), 1u);
    EXPECT_TRUE(result.IsEmpty());
}

TEST_F(CFrameTest, CancelRequestedDuringTheRunKeepsThePreviousResultAndSaysNothing)
{
    // The request comes while the command computes; a command that does not poll still ends, and its
    // picture is dropped.
    class CCancellingProgress : public CRecordingProgress {
    public:
        // True from the first call on, so a command that polls finds the request at once, and one
        // that does not meets it when the frame looks after the work.
        bool IsCancelRequested() const override { return true; }
    };
    Open(MakeUniform(8, 6, RGB(10, 20, 30)));
    CMessageBoxRecorder boxes;
    for (const int nId : {ID_INVERT_COLOURS, ID_WATERSHED, ID_PROTOTYPING}) {
        CCancellingProgress progress;
        CRaster result = MakeUniform(3, 3, RGB(4, 5, 6));
        int nExtraHeight = 0;
        EXPECT_EQ(Run(nId, result, nExtraHeight, progress).eResult, EFrameResult::Interrupted) << nId;
        EXPECT_EQ(result, MakeUniform(3, 3, RGB(4, 5, 6))) << nId;
        // Progress texts may have been written before the stop, but the closing one must not be
        // there. The control, if one was created, still has to be destroyed.
        EXPECT_TRUE(progress.texts.empty() || progress.texts.back() != "Ready") << nId;
        EXPECT_EQ(progress.nControlsCreated, progress.nControlsDestroyed) << nId;
    }
    // The user asked for the stop, so no box reports it, unlike a refusal.
    EXPECT_TRUE(boxes.messages.empty());
}

TEST_F(CFrameTest, TheWorkReusesOnlyARasterOfTheResultsSizeAndReadsOnlyAMatchingSource)
{
    Open(MakeUniform(9, 7, RGB(10, 20, 30)));
    const CCommandInfo& invert = *FindCommand(ID_INVERT_COLOURS);
    // Passes the document's 9 x 7 as the job's size whatever source comes in; that size is what a
    // kept source is measured against.
    auto Work = [&](std::shared_ptr<const CRaster> pSource, CRaster& result) {
        CRecordingProgress progress;
        return RunFrameWork(CFrameJob{&invert, {}, 9, 7, std::move(pSource)}, m_doc, progress, result);
    };
    // Both start empty, so these reference pictures cannot owe anything to reused pixels.
    CRaster ofDocument, ofKept;
    ASSERT_TRUE(Work(nullptr, ofDocument).bOk);
    auto pPicture = std::make_shared<CRaster>(MakeUniform(9, 7, RGB(200, 100, 0)));
    pPicture->SetPixel(4, 3, RGB(250, 150, 60));
    const std::shared_ptr<const CRaster> pKept = pPicture;
    ASSERT_TRUE(Work(pKept, ofKept).bOk);
    EXPECT_NE(ofKept, ofDocument); // the kept source is what the work reads

    struct {
        const char* pszCase;
        CRaster before;
        std::shared_ptr<const CRaster> pSource;
        // A reference, so ofDocument and ofKept must be filled before the table is used and
        // outlive it.
        const CRaster& expected;
    } cases[] = {
        {"a left-over result of the same size", MakeUniform(9, 7, RGB(1, 2, 3)), nullptr, ofDocument},
        {"a raster of another size", MakeUniform(4, 40, RGB(1, 2, 3)), nullptr, ofDocument},
        {"the kept source and a left-over result", MakeUniform(9, 7, RGB(1, 2, 3)), pKept, ofKept},
        // A source that does not have the document's size is not read: the work paints its own.
        {"a stale source", CRaster(), std::make_shared<const CRaster>(MakeUniform(5, 5, 0)), ofDocument},
    };
    for (auto& c : cases) {
        // A fresh copy gives the work the left-over raster of the case to reuse or replace.
        CRaster result = c.before;
        EXPECT_TRUE(Work(c.pSource, result).bOk) << c.pszCase;
        EXPECT_EQ(result, c.expected) << c.pszCase;
    }

    // Refused before the work starts: a left-over raster does not survive as a result.
    CRaster result = MakeUniform(9, 7, RGB(1, 2, 3));
    // Too little even to begin, whereas the budget of 100000 in the watershed test leaves room for
    // the rasters.
    SetMemoryBudgetForTesting(100);
    const CCommandStatus refused = Work(nullptr, result);
    SetMemoryBudgetForTesting(std::nullopt);
    EXPECT_FALSE(refused.bOk);
    EXPECT_FALSE(refused.strMessage.empty());
    EXPECT_TRUE(result.IsEmpty());
}
