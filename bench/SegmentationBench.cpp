// Segmentation commands and edge linking on a 4096 x 4096 photo-like image (split and merge on a
// mosaic of the photos); region growing from a seed in a large uniform area and from a corner of the
// photos. Reported per pixel.
#include "BenchSupport.h"
#include "edge/EdgeLinking.h"
#include "platform/Parallel.h"
#include "platform/PlainCode.h"
#include "segmentation/RegionGrow.h"
#include "segmentation/SplitMerge.h"
#include "segmentation/Watershed.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>

namespace {
constexpr int kSize = 4096;

const CRaster& Photo()
{
    static const CRaster photo = MakePhotoLikeRaster(kSize, kSize);
    return photo;
}

void ReportPerPixel(benchmark::State& state, const CRaster& source)
{
    ReportTimePerPixel(state, double(source.Width()) * source.Height());
}

template <class F>
void RunCommand(benchmark::State& state, const CRaster& source, F&& run)
{
    CRaster result;
    result.Create(source.Width(), source.Height());
    for (auto _ : state) {
        run(source, result);
        benchmark::DoNotOptimize(result.data());
    }
    ReportPerPixel(state, source);
}

void BM_Watershed(benchmark::State& state)
{
    CNullProgress progress;
    RunCommand(state, Photo(), [&](const CRaster& s, CRaster& r) { Watershed(s, r, progress); });
}

// Split and merge and region growing run on the photos: their cost grows with the leaves and
// with the region, which a synthetic picture understates. The synthetic one stands in without them.
const CRaster& PhotoMosaic()
{
    static const CRaster mosaic = [] {
        CRaster photos = MakePhotoMosaic(kSize, kSize);
        return photos.Width() > 0 ? photos : MakePhotoLikeRaster(kSize, kSize);
    }();
    return mosaic;
}

void BM_SplitAndMerge(benchmark::State& state)
{
    RunCommand(state, PhotoMosaic(), [&](const CRaster& s, CRaster& r) {
        const CSplitMergeOutcome outcome = SplitAndMerge(s, r);
        state.counters["leaves"] = outcome.nLeaves;
    });
}

// The plain form beside it, which the fast one must pay for.
void BM_SplitAndMergePlain(benchmark::State& state)
{
    const CPlainCodeScope plain(true);
    BM_SplitAndMerge(state);
}

void BM_EdgeLinking(benchmark::State& state)
{
    CNullProgress progress;
    RunCommand(state, Photo(), [&](const CRaster& s, CRaster& r) { EdgeLinking(s, r, progress); });
}

void BM_RegionGrowUniform(benchmark::State& state)
{
    // A uniform area around a square of a far colour, which the region must go around.
    CRaster source;
    source.Create(kSize, kSize);
    source.FillSolidRect(0, 0, kSize, kSize, RGB(90, 140, 60));
    source.FillSolidRect(kSize / 4, kSize / 4, kSize / 2, kSize / 2, RGB(240, 20, 200));
    RunCommand(state, source, [&](const CRaster& s, CRaster& r) { benchmark::DoNotOptimize(RegionGrow(s, 10, 10, r)); });
}

// From (1, 1) on the photos: a small region, whose cost should be little more than a copy.
void BM_RegionGrowPhotoCorner(benchmark::State& state)
{
    RunCommand(state, PhotoMosaic(), [&](const CRaster& s, CRaster& r) {
        const std::int64_t n = RegionGrow(s, 1, 1, r);
        state.counters["region"] = double(n);
    });
}

// The plain forms beside them.
void BM_RegionGrowUniformPlain(benchmark::State& state)
{
    const CPlainCodeScope plain(true);
    BM_RegionGrowUniform(state);
}

void BM_RegionGrowPhotoCornerPlain(benchmark::State& state)
{
    const CPlainCodeScope plain(true);
    BM_RegionGrowPhotoCorner(state);
}

// What the corner region is held against: copying the picture into the result, row bands across
// threads.
void BM_CopyPicture(benchmark::State& state)
{
    RunCommand(state, PhotoMosaic(), [&](const CRaster& s, CRaster& r) {
        ParallelForChunks(0, s.Height(), RowsPerChunk(s.Width()), [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y)
                std::copy(s.row(y).begin(), s.row(y).end(), r.row(y).begin());
        });
    });
}
} // namespace

BENCHMARK(BM_Watershed)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SplitAndMerge)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_SplitAndMergePlain)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_EdgeLinking)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegionGrowUniform)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegionGrowPhotoCorner)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegionGrowUniformPlain)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_RegionGrowPhotoCornerPlain)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_CopyPicture)->Unit(benchmark::kMillisecond);
