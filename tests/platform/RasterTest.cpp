/*
 * Checks that drawing on a raster stays inside its bounds, that creating one respects the memory
 * budget and gives black pixels even when a dirtied block is reused, and that the pixel limit
 * nests by scope and by thread. The budget and the store of freed blocks outlive a single raster.
 * Tests that change the budget therefore put it back with std::nullopt, and the tests on freed
 * blocks empty the store with DropFreedBlocks before they start.
 */
#include "platform/Raster.h"
#include "platform/MemoryBlock.h"
#include "platform/MemoryBudget.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

TEST(Raster, ReadsOutsideGiveInvalidAndWritesOutsideDoNothing)
{
    CRaster raster = MakeUniform(3, 2, RGB(1, 2, 3));
    // Four points lie one step past a side, at x = -1 and 3 and at y = -1 and 2, and the last is
    // far off on both axes.
    for (auto [x, y] : {std::pair{-1, 0}, {3, 0}, {0, -1}, {0, 2}, {-100000, 100000}}) {
        EXPECT_EQ(raster.GetPixel(x, y), CLR_INVALID);
        raster.SetPixel(x, y, 0);
    }
    // Comparing the whole raster shows that no write landed on another pixel, as (3, 0) would on
    // (0, 1) through a plain y * width + x index.
    EXPECT_EQ(raster, MakeUniform(3, 2, RGB(1, 2, 3)));
    // Code that takes the low byte of a pixel read outside therefore sees 255 without a bounds
    // check.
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
    // The rectangle runs from -2 to 97 on both axes and is cut to the 4 x 3 pixels.
    raster.FillSolidRect(-2, -2, 100, 100, 0);
    EXPECT_EQ(raster, MakeUniform(4, 3, 0));

    // With one pixel the four sides of the frame coincide, and it must still be painted.
    CRaster one = MakeUniform(1, 1, RGB(5, 5, 5));
    one.FrameRect(0, 0, 1, 1, 0);
    EXPECT_EQ(one.GetPixel(0, 0), 0u);
}

TEST(Raster, CreateRefusesSizesBeyondTheBudget)
{
    CRaster raster;
    EXPECT_FALSE(raster.Create(0, 5));
    EXPECT_FALSE(raster.Create(-1, 5));
    // At four bytes a pixel, 100 x 100 needs 40,000 bytes and is refused, while 10 x 10 needs 400
    // and fits.
    SetMemoryBudgetForTesting(1000);
    EXPECT_FALSE(raster.Create(100, 100));
    EXPECT_TRUE(raster.Create(10, 10));
    SetMemoryBudgetForTesting(std::nullopt);
    // 2^30 x 2^30 is 2^60 pixels, far past a 32-bit product, so the size has to be judged in wider
    // arithmetic.
    EXPECT_FALSE(raster.Create(1 << 30, 1 << 30));
    // The 10 x 10 raster made above is gone too: a Create that fails leaves the raster empty.
    EXPECT_TRUE(raster.IsEmpty());
}

TEST(Raster, CreateGivesBlackPixelsAtEverySizeEvenWhereMemoryWasWrittenBefore)
{
    // Below and above the size whose memory is mapped rather than taken from the heap.
    for (auto [w, h] : {std::pair{1, 1}, {17, 3}, {1024, 1023}, {1024, 1024}, {3001, 700}}) {
        // The second round can be handed the memory the first one filled with a colour, so it is
        // the one that shows whether old contents come through.
        for (int round = 0; round < 2; ++round) {
            CRaster raster;
            ASSERT_TRUE(raster.Create(w, h));
            const COLORREF* p = raster.data();
            EXPECT_TRUE(std::all_of(p, p + std::size_t(w) * std::size_t(h), [](COLORREF c) { return c == 0; }))
                << w << " x " << h;
            raster.FillSolidRect(0, 0, w, h, RGB(200, 100, 50));
            CRaster copy = raster;
            EXPECT_EQ(copy, raster);
            // Create on a raster that already has this size must clear it as well; the last pixel
            // was coloured by the fill above.
            EXPECT_TRUE(raster.Create(w, h));
            EXPECT_EQ(raster.GetPixel(w - 1, h - 1), 0u);
        }
    }
}

namespace {
bool AllBlack(const CRaster& raster)
{
    const COLORREF* p = raster.data();
    return std::all_of(p, p + std::size_t(raster.Width()) * std::size_t(raster.Height()),
                       [](COLORREF c) { return c == 0; });
}
} // namespace

