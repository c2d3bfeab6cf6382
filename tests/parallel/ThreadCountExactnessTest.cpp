/*
 * Runs image commands and segmentation functions on one thread, then repeats them on several
 * threads and demands identical output. RunWithThreads or a local lambda fixes the thread count
 * with a CThreadCountScope, and the run's picture is compared with the serial one, along with its
 * status, labels, counts or progress reports where the test collects them. Parameterised tests
 * take their commands from the command table or from filters for labelled and byte forms, while
 * the plain tests build pictures that steer split and merge, watershed, region growing and sweeps
 * into particular cases. Sources come from fixed seeds and are built once per comparison, so the
 * thread count is what differs between compared runs.
 */
#include "command/ByteCommands.h"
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
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace {
// A command's CLI name as a test name, which takes no '-'.
std::string TestNameOf(const testing::TestParamInfo<const CCommandInfo*>& info)
{
    // "edge-detect" becomes "edge_detect". Names must still differ after the replacement, because
    // googletest rejects duplicate names within one instantiation.
    std::string name = info.param->pszCliName;
    for (char& c : name)
        if (c == '-')
            c = '_';
    return name;
}

// All that one run leaves behind, kept together so that two runs can be compared field by field
// after both have ended.
struct CRun {
    CCommandStatus status;
    CRaster result;
    CRecordingProgress progress;
};

// The scope is opened first, so preparing the result raster and running the command both happen
// under nThreads. ResultFor must come before the call, since the command writes into the raster it
// is handed.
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
// One thread is left out because that run is the reference the others are compared with.
constexpr int kThreadCounts[] = {2, 3, 7};

// The parameter is a pointer, so the command it names has to outlive the registered tests.
class ThreadCountExactness : public testing::TestWithParam<const CCommandInfo*> {};
} // namespace

