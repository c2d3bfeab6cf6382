#pragma once
// Work across cores on oneTBB. Only loops whose result cannot depend on their order use it; the
// thread count is 1 for the serial path, so every output can be compared with it.
//
// The schedules, each for one reason; algorithms give them bodies and never ask ThreadCount():
// - chunks and row bands (ParallelForChunks, ForEachRowBand): independent pieces of a loop;
// - ranges of a count (ForEachRange): cells, records or labels of a table, in ranges that cost the
//   same, so that one counter hands them out;
// - two tasks at once (ParallelInvoke): two different jobs with nothing shared between them;
// - an ordered reduction (ReduceInOrder): parts computed apart, combined in the order of their
//   ranges, for results (prefix counts, float sums) that depend on that order;
// - in-order reports (ParallelForChunks with done, ReportEach): progress and texts in the order a
//   serial loop would give them, whatever order the chunks finish in.
#include "platform/Progress.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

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

// The ranges of [0, nCount) that ForEachRange gives, each nGrain long but the last.
inline std::size_t RangeCount(std::size_t nCount, std::size_t nGrain)
{
    nGrain = std::max<std::size_t>(1, nGrain);
    return (nCount + nGrain - 1) / nGrain;
}

// body(k, i0, i1) for the k-th range [i0, i1) of [0, nCount), across threads. The ranges, and k,
// are the same on every thread count.
template <class Body>
void ForEachIndexedRange(std::size_t nCount, std::size_t nGrain, Body&& body)
{
    nGrain = std::max<std::size_t>(1, nGrain);
    ParallelForChunks(0, int(RangeCount(nCount, nGrain)), 1, [&](int k0, int k1) {
        for (int k = k0; k < k1; ++k)
            body(std::size_t(k), std::size_t(k) * nGrain, std::min(nCount, std::size_t(k + 1) * nGrain));
    });
}

// body(i0, i1) over the ranges of [0, nCount), each nGrain long but the last, across threads.
template <class Body>
void ForEachRange(std::size_t nCount, std::size_t nGrain, Body&& body)
{
    ForEachIndexedRange(nCount, nGrain, [&](std::size_t, std::size_t i0, std::size_t i1) { body(i0, i1); });
}

// A grain for ranges of cells of a plane: as many as a chunk of rows holds.
inline constexpr std::size_t kCellsPerRange = std::size_t(1) << 18;

// first() and second() at once, on two threads when another is free, else one after the other.
// Returns when both are done.
void ParallelInvoke(const std::function<void()>& first, const std::function<void()>& second);

// part(k, i0, i1) for every range of [0, nCount) across threads, then combine(part of range 0),
// combine(part of range 1), ... on the calling thread, in order.
template <class Part, class Combine>
void ReduceInOrder(std::size_t nCount, std::size_t nGrain, Part&& part, Combine&& combine)
{
    using T = decltype(part(std::size_t(0), std::size_t(0), std::size_t(0)));
    std::vector<T> parts(RangeCount(nCount, nGrain));
    ForEachIndexedRange(nCount, nGrain,
                        [&](std::size_t k, std::size_t i0, std::size_t i1) { parts[k] = part(k, i0, i1); });
    for (T& value : parts)
        combine(std::move(value));
}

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

// As ForEachRowBand, but each call hands the bands to the threads in the same pattern (the t-th of n
// threads starts on the t-th n-th of the chunks, then takes what is left of the others'), so that a
// picture worked on again is found in the caches of the cores that last touched its rows; for
// kernels that cost little more than their memory traffic. No chunk starts once a cancel request
// is seen; false then.
bool ForEachRowBandByThread(int begin, int end, int nColumns, const CProgress& progress,
                            const std::function<void(int, int)>& rows);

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
