#include "segmentation/SplitMerge.h"
#include "SegmentationPhotos.h"
#include "platform/MemoryBudget.h"
#include "platform/Parallel.h"
#include "platform/PlainCode.h"
#include "segmentation/SegmentationCommands.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {
// Split and merge as the rules read: per-pixel reads, eight arrays, roots found by plain links.
struct CReferenceSplitMerge {
    // Held by reference, so the source raster must outlive this object.
    const CRaster& source;
    // The leaf number of each pixel, indexed by x, then y. Merging does not rewrite it; Root leads
    // from the leaf to its region.
    std::vector<std::vector<int>> label;
    std::vector<float> sq[3], sum[3];
    // Indexed by leaf number, like sum and sq. A parent of -1 marks a root, and only a root's
    // count and sums describe the whole region.
    std::vector<int> count, parent;

    explicit CReferenceSplitMerge(const CRaster& s) : source(s), label(s.Width(), std::vector<int>(s.Height(), 0)) {}
    int Channel(int x, int y, int c) const { return int((source.GetPixel(x, y) >> (8 * c)) & 0xFF); }
    int Root(int r) const
    {
        while (parent[r] != -1)
            r = parent[r];
        return r;
    }
    void Split(int x0, int x1, int y0, int y1)
    {
        if (x0 == x1 || y0 == y1)
            return;
        const int n = (x1 - x0) * (y1 - y0);
        float s[3] = {}, q[3] = {}, mean[3], v[3] = {};
        for (int x = x0; x < x1; ++x)
            for (int y = y0; y < y1; ++y)
                for (int c = 0; c < 3; ++c) {
                    s[c] += Channel(x, y, c);
                    q[c] += Channel(x, y, c) * Channel(x, y, c);
                }
        for (int c = 0; c < 3; ++c)
            mean[c] = s[c] / n;
        for (int x = x0; x < x1; ++x)
            for (int y = y0; y < y1; ++y)
                for (int c = 0; c < 3; ++c) {
                    const float d = Channel(x, y, c) - mean[c];
                    v[c] += d * d;
                }
        for (int c = 0; c < 3; ++c)
            v[c] = v[c] / n;
        if ((v[0] + v[1] + v[2]) / 3.0 > 225.0) {
            const int mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
            Split(x0, mx, y0, my);
            Split(x0, mx, my, y1);
            Split(mx, x1, y0, my);
            Split(mx, x1, my, y1);
            if (mx > 0)
                for (int y = y0; y < y1; ++y)
                    Merge(label[mx][y], label[mx - 1][y]);
            if (my > 0)
                for (int x = x0; x < x1; ++x)
                    Merge(label[x][my], label[x][my - 1]);
            return;
        }
        for (int x = x0; x < x1; ++x)
            for (int y = y0; y < y1; ++y)
                label[x][y] = int(count.size());
        for (int c = 0; c < 3; ++c)
            sum[c].push_back(s[c]), sq[c].push_back(q[c]);
        count.push_back(n);
        parent.push_back(-1);
    }
    void Merge(int a, int b)
    {
        a = Root(a), b = Root(b);
        if (a == b)
            return;
        const int n = count[a] + count[b];
        float var[3];
        for (int c = 0; c < 3; ++c) {
            const float mean = (sum[c][a] + sum[c][b]) / n;
            var[c] = (sq[c][a] + sq[c][b]) / n - mean * mean;
        }
        if (var[0] + var[1] + var[2] < 225.0) {
            count[a] = n;
            for (int c = 0; c < 3; ++c)
                sum[c][a] += sum[c][b], sq[c][a] += sq[c][b];
            parent[b] = a;
        }
    }
    CRaster Run()
    {
        Split(0, source.Width(), 0, source.Height());
        CRaster result;
        result.Create(source.Width(), source.Height());
        for (int x = 0; x < source.Width(); ++x)
            for (int y = 0; y < source.Height(); ++y) {
                const int r = Root(label[x][y]);
                result.SetPixel(x, y,
                                RGB(int(sum[0][r] / count[r]) & 0xFF, int(sum[1][r] / count[r]) & 0xFF,
                                    int(sum[2][r] / count[r]) & 0xFF));
            }
        return result;
    }
};

