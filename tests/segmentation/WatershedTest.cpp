/*
 * Checks the watershed's steps one by one, then the whole command on small pictures. Labelling and
 * diffusion run on random planes and must equal the plain versions cell for cell, while merging,
 * the boundary table and the joining of regions are held against results worked out by hand. The
 * command's tests look at its pixels, stage texts and refusals. Fixed seeds make the runs
 * repeatable. The memory budget outlives a single call, so a test that lowers it puts it back
 * right after the call, before an assertion can end the test.
 */
#include "segmentation/Watershed.h"
#include "platform/MemoryBudget.h"
#include "segmentation/PlaneOps.h"
#include "segmentation/SegmentationCommands.h"
#include "segmentation/WatershedPlain.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {
std::vector<std::pair<int, int>> SmallSizes()
{
    return {{2, 2}, {3, 2}, {2, 3}, {3, 3}, {4, 4}, {5, 4}, {4, 5}, {17, 9}, {9, 17}, {31, 24}};
}

// Both nLow and nHigh can occur. The generator is the caller's and moves on by the cells filled,
// so adding or reordering calls changes the planes that follow.
CIntPlane RandomIntPlane(int w, int h, std::mt19937& random, int nLow, int nHigh)
{
    CIntPlane plane;
    plane.Create(w, h);
    std::uniform_int_distribution<int> value(nLow, nHigh);
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y)
            plane(x, y) = value(random);
    return plane;
}

// The result raster gets the source's size before the command runs. A failed status is recorded
// with its message but doesn't stop the test, so callers still get a raster to compare.
CRaster RunWatershedOn(const CRaster& source, CRecordingProgress& progress)
{
    CRaster result;
    result.Create(source.Width(), source.Height());
    const CCommandStatus status = RunWatershed(source, CCommandParams{}, result, progress);
    EXPECT_TRUE(status.bOk) << status.strMessage;
    return result;
}
} // namespace

TEST(Watershed, LabellingMatchesTheRulesIncludingPlateaus)
{
    std::mt19937 random(5);
    auto sizes = SmallSizes();
    sizes.push_back({200, 3});
    sizes.push_back({3, 200});
    sizes.push_back({530, 700}); // two bands of columns, with descents from one into the other
    // Its flat gradients (one level) send every descent to the ring, a region whose sum passes 2^24
    // and is added again in order. The last run has memory only for the planes and the tables.
    for (std::size_t nSize = 0; nSize <= sizes.size(); ++nSize)
        for (int nLevels : {1, 3, 1000}) {
            // The loop goes one step past the list: that extra step takes the last size, 530 x
            // 700, again, this time under the tight budget.
            const bool bTight = nSize == sizes.size();
            const auto [w, h] = sizes[bTight ? nSize - 1 : nSize];
            CFloatPlane G;
            G.Create(w, h);
            // Quarter steps are exact in a float, so equal levels are truly equal and form
            // plateaus: 3 levels give 0, 0.25 and 0.5, and 1 level gives a plane of zeros.
            std::uniform_int_distribution<int> level(0, nLevels - 1);
            for (int x = 0; x < w; ++x)
                for (int y = 0; y < h; ++y)
                    G(x, y) = float(level(random)) * 0.25f;
            // At 530 x 700 some 371,000 cells averaging 127.5 add up to about 47 million, well
            // over 2^24 = 16,777,216. Past that a float can't hold every whole number, so the sums
            // agree only if the pixels are added in the same order.
            const CIntPlane M = RandomIntPlane(w, h, random, 0, 255);
            CIntPlane L, refL;
            L.Create(w, h);
            refL.Create(w, h);
            CWatershedTables tables;
            if (bTight)
                SetMemoryBudgetForTesting(*WatershedWorkingBytes(w, h));
            LabelCatchmentBasins(M, G, L, tables);
            // The budget is restored before the plain version runs and before the first ASSERT,
            // which would otherwise leave the small budget to later tests.
            SetMemoryBudgetForTesting(std::nullopt);
            CPlainTables reference;
            PlainLabels(M, G, refL, reference);
            ASSERT_EQ(L, refL) << w << "x" << h << " levels " << nLevels;
            // The reference has an entry for label 0 too, so its highest label is one less than
            // its size. The ASSERT on that label also keeps the loop below inside both tables.
            const int nCounter = int(reference.count.size()) - 1;
            ASSERT_EQ(tables.HighestLabel(), nCounter);
            ASSERT_EQ(tables.BoundarySlots(), BoundarySlotCount(nCounter));
            for (int nLabel = 0; nLabel <= nCounter; ++nLabel) {
                EXPECT_EQ(tables.Count(nLabel), reference.count[nLabel]);
                EXPECT_EQ(tables.Sum(nLabel), reference.sum[nLabel]);
                EXPECT_EQ(tables.Parent(nLabel), reference.parent[nLabel]);
                // A label that holds pixels starts as its own root, marked -1; one without pixels
                // keeps 0.
                EXPECT_EQ(tables.Parent(nLabel), tables.Count(nLabel) > 0 ? -1 : 0);
            }
        }
}

