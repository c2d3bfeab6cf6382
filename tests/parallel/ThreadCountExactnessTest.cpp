#include "command/LabelledCommands.h"
#include "command/ProcessingFrame.h"
#include "command/Sweep.h"
#include "dib/CorvalaDoc.h"
#include "dib/Myfile.h"
#include "parallel/CommandImages.h"
#include "platform/Parallel.h"
#include "segmentation/RegionGrow.h"
#include "segmentation/SplitMerge.h"
#include "segmentation/Watershed.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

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
            const std::string where =
                std::to_string(w) + "x" + std::to_string(h) + " on " + std::to_string(nThreads) + " threads";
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

// A command's labelled form gives, at every thread count, the one-thread labels and the picture of
// its unlabelled run.
namespace {
class LabelledThreadCountExactness : public testing::TestWithParam<const CCommandInfo*> {};

std::vector<const CCommandInfo*> LabelledCommands()
{
    std::vector<const CCommandInfo*> commands;
    for (const CCommandInfo* command : PictureCommands())
        if (LabelledFormOf(*command))
            commands.push_back(command);
    return commands;
}
} // namespace

TEST_P(LabelledThreadCountExactness, GivesTheOneThreadLabelsAndPicture)
{
    const CCommandInfo& command = *GetParam();
    const LabelledCommandFn pfnLabelled = LabelledFormOf(command);
    for (const auto& [w, h] : kSizes) {
        const CRaster source = CommandTestImage(w, h, std::uint32_t(w * 31 + h));
        const CRun unlabelled = RunWithThreads(command, source, 1);
        std::vector<std::int32_t> serial;
        for (const int nThreads : {1, 2, 3, 7}) {
            const std::string where =
                std::to_string(w) + "x" + std::to_string(h) + " on " + std::to_string(nThreads) + " threads";
            const CThreadCountScope scope(nThreads);
            CRun run;
            run.result = ResultFor(command, source);
            std::vector<std::int32_t> labels;
            run.status = pfnLabelled(source, SmallRunParams(), run.result, labels, run.progress);
            ASSERT_EQ(run.status.bOk, unlabelled.status.bOk) << where;
            ASSERT_TRUE(run.result == unlabelled.result) << where;
            if (!run.status.bOk)
                continue;
            ASSERT_EQ(labels.size(), std::size_t(w) * std::size_t(h)) << where;
            if (nThreads == 1)
                serial = labels;
            ASSERT_EQ(labels, serial) << where;
        }
    }
}

// The window's way of running a command: the source it keeps and a result raster left from an earlier
// run, cleared across cores, give the one-thread picture of a fresh frame.
TEST_P(ThreadCountExactness, TheFrameReusingItsRastersGivesTheFreshOneThreadResult)
{
    const CCommandInfo& command = *GetParam();
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("corvala-reuse-" + std::to_string(::getpid()) + ".bmp");
    for (const auto& [w, h] : {std::pair{1, 1}, std::pair{97, 71}, std::pair{601, 203}}) {
        std::string error;
        ASSERT_TRUE(SaveRasterAsBmp(CommandTestImage(w, h, std::uint32_t(w + 5 * h)), path.string(), error)) << error;
        CCorvalaDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(path.string()));
        const CFrameJob fresh{&command, SmallRunParams(), w, h, nullptr};
        CRun serial;
        {
            const CThreadCountScope scope(1);
            serial.status = RunFrameWork(fresh, doc, serial.progress, serial.result);
        }
        auto pSource = std::make_shared<CRaster>();
        ASSERT_TRUE(PaintDocument(doc, *pSource));
        CFrameJob reusing = fresh;
        reusing.pSource = pSource;
        for (const int nThreads : {1, 2, 3, 7}) {
            const std::string where =
                std::to_string(w) + "x" + std::to_string(h) + " on " + std::to_string(nThreads) + " threads";
            const CThreadCountScope scope(nThreads);
            CRun run;
            run.result = MakeUniform(w, h + command.nExtraResultRows, RGB(9, 200, 77));
            run.status = RunFrameWork(reusing, doc, run.progress, run.result);
            ASSERT_EQ(run.status.bOk, serial.status.bOk) << where;
            ASSERT_EQ(run.status.strMessage, serial.status.strMessage) << where;
            if (serial.status.bOk) {
                ASSERT_TRUE(run.result == serial.result) << where;
            }
            ASSERT_EQ(run.progress.texts, serial.progress.texts) << where;
            ASSERT_EQ(run.progress.percents, serial.progress.percents) << where;
            ASSERT_EQ(run.progress.nSteps, serial.progress.nSteps) << where;
        }
    }
    std::filesystem::remove(path);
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

