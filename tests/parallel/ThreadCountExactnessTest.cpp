#include "parallel/CommandImages.h"
#include "platform/Parallel.h"
#include "segmentation/RegionGrow.h"
#include "segmentation/SplitMerge.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>

namespace {
struct CRun {
    CCommandStatus status;
    CRaster result;
    CRecordingProgress progress;
};

CRun RunWithThreads(const CCommandInfo& command, const CRaster& source, int nThreads)
{
    const CThreadCountScope scope(nThreads);
    CRun run;
    run.result = ResultFor(command, source);
    run.status = command.pfnRun(source, SmallRunParams(), run.result, run.progress);
    return run;
}

// Odd sizes; one wider than a column strip; and ones tall and wide enough that rows, columns and
// tiles fall into several chunks.
const std::pair<int, int> kSizes[] = {{1, 1}, {2, 3}, {5, 4}, {97, 71}, {4099, 131}, {601, 1203}};
constexpr int kThreadCounts[] = {2, 3, 7};

class ThreadCountExactness : public testing::TestWithParam<const CCommandInfo*> {};
} // namespace

// Pictures, refusals and every report are the same for every thread count as for one thread.
TEST_P(ThreadCountExactness, EveryThreadCountGivesTheOneThreadResult)
{
    const CCommandInfo& command = *GetParam();
    for (const auto& [w, h] : kSizes) {
        const CRaster source = CommandTestImage(w, h, std::uint32_t(w * 31 + h));
        const CRun serial = RunWithThreads(command, source, 1);
        for (const int nThreads : kThreadCounts) {
            const CRun run = RunWithThreads(command, source, nThreads);
            const std::string where = std::to_string(w) + "x" + std::to_string(h) + " on " +
                                      std::to_string(nThreads) + " threads";
            ASSERT_EQ(run.status.bOk, serial.status.bOk) << where;
            ASSERT_EQ(run.status.strMessage, serial.status.strMessage) << where;
            ASSERT_TRUE(run.result == serial.result) << where;
            ASSERT_EQ(run.progress.texts, serial.progress.texts) << where;
            ASSERT_EQ(run.progress.percents, serial.progress.percents) << where;
            ASSERT_EQ(run.progress.nSteps, serial.progress.nSteps) << where;
            ASSERT_EQ(run.progress.idleMessages, serial.progress.idleMessages) << where;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllCommands, ThreadCountExactness, testing::ValuesIn(PictureCommands()),
                         [](const testing::TestParamInfo<const CCommandInfo*>& info) {
                             std::string name = info.param->pszCliName;
                             for (char& c : name)
                                 if (c == '-')
                                     c = '_';
                             return name;
                         });

// Smooth shading with mild noise: split and merge keeps leaves from a few pixels up to blocks that
// several threads split and fill, and the region grows over most of the image, around a far square.
TEST(ThreadCountExactness, LargeRegionsGiveTheOneThreadResult)
{
    const int w = 1031, h = 1029;
    std::mt19937 random(3);
    CRaster source;
    source.Create(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int shade = int(60 + 40 * std::sin(x / 150.0) + 30 * std::cos(y / 110.0));
            const int noise = int(random() % 9) - 4;
            source.SetPixel(x, y, RGB(unsigned(shade + noise), unsigned(shade / 2 + 70), unsigned(140 - shade / 3)));
        }
    source.FillSolidRect(400, 300, 200, 260, RGB(250, 10, 200));
    const auto run = [&](int nThreads) {
        const CThreadCountScope scope(nThreads);
        CRaster split, grown;
        split.Create(w, h);
        grown.Create(w, h);
        const CSplitMergeOutcome outcome = SplitAndMerge(source, split);
        const std::int64_t nGrown = RegionGrow(source, 700, 800, grown);
        return std::tuple{split, outcome.nLeaves, outcome.nRegions, grown, nGrown};
    };
    const auto serial = run(1);
    ASSERT_GT(std::get<1>(serial), 100);
    ASSERT_GT(std::get<4>(serial), std::int64_t(w) * h / 2);
    for (const int nThreads : kThreadCounts)
        ASSERT_TRUE(run(nThreads) == serial) << nThreads << " threads";
}
