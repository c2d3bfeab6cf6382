// Running recipes: every step checked before any work, each step on the image-sized part of the one
// before (as "Use Result as Image" takes it), the last one as the view shows it.
#include "command/Recipe.h"
#include "command/CommandOptions.h"
#include "command/Crop.h"
#include "dib/Myfile.h"
#include "platform/MessageBox.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {
// A 13 x 9 picture with every channel varying, so that flips and filters all change it.
CRaster Picture()
{
    // The mask with 255 keeps each channel within a byte: at x 12, y 8 red is 444 + 88 = 532,
    // which becomes 20.
    CRaster picture;
    picture.Create(13, 9);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 13; ++x)
            picture.SetPixel(x, y, RGB((x * 37 + y * 11) & 255, (y * 53 + x) & 255, ((x ^ y) * 29) & 255));
    return picture;
}

// Hands over the first nRows rows as the document's image; rows below them do not reach the
// command. It returns void because of the ASSERT.
void Attach(CCorvalaDoc& doc, const CRaster& picture, int nRows)
{
    const HDIB hDib = DibFromRaster(picture, nRows);
    ASSERT_NE(hDib, nullptr);
    doc.AttachImage(hDib);
}

// One step by hand, as the window runs it: the frame on the document, its shown rows.
CRaster RunOne(const char* pszCommand, const std::vector<COptionValue>& options, const CRaster& picture, int nRows,
               int& nShownRows)
{
    // A new document for each call, so nothing but the picture passes from one hand-run step to
    // the next.
    CCorvalaDoc doc;
    Attach(doc, picture, nRows);
    const CCommandInfo& command = *FindCommandByCliName(pszCommand);
    const CParsedOptions parsed = ParseCommandOptions(command, options);
    EXPECT_TRUE(parsed.params) << parsed.strError;
    CNullProgress progress;
    CRaster result;
    int nExtraHeight = 0;
    EXPECT_EQ(RunImageCommand(command, doc, *parsed.params, progress, result, nExtraHeight).eResult,
              EFrameResult::Done);
    // The view shows the source's height plus the extra height, but no more rows than the result
    // has. For a picture of 9 rows prototyping gives 9 + 50 = 59.
    nShownRows = std::min(result.Height(), picture.Height() + nExtraHeight);
    return result;
}
} // namespace

TEST(Recipe, StepsChainAsUseResultAsImageDoes)
{
    // Prototyping draws random numbers, so its seed is fixed; otherwise the run by hand and the
    // recipe could differ.
    const CRaster picture = Picture();
    const CRecipe recipe{"in.bmp",
                         {{"edge-detect", {{"mask", "sobel"}, {"formula", "or"}}},
                          {"median", {}},
                          {"prototyping", {{"resolution", "high"}, {"random-seed", "5"}}}}};
    std::vector<CResolvedStep> steps;
    std::string strError;
    ASSERT_TRUE(ResolveRecipe(recipe, steps, strError)) << strError;

    int nShown = 0;
    // nShown is overwritten by each call, so the value compared later is that of the last step.
    // Passing 9 rows on cuts each result to the size of the image it came from.
    const CRaster one = RunOne("edge-detect", {{"mask", "sobel"}, {"formula", "or"}}, picture, 9, nShown);
    const CRaster two = RunOne("median", {}, one, 9, nShown);
    const CRaster three = RunOne("prototyping", {{"resolution", "high"}, {"random-seed", "5"}}, two, 9, nShown);
    EXPECT_EQ(nShown, 9 + 50);

    CCorvalaDoc doc;
    Attach(doc, picture, 9);
    CNullProgress progress;
    CRaster result;
    int nShownRows = 0;
    std::vector<std::size_t> started;
    // The callback's first argument counts steps from 0, while the messages count from 1.
    const CFrameOutcome outcome =
        RunRecipe(steps, doc, progress, result, nShownRows, [&](std::size_t i, std::size_t) { started.push_back(i); });
    ASSERT_EQ(outcome.eResult, EFrameResult::Done) << outcome.strMessage;
    EXPECT_EQ(started, (std::vector<std::size_t>{0, 1, 2}));
    EXPECT_EQ(nShownRows, nShown);
    ASSERT_EQ(result.Width(), three.Width());
    ASSERT_EQ(result.Height(), three.Height());
    // Compares the shown rows alone, as the rows below them are not part of what the recipe
    // delivers.
    for (int y = 0; y < nShownRows; ++y)
        for (int x = 0; x < result.Width(); ++x)
            ASSERT_EQ(result.GetPixel(x, y), three.GetPixel(x, y)) << x << "," << y;
}

TEST(Recipe, EveryStepIsCheckedBeforeAnyWork)
{
    // ResolveRecipe is given no document, so these faults are found from the recipe alone. A
    // message ending in a colon and a space leaves the reason open and pins down just the step and
    // its command.
    const struct {
        CRecipe recipe;
        const char* pszMessage;
    } cases[] = {
        {{"", {}}, "the recipe has no steps"},
        {{"", {{"median", {}}, {"sharpen", {}}}}, "step 2 (sharpen): unknown command 'sharpen'"},
        {{"", {{"median", {{"seed", "3,3"}}}}}, "step 1 (median): median takes no --seed"},
        {{"", {{"genetic", {{"population", "3"}}}}}, "step 1 (genetic): "},
        {{"", {{"edge-detect", {{"mask", "soble"}}}}}, "step 1 (edge-detect): --mask takes one of"},
        {{"", {{"invert", {}}, {"genetic", {{"colour", "1"}}}}}, "step 2 (genetic): "},
    };
    for (const auto& c : cases) {
        std::vector<CResolvedStep> steps;
        std::string strError;
        EXPECT_FALSE(ResolveRecipe(c.recipe, steps, strError)) << c.pszMessage;
        EXPECT_EQ(strError.rfind(c.pszMessage, 0), 0u) << strError;
    }
}

