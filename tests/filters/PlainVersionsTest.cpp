#include "FilterTestSupport.h"
#include "command/ProcessingFrame.h"
#include "dib/CorvalaDoc.h"
#include "filters/NeighbourhoodFilters.h"
#include "filters/PointFilters.h"
#include "filters/RankFilters.h"
#include "platform/PlainCode.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {
using CFilterFn = bool (*)(const CRaster&, CRaster&, CProgress&);

struct CFilterCase {
    const char* pszName;
    CFilterFn pfnFilter;
};
const CFilterCase kFilters[] = {
    {"low-pass", LowPassFilter}, {"high-pass", HighPassFilter}, {"median", MedianFilter}, {"grey", ColourToGrey}};

struct CRun {
    CRaster result;
    CRecordingProgress progress;
};

// The filter through the switch, into a result that is not black, so that a pixel one version
// writes and the other leaves shows.
CRun RunThroughSwitch(CFilterFn pfnFilter, const CRaster& source, bool bPlain)
{
    const CPlainCodeScope scope(bPlain);
    CRun run;
    run.result = MakeUniform(source.Width(), source.Height(), RGB(9, 200, 77));
    EXPECT_TRUE(pfnFilter(source, run.result, run.progress));
    return run;
}

void ExpectFastEqualsPlain(const CFilterCase& filter, const CRaster& source, const std::string& where)
{
    const CRun fast = RunThroughSwitch(filter.pfnFilter, source, false);
    const CRun plain = RunThroughSwitch(filter.pfnFilter, source, true);
    EXPECT_TRUE(fast.result == plain.result) << filter.pszName << " on " << where;
    EXPECT_EQ(fast.progress.percents, plain.progress.percents) << filter.pszName << " on " << where;
    EXPECT_EQ(fast.progress.nSteps, plain.progress.nSteps) << filter.pszName << " on " << where;
}
} // namespace

// Few levels make ties in every rank common; many make the rank filters' "no agreement" common.
TEST(FilterPlainVersions, FastEqualsPlainOnOddSizesWithTies)
{
    for (const CFilterCase& filter : kFilters)
        for (auto [w, h] : KernelTestSizes())
            for (std::uint32_t seed : {3u, 4u}) {
                const std::string where = std::to_string(w) + " x " + std::to_string(h);
                ExpectFastEqualsPlain(filter, RandomRaster(w, h, seed, {0, 1, 255}), where + " few levels");
                ExpectFastEqualsPlain(filter, RandomRaster(w, h, seed, {0, 2, 3, 9, 60, 81, 128, 200, 254, 255}),
                                      where + " many levels");
            }
}

TEST(FilterPlainVersions, FastEqualsPlainOnPhotos)
{
    const std::string dir = TestDataPath("photos");
    if (dir.empty())
        GTEST_SKIP() << "the shared photos are absent";
    std::vector<std::filesystem::path> photos;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.path().extension() == ".bmp")
            photos.push_back(entry.path());
    ASSERT_FALSE(photos.empty());
    for (const auto& path : photos) {
        CCorvalaDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(path.string())) << path;
        CRaster source;
        ASSERT_TRUE(PaintDocument(doc, source)) << path;
        for (const CFilterCase& filter : kFilters)
            ExpectFastEqualsPlain(filter, source, path.filename().string());
    }
}

// A cancel request is seen after the first column the plain loop finishes, as after the fast loop's
// first strip: both stop with false.
TEST(FilterPlainVersions, PlainVersionsStopAtACancelRequest)
{
    class CCancelAtOnce : public CRecordingProgress {
    public:
        bool IsCancelRequested() const override { return true; }
    };
    const CRaster source = RandomRaster(9, 7, 1, {0, 100, 255});
    for (const CFilterCase& filter : kFilters) {
        const CPlainCodeScope scope(true);
        CRaster result = BlackLike(source);
        CCancelAtOnce progress;
        EXPECT_FALSE(filter.pfnFilter(source, result, progress)) << filter.pszName;
        EXPECT_EQ(progress.percents.size(), 1u) << filter.pszName;
    }
}

// A result past the caches is written with streaming stores, in rows that start off their
// 16-byte boundaries.
TEST(FilterPlainVersions, FastEqualsPlainOnAnImageLargerThanTheCaches)
{
    const CRaster source = RandomRaster(2051, 2049, 9, {0, 1, 128, 254, 255});
    for (const CFilterCase& filter : kFilters)
        ExpectFastEqualsPlain(filter, source, "2051 x 2049");
}
