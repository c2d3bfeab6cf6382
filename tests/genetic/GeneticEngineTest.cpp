// Thresholds, the initial population, crossover, mutation and the generation step.
#include "ScriptedDraws.h"

#include "command/ViewSettings.h"
#include "edge/EdgeResponse.h"
#include "genetic/GeneticPacked.h"
#include "genetic/GeneticPlain.h"
#include "platform/Parallel.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace {
// Hands out the generator's draws through the general interface.
class CForwardedDraws final : public CDrawSource {
public:
    explicit CForwardedDraws(CRandom& random) : m_random(random) {}
    double Uniform() override { return m_random.Uniform(); }

private:
    // A reference, not a copy: the draws advance the caller's generator, so a test can compare its
    // next value afterwards with that of another generator. The generator must outlive this
    // object.
    CRandom& m_random;
};

// The plain walk of the program itself, on the C library's generator.
void ReferenceMutate(CGrid& g, double pm, CRandom& random)
{
    // The wrapper draws from the caller's generator and keeps no state between calls here, so
    // calling this for one grid after another takes one continuous run of draws.
    CRandomDraws draws(random);
    MutatePlain(g, pm, draws);
}

CGrid Filled(int w, int h, std::uint8_t value)
{
    CGrid grid(w, h);
    // Treats the cells as one contiguous block of w * h. The cast comes before the product so that
    // it is computed in std::size_t, not int.
    std::fill_n(grid.data(), std::size_t(w) * h, value);
    return grid;
}
} // namespace

TEST(GeneticEngine, InitialThresholds)
{
    struct Case {
        int nThreshold;
        // The draw 0.999 leads to 499, which is then reduced modulo nThreshold: it stays 499 under
        // 1000, becomes 499 - 255 = 244 under 255, and 0 under 1. The draw 0.5 leads to 250, below
        // both larger limits.
        std::vector<int> expected;
    } cases[] = {{255, {0, 250, 244}}, {1000, {0, 250, 499}}, {1, {0, 0, 0}}};
    for (const Case& c : cases) {
        // Built anew per case, because a scripted source is used up by the three draws.
        CScriptedDraws draws{0.0, 0.5, 0.999};
        EXPECT_EQ(DrawInitialThresholds(3, c.nThreshold, draws), c.expected) << c.nThreshold;
    }
}

TEST(GeneticEngine, InitialPopulationThresholdsTheSharedEdgeResponse)
{
    // Against the per-pixel response: odd sizes, several bands of rows and strips of columns, every
    // formula (3 is none), and a mask whose sums saturate so that Summation needs its wide total. The
    // maps start cleared or full of edges: every cell, the frame too, is written.
    const CViewSettings settings;
    // A single product can reach 4e9 * 255, about 1e12, far beyond a 32-bit integer, and the mixed
    // signs let sums go out of range on either side.
    const float fHuge[9] = {1e9f, -3e9f, 2e9f, 1e9f, 4e9f, -1e9f, 3e9f, 1e9f, 2e9f};
    // Pointers to whole arrays of nine floats, so the array type survives the loop and can be
    // bound to a reference below.
    const float(*const masks[])[9] = {&settings.m_fMask, &fHuge};
    // One threshold per chromosome: the four entries must match the population size of 4 used
    // below.
    const std::vector<int> thresholds = {0, 20, 90, 254};
    // With a side of 1 or 2 there is no inner cell at all, and 3 x 3 has just (1, 1). The larger
    // sizes have rows and columns to divide up.
    const std::pair<int, int> sizes[] = {{1, 1}, {3, 1},  {1, 3},  {2, 5},   {3, 3},  {5, 4},
                                         {9, 7}, {17, 9}, {7, 70}, {40, 35}, {600, 4}};
    for (const float(*pMask)[9] : masks)
        for (const auto& [w, h] : sizes)
            for (int nFormula : {0, 1, 2, 3})
                for (bool bFull : {false, true}) {
                    const float(&fMask)[9] = *pMask;
                    // The seed leaves out bFull, so the cleared and the full start are tested on
                    // the same picture.
                    const CRaster source = RandomRaster(w, h, std::uint32_t(w * 31 + h + nFormula));
                    CPopulation population = bFull ? MakeUnwrittenPopulation(4, w, h) : MakePopulation(4, w, h);
                    // A skipped cell keeps its starting value. On a full map it shows where no
                    // edge is expected, on a cleared map where an edge is expected, so the two
                    // starts together catch a skip anywhere.
                    if (bFull)
                        for (Chromosome& c : population)
                            std::fill_n(c.grid.data(), std::size_t(w) * std::size_t(h), CGrid::kEdge);
                    BuildInitialPopulation(source, fMask, nFormula, thresholds, population);
                    for (int c = 0; c < 4; ++c)
                        for (int x = 0; x < w; ++x)
                            for (int y = 0; y < h; ++y) {
                                bool bEdge = false;
                                // The 3 x 3 mask needs a neighbour on each side, so frame cells
                                // keep bEdge false whatever the threshold. For w = 3 the condition
                                // leaves x = 1; for w = 2 it leaves nothing.
                                if (x >= 1 && x <= w - 2 && y >= 1 && y <= h - 2) {
                                    const CEdgeResponse r = EdgeResponseAt(source, x, y, fMask);
                                    // The argument order is red, blue, green, not the usual red,
                                    // green, blue.
                                    bEdge = IsEdge(r.nRed, r.nBlue, r.nGreen, thresholds[c], nFormula);
                                }
                                // ASSERT ends the test at the first wrong cell; with EXPECT one
                                // fault could print thousands of lines.
                                ASSERT_EQ(population[c].grid.At(x, y), bEdge ? CGrid::kEdge : CGrid::kNone)
                                    << w << " x " << h << " formula " << nFormula << " chromosome " << c << " at " << x
                                    << ", " << y << (pMask == &fHuge ? ", huge mask" : "") << (bFull ? ", full" : "");
                            }
                }
}

