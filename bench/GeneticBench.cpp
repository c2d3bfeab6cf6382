// The genetic optimisation with the dialog's defaults on a photo-like image, and its hot parts.
#include "BenchSupport.h"

#include "genetic/GeneticCommand.h"

#include <benchmark/benchmark.h>

namespace {
constexpr int kSide = 4096;

const CRaster& Source()
{
    static const CRaster source = MakePhotoLikeRaster(kSide, kSide);
    return source;
}

// Four chromosomes from a generator seeded with 1 on each call, so every benchmark starts from the
// same thresholds. MakePopulation has to come first, since BuildInitialPopulation fills what it
// makes.
CPopulation InitialPopulation()
{
    CRandom random(1);
    CRandomDraws draws(random);
    CPopulation population = MakePopulation(4, kSide, kSide);
    BuildInitialPopulation(Source(), CViewSettings{}.m_fMask, 2, DrawInitialThresholds(4, 255, draws), population);
    return population;
}

void SetPixelsPerIteration(benchmark::State& state, double dPixels)
{
    ReportTimePerPixel(state, dPixels);
}
} // namespace

static void BM_GeneticDefaults(benchmark::State& state)
{
    CRaster result;
    result.Create(kSide, kSide);
    CCommandParams params;
    for (auto _ : state) {
        CNullProgress progress;
        benchmark::DoNotOptimize(RunGenetic(Source(), params, result, progress));
    }
    SetPixelsPerIteration(state, double(kSide) * kSide);
}
BENCHMARK(BM_GeneticDefaults)->Unit(benchmark::kMillisecond);

static void BM_GeneticInitialPopulation(benchmark::State& state)
{
    // The seeding and allocation inside InitialPopulation are timed with the build.
    for (auto _ : state)
        benchmark::DoNotOptimize(InitialPopulation());
    SetPixelsPerIteration(state, double(kSide) * kSide);
}
BENCHMARK(BM_GeneticInitialPopulation)->Unit(benchmark::kMillisecond);

static void BM_GeneticCost(benchmark::State& state)
{
    const CPopulation population = InitialPopulation();
    // Costs only the first of the four chromosomes, so the pixel count is that of one grid.
    for (auto _ : state)
        benchmark::DoNotOptimize(ChromosomeCost(population[0].grid));
    SetPixelsPerIteration(state, double(kSide) * kSide);
}
BENCHMARK(BM_GeneticCost)->Unit(benchmark::kMillisecond);

static void BM_GeneticMutate(benchmark::State& state)
{
    const CPopulation initial = InitialPopulation();
    // A single chromosome, so that the time per pixel is that of mutating one grid.
    CPopulation population = MakePopulation(1, kSide, kSide);
    CRandom random(2);
    CRandomDraws draws(random);
    for (auto _ : state) {
        state.PauseTiming();
        // Mutate changes the grid in place, so it is put back before each iteration, with the
        // clock stopped. The generator runs on, so each iteration mutates with new draws.
        population[0].grid.CopyFrom(initial[0].grid);
        state.ResumeTiming();
        Mutate(population, 0.01, draws);
    }
    SetPixelsPerIteration(state, double(kSide) * kSide);
}
BENCHMARK(BM_GeneticMutate)->Unit(benchmark::kMillisecond);

// One generation from the evaluated initial population: selection, crossover, the serial mutation
// walks and the costs.
static void BM_GeneticGenerationStep(benchmark::State& state)
{
    CPopulation initial = InitialPopulation();
    EvaluatePopulation(initial);
    for (auto _ : state) {
        state.PauseTiming();
        // Every iteration starts from the evaluated population and from seed 3, so each one
        // repeats the same draws and the times compare like with like.
        CPopulation population = initial;
        CRandom random(3);
        CRandomDraws draws(random);
        state.ResumeTiming();
        benchmark::DoNotOptimize(GenerationStep(population, 0.8, 0.01, draws));
    }
    // Counts the pixels of one image although the step works on four chromosomes of that size.
    SetPixelsPerIteration(state, double(kSide) * kSide);
}
BENCHMARK(BM_GeneticGenerationStep)->Unit(benchmark::kMillisecond);
