/*
 * Checks seed validation and region growing against a recursive reference and against small images
 * with known outcomes. Growing starts from the mean colour of a window around the seed, then
 * visits neighbours while each accepted pixel shifts the mean, so the result depends on the
 * visiting order as well as on the pixels. The tests therefore compare whole rasters exactly,
 * along with the number of accepted pixels. Others cover the command's messages, its memory limit,
 * deep growth and the distance test without a root.
 */
#include "platform/MemoryBudget.h"
#include "segmentation/RegionGrow.h"
#include "segmentation/SegmentationCommands.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {
const char* const kOutOfImage = "The seed pixel is out of image.Unable to Region grow.\n\nPress OK to re-enter the seed pixel.";
const char* const kNegative = "Negative value for coordinates not allowed.\n\nPress OK to re-enter the seed pixel.";
const char* const kZero = "Zeros are illegal coordinates";

// Region growing as the rules read: float planes, an integer membership plane, nested visits.
struct CReferenceGrower {
    // Declared before the vectors because members are initialised in declaration order and the
    // vectors are sized from w * h.
    int w, h;
    // The planes are stored column by column: pixel x,y is at x * h + y.
    std::vector<float> R, G, B;
    std::vector<int> member;
    // Running sums behind the mean, kept as float because their rounding is part of the result.
    // They are not reset, so each object serves for one Run.
    float sumR = 0, sumG = 0, sumB = 0, count = 0;
    // Kept apart from count, which starts with the window's pixels and counts such a pixel a
    // second time when it joins.
    long long nAccepted = 0;

    explicit CReferenceGrower(const CRaster& source)
        : w(source.Width()), h(source.Height()), R(w * h), G(w * h), B(w * h), member(w * h, 0)
    {
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y) {
                const COLORREF c = source.GetPixel(x, y);
                R[x * h + y] = GetRValue(c), G[x * h + y] = GetGValue(c), B[x * h + y] = GetBValue(c);
            }
    }
    void Grow(int x, int y)
    {
        const int i = x * h + y;
        // Only accepted pixels are marked. A rejected one can be tried again from another
        // neighbour, and may pass once the mean has moved.
        if (member[i] == 1)
            return;
        // The mean is taken before this pixel is added. It needs count above 0, which holds for a
        // valid seed because the seed lies in its own window.
        const float mR = sumR / count, mG = sumG / count, mB = sumB / count;
        const float dR = R[i] - mR, dG = G[i] - mG, dB = B[i] - mB;
        const float d = sqrt(dR * dR + dG * dG + dB * dB);
        // A distance of exactly 75 is rejected.
        if (d >= 75.0f)
            return;
        sumR += R[i], sumG += G[i], sumB += B[i], count += 1.0f;
        member[i] = 1;
        ++nAccepted;
        // The pixel shows the mean it was compared with, not the final one. With a sum of 300 over
        // 3 pixels, a pixel of 140 joins showing 100, and the mean then becomes 110.
        R[i] = mR, G[i] = mG, B[i] = mB;
        // Left, up, right, down, each followed to its end before the next. Another order would
        // feed the mean differently and change colours and membership.
        if (x > 0)
            Grow(x - 1, y);
        if (y > 0)
            Grow(x, y - 1);
        if (x < w - 1)
            Grow(x + 1, y);
        if (y < h - 1)
            Grow(x, y + 1);
    }
    CRaster Run(const CRaster& source, int X, int Y)
    {
        // The window is 11 x 11, clipped to the image and without row 0 and column 0. For a seed
        // at 1,1 in a large enough image it covers 1 to 6 each way, 36 pixels.
        for (int i = X - 5; i <= X + 5; ++i)
            for (int j = Y - 5; j <= Y + 5; ++j)
                if (i > 0 && j > 0 && i < w && j < h) {
                    const COLORREF c = source.GetPixel(i, j);
                    sumR += GetRValue(c), sumG += GetGValue(c), sumB += GetBValue(c), count += 1.0;
                }
        Grow(X, Y);
        CRaster result;
        result.Create(w, h);
        // Pixels that did not join still hold their source colour in the planes, so one loop
        // writes both kinds.
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y)
                result.SetPixel(x, y, RGB(int(R[x * h + y]) & 0xFF, int(G[x * h + y]) & 0xFF, int(B[x * h + y]) & 0xFF));
        return result;
    }
};