TEST(Watershed, DiffusionMatchesTheRules)
{
    std::mt19937 random(11);
    auto sizes = SmallSizes();
    sizes.insert(sizes.end(), {{6, 6}, {7, 5}, {5, 7}, {64, 48}, {3, 130}, {130, 3}});
    // Several bands of 128 columns, the last one 1, 5 or 128 wide, or a band's halo past the plane.
    sizes.insert(sizes.end(), {{129, 7}, {133, 6}, {133, 3}, {256, 5}, {261, 9}});
    for (auto [w, h] : sizes)
        for (int nLabels : {1, 2, 4}) {
            const CIntPlane S = RandomIntPlane(w, h, random, 0, 255);
            // Labels are strewn cell by cell: with 1 label the neighbours all share the region,
            // with 4 only about a quarter do, which leaves many cells with few or none that count.
            const CIntPlane L = RandomIntPlane(w, h, random, 1, nLabels);
            // Row 0 and column 0 can go negative (2 S - M where no neighbour counts).
            CIntPlane M = RandomIntPlane(w, h, random, -1020, 1020), refM = M;
            // Working space that only the plain version asks for; it isn't compared. Both versions
            // change M in place, which is why refM is copied beforehand.
            CFloatPlane refG;
            refG.Create(w, h);
            DiffuseWithinRegions(S, M, L);
            PlainDiffuse(S, refM, L, refG);
            ASSERT_EQ(M, refM) << w << "x" << h << " labels " << nLabels;
        }
}

TEST(Watershed, UniformImageIsOneRegionInItsColourInsideABlackRing)
{
    for (auto [w, h] : {std::pair{5, 5}, {8, 6}, {13, 7}, {6, 20}}) {
        CIntPlane S, M, L;
        CFloatPlane G;
        S.Create(w, h), M.Create(w, h), L.Create(w, h), G.Create(w, h);
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y)
                S(x, y) = 40;
        SmoothPlane(S, M);
        GradientMagnitude(M, G);
        CWatershedTables tables;
        LabelCatchmentBasins(M, G, L, tables);
        // The flat inner area must be a single basin with label 2, and no higher label may be
        // given out. In the 5 x 5 case that is the 3 x 3 block in the middle.
        EXPECT_EQ(tables.HighestLabel(), 2);
        EXPECT_EQ(L(w - 3, h - 3), 2);
        for (int x = 1; x <= w - 2; ++x)
            for (int y = 1; y <= h - 2; ++y)
                EXPECT_EQ(L(x, y), 2);

        CRecordingProgress progress;
        const CRaster result = RunWatershedOn(MakeUniform(w, h, RGB(10, 120, 250)), progress);
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y) {
                const bool bBorder = x == 0 || y == 0 || x == w - 1 || y == h - 1;
                EXPECT_EQ(result.GetPixel(x, y), bBorder ? RGB(0, 0, 0) : RGB(10, 120, 250)) << x << "," << y;
            }
    }
}