CRaster SplitMerge(const CRaster& source, CSplitMergeOutcome& outcome)
{
    CRaster result;
    result.Create(source.Width(), source.Height());
    outcome = SplitAndMerge(source, result);
    return result;
}
} // namespace

TEST(SplitMerge, UniformAndQuietImagesAreOneLeaf)
{
    CSplitMergeOutcome outcome;
    for (auto [w, h] : {std::pair{1, 1}, {7, 5}, {64, 64}}) {
        const CRaster uniform = MakeUniform(w, h, RGB(12, 34, 56));
        EXPECT_EQ(SplitMerge(uniform, outcome), uniform);
        EXPECT_EQ(outcome.nLeaves, 1);
        EXPECT_EQ(outcome.nRegions, 1);
    }
    // Channels alternating 100 / 110 (variance 25): one leaf in the mean colour 105.
    CRaster quiet;
    quiet.Create(6, 4);
    for (int x = 0; x < 6; ++x)
        for (int y = 0; y < 4; ++y) {
            const unsigned v = (x + y) % 2 ? 110 : 100;
            quiet.SetPixel(x, y, RGB(v, v, v));
        }
    EXPECT_EQ(SplitMerge(quiet, outcome), MakeUniform(6, 4, RGB(105, 105, 105)));
    EXPECT_EQ(outcome.nLeaves, 1);
}

TEST(SplitMerge, LeftRedRightBlueKeepsTwoRegions)
{
    CRaster source;
    source.Create(8, 6);
    source.FillSolidRect(0, 0, 4, 6, RGB(255, 0, 0));
    source.FillSolidRect(4, 0, 4, 6, RGB(0, 0, 255));
    CSplitMergeOutcome outcome;
    EXPECT_EQ(SplitMerge(source, outcome), source);
    // The cut falls at x = 4 and y = 3, giving four uniform quarters. Each colour joins across y =
    // 3, while red and blue together have a variance of about 16256 in two channels and stay
    // apart.
    EXPECT_EQ(outcome.nLeaves, 4);
    EXPECT_EQ(outcome.nRegions, 2);
}

TEST(SplitMerge, UnionsMergeOnlyBelowTheSumOfVariances)
{
    // Left quarters of 90 over 110 (or 95 over 105) beside a black right half, which splits the image.
    // 90 / 110 gives a union variance of 100 a channel, 300 in all, so they stay apart; 95 / 105 gives
    // 75 in all and merges.
    for (auto [lo, hi, nRegions] : {std::tuple{90u, 110u, 3}, {95u, 105u, 2}}) {
        // In a 4 x 4 image each quarter is exactly 2 x 2, so the four leaves are the filled
        // squares and two black ones, which merge. That makes three regions, or two when the left
        // pair joins.
        CRaster source = MakeUniform(4, 4, 0);
        source.FillSolidRect(0, 0, 2, 2, RGB(lo, lo, lo));
        source.FillSolidRect(0, 2, 2, 2, RGB(hi, hi, hi));
        CSplitMergeOutcome outcome;
        const CRaster result = SplitMerge(source, outcome);
        EXPECT_EQ(outcome.nLeaves, 4);
        EXPECT_EQ(outcome.nRegions, nRegions);
        const unsigned top = nRegions == 3 ? lo : 100, bottom = nRegions == 3 ? hi : 100;
        EXPECT_EQ(result.GetPixel(1, 1), RGB(top, top, top));
        EXPECT_EQ(result.GetPixel(0, 2), RGB(bottom, bottom, bottom));
        EXPECT_EQ(result.GetPixel(3, 0), 0u);
    }
}

