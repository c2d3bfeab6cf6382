#include "parallel/CommandImages.h"
#include "platform/Parallel.h"
#include "segmentation/Watershed.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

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

// The watershed on smooth shading with faint noise: basins merge into regions across many bands of
// columns, whose boundaries, records and joins are counted apart from those inside one band.
TEST(ThreadCountExactness, WatershedOfLargeRegionsIsTheSameOnEveryThreadCount)
{
    for (const auto& [w, h] : {std::pair{1031, 263}, std::pair{389, 717}}) {
        CRaster source;
        source.Create(w, h);
        std::mt19937 random(std::uint32_t(w + h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int v = (x * 7 + y * 3) / 11 % 200 + int(random() % 3);
                source.SetPixel(x, y, RGB(v, (x / 37 + y / 29) % 2 * 90 + int(random() % 4), 255 - v));
            }
        const auto run = [&](int nThreads) {
            const CThreadCountScope scope(nThreads);
            CRaster result;
            result.Create(w, h);
            CRecordingProgress progress;
            EXPECT_TRUE(Watershed(source, result, progress));
            return result;
        };
        const CRaster serial = run(1);
        for (const int nThreads : kThreadCounts)
            ASSERT_TRUE(run(nThreads) == serial) << w << "x" << h << " on " << nThreads << " threads";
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