// The rule has two strict limits. Height 6 gives 5 pairs, one too few even with gradient 0; height
// 7 gives 6, where g = 0.5 has the mean 3.0 / 6 = 0.5 and merges below level 1, but g = 1 doesn't.
TEST(Watershed, BoundariesMergeWithMoreThan5PairsAndAMeanBelowTheLevel)
{
    // Columns of labels 1 | 2 | 3: h - 1 pairs between 2 and 3, all with gradient g; the pairs with
    // label 1 are too steep to merge.
    struct Case {
        int h;
        float g;
        float t;
        bool bMerged;
    } cases[] = {
        {6, 0.0f, 10.0f, false},                         // 5 pairs never merge
        {7, 0.0f, 10.0f, true},  {7, 1.0f, 1.0f, false}, // a mean equal to the level stays
        {7, 0.5f, 1.0f, true},   {7, 10.0f, 10.0f, false},
    };
    for (const Case& c : cases) {
        CIntPlane L;
        CFloatPlane G;
        L.Create(3, c.h), G.Create(3, c.h);
        for (int y = 0; y < c.h; ++y) {
            L(0, y) = 1, L(1, y) = 2, L(2, y) = 3;
            // Column 1 is steep as well, yet the mean between labels 2 and 3 is expected to be g,
            // so its 1000 must not enter that boundary.
            G(0, y) = 1000.0f, G(1, y) = 1000.0f, G(2, y) = c.g;
        }
        CWatershedTables tables;
        tables.Create(3);
        // One pixel each, so a merge shows up as count 2 and sum 10 + 30 = 40 under the smaller
        // label, 2. Label 1 gets none.
        tables.AddPixel(2, 10);
        tables.AddPixel(3, 30);
        MergeRegionsAtLevel(L, G, c.t, tables);
        // A label's slots start at five times its number: 15 for the pair 3 and 2, 10 for the pair
        // 2 and 1. The records must still be readable after the merge.
        EXPECT_EQ(tables.Boundary(15).nCount, c.h - 1);
        EXPECT_EQ(tables.Boundary(10).nCount, c.h - 1);
        EXPECT_EQ(L(2, 0), c.bMerged ? 2 : 3) << c.h << " " << c.g << " " << c.t;
        EXPECT_EQ(L(1, 0), 2);
        EXPECT_EQ(L(0, 0), 1);
        EXPECT_EQ(tables.Count(2), c.bMerged ? 2 : 1);
        EXPECT_EQ(tables.Sum(2), c.bMerged ? 40.0f : 10.0f);
    }
}

TEST(Watershed, BoundaryProbingDropsPairsPastTheLastSlot)
{
    CWatershedTables tables;
    tables.Create(400); // 3000 slots; label 400 starts at slot 2000
    // These fill slots 2000 to 2399 in the order of b, so the pair with label 7 lies in slot 2007.
    for (int b = 0; b < 400; ++b)
        tables.AddBoundaryPair(b, 400, 1.0f);
    // Label 399 starts at 1995. Its first 5 pairs fit before slot 2000; the other 394 have to step
    // over label 400's run and take 2400 to 2793.
    for (int b = 0; b < 399; ++b)
        tables.AddBoundaryPair(399, b, 1.0f);
    // Label 398 starts at 1990 and finds 5 free slots, then none until 2794. The 206 slots from
    // there to 2999 take the pairs up to b = 210, and those from 211 on are dropped.
    for (int b = 0; b < 398; ++b)
        tables.AddBoundaryPair(398, b, 1.0f);
    // The same pair with its labels swapped must find the record already there, giving count 2 and
    // gradient sum 1 + 2.5 = 3.5 rather than a new slot.
    tables.AddBoundaryPair(400, 7, 2.5f);

    EXPECT_EQ(tables.Boundary(2007).nCount, 2);
    EXPECT_EQ(tables.Boundary(2007).fGradientSum, 3.5f);
    EXPECT_EQ(tables.Boundary(1995).nLarger, 399);
    EXPECT_EQ(tables.Boundary(1990).nLarger, 398);
    EXPECT_EQ(tables.Boundary(2999).nLarger, 398);
    EXPECT_EQ(tables.Boundary(2999).nSmaller, 210);
    int nStored = 0;
    for (std::size_t slot = 0; slot < tables.BoundarySlots(); ++slot) {
        const CBoundaryRecord& record = tables.Boundary(slot);
        nStored += record.nCount > 0;
        EXPECT_FALSE(record.nLarger == 398 && record.nSmaller > 210);
    }
    // Slots 1990 to 2999 are filled without a gap, 1010 records in all.
    EXPECT_EQ(nStored, 3000 - 1990);
}

