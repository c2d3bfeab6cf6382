/*
 * Pins down how CRaster treats coordinates and sizes it cannot serve. Pixel access, frames and
 * fills are clipped to the raster, and Create returns false for empty, negative or over-budget
 * sizes.
 */
#include "platform/MemoryBudget.h"
#include "platform/Raster.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

TEST(Raster, ReadsOutsideGiveInvalidAndWritesOutsideDoNothing)
{
    CRaster raster = MakeUniform(3, 2, RGB(1, 2, 3));
    for (auto [x, y] : {std::pair{-1, 0}, {3, 0}, {0, -1}, {0, 2}, {-100000, 100000}}) {
        EXPECT_EQ(raster.GetPixel(x, y), CLR_INVALID);
        raster.SetPixel(x, y, 0);
    }
    EXPECT_EQ(raster, MakeUniform(3, 2, RGB(1, 2, 3)));
    // The red byte of an outside read is 255, which code that takes only the red channel relies
    // on.
    EXPECT_EQ(GetRValue(CLR_INVALID), 255u);
}

TEST(Raster, FrameAndFillClip)
{
    CRaster raster = MakeUniform(4, 3, RGB(9, 9, 9));
    raster.FrameRect(0, 0, 4, 3, RGB(255, 0, 0));
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 3; ++y) {
            const bool edge = x == 0 || y == 0 || x == 3 || y == 2;
            EXPECT_EQ(raster.GetPixel(x, y), edge ? RGB(255, 0, 0) : RGB(9, 9, 9)) << x << "," << y;
        }
    raster.FillSolidRect(-2, -2, 100, 100, 0);
    EXPECT_EQ(raster, MakeUniform(4, 3, 0));

    CRaster one = MakeUniform(1, 1, RGB(5, 5, 5));
    one.FrameRect(0, 0, 1, 1, 0);
    EXPECT_EQ(one.GetPixel(0, 0), 0u);
}

TEST(Raster, CreateRefusesSizesBeyondTheBudget)
{
    CRaster raster;
    EXPECT_FALSE(raster.Create(0, 5));
    EXPECT_FALSE(raster.Create(-1, 5));
    // 100 x 100 is 10000 pixels, over the limit of 1000. The budget is global, so it is reset
    // afterwards.
    SetMemoryBudgetForTesting(1000);
    EXPECT_FALSE(raster.Create(100, 100));
    EXPECT_TRUE(raster.Create(10, 10));
    SetMemoryBudgetForTesting(std::nullopt);
    EXPECT_FALSE(raster.Create(1 << 30, 1 << 30));
    // The failed Create also dropped the 10 x 10 raster made before it.
    EXPECT_TRUE(raster.IsEmpty());
}
