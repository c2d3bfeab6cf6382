// The command: settings limits, status texts and progress, the result drawn, repeatability.
#include "ScriptedDraws.h"

#include "command/ProcessingFrame.h"
#include "dib/Myfile.h"
#include "genetic/GeneticCommand.h"
#include "genetic/GeneticLimits.h"
#include "platform/MemoryBudget.h"
#include "res/Resource.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>

namespace {
// Soft shapes on a gradient: enough structure for edge maps that differ with the threshold.
CRaster Picture(int w, int h)
{
    CRaster raster;
    raster.Create(w, h);
    // The fixed seed gives the same picture for a given size on each call, so a test can build its
    // source again instead of keeping a copy.
    CRandom random(99);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The disc is centred at (w / 2, h / 3) with a squared radius of w * h / 10. For 40 x
            // 30 that is centre (20, 10) and a radius just under 11.
            const bool bDisc = (x - w / 2) * (x - w / 2) + (y - h / 3) * (y - h / 3) < w * h / 10;
            // Noise of 0 to 39 sits on 200 inside the disc and on the gradient outside. Wide
            // pictures pass 255: at 70 x 5 the far corner can reach 20 + 207 + 8 + 39 = 274, so
            // the next line wraps each channel into a byte.
            const int v = (bDisc ? 200 : 20 + 3 * x + 2 * y) + random.rand() % 40;
            raster.SetPixel(x, y, RGB(v % 256, (v / 2) % 256, (255 - v) & 0xFF));
        }
    return raster;
}

// The seed is fixed here, so two runs with equal arguments must draw the same picture. Crossover
// and mutation stay at their defaults unless the test changes them.
CCommandParams Params(int n, int N, int T = 255)
{
    CCommandParams params;
    params.genetic.m_nGenerationSize = n;
    params.genetic.m_nGenerations = N;
    params.genetic.m_nThreshold = T;
    params.nRandomSeed = 1234;
    return params;
}

// The result gets the size of the source before the run, because RunGenetic draws into a raster
// that already exists. Texts and steps add up in the caller's progress object when it is used for
// more than one run.
CRaster RunOnce(const CRaster& source, const CCommandParams& params, CRecordingProgress& progress)
{
    CRaster result;
    result.Create(source.Width(), source.Height());
    EXPECT_TRUE(RunGenetic(source, params, result, progress).bOk);
    return result;
}
} // namespace

TEST(GeneticLimits, RefusesWhatTheEngineCannotRun)
{
    // Two bytes per cell and map are counted against this budget. Size 4 on 30 x 30 needs 2 x 4 x
    // 900 = 7200 and passes, size 6 needs 10800 and is refused.
    SetMemoryBudgetForTesting(10000);
    using enum EGeneticField;
    // The members with defaults come last, so a row names generations, crossover and mutation only
    // when it tests them. The rows for the largest size use a 1 x 1 image to keep the memory limit
    // out of play.
    struct Case {
        int n, T, w, h;
        bool bOk;
        EGeneticField eField;
        const char* pszNamed;
        int nGenerations = 8, nCrossover = 80, nMutation = 1;
    } cases[] = {
        {4, 255, 30, 30, true, {}, ""},
        {2, 1, 1, 1, true, {}, ""},
        {kMaxGenerationSize, 255, 1, 1, true, {}, "", kMaxGenerations, 0, 100},
        {3, 255, 30, 30, false, GenerationSize, "Generation Size"},
        {0, 255, 30, 30, false, GenerationSize, "Generation Size"},
        {-2, 255, 30, 30, false, GenerationSize, "Generation Size"},
        {kMaxGenerationSize + 2, 255, 1, 1, false, GenerationSize, "from 2 to 1000"},
        {4, 0, 30, 30, false, Threshold, "Threshold"},
        {4, -5, 30, 30, false, Threshold, "Threshold"},
        {4, 256, 30, 30, false, Threshold, "Threshold must be from 1 to 255"},
        {4, 255, 30, 30, false, Generations, "No of Generations", -1},
        {4, 255, 30, 30, false, Generations, "No of Generations must be from 0 to 100000", -100},
        {4, 255, 30, 30, false, Generations, "No of Generations", kMaxGenerations + 1},
        {4, 255, 30, 30, false, CrossoverProb, "Crossover Probability must be from 0 to 100", 8, 101},
        {4, 255, 30, 30, false, CrossoverProb, "Crossover Probability", 8, -1},
        {4, 255, 30, 30, false, MutationProb, "Mutation Probability must be from 0 to 100", 8, 80, 101},
        {4, 255, 30, 30, false, MutationProb, "Mutation Probability", 8, 80, -5},
        {6, 255, 30, 30, false, GenerationSize, "Generation Size"}, // 2 x 6 x 900 > 10000
        {1000, 255, 30000, 30000, false, GenerationSize, "Generation Size"},
    };
    for (const Case& c : cases) {
        CGeneticSettings settings;
        settings.m_nGenerationSize = c.n;
        settings.m_nThreshold = c.T;
        settings.m_nGenerations = c.nGenerations;
        settings.m_nCrossoverProb = c.nCrossover;
        settings.m_nMutationProb = c.nMutation;
        const auto problem = ValidateGeneticSettings(settings, c.w, c.h);
        ASSERT_EQ(!problem, c.bOk) << c.pszNamed << " " << c.n;
        if (problem) {
            EXPECT_EQ(problem->eField, c.eField) << problem->strMessage;
            EXPECT_NE(problem->strMessage.find(c.pszNamed), std::string::npos) << problem->strMessage;
            // The range check knows nothing of the image, so it must accept the two rows refused
            // for memory alone: size 6 on 30 x 30, and 1000 on 30000 x 30000. The other refused
            // rows must fail here too.
            EXPECT_EQ(ValidateGeneticRanges(settings).has_value(), c.w < 30000 && c.n != 6) << problem->strMessage;
        }
    }
    // Lifts the small budget again, so that later tests in the same process do not run under it.
    SetMemoryBudgetForTesting(std::nullopt);
}