// Labels 2 to 5 start with the sums 20, 30, 40 and 50. Joining 5, 4 and 3 gives 120 under root 3,
// and the repeated call must not add anything twice. Joining 2 with 5 has to go through 5's root,
// which brings all 140 under 2.
TEST(Watershed, UniteKeepsTheSmallerRootWithTheSums)
{
    CWatershedTables tables;
    tables.Create(5);
    for (int nLabel = 2; nLabel <= 5; ++nLabel)
        tables.AddPixel(nLabel, nLabel * 10);
    tables.UniteRegions(5, 4);
    tables.UniteRegions(4, 3);
    tables.UniteRegions(5, 3); // already one region
    EXPECT_EQ(tables.FindRootRegion(5), 3);
    EXPECT_EQ(tables.Count(3), 3);
    EXPECT_EQ(tables.Sum(3), 120.0f);
    tables.UniteRegions(2, 5);
    EXPECT_EQ(tables.FindRootRegion(5), 2);
    EXPECT_EQ(tables.FindRootRegion(4), 2);
    EXPECT_EQ(tables.Count(2), 4);
    EXPECT_EQ(tables.Sum(2), 140.0f);
    EXPECT_EQ(tables.Parent(2), -1);
    tables.FindAllRoots();
    // The scratch list holds the root of each label by index; 0 and 1, which have no pixels, stand
    // for themselves. The parents of 3 to 5 then point straight at 2, with no chain left.
    EXPECT_EQ(tables.Scratch(), (std::vector<std::int32_t>{0, 1, 2, 2, 2, 2}));
    for (int nLabel = 3; nLabel <= 5; ++nLabel)
        EXPECT_EQ(tables.Parent(nLabel), 2);
}

TEST(Watershed, ChannelsAreSegmentedApartAndTheRingStaysBlack)
{
    // Red in two flat halves, green flat, blue noise: each channel comes out as it does in a grey
    // image of that channel alone.
    const int w = 24, h = 16;
    std::mt19937 random(3);
    CRaster source, greyRed, greyBlue;
    source.Create(w, h), greyRed.Create(w, h), greyBlue.Create(w, h);
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y) {
            const unsigned r = x < w / 2 ? 40 : 200, b = random() % 256;
            source.SetPixel(x, y, RGB(r, 90, b));
            greyRed.SetPixel(x, y, RGB(r, r, r));
            greyBlue.SetPixel(x, y, RGB(b, b, b));
        }
    CRecordingProgress progress;
    const CRaster result = RunWatershedOn(source, progress);
    CRecordingProgress ignored;
    const CRaster red = RunWatershedOn(greyRed, ignored), blue = RunWatershedOn(greyBlue, ignored);
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y) {
            const bool bBorder = x == 0 || y == 0 || x == w - 1 || y == h - 1;
            const COLORREF expected =
                bBorder ? 0 : RGB(GetRValue(red.GetPixel(x, y)), 90, GetBValue(blue.GetPixel(x, y)));
            EXPECT_EQ(result.GetPixel(x, y), expected) << x << "," << y;
            // A grey source feeds the same values to each channel, so its red and blue results
            // must agree.
            EXPECT_EQ(GetRValue(red.GetPixel(x, y)), GetBValue(red.GetPixel(x, y)));
        }
    // One pixel well inside each half: the dark side must stay darker, so the step from 40 to 200
    // has not been merged away.
    EXPECT_LT(GetRValue(result.GetPixel(3, 5)), GetRValue(result.GetPixel(w - 4, 5)));

    // Compared character by character, including the double space in the blue text and the
    // differing numbers of dots.
    const std::vector<std::string> texts = {
        "Calculation for red pixels going on.....",
        "Calculation for green pixels going on.....",
        "Calculation  for blue pixels going on........",
        "Preparation for displaying the results going on........",
    };
    EXPECT_EQ(progress.texts, texts);
    EXPECT_TRUE(progress.percents.empty());
}