TEST(SplitMerge, MatchesTheRulesExactly)
{
    std::mt19937 random(17);
    const std::pair<int, int> sizes[] = {{1, 1},  {2, 2},  {3, 1},   {1, 3},   {5, 4},
                                         {17, 9}, {9, 17}, {33, 20}, {64, 48}, {300, 260}};
    for (auto [w, h] : sizes)
        for (int nNoise : {20, 60, 256}) {
            // Patches of colour with noise, so that blocks split at several depths and merge across lines.
            CRaster source;
            source.Create(w, h);
            for (int x = 0; x < w; ++x)
                for (int y = 0; y < h; ++y) {
                    const int patch = (x / 7 + 3 * (y / 5)) % 4;
                    const auto channel = [&](int base) { return unsigned((base + int(random() % nNoise)) % 256); };
                    source.SetPixel(x, y, RGB(channel(patch * 60), channel(200 - patch * 40), channel(patch * 17)));
                }
            CSplitMergeOutcome outcome;
            const CRaster result = SplitMerge(source, outcome);
            CReferenceSplitMerge reference(source);
            const CRaster expected = reference.Run();
            ASSERT_EQ(result, expected) << w << "x" << h << " noise " << nNoise;
            ASSERT_EQ(outcome.nLeaves, int(reference.count.size()));
            int nRoots = 0;
            for (int p : reference.parent)
                nRoots += p == -1;
            ASSERT_EQ(outcome.nRegions, nRoots);
        }
}

// Two grey levels 29 to 31 apart in varying shares give blocks whose variance lies at or within a
// hair of the threshold, where the float rounding decides.
TEST(SplitMerge, MatchesTheRulesAtTheThreshold)
{
    std::mt19937 random(5);
    for (int nGap : {29, 30, 31})
        for (auto [w, h] : {std::pair{64, 64}, {90, 70}, {300, 257}}) {
            CRaster source;
            source.Create(w, h);
            for (int x = 0; x < w; ++x)
                for (int y = 0; y < h; ++y) {
                    // Each 16 x 16 tile gets a share of 40 to 58 percent. Two levels g apart have
                    // variance g * g * p * (1 - p), which for g = 30 is 225 at one half and 216 at
                    // 40 percent.
                    const unsigned nShare = 40 + unsigned((x / 16 + 5 * (y / 16)) % 7) * 3;
                    const unsigned v = random() % 100 < nShare ? 100u + unsigned(nGap) : 100u;
                    source.SetPixel(x, y, RGB(v, v, v));
                }
            CSplitMergeOutcome outcome;
            const CRaster result = SplitMerge(source, outcome);
            CReferenceSplitMerge reference(source);
            ASSERT_EQ(result, reference.Run()) << w << "x" << h << " gap " << nGap;
            ASSERT_EQ(outcome.nLeaves, int(reference.count.size()));
        }
}

// Blocks too large for exact float sums: two levels a channel, their gaps setting the whole image's
// mean variance from 225 to about 240, on both sides of where the float pass's rounding could
// reach and where it could not.
TEST(SplitMerge, MatchesTheRulesOnLargeBlocksNearTheThreshold)
{
    std::mt19937 random(9);
    const int w = 700, h = 650;
    for (auto [gR, gG, gB] : {std::tuple{30u, 30u, 30u}, {30u, 30u, 31u}, {30u, 31u, 31u}, {31u, 31u, 31u}}) {
        CRaster source;
        source.Create(w, h);
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y) {
                const unsigned nBits = random();
                source.SetPixel(x, y,
                                RGB(100 + (nBits & 1) * gR, 100 + (nBits >> 1 & 1) * gG, 100 + (nBits >> 2 & 1) * gB));
            }
        CSplitMergeOutcome outcome;
        const CRaster result = SplitMerge(source, outcome);
        CReferenceSplitMerge reference(source);
        ASSERT_EQ(result, reference.Run()) << gR << "," << gG << "," << gB;
        ASSERT_EQ(outcome.nLeaves, int(reference.count.size()));
    }
}