CRaster Grow(const CRaster& source, int x, int y, std::int64_t* pnAccepted = nullptr)
{
    CRaster result;
    result.Create(source.Width(), source.Height());
    const std::int64_t n = RegionGrow(source, x, y, result);
    if (pnAccepted)
        *pnAccepted = n;
    return result;
}
} // namespace

TEST(RegionGrow, SeedTestsRunInTheirOrder)
{
    const int w = 20, h = 10;
    struct Case {
        int x, y;
        const char* pszText; // nullptr: accepted
        unsigned nIcon;
    } cases[] = {
        {0, 7, kZero, MB_ICONEXCLAMATION},        {7, 0, kZero, MB_ICONEXCLAMATION},
        {-1, 7, kNegative, MB_ICONEXCLAMATION},   {-1, 0, kNegative, MB_ICONEXCLAMATION},
        {7, -3, kNegative, MB_ICONEXCLAMATION},   {w, 7, kOutOfImage, MB_ICONINFORMATION},
        {3, h, kOutOfImage, MB_ICONINFORMATION},  {-1, h, kOutOfImage, MB_ICONINFORMATION},
        {w, 0, kOutOfImage, MB_ICONINFORMATION},  {1, 1, nullptr, 0},
        {w - 1, h - 1, nullptr, 0},
    };
    // The cases that break two rules fix the order: out of image wins over negative and over zero,
    // and negative wins over zero. So -1,10 is out of image, and -1,0 is negative.
    for (const Case& c : cases) {
        const auto rejection = CheckSeed(c.x, c.y, w, h);
        if (!c.pszText) {
            EXPECT_FALSE(rejection) << c.x << "," << c.y;
            continue;
        }
        // Must stop on failure, because the lines below dereference the rejection.
        ASSERT_TRUE(rejection) << c.x << "," << c.y;
        EXPECT_EQ(rejection->strText, c.pszText);
        EXPECT_EQ(rejection->strCaption, "Error in Region Growing.");
        EXPECT_EQ(rejection->nType, MB_OK | c.nIcon);
    }
    // An image 1 pixel wide or high admits no seed.
    for (int x = -1; x <= 2; ++x)
        for (int y = -1; y <= 2; ++y)
            EXPECT_TRUE(CheckSeed(x, y, 1, 5) && CheckSeed(x, y, 5, 1));
}

TEST(RegionGrow, TheCommandRefusesABadSeedWithItsText)
{
    CRaster result;
    result.Create(8, 8);
    CCommandParams params;
    params.nSeedX = 0, params.nSeedY = 3;
    CRecordingProgress progress;
    CCommandStatus status = RunRegionGrow(MakeUniform(8, 8, 0), params, result, progress);
    EXPECT_FALSE(status.bOk);
    // Worded for a caller that cannot ask again: no "Press OK", the seed and the range instead.
    EXPECT_EQ(status.strMessage, "The seed pixel 0,3: zeros are illegal coordinates.\n"
                                 "Choose a seed pixel X,Y with X from 1 to 7 and Y from 1 to 7.");
    // X = 8 is the first column past an 8 pixel wide image, hence the offered range ends at 7.
    params.nSeedX = 8;
    status = RunRegionGrow(MakeUniform(8, 8, 0), params, result, progress);
    EXPECT_EQ(status.strMessage, "The seed pixel 8,3 is out of the 8 x 8 image. Unable to Region grow.\n"
                                 "Choose a seed pixel X,Y with X from 1 to 7 and Y from 1 to 7.");
    params.nSeedX = -2;
    status = RunRegionGrow(MakeUniform(8, 8, 0), params, result, progress);
    EXPECT_EQ(status.strMessage.find("Press OK"), std::string::npos);
    EXPECT_NE(status.strMessage.find("negative"), std::string::npos);

    params.nSeedX = 3;
    status = RunRegionGrow(MakeUniform(8, 8, RGB(1, 2, 3)), params, result, progress);
    EXPECT_TRUE(status.bOk);
    // On a uniform image each accepted pixel shows a mean equal to its own colour, so a successful
    // run returns the source.
    EXPECT_EQ(result, MakeUniform(8, 8, RGB(1, 2, 3)));
    EXPECT_TRUE(progress.texts.empty());
}

