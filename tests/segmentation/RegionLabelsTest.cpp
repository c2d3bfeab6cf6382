// The label planes of the segmentations: the regions the picture is painted from, numbered in scan
// order with the frame 0, the same from the fast and the plain forms and at every thread count, and
// the picture unchanged by asking for them.
#include "SegmentationPhotos.h"
#include "platform/Parallel.h"
#include "platform/PlainCode.h"
#include "segmentation/RegionGrow.h"
#include "segmentation/RegionLabels.h"
#include "segmentation/SplitMerge.h"
#include "segmentation/Watershed.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace {
enum class ESegmentation { Watershed, RegionGrow, SplitMerge };

struct CLabelledRun {
    CRaster picture;
    CRegionLabelPlane labels;
};

// The seed for region growing: the middle of the picture.
CLabelledRun RunLabelled(ESegmentation eKind, const CRaster& source, bool bPlain, int nThreads = 0,
                         bool bLabels = true)
{
    const CPlainCodeScope plain(bPlain);
    const CThreadCountScope threads(nThreads);
    CLabelledRun run;
    run.picture.Create(source.Width(), source.Height());
    CRegionLabelPlane* pLabels = bLabels ? &run.labels : nullptr;
    CNullProgress progress;
    switch (eKind) {
    case ESegmentation::Watershed:
        Watershed(source, run.picture, progress, pLabels);
        break;
    case ESegmentation::RegionGrow:
        RegionGrow(source, source.Width() / 2, source.Height() / 2, run.picture, progress, pLabels);
        break;
    case ESegmentation::SplitMerge:
        SplitAndMerge(source, run.picture, progress, pLabels);
        break;
    }
    return run;
}

const char* NameOf(ESegmentation eKind)
{
    return eKind == ESegmentation::Watershed ? "watershed" : eKind == ESegmentation::RegionGrow ? "region grow" : "split and merge";
}

CRaster Noise(int w, int h, unsigned nSeed, int nLevels)
{
    std::mt19937 random(nSeed);
    CRaster raster;
    raster.Create(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Smooth ramps with noise: regions of many sizes.
            const auto channel = [&](int base) { return unsigned((base + int(random() % unsigned(nLevels))) & 0xFF); };
            raster.SetPixel(x, y, RGB(channel(x * 7 / 3), channel(y * 5), channel((x + y) * 3)));
        }
    return raster;
}

std::int32_t LabelAt(const CRegionLabelPlane& labels, int w, int x, int y)
{
    return labels[std::size_t(y) * std::size_t(w) + std::size_t(x)];
}

// The frame 0, the inner pixels numbered 1, 2, ... as they first appear in rows (region growing: 0
// and 1 only), and one colour per label in the painted picture.
void ExpectLabelsAgreeWithPicture(ESegmentation eKind, const CRaster& source, const CLabelledRun& run,
                                  const std::string& strCase)
{
    const int w = source.Width(), h = source.Height();
    ASSERT_EQ(run.labels.size(), std::size_t(w) * std::size_t(h)) << strCase;
    std::int32_t nSeen = 0;
    std::map<std::int32_t, COLORREF> colours;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::int32_t nLabel = LabelAt(run.labels, w, x, y);
            if (x == 0 || y == 0 || x == w - 1 || y == h - 1) {
                ASSERT_EQ(nLabel, 0) << strCase << " frame " << x << "," << y;
                continue;
            }
            if (eKind == ESegmentation::RegionGrow) {
                ASSERT_TRUE(nLabel == 0 || nLabel == 1) << strCase << " " << x << "," << y;
                continue;
            }
            ASSERT_GE(nLabel, 1) << strCase << " " << x << "," << y;
            ASSERT_LE(nLabel, nSeen + 1) << strCase << ": not in scan order at " << x << "," << y;
            nSeen = std::max(nSeen, nLabel);
            const auto [it, bNew] = colours.try_emplace(nLabel, run.picture.GetPixel(x, y));
            ASSERT_EQ(it->second, run.picture.GetPixel(x, y)) << strCase << ": label " << nLabel << " at " << x << "," << y;
        }
}

