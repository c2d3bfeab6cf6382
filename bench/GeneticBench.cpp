// The genetic optimisation with the dialog's defaults on a photo-like image, and its fast stages, each
// beside its plain version and the next-simpler form it has to beat.
#include "BenchSupport.h"

#include "edge/EdgeResponse.h"
#include "genetic/CostSum.h"
#include "genetic/GeneticCommand.h"
#include "genetic/GeneticPlain.h"
#include "platform/Parallel.h"
#include "platform/PlainCode.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {
constexpr int kSide = 4096;

const CRaster& Source()
{
    static const CRaster source = MakePhotoLikeRaster(kSide, kSide);
    return source;
}

// AnyDraws has a branch of its own only in BM_GeneticMutate. The other benchmarks take whatever is
// neither Fast nor Simpler as Plain, so a new value needs a branch in each of them.
enum class EForm { Fast, Simpler, Plain, AnyDraws };

// The generator's draws through the general interface, which the packed walk takes without its
// table of outcomes.
class CForwardedDraws final : public CDrawSource {
public:
    // Keeps a reference, so the generator must outlive this object. Draws made here advance the
    // same sequence that other users of that generator see.
    explicit CForwardedDraws(CRandom& random) : m_random(random) {}
    double Uniform() override { return m_random.Uniform(); }

private:
    CRandom& m_random;
};

// The seed is fixed, so each call returns the same thresholds, and the benchmarks that call it
// start from the same maps.
std::vector<int> Thresholds()
{
    CRandom random(1);
    CRandomDraws draws(random);
    return DrawInitialThresholds(4, 255, draws);
}

CPopulation InitialPopulation()
{
    // The 4 must match the count drawn in Thresholds: each map is built with the threshold of its
    // own index.
    CPopulation population = MakePopulation(4, kSide, kSide);
    BuildInitialPopulation(Source(), CViewSettings{}.m_fMask, 2, Thresholds(), population);
    return population;
}

void SetPixelsPerIteration(benchmark::State& state, double dPixels) { ReportTimePerPixel(state, dPixels); }

// The next-simpler initial maps: each row's responses straight into the grids' columns, no blocks.
void BuildInitialPopulationByRows(const CRaster& source, const float (&fMask)[9], const std::vector<int>& thresholds,
                                  CPopulation& population)
{
    const int w = source.Width(), h = source.Height();
    for (Chromosome& c : population) {
        // The two outer columns are filled here because the chunks below cover only columns 1 to w
        // - 2.
        std::fill_n(c.grid.Column(0), h, CGrid::kNone);
        std::fill_n(c.grid.Column(w - 1), h, CGrid::kNone);
    }
    // Each chunk writes its own columns only, so the threads need no lock. The response buffers
    // are local to the chunk for the same reason.
    ParallelForChunks(1, w - 1, 256, [&](int x0, int x1) {
        std::vector<int> red(std::size_t(x1 - x0)), green(red.size()), blue(red.size());
        // The top and bottom rows have no full 3 x 3 neighbourhood, and the row loop below skips
        // them, so each chunk sets them for its columns.
        for (Chromosome& c : population)
            for (int x = x0; x < x1; ++x)
                c.grid.At(x, 0) = c.grid.At(x, h - 1) = CGrid::kNone;
        for (int y = 1; y <= h - 2; ++y) {
            // The responses do not depend on the thresholds, so one computation per row serves all
            // the maps. Entry i belongs to column x0 + i: with x0 = 257, entry 3 is column 260.
            ComputeEdgeResponseRow(source, x0, y, fMask, red, green, blue);
            for (std::size_t c = 0; c < population.size(); ++c)
                for (int i = 0; i < x1 - x0; ++i)
                    population[c].grid.At(x0 + i, y) =
                        IsEdgeSum(red[std::size_t(i)], blue[std::size_t(i)], green[std::size_t(i)], thresholds[c])
                            ? CGrid::kEdge
                            : CGrid::kNone;
        }
    });
}

// The next-simpler mutation: the plain walk on the one-byte map.
void MutateBytes(CGrid& g, double dMutation, CRandom& random)
{
    // A thin wrapper over the generator, which keeps its state between calls, so successive calls
    // go on through its sequence.
    CRandomDraws draws(random);
    MutatePlain(g, dMutation, draws);
}