TEST(GeneticEngine, CrossoverExchangesTheDrawnRectangle)
{
    struct Case {
        // Taken in the order x, x, y, y. A draw is scaled by 1000 and reduced modulo the width 7
        // or the height 6, so 0.005 gives 5 on either axis.
        std::initializer_list<double> draws;
        // The far side is the larger drawn coordinate minus 2: x 3 and 5 exchange column 3 alone,
        // and y 0 and 4 exchange rows 0 to 2. Coordinates less than 2 apart therefore exchange
        // nothing.
        int x0, x1, y0, y1; // exchanged cells, inclusive; x1 < x0 for none
    } cases[] = {
        {{0.005, 0.003, 0.004, 0.0}, 3, 3, 0, 2},  // x 5, 3 and y 4, 0 are put in order
        {{0.0, 0.999, 0.001, 0.005}, 0, 3, 1, 3},  // 999 mod 7 = 5
        {{0.002, 0.003, 0.0, 0.005}, 0, -1, 0, 0}, // x2 - x1 = 1: nothing
        {{0.0, 0.006, 0.003, 0.004}, 0, -1, 0, 0}, // y2 - y1 = 1: nothing
        {{0.004, 0.004, 0.0, 0.005}, 0, -1, 0, 0}, // x1 = x2: nothing
    };
    for (const Case& c : cases) {
        // The grids differ in every cell, so a wrongly exchanged or missed cell shows in both.
        // Width and height differ so that mixing them up shows as well: 999 mod 6 would be 3, not
        // 5.
        CGrid first = Filled(7, 6, CGrid::kEdge), second = Filled(7, 6, CGrid::kNone);
        CScriptedDraws draws(c.draws);
        Crossover(first, second, draws);
        // The four draws are used even when the rectangle comes out empty; otherwise the draws
        // that follow in a real run would shift.
        EXPECT_EQ(draws.Left(), 0u);
        for (int x = 0; x < 7; ++x)
            for (int y = 0; y < 6; ++y) {
                // For the cases without an exchange x1 is -1 and x0 is 0, so no x satisfies this.
                const bool bExchanged = x >= c.x0 && x <= c.x1 && y >= c.y0 && y <= c.y1;
                EXPECT_EQ(first.At(x, y), bExchanged ? CGrid::kNone : CGrid::kEdge) << x << ", " << y;
                EXPECT_EQ(second.At(x, y), bExchanged ? CGrid::kEdge : CGrid::kNone) << x << ", " << y;
            }
    }
}

