#include "platform/Random.h"

#include <gtest/gtest.h>

TEST(Random, FollowsTheCLibrarySequence)
{
    // The first values of the classic generator seeded with 1.
    CRandom random(1);
    for (int expected : {41, 18467, 6334, 26500, 19169})
        EXPECT_EQ(random.rand(), expected);
    random.srand(1);
    EXPECT_EQ(random.rand(), 41);
}
