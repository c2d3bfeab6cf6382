/*
 * Times the filter commands on one generated 4096 x 4096 picture. Each registration at the end
 * hands a command function to RunCommand, which creates the result raster, calls the command in
 * the timed loop and reports the time per pixel. The entries ending in Plain pass true as well,
 * which goes to a CPlainCodeScope that lives through the loop. The commands thus share source,
 * default parameters and loop, and their times can be compared.
 */
#include "BenchSupport.h"
#include "filters/FilterCommands.h"
#include "platform/PlainCode.h"

#include <benchmark/benchmark.h>

namespace {
constexpr int kSide = 4096;

const CRaster& Photo()
{
    static const CRaster photo = MakePhotoLikeRaster(kSide, kSide);
    return photo;
}

// One command as the frame calls it, on the shared photo, its fast path or its plain version;
// reports ns per pixel.
void RunCommand(benchmark::State& state, CommandFn pfnRun, bool bPlain = false)
{
    // Must be a named object declared ahead of the loop: it lives until the function returns and
    // so spans every call of the command. An unnamed temporary would end on this line.
    const CPlainCodeScope plain(bPlain);
    const CRaster& source = Photo();
    CRaster result;
    result.Create(kSide, kSide);
    CNullProgress progress;
    const CCommandParams params;
    for (auto _ : state) {
        pfnRun(source, params, result, progress);
        benchmark::DoNotOptimize(result.data());
        benchmark::ClobberMemory();
    }
    ReportTimePerPixel(state, double(kSide) * kSide);
}
} // namespace

// The arguments after the name are passed on to RunCommand; entries without a third one get bPlain
// = false.
BENCHMARK_CAPTURE(RunCommand, ColourToGrey, RunColourToGrey)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunCommand, ColourToGreyPlain, RunColourToGrey, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunCommand, InvertColours, RunInvertColours)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunCommand, MedianFilter, RunMedianFilter)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunCommand, MedianFilterPlain, RunMedianFilter, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunCommand, NeAveraging, RunNeAveraging)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunCommand, LowPass, RunLowPass)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunCommand, LowPassPlain, RunLowPass, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunCommand, HighPass, RunHighPass)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunCommand, HighPassPlain, RunHighPass, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunCommand, Erosion, RunErosion)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunCommand, Dilation, RunDilation)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunCommand, Zoom, RunZoom)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunCommand, FlipHorizontally, RunFlipHorizontally)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RunCommand, FlipVertically, RunFlipVertically)->Unit(benchmark::kMillisecond);
