// Settings sweeps: the grid in its fixed order, every run checked before any work, and each run's
// picture byte for byte the one the command gives alone, whatever runs beside it.
#include "command/Sweep.h"
#include "command/CommandMemory.h"
#include "command/CommandOptions.h"
#include "dib/Myfile.h"
#include "platform/MemoryBudget.h"
#include "platform/Parallel.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>

namespace {
// A 48 x 40 picture with edges, gradients and every channel varying.
CRaster Picture()
{
    // The disk is centred on (20, 18), and its squared distance must stay below 120, so it reaches
    // 10 pixels each way: x 10 to 30, y 8 to 28. Inside, the colour changes by one step per pixel;
    // outside, red wraps at 256 and gives hard jumps. The region-grow seeds below depend on this:
    // 20,18 is in the disk, while 2,2 (distance 580) and 40,30 (distance 544) are outside.
    CRaster picture;
    picture.Create(48, 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 48; ++x) {
            const bool bInside = (x - 20) * (x - 20) + (y - 18) * (y - 18) < 120;
            picture.SetPixel(x, y,
                             bInside ? RGB(230, 200 - y, 40 + x) : RGB((x * 37 + y * 11) & 255, (y * 5) & 255, x * 3));
        }
    return picture;
}

// A failed ASSERT leaves only this helper, which must return void for it; the calling test goes on
// with a document that has no image attached.
void Attach(CCorvalaDoc& doc, const CRaster& picture)
{
    const HDIB hDib = DibFromRaster(picture);
    ASSERT_NE(hDib, nullptr);
    doc.AttachImage(hDib);
}

// The order of the axes is kept as given, and the grid depends on it: the first axis varies
// slowest.
CSweepRequest Request(const char* pszCommand, std::vector<CSweepAxis> axes)
{
    return {FindCommandByCliName(pszCommand), std::move(axes)};
}

// The run alone, as the CLI's run does it.
CSweepResult RunAlone(const CCorvalaDoc& doc, const CSweepRun& run)
{
    // EXPECT rather than ASSERT, because a function that returns a value cannot use ASSERT. After
    // a failure the result still comes back, and the comparison in the caller fails too.
    CNullProgress progress;
    CSweepResult alone;
    int nExtraHeight = 0;
    EXPECT_EQ(RunImageCommand(*run.pCommand, doc, run.params, progress, alone.picture, nExtraHeight).eResult,
              EFrameResult::Done);
    int w = 0, h = 0;
    GetImageSize(doc, w, h);
    // Rows shown are the image's own height plus the extra rows the command reported.
    alone.nShownRows = h + nExtraHeight;
    return alone;
}

// The values come back in the order of names, not in the order the run stores them. A name the run
// lacks adds nothing, so a missing option shows up as a shorter list.
std::vector<std::string> Options(const CSweepRun& run, std::initializer_list<const char*> names)
{
    std::vector<std::string> values;
    for (const char* pszName : names)
        for (const auto& [name, value] : run.step.options)
            if (name == pszName)
                values.push_back(value);
    return values;
}
} // namespace