TEST(GeneticEngine, PackedMapsExchangeTheCellsCrossoverExchanges)
{
    // Rectangles that start, end or lie at the ends of the packed words, and round trips of odd heights.
    const CCrossoverRect rects[] = {{0, 5, 0, 64},  {1, 3, 63, 66},   {2, 7, 10, 140}, {0, 9, 62, 64},
                                    {3, 3, 0, 150}, {4, 8, 127, 130}, {0, 2, 0, 1}};
    // One generator serves all the rectangles, so they get different cells, yet the same ones on
    // every run.
    CRandom cells(3);
    for (const CCrossoverRect& rect : rects) {
        CGrid first = RandomGrid(9, 150, 50, cells), second = RandomGrid(9, 150, 50, cells);
        CPackedGrid packedFirst, packedSecond;
        // Packing must come before the swap loop below, which turns the unpacked grids into the
        // expected result.
        PackGrid(first, packedFirst);
        PackGrid(second, packedSecond);
        ExchangeRectangle(packedFirst, packedSecond, rect);
        // Signed bounds let an empty rectangle skip the loop: x1 = x2 = 3 would run from 3 to 1.
        for (int x = rect.x1; x <= rect.x2 - 2; ++x)
            for (int y = rect.y1; y <= rect.y2 - 2; ++y)
                std::swap(first.At(x, y), second.At(x, y));
        // The size is given here, before unpacking. 150 rows are two full words of 64 and 22 rows
        // of a third, so the round trip covers a partly used word too.
        CGrid unpackedFirst(9, 150), unpackedSecond(9, 150);
        UnpackGrid(packedFirst, unpackedFirst);
        UnpackGrid(packedSecond, unpackedSecond);
        const std::string where = std::to_string(rect.x1) + ".." + std::to_string(rect.x2) + " x " +
                                  std::to_string(rect.y1) + ".." + std::to_string(rect.y2);
        EXPECT_EQ(GridText(unpackedFirst), GridText(first)) << where;
        EXPECT_EQ(GridText(unpackedSecond), GridText(second)) << where;
    }
}

TEST(GeneticEngine, MutatePatterns)
{
    // 3 x 3 grids are visited at (1, 1) only; pm is 0.01.
    struct Case {
        const char* pszName;
        std::initializer_list<std::string> before;
        // Exactly the draws the walk must take, including one for a pattern whose outcome changes
        // nothing, as in "3, otherwise".
        std::initializer_list<double> draws;
        std::initializer_list<std::string> after;
    } cases[] = {
        {"1, draw <= pm", {"100", "010", "010"}, {0.0}, {"010", "010", "010"}},
        {"1, otherwise", {"100", "010", "010"}, {0.5}, {"100", "010", "001"}},
        {"1 wins over 4", {"110", "010", "010"}, {0.5}, {"110", "010", "001"}},
        {"1 wins over 2", {"101", "010", "010"}, {0.5}, {"101", "010", "001"}},
        {"2, draw <= pm", {"101", "010", "000"}, {0.01}, {"001", "110", "000"}},
        {"2, otherwise", {"101", "010", "000"}, {0.5}, {"100", "010", "000"}},
        {"3, draw <= pm", {"010", "010", "001"}, {0.0}, {"010", "110", "001"}},
        {"3, otherwise", {"010", "010", "001"}, {0.5}, {"010", "010", "001"}},
        {"4 at exactly 0.3", {"110", "010", "000"}, {0.3}, {"100", "010", "000"}},
        {"4 between 0.3 and 0.6", {"110", "010", "000"}, {0.45}, {"110", "000", "000"}},
        {"4 at 0.6", {"110", "010", "000"}, {0.6}, {"010", "010", "000"}},
        {"no pattern, no draw", {"010", "010", "000"}, {}, {"010", "010", "000"}},
        {"empty centre, no draw", {"111", "101", "111"}, {}, {"111", "101", "111"}},
        // Rewrites feed later positions: (1, 2) is cleared before it is visited, so it takes no draw.
        {"in place", {"100", "010", "010", "011"}, {0.5}, {"100", "010", "001", "011"}},
    };
    for (const Case& c : cases) {
        CPopulation population(1);
        population[0].grid = GridFromRows(c.before);
        // Too many draws fail inside the scripted source, too few in the Left() check below, so
        // together they fix the exact number.
        CScriptedDraws draws(c.draws);
        Mutate(population, 0.01, draws);
        EXPECT_EQ(GridText(population[0].grid), GridText(GridFromRows(c.after))) << c.pszName;
        EXPECT_EQ(draws.Left(), 0u) << c.pszName;
        // The plain walk reads the same rules.
        CGrid plain = GridFromRows(c.before);
        // A second script, since Mutate has emptied the first.
        CScriptedDraws plainDraws(c.draws);
        MutatePlain(plain, 0.01, plainDraws);
        EXPECT_EQ(GridText(plain), GridText(GridFromRows(c.after))) << c.pszName << ", plain";
        EXPECT_EQ(plainDraws.Left(), 0u) << c.pszName << ", plain";
    }
}

