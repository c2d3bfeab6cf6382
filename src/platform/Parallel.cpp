#include "platform/Parallel.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>
#include <tbb/task_arena.h>
#include <tbb/task_group.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {
std::atomic<int> g_nDefaultOverride{0};
thread_local int t_nScoped = 0;
// True on a thread that runs a parallel loop's chunk: a loop nested in it shares the loop's arena
// instead of opening one of its own.
thread_local bool t_bInLoop = false;

class CInLoopMark {
public:
    CInLoopMark() : m_bPrevious(std::exchange(t_bInLoop, true)) {}
    ~CInLoopMark() { t_bInLoop = m_bPrevious; }
    CInLoopMark(const CInLoopMark&) = delete;
    CInLoopMark& operator=(const CInLoopMark&) = delete;

private:
    bool m_bPrevious;
};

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
#if !defined(__SANITIZE_THREAD__)
// One arena for each thread count in use, kept for the process: opening an arena costs a hundred
// microseconds or more, about as much as a fast kernel's band of rows.
tbb::task_arena& ArenaFor(int nThreads)
{
    static std::mutex mutex;
    static auto* pArenas = new std::map<int, std::unique_ptr<tbb::task_arena>>; // never destroyed
    // More threads than cores would only wait, and the pool warns on stderr when asked for them.
    nThreads = std::min(nThreads, HardwareThreadCount());
    const std::lock_guard lock(mutex);
    std::unique_ptr<tbb::task_arena>& pArena = (*pArenas)[nThreads];
    if (!pArena)
        pArena = std::make_unique<tbb::task_arena>(nThreads);
    return *pArena;
}
#endif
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

void ParallelInvoke(const std::function<void()>& first, const std::function<void()>& second)
{
    ParallelForChunks(0, 2, 1, [&](int nTask, int) { nTask == 0 ? first() : second(); });
}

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
    const long long nChunksLong = (static_cast<long long>(end) - begin + nGrain - 1) / nGrain;
    const int nChunks = int(nChunksLong);
    const auto chunkStart = [&](int k) { return begin + int(static_cast<long long>(k) * nGrain); };
    const auto chunkEnd = [&](int k) {
        return int(std::min<long long>(static_cast<long long>(chunkStart(k)) + nGrain, end));
    };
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
        finished[std::size_t(k)].store(true, std::memory_order_release);
        return true;
    };
    int nReported = 0;
    const auto reportFinished = [&] {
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
    const auto work = [&] {
        // Loops nested in a chunk keep the caller's thread count.
        const CThreadCountScope scope(nCount);
        const CInLoopMark mark;
        while (runOne()) {}
    };
#if defined(__SANITIZE_THREAD__)
    // oneTBB is not built for ThreadSanitizer, which cannot see how its tasks are handed between
    // threads; plain threads, which it sees, run the same chunks.
    std::vector<std::thread> workers;
    std::vector<std::exception_ptr> errors(static_cast<std::size_t>(nThreads));
    for (int t = 1; t < nThreads; ++t)
        workers.emplace_back([&, t] {
            try {
                work();
            } catch (...) {
                bStop.store(true, std::memory_order_relaxed);
                errors[std::size_t(t)] = std::current_exception();
            }
        });
    try {
        const CInLoopMark mark;
        while (runOne())
            reportFinished();
    } catch (...) {
        errors[0] = std::current_exception();
    }
    for (std::thread& worker : workers)
        worker.join();
    for (const std::exception_ptr& error : errors)
        if (error)
            std::rethrow_exception(error);
#else
    const auto runAll = [&] {
        const CInLoopMark mark;
        tbb::task_group group;
        for (int t = 1; t < nThreads; ++t)
            group.run(work);
        try {
            while (runOne())
                reportFinished();
        } catch (...) {
            group.wait();
            throw;
        }
        group.wait();
    };
    if (t_bInLoop)
        runAll();
    else
        ArenaFor(nCount).execute(runAll);
#endif
    reportFinished();
    return nReported == nChunks && !progress.IsCancelRequested();
}

bool ForEachRowBandByThread(int begin, int end, int nColumns, const CProgress& progress,
                            const std::function<void(int, int)>& rows)
{
#if defined(__SANITIZE_THREAD__)
    return ParallelForChunks(begin, end, RowsPerChunk(nColumns), progress, rows);
#else
    const int nGrain = RowsPerChunk(nColumns);
    const long long nChunksLong = end > begin ? (static_cast<long long>(end) - begin + nGrain - 1) / nGrain : 0;
    const int nChunks = int(nChunksLong);
    const int nCount = ThreadCount();
    const int nThreads = std::min({nCount, nChunks, HardwareThreadCount()});
    if (nThreads <= 1)
        return ParallelForChunks(begin, end, nGrain, progress, rows);
    // Thread t starts on its own share of the chunks; when that is done it takes what is left of
    // the others', so that a thread held up elsewhere delays nobody.
    const std::unique_ptr<std::atomic<int>[]> next(new std::atomic<int>[std::size_t(nThreads)]);
    for (int t = 0; t < nThreads; ++t)
        next[std::size_t(t)].store(int(static_cast<long long>(t) * nChunks / nThreads), std::memory_order_relaxed);
    const auto shareEnd = [&](int t) { return int(static_cast<long long>(t + 1) * nChunks / nThreads); };
    std::atomic<bool> bStop{false};
    const auto share = [&](int t) {
        const CThreadCountScope scope(nCount);
        const CInLoopMark mark;
        for (int nVictim = 0; nVictim < nThreads; ++nVictim) {
            const int s = (t + nVictim) % nThreads;
            for (;;) {
                if (bStop.load(std::memory_order_relaxed))
                    return;
                const int k = next[std::size_t(s)].fetch_add(1, std::memory_order_relaxed);
                if (k >= shareEnd(s))
                    break;
                if (progress.IsCancelRequested()) {
                    bStop.store(true, std::memory_order_relaxed);
                    return;
                }
                const int a = begin + int(static_cast<long long>(k) * nGrain);
                try {
                    rows(a, int(std::min<long long>(static_cast<long long>(a) + nGrain, end)));
                } catch (...) {
                    bStop.store(true, std::memory_order_relaxed);
                    throw;
                }
            }
        }
    };
    // The static partitioner gives subrange t to the same arena slot on every call.
    const auto runAll = [&] {
        tbb::parallel_for(
            tbb::blocked_range<int>(0, nThreads, 1),
            [&](const tbb::blocked_range<int>& range) {
                for (int t = range.begin(); t != range.end(); ++t)
                    share(t);
            },
            tbb::static_partitioner());
    };
    if (t_bInLoop)
        runAll();
    else
        ArenaFor(nCount).execute(runAll);
    return !bStop.load() && !progress.IsCancelRequested();
#endif
}