TEST(SweepValues, ListsRangesAndPoints)
{
    // A comma separates values unless the text holds a semicolon or the option's own value
    // contains commas. So "sobel;1,2,3,4,5,6,7,8,9" is two masks, "3,4" is one seed point and
    // "10,20;30,40" is two. Ranges may stand among single numbers: "2,6..8,20" gives 2, 6, 7, 8,
    // 20.
    struct CCase {
        const COptionDescriptor* pOption;
        const char* pszText;
        std::vector<std::string> expected;
    } cases[] = {
        {&kMaskOption, "sobel,prewitt,kirsch", {"sobel", "prewitt", "kirsch"}},
        {&kMaskOption, "sobel;1,2,3,4,5,6,7,8,9", {"sobel", "1,2,3,4,5,6,7,8,9"}},
        {&kRandomSeedOption, "1..4", {"1", "2", "3", "4"}},
        {&kPopulationOption, "2,6..8,20", {"2", "6", "7", "8", "20"}},
        {&kRandomSeedOption, "5..5", {"5"}},
        {&kSeedOption, "10,20;30,40", {"10,20", "30,40"}},
        {&kSeedOption, "3,4", {"3,4"}},
        {&kInverseOption, "true,false", {"true", "false"}},
        // Values are the parser's to check: a word is kept as it is.
        {&kFormulaOption, "sum,nonsense", {"sum", "nonsense"}},
    };
    // EXPECT keeps the loop going, so one broken case does not hide the others; the streamed text
    // names the case.
    for (const CCase& c : cases) {
        std::vector<std::string> values;
        std::string strError;
        EXPECT_TRUE(SplitSweepValues(*c.pOption, c.pszText, values, strError)) << c.pszText << ": " << strError;
        EXPECT_EQ(values, c.expected) << c.pszText;
    }
}

TEST(SweepValues, MalformedListsAreRefused)
{
    // "1..65" is one value over the limit. "0..4294967295" stands for 2^32 values, a count that
    // becomes 0 in 32-bit arithmetic, so it must be refused by a count that does not wrap. An
    // empty value is refused wherever it stands: between commas, after a closing semicolon or as
    // the whole text.
    struct CCase {
        const COptionDescriptor* pOption;
        const char* pszText;
        const char* pszMessagePart;
    } cases[] = {
        {&kMaskOption, "sobel,,kirsch", "empty value"},
        {&kFormulaOption, "", "empty value"},
        {&kRandomSeedOption, "4..1", "runs backwards"},
        {&kRandomSeedOption, "1..x", "ranges A..B"},
        {&kRandomSeedOption, "..3", "ranges A..B"},
        {&kRandomSeedOption, "1..65", "at most 64 runs"},
        {&kRandomSeedOption, "0..4294967295", "at most 64 runs"},
        {&kSeedOption, "1,2;", "empty value"},
    };
    for (const CCase& c : cases) {
        std::vector<std::string> values;
        std::string strError;
        EXPECT_FALSE(SplitSweepValues(*c.pOption, c.pszText, values, strError)) << c.pszText;
        // Only the telling part of the message is compared, so the wording around it may change
        // without breaking the test.
        EXPECT_NE(strError.find(c.pszMessagePart), std::string::npos) << c.pszText << ": " << strError;
    }
}

TEST(SweepGrid, FirstOptionVariesSlowestAndEachRunIsItsOptions)
{
    // 3 masks x 2 formulas x 1 inverse make 6 runs. Run i has mask i / 2 and formula i % 2, so run
    // 3 is kirsch with sum.
    const CSweepRequest request = Request(
        "edge-detect", {{"mask", {"sobel", "kirsch", "quick"}}, {"formula", {"and", "sum"}}, {"inverse", {"true"}}});
    std::vector<CSweepRun> runs;
    std::string strError;
    ASSERT_TRUE(ResolveSweep(request, runs, strError)) << strError;
    ASSERT_EQ(runs.size(), 6u);
    const std::vector<std::vector<std::string>> expected = {{"sobel", "and"},  {"sobel", "sum"}, {"kirsch", "and"},
                                                            {"kirsch", "sum"}, {"quick", "and"}, {"quick", "sum"}};
    for (std::size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(Options(runs[i], {"mask", "formula"}), expected[i]) << i;
        EXPECT_EQ(Options(runs[i], {"inverse"}), std::vector<std::string>{"true"});
        // Parsing the stored options again must give the stored parameters; otherwise a run
        // repeated from its options would differ from the one in the sweep.
        const CParsedOptions parsed = ParseCommandOptions(*runs[i].pCommand, runs[i].step.options);
        ASSERT_TRUE(parsed.params);
        EXPECT_EQ(*parsed.params, runs[i].params) << i;
    }
    // The full label also names settings the request never gave: Monochrome appears although no
    // output-type was set.
    EXPECT_EQ(runs[0].strLabel, "Edge Detect: Sobel, Difference-AND, Monochrome, Inverse");
    // The label on the sheet leaves out what every run shares.
    EXPECT_EQ(runs[0].strShort, "Sobel, Difference-AND");
    // Monochrome and Inverse are the same in all six runs, so the short label carries the two
    // varying settings alone.
    EXPECT_EQ(runs[3].strShort, "Krisch, Summation");
}

