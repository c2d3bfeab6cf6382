// The fast genetic optimisation against its plain version, through the plain switch: the whole
// command on odd sizes and photos, and each stage on its own.
#include "ScriptedDraws.h"

#include "command/ProcessingFrame.h"
#include "dib/CorvalaDoc.h"
#include "genetic/GeneticCommand.h"
#include "genetic/GeneticPlain.h"
#include "platform/Parallel.h"
#include "platform/PlainCode.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {
struct CGeneticCase {
    std::uint32_t nSeed;
    // The case matters: n is the population size, N the number of generations and T the threshold.
    // The two probabilities are whole percentages here, while the single stages take fractions
    // such as 0.8.
    int n, N, T, nMutation, nCrossover, nFormula;
};

// Lists the values in the order of the struct's fields, so a failing case can be copied from the
// message into an initialiser.
std::string Describe(const CGeneticCase& c)
{
    return "seed " + std::to_string(c.nSeed) + ", n " + std::to_string(c.n) + ", N " + std::to_string(c.N) + ", T " +
           std::to_string(c.T) + ", pm " + std::to_string(c.nMutation) + ", pc " + std::to_string(c.nCrossover) +
           ", formula " + std::to_string(c.nFormula);
}

// Holds what a run leaves behind for comparison: the picture, and the progress texts and steps
// reported on the way.
struct CRun {
    CRaster result;
    CRecordingProgress progress;
};

// Into a result that is not white or black, so that a pixel one version writes and the other leaves
// shows.
CRun RunThroughSwitch(const CRaster& source, const CGeneticCase& c, bool bPlain)
{
    // Needs a name: an unnamed temporary would end with this statement, before RunGenetic reads
    // the switch.
    const CPlainCodeScope scope(bPlain);
    CCommandParams params;
    params.genetic.m_nGenerationSize = c.n;
    params.genetic.m_nGenerations = c.N;
    params.genetic.m_nThreshold = c.T;
    params.genetic.m_nMutationProb = c.nMutation;
    params.genetic.m_nCrossoverProb = c.nCrossover;
    params.settings.m_nFormula = c.nFormula;
    // A fixed seed gives both versions the same draws; without it their results could not be
    // compared.
    params.nRandomSeed = c.nSeed;
    CRun run;
    run.result = MakeUniform(source.Width(), source.Height(), RGB(9, 200, 77));
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns a CRun.
    EXPECT_TRUE(RunGenetic(source, params, run.result, run.progress).bOk) << Describe(c);
    return run;
}

void ExpectFastEqualsPlain(const CRaster& source, const CGeneticCase& c, const std::string& where)
{
    // The plain run is made once and serves as the reference for both thread counts.
    const CRun plain = RunThroughSwitch(source, c, true);
    for (int nThreads : {1, 3}) {
        const CThreadCountScope threads(nThreads);
        const CRun fast = RunThroughSwitch(source, c, false);
        const std::string what = where + ", " + Describe(c) + ", " + std::to_string(nThreads) + " threads";
        EXPECT_TRUE(fast.result == plain.result) << what;
        // The progress must agree too, text by text and in the same order, so a user sees the same
        // messages from either version.
        EXPECT_EQ(fast.progress.texts, plain.progress.texts) << what;
        EXPECT_EQ(fast.progress.nSteps, plain.progress.nSteps) << what;
    }
}

// Populations 2 to 16, generations 0 to 20, mutation from none to always, every formula.
const CGeneticCase kCases[] = {
    {7, 2, 0, 255, 1, 80, 2}, {7, 4, 1, 40, 1, 80, 2},    {1, 6, 5, 120, 30, 100, 0},
    {3, 16, 3, 200, 0, 0, 1}, {9, 2, 20, 60, 100, 50, 2}, {11, 8, 8, 255, 5, 80, 3},
};
} // namespace

TEST(GeneticPlainVersion, FastEqualsPlainOnOddSizes)
{
    // 1 x 1 has no inner cell and 3 x 3 has one. Heights 70, 129 and 67 run a few rows past a
    // multiple of 64.
    const std::pair<int, int> sizes[] = {{1, 1}, {3, 3}, {5, 4}, {7, 70}, {65, 9}, {37, 129}, {130, 67}};
    for (const auto& [w, h] : sizes) {
        const CRaster source = RandomRaster(w, h, std::uint32_t(w * 7 + h));
        for (const CGeneticCase& c : kCases)
            ExpectFastEqualsPlain(source, c, std::to_string(w) + " x " + std::to_string(h));
    }
}

