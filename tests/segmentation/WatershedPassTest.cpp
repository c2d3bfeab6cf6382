// The merge levels, whole channel passes and the command, compared exactly with the plain versions.
#include "dib/Dib.h"
#include "dib/Myfile.h"
#include "platform/File.h"
#include "platform/MemoryBudget.h"
#include "platform/Parallel.h"
#include "platform/PlainCode.h"
#include "segmentation/Watershed.h"
#include "segmentation/WatershedPlain.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {
// Smooth shading, a few flat shapes with sharp edges and some noise, so that a pass has many small
// basins that merge over the levels, and some that never do.
CRaster PhotoLike(int w, int h, unsigned nSeed)
{
    std::mt19937 random(nSeed);
    CRaster raster;
    raster.Create(w, h);
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y) {
            const double u = double(x) / w, v = double(y) / h;
            int r = int(120 + 90 * std::sin(5.0 * u + 2.0 * v)), g = int(110 + 80 * std::cos(4.0 * v - 3.0 * u));
            int b = int(60 + 150 * u * v);
            if ((u - 0.4) * (u - 0.4) + (v - 0.6) * (v - 0.6) < 0.05)
                r = 230, g = 40, b = 30;
            if ((x / 13 + y / 11) % 4 == 0)
                g /= 2;
            const int noise = int(random() % 9) - 4;
            const auto clamp = [](int c) { return unsigned(std::clamp(c, 0, 255)); };
            raster.SetPixel(x, y, RGB(clamp(r + noise), clamp(g + 2 * noise), clamp(b - noise)));
        }
    return raster;
}

CIntPlane ChannelPlane(const CRaster& raster, int c)
{
    CIntPlane S;
    S.Create(raster.Width(), raster.Height());
    for (int x = 0; x < raster.Width(); ++x)
        for (int y = 0; y < raster.Height(); ++y)
            S(x, y) = std::int32_t((raster.GetPixel(x, y) >> (8 * c)) & 0xFF);
    return S;
}

// Labels 1..nLabels on the cells, in blocks of nBlock x nBlock (1: every cell on its own), with
// every cell counted in its region as the labelling would count it.
void RandomRegions(CIntPlane& L, CWatershedTables& tables, CPlainTables& reference, int nLabels, int nBlock,
                   std::mt19937& random)
{
    const int w = L.Width(), h = L.Height();
    std::uniform_int_distribution<int> label(1, nLabels);
    std::vector<int> blockLabels(std::size_t((w / nBlock + 1) * (h / nBlock + 1)));
    for (int& nLabel : blockLabels)
        nLabel = label(random);
    tables.Create(nLabels);
    reference.count.assign(std::size_t(nLabels) + 1, 0);
    reference.parent.assign(std::size_t(nLabels) + 1, 0);
    reference.sum.assign(std::size_t(nLabels) + 1, 0.0f);
    reference.boundaries.assign(BoundarySlotCount(nLabels), CBoundaryRecord{});
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y) {
            const int nLabel = blockLabels[std::size_t((x / nBlock) * (h / nBlock + 1) + y / nBlock)];
            L(x, y) = nLabel;
            const int nValue = int(random() % 1021);
            tables.AddPixel(nLabel, nValue);
            ++reference.count[std::size_t(nLabel)];
            reference.parent[std::size_t(nLabel)] = -1;
            reference.sum[std::size_t(nLabel)] += float(nValue);
        }
}

void ExpectSameTables(CWatershedTables& tables, const CPlainTables& reference)
{
    ASSERT_EQ(tables.BoundarySlots(), reference.boundaries.size());
    for (std::size_t nSlot = 0; nSlot < reference.boundaries.size(); ++nSlot) {
        const CBoundaryRecord &fast = tables.Boundary(nSlot), &plain = reference.boundaries[nSlot];
        ASSERT_TRUE(fast.nLarger == plain.nLarger && fast.nSmaller == plain.nSmaller && fast.nCount == plain.nCount &&
                    fast.fGradientSum == plain.fGradientSum)
            << "slot " << nSlot;
    }
    for (std::int32_t nLabel = 0; nLabel < std::int32_t(reference.count.size()); ++nLabel) {
        ASSERT_EQ(tables.FindRootRegion(nLabel), reference.FindRootRegion(nLabel)) << nLabel;
        ASSERT_EQ(tables.Count(nLabel), reference.count[std::size_t(nLabel)]) << nLabel;
        ASSERT_EQ(tables.Sum(nLabel), reference.sum[std::size_t(nLabel)]) << nLabel;
    }
}