INSTANTIATE_TEST_SUITE_P(LabelledCommands, LabelledThreadCountExactness, testing::ValuesIn(LabelledCommands()),
                         [](const testing::TestParamInfo<const CCommandInfo*>& info) {
                             std::string name = info.param->pszCliName;
                             for (char& c : name)
                                 if (c == '-')
                                     c = '_';
                             return name;
                         });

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

// A sweep runs several commands at once, sharing the threads: each picture is the one of the sweep
// run on one thread, one run after another.
TEST(ThreadCountExactness, SweepOnEveryThreadCountGivesTheOneThreadPictures)
{
    CCorvalaDoc doc;
    const HDIB hDib = DibFromRaster(CommandTestImage(97, 71, 5));
    ASSERT_NE(hDib, nullptr);
    doc.AttachImage(hDib);
    const CSweepRequest requests[] = {
        {FindCommandByCliName("edge-detect"), {{"mask", {"sobel", "kirsch", "laplacian"}}, {"formula", {"or", "sum"}}}},
        {FindCommandByCliName("genetic"), {{"random-seed", {"1", "2", "3", "4", "5"}}, {"generations", {"2"}}}},
        {FindCommandByCliName("split-merge"), {}},
    };
    for (const CSweepRequest& request : requests) {
        std::vector<CSweepRun> runs;
        std::string strError;
        ASSERT_TRUE(ResolveSweep(request, runs, strError)) << strError;
        const auto sweep = [&](int nThreads) {
            const CThreadCountScope scope(nThreads);
            CNullProgress progress;
            CSweepResults results;
            EXPECT_EQ(RunSweep(runs, doc, progress, results).eResult, EFrameResult::Done);
            return results;
        };
        const CSweepResults serial = sweep(1);
        ASSERT_EQ(serial.pictures.size(), runs.size());
        for (const int nThreads : kThreadCounts) {
            const CSweepResults results = sweep(nThreads);
            ASSERT_EQ(results.pictures.size(), runs.size());
            for (std::size_t i = 0; i < runs.size(); ++i)
                ASSERT_TRUE(results.pictures[i].picture == serial.pictures[i].picture)
                    << runs[i].strLabel << " on " << nThreads << " threads";
        }
    }
}

// Sizes whose quarters have blocks one pixel high (or wide) on their edges, which merge across the
// edge: there the quarters of a large block must merge in order.
TEST(ThreadCountExactness, SplitMergeAcrossThinBlocksOnQuarterEdges)
{
    for (auto [w, h] : {std::pair{513, 129}, {129, 513}, {777, 555}}) {
        std::mt19937 random(31);
        CRaster source;
        source.Create(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int patch = (x / 13 + 3 * (y / 11)) % 5;
                const auto channel = [&](int base) { return unsigned((base + int(random() % 8)) % 256); };
                source.SetPixel(x, y, RGB(channel(patch * 50), channel(220 - patch * 40), channel(patch * 23)));
            }
        const auto run = [&](int nThreads) {
            const CThreadCountScope scope(nThreads);
            CRaster split;
            split.Create(w, h);
            const CSplitMergeOutcome outcome = SplitAndMerge(source, split);
            return std::tuple{split, outcome.nLeaves, outcome.nRegions};
        };
        const auto serial = run(1);
        for (const int nThreads : kThreadCounts)
            ASSERT_TRUE(run(nThreads) == serial) << w << "x" << h << ", " << nThreads << " threads";
    }
}

// A quiet picture with a few small checkerboards: the tiles holding them split into many leaves
// while blocks far larger than a tile stay leaves, whose pixels several threads relabel; the label
// plane is numbered the same too.
TEST(ThreadCountExactness, SplitMergeLargeLeavesOverSplitTiles)
{
    const int w = 1500, h = 1100;
    CRaster source;
    source.Create(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            source.SetPixel(x, y, RGB(unsigned(80 + x / 300), unsigned(120 + y / 250), 150u));
    for (int k = 0; k < 12; ++k) {
        const int x0 = (k * 7919) % (w - 5), y0 = (k * 104729) % (h - 5);
        for (int y = y0; y < y0 + 5; ++y)
            for (int x = x0; x < x0 + 5; ++x)
                source.SetPixel(x, y, (x + y) % 2 ? RGB(250, 250, 250) : RGB(10, 10, 10));
    }
    const auto run = [&](int nThreads) {
        const CThreadCountScope scope(nThreads);
        CRaster split;
        split.Create(w, h);
        CRegionLabelPlane labels;
        const CSplitMergeOutcome outcome = SplitAndMerge(source, split, CNullProgress(), &labels);
        return std::tuple{split, labels, outcome.nLeaves, outcome.nRegions};
    };
    const auto serial = run(1);
    ASSERT_LT(std::get<2>(serial), 5000);
    for (const int nThreads : kThreadCounts)
        ASSERT_TRUE(run(nThreads) == serial) << nThreads << " threads";
}
