#include "platform/Parallel.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <thread>

namespace {
std::atomic<int> g_nDefaultOverride{0};
thread_local int t_nScoped = 0;

int EnvironmentThreadCount()
{
    static const int nFromEnvironment = [] {
        const char* pszValue = std::getenv("CORVALA_THREADS");
        if (!pszValue)
            return 0;
        char* pEnd = nullptr;
        const long n = std::strtol(pszValue, &pEnd, 10);
        return (pEnd != pszValue && *pEnd == '\0' && n > 0 && n <= 4096) ? int(n) : 0;
    }();
    return nFromEnvironment;
}
} // namespace

int HardwareThreadCount()
{
    static const int nCores = std::max(1, tbb::this_task_arena::max_concurrency());
    return nCores;
}

void SetDefaultThreadCount(int nThreads) { g_nDefaultOverride.store(std::max(0, nThreads)); }

int ThreadCount()
{
    if (t_nScoped > 0)
        return t_nScoped;
    if (const int n = g_nDefaultOverride.load(); n > 0)
        return n;
    if (const int n = EnvironmentThreadCount(); n > 0)
        return n;
    return HardwareThreadCount();
}

CThreadCountScope::CThreadCountScope(int nThreads) : m_nPrevious(t_nScoped)
{
    if (nThreads > 0)
        t_nScoped = nThreads;
}

CThreadCountScope::~CThreadCountScope() { t_nScoped = m_nPrevious; }

void ParallelForChunks(int begin, int end, int nGrain, const std::function<void(int, int)>& body)
{
    if (end <= begin)
        return;
    nGrain = std::max(1, nGrain);
    const int nThreads = ThreadCount();
    if (nThreads == 1 || end - begin <= nGrain) {
        for (int a = begin; a < end; a += std::min(nGrain, end - a))
            body(a, a + std::min(nGrain, end - a));
        return;
    }
    tbb::task_arena arena(nThreads);
    arena.execute([&] {
        tbb::parallel_for(tbb::blocked_range<int>(begin, end, nGrain),
                          [&](const tbb::blocked_range<int>& r) {
                              for (int a = r.begin(); a < r.end(); a += std::min(nGrain, r.end() - a))
                                  body(a, a + std::min(nGrain, r.end() - a));
                          },
                          tbb::simple_partitioner());
    });
}