TEST(GeneticCommand, RefusesBadSettingsWithoutDrawing)
{
    const CRaster source = Picture(12, 10);
    // One odd generation size and one threshold of 0, each with the other values valid.
    for (const CCommandParams& params : {Params(3, 8), Params(4, 8, 0)}) {
        CRaster result;
        result.Create(12, 10);
        CRecordingProgress progress;
        const CCommandStatus status = RunGenetic(source, params, result, progress);
        EXPECT_FALSE(status.bOk);
        EXPECT_FALSE(status.strMessage.empty());
        // Not even the text for the initial population may appear: the settings are checked before
        // any work is reported.
        EXPECT_TRUE(progress.texts.empty());
        // The raster must still be black all over, as Create left it.
        EXPECT_EQ(result, MakeUniform(12, 10, RGB(0, 0, 0)));
    }
}

TEST(GeneticCommand, DefaultsReportEveryGeneration)
{
    CRecordingProgress progress;
    RunOnce(Picture(16, 12), CCommandParams{}, progress);
    // With 8 generations the initial population counts as the first, so the steps report 2/8 =
    // 25.0 up to 8/8 = 100.0. That makes seven steps and, with the opening text, eight texts.
    const std::vector<std::string> texts = {"Intial Population Generation going on..",
                                            "25.0 percent complete...",
                                            "37.5 percent complete...",
                                            "50.0 percent complete...",
                                            "62.5 percent complete...",
                                            "75.0 percent complete...",
                                            "87.5 percent complete...",
                                            "100.0 percent complete..."};
    EXPECT_EQ(progress.texts, texts);
    EXPECT_EQ(progress.nSteps, 7);
}

TEST(GeneticCommand, OneGenerationRunsNoStepAndDrawsTheFittestInitialMap)
{
    const CRaster source = Picture(21, 17);
    // Zero generations must behave like one: the initial population is still built and its best
    // map drawn, but no step follows.
    for (int N : {1, 0}) {
        const CCommandParams params = Params(6, N);
        CRecordingProgress progress;
        const CRaster result = RunOnce(source, params, progress);
        EXPECT_EQ(progress.texts, std::vector<std::string>{"Intial Population Generation going on.."});
        EXPECT_EQ(progress.nSteps, 0);

        // The same population, rebuilt from the same seed: the drawing is its lowest-cost map.
        CRandom random(params.nRandomSeed);
        // The rebuild works only while the thresholds are the first thing drawn from the freshly
        // seeded generator. An extra draw ahead of them in RunGenetic would shift the sequence and
        // break this comparison.
        CRandomDraws draws(random);
        CPopulation population = MakePopulation(6, 21, 17);
        BuildInitialPopulation(source, params.settings.m_fMask, 2, DrawInitialThresholds(6, 255, draws), population);
        double dLowest = 1e300;
        // Stores each cost in its chromosome while looking for the minimum, because the loop below
        // compares the stored costs again.
        for (Chromosome& c : population)
            dLowest = std::min(dLowest, c.dCost = ChromosomeCost(c.grid));
        // Several maps may share the lowest cost, and the test does not fix which of them is
        // drawn. A match with any of them is enough.
        bool bDrawn = false;
        for (const Chromosome& c : population) {
            CRaster expected;
            // Each candidate gets a new raster, so its last row and column are as untouched as
            // those of the result and the whole rasters can be compared.
            expected.Create(21, 17);
            DrawEdgeMap(c.grid, expected);
            bDrawn |= c.dCost == dLowest && result == expected;
        }
        EXPECT_TRUE(bDrawn) << "N = " << N;
    }
}