TEST(SweepGrid, UnsweptRandomSeedIsOneForEveryRun)
{
    // With no random-seed axis the runs must still share one seed, or their pictures would differ
    // by chance as well as by population.
    std::vector<CSweepRun> runs;
    std::string strError;
    ASSERT_TRUE(ResolveSweep(Request("genetic", {{"population", {"4", "6", "8"}}}), runs, strError)) << strError;
    ASSERT_EQ(runs.size(), 3u);
    for (const CSweepRun& run : runs)
        EXPECT_EQ(run.params.nRandomSeed, runs[0].params.nRandomSeed);
    EXPECT_EQ(runs[1].strShort, "population 6");
}

TEST(SweepGrid, RefusalsBeforeAnyWork)
{
    // The limit applies to the product of the axis lengths, even when values repeat: 9 equal seeds
    // x 8 equal populations count as 72. Runs in messages are numbered from 1 in grid order. With
    // masks sobel, kirsch and formulas sum, xor, the formula changes fastest, so the first bad
    // one, xor, falls in run 2.
    struct CCase {
        CSweepRequest request;
        const char* pszMessage;
    } cases[] = {
        {Request("edge-detect", {{"mask", {"sobel", "prewitt", "kirsch", "quick", "laplacian"}},
                                 {"formula", {"and", "or", "sum"}},
                                 {"output-type", {"mono", "colour"}},
                                 {"inverse", {"true", "false"}}}),
         "a sweep takes at most 64 runs; this one has 60"},
        {Request("genetic",
                 {{"random-seed", std::vector<std::string>(9, "1")}, {"population", std::vector<std::string>(8, "4")}}),
         "a sweep takes at most 64 runs; this one has 72"},
        {Request("median", {{"mask", {"sobel"}}}), "median takes no --mask"},
        {Request("edge-detect", {{"mask", {"sobel"}}, {"mask", {"kirsch"}}}), "--mask is given twice"},
        {Request("edge-detect", {{"mask", {}}}), "--mask has no values"},
        {Request("edge-detect", {{"mask", {"sobel", "kirsch"}}, {"formula", {"sum", "xor"}}}),
         "run 2 (mask=sobel, formula=xor): --formula takes and, or or sum"},
        {Request("genetic", {{"population", {"4", "5"}}}), "run 2 (population=5): --population"},
        {{nullptr, {}}, "a sweep needs a command that makes a picture"},
    };
    // 60 is allowed; the first case proves that the count is the product.
    std::vector<CSweepRun> runs;
    std::string strError;
    EXPECT_TRUE(ResolveSweep(cases[0].request, runs, strError)) << strError;
    EXPECT_EQ(runs.size(), 60u);
    // Case 0 is the accepted one, so the refusals start at 1. The runs vector still holds its 60
    // runs when the first refusal comes, which makes the empty check below prove that a refusal
    // clears the output.
    for (std::size_t i = 1; i < std::size(cases); ++i) {
        EXPECT_FALSE(ResolveSweep(cases[i].request, runs, strError)) << cases[i].pszMessage;
        EXPECT_TRUE(runs.empty());
        // Compared as a prefix, since some expected texts, such as the one for population 5, give
        // only the start of the message.
        EXPECT_EQ(strError.substr(0, std::string(cases[i].pszMessage).size()), cases[i].pszMessage) << strError;
    }
    // The new inverse axis goes in at the end and the old one at index 3 is erased, so the name is
    // still given once and the refusal can only come from the count.
    CSweepRequest tooMany = cases[0].request;
    tooMany.axes.push_back({"inverse", {"true", "false"}});
    tooMany.axes.erase(tooMany.axes.begin() + 3);
    tooMany.axes[0].values.push_back("laplacian-approx");
    tooMany.axes[0].values.push_back("roberts-x");
    // 7 x 3 x 2 x 2 = 84.
    EXPECT_FALSE(ResolveSweep(tooMany, runs, strError));
    EXPECT_EQ(strError, "a sweep takes at most 64 runs; this one has 84");
}

