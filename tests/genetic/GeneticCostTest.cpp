// Evaluation: the cost sums, the exchange sort, distances, roulette bounds and selection.
#include "ScriptedDraws.h"

#include "genetic/GeneticPlain.h"
#include "genetic/CostSum.h"

#include "platform/Parallel.h"
#include "platform/Random.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

namespace {
// The cost as the plain per-cell loop of the program computes it, float sums in the cells' order.
double ReferenceCost(const CGrid& g) { return ChromosomeCostPlain(g); }

CGrid RandomGrid(int w, int h, int nPercent, std::uint32_t nSeed)
{
    CRandom random(nSeed);
    CGrid grid(w, h);
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y)
            grid.At(x, y) = random.rand() % 100 < nPercent ? CGrid::kEdge : CGrid::kNone;
    return grid;
}

CPopulation WithCosts(std::initializer_list<double> costs)
{
    CPopulation population = MakePopulation(int(costs.size()), 1, 1);
    int i = 0;
    for (double cost : costs)
        population[i++].dCost = cost;
    return population;
}
} // namespace

TEST(GeneticCost, WeightsOfOneScoredCell)
{
    // 5 x 5 grids score only the centre cell (2, 2).
    struct Case {
        const char* pszName;
        std::initializer_list<std::string> rows;
        double dCost;
    } cases[] = {
        {"edge cell scores nothing", {"00000", "00000", "00100", "00000", "00000"}, 0.0},
        {"k = 0", {"00000", "00000", "00000", "00000", "00000"}, 1.25 + 6.25 + 4.0},
        {"k = 1", {"00000", "01000", "00000", "00000", "00000"}, 1.25 * 0.5 + 6.25 + 4.0},
        {"k = 2, corner below and right", {"00000", "00000", "00010", "00100", "00000"}, 6.75 * 0.75 + 6.25 + 4.0},
        {"k = 2, below and left is no corner", {"00000", "00000", "01000", "00100", "00000"}, 6.75 * 0.75 + 4.0},
        {"k = 2, below and top-left is a corner", {"00000", "01000", "00000", "00100", "00000"},
         6.75 * 0.75 + 6.25 + 4.0},
        {"k = 3, diagonals only", {"00000", "01010", "00000", "00010", "00000"}, 6.75 + 4.0},
        {"k = 8", {"00000", "01110", "01010", "01110", "00000"}, 6.75 + 6.25 + 4.0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChromosomeCost(GridFromRows(c.rows)), c.dCost) << c.pszName;
}

TEST(GeneticCost, MatchesThePlainLoopOnSmallGrids)
{
    const int sizes[][2] = {{1, 1}, {4, 9}, {9, 4}, {5, 5}, {6, 5}, {17, 9}, {9, 17}, {33, 20}, {64, 3}};
    std::uint32_t nSeed = 1;
    for (const auto& size : sizes)
        for (int nPercent : {0, 10, 35, 60, 100}) {
            const CGrid grid = RandomGrid(size[0], size[1], nPercent, nSeed++);
            EXPECT_EQ(ChromosomeCost(grid), ReferenceCost(grid)) << size[0] << " x " << size[1] << ", " << nPercent;
        }
}

TEST(GeneticCost, FourCellsWideScoresNothing)
{
    for (int nPercent : {0, 50})
        EXPECT_EQ(ChromosomeCost(RandomGrid(4, 40, nPercent, 7)), 0.0);
    EXPECT_EQ(ChromosomeCost(RandomGrid(40, 4, 0, 7)), 0.0);
}

TEST(GeneticCost, LargeSumsRoundAsSinglePrecision)
{
    // A lattice of dots gives almost every empty cell two or more neighbours, so A passes 2^22, where a
    // float no longer holds quarters: the cost must round exactly as the per-cell loop does.
    CGrid grid = RandomGrid(2800, 2800, 3, 11);
    for (int x = 0; x < grid.Width(); x += 2)
        for (int y = 0; y < grid.Height(); y += 2)
            grid.At(x, y) ^= 1;
    // A sparse map takes B past 2^23, where its 0.5s round by the parity they meet.
    const CGrid sparse = RandomGrid(3400, 3300, 3, 12);
    // Columns are counted on several threads and summed in order: every count gives the same float.
    for (const CGrid* pGrid : {static_cast<const CGrid*>(&grid), &sparse}) {
        const double dExpected = ReferenceCost(*pGrid);
        for (int nThreads : {1, 2, 3, 7}) {
            const CThreadCountScope scope(nThreads);
            EXPECT_EQ(ChromosomeCost(*pGrid), dExpected) << pGrid->Width() << " wide, " << nThreads << " threads";
        }
    }
}

TEST(GeneticCostSum, MatchesFloatAdditionsWhereTheyRound)
{
    // Columns of random increments from sums just below each power of two where float steps grow past
    // the increments (2^22, 2^23, 2^24) and from states only reached by rounding.
    struct Case {
        int nStepQuarters;
        std::initializer_list<double> starts;
    } cases[] = {
        {3, {0.0, 4194304.0 - 900.25, 4194304.0 - 3.75, 4194304.0 + 0.5, 8388608.0 - 2500.5, 8388608.0 - 1.5,
             16777216.0 - 2000.0, 16777216.0}},
        {2, {0.0, 8388608.0 - 1200.5, 8388608.0 - 0.5, 8388609.0, 16777216.0 - 1500.0, 16777216.0}},
        {4, {0.0, 16777216.0 - 1500.0, 16777216.0 - 1.0, 16777216.0}},
    };
    CRandom random(2024);
    for (const Case& c : cases)
        for (double dStart : c.starts) {
            CCostSum sum(c.nStepQuarters, float(dStart));
            float fPlain = float(dStart);
            for (int nColumn = 0; nColumn < 300; ++nColumn) {
                // Each column has its own mix: all steps, all ones, or anything between, with gaps.
                const int nStepShare = int(random.rand() % 5) * 25, nGapShare = int(random.rand() % 3) * 20;
                std::vector<std::uint8_t> column(random.rand() % 60);
                std::uint64_t nSteps = 0, nOnes = 0;
                for (std::uint8_t& q : column) {
                    const int nRoll = int(random.rand() % 100);
                    q = nRoll < nGapShare ? 0 : (int(random.rand() % 100) < nStepShare ? std::uint8_t(c.nStepQuarters) : 4);
                    nSteps += q == c.nStepQuarters && q != 4;
                    nOnes += q == 4;
                    fPlain = fPlain + (q == 4 ? 1.0 : q == 3 ? 0.75 : q == 2 ? 0.5 : 0.0);
                }
                // Where the counts cannot say, 0.5 steps go by the parity they meet, else one by one.
                CHalvesRun run;
                for (const std::uint8_t q : column)
                    run.Add(unsigned(q == 4), unsigned(q == 2));
                if (!sum.TryAddCounts(nSteps, nOnes) && !(c.nStepQuarters == 2 && sum.TryAddHalvesRun(run)))
                    sum.AddEach(column.data(), int(column.size()));
                ASSERT_EQ(std::bit_cast<std::uint32_t>(sum.Value()), std::bit_cast<std::uint32_t>(fPlain))
                    << "step " << c.nStepQuarters << " from " << dStart << ", column " << nColumn << ": "
                    << sum.Value() << " against " << fPlain;
            }
        }
}

TEST(GeneticSort, ExchangeSortMovesRecordsWithoutCopyingGrids)
{
    CPopulation population = WithCosts({5, 5, 7});
    const std::uint8_t* a = population[0].grid.data();
    const std::uint8_t* b = population[1].grid.data();
    const std::uint8_t* c = population[2].grid.data();
    SortByCostDescending(population);
    EXPECT_EQ(population[0].grid.data(), c);
    EXPECT_EQ(population[1].grid.data(), b);
    EXPECT_EQ(population[2].grid.data(), a);
}

TEST(GeneticSelection, BoundsAndChoices)
{
    struct Case {
        const char* pszName;
        std::initializer_list<double> costs; // already in descending order
        std::vector<int> bounds;
        std::vector<std::pair<double, int>> draws; // draw, chosen index
    } cases[] = {
        {"equal costs", {3, 3, 3, 3}, {0, 0, 0, 0}, {{0.0, 0}, {0.5, 0}, {0.999, 0}}},
        {"n = 2", {10, 4}, {0, 100}, {{0.0, 0}, {0.01, 1}, {0.5, 1}, {0.9999, 1}}},
        {"four costs", {10, 8, 6, 4}, {0, 7, 35, 100}, {{0.0, 0}, {0.07, 1}, {0.08, 2}, {0.355, 2}, {0.36, 3}}},
        // 4097^2 is not a float: the running sum rounds below the double ratio, and the last bound stays 99.
        {"single-precision running sum", {5000, 903, 903}, {0, 49, 99}, {{0.495, 1}, {0.5, 2}, {0.995, 2}}},
    };
    for (const Case& c : cases) {
        CPopulation population = WithCosts(c.costs);
        ComputeSelectionBounds(population);
        std::vector<int> bounds;
        for (const Chromosome& chromosome : population)
            bounds.push_back(chromosome.nBound);
        EXPECT_EQ(bounds, c.bounds) << c.pszName;
        EXPECT_EQ(population[0].dDistance, 0.0) << c.pszName;
        for (const auto& [r, nChosen] : c.draws) {
            CScriptedDraws draws{r};
            EXPECT_EQ(SelectParent(population, draws), nChosen) << c.pszName << ", draw " << r;
        }
    }
}

TEST(GeneticSelection, FittestIsTheLowestCost)
{
    CPopulation population = WithCosts({2, 9, 4, 7});
    SortByCostDescending(population);
    EXPECT_EQ(population[FittestIndex(population)].dCost, 2.0);
}
