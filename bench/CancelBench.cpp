// How soon each command stops once a cancel request comes, on a 4096 x 4096 photo: the request is
// made from another thread a while after the command starts, and the counter stop_ms is the time
// from the request to the command's return.
#include "BenchSupport.h"
#include "command/CommandTable.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace {
constexpr int kSide = 4096;

const CRaster& Photo()
{
    static const CRaster photo = MakePhotoLikeRaster(kSide, kSide);
    return photo;
}

class CFlagProgress : public CProgress {
public:
    void ShowProgressPercent(float) override {}
    void SetStatusPaneText(const std::string&) override {}
    bool IsCancelRequested() const override { return bCancel.load(std::memory_order_relaxed); }
    std::atomic<bool> bCancel{false};
};

void StopLatency(benchmark::State& state, const char* pszCommand)
{
    const CCommandInfo* pCommand = FindCommandByCliName(pszCommand);
    const CRaster& source = Photo();
    CRaster result;
    result.Create(kSide, kSide + pCommand->nExtraResultRows);
    CCommandParams params;
    params.nSeedX = params.nSeedY = 10;
    double dStopMs = 0;
    for (auto _ : state) {
        CFlagProgress progress;
        std::atomic<std::chrono::steady_clock::time_point> requested{};
        // Early enough that every command is still running, late enough that it is well under way.
        std::thread requester([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            requested.store(std::chrono::steady_clock::now());
            progress.bCancel.store(true);
        });
        const CCommandStatus status = pCommand->pfnRun(source, params, result, progress);
        const auto returned = std::chrono::steady_clock::now();
        requester.join();
        const double dMs = std::chrono::duration<double, std::milli>(returned - requested.load()).count();
        dStopMs = std::max(dStopMs, status.bCancelled ? dMs : 0.0);
        benchmark::DoNotOptimize(status.bOk);
    }
    state.counters["stop_ms"] = dStopMs;
}
} // namespace

BENCHMARK_CAPTURE(StopLatency, edge_detect, "edge-detect")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(StopLatency, median, "median")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(StopLatency, prototyping, "prototyping")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(StopLatency, genetic, "genetic")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(StopLatency, edge_linking, "edge-linking")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(StopLatency, watershed, "watershed")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(StopLatency, region_grow, "region-grow")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(StopLatency, split_merge, "split-merge")->Unit(benchmark::kMillisecond)->Iterations(3);