// Pictures, refusals and every report are the same for every thread count as for one thread.
TEST_P(ThreadCountExactness, EveryThreadCountGivesTheOneThreadResult)
{
    const CCommandInfo& command = *GetParam();
    for (const auto& [w, h] : kSizes) {
        // The seed depends on the size alone: 97x71 gives 97 * 31 + 71 = 3078. The same raster
        // then serves the serial run and all the threaded ones.
        const CRaster source = CommandTestImage(w, h, std::uint32_t(w * 31 + h));
        const CRun serial = RunWithThreads(command, source, 1);
        for (const int nThreads : kThreadCounts) {
            const CRun run = RunWithThreads(command, source, nThreads);
            const std::string where =
                std::to_string(w) + "x" + std::to_string(h) + " on " + std::to_string(nThreads) + " threads";
            // Status comes first, so a command that refuses on one thread count only is reported
            // as that and not as a picture mismatch. A refusal on both sides passes, and its
            // message and raster must still agree.
            ASSERT_EQ(run.status.bOk, serial.status.bOk) << where;
            ASSERT_EQ(run.status.strMessage, serial.status.strMessage) << where;
            // Rasters are compared inside ASSERT_TRUE because ASSERT_EQ would try to print both
            // operands when they differ.
            ASSERT_TRUE(run.result == serial.result) << where;
            // Progress is part of the contract: a command that reported once per chunk of work
            // would give different texts, percentages or step counts as the number of chunks
            // changed.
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
// A fixture of its own, because it is instantiated with just those commands that have a labelled
// form.
class LabelledThreadCountExactness : public testing::TestWithParam<const CCommandInfo*> {};

// Keeps the picture commands for which LabelledFormOf returns something, in their original order,
// so the test body can call the function pointer without a null check.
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
        // The reference for status and picture is the ordinary form on one thread. Labels have no
        // counterpart there, so their reference comes from the labelled form's own one-thread run.
        const CRun unlabelled = RunWithThreads(command, source, 1);
        std::vector<std::int32_t> serial;
        // 1 has to stay first in this list: that pass fills serial, which the later passes compare
        // against.
        for (const int nThreads : {1, 2, 3, 7}) {
            const std::string where =
                std::to_string(w) + "x" + std::to_string(h) + " on " + std::to_string(nThreads) + " threads";
            // Opened inside the loop body, so each thread count ends before the next one is set.
            const CThreadCountScope scope(nThreads);
            CRun run;
            run.result = ResultFor(command, source);
            std::vector<std::int32_t> labels;
            run.status = pfnLabelled(source, SmallRunParams(), run.result, labels, run.progress);
            ASSERT_EQ(run.status.bOk, unlabelled.status.bOk) << where;
            ASSERT_TRUE(run.result == unlabelled.result) << where;
            // After a refusal the labels are not looked at, though status and picture have already
            // been compared.
            if (!run.status.bOk)
                continue;
            // One label per pixel of the source, without any extra result rows: 97x71 needs 6887
            // labels.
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
    // The process id keeps test processes running side by side from writing the same file. Each
    // size overwrites the file of the one before, and it is removed after the last.
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("corvala-reuse-" + std::to_string(::getpid()) + ".bmp");
    for (const auto& [w, h] : {std::pair{1, 1}, std::pair{97, 71}, std::pair{601, 203}}) {
        std::string error;
        ASSERT_TRUE(SaveRasterAsBmp(CommandTestImage(w, h, std::uint32_t(w + 5 * h)), path.string(), error)) << error;
        CCorvalaDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(path.string()));
        // The null source leaves the frame with the document alone; the reusing job below is the
        // same job with a raster filled in.
        const CFrameJob fresh{&command, SmallRunParams(), w, h, nullptr};
        CRun serial;
        {
            // The braces end the one-thread scope before the loop sets its own counts.
            const CThreadCountScope scope(1);
            serial.status = RunFrameWork(fresh, doc, serial.progress, serial.result);
        }
        auto pSource = std::make_shared<CRaster>();
        // Painted once and shared by the runs at all four thread counts, so a run that altered its
        // source would disturb the ones after it.
        ASSERT_TRUE(PaintDocument(doc, *pSource));
        CFrameJob reusing = fresh;
        reusing.pSource = pSource;
        for (const int nThreads : {1, 2, 3, 7}) {
            const std::string where =
                std::to_string(w) + "x" + std::to_string(h) + " on " + std::to_string(nThreads) + " threads";
            const CThreadCountScope scope(nThreads);
            CRun run;
            // The stale raster already has the final size, including the command's extra rows, and
            // one flat colour. A pixel that the frame neither clears nor draws keeps RGB(9, 200,
            // 77) and shows up in the comparison.
            run.result = MakeUniform(w, h + command.nExtraResultRows, RGB(9, 200, 77));
            run.status = RunFrameWork(reusing, doc, run.progress, run.result);
            ASSERT_EQ(run.status.bOk, serial.status.bOk) << where;
            ASSERT_EQ(run.status.strMessage, serial.status.strMessage) << where;
            // Pictures are compared on success only: the two result rasters started out different,
            // one empty and one filled, so a refusal need not leave them equal.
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
                // The ramp stays within 0 to 199 and the noise adds 0 to 2, so v is at most 201
                // and 255 - v never goes negative. At (100, 50) the ramp is 850 / 11 = 77, giving
                // 77 to 79.
                const int v = (x * 7 + y * 3) / 11 % 200 + int(random() % 3);
                // Green switches between about 0 and 90 on a board of 37x29 cells: at (100, 50)
                // the cell sum is 2 + 1, which is odd, so green is 90 to 93.
                source.SetPixel(x, y, RGB(v, (x / 37 + y / 29) % 2 * 90 + int(random() % 4), 255 - v));
            }
        const auto run = [&](int nThreads) {
            const CThreadCountScope scope(nThreads);
            CRaster result;
            result.Create(w, h);
            CRecordingProgress progress;
            // EXPECT is used here because the ASSERT macros return without a value, which a lambda
            // returning a raster does not allow.
            EXPECT_TRUE(Watershed(source, result, progress));
            return result;
        };
        const CRaster serial = run(1);
        for (const int nThreads : kThreadCounts)
            ASSERT_TRUE(run(nThreads) == serial) << w << "x" << h << " on " << nThreads << " threads";
    }
}

namespace {
// Searches the whole command table, not PictureCommands, for entries that have a byte form.
std::vector<const CCommandInfo*> ByteCommands()
{
    std::vector<const CCommandInfo*> commands;
    // Bound by reference so that the stored pointers refer to the table's own entries; a copy
    // would be gone after each step of the loop.
    for (const CCommandInfo& command : CommandTable())
        if (ByteFormOf(command))
            commands.push_back(&command);
    return commands;
}

// Red, green, blue of every pixel in rows.
std::vector<std::uint8_t> PackedBytes(const CRaster& raster)
{
    // Rows follow each other without padding. The raster's own height is used, so a result with
    // extra rows yields their bytes as well.
    std::vector<std::uint8_t> bytes;
    for (int y = 0; y < raster.Height(); ++y)
        for (const COLORREF c : raster.row(y))
            bytes.insert(bytes.end(),
                         {std::uint8_t(GetRValue(c)), std::uint8_t(GetGValue(c)), std::uint8_t(GetBValue(c))});
    return bytes;
}

// An image's bytes in a buffer as another library may lay them out, and the view of them.
struct CLaidOut {
    // The view points into buffer. Moving the struct keeps the vector's storage and so the view
    // stays valid, but a copy's view would still point into the original's buffer.
    std::vector<std::uint8_t> buffer;
    CRgbBytesView view;
};

// Byte offsets of pixel (x, y) channel c in a layout, for a w x h image; the view's steps follow.
using OffsetFn = std::function<std::ptrdiff_t(int x, int y, int c, int w, int h)>;

// Writes the image through offset and derives the view's steps from the same function, so the two
// cannot disagree. The offset must be linear in x, y and c, since each step is measured once, at
// pixel (0, 0). With bGrey only the red byte is stored.
CLaidOut LayOut(const CRaster& image, const OffsetFn& offset, std::size_t nBytes, bool bGrey = false)
{
    const int w = image.Width(), h = image.Height();
    // Bytes that belong to no pixel, such as row padding or the fourth byte of a pixel, keep 0xA5,
    // so a command that read them as colour would give a different picture.
    CLaidOut laid{std::vector<std::uint8_t>(nBytes, 0xA5), {}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const COLORREF colour = image.GetPixel(x, y);
            // A COLORREF holds red in its lowest byte, so channel 0 is red, 1 green and 2 blue.
            for (int c = 0; c < (bGrey ? 1 : 3); ++c)
                laid.buffer[std::size_t(offset(x, y, c, w, h))] = std::uint8_t(colour >> (8 * c));
        }
    const std::ptrdiff_t origin = offset(0, 0, 0, w, h);
    // Steps may be negative. For a 2x3 image stored bottom up, pixel (0, 0) is at byte 12 and (0,
    // 1) at byte 6, so the row step is -6. A single row or column gets step 0, as it has no
    // neighbour to measure. Grey gets channel step 0, which makes all three channels read one
    // byte.
    laid.view = {laid.buffer.data() + origin,
                 w,
                 h,
                 h > 1 ? offset(0, 1, 0, w, h) - origin : 0,
                 w > 1 ? offset(1, 0, 0, w, h) - origin : 0,
                 bGrey ? 0 : offset(0, 0, 1, w, h) - origin};
    return laid;
}

// pfnBytes must return more than the largest offset that offset gives for the same size, because
// LayOut allocates exactly that many bytes and writes unchecked.
struct CLayout {
    const char* pszName;
    OffsetFn offset;
    std::size_t (*pfnBytes)(int w, int h);
};

// For 2x3 pixels, rows 3w + 5 apart take 11 * 3 = 33 bytes, and the last one written is 22 + 3 + 2
// = 27. A new layout needs only an entry here; its steps follow from its offsets.
const CLayout kLayouts[] = {
    {"packed", [](int x, int y, int c, int w, int) { return std::ptrdiff_t(3 * (y * w + x) + c); },
     [](int w, int h) { return std::size_t(3 * w * h); }},
    {"rows 3w + 5 apart", [](int x, int y, int c, int w, int) { return std::ptrdiff_t(y * (3 * w + 5) + 3 * x + c); },
     [](int w, int h) { return std::size_t((3 * w + 5) * h); }},
    {"four-byte pixels", [](int x, int y, int c, int w, int) { return std::ptrdiff_t(4 * (y * w + x) + c); },
     [](int w, int h) { return std::size_t(4 * w * h); }},
    {"rows bottom up", [](int x, int y, int c, int w, int h) { return std::ptrdiff_t(3 * ((h - 1 - y) * w + x) + c); },
     [](int w, int h) { return std::size_t(3 * w * h); }},
    {"columns right to left",
     [](int x, int y, int c, int w, int) { return std::ptrdiff_t(3 * (y * w + (w - 1 - x)) + c); },
     [](int w, int h) { return std::size_t(3 * w * h); }},
    {"blue, green, red", [](int x, int y, int c, int w, int) { return std::ptrdiff_t(3 * (y * w + x) + 2 - c); },
     [](int w, int h) { return std::size_t(3 * w * h); }},
    {"channel planes", [](int x, int y, int c, int w, int h) { return std::ptrdiff_t(c * w * h + y * w + x); },
     [](int w, int h) { return std::size_t(3 * w * h); }},
    {"unaligned", [](int x, int y, int c, int w, int) { return std::ptrdiff_t(1 + 3 * (y * w + x) + c); },
     [](int w, int h) { return std::size_t(3 * w * h + 1); }},
};

// The interior dark and the last row and column bright: there the values pass the maxima, which are
// taken without them.
CRaster BrightEdges(int w, int h)
{
    CRaster image = CommandTestImage(w, h, std::uint32_t(7 * w + h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const COLORREF c = image.GetPixel(x, y);
            // Division keeps interior values at or below 63, 85 and 51, while edge values are 250
            // or more. In an image one pixel wide or high every pixel is an edge.
            image.SetPixel(x, y,
                           x == w - 1 || y == h - 1 ? RGB(250, 251, 252 - x % 3)
                                                    : RGB(GetRValue(c) / 4, GetGValue(c) / 3, GetBValue(c) / 5));
        }
    return image;
}

// Copies red into green and blue, so the raster the frame reads matches what a view with channel
// step 0 yields from the red bytes alone.
CRaster Greyed(const CRaster& image)
{
    CRaster grey = image;
    for (int y = 0; y < grey.Height(); ++y)
        for (COLORREF& c : grey.row(y))
            c = RGB(GetRValue(c), GetRValue(c), GetRValue(c));
    return grey;
}

class ByteFormExactness : public testing::TestWithParam<const CCommandInfo*> {};
} // namespace

// A command's form on bytes gives the frame's one-thread picture of the same pixels, whatever their
// layout and the thread count, and writes every byte of it.
TEST_P(ByteFormExactness, GivesTheFramesPictureInEveryLayout)
{
    const CCommandInfo& command = *GetParam();
    const ByteCommandFn pfnBytes = ByteFormOf(command);
    // The smallest sizes have few or no interior pixels, which exercises a command's border
    // handling by itself.
    const std::pair<int, int> sizes[] = {{1, 1},  {2, 1},  {1, 3},   {2, 2},    {3, 3},
                                         {31, 5}, {33, 7}, {97, 71}, {601, 203}};
    for (const auto& [w, h] : sizes)
        for (const bool bBrightEdges : {false, true})
            for (const bool bGrey : {false, true}) {
                const CRaster colour = bBrightEdges ? BrightEdges(w, h) : CommandTestImage(w, h, std::uint32_t(w + h));
                // The raster is given to the frame as its source, so this test needs no document,
                // and LayOut reads the very same pixels.
                const auto pImage = std::make_shared<CRaster>(bGrey ? Greyed(colour) : colour);
                CRun frame;
                {
                    const CThreadCountScope scope(1);
                    frame.status =
                        RunFrameWork(CFrameJob{&command, SmallRunParams(), w, h, pImage}, frame.progress, frame.result);
                }
                // Each command with a byte form is expected to accept all these sizes, even 1x1,
                // so there is no refusal to compare.
                ASSERT_TRUE(frame.status.bOk);
                const std::vector<std::uint8_t> expected = PackedBytes(frame.result);
                for (const CLayout& layout : kLayouts) {
                    const CLaidOut laid = LayOut(*pImage, layout.offset, layout.pfnBytes(w, h), bGrey);
                    for (const int nThreads : {1, 2, 3, 7}) {
                        const std::string where = std::to_string(w) + "x" + std::to_string(h) + (bGrey ? " grey" : "") +
                                                  (bBrightEdges ? " bright edges" : "") + ", " + layout.pszName +
                                                  ", on " + std::to_string(nThreads) + " threads";
                        const CThreadCountScope scope(nThreads);
                        // The buffer has exactly the size of the frame's picture. A byte left
                        // unwritten stays 0xCD and differs from the expected one unless that
                        // happens to be 0xCD too.
                        std::vector<std::uint8_t> out(expected.size(), 0xCD);
                        CRecordingProgress progress;
                        const CCommandStatus status = pfnBytes(laid.view, SmallRunParams(), out.data(), progress);
                        ASSERT_TRUE(status.bOk) << where;
                        ASSERT_EQ(out, expected) << where;
                    }
                }
            }
}

INSTANTIATE_TEST_SUITE_P(ByteCommands, ByteFormExactness, testing::ValuesIn(ByteCommands()), TestNameOf);

INSTANTIATE_TEST_SUITE_P(LabelledCommands, LabelledThreadCountExactness, testing::ValuesIn(LabelledCommands()),
                         TestNameOf);

// Serves both TEST_P bodies of this fixture. The plain TEST cases under the same suite name take
// no parameter and are unaffected.
INSTANTIATE_TEST_SUITE_P(AllCommands, ThreadCountExactness, testing::ValuesIn(PictureCommands()), TestNameOf);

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
    // Drawn after the shading so that it replaces it. It covers x 400 to 599 and y 300 to 559,
    // away from the region's starting point at (700, 800).
    source.FillSolidRect(400, 300, 200, 260, RGB(250, 10, 200));
    const auto run = [&](int nThreads) {
        const CThreadCountScope scope(nThreads);
        CRaster split, grown;
        split.Create(w, h);
        grown.Create(w, h);
        const CSplitMergeOutcome outcome = SplitAndMerge(source, split);
        const std::int64_t nGrown = RegionGrow(source, 700, 800, grown);
        // The tuple compares pictures and counts in one step; the std::get indexes below depend on
        // this order.
        return std::tuple{split, outcome.nLeaves, outcome.nRegions, grown, nGrown};
    };
    const auto serial = run(1);
    // These two checks keep the comparison meaningful: the picture must really split into more
    // than 100 leaves, and the region must cover more than half of the 1060899 pixels.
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
    // The first request varies two options, the second lists five seeds beside a single generation
    // count, and the last varies nothing.
    const CSweepRequest requests[] = {
        {FindCommandByCliName("edge-detect"), {{"mask", {"sobel", "kirsch", "laplacian"}}, {"formula", {"or", "sum"}}}},
        {FindCommandByCliName("genetic"), {{"random-seed", {"1", "2", "3", "4", "5"}}, {"generations", {"2"}}}},
        {FindCommandByCliName("split-merge"), {}},
    };
    for (const CSweepRequest& request : requests) {
        std::vector<CSweepRun> runs;
        std::string strError;
        // Resolved once and passed to every sweep, so index i means the same run in each set of
        // results.
        ASSERT_TRUE(ResolveSweep(request, runs, strError)) << strError;
        const auto sweep = [&](int nThreads) {
            const CThreadCountScope scope(nThreads);
            CNullProgress progress;
            CSweepResults results;
            EXPECT_EQ(RunSweep(runs, doc, progress, results).eResult, EFrameResult::Done);
            return results;
        };
        const CSweepResults serial = sweep(1);
        // The sizes are checked before the loop below indexes both picture lists by run.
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
    // 513 and 129 are each one more than a power of two, so repeated halving leaves a single pixel
    // over.
    for (auto [w, h] : {std::pair{513, 129}, {129, 513}, {777, 555}}) {
        std::mt19937 random(31);
        CRaster source;
        source.Create(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Patches are 13 pixels wide and 11 high, numbered 0 to 4: (20, 15) gives 1 + 3 *
                // 1 = 4.
                const int patch = (x / 13 + 3 * (y / 11)) % 5;
                // The bases run from 0 to 220 and the noise adds at most 7, so the remainder by
                // 256 never changes a value. For patch 4 the channels start at 200, 60 and 92.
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
    // The background drifts by only four levels in red and four in green over the whole picture,
    // so large blocks are nearly uniform.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            source.SetPixel(x, y, RGB(unsigned(80 + x / 300), unsigned(120 + y / 250), 150u));
    for (int k = 0; k < 12; ++k) {
        // The remainders scatter the boards in a repeatable way and keep all five pixels inside
        // the picture: k = 1 gives 7919 % 1495 = 444 and 104729 % 1095 = 704.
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
        // The progress argument is passed only to reach the label parameter behind it.
        const CSplitMergeOutcome outcome = SplitAndMerge(source, split, CNullProgress(), &labels);
        return std::tuple{split, labels, outcome.nLeaves, outcome.nRegions};
    };
    const auto serial = run(1);
    // Fewer than 5000 leaves over 1650000 pixels means more than 330 pixels per leaf on average,
    // so large leaves must be present.
    ASSERT_LT(std::get<2>(serial), 5000);
    for (const int nThreads : kThreadCounts)
        ASSERT_TRUE(run(nThreads) == serial) << nThreads << " threads";
}
