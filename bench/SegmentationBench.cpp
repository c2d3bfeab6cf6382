// Segmentation commands and edge linking on a 4096 x 4096 photo-like image (split and merge on a
// mosaic of the photos); region growing from a seed in a large uniform area, from a corner of the
// photos and from a seed inside one of them. Reported per pixel.
#include "BenchSupport.h"
#include "edge/EdgeLinking.h"
#include "platform/Parallel.h"
#include "platform/PlainCode.h"
#include "segmentation/PlaneOps.h"
#include "segmentation/RegionGrow.h"
#include "segmentation/SplitMerge.h"
#include "segmentation/SplitMergeStages.h"
#include "segmentation/Watershed.h"
#include "segmentation/WatershedPlain.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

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

// Calls run(source, result) in the timed loop; the result raster is created once with the source's
// size and reused, so its allocation is not timed.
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

// The watershed's cost follows the regions of the picture: a 12 MP mosaic of real photographs.
const CRaster& WatershedPhoto()
{
    static const CRaster photo = MakePhotoMosaicRaster(4000, 3000);
    return photo;
}

// The fast code and its plain version (argument 1) side by side.
void BM_Watershed(benchmark::State& state)
{
    const CPlainCodeScope plain(state.range(0) != 0);
    CNullProgress progress;
    RunCommand(state, WatershedPhoto(), [&](const CRaster& s, CRaster& r) { Watershed(s, r, progress); });
}

// One channel pass of the mosaic with each way of counting the boundaries (argument: 0 the listed
// pairs, 1 the plain scan each level, 2 the scan in bands merged in band order).
void BM_WatershedChannelPass(benchmark::State& state)
{
    const CRaster& source = WatershedPhoto();
    const int w = source.Width(), h = source.Height();
    CBytePlane S;
    CIntPlane M, L;
    CFloatPlane G;
    S.Create(w, h), M.Create(w, h), L.Create(w, h), G.Create(w, h);
    ReadChannel(source, 0, S);
    CWatershedTables tables;
    tables.SetBoundaryCounting(EBoundaryCounting(state.range(0)));
    for (auto _ : state) {
        SegmentChannel(S, M, G, L, tables);
        benchmark::DoNotOptimize(L.data());
    }
    ReportPerPixel(state, source);
}

// The planes of the mosaic's red channel at the start of the first level, for the stages alone.
struct CRedPass {
    CBytePlane S;
    CIntPlane S32, M, L;
    CFloatPlane G;
    CRedPass()
    {
        const CRaster& source = WatershedPhoto();
        const int w = source.Width(), h = source.Height();
        S.Create(w, h), S32.Create(w, h), M.Create(w, h), L.Create(w, h), G.Create(w, h);
        ReadChannel(source, 0, S);
        for (std::size_t i = 0; i < S.Size(); ++i)
            S32.data()[i] = S.data()[i];
        SmoothPlane(S, M);
        GradientMagnitude(M, G);
        CWatershedTables tables;
        LabelCatchmentBasins(M, G, L, tables);
    }
};

const CRedPass& RedPass()
{
    static const CRedPass pass;
    return pass;
}

// Each stage of a pass, fast and plain (argument 1) side by side: stage 0 smoothing and gradient,
// 1 the labelling, 2 the diffusion of one level.
void BM_WatershedStage(benchmark::State& state)
{
    const CRedPass& pass = RedPass();
    const bool bPlain = state.range(1) != 0;
    CIntPlane M = pass.M, L;
    CFloatPlane G = pass.G;
    L.Create(M.Width(), M.Height());
    std::vector<std::int32_t> scratch;
    for (auto _ : state) {
        state.PauseTiming();
        M = pass.M;
        state.ResumeTiming();
        CWatershedTables tables;
        CPlainTables plainTables;
        if (state.range(0) == 0 && bPlain) {
            PlainSmooth(pass.S32, M);
            PlainGradient(M, G);
        } else if (state.range(0) == 0) {
            SmoothPlane(pass.S, M);
            GradientMagnitude(M, G);
        } else if (state.range(0) == 1 && bPlain) {
            PlainLabels(pass.M, pass.G, L, plainTables);
        } else if (state.range(0) == 1) {
            LabelCatchmentBasins(pass.M, pass.G, L, tables);
        } else if (bPlain) {
            PlainDiffuse(pass.S32, M, pass.L, G);
        } else {
            DiffuseWithinRegions(pass.S, M, pass.L, scratch);
        }
        benchmark::DoNotOptimize(M.data());
    }
    ReportPerPixel(state, WatershedPhoto());
}

// Split and merge and region growing run on the photos: their cost grows with the leaves and
// with the region, which a synthetic picture understates. The synthetic one stands in without them.
const CRaster& PhotoMosaic()
{
    static const CRaster mosaic = MakePhotoMosaicRaster(kSize, kSize);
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

// Each stage of the fast split and merge alone on the mosaic: 0 the split (with its sums), 1 the
// merges along the split lines, 2 the paint. The other stages, and freeing the tables, run untimed.
void BM_SplitAndMergeStage(benchmark::State& state)
{
    const CRaster& source = PhotoMosaic();
    const CBlock whole{0, source.Width(), 0, source.Height()};
    const int nStage = int(state.range(0));
    CNullProgress progress;
    CRaster result;
    result.Create(source.Width(), source.Height());
    const auto timeStage = [&](int nThis, auto&& run) {
        if (nThis == nStage)
            state.ResumeTiming();
        run();
        if (nThis == nStage)
            state.PauseTiming();
    };
    for (auto _ : state) {
        state.PauseTiming();
        CCancelPoll cancel(progress);
        auto splitMerge = std::make_unique<CSplitMergeState>(source, result);
        timeStage(0, [&] { SplitIntoLeaves(*splitMerge, cancel); });
        timeStage(1, [&] { MergeAlongSplits(*splitMerge, whole, cancel); });
        timeStage(2, [&] { PaintRegions(*splitMerge); });
        benchmark::DoNotOptimize(result.data());
        splitMerge.reset();
        state.ResumeTiming();
    }
    ReportPerPixel(state, source);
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
    RunCommand(state, source,
               [&](const CRaster& s, CRaster& r) { benchmark::DoNotOptimize(RegionGrow(s, 10, 10, r)); });
}

// From (1, 1) on the photos: a small region, whose cost should be little more than a copy.
void BM_RegionGrowPhotoCorner(benchmark::State& state)
{
    RunCommand(state, PhotoMosaic(), [&](const CRaster& s, CRaster& r) {
        const std::int64_t n = RegionGrow(s, 1, 1, r);
        state.counters["region"] = double(n);
    });
}

// From a seed in a photo of the mosaic whose region is 3 % of it (about 500,000 pixels): the serial
// walk's cost on real colours, beside the copy of the rest.
void BM_RegionGrowPhotoRegion(benchmark::State& state)
{
    RunCommand(state, PhotoMosaic(), [&](const CRaster& s, CRaster& r) {
        const std::int64_t n = RegionGrow(s, 700, 3100, r);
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

BENCHMARK(BM_Watershed)->ArgName("plain")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_WatershedChannelPass)
    ->ArgName("counting")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK(BM_WatershedStage)
    ->ArgNames({"stage", "plain"})
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_SplitAndMerge)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_SplitAndMergePlain)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SplitAndMergeStage)->ArgName("stage")->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(4);
BENCHMARK(BM_EdgeLinking)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegionGrowUniform)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegionGrowPhotoCorner)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegionGrowPhotoRegion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegionGrowUniformPlain)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_RegionGrowPhotoCornerPlain)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_CopyPicture)->Unit(benchmark::kMillisecond);
