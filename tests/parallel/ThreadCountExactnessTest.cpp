#include "parallel/CommandImages.h"
#include "platform/Parallel.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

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

INSTANTIATE_TEST_SUITE_P(AllCommands, ThreadCountExactness, testing::ValuesIn(PictureCommands()),
                         [](const testing::TestParamInfo<const CCommandInfo*>& info) {
                             std::string name = info.param->pszCliName;
                             for (char& c : name)
                                 if (c == '-')
                                     c = '_';
                             return name;
                         });