TEST(Recipe, AStepRecordsWhatItUsedAndResolvesToTheSame)
{
    // Goes through the table itself, so a command added there is covered without a change here.
    // Entries without a run function cannot be a step and are passed over.
    for (const CCommandInfo& command : CommandTable()) {
        if (!command.pfnRun)
            continue;
        // Several values are moved off their defaults, so that a setting lost on the way through
        // the step's text would show for the commands that record it.
        CCommandParams params;
        params.settings.m_nFormula = 0;
        params.genetic.m_nGenerationSize = 6;
        params.nSeedX = 4;
        params.nRandomSeed = 1767398400;
        const CRecipeStep step = RecipeStepOf(command, params);
        std::vector<CResolvedStep> steps;
        std::string strError;
        ASSERT_TRUE(ResolveRecipe({"", {step}}, steps, strError)) << command.pszCliName << ": " << strError;
        // Steps are compared, not parameters: a command records just the options it takes, and the
        // rest may differ after resolving.
        EXPECT_EQ(RecipeStepOf(command, steps[0].params), step) << command.pszCliName;
    }
}

TEST(Recipe, ARefusingStepEndsTheRunAndNamesItself)
{
    // Region growing's seed lies outside a 13 x 9 picture: the second step refuses.
    std::vector<CResolvedStep> steps;
    std::string strError;
    // Resolving succeeds because the seed is well-formed; whether it lies inside the picture is
    // known once the step runs.
    ASSERT_TRUE(ResolveRecipe({"", {{"invert", {}}, {"region-grow", {{"seed", "40,40"}}}}}, steps, strError))
        << strError;
    CCorvalaDoc doc;
    Attach(doc, Picture(), 9);
    const CMessageCapture capture;
    CNullProgress progress;
    CRaster result;
    int nShownRows = 0;
    const CFrameOutcome outcome = RunRecipe(steps, doc, progress, result, nShownRows);
    EXPECT_EQ(outcome.eResult, EFrameResult::Refused);
    EXPECT_EQ(outcome.strMessage.rfind("step 2 (region-grow): ", 0), 0u) << outcome.strMessage;
}

// A crop (the window's Crop to Selection) is a step too: the picture cut to the rectangle, clipped
// to the image, and the next step runs on it.
TEST(Recipe, CropStepsCutThePictureForTheStepsAfterThem)
{
    const CRaster picture = Picture();
    std::vector<CResolvedStep> steps;
    std::string strError;
    // The rectangle asks for rows 1 to 20 of a picture with 9, so 9 - 1 = 8 remain. The width of 8
    // ends at 2 + 8 = 10, within the 13 columns, and stays.
    ASSERT_TRUE(ResolveRecipe({"", {{"crop", {{"rect", "2,1,8,20"}}}, {"invert", {}}}}, steps, strError)) << strError;
    CCorvalaDoc doc;
    Attach(doc, picture, 9);
    CNullProgress progress;
    CRaster result;
    int nShownRows = 0;
    ASSERT_EQ(RunRecipe(steps, doc, progress, result, nShownRows).eResult, EFrameResult::Done);

    CRaster cropped;
    // The same cut by hand with the height already clipped, followed by the same invert, gives the
    // picture to compare with.
    ASSERT_TRUE(CropRaster(picture, 9, {2, 1, 8, 8}, cropped, strError)) << strError;
    int nShown = 0;
    const CRaster expected = RunOne("invert", {}, cropped, 8, nShown);
    ASSERT_EQ(result.Width(), 8);
    ASSERT_EQ(nShownRows, 8);
    for (int y = 0; y < nShownRows; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(result.GetPixel(x, y), expected.GetPixel(x, y)) << x << "," << y;

    // No rectangle, a zero width, and an option that crop does not take: each is refused while
    // resolving.
    for (const CRecipe& bad : {CRecipe{"", {{"crop", {}}}}, CRecipe{"", {{"crop", {{"rect", "1,1,0,3"}}}}},
                               CRecipe{"", {{"crop", {{"rect", "1,1,2,2"}, {"seed", "1,1"}}}}}}) {
        EXPECT_FALSE(ResolveRecipe(bad, steps, strError));
        EXPECT_EQ(strError.rfind("step 1 (crop): ", 0), 0u) << strError;
    }
    // A well-formed rectangle resolves even when it misses the picture; the refusal comes with the
    // run, where the size is known.
    ASSERT_TRUE(ResolveRecipe({"", {{"crop", {{"rect", "40,40,2,2"}}}}}, steps, strError));
    EXPECT_EQ(RunRecipe(steps, doc, progress, result, nShownRows).eResult, EFrameResult::Refused);
}