TEST(GeneticEngine, MutateMatchesThePlainLoop)
{
    // Heights around multiples of 64 put matches at the ends of the packed words; pm 1 leaves one
    // outcome for patterns 1 to 3.
    const std::pair<int, int> sizes[] = {{3, 3},  {5, 12}, {12, 5}, {17, 30}, {40, 41}, {6, 63},
                                         {5, 64}, {7, 65}, {4, 66}, {9, 127}, {6, 129}, {5, 200}};
    for (const auto& [w, h] : sizes)
        for (int nPercent : {5, 30, 60, 90})
            for (double dMutation : {0.01, 0.3, 1.0}) {
                const std::string where = std::to_string(w) + " x " + std::to_string(h) + ", " +
                                          std::to_string(nPercent) + "%, pm " + std::to_string(dMutation);
                // Width, height and percentage enter the seed but pm does not, so the three
                // mutation rates start from the same cells.
                CRandom cells(std::uint32_t(w * h + nPercent));
                CPopulation population(2);
                for (Chromosome& c : population)
                    c.grid = RandomGrid(w, h, nPercent, cells);
                // Taken before any mutation, so the reference, the usual path and the general path
                // start from equal grids.
                CPopulation expected = population, forwarded = population;
                // Three generators with one seed, as each version advances its own.
                CRandom referenceRandom(5), random(5), forwardedRandom(5);
                // One generator runs through both chromosomes, so the second one's draws follow on
                // from the first's. Mutate has to take them in that order to agree.
                for (Chromosome& c : expected)
                    ReferenceMutate(c.grid, dMutation, referenceRandom);
                CRandomDraws draws(random);
                Mutate(population, dMutation, draws);
                // Any other draw source takes the general path.
                CForwardedDraws otherDraws(forwardedRandom);
                Mutate(forwarded, dMutation, otherDraws);
                for (int c = 0; c < 2; ++c) {
                    EXPECT_EQ(GridText(population[c].grid), GridText(expected[c].grid)) << where;
                    EXPECT_EQ(GridText(forwarded[c].grid), GridText(expected[c].grid)) << where;
                }
                // Stored because rand() moves the generator on, and two comparisons need the same
                // value. Equal next values show that the versions took equally many draws, even
                // where an extra draw would leave the grids alike.
                const int nNext = referenceRandom.rand();
                EXPECT_EQ(random.rand(), nNext) << "draws taken, " << where;
                EXPECT_EQ(forwardedRandom.rand(), nNext) << "draws taken, " << where;
            }
}

TEST(GeneticEngine, GenerationStepMatchesThePlainGeneration)
{
    // Copies of the parents, crossover of the copies and the plain mutation, on every thread count;
    // an odd population leaves one slot without a partner.
    const auto reference = [](CPopulation& population, double dCrossover, double dMutation, CRandom& random) {
        CRandomDraws draws(random);
        const std::size_t n = population.size();
        // Children go to a separate population so that later pairs still select from the unchanged
        // parents.
        CPopulation next(n);
        std::size_t i = 0;
        // With n = 3 the loop handles slots 0 and 1 and stops with i = 2, leaving the last slot to
        // the loop below.
        for (; i + 1 < n; i += 2) {
            // The initialisers run from left to right, so the draw for a comes before that for b.
            // Merging the two calls into the arguments of one function would leave their order
            // open.
            const int a = SelectParent(population, draws), b = SelectParent(population, draws);
            // Drawn whether or not the pair crosses; the four crossover draws follow only when it
            // does.
            const double r = draws.Uniform();
            // Both slots get their own grid because a and b may name the same parent, and
            // Crossover changes both grids in place.
            next[i].grid = population[std::size_t(a)].grid;
            next[i + 1].grid = population[std::size_t(b)].grid;
            if (r <= dCrossover)
                Crossover(next[i].grid, next[i + 1].grid, draws);
        }
        // The slot without a partner takes a new grid of the same size instead of a parent's, and
        // no selection draw is spent on it.
        for (; i < n; ++i)
            next[i].grid = CGrid(population[0].grid.Width(), population[0].grid.Height());
        // Mutation starts after the last pair, so its draws come after all those for selection and
        // crossover. Mutating pair by pair would give other results.
        for (Chromosome& c : next)
            ReferenceMutate(c.grid, dMutation, random);
        // The children must be in place before the evaluation, since the next call selects from
        // the evaluated population.
        population = std::move(next);
        EvaluatePopulation(population);
    };
    const std::pair<int, int> sizes[] = {{7, 70}, {66, 130}, {130, 66}, {300, 9}};
    for (const auto& [w, h] : sizes)
        for (int n : {2, 3, 4})
            for (double dCrossover : {0.8, 1.0}) {
                CRandom cells(std::uint32_t(w + h + n));
                CPopulation start = CPopulation(std::size_t(n));
                // Densities of 25, 45, 65 and 85 percent make the starting maps clearly different
                // from one another.
                for (std::size_t c = 0; c < start.size(); ++c)
                    start[c].grid = RandomGrid(w, h, 25 + 20 * int(c), cells);
                EvaluatePopulation(start);
                CPopulation expected = start;
                CRandom referenceRandom(9);
                // The reference runs once, outside the thread loop, and its result and generator
                // state serve all four thread counts.
                for (int g = 0; g < 4; ++g)
                    reference(expected, dCrossover, 0.05, referenceRandom);
                for (int nThreads : {1, 2, 3, 7}) {
                    const std::string where = std::to_string(w) + " x " + std::to_string(h) + ", n " +
                                              std::to_string(n) + ", pc " + std::to_string(dCrossover) + ", " +
                                              std::to_string(nThreads) + " threads";
                    const CThreadCountScope scope(nThreads);
                    CPopulation population = start;
                    CRandom random(9);
                    CRandomDraws draws(random);
                    // Four steps in a row let a small difference in order, cost or draws carry on
                    // into later generations.
                    for (int g = 0; g < 4; ++g)
                        ASSERT_TRUE(GenerationStep(population, dCrossover, 0.05, draws)) << where;
                    for (std::size_t c = 0; c < population.size(); ++c) {
                        EXPECT_EQ(GridText(population[c].grid), GridText(expected[c].grid)) << where << ", " << c;
                        // Compared without a tolerance: the costs must be equal as doubles,
                        // whatever the number of threads.
                        EXPECT_EQ(population[c].dCost, expected[c].dCost) << where << ", " << c;
                        EXPECT_EQ(population[c].nBound, expected[c].nBound) << where << ", " << c;
                    }
                    // A copy is advanced so that referenceRandom still stands at the end of the
                    // fourth generation for the next thread count.
                    CRandom copy = referenceRandom;
                    EXPECT_EQ(random.rand(), copy.rand()) << "draws taken, " << where;
                }
            }
}