// Each run's picture as it is alone: the table of sweeps every command family gives.
TEST(SweepRuns, EachPictureIsTheRunAlone)
{
    // One document serves all requests, and the lone runs come after the sweep on that same
    // document.
    CCorvalaDoc doc;
    Attach(doc, Picture());
    // These give 18, 4, 3, 4 and 3 runs. Axes with one value, such as random-seed 7 or generations
    // 3, fix a setting without adding runs.
    const CSweepRequest requests[] = {
        Request("edge-detect", {{"mask", {"sobel", "prewitt", "kirsch", "quick", "laplacian", "laplacian-approx"}},
                                {"formula", {"and", "or", "sum"}}}),
        Request("edge-detect", {{"output-type", {"mono", "colour"}}, {"inverse", {"false", "true"}}}),
        Request("prototyping", {{"resolution", {"low", "medium", "high"}}, {"random-seed", {"7"}}}),
        Request("genetic", {{"random-seed", {"1", "2", "3", "4"}}, {"generations", {"3"}}}),
        Request("region-grow", {{"seed", {"20,18", "2,2", "40,30"}}}),
    };
    for (const CSweepRequest& request : requests) {
        std::vector<CSweepRun> runs;
        std::string strError;
        ASSERT_TRUE(ResolveSweep(request, runs, strError)) << strError;
        CNullProgress progress;
        CSweepResults results;
        ASSERT_EQ(RunSweep(runs, doc, progress, results).eResult, EFrameResult::Done) << request.pCommand->pszCliName;
        // The sizes must match before the loop below indexes both vectors with the same i.
        ASSERT_EQ(results.pictures.size(), runs.size());
        for (std::size_t i = 0; i < runs.size(); ++i) {
            // The lone run takes its command and parameters from the same CSweepRun, so a
            // difference can only come from how the sweep carried it out.
            const CSweepResult alone = RunAlone(doc, runs[i]);
            EXPECT_EQ(results.pictures[i].nShownRows, alone.nShownRows) << runs[i].strLabel;
            EXPECT_TRUE(results.pictures[i].picture == alone.picture) << runs[i].strLabel;
        }
    }
}

TEST(SweepRuns, OneAtATimeWhenTheBudgetHoldsOneRun)
{
    CCorvalaDoc doc;
    Attach(doc, Picture());
    std::vector<CSweepRun> runs;
    std::string strError;
    ASSERT_TRUE(
        ResolveSweep(Request("genetic", {{"random-seed", {"1", "2", "3"}}, {"generations", {"2"}}}), runs, strError));
    // Bytes needed to hold the finished pictures of the whole sweep; the working memory of a run
    // comes on top and is counted separately in nRun.
    const std::uint64_t nKept = *SweepKeptBytes(runs, 48, 40);
    // The runs differ in random-seed alone, so the first one's working memory is used for all
    // three.
    const std::uint64_t nRun = *CommandMemoryBytes(*runs[0].pCommand, 48, 40, runs[0].params);
    // The expected pictures are made before the budget is lowered, so the limit acts on the sweep
    // and not on the lone runs.
    std::vector<CSweepResult> expected;
    for (const CSweepRun& run : runs)
        expected.push_back(RunAlone(doc, run));
    // Room for the pictures and one run's working memory, not two.
    SetMemoryBudgetForTesting(nKept + nRun + nRun / 2);
    CNullProgress progress;
    CSweepResults results;
    const CFrameOutcome outcome = RunSweep(runs, doc, progress, results);
    // Reset before the ASSERT: a failing ASSERT leaves the test at once, and the small budget
    // would stay in force for the tests after it.
    SetMemoryBudgetForTesting(std::nullopt);
    ASSERT_EQ(outcome.eResult, EFrameResult::Done) << outcome.strMessage;
    for (std::size_t i = 0; i < runs.size(); ++i)
        EXPECT_TRUE(results.pictures[i].picture == expected[i].picture) << i;
}

