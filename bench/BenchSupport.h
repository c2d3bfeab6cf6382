#pragma once
// Inputs shared by the benchmarks.
#include "platform/Raster.h"

#include <benchmark/benchmark.h>

// A deterministic photo-like colour image: smooth gradients, a few shapes with sharp edges, and
// mild noise, so that no command sees a degenerate (flat or random) picture.
CRaster MakePhotoLikeRaster(int nWidth, int nHeight);

// The shared test photographs tiled row by row into an nWidth x nHeight raster, each photo beside
// the last: what a user's pictures give the commands whose cost follows the picture's detail. The
// photo-like raster when the photographs are absent.
CRaster MakePhotoMosaicRaster(int nWidth, int nHeight);

// Reports the time per pixel (printed as e.g. "time_per_pixel=2.4ns"), given the pixels one
// iteration processes.
inline void ReportTimePerPixel(benchmark::State& state, double dPixelsPerIteration)
{
    state.counters["time_per_pixel"] = benchmark::Counter(
        dPixelsPerIteration, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
