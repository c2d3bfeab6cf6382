// Every benchmark program runs its benchmarks twice, on one thread and on every core, and ends with a
// table of both times per pixel and the speed-up.
#include "platform/Parallel.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {
struct CMeasure {
    double dNsPerPixel = 0; // 0 when the benchmark reports no pixels
    double dMsPerIteration = 0;
};

// The console output, with time_per_pixel taken over wall-clock time: parallel runs spend most of
// their CPU time on other threads than the one the library times.
class CWallClockReporter : public benchmark::ConsoleReporter {
public:
    explicit CWallClockReporter(std::map<std::string, CMeasure>& measures) : m_measures(measures) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        std::vector<Run> adjusted = runs;
        for (Run& run : adjusted) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0)
                continue;
            const double dWallPerCpu =
                run.cpu_accumulated_time > 0 ? run.real_accumulated_time / run.cpu_accumulated_time : 1.0;
            CMeasure measure;
            measure.dMsPerIteration = run.real_accumulated_time / double(run.iterations) * 1e3;
            if (auto it = run.counters.find("time_per_pixel"); it != run.counters.end()) {
                it->second.value *= dWallPerCpu;
                measure.dNsPerPixel = it->second.value * 1e9;
            }
            m_measures[run.benchmark_name()] = measure;
        }
        ConsoleReporter::ReportRuns(adjusted);
    }

private:
    std::map<std::string, CMeasure>& m_measures;
};

void PrintTable(const std::map<std::string, CMeasure>& one, const std::map<std::string, CMeasure>& all, int nCores)
{
    std::printf("\n%-44s %14s %14s %9s   (%d cores)\n", "benchmark", "1 thread", "all cores", "speed-up", nCores);
    for (const auto& [name, serial] : one) {
        const auto it = all.find(name);
        if (it == all.end())
            continue;
        const CMeasure& parallel = it->second;
        const bool bPixels = serial.dNsPerPixel > 0 && parallel.dNsPerPixel > 0;
        const double a = bPixels ? serial.dNsPerPixel : serial.dMsPerIteration;
        const double b = bPixels ? parallel.dNsPerPixel : parallel.dMsPerIteration;
        const char* pszUnit = bPixels ? "ns/px" : "ms";
        std::printf("%-44s %8.3f %5s %8.3f %5s %8.2fx\n", name.c_str(), a, pszUnit, b, pszUnit, b > 0 ? a / b : 0.0);
    }
}
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const int nCores = HardwareThreadCount();
    std::map<std::string, CMeasure> one, all;
    std::printf("== 1 thread\n");
    SetDefaultThreadCount(1);
    CWallClockReporter oneReporter(one);
    benchmark::RunSpecifiedBenchmarks(&oneReporter);
    std::printf("== %d threads\n", nCores);
    SetDefaultThreadCount(nCores);
    CWallClockReporter allReporter(all);
    benchmark::RunSpecifiedBenchmarks(&allReporter);
    PrintTable(one, all, nCores);
    benchmark::Shutdown();
    return 0;
}