TEST(SweepRuns, PicturesThatCannotBeKeptAreRefused)
{
    CCorvalaDoc doc;
    Attach(doc, Picture());
    std::vector<CSweepRun> runs;
    std::string strError;
    ASSERT_TRUE(ResolveSweep(Request("edge-detect", {{"mask", {"sobel", "prewitt", "kirsch"}}}), runs, strError));
    // One byte less than the three pictures need, the smallest shortage that must be refused.
    SetMemoryBudgetForTesting(*SweepKeptBytes(runs, 48, 40) - 1);
    // Must exist before RunSweep, so that a message box raised by the refusal is recorded instead
    // of waiting for a user.
    const CMessageBoxRecorder messages;
    CNullProgress progress;
    CSweepResults results;
    const CFrameOutcome outcome = RunSweep(runs, doc, progress, results);
    SetMemoryBudgetForTesting(std::nullopt);
    EXPECT_EQ(outcome.eResult, EFrameResult::Refused);
    EXPECT_EQ(outcome.strMessage, "Not enough memory to keep the 3 pictures of this sweep of a 48 x 40 image.");
    // A refusal leaves no partly filled result behind.
    EXPECT_TRUE(results.pictures.empty());
}

TEST(SweepRuns, WithoutAnImageNothingRuns)
{
    const CMessageBoxRecorder messages;
    CCorvalaDoc doc;
    std::vector<CSweepRun> runs;
    std::string strError;
    // A request without axes resolves too. The missing image is noticed only by RunSweep, which
    // reports NoImage and shows exactly one message.
    ASSERT_TRUE(ResolveSweep(Request("median", {}), runs, strError));
    CNullProgress progress;
    CSweepResults results;
    EXPECT_EQ(RunSweep(runs, doc, progress, results).eResult, EFrameResult::NoImage);
    EXPECT_EQ(messages.messages.size(), 1u);
}

namespace {
// Asks to stop once the first run's picture is finished: the rest of the sweep must not be taken.
class CStopAfterFirstRun : public CNullProgress {
public:
    bool IsCancelRequested() const override { return m_bStop.load(); }
    // Atomic because runs may go side by side: the callback can set the flag on one thread while
    // another asks IsCancelRequested.
    std::atomic<bool> m_bStop{false};
};
} // namespace

TEST(SweepRuns, CancelLeavesThePreviousPictures)
{
    // Forty runs leave plenty still to start when the first one finishes and asks for the stop.
    CCorvalaDoc doc;
    Attach(doc, Picture());
    std::vector<CSweepRun> runs;
    std::string strError;
    std::vector<std::string> seeds;
    ASSERT_TRUE(SplitSweepValues(kRandomSeedOption, "1..40", seeds, strError));
    ASSERT_TRUE(ResolveSweep(Request("genetic", {{"random-seed", seeds}}), runs, strError)) << strError;
    CStopAfterFirstRun progress;
    std::atomic<int> nDone{0};
    // The previous sweep's pictures stay.
    CSweepResults results;
    // A 3 x 2 picture cannot be mistaken for one of the sweep's, which come from a 48 x 40 image.
    results.pictures.resize(1);
    results.pictures[0].picture = MakeUniform(3, 2, RGB(1, 2, 3));
    const CSweepResults previous = results;
    // The callback is called for each finished run. It counts the run and raises the stop flag;
    // the run's index is not needed.
    const CFrameOutcome outcome = RunSweep(runs, doc, progress, results, [&](std::size_t) {
        ++nDone;
        progress.m_bStop.store(true);
    });
    EXPECT_EQ(outcome.eResult, EFrameResult::Interrupted);
    ASSERT_EQ(results.pictures.size(), 1u);
    EXPECT_TRUE(results.pictures[0].picture == previous.pictures[0].picture);
    // Less than 40 and not exactly 1, because runs already under way when the flag is raised may
    // still finish.
    EXPECT_LT(nDone.load(), int(runs.size()));
}