TEST(RegionGrow, MatchesNestedVisitsExactly)
{
    // Smooth colour ramps with noise: the mean drifts and pixels first rejected join later.
    std::mt19937 random(21);
    const std::pair<int, int> sizes[] = {{2, 2}, {3, 2}, {2, 3}, {5, 4}, {17, 9}, {9, 17}, {40, 30}};
    for (auto [w, h] : sizes)
        for (int nNoise : {1, 30, 90}) {
            CRaster source;
            source.Create(w, h);
            for (int x = 0; x < w; ++x)
                for (int y = 0; y < h; ++y) {
                    // A noise of 1 adds nothing, since a remainder by 1 is 0, and leaves the clean
                    // ramp. The clamp keeps the noisy sums within a byte.
                    const auto channel = [&](int base) { return unsigned(std::clamp(base + int(random() % nNoise), 0, 255)); };
                    source.SetPixel(x, y, RGB(channel(x * 6), channel(100 + y * 3), channel(200 - x * 2 - y * 2)));
                }
            // The lowest allowed seed, the highest one and the middle; on a 2 x 2 image all three
            // are 1,1.
            for (auto [sx, sy] : {std::pair{1, 1}, {w - 1, h - 1}, {w / 2 > 0 ? w / 2 : 1, h / 2 > 0 ? h / 2 : 1}}) {
                std::int64_t nAccepted = 0;
                const CRaster result = Grow(source, sx, sy, &nAccepted);
                // A fresh reference for each seed, as Run leaves its sums, marks and planes
                // changed. Its recursion can nest once per accepted pixel, so the sizes stay at
                // 1200 pixels or fewer.
                CReferenceGrower reference(source);
                const CRaster expected = reference.Run(source, sx, sy);
                ASSERT_EQ(result, expected) << w << "x" << h << " noise " << nNoise << " seed " << sx << "," << sy;
                ASSERT_EQ(nAccepted, reference.nAccepted);
            }
        }
}

TEST(RegionGrow, UniformImageJoinsWhole)
{
    std::int64_t nAccepted = 0;
    const CRaster source = MakeUniform(37, 23, RGB(40, 80, 120));
    EXPECT_EQ(Grow(source, 36, 22, &nAccepted), source);
    EXPECT_EQ(nAccepted, 37 * 23);
}

