#include "parallel/CommandImages.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>

namespace {
// Counts every report and asks to stop once a given number of them has gone out.
class CCancelAfterReports : public CProgress {
public:
    explicit CCancelAfterReports(int nLimit) : m_nLimit(nLimit) {}
    void ShowProgressPercent(float) override { ++nReports; }
    void SetStatusPaneText(const std::string&) override { ++nReports; }
    void StepProgress() override { ++nReports; }
    void SetIdleMessage(const std::string&) override { ++nReports; }
    bool IsCancelRequested() const override { return nReports.load() >= m_nLimit; }
    std::atomic<int> nReports{0};

private:
    int m_nLimit;
};

int ReportsOfAWholeRun(const CCommandInfo& command, const CRaster& source)
{
    CCancelAfterReports progress(INT_MAX);
    CRaster result = ResultFor(command, source);
    const CCommandStatus status = command.pfnRun(source, SmallRunParams(), result, progress);
    EXPECT_TRUE(status.bOk) << command.pszCliName << ": " << status.strMessage;
    return progress.nReports.load();
}
} // namespace

// Each command stops at a request made before it starts and at one made halfway through its reports,
// and sends at most the report it was making (a percentage and its step) after the request.
TEST(CommandCancellation, EveryCommandStopsSoonAfterARequest)
{
    const CRaster source = CommandTestImage(97, 71, 5);
    for (const CCommandInfo* pCommand : PictureCommands()) {
        const int nWhole = ReportsOfAWholeRun(*pCommand, source);
        for (const int nLimit : {0, nWhole / 2}) {
            if (nLimit > 0 && nLimit >= nWhole)
                continue;
            CCancelAfterReports progress(nLimit);
            CRaster result = ResultFor(*pCommand, source);
            const CCommandStatus status = pCommand->pfnRun(source, SmallRunParams(), result, progress);
            EXPECT_TRUE(status.bCancelled) << pCommand->pszCliName << " after " << nLimit;
            EXPECT_FALSE(status.bOk) << pCommand->pszCliName;
            EXPECT_LE(progress.nReports.load(), nLimit + 2) << pCommand->pszCliName << " after " << nLimit;
        }
    }
}