TEST(GeneticCommand, DrawsBlackOnWhiteLeavingTheLastRowAndColumn)
{
    // At 1 x 1 the single pixel is both last row and last column, so nothing is drawn. At 2 x 2
    // only (0, 0) is.
    for (const auto& size : {std::pair{1, 1}, {2, 2}, {3, 3}, {70, 5}, {5, 70}, {33, 20}}) {
        const auto [w, h] = size;
        CRecordingProgress progress;
        const CRaster result = RunOnce(Picture(w, h), Params(4, 3), progress);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const COLORREF c = result.GetPixel(x, y);
                // These pixels are black because RunOnce created the raster black, not because
                // edges were found there.
                if (x == w - 1 || y == h - 1)
                    EXPECT_EQ(c, RGB(0, 0, 0)) << x << ", " << y;
                else
                    EXPECT_TRUE(c == RGB(0, 0, 0) || c == RGB(255, 255, 255)) << x << ", " << y;
            }
    }
}

TEST(GeneticCommand, DrawEdgeMapMatchesTheCells)
{
    // Heights from 10 up read eight rows of a column at once, with rows left over.
    for (const auto& size :
         {std::pair{1, 1}, {3, 1}, {1, 3}, {5, 4}, {66, 3}, {130, 7}, {9, 10}, {67, 26}, {130, 17}}) {
        const auto [w, h] = size;
        CRandom random(w * 7 + h);
        CGrid grid(w, h);
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y)
                grid.At(x, y) = random.rand() % 2 ? CGrid::kEdge : CGrid::kNone;
        CRaster result;
        result.Create(w, h);
        // A colour that is neither black nor white shows which pixels were left alone. On a black
        // raster an untouched pixel would look like an edge.
        result.FillSolidRect(0, 0, w, h, RGB(1, 2, 3));
        DrawEdgeMap(grid, result);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Cells in the last row and column hold random values too, so the test fails if
                // they leak into the drawing.
                const COLORREF expected = (x == w - 1 || y == h - 1) ? RGB(1, 2, 3)
                                          : grid.At(x, y)            ? RGB(0, 0, 0)
                                                                     : RGB(255, 255, 255);
                ASSERT_EQ(result.GetPixel(x, y), expected) << w << " x " << h << " at " << x << ", " << y;
            }
    }
}

TEST(GeneticCommand, SameSeedSameResult)
{
    const CRaster source = Picture(40, 30);
    CRecordingProgress progress;
    CCommandParams params = Params(4, 6);
    // More mutation than the default makes the outcome depend on more random draws, which gives
    // the comparison of seeds something to show.
    params.genetic.m_nMutationProb = 30;
    const CRaster first = RunOnce(source, params, progress);
    // The second run must not see anything left by the first, such as a generator that carries on
    // from where it stopped.
    EXPECT_EQ(RunOnce(source, params, progress), first);
    params.nRandomSeed = 99;
    EXPECT_NE(RunOnce(source, params, progress), first);
}

TEST(GeneticCommand, ThroughTheFrameKeepsTheExtraHeightAndEndsReady)
{
    const CRaster source = Picture(24, 18);
    // The process id in the name keeps test programs running at the same time from overwriting
    // each other's file.
    const std::string strPath =
        (std::filesystem::temp_directory_path() / ("corvala-genetic-" + std::to_string(::getpid()) + ".bmp")).string();
    std::string strError;
    ASSERT_TRUE(SaveRasterAsBmp(source, strPath, strError)) << strError;
    CCorvalaDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(strPath));
    // The file goes as soon as the document is open, so the command has to work from what the
    // document holds.
    std::filesystem::remove(strPath);

    CCommandParams params;
    params.nRandomSeed = 5;
    CRecordingProgress progress;
    // Left without a size on purpose: the frame has to give it the 24 x 18 of the document.
    CRaster result;
    int nExtraHeight = 50; // left by an earlier command: this one does not reset it
    const CFrameOutcome outcome =
        RunImageCommand(*FindCommand(ID_GENETIC), doc, params, progress, result, nExtraHeight);
    ASSERT_EQ(outcome.eResult, EFrameResult::Done) << outcome.strMessage;
    EXPECT_EQ(nExtraHeight, 50);
    ASSERT_EQ(result.Width(), 24);
    ASSERT_EQ(result.Height(), 18);
    // One opening text, seven percentages and the closing "Ready". The check is fatal because
    // front and back need a vector that is not empty.
    ASSERT_EQ(progress.texts.size(), 9u);
    EXPECT_EQ(progress.texts.front(), "Intial Population Generation going on..");
    EXPECT_EQ(progress.texts.back(), "Ready");
    EXPECT_EQ(progress.nControlsCreated, 1);
    EXPECT_EQ(progress.nSteps, 7);
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 24; ++x) {
            const COLORREF c = result.GetPixel(x, y);
            // Stricter than the direct runs above: the first row and column must be black as well,
            // so the picture has a black frame on all four sides.
            if (x == 0 || y == 0 || x == 23 || y == 17)
                EXPECT_EQ(c, RGB(0, 0, 0)) << x << ", " << y;
            else
                EXPECT_TRUE(c == RGB(0, 0, 0) || c == RGB(255, 255, 255)) << x << ", " << y;
        }
}
