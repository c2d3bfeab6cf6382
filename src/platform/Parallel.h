#pragma once
// Work across cores on oneTBB. Only loops whose result cannot depend on their order use it; the
// thread count is 1 for the serial path, so every output can be compared with it.
#include <functional>

// Cores on this machine (at least 1).
int HardwareThreadCount();

// The process-wide default: CORVALA_THREADS when it holds a positive number, else every core.
// nThreads 0 restores that default; a positive value overrides it (the CLI's --threads).
void SetDefaultThreadCount(int nThreads);

// The count the calling thread's parallel loops use: a CThreadCountScope's, else the default.
int ThreadCount();

// Sets the thread count of parallel loops started from this thread while it lives (a Python call's
// threads=, one batch file); 0 keeps the default.
class CThreadCountScope {
public:
    explicit CThreadCountScope(int nThreads);
    ~CThreadCountScope();
    CThreadCountScope(const CThreadCountScope&) = delete;
    CThreadCountScope& operator=(const CThreadCountScope&) = delete;

private:
    int m_nPrevious;
};

// Runs body(a, b) over chunks [a, b) covering [begin, end), each at most nGrain long, on ThreadCount()
// threads; with one thread, or one chunk, in order on the calling thread. Returns when all are done.
void ParallelForChunks(int begin, int end, int nGrain, const std::function<void(int, int)>& body);
