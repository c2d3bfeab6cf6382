/*
 * Splits an index range into chunks and runs them on a TBB arena, with the calling thread working
 * too. The thread count comes from the thread's scope, then the process override, then the
 * environment, then the hardware. Workers claim chunks from a shared counter and mark them
 * finished, while the calling thread alone reports the finished prefix. A cancel or an exception
 * raises a stop flag that keeps further chunks from starting.
 */
#include "platform/Parallel.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>
#include <tbb/task_group.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <thread>

namespace {
// 0 means no override; negative requests are stored as 0 too.
std::atomic<int> g_nDefaultOverride{0};
thread_local int t_nScoped = 0;

int EnvironmentThreadCount()
{
    // Read once, so later changes to the variable have no effect.
    static const int nFromEnvironment = [] {
        const char* pszValue = std::getenv("CORVALA_THREADS");
        if (!pszValue)
            return 0;
        char* pEnd = nullptr;
        const long n = std::strtol(pszValue, &pEnd, 10);
        // The whole text must be a number from 1 to 4096: "8x" or "0" counts as unset.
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
    // 0 leaves an enclosing scope's count in force, not the process default.
    if (nThreads > 0)
        t_nScoped = nThreads;
}

CThreadCountScope::~CThreadCountScope() { t_nScoped = m_nPrevious; }

void ParallelForChunks(int begin, int end, int nGrain, const std::function<void(int, int)>& body)
{
    ParallelForChunks(begin, end, nGrain, CNullProgress(), body);
}

bool ParallelForChunks(int begin, int end, int nGrain, const CProgress& progress,
                       const std::function<void(int, int)>& body, const std::function<void(int, int)>& done)
{
    if (end <= begin)
        return !progress.IsCancelRequested();
    nGrain = std::max(1, nGrain);
    // Rounds up: 0..10 with grain 4 gives (10 + 3) / 4 = 3 chunks, [0,4), [4,8) and [8,10). The
    // sum is done in long long because adding the grain could overflow int.
    const long long nChunksLong = (static_cast<long long>(end) - begin + nGrain - 1) / nGrain;
    const int nChunks = int(nChunksLong);
    const auto chunkStart = [&](int k) { return begin + int(static_cast<long long>(k) * nGrain); };
    const auto chunkEnd = [&](int k) { return int(std::min<long long>(static_cast<long long>(chunkStart(k)) + nGrain, end)); };
    // Workers pass on this full count, not nThreads: with 8 threads and 3 chunks, nested loops
    // still see 8.
    const int nCount = ThreadCount();
    const int nThreads = std::min(nCount, nChunks);
    if (nThreads <= 1) {
        for (int k = 0; k < nChunks; ++k) {
            if (progress.IsCancelRequested())
                return false;
            body(chunkStart(k), chunkEnd(k));
            if (done)
                done(chunkStart(k), chunkEnd(k));
        }
        return !progress.IsCancelRequested();
    }

    // Chunks are claimed from one counter, so they start in order; the calling thread takes part and
    // reports the finished prefix between its own chunks.
    std::atomic<int> nNext{0};
    std::atomic<bool> bStop{false};
    const std::unique_ptr<std::atomic<bool>[]> finished(new std::atomic<bool>[std::size_t(nChunks)]);
    for (int k = 0; k < nChunks; ++k)
        finished[std::size_t(k)].store(false, std::memory_order_relaxed);
    const auto runOne = [&]() -> bool {
        if (bStop.load(std::memory_order_relaxed))
            return false;
        const int k = nNext.fetch_add(1, std::memory_order_relaxed);
        if (k >= nChunks)
            return false;
        if (progress.IsCancelRequested()) {
            bStop.store(true, std::memory_order_relaxed);
            return false;
        }
        try {
            body(chunkStart(k), chunkEnd(k));
        } catch (...) {
            bStop.store(true, std::memory_order_relaxed);
            throw;
        }
        // Release pairs with the acquire in reportFinished, so done sees everything body wrote for
        // the chunk.
        finished[std::size_t(k)].store(true, std::memory_order_release);
        return true;
    };
    int nReported = 0;
    const auto reportFinished = [&] {
        // Stops at the first unfinished chunk: if 0 and 2 are finished but 1 is not, only 0 is
        // reported.
        while (nReported < nChunks && finished[std::size_t(nReported)].load(std::memory_order_acquire) &&
               !bStop.load(std::memory_order_relaxed)) {
            if (done) {
                done(chunkStart(nReported), chunkEnd(nReported));
                if (progress.IsCancelRequested())
                    bStop.store(true, std::memory_order_relaxed);
            }
            ++nReported;
        }
    };
    tbb::task_arena arena(nThreads);
    arena.execute([&] {
        tbb::task_group group;
        // Starts at 1 because the calling thread fills the remaining slot.
        for (int t = 1; t < nThreads; ++t)
            group.run([&] {
                // Loops nested in a chunk keep the caller's thread count.
                const CThreadCountScope scope(nCount);
                while (runOne()) {
                }
            });
        try {
            while (runOne())
                reportFinished();
        } catch (...) {
            // Workers use this call's locals by reference, so they must end before the exception
            // unwinds them.
            group.wait();
            throw;
        }
        // An exception thrown by body on a worker is rethrown here, on the calling thread.
        group.wait();
    });
    // Reports chunks that workers finished after the calling thread ran out of its own.
    reportFinished();
    // A cancel first seen here returns false even though every chunk ran.
    return nReported == nChunks && !progress.IsCancelRequested();
}
