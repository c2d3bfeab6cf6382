// Files running at once share the memory budget.
#include "platform/MemoryShare.h"

#include <gtest/gtest.h>

TEST(BatchMemory, FilesTakeTheirShareOrRunAlone)
{
    CMemoryShare share(100);
    EXPECT_TRUE(share.TryAcquire(60));
    EXPECT_FALSE(share.TryAcquire(60)); // would exceed the budget beside the first
    EXPECT_TRUE(share.TryAcquire(40));
    EXPECT_FALSE(share.TryAcquire(1));
    share.Release(60);
    EXPECT_FALSE(share.TryAcquire(500));
    share.Release(40);
    EXPECT_TRUE(share.TryAcquire(500)); // more than the whole budget: alone
    EXPECT_FALSE(share.TryAcquire(1));
    share.Release(500);
    // A waiter gives up when told to stop, taking nothing.
    EXPECT_TRUE(share.TryAcquire(100));
    EXPECT_FALSE(share.Acquire(1, [] { return true; }));
    share.Release(100);
    EXPECT_TRUE(share.Acquire(100, [] { return true; }));
}