// Ten levels on random regions, compared with the plain version after each. Blocks give boundaries
// long enough to merge; single cells with many labels fill the boundary table, so that pairs are
// dropped past its last slot.
void CheckMergeLevels(EBoundaryCounting counting)
{
    struct Case {
        int w, h, nLabels, nBlock;
    } cases[] = {{2, 2, 3, 1},
                 {3, 1, 2, 1},
                 {1, 3, 2, 1},
                 {5, 4, 4, 2},
                 {17, 9, 6, 3},
                 {40, 31, 30, 4},
                 {64, 48, 40, 6},
                 {40, 60, 300, 1},
                 {90, 70, 200, 1},
                 {90, 70, 200, 3},
                 // Boundaries across several bands of 64 columns of pairs.
                 {203, 37, 400, 5},
                 {150, 30, 300, 1}};
    std::mt19937 random(23);
    for (const Case& c : cases) {
        CIntPlane L, refL;
        L.Create(c.w, c.h);
        CWatershedTables tables;
        tables.SetBoundaryCounting(counting);
        CPlainTables reference;
        RandomRegions(L, tables, reference, c.nLabels, c.nBlock, random);
        refL = L;
        CFloatPlane G;
        G.Create(c.w, c.h);
        for (int k = 1; k <= 10; ++k) {
            // Gradients around the level's threshold, so that some boundaries pass and some stay.
            std::uniform_real_distribution<float> gradient(0.0f, 2.0f * float(k));
            for (std::size_t i = 0; i < G.Size(); ++i)
                G.data()[i] = std::floor(gradient(random) * 4.0f) / 4.0f;
            const float t = k * 10.0f / 10;
            MergeRegionsAtLevel(L, G, t, tables);
            PlainMerge(refL, G, t, reference);
            ASSERT_EQ(L, refL) << c.w << "x" << c.h << " level " << k;
            ExpectSameTables(tables, reference);
        }
        // The premises: regions merged, and the table filled up where the labels are many.
        int nRoots = 0;
        for (std::int32_t nLabel = 1; nLabel <= c.nLabels; ++nLabel)
            nRoots += reference.count[std::size_t(nLabel)] > 0 && reference.FindRootRegion(nLabel) == nLabel;
        if (c.nBlock > 1 && c.w * c.h >= 500) {
            EXPECT_LT(nRoots, c.nLabels / 2) << c.w << "x" << c.h;
        }
        if (c.nBlock == 1 && c.nLabels >= 200) {
            EXPECT_GT(reference.boundaries.back().nCount, 0) << c.w << "x" << c.h;
        }
    }
}
} // namespace

TEST(WatershedPass, MergeLevelsMatchTheRules)
{
    CheckMergeLevels(EBoundaryCounting::kListedPairs);
    // Without memory to keep the boundary pairs, every level scans the whole plane.
    CheckMergeLevels(EBoundaryCounting::kScanEachLevel);
    CheckMergeLevels(EBoundaryCounting::kScanInBands);
}

TEST(WatershedPass, ChannelPassesMatchTheRules)
{
    const std::pair<int, int> sizes[] = {{2, 2},  {3, 2},  {2, 3},   {3, 3},   {5, 4},    {4, 5},
                                         {17, 9}, {9, 17}, {31, 24}, {64, 48}, {101, 77}, {37, 230}};
    unsigned nSeed = 0;
    for (auto [w, h] : sizes) {
        const CRaster source = PhotoLike(w, h, ++nSeed);
        for (int c = 0; c < 3; ++c) {
            const CIntPlane S = ChannelPlane(source, c);
            CIntPlane M, L, refM, refL;
            CFloatPlane G, refG;
            M.Create(w, h), L.Create(w, h), G.Create(w, h);
            refM.Create(w, h), refL.Create(w, h), refG.Create(w, h);
            CWatershedTables tables;
            SegmentChannel(S, M, G, L, tables);
            WriteRegionMeans(L, M, tables);
            CPlainTables reference;
            PlainChannelPass(S, refM, refG, refL, reference);
            ASSERT_EQ(L, refL) << w << "x" << h << " channel " << c;
            ASSERT_EQ(M, refM) << w << "x" << h << " channel " << c;
        }
    }
}

