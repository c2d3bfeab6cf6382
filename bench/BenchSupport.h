#pragma once
// Inputs shared by the benchmarks.
#include "platform/Raster.h"

#include <benchmark/benchmark.h>

// A deterministic photo-like colour image: smooth gradients, a few shapes with sharp edges, and
// mild noise, so that no command sees a degenerate (flat or random) picture.
CRaster MakePhotoLikeRaster(int nWidth, int nHeight);

// Reports the time per pixel (printed as e.g. "time_per_pixel=2.4ns"), given the pixels one
// iteration processes.
inline void ReportTimePerPixel(benchmark::State& state, double dPixelsPerIteration)
{
    state.counters["time_per_pixel"] = benchmark::Counter(
        dPixelsPerIteration, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// A mosaic of the sample photographs, each at its own size, in rows (a photo shorter than its row is
// mirrored below itself), in reverse order of their names, cropped at the right and bottom; an empty
// raster when they are absent.
CRaster MakePhotoMosaic(int nWidth, int nHeight);
