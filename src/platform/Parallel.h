#pragma once
// Work across cores on oneTBB. Only loops whose result cannot depend on their order use it; the
// thread count is 1 for the serial path, so every output can be compared with it.
#include "platform/Progress.h"

#include <algorithm>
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

// The same, but no chunk starts once progress.IsCancelRequested() has been seen, and done(a, b) runs
// on the calling thread for each chunk in order of a, once it and every chunk before it are finished
// (so reports keep their order whatever order the chunks finish in). done may be empty. Returns false
// when cancelled: some chunks then never ran.
bool ParallelForChunks(int begin, int end, int nGrain, const CProgress& progress,
                       const std::function<void(int, int)>& body, const std::function<void(int, int)>& done = {});

// Rows in one chunk of a loop over rows nColumns wide: enough pixels that scheduling costs nothing,
// few enough that a cancel request is seen within a few milliseconds.
inline int RowsPerChunk(int nColumns) { return std::max(8, (1 << 18) / std::max(1, nColumns)); }

// rows(y0, y1) over bands [y0, y1) of the rows [begin, end) of an image nColumns wide, across
// threads; false when cancelled.
template <class Rows>
bool ForEachRowBand(int begin, int end, int nColumns, const CProgress& progress, Rows&& rows)
{
    return ParallelForChunks(begin, end, RowsPerChunk(nColumns), progress, [&](int a, int b) { rows(a, b); });
}

// report(i) for i = begin..end-1 in order, stopping as soon as a cancel request is seen after one;
// false then.
template <class Report>
bool ReportEach(int begin, int end, const CProgress& progress, Report&& report)
{
    for (int i = begin; i < end; ++i) {
        report(i);
        if (progress.IsCancelRequested())
            return false;
    }
    return true;
}
