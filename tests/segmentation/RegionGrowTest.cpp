#include "segmentation/RegionGrow.h"
#include "SegmentationPhotos.h"
#include "platform/MemoryBudget.h"
#include "platform/PlainCode.h"
#include "segmentation/RegionGrowJoin.h"
#include "segmentation/RegionGrowRun.h"
#include "segmentation/SegmentationCommands.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {
const char* const kOutOfImage =
    "The seed pixel is out of image.Unable to Region grow.\n\nPress OK to re-enter the seed pixel.";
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
        if (member[i] == 1)
            return;
        const float mR = sumR / count, mG = sumG / count, mB = sumB / count;
        const float dR = R[i] - mR, dG = G[i] - mG, dB = B[i] - mB;
        const float d = sqrt(dR * dR + dG * dG + dB * dB);
        if (d >= 75.0f)
            return;
        sumR += R[i], sumG += G[i], sumB += B[i], count += 1.0f;
        member[i] = 1;
        ++nAccepted;
        R[i] = mR, G[i] = mG, B[i] = mB;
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
        for (int i = X - 5; i <= X + 5; ++i)
            for (int j = Y - 5; j <= Y + 5; ++j)
                if (i > 0 && j > 0 && i < w && j < h) {
                    const COLORREF c = source.GetPixel(i, j);
                    sumR += GetRValue(c), sumG += GetGValue(c), sumB += GetBValue(c), count += 1.0;
                }
        Grow(X, Y);
        CRaster result;
        result.Create(w, h);
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y)
                result.SetPixel(x, y,
                                RGB(int(R[x * h + y]) & 0xFF, int(G[x * h + y]) & 0xFF, int(B[x * h + y]) & 0xFF));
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
        {0, 7, kZero, MB_ICONEXCLAMATION},
        {7, 0, kZero, MB_ICONEXCLAMATION},
        {-1, 7, kNegative, MB_ICONEXCLAMATION},
        {-1, 0, kNegative, MB_ICONEXCLAMATION},
        {7, -3, kNegative, MB_ICONEXCLAMATION},
        {w, 7, kOutOfImage, MB_ICONINFORMATION},
        {3, h, kOutOfImage, MB_ICONINFORMATION},
        {-1, h, kOutOfImage, MB_ICONINFORMATION},
        {w, 0, kOutOfImage, MB_ICONINFORMATION},
        {1, 1, nullptr, 0},
        {w - 1, h - 1, nullptr, 0},
    };
    for (const Case& c : cases) {
        const auto rejection = CheckSeed(c.x, c.y, w, h);
        if (!c.pszText) {
            EXPECT_FALSE(rejection) << c.x << "," << c.y;
            continue;
        }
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
                    const auto channel = [&](int base) {
                        return unsigned(std::clamp(base + int(random() % nNoise), 0, 255));
                    };
                    source.SetPixel(x, y, RGB(channel(x * 6), channel(100 + y * 3), channel(200 - x * 2 - y * 2)));
                }
            for (auto [sx, sy] : {std::pair{1, 1}, {w - 1, h - 1}, {w / 2 > 0 ? w / 2 : 1, h / 2 > 0 ? h / 2 : 1}}) {
                std::int64_t nAccepted = 0;
                const CRaster result = Grow(source, sx, sy, &nAccepted);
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

namespace {
std::pair<CRaster, std::int64_t> GrowForm(const CRaster& source, int x, int y, bool bPlain)
{
    const CPlainCodeScope scope(bPlain);
    std::int64_t n = 0;
    CRaster result = Grow(source, x, y, &n);
    return {std::move(result), n};
}

// The seeds every comparison tries: the corners a seed may take, the middle, and the borders.
std::vector<std::pair<int, int>> SeedsOf(int w, int h)
{
    return {{1, 1},
            {w - 1, h - 1},
            {w - 1, 1},
            {1, h - 1},
            {std::max(1, w / 2), std::max(1, h / 2)},
            {w - 1, std::max(1, h / 3)}};
}

void ExpectFormsAgree(const CRaster& source, const std::string& strWhat)
{
    for (auto [x, y] : SeedsOf(source.Width(), source.Height())) {
        const auto [fast, nFast] = GrowForm(source, x, y, false);
        const auto [plain, nPlain] = GrowForm(source, x, y, true);
        ASSERT_EQ(fast, plain) << strWhat << " seed " << x << "," << y;
        ASSERT_EQ(nFast, nPlain) << strWhat << " seed " << x << "," << y;
    }
}
} // namespace

TEST(RegionGrow, FastAndPlainAgreeOnOddSizes)
{
    std::mt19937 random(41);
    const std::pair<int, int> sizes[] = {{2, 2}, {2, 9}, {9, 2}, {63, 65}, {65, 63}, {129, 7}, {301, 203}};
    for (auto [w, h] : sizes)
        for (int nNoise : {1, 40, 120}) {
            CRaster source;
            source.Create(w, h);
            for (int x = 0; x < w; ++x)
                for (int y = 0; y < h; ++y) {
                    const auto channel = [&](int base) {
                        return unsigned(std::clamp(base + int(random() % nNoise), 0, 255));
                    };
                    source.SetPixel(x, y,
                                    RGB(channel(x * 2 % 200), channel(100 + y % 90), channel(200 - (x + y) % 150)));
                }
            ExpectFormsAgree(source, std::to_string(w) + "x" + std::to_string(h) + " noise " + std::to_string(nNoise));
        }
}

TEST(RegionGrow, FastAndPlainAgreeOnThePhotos)
{
    const auto photos = LoadPhotos();
    if (photos.empty())
        GTEST_SKIP() << "the photos are not there";
    for (const auto& [name, photo] : photos)
        ExpectFormsAgree(photo, name);
}

// Regions of one pixel, of the whole image and from seeds on the border, each against the nested
// visits and with its size.
TEST(RegionGrow, OnePixelWholeImageAndBorderSeeds)
{
    // A checkerboard of black and white around a grey seed: the window's mean is near the seed,
    // whose neighbours are all far from it.
    CRaster board;
    board.Create(15, 11);
    for (int x = 0; x < 15; ++x)
        for (int y = 0; y < 11; ++y)
            board.SetPixel(x, y, (x + y) % 2 ? RGB(255, 255, 255) : RGB(0, 0, 0));
    board.SetPixel(7, 5, RGB(120, 120, 120));
    const CRaster uniform = MakeUniform(23, 17, RGB(200, 30, 90));
    // Left half dark, right half light: a seed on the right border grows the right half only.
    CRaster halves = MakeUniform(20, 12, RGB(20, 20, 20));
    halves.FillSolidRect(10, 0, 10, 12, RGB(220, 220, 220));
    struct Case {
        const char* pszName;
        const CRaster& source;
        int x, y;
        std::int64_t nExpected;
    } cases[] = {
        {"one pixel", board, 7, 5, 1},
        {"whole from the corner", uniform, 1, 1, 23 * 17},
        {"whole from the far corner", uniform, 22, 16, 23 * 17},
        {"whole from the right border", uniform, 22, 8, 23 * 17},
        {"whole from the bottom border", uniform, 11, 16, 23 * 17},
        {"right half from its border", halves, 19, 6, 10 * 12},
        {"left half from the top border", halves, 3, 1, 10 * 12},
    };
    for (const Case& c : cases) {
        for (const bool bPlain : {false, true}) {
            const auto [result, n] = GrowForm(c.source, c.x, c.y, bPlain);
            EXPECT_EQ(n, c.nExpected) << c.pszName << (bPlain ? " plain" : " fast");
            CReferenceGrower reference(c.source);
            EXPECT_EQ(result, reference.Run(c.source, c.x, c.y)) << c.pszName << (bPlain ? " plain" : " fast");
        }
    }
    // The lone joined pixel shows the window's mean, everything else its own colour.
    const auto [result, n] = GrowForm(board, 7, 5, false);
    for (int x = 0; x < 15; ++x)
        for (int y = 0; y < 11; ++y)
            if (x != 7 || y != 5) {
                ASSERT_EQ(result.GetPixel(x, y), board.GetPixel(x, y)) << x << "," << y;
            }
    EXPECT_NE(result.GetPixel(7, 5), board.GetPixel(7, 5));
}

// Pixels at squared distances 5620 to 5630 from a base colour, some drifting the mean by a fraction:
// the joining test decides right at the threshold, where a rounding slip would show.
TEST(RegionGrow, FastAndPlainAgreeAtTheThreshold)
{
    struct CBase {
        int r, g, b;
    };
    const CBase bases[] = {{100, 100, 100}, {0, 0, 0}, {180, 60, 20}};
    std::vector<std::array<int, 3>> offsets;
    for (int dr = -75; dr <= 75; ++dr)
        for (int dg = -75; dg <= 75; ++dg)
            for (const int sign : {-1, 1}) {
                const int nRest = 5625 + (dr * dg) % 6 - dr * dr - dg * dg; // 5620 to 5630 in all
                if (nRest < 0)
                    continue;
                const int db = int(std::lround(std::sqrt(double(nRest))));
                if (std::abs(dr * dr + dg * dg + db * db - 5625) <= 5)
                    offsets.push_back({dr, dg, sign * db});
            }
    ASSERT_GT(offsets.size(), 100u);
    std::mt19937 random(5);
    for (const CBase& base : bases)
        for (const int nNear : {10, 50, 90}) { // percent of pixels near the threshold
            CRaster source;
            source.Create(61, 47);
            for (int x = 0; x < 61; ++x)
                for (int y = 0; y < 47; ++y) {
                    const auto [dr, dg, db] = int(random() % 100) < nNear
                                                  ? offsets[random() % offsets.size()]
                                                  : std::array<int, 3>{int(random() % 3) - 1, 0, 0};
                    const auto channel = [](int v) { return unsigned(std::clamp(v, 0, 255)); };
                    source.SetPixel(x, y, RGB(channel(base.r + dr), channel(base.g + dg), channel(base.b + db)));
                }
            ExpectFormsAgree(source, "base " + std::to_string(base.r) + " near " + std::to_string(nNear));
        }
}

namespace {
// Asks to stop at its nth poll, or never when n is 0; counts the polls.
class CCancelAtPoll : public CNullProgress {
public:
    explicit CCancelAtPoll(int nAt) : m_nAt(nAt) {}
    bool IsCancelRequested() const override { return ++m_nPolls == m_nAt; }
    int Polls() const { return m_nPolls; }

private:
    const int m_nAt;
    mutable int m_nPolls = 0;
};
} // namespace

// The walk stops to poll every few thousand moves and goes on where it stopped: a region of many
// stretches comes out whole, and a request at any poll stops both forms.
TEST(RegionGrow, PollsBetweenStretchesAndStopsAtARequest)
{
    std::mt19937 random(9);
    CRaster source;
    source.Create(257, 191);
    for (int x = 0; x < 257; ++x)
        for (int y = 0; y < 191; ++y)
            source.SetPixel(x, y,
                            RGB(unsigned(80 + random() % 50), unsigned(90 + (x + y) % 40), unsigned(random() % 60)));
    CRaster results[2];
    std::int64_t nGrown[2] = {};
    for (const bool bPlain : {false, true}) {
        const CPlainCodeScope scope(bPlain);
        CRaster& result = results[bPlain];
        result.Create(257, 191);
        CCancelAtPoll never(0);
        nGrown[bPlain] = RegionGrow(source, 128, 95, result, never);
        ASSERT_GT(never.Polls(), 4) << bPlain;
        for (const int nAt : {1, 2, 3, never.Polls() - 1}) {
            CRaster stopped;
            stopped.Create(257, 191);
            CCancelAtPoll cancel(nAt);
            EXPECT_EQ(RegionGrow(source, 128, 95, stopped, cancel), -1) << bPlain << " poll " << nAt;
        }
        // A stopped grow leaves nothing behind for the next.
        CRaster again;
        again.Create(257, 191);
        EXPECT_EQ(RegionGrow(source, 128, 95, again), nGrown[bPlain]) << bPlain;
        EXPECT_EQ(again, result) << bPlain;
    }
    // The plain form is held to the nested visits elsewhere; a region this deep would overflow
    // their recursion here.
    EXPECT_GT(nGrown[0], 20000);
    EXPECT_EQ(nGrown[0], nGrown[1]);
    EXPECT_EQ(results[0], results[1]);
}

// The fast form's joining test on its vector state against the rule's scalar arithmetic, for sums
// whose exact distance from the sample lies within a few thousandths of the threshold (where the
// float total lands on and around the least rejected value), over counts up to where the float
// sums round.
TEST(RegionGrow, FastJoiningTestDecidesAsTheRuleRightAtTheThreshold)
{
    std::mt19937_64 random(17);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    const float fLeastRejected = LeastRejectedSquaredDistance();
    int nJoined = 0, nRejected = 0, nOnTheLeast = 0;
    for (int k = 0; k < 400000; ++k) {
        const float fCount = float(std::uint64_t(1) << (random() % 25)) + float(random() % 1000);
        double dir[3] = {unit(random), unit(random), unit(random)};
        const double fLength = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
        if (fLength < 0.1)
            continue;
        unsigned v[3];
        float fSums[3];
        for (int c = 0; c < 3; ++c) {
            const double fOffset = 75.0 * dir[c] / fLength;
            v[c] = unsigned(std::clamp(int(std::lround(127.5 + fOffset / 2 + unit(random) * 40)), 0, 255));
            fSums[c] = float(std::llround((double(v[c]) - fOffset) * fCount));
        }
        float means[3], d[3];
        for (int c = 0; c < 3; ++c)
            means[c] = fSums[c] / fCount, d[c] = float(v[c]) - means[c];
        const float fTotal = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        const bool bRuleJoins = std::sqrt(fTotal) < 75.0f;
        const CRegionFloat4 state = {fSums[0], fSums[1], fSums[2], fCount};
        const bool bFastJoins =
            RegionJoinsByFloat(RegionMeans(state), RegionSample(RGB(v[0], v[1], v[2])), fLeastRejected);
        ASSERT_EQ(bFastJoins, bRuleJoins)
            << "sums " << fSums[0] << "," << fSums[1] << "," << fSums[2] << " count " << fCount;
        (bRuleJoins ? nJoined : nRejected) += 1;
        nOnTheLeast += fTotal == fLeastRejected;
    }
    // Both sides of the threshold, and the least rejected total itself, were reached.
    EXPECT_GT(nJoined, 1000);
    EXPECT_GT(nRejected, 1000);
    EXPECT_GT(nOnTheLeast, 10);
}

// A run's lanes against the float additions they stand for: every channel value, from sums just
// below and above each power of two where the rounding changes, and from the count near 2^24.
TEST(RegionGrow, RunLanesFollowTheFloatAdditions)
{
    std::vector<float> starts;
    for (int nPower = 20; nPower <= 35; ++nPower)
        for (const double fOffset :
             {-600.0, -256.0, -255.0, -129.0, -128.0, -3.0, -2.0, -1.0, 0.0, 1.0, 2.0, 5.0, 128.0, 384.0})
            starts.push_back(float(std::ldexp(1.0, nPower) + fOffset * std::ldexp(1.0, std::max(0, nPower - 24))));
    std::mt19937_64 random(23);
    for (int k = 0; k < 40; ++k)
        starts.push_back(float(random() % (std::uint64_t(1) << 34)));
    for (const float fStart : starts)
        for (int nAdd = 0; nAdd <= 255; ++nAdd) {
            const CRunLane lane = RunLane(fStart, float(nAdd));
            ASSERT_GE(lane.nAdditions, 1);
            float fSum = fStart;
            const std::int64_t nChecked = std::min<std::int64_t>(lane.nAdditions, 3000);
            for (std::int64_t m = 1; m <= nChecked; ++m) {
                fSum += float(nAdd);
                ASSERT_EQ(double(fSum), lane.fFirst + double(m - 1) * lane.fStep)
                    << "start " << fStart << " add " << nAdd << " addition " << m;
            }
        }
    // The count: exact to 2^24, where adding 1 leaves it.
    const CRunLane count = RunLane(16777200.0f, 1.0f);
    EXPECT_EQ(count.nAdditions, 16);
    const CRunLane stuck = RunLane(16777216.0f, 1.0f);
    EXPECT_EQ(stuck.fStep, 0.0);
    EXPECT_EQ(stuck.nAdditions, kRunUnbounded);
}

// Stretch after stretch, as a long run takes them, against additions one by one: through every
// power of two the sums pass on their way to 2^34.
TEST(RegionGrow, RunStretchesChainAsTheAdditionsGo)
{
    for (const COLORREF c : {RGB(255, 255, 255), RGB(90, 140, 60), RGB(1, 128, 254), RGB(3, 0, 129)}) {
        CRegionFloat4 state = RegionSample(c) * CRegionFloat4{121, 121, 121, 121};
        const CRegionFloat4 sample = RegionSample(c);
        CRunStretch stretch(state, sample);
        std::int64_t k = 0;
        for (std::int64_t n = 0; n < (std::int64_t(1) << 25) + 5000; ++n) {
            state += sample;
            if (++k > stretch.Positions()) {
                stretch = CRunStretch(stretch.At(stretch.Positions()), sample);
                k = 1;
            }
            const CRegionFloat4 predicted = stretch.At(k);
            for (int i = 0; i < 4; ++i)
                ASSERT_EQ(predicted[i], state[i]) << "colour " << c << " addition " << n << " lane " << i;
        }
    }
}

// Regions where the walk takes runs of one colour and leaves them: a pixel of another colour
// joining inside a uniform area, colours right at the threshold of a uniform area's mean, and
// uniform areas so large that the float sums round and the shown mean drifts.
TEST(RegionGrow, FastAndPlainAgreeInAndOutOfRuns)
{
    const COLORREF base = RGB(100, 150, 50);
    const auto offsetColour = [&](int dr, int dg, int db) {
        return RGB(unsigned(100 + dr), unsigned(150 + dg), unsigned(50 + db));
    };
    // Uniform for a while, then pixels that join but are not the same colour.
    CRaster interrupted = MakeUniform(90, 70, base);
    interrupted.FillSolidRect(40, 0, 50, 70, offsetColour(3, -2, 1));
    interrupted.SetPixel(20, 30, offsetColour(10, 0, 0));
    interrupted.SetPixel(25, 35, offsetColour(0, 0, 0));
    // Squared distances 5624 (joins) and 5625 (does not) from the exact mean of a uniform area.
    CRaster atThreshold = MakeUniform(80, 80, base);
    int nPlaced = 0;
    for (int dr = -75; dr <= 75 && nPlaced < 400; ++dr)
        for (int dg = -75; dg <= 75 && nPlaced < 400; ++dg)
            for (int db = -50; db <= 75 && nPlaced < 400; ++db) {
                const int nSquare = dr * dr + dg * dg + db * db;
                if ((nSquare == 5624 || nSquare == 5625) && 100 + dr >= 0 && 150 + dg <= 255 && 50 + db >= 0) {
                    atThreshold.SetPixel(3 + (nPlaced * 7) % 75, 3 + (nPlaced * 13) % 75, offsetColour(dr, dg, db));
                    ++nPlaced;
                }
            }
    ASSERT_GT(nPlaced, 100);
    ExpectFormsAgree(interrupted, "a uniform area interrupted");
    ExpectFormsAgree(atThreshold, "colours at the threshold of a uniform mean");
    // 1100 x 1100 of one colour: the sums pass 2^24 and round, the mean drifts off the colour; a
    // far square to go around, and late in the walk pixels near the drifted mean.
    for (const COLORREF c : {RGB(255, 255, 255), RGB(90, 140, 60), RGB(1, 127, 253)}) {
        CRaster large = MakeUniform(1100, 1100, c);
        large.FillSolidRect(300, 300, 400, 400, RGB(GetRValue(c) ^ 0x80, GetGValue(c) ^ 0x80, GetBValue(c) ^ 0x80));
        for (int x = 0; x < 1100; x += 97)
            large.SetPixel(x, 1090, RGB(GetRValue(c) ^ 1, GetGValue(c), GetBValue(c) ^ 2));
        ExpectFormsAgree(large, "a large uniform area of " + std::to_string(c));
    }
}

// Grows at once on several threads (a sweep, Python threads) each work on a membership plane of
// their own, and give the pictures of grows one after another.
TEST(RegionGrow, GrowsAtOnceGiveThePicturesOfGrowsInTurn)
{
    std::mt19937 random(12);
    std::vector<CRaster> sources;
    for (int k = 0; k < 4; ++k) {
        CRaster source = MakeUniform(300 + 40 * k, 200, RGB(unsigned(60 + 30 * k), 120, 90));
        for (int n = 0; n < 2000; ++n)
            source.SetPixel(int(random() % unsigned(source.Width())), int(random() % 200), RGB(250, 0, 250));
        sources.push_back(std::move(source));
    }
    std::vector<CRaster> inTurn;
    for (const CRaster& source : sources)
        inTurn.push_back(Grow(source, 5, 5));
    std::vector<CRaster> atOnce(sources.size());
    std::vector<std::thread> threads;
    for (std::size_t k = 0; k < sources.size(); ++k)
        threads.emplace_back([&, k] {
            for (int nRepeat = 0; nRepeat < 5; ++nRepeat)
                atOnce[k] = Grow(sources[k], 5, 5);
        });
    for (std::thread& thread : threads)
        thread.join();
    for (std::size_t k = 0; k < sources.size(); ++k)
        EXPECT_EQ(atOnce[k], inTurn[k]) << k;
}
