// Every command's working memory is estimated by its table row and checked by the frame before
// anything is allocated: just below the estimate a command is refused before it starts, at the
// estimate it runs.
#include "command/CommandMemory.h"
#include "command/ProcessingFrame.h"
#include "dib/CorvalaDoc.h"
#include "dib/Myfile.h"
#include "platform/MemoryBudget.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

// Saves a small picture, opens it as a document, and runs each command of the table on it twice
// with default parameters, under a budget one byte short of the estimate and then exactly at it. A
// short budget must leave no progress text and no result. The second test covers how the budget
// itself is chosen from several limits, some of which may be absent.
TEST(CommandMemory, EveryCommandIsRefusedBelowItsEstimateAndRunsAtIt)
{
    const int w = 21, h = 16;
    CRaster picture;
    ASSERT_TRUE(picture.Create(w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            picture.SetPixel(x, y, RGB(x * 12, y * 15, (x * y) & 255));
    const fs::path path = fs::temp_directory_path() / ("corvala-memory-" + std::to_string(::getpid()) + ".bmp");
    std::string error;
    ASSERT_TRUE(SaveRasterAsBmp(picture, path.string(), error)) << error;
    CCorvalaDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path.string()));
    fs::remove(path);

    const CCommandParams params;
    for (const CCommandInfo& command : CommandTable()) {
        // Rows without a function have nothing to run.
        if (!command.pfnRun)
            continue;
        SCOPED_TRACE(command.pszCliName);
        const auto bytes = CommandMemoryBytes(command, w, h, params);
        ASSERT_TRUE(bytes.has_value());
        // The lowest estimate accepted is 8 bytes a pixel, here 21 * 16 * 8 = 2688.
        EXPECT_GE(*bytes, std::uint64_t(w) * h * 8);
        for (const bool bFits : {false, true}) {
            // The recorders and the result are new for each pass, so the emptiness checks see this
            // run alone.
            CMessageBoxRecorder boxes;
            CRecordingProgress progress;
            CRaster result;
            int nExtraHeight = 0;
            SetMemoryBudgetForTesting(bFits ? *bytes : *bytes - 1);
            const CFrameOutcome outcome = RunImageCommand(command, doc, params, progress, result, nExtraHeight);
            // The override is global state, so it is cleared before any check and cannot reach
            // later runs.
            SetMemoryBudgetForTesting(std::nullopt);
            if (bFits) {
                EXPECT_EQ(outcome.eResult, EFrameResult::Done) << outcome.strMessage;
                continue;
            }
            EXPECT_EQ(outcome.eResult, EFrameResult::Refused);
            EXPECT_EQ(outcome.strMessage, "Not enough memory to run this command on a 21 x 16 image.");
            EXPECT_TRUE(progress.texts.empty());
            EXPECT_TRUE(result.IsEmpty());
        }
    }
}

// The budget is the least of the limits the system sets.
TEST(CommandMemory, BudgetIsTheLeastOfTheLimits)
{
    constexpr std::uint64_t G = std::uint64_t(1) << 30;
    // An absent limit is passed over and does not count as zero.
    EXPECT_EQ(LeastOf({8 * G, 3 * G, std::nullopt, 5 * G}), 3 * G);
    EXPECT_EQ(LeastOf({8 * G, 6 * G, 1 * G, std::nullopt}), 1 * G);
    EXPECT_EQ(LeastOf({64 * G, 60 * G, std::nullopt, 2 * G}), 2 * G);
    // These are the running machine's own limits, so only an upper bound can be checked.
    const CMemoryLimits limits = ReadMemoryLimits();
    ASSERT_TRUE(limits.physical.has_value());
    EXPECT_LE(MemoryBudgetBytes(), *limits.physical);
}