// Every size from the smallest on, odd ones among them, with noise of several strengths.
std::vector<std::pair<std::string, CRaster>> SmallPictures()
{
    std::vector<std::pair<std::string, CRaster>> pictures;
    const std::array<std::pair<int, int>, 7> sizes{{{2, 2}, {3, 3}, {5, 2}, {17, 13}, {31, 9}, {64, 33}, {97, 71}}};
    unsigned nSeed = 1;
    for (const auto& [w, h] : sizes)
        for (const int nLevels : {4, 40, 256})
            pictures.emplace_back(std::to_string(w) + "x" + std::to_string(h) + " noise " + std::to_string(nLevels),
                                  Noise(w, h, nSeed++, nLevels));
    return pictures;
}

constexpr ESegmentation kAll[] = {ESegmentation::Watershed, ESegmentation::RegionGrow, ESegmentation::SplitMerge};
} // namespace

TEST(RegionLabels, RenumberedInScanOrderWithTheFrameZero)
{
    // Ids 9, 4, 9 / 7, 4, 7 inside a frame of ids that must not count.
    const int w = 5, h = 4;
    CRegionLabelPlane labels = {3, 3, 3, 3, 3,
                                3, 9, 4, 9, 3,
                                3, 7, 4, 7, 3,
                                3, 3, 3, 3, 3};
    RenumberInScanOrder(labels, w, h, 10);
    const CRegionLabelPlane expected = {0, 0, 0, 0, 0,
                                        0, 1, 2, 1, 0,
                                        0, 3, 2, 3, 0,
                                        0, 0, 0, 0, 0};
    EXPECT_EQ(labels, expected);
}

TEST(RegionLabels, AgreeWithThePictureFastAndPlainOnSmallPictures)
{
    for (const ESegmentation eKind : kAll)
        for (const auto& [name, source] : SmallPictures()) {
            const std::string strCase = std::string(NameOf(eKind)) + " " + name;
            if (eKind == ESegmentation::RegionGrow && (source.Width() < 3 || source.Height() < 3))
                continue; // no seed with x, y >= 1 in the middle
            const CLabelledRun fast = RunLabelled(eKind, source, false);
            const CLabelledRun plain = RunLabelled(eKind, source, true);
            ExpectLabelsAgreeWithPicture(eKind, source, fast, strCase + " fast");
            EXPECT_EQ(fast.labels, plain.labels) << strCase;
            // Asking for the labels changes no pixel.
            EXPECT_TRUE(fast.picture == RunLabelled(eKind, source, false, 0, false).picture) << strCase;
            EXPECT_TRUE(plain.picture == RunLabelled(eKind, source, true, 0, false).picture) << strCase;
        }
}

TEST(RegionLabels, AgreeWithThePictureFastAndPlainOnThePhotos)
{
    const auto photos = LoadPhotos();
    if (photos.empty())
        GTEST_SKIP() << "the photos are not there";
    for (const ESegmentation eKind : kAll)
        for (const auto& [name, photo] : photos) {
            const std::string strCase = std::string(NameOf(eKind)) + " " + name;
            const CLabelledRun fast = RunLabelled(eKind, photo, false);
            ExpectLabelsAgreeWithPicture(eKind, photo, fast, strCase);
            EXPECT_EQ(fast.labels, RunLabelled(eKind, photo, true).labels) << strCase;
            EXPECT_TRUE(fast.picture == RunLabelled(eKind, photo, false, 0, false).picture) << strCase;
        }
}

TEST(RegionLabels, TheSameAtEveryThreadCount)
{
    std::vector<std::pair<std::string, CRaster>> pictures;
    pictures.emplace_back("noise 300x257", Noise(300, 257, 5, 30));
    for (auto& photo : LoadPhotos())
        pictures.push_back(std::move(photo));
    for (const ESegmentation eKind : {ESegmentation::Watershed, ESegmentation::SplitMerge})
        for (const auto& [name, source] : pictures) {
            const CRegionLabelPlane serial = RunLabelled(eKind, source, false, 1).labels;
            for (const int nThreads : {2, 3, 8, 15})
                EXPECT_EQ(RunLabelled(eKind, source, false, nThreads).labels, serial)
                    << NameOf(eKind) << " " << name << " at " << nThreads << " threads";
        }
}

