/*
 * Holds the parallel loops to what their callers rely on, with 1, 2, 3 and 7 threads: full
 * coverage without repeats, ordered results on the calling thread, a prompt stop on request and
 * exceptions passed on. Each test sets the count through a CThreadCountScope and lets the chunks
 * leave traces, in atomics or behind a mutex because chunks may run at the same time. The traces
 * are checked once the call has returned. The tests of cancelling use a progress object whose
 * answer depends on how many chunks have counted themselves in.
 */
#include "platform/Parallel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {
// Asks to stop once a number of chunks have started.
class CCancelAfterChunks : public CProgress {
public:
    // A limit of 0 is a request that stands before any chunk has started.
    explicit CCancelAfterChunks(int nChunks) : m_nLimit(nChunks) {}
    void ShowProgressPercent(float) override {}
    void SetStatusPaneText(const std::string&) override {}
    // The class counts nothing itself: the loop bodies must raise nStarted. It is atomic because
    // they do so from several threads while the request is being read.
    bool IsCancelRequested() const override { return nStarted.load() >= m_nLimit; }
    std::atomic<int> nStarted{0};

private:
    int m_nLimit;
};

constexpr int kThreadCounts[] = {1, 2, 3, 7};
} // namespace

// The ranges cover a last chunk that is cut short, a single index, a negative start and an empty
// range. 0 to 1000 in sevens, for example, ends with the 6 indices from 994.
TEST(ParallelLoop, EveryChunkRunsOnceAndIsReportedInOrderFromTheCallingThread)
{
    for (const int nThreads : kThreadCounts)
        for (const auto& range : {std::tuple{0, 1000, 7}, {5, 6, 3}, {-3, 40, 1}, {0, 0, 4}}) {
            // Plain copies: clang 14 cannot capture structured bindings in the lambdas below.
            const auto [begin, end, grain] = range;
            const int nBegin = begin, nGrain = grain;
            const CThreadCountScope scope(nThreads);
            // Counters are indexed from the start of the range, so that -3 falls on element 0. The
            // one spare element is not used by any index.
            std::vector<std::atomic<int>> runs(std::size_t(end - begin + 1));
            std::vector<std::pair<int, int>> reported;
            const std::thread::id caller = std::this_thread::get_id();
            // A plain bool and vector are enough for the reports, since these are required to come
            // from the calling thread alone.
            bool bOnCaller = true;
            const bool bDone = ParallelForChunks(
                begin, end, grain, CNullProgress(),
                [&](int a, int b) {
                    EXPECT_LE(b - a, nGrain);
                    EXPECT_EQ(ThreadCount(), nThreads); // nested loops keep the count
                    for (int i = a; i < b; ++i)
                        ++runs[std::size_t(i - nBegin)];
                },
                [&](int a, int b) {
                    bOnCaller &= std::this_thread::get_id() == caller;
                    reported.emplace_back(a, b);
                });
            EXPECT_TRUE(bDone);
            EXPECT_TRUE(bOnCaller);
            for (int i = begin; i < end; ++i)
                ASSERT_EQ(runs[std::size_t(i - begin)], 1) << i << " with " << nThreads << " threads";
            // Each report must begin where the one before ended, and the last must end at end,
            // which rules out gaps, repeats and changes of order. For the empty range nothing is
            // reported and nNext stays at begin.
            int nNext = begin;
            for (const auto& [a, b] : reported) {
                ASSERT_EQ(a, nNext);
                nNext = b;
            }
            EXPECT_EQ(nNext, end);
        }
}

TEST(ParallelLoop, ACancelRequestStopsNewChunksAndReportsFalse)
{
    for (const int nThreads : kThreadCounts) {
        const CThreadCountScope scope(nThreads);
        // The request appears while the loop is running, as the fifth chunk counts itself in, far
        // short of the 10000 there are.
        CCancelAfterChunks progress(5);
        int nReported = 0;
        const bool bDone = ParallelForChunks(
            0, 10000, 1, progress, [&](int, int) { ++progress.nStarted; }, [&](int, int) { ++nReported; });
        EXPECT_FALSE(bDone);
        // Chunks already claimed when the request came may still finish.
        EXPECT_LE(progress.nStarted.load(), 5 + nThreads) << nThreads;
        // A chunk may be reported only if it ran; one that ran may go unreported after the
        // request.
        EXPECT_LE(nReported, progress.nStarted.load());

        // With the request already made, not even one chunk may start, on any thread count.
        CCancelAfterChunks already(0);
        EXPECT_FALSE(ParallelForChunks(0, 100, 1, already, [&](int, int) { ++already.nStarted; }));
        EXPECT_EQ(already.nStarted.load(), 0);
    }
}

