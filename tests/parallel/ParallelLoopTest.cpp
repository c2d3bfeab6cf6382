/*
 * Checks the contract of the chunked loop for several thread counts: work may run on any thread,
 * while reports come back to the calling thread in range order. The first test counts how often
 * each index is visited and follows the reported chunks from end to end. The others stop the loop
 * early, by a cancel request or by an exception, and check what the caller sees. The cancelling
 * progress object and the chunk bodies share an atomic counter, which the bodies raise and the
 * loop reads through the cancel query.
 */
#include "platform/Parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {
// Asks to stop once a number of chunks have started.
class CCancelAfterChunks : public CProgress {
public:
    // A limit of 0 means that the request already stands before the first chunk.
    explicit CCancelAfterChunks(int nChunks) : m_nLimit(nChunks) {}
    void ShowProgressPercent(float) override {}
    void SetStatusPaneText(const std::string&) override {}
    bool IsCancelRequested() const override { return nStarted.load() >= m_nLimit; }
    // Raised by the chunk bodies, not by this class. It is atomic because several threads may
    // raise and read it at once.
    std::atomic<int> nStarted{0};

private:
    int m_nLimit;
};

constexpr int kThreadCounts[] = {1, 2, 3, 7};
} // namespace

TEST(ParallelLoop, EveryChunkRunsOnceAndIsReportedInOrderFromTheCallingThread)
{
    for (const int nThreads : kThreadCounts)
        for (const auto& range : {std::tuple{0, 1000, 7}, {5, 6, 3}, {-3, 40, 1}, {0, 0, 4}}) {
            // Plain copies: clang 14 cannot capture structured bindings in the lambdas below.
            const auto [begin, end, grain] = range;
            const int nBegin = begin, nGrain = grain;
            const CThreadCountScope scope(nThreads);
            // One slot per index, shifted so that -3 lands in slot 0, plus a spare one that gives
            // the empty range a slot too. The counters are atomic so that an index run twice at
            // the same moment is still counted twice.
            std::vector<std::atomic<int>> runs(std::size_t(end - begin + 1));
            std::vector<std::pair<int, int>> reported;
            const std::thread::id caller = std::this_thread::get_id();
            bool bOnCaller = true;
            const bool bDone = ParallelForChunks(
                begin, end, grain, CNullProgress(),
                [&](int a, int b) {
                    // The last chunk may be shorter: 1000 indices in chunks of 7 make 142 full
                    // ones and one of 6.
                    EXPECT_LE(b - a, nGrain);
                    EXPECT_EQ(ThreadCount(), nThreads); // nested loops keep the count
                    for (int i = a; i < b; ++i)
                        ++runs[std::size_t(i - nBegin)];
                },
                [&](int a, int b) {
                    // The plain flag and vector need no lock as long as reports stay on the
                    // calling thread, which is the very thing recorded here.
                    bOnCaller &= std::this_thread::get_id() == caller;
                    reported.emplace_back(a, b);
                });
            EXPECT_TRUE(bDone);
            EXPECT_TRUE(bOnCaller);
            for (int i = begin; i < end; ++i)
                ASSERT_EQ(runs[std::size_t(i - begin)], 1) << i << " with " << nThreads << " threads";
            // Each report must begin where the one before ended, so a gap, an overlap or a swapped
            // pair fails. For an empty range begin already equals end.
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
        CCancelAfterChunks progress(5);
        int nReported = 0;
        const bool bDone = ParallelForChunks(
            0, 10000, 1, progress, [&](int, int) { ++progress.nStarted; }, [&](int, int) { ++nReported; });
        EXPECT_FALSE(bDone);
        // Chunks already claimed when the request came may still finish.
        EXPECT_LE(progress.nStarted.load(), 5 + nThreads) << nThreads;
        EXPECT_LE(nReported, progress.nStarted.load());

        // With the request already there, no body may run at all, on any thread count.
        CCancelAfterChunks already(0);
        EXPECT_FALSE(ParallelForChunks(0, 100, 1, already, [&](int, int) { ++already.nStarted; }));
        EXPECT_EQ(already.nStarted.load(), 0);
    }
}

TEST(ParallelLoop, AnExceptionInAChunkReachesTheCaller)
{
    for (const int nThreads : kThreadCounts) {
        const CThreadCountScope scope(nThreads);
        EXPECT_THROW(ParallelForChunks(0, 100, 1,
                                       [](int a, int) {
                                           // With a grain of 1 exactly one chunk starts at 37, so
                                           // one exception is thrown.
                                           if (a == 37)
                                               throw std::runtime_error("chunk 37");
                                       }),
                     std::runtime_error);
    }
}