TEST(Raster, BlocksFreedAfterOverwritingComeBackOnlyForOverwriting)
{
    // Blocks left by earlier tests could otherwise decide which memory the first raster gets.
    DropFreedBlocks();
    // Below and above the size whose memory is mapped, so kept when freed.
    for (auto [w, h] : {std::pair{17, 3}, {3001, 700}}) {
        CRaster written;
        ASSERT_TRUE(written.CreateForOverwrite(w, h));
        written.FillSolidRect(0, 0, w, h, RGB(200, 100, 50));
        const CRaster copy = written;
        EXPECT_EQ(copy, written);
        // Destroy gives up the coloured block just before Create asks for the same size, the
        // moment when a kept block could be reused without clearing.
        written.Destroy();
        CRaster zeroed;
        ASSERT_TRUE(zeroed.Create(w, h));
        EXPECT_TRUE(AllBlack(zeroed)) << w << " x " << h;
        // The raster made for overwriting, created again, is black again.
        ASSERT_TRUE(written.CreateForOverwrite(w, h));
        written.FillSolidRect(0, 0, w, h, RGB(1, 2, 3));
        ASSERT_TRUE(written.Create(w, h));
        EXPECT_TRUE(AllBlack(written)) << w << " x " << h;
        CRaster moved = std::move(written);
        ASSERT_TRUE(moved.Create(w, h));
        EXPECT_TRUE(AllBlack(moved)) << w << " x " << h;
    }
    DropFreedBlocks();
}

TEST(Raster, KeptBlocksAreBoundedByTheBudgetAndGivenBack)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "large blocks stay on the heap in this build";
#endif
    DropFreedBlocks();
    const int w = 3001, h = 700;
    const std::size_t nPixelBytes = std::size_t(w) * h * sizeof(COLORREF);
    {
        CRaster raster;
        ASSERT_TRUE(raster.CreateForOverwrite(w, h));
        raster.FillSolidRect(0, 0, w, h, RGB(7, 7, 7));
        // Kept for comparing addresses; it must not be read through once Destroy has run.
        const COLORREF* pFirst = raster.data();
        raster.Destroy();
        ASSERT_TRUE(raster.CreateForOverwrite(w, h));
        EXPECT_EQ(raster.data(), pFirst) << "a freed block of the same size is taken again";
    }
    // The raster has gone out of scope, so its block is in the store. The check is for at least
    // this many bytes because a block may be larger than its pixels.
    EXPECT_GE(DropFreedBlocks(), nPixelBytes);
    EXPECT_EQ(DropFreedBlocks(), 0u);
    // A block more than an eighth of the budget goes back to the system at once.
    SetMemoryBudgetForTesting(4 * nPixelBytes);
    {
        // The budget is 33,611,200 bytes and an eighth of it 4,201,400, so the raster of 8,402,800
        // bytes may be created but is too large to be kept.
        CRaster raster;
        ASSERT_TRUE(raster.CreateForOverwrite(w, h));
    }
    EXPECT_EQ(DropFreedBlocks(), 0u);
    SetMemoryBudgetForTesting(std::nullopt);
}

TEST(PixelLimit, ScopeLowersTheLimitOnItsThreadOnly)
{
    EXPECT_EQ(ImagePixelLimit(), kMaxImagePixels);
    {
        const CPixelLimitScope outer(1000);
        EXPECT_EQ(ImagePixelLimit(), 1000u);
        std::uint64_t nOtherThread = 0;
        // The join ends the thread before nOtherThread is read, so the two never touch it at the
        // same time.
        std::thread([&] { nOtherThread = ImagePixelLimit(); }).join();
        EXPECT_EQ(nOtherThread, kMaxImagePixels);
        {
            // A nested scope can tighten the limit but not loosen it: 5000 inside 1000 stays 1000,
            // and 0 sets no limit of its own.
            const CPixelLimitScope wider(5000);
            EXPECT_EQ(ImagePixelLimit(), 1000u);
            const CPixelLimitScope none(0);
            EXPECT_EQ(ImagePixelLimit(), 1000u);
        }
        {
            const CPixelLimitScope narrower(10);
            EXPECT_EQ(ImagePixelLimit(), 10u);
        }
        EXPECT_EQ(ImagePixelLimit(), 1000u);
        // A lower limit set while the outer scope is alive takes hold at once. Setting 0 takes it
        // back, so the full limit holds again after the scope.
        SetImagePixelLimit(200);
        EXPECT_EQ(ImagePixelLimit(), 200u);
        SetImagePixelLimit(0);
    }
    EXPECT_EQ(ImagePixelLimit(), kMaxImagePixels);
}