TEST(ParallelLoop, AnExceptionInAChunkReachesTheCaller)
{
    for (const int nThreads : kThreadCounts) {
        const CThreadCountScope scope(nThreads);
        // A grain of 1 makes every index the start of a chunk, so that a == 37 is certain to
        // occur. With a larger grain the throwing chunk might not exist.
        EXPECT_THROW(ParallelForChunks(0, 100, 1,
                                       [](int a, int) {
                                           if (a == 37)
                                               throw std::runtime_error("chunk 37");
                                       }),
                     std::runtime_error);
    }
}

// Ranges of a count: the same ranges, each once, on every thread count, for counts around the grain.
TEST(ParallelLoop, RangesOfACountCoverItOnceInTheSameRangesOnEveryThreadCount)
{
    // Counts of none, below, at and just above the grain, then longer ones. A grain of 0 is
    // treated as 1, so {3, 0} gives three ranges of one index.
    struct Case {
        std::size_t nCount, nGrain;
    } cases[] = {{0, 4}, {1, 4}, {4, 4}, {5, 4}, {1000, 7}, {1000, 1}, {3, 0}};
    for (const Case& c : cases)
        for (const int nThreads : kThreadCounts) {
            const CThreadCountScope scope(nThreads);
            std::vector<std::atomic<int>> visits(c.nCount);
            std::mutex mutex;
            std::vector<std::array<std::size_t, 3>> ranges;
            ForEachIndexedRange(c.nCount, c.nGrain, [&](std::size_t k, std::size_t i0, std::size_t i1) {
                for (std::size_t i = i0; i < i1; ++i)
                    ++visits[i];
                // The vector is shared by all the chunks, and push_back from two threads at once
                // would corrupt it.
                const std::lock_guard lock(mutex);
                ranges.push_back({k, i0, i1});
            });
            for (std::size_t i = 0; i < c.nCount; ++i)
                ASSERT_EQ(visits[i].load(), 1) << c.nCount << "/" << c.nGrain << " at " << i;
            // Ranges arrive in whatever order the threads finish them. Sorting compares the number
            // k first, so that place k must then hold range k.
            std::sort(ranges.begin(), ranges.end());
            const std::size_t nGrain = std::max<std::size_t>(1, c.nGrain);
            ASSERT_EQ(ranges.size(), RangeCount(c.nCount, c.nGrain));
            for (std::size_t k = 0; k < ranges.size(); ++k) {
                EXPECT_EQ(ranges[k][0], k);
                EXPECT_EQ(ranges[k][1], k * nGrain);
                // The last range stops at the count: for 1000 in sevens, range 142 runs from 994
                // to 1000 and not to 1001.
                EXPECT_EQ(ranges[k][2], std::min(c.nCount, (k + 1) * nGrain));
            }
        }
}

// The ordered reduction combines the parts in the order of their ranges, on the calling thread,
// whatever order they finish in: a float sum that rounds differently in any other order.
TEST(ParallelLoop, AnOrderedReductionCombinesInRangeOrder)
{
    // Values of ten million lie among ones below 5. Near ten million a float moves in steps of 1,
    // so small parts are rounded as they are added and the total depends on the order.
    std::vector<float> values(5000);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = float(i % 7 == 0 ? 1.0e7 : 0.37 * double(i % 13));
    float fSerial = 0.0f;
    // The reference is summed in the same ranges of 64, the last one holding 8 values. One running
    // sum over all the values would round differently and could not be compared exactly.
    for (std::size_t i0 = 0; i0 < values.size(); i0 += 64) {
        float fPart = 0.0f;
        for (std::size_t i = i0; i < std::min(values.size(), i0 + 64); ++i)
            fPart += values[i];
        fSerial += fPart;
    }
    for (const int nThreads : kThreadCounts) {
        const CThreadCountScope scope(nThreads);
        const std::thread::id caller = std::this_thread::get_id();
        float fSum = 0.0f;
        ReduceInOrder(
            values.size(), 64,
            [&](std::size_t, std::size_t i0, std::size_t i1) {
                float fPart = 0.0f;
                for (std::size_t i = i0; i < i1; ++i)
                    fPart += values[i];
                return fPart;
            },
            [&](float fPart) {
                // fSum is a plain float, which is sound only while all combining happens on this
                // one thread.
                EXPECT_EQ(std::this_thread::get_id(), caller);
                fSum += fPart;
            });
        // Exact equality is intended: a tolerance would hide parts combined in another order.
        EXPECT_EQ(fSum, fSerial) << nThreads << " threads";
    }
}