TEST(RegionGrow, CornerTouchingAreasStayApartAndRow0AndColumn0Join)
{
    // Two grey quadrants touching at one corner, amid black (173 away).
    const int w = 30, h = 30;
    CRaster source;
    source.Create(w, h);
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y)
            source.SetPixel(x, y, (x < 15) == (y < 15) ? RGB(100, 100, 100) : RGB(0, 0, 0));
    std::int64_t nAccepted = 0;
    // The window around 5,5 reaches 10 at most, inside the grey quadrant, so the mean is exactly
    // 100. The other grey quadrant touches only diagonally, and growth does not step that way.
    EXPECT_EQ(Grow(source, 5, 5, &nAccepted), source);
    EXPECT_EQ(nAccepted, 15 * 15); // the whole top-left quadrant, row 0 and column 0 included

    // Row 0 and column 0 are lighter: they join, but the seeding window does not count them, so
    // the seed shows the mean of the inner window alone.
    CRaster framed = MakeUniform(12, 12, RGB(100, 100, 100));
    framed.FillSolidRect(0, 0, 12, 1, RGB(140, 140, 140));
    framed.FillSolidRect(0, 0, 1, 12, RGB(140, 140, 140));
    // The frame is 40 lighter in each channel, a distance of about 69.3 from the mean of 100, so
    // it is under 75 and joins.
    const CRaster result = Grow(framed, 1, 1, &nAccepted);
    EXPECT_EQ(nAccepted, 144);
    EXPECT_EQ(result.GetPixel(1, 1), RGB(100, 100, 100));
    // A joined frame pixel shows the running mean, which is pulled towards 140 but stays below it.
    EXPECT_NE(result.GetPixel(0, 5), RGB(140, 140, 140));
}

TEST(RegionGrow, SeedFarFromItsWindowChangesNothing)
{
    CRaster source = MakeUniform(15, 15, RGB(0, 0, 0));
    source.SetPixel(7, 7, RGB(255, 255, 255));
    std::int64_t nAccepted = 0;
    // The window holds 121 pixels, one of them white, so its mean is about 2.1 a channel. The
    // white seed is some 438 away and is itself rejected, so growth ends before it starts.
    EXPECT_EQ(Grow(source, 7, 7, &nAccepted), source);
    EXPECT_EQ(nAccepted, 0);
}

TEST(RegionGrow, WholeLargeUniformImageWithoutExhaustingTheStack)
{
    const int n = 4096;
    std::int64_t nAccepted = 0;
    // Visits nested as in the reference could go millions of calls deep here. Only the accepted
    // count is checked, 16777216, not the colours.
    Grow(MakeUniform(n, n, RGB(90, 160, 30)), n / 2, n / 2, &nAccepted);
    EXPECT_EQ(nAccepted, std::int64_t(n) * n);
}

TEST(RegionGrow, RefusesWhatDoesNotFit)
{
    CRaster result;
    result.Create(100, 100);
    CCommandParams params;
    // A valid seed, so that the refusal can come only from the memory budget.
    params.nSeedX = 3, params.nSeedY = 3;
    CRecordingProgress progress;
    const CRaster source = MakeUniform(100, 100, 0);
    SetMemoryBudgetForTesting(100 * 100 * RegionGrowWorkingBytesPerPixel() - 1);
    const CCommandStatus status = RunRegionGrow(source, params, result, progress);
    SetMemoryBudgetForTesting(std::nullopt);
    EXPECT_FALSE(status.bOk);
    EXPECT_EQ(status.strMessage, "Not enough memory to run region growing on a 100 x 100 image.");
}

TEST(RegionGrow, DistanceTestWithoutTheRootAgreesWithTheRoot)
{
    // Every float within a million steps of the threshold's square, and a spread of others.
    float s = 5625.0f;
    for (int i = 0; i < 1000000; ++i)
        s = std::nextafter(s, 0.0f);
    // The root rounds to float, so the limit is not simply 5625. The float just below it has a
    // root of about 75 - 0.0000033, which rounds to 75 and must be rejected too. The loop climbs
    // from a million steps under the square to about a million over it.
    for (int i = 0; i < 2000000; ++i, s = std::nextafter(s, 1e9f))
        ASSERT_EQ(RegionDistanceRejects(s), std::sqrt(s) >= 75.0f) << s;
    // 195075 is 3 * 255 * 255, the largest squared distance between two colours.
    for (const float f : {0.0f, 1.0f, 5624.0f, 5625.0f, 5626.0f, 195075.0f})
        EXPECT_EQ(RegionDistanceRejects(f), std::sqrt(f) >= 75.0f) << f;
}
