/*
 * Times CountHistogram for each kind registered below on one shared 4096 x 4096 photo-like raster,
 * which the first benchmark to need it builds before its timed loop starts; within a benchmark one
 * table receives the counts of every iteration.
 */
#include "BenchSupport.h"
#include "histogram/HistogramCounts.h"

#include <benchmark/benchmark.h>

namespace {
constexpr int kSide = 4096;

void Count(benchmark::State& state, char cKind)
{
    static const CRaster photo = MakePhotoLikeRaster(kSide, kSide);
    CHistogramTable counts;
    for (auto _ : state) {
        CountHistogram(cKind, photo, counts);
        benchmark::DoNotOptimize(counts.data());
    }
    ReportTimePerPixel(state, double(kSide) * kSide);
}
} // namespace

BENCHMARK_CAPTURE(Count, Red, kHistogramRed)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Count, Green, kHistogramGreen)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Count, Blue, kHistogramBlue)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Count, Rgb, kHistogramRgb)->Unit(benchmark::kMillisecond);