// The command with UsePlainCode() and without: the same pictures and the same stage texts, on odd
// sizes and on photographs, cropped to keep the plain runs short.
TEST(WatershedPass, CommandMatchesItsPlainVersion)
{
    std::vector<CRaster> sources;
    for (auto [w, h] : {std::pair{2, 2}, {2, 9}, {9, 2}, {3, 3}, {6, 5}, {48, 33}, {130, 96}, {257, 3}, {3, 257}})
        sources.push_back(PhotoLike(w, h, unsigned(w * 31 + h)));
    for (const char* pszName : {"astronaut.bmp", "coins-grey8.bmp", "chelsea.bmp"}) {
        const CRaster photo = ReadPhoto(pszName);
        if (photo.Width() == 0)
            continue; // the photographs are absent
        CRaster crop;
        crop.Create(std::min(photo.Width(), 301), std::min(photo.Height(), 203));
        for (int y = 0; y < crop.Height(); ++y)
            for (int x = 0; x < crop.Width(); ++x)
                crop.SetPixel(x, y, photo.GetPixel(x, y));
        sources.push_back(crop);
    }
    for (const CRaster& source : sources) {
        const auto run = [&](bool bPlain) {
            const CPlainCodeScope plain(bPlain);
            CRaster result;
            result.Create(source.Width(), source.Height());
            CRecordingProgress progress;
            EXPECT_TRUE(Watershed(source, result, progress));
            return std::pair{result, progress.texts};
        };
        const auto fast = run(false), plain = run(true);
        ASSERT_EQ(fast.first, plain.first) << source.Width() << "x" << source.Height();
        ASSERT_EQ(fast.second, plain.second) << source.Width() << "x" << source.Height();
    }
}

// The merging records that Collect lists, on any thread count, are the table's records of more than
// 5 pairs in slot order, with the table written the plain way. Many labels on single cells fill the
// table, so that runs of slots reach across labels; some labels go to roots between levels.
TEST(WatershedPass, MergingRecordsComeInTheTablesSlotOrder)
{
    struct Case {
        int w, h, nLabels, nBlock;
    } cases[] = {{90, 70, 40, 1}, {150, 30, 60, 1}, {203, 37, 400, 5}, {301, 67, 120, 1}};
    std::mt19937 random(41);
    for (const Case& c : cases)
        for (const int nThreads : {1, 2, 3, 7}) {
            const CThreadCountScope scope(nThreads);
            CIntPlane L;
            L.Create(c.w, c.h);
            CWatershedTables tables;
            CPlainTables reference;
            RandomRegions(L, tables, reference, c.nLabels, c.nBlock, random);
            CFloatPlane G;
            G.Create(c.w, c.h);
            std::vector<std::int32_t> roots(std::size_t(c.nLabels) + 1);
            for (std::int32_t nLabel = 0; nLabel <= c.nLabels; ++nLabel)
                roots[std::size_t(nLabel)] = nLabel;
            const std::size_t nSlots = BoundarySlotCount(c.nLabels);
            CBoundaryPairs pairs;
            for (int k = 1; k <= 3; ++k) {
                for (std::size_t i = 0; i < G.Size(); ++i)
                    G.data()[i] = float(random() % 64) / 4.0f;
                CList<CBoundaryRecord> merging;
                pairs.Collect(L, G, roots, nSlots, merging);
                std::vector<CBoundaryRecord> table(nSlots + 1);
                pairs.WriteTable(table.data(), nSlots);
                std::size_t n = 0;
                for (std::size_t nSlot = 0; nSlot < nSlots; ++nSlot) {
                    const CBoundaryRecord& record = table[nSlot];
                    if (record.nCount <= kShortestMergingBoundary)
                        continue;
                    ASSERT_LT(n, merging.size());
                    ASSERT_TRUE(merging[n].nLarger == record.nLarger && merging[n].nSmaller == record.nSmaller &&
                                merging[n].nCount == record.nCount && merging[n].fGradientSum == record.fGradientSum)
                        << c.w << "x" << c.h << " on " << nThreads << " threads, level " << k << ", slot " << nSlot;
                    ++n;
                }
                ASSERT_EQ(n, merging.size());
                EXPECT_GT(n, 0u) << c.w << "x" << c.h; // the premise: records that merge
                // Every third label goes to the one below it for the next level.
                for (std::int32_t nLabel = 3; nLabel <= c.nLabels; nLabel += 3)
                    roots[std::size_t(nLabel)] = nLabel - 1;
                for (std::size_t i = 0; i < L.Size(); ++i)
                    L.data()[i] = roots[std::size_t(L.data()[i])];
            }
        }
}