TEST(SweepRuns, ProgressRisesToTheWhole)
{
    CCorvalaDoc doc;
    Attach(doc, Picture());
    std::vector<CSweepRun> runs;
    std::string strError;
    ASSERT_TRUE(
        ResolveSweep(Request("edge-detect", {{"mask", {"sobel", "kirsch", "quick", "laplacian"}}}), runs, strError));
    CRecordingProgress progress;
    CSweepResults results;
    ASSERT_EQ(RunSweep(runs, doc, progress, results).eResult, EFrameResult::Done);
    // Guards back() below, which has no meaning on an empty list.
    ASSERT_FALSE(progress.percents.empty());
    // Runs may finish in any order, yet the total reported must never step back; equal neighbours
    // are allowed.
    EXPECT_TRUE(std::is_sorted(progress.percents.begin(), progress.percents.end()));
    EXPECT_FLOAT_EQ(progress.percents.back(), 100.0f);
    EXPECT_EQ(progress.texts.back(), "Ready");
}

TEST(SweepTiles, NamesAreSafeAndDistinct)
{
    // A tile name is the run's number from 1, then the name and value of each option that varies.
    // Commas in a value become dots, so "1,2" gives "1.2".
    std::vector<CSweepRun> runs;
    std::string strError;
    const CSweepRequest request = Request("region-grow", {{"seed", {"1,2", "30,4"}}});
    ASSERT_TRUE(ResolveSweep(request, runs, strError)) << strError;
    EXPECT_EQ(SweepTileName(request, runs, 0), "1-seed-1.2");
    EXPECT_EQ(SweepTileName(request, runs, 1), "2-seed-30.4");

    const CSweepRequest masks = Request("edge-detect", {{"mask", {"sobel", "-1,0,1,-2,0,2,-1,0,1"}}});
    ASSERT_TRUE(ResolveSweep(masks, runs, strError)) << strError;
    // A minus sign is kept, so the separator and the sign of the first value stand together as two
    // dashes.
    EXPECT_EQ(SweepTileName(masks, runs, 1), "2-mask--1.0.1.-2.0.2.-1.0.1");
    std::vector<CSweepRun> seeds;
    std::vector<std::string> values;
    ASSERT_TRUE(SplitSweepValues(kRandomSeedOption, "1..12", values, strError));
    // Twelve runs need two digits, so the first number is padded to 01 and the names sort in run
    // order. The resolution has a single value and is left out of the name.
    const CSweepRequest many = Request("prototyping", {{"random-seed", values}, {"resolution", {"high"}}});
    ASSERT_TRUE(ResolveSweep(many, seeds, strError)) << strError;
    EXPECT_EQ(SweepTileName(many, seeds, 0), "01-random-seed-1");
    EXPECT_EQ(SweepTileName(many, seeds, 11), "12-random-seed-12");
    // Only letters, digits, dash, underscore and dot may occur. The cast is needed because isalnum
    // is undefined for a negative char.
    for (std::size_t i = 0; i < seeds.size(); ++i)
        for (char c : SweepTileName(many, seeds, i))
            EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.');
}