TEST(GeneticEngine, GenerationStepDrawOrder)
{
    // Isolated dots: no mutation pattern can match, so only selection and crossover draw.
    const CGrid dots =
        GridFromRows({"00000000", "00000000", "00100000", "00000000", "00001000", "00000000", "00000010", "00000000"});
    const CGrid dot =
        GridFromRows({"00000000", "00000000", "00000000", "00000000", "00000000", "00000000", "00000010", "00000000"});
    struct Case {
        // The crossover draws 0.0 and 0.005 give 0 and 5 on both axes, which exchanges columns and
        // rows 0 to 3. The edge at (2, 2) changes grids and (4, 4) stays, so the dots remain
        // isolated.
        std::initializer_list<double> draws; // select, select, pair, [crossover x4]
        double dCrossover;
        bool bCrossed;
    } cases[] = {
        {{0.5, 0.0, 0.0, 0.0, 0.005, 0.0, 0.005}, 0.0, true}, // pc 0 crosses only on a draw of exactly 0
        {{0.5, 0.0, 0.5}, 0.49, false},
        {{0.5, 0.0, 0.99, 0.0, 0.005, 0.0, 0.005}, 1.0, true},
    };
    for (const Case& c : cases) {
        CPopulation current(2);
        current[0].grid = dots;
        current[1].grid = dot;
        EvaluatePopulation(current);
        // The draw 0.5 picks index 1 (the fitter), 0.0 index 0 (the worst).
        CGrid first(8, 8), second(8, 8);
        first.CopyFrom(current[1].grid);
        second.CopyFrom(current[0].grid);
        if (c.bCrossed)
            for (int x = 0; x <= 3; ++x)
                for (int y = 0; y <= 3; ++y)
                    std::swap(first.At(x, y), second.At(x, y));
        CScriptedDraws draws(c.draws);
        GenerationStep(current, c.dCrossover, 0.01, draws);
        EXPECT_EQ(draws.Left(), 0u);
        // Evaluation may reorder the children, so they are compared without regard to position. A
        // multiset still counts two equal grids as two.
        const std::multiset<std::string> expected = {GridText(first), GridText(second)};
        const std::multiset<std::string> actual = {GridText(current[0].grid), GridText(current[1].grid)};
        EXPECT_EQ(actual, expected) << "pc " << c.dCrossover;
        // The worst comes first after a step, as the selection relies on; equal costs are allowed.
        EXPECT_GE(current[0].dCost, current[1].dCost);
    }
}