// Two tasks at once: both run, each once, also when nested in a loop's chunk.
TEST(ParallelLoop, ParallelInvokeRunsBothTasks)
{
    for (const int nThreads : kThreadCounts) {
        const CThreadCountScope scope(nThreads);
        std::atomic<int> nFirst{0}, nSecond{0};
        // Four chunks of one index each start one pair of tasks, so both counters must end at 4.
        ParallelForChunks(0, 4, 1, [&](int, int) { ParallelInvoke([&] { ++nFirst; }, [&] { ++nSecond; }); });
        EXPECT_EQ(nFirst.load(), 4);
        EXPECT_EQ(nSecond.load(), 4);
    }
}

// Bands handed out by thread: every row once, in the chunks ForEachRowBand makes, on every thread
// count; a thread held up in its first chunk leaves the rest of its share to the others.
TEST(ParallelLoop, BandsByThreadCoverEveryRowOnceAndAreTakenOverFromAThreadHeldUp)
{
    // Narrow and very wide rows, fewer rows than threads, an empty range and a negative start. The
    // width matters because the number of rows in a band is derived from it.
    const struct {
        int nBegin, nEnd, nColumns;
    } cases[] = {{1, 4095, 4094}, {0, 3, 5}, {1, 1, 100}, {-5, 700, 1 << 20}, {0, 1000, 1 << 14}};
    for (const auto& c : cases)
        for (const int nThreads : kThreadCounts) {
            const CThreadCountScope scope(nThreads);
            std::vector<std::atomic<int>> runs(std::size_t(c.nEnd - c.nBegin + 1));
            const int nGrain = RowsPerChunk(c.nColumns);
            // The number of bands, rounded up for a short last one; the empty range 1 to 1 gives
            // 0. The wait below relies on this being exact, as it ends when all bands but one have
            // finished.
            const int nChunks = std::max(0, (c.nEnd - c.nBegin + nGrain - 1) / nGrain);
            std::mutex mutex;
            std::condition_variable othersDone;
            int nFinished = 0;
            const bool bDone = ForEachRowBandByThread(c.nBegin, c.nEnd, c.nColumns, CNullProgress(), [&](int a, int b) {
                // Bands start at whole multiples of the grain from nBegin, whichever thread runs
                // them.
                EXPECT_EQ((a - c.nBegin) % nGrain, 0);
                EXPECT_EQ(b, std::min(a + nGrain, c.nEnd));
                EXPECT_EQ(ThreadCount(), nThreads);
                // The lock guards nFinished, and waiting releases it so that the other bands can
                // get in. With a single thread nobody else could finish them and the wait would
                // never end, hence the test for more than one.
                std::unique_lock lock(mutex);
                // The first chunk waits for all the others: only their being taken over ends it.
                if (a == c.nBegin && nThreads > 1)
                    othersDone.wait(lock, [&] { return nFinished == nChunks - 1; });
                for (int i = a; i < b; ++i)
                    ++runs[std::size_t(i - c.nBegin)];
                // Counted before notifying and under the lock, so that the waiting band sees the
                // new number when it wakes.
                ++nFinished;
                othersDone.notify_all();
            });
            EXPECT_TRUE(bDone);
            for (int i = c.nBegin; i < c.nEnd; ++i)
                ASSERT_EQ(runs[std::size_t(i - c.nBegin)], 1) << i << " with " << nThreads << " threads";
        }
}

TEST(ParallelLoop, BandsByThreadStopAtACancelRequestAndPassExceptionsOn)
{
    for (const int nThreads : kThreadCounts) {
        const CThreadCountScope scope(nThreads);
        CCancelAfterChunks progress(5);
        // Rows of 1 << 18 columns go in bands of eight, so 10000 rows make 1250 bands, far more
        // than may start after the request.
        EXPECT_FALSE(ForEachRowBandByThread(0, 10000, 1 << 18, progress, [&](int, int) { ++progress.nStarted; }));
        EXPECT_LE(progress.nStarted.load(), 5 + nThreads) << nThreads;
        CCancelAfterChunks already(0);
        EXPECT_FALSE(ForEachRowBandByThread(0, 100, 1 << 18, already, [&](int, int) { ++already.nStarted; }));
        EXPECT_EQ(already.nStarted.load(), 0);
        // The bands start at 0, 8, 16, 24, 32 and so on. The throwing one must be such a start: if
        // the rows per band change, 32 has to be checked again, or nothing may be thrown.
        EXPECT_THROW(ForEachRowBandByThread(0, 100, 1 << 18, CNullProgress(),
                                            [](int a, int) {
                                                if (a == 32) // bands of eight rows
                                                    throw std::runtime_error("band at 32");
                                            }),
                     std::runtime_error);
    }
}