// The watershed's regions are those of all three channel passes at once: the labels against the
// passes' own root labels, intersected here by their triples.
TEST(RegionLabels, WatershedRegionsAreThoseOfAllThreeChannels)
{
    for (const auto& [name, source] : SmallPictures()) {
        const int w = source.Width(), h = source.Height();
        std::array<CIntPlane, 3> roots;
        for (int c = 0; c < 3; ++c) {
            CIntPlane S, M, L;
            CFloatPlane G;
            S.Create(w, h), M.Create(w, h), L.Create(w, h), G.Create(w, h);
            for (int x = 0; x < w; ++x)
                for (int y = 0; y < h; ++y)
                    S(x, y) = std::int32_t((source.GetPixel(x, y) >> (8 * c)) & 0xFF);
            CWatershedTables tables;
            ASSERT_TRUE(SegmentChannel(S, M, G, L, tables));
            roots[std::size_t(c)] = std::move(L);
        }
        std::map<std::tuple<int, int, int>, std::int32_t> numbers;
        CRegionLabelPlane expected(std::size_t(w) * std::size_t(h), 0);
        for (int y = 1; y < h - 1; ++y)
            for (int x = 1; x < w - 1; ++x) {
                const auto key = std::make_tuple(roots[0](x, y), roots[1](x, y), roots[2](x, y));
                const auto [it, bNew] = numbers.try_emplace(key, std::int32_t(numbers.size()) + 1);
                expected[std::size_t(y) * std::size_t(w) + std::size_t(x)] = it->second;
            }
        EXPECT_EQ(RunLabelled(ESegmentation::Watershed, source, false).labels, expected) << name;
    }
}

// Two regions of one colour keep two labels: four flat quarters, black and white crosswise, split
// into four leaves that do not merge; the two black ones are apart.
TEST(RegionLabels, SplitMergeRegionsOfOneColourKeepTheirOwnLabels)
{
    const int w = 16, h = 16;
    CRaster source = MakeUniform(w, h, RGB(0, 0, 0));
    source.FillSolidRect(8, 0, 8, 8, RGB(255, 255, 255));
    source.FillSolidRect(0, 8, 8, 8, RGB(255, 255, 255));
    for (const bool bPlain : {false, true}) {
        const CLabelledRun run = RunLabelled(ESegmentation::SplitMerge, source, bPlain);
        ExpectLabelsAgreeWithPicture(ESegmentation::SplitMerge, source, run, "quarters");
        EXPECT_EQ(run.picture.GetPixel(3, 3), run.picture.GetPixel(12, 12));
        for (int y = 1; y < h - 1; ++y)
            for (int x = 1; x < w - 1; ++x)
                ASSERT_EQ(LabelAt(run.labels, w, x, y), 1 + (x >= 8) + 2 * (y >= 8)) << x << "," << y;
    }
}

// The grown region is 1 wherever the walk joined a pixel, even where the mean it shows is the pixel's
// own colour (a flat region), and 0 on the frame it reaches.
TEST(RegionLabels, RegionGrowLabelsTheJoinedPixels)
{
    const int w = 30, h = 17;
    CRaster source = MakeUniform(w, h, RGB(0, 0, 0));
    // A flat block inside, and a flat band over the top and right edges of the frame, each wider
    // than the seed's window.
    source.FillSolidRect(2, 2, 13, 11, RGB(150, 150, 150));
    source.FillSolidRect(18, 0, 12, 14, RGB(150, 150, 150));
    struct Case {
        int nSeedX, nSeedY, x0, x1, y0, y1; // the region: x0 <= x < x1, y0 <= y < y1
    } cases[] = {{8, 7, 2, 15, 2, 13}, {25, 8, 18, 30, 0, 14}};
    for (const Case& c : cases)
        for (const bool bPlain : {false, true}) {
            const CPlainCodeScope plain(bPlain);
            CRaster picture;
            picture.Create(w, h);
            CRegionLabelPlane labels;
            ASSERT_EQ(RegionGrow(source, c.nSeedX, c.nSeedY, picture, CNullProgress(), &labels),
                      std::int64_t(c.x1 - c.x0) * (c.y1 - c.y0));
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const bool bFrame = x == 0 || y == 0 || x == w - 1 || y == h - 1;
                    const bool bRegion = x >= c.x0 && x < c.x1 && y >= c.y0 && y < c.y1;
                    EXPECT_EQ(LabelAt(labels, w, x, y), bRegion && !bFrame ? 1 : 0) << x << "," << y;
                    // The region shows its own colour: the picture alone cannot tell it.
                    EXPECT_EQ(picture.GetPixel(x, y), source.GetPixel(x, y)) << x << "," << y;
                }
        }
}
