// Edge detection, Roberts and convolution on a 4096 x 4096 photo-like image, through the command
// functions as the frame calls them; "ns/pixel" is the time per image pixel.
#include "BenchSupport.h"

#include "edge/EdgeCommands.h"
#include "edge/EdgeResponse.h"

#include <benchmark/benchmark.h>

namespace {
constexpr int kSize = 4096;

const CRaster& Photo()
{
    // Built on the first call and shared by the benchmarks of this file, so they all measure the
    // same pixels.
    static const CRaster raster = MakePhotoLikeRaster(kSize, kSize);
    return raster;
}

// Shared body of the command benchmarks. Picture and result raster are made before the loop, so
// the time is that of pfnRun alone, which writes over the same result in each iteration.
void RunCommand(benchmark::State& state, CommandFn pfnRun, const CCommandParams& params)
{
    const CRaster& source = Photo();
    CRaster result;
    result.Create(kSize, kSize);
    CNullProgress progress;
    for (auto _ : state) {
        pfnRun(source, params, result, progress);
        // Together these two calls make the compiler treat the pixels as read, so the writes
        // cannot be dropped as dead stores.
        benchmark::DoNotOptimize(result.data());
        benchmark::ClobberMemory();
    }
    ReportTimePerPixel(state, double(kSize) * kSize);
}

// Leaves the other parameters at their defaults, so two runs differ only in formula and colour
// output.
CCommandParams WithFormula(int nFormula, bool bColour)
{
    CCommandParams params;
    params.settings.m_nFormula = nFormula;
    params.settings.m_bColourOutput = bColour;
    return params;
}

void BM_EdgeDetect(benchmark::State& state)
{
    RunCommand(state, RunEdgeDetect, WithFormula(int(state.range(0)), false));
}
// Differs from BM_EdgeDetect with argument 2 only in the colour flag; the two times can be
// compared directly.
void BM_EdgeDetectColour(benchmark::State& state) { RunCommand(state, RunEdgeDetect, WithFormula(2, true)); }
void BM_RobertOperator(benchmark::State& state) { RunCommand(state, RunRobertOperator, {}); }
void BM_Convolution(benchmark::State& state) { RunCommand(state, RunConvolution, {}); }

// The whole-image responses the genetic optimisation starts from.
void BM_EdgeResponses(benchmark::State& state)
{
    const CCommandParams params;
    // Kept across iterations, so storage the planes still hold after one pass is there for the
    // next.
    CEdgeResponsePlanes planes;
    for (auto _ : state) {
        ComputeEdgeResponses(Photo(), params.settings.m_fMask, planes);
        benchmark::DoNotOptimize(planes.red.data());
    }
    ReportTimePerPixel(state, double(kSize) * kSize);
}
} // namespace

// Each Arg reaches the benchmark as state.range(0) and becomes m_nFormula.
BENCHMARK(BM_EdgeDetect)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EdgeDetectColour)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RobertOperator)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Convolution)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EdgeResponses)->Unit(benchmark::kMillisecond);
