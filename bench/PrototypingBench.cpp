// Prototyping at the three resolutions on a photo-like image.
#include "BenchSupport.h"

#include "prototyping/PrototypingCommand.h"

#include <benchmark/benchmark.h>

static void BM_Prototyping(benchmark::State& state)
{
    constexpr int kSide = 4096;
    // Static, so the three resolutions share one photo.
    static const CRaster source = MakePhotoLikeRaster(kSide, kSide);
    CCommandParams params;
    params.settings.m_nResolution = int(state.range(0));
    CRaster result;
    // The result is 100 rows taller than the source, 4196 in all; the time per pixel below counts
    // the source's pixels only.
    result.Create(kSide, kSide + 100);
    for (auto _ : state) {
        CNullProgress progress;
        benchmark::DoNotOptimize(RunPrototyping(source, params, result, progress));
    }
    ReportTimePerPixel(state, double(kSide) * kSide);
}
BENCHMARK(BM_Prototyping)->Arg(15)->Arg(4)->Arg(1)->Unit(benchmark::kMillisecond);