TEST(Watershed, RefusesImagesUnder2PixelsAndImagesThatDoNotFit)
{
    for (auto [w, h] : {std::pair{1, 1}, {1, 6}, {6, 1}}) {
        CRaster result;
        result.Create(w, h);
        CRecordingProgress progress;
        const CCommandStatus status = RunWatershed(MakeUniform(w, h, 0), CCommandParams{}, result, progress);
        EXPECT_FALSE(status.bOk);
        EXPECT_EQ(status.strMessage, "The image is too small for the watershed (" + std::to_string(w) + " x " +
                                         std::to_string(h) + " pixels): it needs an image at least 2 x 2 pixels.");
        // The refusal has to come before the first stage is announced.
        EXPECT_TRUE(progress.texts.empty());
    }
    CRecordingProgress progress;
    // The smallest sizes are accepted, but 2 columns leave no inner pixel, so the whole picture is
    // ring and comes out black.
    const CRaster tiny = RunWatershedOn(MakeUniform(2, 3, RGB(5, 5, 5)), progress);
    EXPECT_EQ(tiny, MakeUniform(2, 3, 0));

    CRaster result;
    result.Create(100, 80);
    const CRaster source = MakeUniform(100, 80, 0);
    // One byte less than the command needs must already be refused. Source and result are created
    // beforehand, so the lowered budget meets only the command.
    SetMemoryBudgetForTesting(*WatershedWorkingBytes(100, 80) - 1);
    const CCommandStatus status = RunWatershed(source, CCommandParams{}, result, progress);
    SetMemoryBudgetForTesting(std::nullopt);
    EXPECT_FALSE(status.bOk);
    EXPECT_EQ(status.strMessage, "Not enough memory to run the watershed on a 100 x 80 image.");
    EXPECT_GT(*WatershedWorkingBytes(100, 80), 100u * 80u * (3 * 4 + 1)); // at least the planes
}

TEST(Watershed, MeanOfARegionWhoseSumPasses2To31)
{
    CWatershedTables tables;
    tables.Create(2);
    // 9,000,000 x 255 is 2,295,000,000, above 2^31 = 2,147,483,648. Floats that large lie 256
    // apart, so adding 255 rounds up and the mean may come out slightly over 255; hence the range
    // 255 to 256 below.
    const int nPixels = 9000000; // 255 each: the float sum ends above 2^31
    for (int i = 0; i < nPixels; ++i)
        tables.AddPixel(2, 255);
    ASSERT_GT(tables.Sum(2), 2147483648.0f);
    CIntPlane L, M;
    L.Create(3, 3), M.Create(3, 3);
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 3; ++y)
            L(x, y) = x == 1 && y == 1 ? 2 : 1;
    WriteRegionMeans(L, M, tables);
    // The sum is converted through 64 bits because it doesn't fit in an int32; the division then
    // cuts off the fraction.
    EXPECT_EQ(M(1, 1), std::int32_t(std::int64_t(tables.Sum(2)) / nPixels));
    EXPECT_GE(M(1, 1), 255);
    EXPECT_LE(M(1, 1), 256);
    // Its count is 0, so the mean must be given as 0 without dividing.
    EXPECT_EQ(M(0, 0), 0); // label 1 holds no inner pixel
}