// A million pixels whose channels sit 15 (or, for one blue pixel in twenty, 16) from exact means: the
// true mean variance, 225.5, splits, but from 2^24 on the float sum of squares drops one from each 225
// it adds, and the float pass keeps the image one leaf.
TEST(SplitMerge, LargeBlockKeepsTheFloatPassRounding)
{
    // At 1024000 pixels the largest channel sum, blue's 16384000, still lies under 2^24, so the
    // float means are exact and only the squared deviations round.
    const int w = 1024, h = 1000;
    CRaster source;
    source.Create(w, h);
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y) {
            const int k = x * h + y; // the float pass's order
            // Each 40 pixels in order hold one pair of blues 0 and 32, with 1 and 31 elsewhere.
            // Both pairs average 16, so the mean stays exact while those two deviate by 16.
            const unsigned nOdd = k & 1, nBlue = k % 40 < 2 ? nOdd * 32 : 1 + nOdd * 30;
            source.SetPixel(x, y, RGB(nOdd * 30, (k >> 1 & 1) * 30, nBlue));
        }
    CSplitMergeOutcome outcome;
    const CRaster result = SplitMerge(source, outcome);
    EXPECT_EQ(result, MakeUniform(w, h, RGB(15, 15, 16)));
    // With the dropped units red and green come out near 224 and blue near 225.6, an average below
    // 225, so the image is not split.
    EXPECT_EQ(outcome.nLeaves, 1);
    CReferenceSplitMerge reference(source);
    EXPECT_EQ(result, reference.Run());
}

TEST(SplitMerge, TheRegionTableGrowsWithTheImage)
{
    const int n = 800; // 640000 single-pixel leaves, none of which merges
    CRaster board;
    board.Create(n, n);
    // Pixels that share a side always differ, and equal colours meet only at corners, where
    // nothing is compared, so no leaf finds a partner.
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            board.SetPixel(x, y, (x + y) % 2 ? RGB(255, 255, 255) : 0);
    CRaster result;
    result.Create(n, n);
    CRecordingProgress progress;
    const CCommandStatus status = RunSplitMerge(board, CCommandParams{}, result, progress);
    EXPECT_TRUE(status.bOk) << status.strMessage;
    EXPECT_EQ(result, board);

    // The command's status carries no counts, so the same board is run again directly to read the
    // leaves and regions.
    const CSplitMergeOutcome outcome = SplitAndMerge(board, result);
    EXPECT_FALSE(outcome.bCancelled);
    EXPECT_EQ(outcome.nLeaves, n * n);
    EXPECT_EQ(outcome.nRegions, n * n);
}

TEST(SplitMerge, CommandShowsItsTextAndRefusesWhatDoesNotFit)
{
    CRaster result;
    result.Create(10, 10);
    CRecordingProgress progress;
    EXPECT_TRUE(RunSplitMerge(MakeUniform(10, 10, RGB(1, 2, 3)), CCommandParams{}, result, progress).bOk);
    EXPECT_EQ(result, MakeUniform(10, 10, RGB(1, 2, 3)));
    const std::vector<std::string> texts = {"Calculation is going on.Please be patient it might take few seconds....."};
    EXPECT_EQ(progress.texts, texts);
    EXPECT_TRUE(progress.percents.empty());
    EXPECT_EQ(progress.nSteps, 0);

    const CRaster source = MakeUniform(10, 10, 0);
    // The need is computed from width and height; one byte less must be refused, with the size
    // named in the message.
    SetMemoryBudgetForTesting(SplitMergeWorkingBytes(10, 10) - 1);
    const CCommandStatus status = RunSplitMerge(source, CCommandParams{}, result, progress);
    // The budget applies beyond this call, so it is lifted before anything else runs.
    SetMemoryBudgetForTesting(std::nullopt);
    EXPECT_FALSE(status.bOk);
    EXPECT_EQ(status.strMessage, "Not enough memory to run split and merge on a 10 x 10 image.");
}