// The next-simpler cost: each column's increments in quarters, added to the four floats one by one
// (no counts, no proofs of where the order of the additions cannot matter).
double ChromosomeCostInOrder(const CGrid& grid)
{
    const int w = grid.Width(), h = grid.Height();
    // One running total for each cost term, weighted only in the return statement. Float additions
    // round, so a total depends on the order of its increments; the columns are therefore walked
    // left to right on one thread.
    CCostSum sums[4] = {CCostSum(3), CCostSum(2), CCostSum(4), CCostSum(4)};
    std::vector<std::uint8_t> quarters[4];
    for (std::vector<std::uint8_t>& column : quarters)
        column.resize(std::size_t(std::max(h, 0)));
    // Cells from 2 to w - 3 and h - 3 are costed. Their neighbours reach only 1 to w - 2 and h -
    // 2, so the outermost frame of the grid is never read.
    for (int x = 2; x <= w - 3; ++x) {
        const std::uint8_t *L = grid.Column(x - 1), *M = grid.Column(x), *R = grid.Column(x + 1);
        for (int y = 2; y <= h - 3; ++y) {
            // 1 for a cell holding 0, and 0 for a cell holding 1; multiplying by it drops the
            // increments of set cells without a branch. This and the sums below need cells that
            // hold only 0 or 1.
            const unsigned zero = M[y] ^ 1u;
            // The number of set cells among the eight neighbours, 0 to 8.
            const unsigned k = L[y - 1] + L[y] + L[y + 1] + M[y - 1] + M[y + 1] + R[y - 1] + R[y] + R[y + 1];
            const unsigned corner = (M[y + 1] & R[y]) | (M[y - 1] & R[y]) | (M[y - 1] & L[y]) | (M[y + 1] & L[y - 1]);
            // For an unset cell with two set neighbours this stores 3, three quarters of a full
            // increment; with three or more it stores 4, and with fewer 0.
            quarters[0][std::size_t(y)] = std::uint8_t(zero * (k >= 3 ? 4u : (k == 2 ? 3u : 0u)));
            // The reverse case, for cells with few neighbours: 4 at k = 0, 2 at k = 1, and 0 from
            // k = 2 on.
            quarters[1][std::size_t(y)] = std::uint8_t(zero * (k == 0 ? 4u : (k == 1 ? 2u : 0u)));
            quarters[2][std::size_t(y)] = std::uint8_t(zero * ((k < 2 || corner) ? 4u : 0u));
            quarters[3][std::size_t(y)] = std::uint8_t(zero * 4u);
        }
        // The four totals are independent, so taking them one after the other changes nothing;
        // within each, the rows still go in from top to bottom. Rows 2 to h - 3 are h - 4 entries:
        // 4092 for a height of 4096.
        for (int t = 0; t < 4; ++t)
            sums[t].AddEach(quarters[t].data() + 2, h - 4);
    }
    return 6.75 * sums[0].Value() + 1.25 * sums[1].Value() + 6.25 * sums[2].Value() + 4.0 * sums[3].Value();
}

// The next-simpler drawing: row bands, each pixel read from its column.
void DrawEdgeMapByRows(const CGrid& grid, CRaster& result)
{
    const int w = grid.Width(), h = grid.Height();
    // Stops before row h - 1, and the inner loop before column w - 1, so the last row and column
    // of the result keep what they held. Bands of rows let each thread write its own part of the
    // raster.
    ParallelForChunks(0, h - 1, RowsPerChunk(w), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            COLORREF* out = result.row(y).data();
            for (int x = 0; x <= w - 2; ++x)
                out[x] = grid.Column(x)[y] ? RGB(0, 0, 0) : RGB(255, 255, 255);
        }
    });
}
} // namespace

static void BM_GeneticDefaults(benchmark::State& state, bool bPlain)
{
    // In force until the function returns, so it covers each RunGenetic call of the loop.
    const CPlainCodeScope plain(bPlain);
    CRaster result;
    result.Create(kSide, kSide);
    CCommandParams params;
    for (auto _ : state) {
        CNullProgress progress;
        benchmark::DoNotOptimize(RunGenetic(Source(), params, result, progress));
    }
    SetPixelsPerIteration(state, double(kSide) * kSide);
}
BENCHMARK_CAPTURE(BM_GeneticDefaults, Fast, false)->Unit(benchmark::kMillisecond);
// Iterations(1) fixes the run at a single pass in place of the library repeating it until its
// minimum time is reached.
BENCHMARK_CAPTURE(BM_GeneticDefaults, Plain, true)->Unit(benchmark::kMillisecond)->Iterations(1);

static void BM_GeneticInitialPopulation(benchmark::State& state, EForm eForm)
{
    const std::vector<int> thresholds = Thresholds();
    // Allocated once and built over in each iteration, so the time is that of filling the maps.
    CPopulation population = MakeUnwrittenPopulation(4, kSide, kSide);
    // Binding a reference to a member of a temporary extends the life of the whole CViewSettings
    // object to that of the reference, so the mask stays valid through the loop.
    const float(&fMask)[9] = CViewSettings{}.m_fMask;
    for (auto _ : state) {
        if (eForm == EForm::Fast)
            BuildInitialPopulation(Source(), fMask, 2, thresholds, population);
        else if (eForm == EForm::Simpler)
            BuildInitialPopulationByRows(Source(), fMask, thresholds, population);
        else
            BuildInitialPopulationPlain(Source(), fMask, 2, thresholds, population);
        benchmark::DoNotOptimize(population[0].grid.data());
    }
    SetPixelsPerIteration(state, double(kSide) * kSide);
}
BENCHMARK_CAPTURE(BM_GeneticInitialPopulation, Fast, EForm::Fast)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GeneticInitialPopulation, Simpler, EForm::Simpler)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GeneticInitialPopulation, Plain, EForm::Plain)->Unit(benchmark::kMillisecond)->Iterations(1);