TEST(GeneticPlainVersion, FastEqualsPlainOnPhotos)
{
    // An empty path means the folder is absent, which skips the test. A folder that is there but
    // holds no .bmp file fails it below.
    const std::string dir = TestDataPath("photos");
    if (dir.empty())
        GTEST_SKIP() << "the shared photos are absent";
    std::vector<std::filesystem::path> photos;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.path().extension() == ".bmp")
            photos.push_back(entry.path());
    ASSERT_FALSE(photos.empty());
    // Just two cases with few generations, as whole photos take far longer than the small random
    // pictures.
    const CGeneticCase cases[] = {{7, 4, 3, 255, 1, 80, 2}, {5, 6, 2, 90, 20, 100, 1}};
    for (const auto& path : photos) {
        CCorvalaDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(path.string())) << path;
        CRaster source;
        ASSERT_TRUE(PaintDocument(doc, source)) << path;
        for (const CGeneticCase& c : cases)
            ExpectFastEqualsPlain(source, c, path.filename().string());
    }
}

TEST(GeneticPlainVersion, EachStageMatchesItsPlainForm)
{
    // Heights around the packed words' 64 rows and widths around the strips of columns.
    const std::pair<int, int> sizes[] = {{4, 4}, {6, 63}, {9, 65}, {70, 129}, {257, 30}};
    // The weights add up to 0, so an evenly coloured area gives no response.
    const float fMask[9] = {-1, -1, -1, -1, 8, -1, -1, -1, -1};
    for (const auto& [w, h] : sizes) {
        const std::string where = std::to_string(w) + " x " + std::to_string(h);
        const CRaster source = RandomRaster(w, h, std::uint32_t(w + h));
        const std::vector<int> thresholds = {0, 30, 200};
        // Neither population is cleared first, so both builders have to write the frame cells as
        // well as the inner ones.
        CPopulation fast = MakeUnwrittenPopulation(3, w, h), plain = MakeUnwrittenPopulation(3, w, h);
        BuildInitialPopulation(source, fMask, 2, thresholds, fast);
        BuildInitialPopulationPlain(source, fMask, 2, thresholds, plain);
        CRandom cells(std::uint32_t(w * h));
        for (std::size_t c = 0; c < fast.size(); ++c) {
            EXPECT_EQ(GridText(fast[c].grid), GridText(plain[c].grid)) << where << ", initial " << c;
            // Cost and drawing are checked on fresh grids of 10, 40 and 70 percent edges, apart
            // from the initial maps, so a fault in building those cannot hide one here.
            const CGrid grid = RandomGrid(w, h, 10 + 30 * int(c), cells);
            EXPECT_EQ(ChromosomeCost(grid), ChromosomeCostPlain(grid)) << where << ", cost " << c;
            CRaster drawn, drawnPlain;
            // Both rasters get their size before the drawing calls, which receive no dimensions of
            // their own.
            drawn.Create(w, h);
            drawnPlain.Create(w, h);
            DrawEdgeMap(grid, drawn);
            DrawEdgeMapPlain(grid, drawnPlain);
            EXPECT_TRUE(drawn == drawnPlain) << where << ", drawn " << c;
        }
        // Both populations must be evaluated before the first generation step, which selects
        // parents from them.
        EvaluatePopulation(fast);
        EvaluatePopulationPlain(plain);
        // Two generators with one seed, because each version advances its own.
        CRandom random(4), randomPlain(4);
        CRandomDraws draws(random), drawsPlain(randomPlain);
        // With three chromosomes one slot is left without a partner in each generation. Comparing
        // after every step names the first generation that differs.
        for (int g = 0; g < 3; ++g) {
            ASSERT_TRUE(GenerationStep(fast, 0.8, 0.2, draws)) << where;
            ASSERT_TRUE(GenerationStepPlain(plain, 0.8, 0.2, drawsPlain)) << where;
            for (std::size_t c = 0; c < fast.size(); ++c) {
                EXPECT_EQ(GridText(fast[c].grid), GridText(plain[c].grid)) << where << ", generation " << g;
                EXPECT_EQ(fast[c].dCost, plain[c].dCost) << where << ", generation " << g;
            }
        }
        // Equal grids alone would not reveal an extra unused draw; the next value of the
        // generators does.
        EXPECT_EQ(random.rand(), randomPlain.rand()) << "draws taken, " << where;
    }
}

TEST(GeneticPlainVersion, PlainGenerationStopsAtACancelRequest)
{
    // Asks for cancellation from the first query on, so the result does not depend on timing.
    class CCancelAtOnce final : public CNullProgress {
    public:
        bool IsCancelRequested() const override { return true; }
    };
    CRandom cells(2);
    CPopulation population(2);
    for (Chromosome& c : population)
        c.grid = RandomGrid(8, 8, 40, cells);
    EvaluatePopulationPlain(population);
    CRandom random(1);
    CRandomDraws draws(random);
    // A step returns false when it was cancelled and true otherwise, which is why the tests above
    // assert true. The temporary progress object lives until the call has returned.
    EXPECT_FALSE(GenerationStepPlain(population, 0.8, 0.01, draws, CCancelAtOnce()));
}