namespace {
// Both forms through the switch the commands read.
std::pair<CRaster, CSplitMergeOutcome> SplitMergeForm(const CRaster& source, bool bPlain)
{
    const CPlainCodeScope scope(bPlain);
    CSplitMergeOutcome outcome;
    CRaster result = SplitMerge(source, outcome);
    return {std::move(result), outcome};
}

// On several thread counts: the quarters of large blocks merge apart only where no split block on
// their edges merges across it.
void ExpectFormsAgree(const CRaster& source, const std::string& strWhat)
{
    const auto [plain, plainOutcome] = SplitMergeForm(source, true);
    for (const int nThreads : {1, 3, 8}) {
        const CThreadCountScope threads(nThreads);
        const auto [fast, fastOutcome] = SplitMergeForm(source, false);
        ASSERT_EQ(fast, plain) << strWhat << ", " << nThreads << " threads";
        EXPECT_EQ(fastOutcome.nLeaves, plainOutcome.nLeaves) << strWhat;
        EXPECT_EQ(fastOutcome.nRegions, plainOutcome.nRegions) << strWhat;
    }
}
} // namespace

// Odd sizes, where quarters differ by a pixel and tiles and the parallel blocks meet at uneven
// places, and the sizes around a tile (4096 pixels) and a parallel block (65536).
TEST(SplitMerge, FastAndPlainAgreeOnOddSizes)
{
    std::mt19937 random(31);
    const std::pair<int, int> sizes[] = {{1, 1},     {1, 7},     {7, 1},    {3, 3},    {63, 65},
                                         {64, 64},   {65, 63},   {257, 3},  {3, 257},  {255, 257},
                                         {256, 256}, {513, 129}, {1000, 1}, {1, 1000}, {777, 555}};
    for (auto [w, h] : sizes)
        for (int nNoise : {8, 40, 256}) {
            CRaster source;
            source.Create(w, h);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const int patch = (x / 13 + 3 * (y / 11)) % 5;
                    const auto channel = [&](int base) { return unsigned((base + int(random() % nNoise)) % 256); };
                    source.SetPixel(x, y, RGB(channel(patch * 50), channel(220 - patch * 40), channel(patch * 23)));
                }
            ExpectFormsAgree(source, std::to_string(w) + "x" + std::to_string(h) + " noise " + std::to_string(nNoise));
        }
}

TEST(SplitMerge, FastAndPlainAgreeOnThePhotos)
{
    const auto photos = LoadPhotos();
    if (photos.empty())
        GTEST_SKIP() << "the photos are not there";
    for (const auto& [name, photo] : photos)
        ExpectFormsAgree(photo, name);
}

// A large block quiet enough to be one leaf although some of its tiles, each holding a small
// checkerboard, split into many: the leaf takes over their pixels and the leaf count drops theirs.
TEST(SplitMerge, FastAndPlainAgreeWhereALargeLeafCoversSplitTiles)
{
    struct CCase {
        int nWidth, nHeight;
        int nPatches; // 6 x 6 checkerboards spread over the image
    };
    const CCase cases[] = {{128, 128, 1}, {130, 127, 3}, {600, 600, 9}, {4, 3000, 2}, {3000, 4, 2}};
    for (const CCase& c : cases) {
        CRaster source = MakeUniform(c.nWidth, c.nHeight, RGB(90, 120, 150));
        for (int k = 0; k < c.nPatches; ++k) {
            const int x0 = (k * 7919) % std::max(1, c.nWidth - 6), y0 = (k * 104729) % std::max(1, c.nHeight - 6);
            for (int y = y0; y < std::min(c.nHeight, y0 + 6); ++y)
                for (int x = x0; x < std::min(c.nWidth, x0 + 6); ++x)
                    source.SetPixel(x, y, (x + y) % 2 ? RGB(250, 250, 250) : RGB(10, 10, 10));
        }
        const std::string strWhat = std::to_string(c.nWidth) + "x" + std::to_string(c.nHeight);
        CSplitMergeOutcome outcome;
        SplitMerge(source, outcome);
        EXPECT_LT(outcome.nLeaves, 100) << strWhat << ": the large leaf is not there";
        ExpectFormsAgree(source, strWhat);
    }
}