static void BM_GeneticCost(benchmark::State& state, EForm eForm)
{
    // The cost functions are timed on the first map only. Nothing here changes it, so the
    // iterations need no reset and each form costs the same cells.
    const CPopulation population = InitialPopulation();
    const CGrid& grid = population[0].grid;
    for (auto _ : state)
        benchmark::DoNotOptimize(eForm == EForm::Fast      ? ChromosomeCost(grid)
                                 : eForm == EForm::Simpler ? ChromosomeCostInOrder(grid)
                                                           : ChromosomeCostPlain(grid));
    SetPixelsPerIteration(state, double(kSide) * kSide);
}
BENCHMARK_CAPTURE(BM_GeneticCost, Fast, EForm::Fast)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GeneticCost, Simpler, EForm::Simpler)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GeneticCost, Plain, EForm::Plain)->Unit(benchmark::kMillisecond);

static void BM_GeneticMutate(benchmark::State& state, EForm eForm)
{
    const CPopulation initial = InitialPopulation();
    // Mutate works on a whole population, the other forms on one grid. With a single map in the
    // population, every form walks the same number of cells.
    CPopulation population = MakePopulation(1, kSide, kSide);
    CRandom random(2);
    // Both draw sources wrap the one generator, which is not reseeded between iterations: each
    // iteration mutates the same map with fresh draws.
    CRandomDraws draws(random);
    CForwardedDraws forwarded(random);
    for (auto _ : state) {
        // The map is restored with the clock stopped. Without this the mutations of earlier
        // iterations would pile up, and later ones would walk a map ever further from the initial
        // one.
        state.PauseTiming();
        population[0].grid.CopyFrom(initial[0].grid);
        state.ResumeTiming();
        if (eForm == EForm::Fast)
            Mutate(population, 0.01, draws);
        else if (eForm == EForm::AnyDraws)
            Mutate(population, 0.01, forwarded);
        else if (eForm == EForm::Simpler)
            MutateBytes(population[0].grid, 0.01, random);
        else
            MutatePlain(population[0].grid, 0.01, draws);
    }
    SetPixelsPerIteration(state, double(kSide) * kSide);
}
BENCHMARK_CAPTURE(BM_GeneticMutate, Fast, EForm::Fast)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GeneticMutate, AnyDraws, EForm::AnyDraws)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GeneticMutate, Simpler, EForm::Simpler)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GeneticMutate, Plain, EForm::Plain)->Unit(benchmark::kMillisecond);

// One generation from the evaluated initial population: selection, crossover, the serial mutation
// walks and the costs. (Overlapping each walk with the packing and costing of other maps gained
// nothing at one thread and 1 to 11 % at 15, under the 15 % a fast form must gain, so the walks and
// the costs now run in turn.)
static void BM_GeneticGenerationStep(benchmark::State& state, bool bPlain)
{
    CPopulation initial = InitialPopulation();
    // Done once ahead of the loop; the copies taken below start with the evaluated state, so this
    // first evaluation is not timed.
    EvaluatePopulation(initial);
    for (auto _ : state) {
        state.PauseTiming();
        // Copy and generator are made anew with the clock stopped. The fixed seed gives each
        // iteration, and both forms, the same starting state and sequence. The copy is destroyed
        // at the end of the iteration, when the clock is running again.
        CPopulation population = initial;
        CRandom random(3);
        CRandomDraws draws(random);
        state.ResumeTiming();
        benchmark::DoNotOptimize(bPlain ? GenerationStepPlain(population, 0.8, 0.01, draws)
                                        : GenerationStep(population, 0.8, 0.01, draws));
    }
    SetPixelsPerIteration(state, double(kSide) * kSide);
}
BENCHMARK_CAPTURE(BM_GeneticGenerationStep, Fast, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GeneticGenerationStep, Plain, true)->Unit(benchmark::kMillisecond)->Iterations(1);

static void BM_GeneticDrawEdgeMap(benchmark::State& state, EForm eForm)
{
    // Drawing only reads the map, so one population serves all iterations and the result raster is
    // simply drawn over.
    const CPopulation population = InitialPopulation();
    CRaster result;
    result.Create(kSide, kSide);
    for (auto _ : state) {
        if (eForm == EForm::Fast)
            DrawEdgeMap(population[0].grid, result);
        else if (eForm == EForm::Simpler)
            DrawEdgeMapByRows(population[0].grid, result);
        else
            DrawEdgeMapPlain(population[0].grid, result);
        benchmark::DoNotOptimize(result.data());
    }
    SetPixelsPerIteration(state, double(kSide) * kSide);
}
BENCHMARK_CAPTURE(BM_GeneticDrawEdgeMap, Fast, EForm::Fast)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GeneticDrawEdgeMap, Simpler, EForm::Simpler)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GeneticDrawEdgeMap, Plain, EForm::Plain)->Unit(benchmark::kMillisecond);
