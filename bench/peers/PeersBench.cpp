// Each image command beside its nearest OpenCV call on a 4096 x 4096 mosaic of the photographs: the
// call as it comes, and the same call split into bands of rows run across threads (what a user does
// where OpenCV keeps a filter on one thread). Everything runs on one thread and on every core; the
// table at the end gives ns per pixel and the ratio Corvala / peer. bench/README.md says what each
// peer is and why it is not the same work.
#include "BenchSupport.h"
#include "PhotoMosaic.h"
#include "command/CommandTable.h"
#include "platform/Parallel.h"
#include "segmentation/RegionGrow.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {
constexpr int kSide = 4096;
// The divisor that turns each run's time into ns per pixel. It holds for every row because every
// run reads a picture of kSide x kSide.
constexpr double kPixels = double(kSide) * kSide;

using PeerFn = std::function<void(const cv::Mat& source, cv::Mat& result)>;

// A peer: the call on the whole picture, and how a band of result rows [y0, y1) is made from the
// source (nHalo rows above and below are read). Without a band the peer has no banded form.
struct CPeer {
    std::string strName;
    PeerFn whole;
    int nHalo = 1;
    std::function<void(const cv::Mat& source, cv::Mat& result, int y0, int y1)> band;
};

// One line of the comparison. pszCommand is both the key for looking the command up and the tail
// of the benchmark names (\"corvala/\", \"own/\", \"banded/\"), by which the table later finds the
// times.
struct CRow {
    const char* pszCommand;
    const char* pszSource; // "bgr", "blue" or "red": what the peer reads
    CPeer peer;
};

const CRaster& Mosaic()
{
    static const CRaster mosaic = MakePhotoMosaic(kSide, kSide);
    return mosaic;
}

// The mosaic in OpenCV's layout, converted on the first request for each name and then kept.
// References stay valid when other entries are added, as std::map doesn't move its elements. The
// mosaic must not be empty, which RunPeer checks first.
const cv::Mat& PeerSource(const std::string& strWhich)
{
    static std::map<std::string, cv::Mat> sources;
    cv::Mat& mat = sources[strWhich];
    if (mat.empty()) {
        cv::Mat bgr(kSide, kSide, CV_8UC3);
        for (int y = 0; y < kSide; ++y) {
            auto* out = bgr.ptr<cv::Vec3b>(y);
            for (COLORREF c : Mosaic().row(y))
                *out++ = cv::Vec3b(std::uint8_t(GetBValue(c)), std::uint8_t(GetGValue(c)), std::uint8_t(GetRValue(c)));
        }
        // The assignment shares the pixel buffer and copies nothing; the single-channel sources
        // take channel 0 for blue and 2 for red.
        if (strWhich == "bgr")
            mat = bgr;
        else
            cv::extractChannel(bgr, mat, strWhich == "blue" ? 0 : 2);
    }
    return mat;
}

// The band of a filter: the call on the band with its halo, the band's rows copied out.
std::function<void(const cv::Mat&, cv::Mat&, int, int)> HaloBand(PeerFn op, int nHalo)
{
    return [op, nHalo](const cv::Mat& source, cv::Mat& result, int y0, int y1) {
        const int a = std::max(0, y0 - nHalo), b = std::min(source.rows, y1 + nHalo);
        cv::Mat part;
        op(source.rowRange(a, b), part);
        part.rowRange(y0 - a, y0 - a + (y1 - y0)).copyTo(result.rowRange(y0, y1));
    };
}

// A point operation's band: the call on the band, written in place.
std::function<void(const cv::Mat&, cv::Mat&, int, int)> PointBand(PeerFn op)
{
    return [op](const cv::Mat& source, cv::Mat& result, int y0, int y1) {
        // A header on the result's own rows. The call's create() finds the size and type it wants
        // and keeps this memory; with another type it would allocate a new buffer and the result
        // would stay unchanged.
        cv::Mat out = result.rowRange(y0, y1);
        op(source.rowRange(y0, y1), out);
    };
}

CPeer Filter(std::string strName, PeerFn op, int nHalo = 1)
{
    return {std::move(strName), op, nHalo, HaloBand(op, nHalo)};
}
CPeer Point(std::string strName, PeerFn op) { return {std::move(strName), op, 0, PointBand(op)}; }
// An empty band function makes Register leave out the \"banded/\" run, and the table shows a dash
// there.
CPeer Whole(std::string strName, PeerFn op) { return {std::move(strName), op, 0, {}}; }

// The mask's weights sum to zero, so flat areas give 0. A pixel of 100 among neighbours of 110
// gives 10 x 10/3, about 33, which is above 20 and becomes 255; among neighbours of 90 it gives
// -33 and becomes 0. The response is kept in float so that negative values survive until the
// threshold.
void EdgeFilter(const cv::Mat& s, cv::Mat& r)
{
    const float mask[9] = {1.0f / 6, 2.0f / 3, 1.0f / 6, 2.0f / 3, -10.0f / 3, 2.0f / 3, 1.0f / 6, 2.0f / 3, 1.0f / 6};
    cv::Mat response;
    // The Mat constructor takes a non-const pointer, but filter2D only reads its kernel.
    cv::filter2D(s, response, CV_32F, cv::Mat(3, 3, CV_32F, const_cast<float*>(mask)));
    cv::threshold(response, response, 20, 255, cv::THRESH_BINARY);
    response.convertTo(r, CV_8U);
}

// Sums the absolute differences along the two diagonals of a 2 x 2 window. With 50 against 40 and
// 30 against 45 the sum is 25, above 20, so the pixel becomes 255. The 16-bit signed type keeps
// negative differences until the absolute value is taken.
void RobertsCross(const cv::Mat& s, cv::Mat& r)
{
    cv::Mat grey, gx, gy;
    cv::cvtColor(s, grey, cv::COLOR_BGR2GRAY);
    const cv::Mat kx = (cv::Mat_<float>(2, 2) << 1, 0, 0, -1), ky = (cv::Mat_<float>(2, 2) << 0, 1, -1, 0);
    cv::filter2D(grey, gx, CV_16S, kx);
    cv::filter2D(grey, gy, CV_16S, ky);
    cv::Mat magnitude = cv::abs(gx) + cv::abs(gy);
    cv::compare(magnitude, 20, r, cv::CMP_GT);
}

void SobelMagnitude(const cv::Mat& s, cv::Mat& r)
{
    cv::Mat smooth, gx, gy, magnitude;
    cv::GaussianBlur(s, smooth, cv::Size(3, 3), 0);
    cv::Sobel(smooth, gx, CV_32F, 1, 0);
    cv::Sobel(smooth, gy, CV_32F, 0, 1);
    // The three channels are viewed as one channel three times as wide for the magnitude, then
    // viewed as three again; reshape copies no pixels. The conversion to 8 bits saturates at 255.
    cv::magnitude(gx.reshape(1), gy.reshape(1), magnitude);
    magnitude.reshape(3).convertTo(r, CV_8U);
}

// The commands in the order in which they are registered and printed.
std::vector<CRow> Rows()
{
    const auto median = [](const cv::Mat& s, cv::Mat& r) { cv::medianBlur(s, r, 3); };
    return {
        {"invert", "bgr", Point("bitwise_not", [](const cv::Mat& s, cv::Mat& r) { cv::bitwise_not(s, r); })},
        {"colour-to-grey", "bgr",
         Point("cvtColor to grey and back to 3 channels",
               [](const cv::Mat& s, cv::Mat& r) {
                   cv::Mat grey;
                   cv::cvtColor(s, grey, cv::COLOR_BGR2GRAY);
                   cv::cvtColor(grey, r, cv::COLOR_GRAY2BGR);
               })},
        {"median", "bgr", Filter("medianBlur 3, three channels", median)},
        {"low-pass", "blue", Filter("medianBlur 3, blue channel", median)},
        {"high-pass", "red", Filter("medianBlur 3, red channel", median)},
        {"average", "bgr", Filter("blur 3x3", [](const cv::Mat& s, cv::Mat& r) { cv::blur(s, r, cv::Size(3, 3)); })},
        {"convolution", "bgr",
         Filter("GaussianBlur 3x3", [](const cv::Mat& s, cv::Mat& r) { cv::GaussianBlur(s, r, cv::Size(3, 3), 0); })},
        {"erosion", "bgr", Filter("erode 3x3", [](const cv::Mat& s, cv::Mat& r) { cv::erode(s, r, cv::Mat()); })},
        {"dilation", "bgr", Filter("dilate 3x3", [](const cv::Mat& s, cv::Mat& r) { cv::dilate(s, r, cv::Mat()); })},
        {"edge-detect", "bgr", Filter("filter2D mask, threshold", EdgeFilter)},
        {"roberts", "bgr", Filter("grey, Roberts filter2D x2, threshold", RobertsCross)},
        {"edge-linking", "bgr", Filter("GaussianBlur, Sobel x and y, magnitude", SobelMagnitude, 2)},
        {"flip-horizontal",
         "bgr",
         {"flip top to bottom", [](const cv::Mat& s, cv::Mat& r) { cv::flip(s, r, 0); }, 0,
          [](const cv::Mat& s, cv::Mat& r, int y0, int y1) {
              // Source rows 0 to 99 of 4096 land in result rows 3996 to 4095. Since the result
              // rows differ from the source rows, neither HaloBand nor PointBand would fit.
              cv::Mat out = r.rowRange(s.rows - y1, s.rows - y0);
              cv::flip(s.rowRange(y0, y1), out, 0);
          }}},
        {"flip-vertical", "bgr", Point("flip left to right", [](const cv::Mat& s, cv::Mat& r) { cv::flip(s, r, 1); })},
        {"zoom",
         "bgr",
         {"resize the top-left quarter 2x, nearest",
          [](const cv::Mat& s, cv::Mat& r) {
              cv::resize(s(cv::Rect(0, 0, s.cols / 2, s.rows / 2)), r, s.size(), 0, 0, cv::INTER_NEAREST);
          },
          0,
          [](const cv::Mat& s, cv::Mat& r, int y0, int y1) {
              cv::Mat out = r.rowRange(y0, y1);
              // Result rows 512 to 1023 come from the 256 source rows starting at 256. This needs
              // an even y0 and an even height, which RunBanded's rounding provides.
              cv::resize(s(cv::Rect(0, y0 / 2, s.cols / 2, (y1 - y0) / 2)), out, out.size(), 0, 0, cv::INTER_NEAREST);
          }}},
        {"region-grow", "bgr",
         Whole("floodFill from (1, 1), fixed range 43",
               [](const cv::Mat& s, cv::Mat& r) {
                   // floodFill paints into its input, so it works on a copy. Fixed range compares
                   // each pixel with the seed and not with its neighbour, and the 4 selects
                   // neighbours that share an edge.
                   s.copyTo(r);
                   cv::floodFill(r, cv::Point(1, 1), cv::Scalar(255, 0, 0), nullptr, cv::Scalar::all(43),
                                 cv::Scalar::all(43), 4 | cv::FLOODFILL_FIXED_RANGE);
               })},
        {"split-merge", "bgr",
         Whole("integral image with squares (a lower bound)",
               [](const cv::Mat& s, cv::Mat& r) {
                   cv::Mat squares;
                   // Only the sums and squared sums from which a block's mean and variance can be
                   // had; nothing is split, merged or painted, hence a lower bound.
                   cv::integral(s, r, squares, CV_32S, CV_64F);
               })},
        {"watershed", "bgr", {}},
    };
}

// Bands of rows for the banded peers: four per thread, even heights (the zoom halves them).
int BandCount() { return 4 * cv::getNumThreads(); }

void RunBanded(const CPeer& peer, const cv::Mat& source, cv::Mat& result)
{
    const int nBands = BandCount();
    // Rounds to an even height: 64 bands give 65, then 64 rows; 48 bands give 86; 20 bands give
    // 205, then 204 rows.
    const int nRows = (source.rows / nBands + 1) & ~1;
    cv::parallel_for_(cv::Range(0, nBands), [&](const cv::Range& range) {
        for (int k = range.start; k < range.end; ++k) {
            const int y0 = std::min(source.rows, k * nRows), y1 = std::min(source.rows, y0 + nRows);
            // The last band takes whatever the rounding left over. With 20 bands of 204 rows it
            // starts at 3876 and has 220 rows.
            if (k == nBands - 1)
                peer.band(source, result, y0, source.rows);
            else if (y1 > y0)
                peer.band(source, result, y0, y1);
        }
    });
}

void RunCorvala(benchmark::State& state, const CCommandInfo& command)
{
    if (Mosaic().IsEmpty()) {
        state.SkipWithError(kNoPhotos);
        return;
    }
    CRaster result;
    // Some commands write more rows than the source has. The result is created before the loop, so
    // this allocation is not timed.
    result.Create(kSide, kSide + command.nExtraResultRows);
    CNullProgress progress;
    const CCommandParams params;
    for (auto _ : state) {
        command.pfnRun(Mosaic(), params, result, progress);
        benchmark::DoNotOptimize(result.data());
    }
}

void RunPeer(benchmark::State& state, const CRow& row, bool bBanded)
{
    if (Mosaic().IsEmpty()) {
        state.SkipWithError(kNoPhotos);
        return;
    }
    // The conversion to OpenCV's layout happens here at the latest, outside the timed loop.
    const cv::Mat& source = PeerSource(row.pszSource);
    cv::Mat result;
    row.peer.whole(source, result); // its size and type, for the bands to write into
    for (auto _ : state) {
        if (bBanded)
            RunBanded(row.peer, source, result);
        else
            row.peer.whole(source, result);
        benchmark::DoNotOptimize(result.data);
    }
}

// Region growing where the region is most of the picture: the segmentation benchmark's uniform
// area around a far square, grown from (10, 10), beside floodFill of the same area with the copy
// its caller needs. The walk's own cost per pixel, which the photos' small regions hide.
constexpr int kUniformSeed = 10;

CRaster UniformPicture()
{
    CRaster picture;
    picture.Create(kSide, kSide);
    picture.FillSolidRect(0, 0, kSide, kSide, RGB(90, 140, 60));
    // The square has half the side and so a quarter of the area: 4,194,304 of 16,777,216 pixels,
    // which leaves 75 % for the region.
    picture.FillSolidRect(kSide / 4, kSide / 4, kSide / 2, kSide / 2, RGB(240, 20, 200));
    return picture;
}

void RunUniformCorvala(benchmark::State& state)
{
    const CRaster source = UniformPicture();
    CRaster result;
    result.Create(kSide, kSide);
    for (auto _ : state)
        benchmark::DoNotOptimize(RegionGrow(source, kUniformSeed, kUniformSeed, result));
}

void RunUniformFloodFill(benchmark::State& state)
{
    // The same two colours as UniformPicture, in blue, green, red order. They differ by at least
    // 120 in each channel, far beyond the range of 43, so the fill stops at the square.
    cv::Mat source(kSide, kSide, CV_8UC3, cv::Scalar(60, 140, 90)), result;
    source(cv::Rect(kSide / 4, kSide / 4, kSide / 2, kSide / 2)).setTo(cv::Scalar(200, 20, 240));
    for (auto _ : state) {
        // Each iteration needs a fresh copy, as the previous fill has already painted the area;
        // the copy is timed as part of the peer's work.
        source.copyTo(result);
        cv::floodFill(result, cv::Point(kUniformSeed, kUniformSeed), cv::Scalar(255, 0, 0), nullptr,
                      cv::Scalar::all(43), cv::Scalar::all(43), 4 | cv::FLOODFILL_FIXED_RANGE);
        benchmark::DoNotOptimize(result.data);
    }
}

// Wall-clock ns per pixel of each run, by name.
class CTableReporter : public benchmark::ConsoleReporter {
public:
    // Keeps a reference, so the map must outlive the reporter.
    explicit CTableReporter(std::map<std::string, double>& nsPerPixel) : m_nsPerPixel(nsPerPixel) {}
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // The accumulated time is in seconds over all iterations: 10 iterations in 0.168 s are
        // 0.0168 s each, or about 1 ns for each of 16.8 million pixels. Aggregates and failed runs
        // are passed over. The key is the bare registered name, without suffixes such as the
        // real-time mark, so that PrintTable can find it.
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred && run.iterations > 0)
                m_nsPerPixel[run.run_name.function_name] =
                    run.real_accumulated_time / double(run.iterations) / kPixels * 1e9;
        ConsoleReporter::ReportRuns(runs);
    }

private:
    std::map<std::string, double>& m_nsPerPixel;
};

// Registers up to three runs for each row. They are registered once and run in both passes of
// main.
void Register(const std::vector<CRow>& rows)
{
    for (const CRow& row : rows) {
        const CCommandInfo* pCommand = FindCommandByCliName(row.pszCommand);
        // A command that isn't found or has no function gets no runs, not even the peer's; its
        // table line then shows dashes.
        if (!pCommand || !pCommand->pfnRun)
            continue;
        benchmark::RegisterBenchmark((std::string("corvala/") + row.pszCommand).c_str(), RunCorvala, *pCommand)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        if (!row.peer.whole)
            continue;
        benchmark::RegisterBenchmark((std::string("own/") + row.pszCommand).c_str(), RunPeer, row, false)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        if (row.peer.band)
            benchmark::RegisterBenchmark((std::string("banded/") + row.pszCommand).c_str(), RunPeer, row, true)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
    }
    benchmark::RegisterBenchmark("corvala/region-grow-uniform", RunUniformCorvala)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("own/region-grow-uniform", RunUniformFloodFill)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

std::string Cell(const std::map<std::string, double>& m, const std::string& strName)
{
    // A run that was filtered out, failed or never registered is not in the map and prints as a
    // dash, padded to the width of the numbers.
    const auto it = m.find(strName);
    char text[32] = "        -";
    if (it != m.end())
        std::snprintf(text, sizeof text, "%9.3f", it->second);
    return text;
}

// Time of a over time of b: 0.150 against 0.300 ns gives 0.50, so values below 1 mean that a is
// faster. A dash appears when either time is absent.
std::string Ratio(const std::map<std::string, double>& m, const std::string& a, const std::string& b)
{
    const auto ia = m.find(a), ib = m.find(b);
    char text[32] = "        -";
    if (ia != m.end() && ib != m.end() && ib->second > 0)
        std::snprintf(text, sizeof text, "%9.2f", ia->second / ib->second);
    return text;
}

// measures[0] holds the one-thread pass and measures[1] the pass on nCores threads. Each command
// takes two lines, with its name and peer on the first only.
void PrintTable(const std::vector<CRow>& rows, const std::map<std::string, double> (&measures)[2], int nCores)
{
    std::printf("\nns per pixel on a %d x %d photo mosaic; ratio = Corvala / peer (own call, banded)\n", kSide, kSide);
    std::printf("%-16s %-8s %9s %9s %9s %9s %9s  %s\n", "command", "threads", "Corvala", "own", "banded", "ratio",
                "ratio", "peer");
    for (const CRow& row : rows)
        for (int i = 0; i < 2; ++i) {
            const std::map<std::string, double>& m = measures[i];
            const std::string c = std::string("corvala/") + row.pszCommand, o = std::string("own/") + row.pszCommand,
                              b = std::string("banded/") + row.pszCommand;
            std::printf("%-16s %-8d %s %s %s %s %s  %s\n", i == 0 ? row.pszCommand : "", i == 0 ? 1 : nCores,
                        Cell(m, c).c_str(), Cell(m, o).c_str(), Cell(m, b).c_str(), Ratio(m, c, o).c_str(),
                        Ratio(m, c, b).c_str(),
                        i == 0 ? (row.peer.whole ? row.peer.strName.c_str() : "(no peer)") : "");
        }
    for (int i = 0; i < 2; ++i) {
        const std::map<std::string, double>& m = measures[i];
        const std::string c = "corvala/region-grow-uniform", o = "own/region-grow-uniform";
        // No run has an empty name, so looking up \"\" gives the dashes for the banded columns,
        // which the uniform case doesn't have.
        std::printf("%-16s %-8d %s %s %s %s %s  %s\n", i == 0 ? "region-grow" : "", i == 0 ? 1 : nCores,
                    Cell(m, c).c_str(), Cell(m, o).c_str(), Cell(m, "").c_str(), Ratio(m, c, o).c_str(),
                    Ratio(m, c, "").c_str(),
                    i == 0 ? "uniform 4096 x 4096, 75 % region: floodFill from (10, 10) with the copy" : "");
    }
    std::printf("without a peer, not timed here: genetic, prototyping (see bench_genetic, bench_prototyping)\n");
}
} // namespace

int main(int argc, char** argv)
{
    // Takes the library's own flags out of argv; whatever remains is reported as unknown and ends
    // the program.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const std::vector<CRow> rows = Rows();
    Register(rows);
    const int nCores = HardwareThreadCount();
    std::map<std::string, double> measures[2];
    for (int i = 0; i < 2; ++i) {
        const int nThreads = i == 0 ? 1 : nCores;
        std::printf("== %d thread%s\n", nThreads, nThreads == 1 ? "" : "s");
        // Both libraries get the same number of threads before the pass, so each line of the table
        // compares like with like. BandCount reads OpenCV's setting while the runs go on.
        SetDefaultThreadCount(nThreads);
        cv::setNumThreads(nThreads);
        CTableReporter reporter(measures[i]);
        // The same registered runs go through a new reporter in each pass, so the two passes fill
        // separate maps under the same names.
        benchmark::RunSpecifiedBenchmarks(&reporter);
    }
    PrintTable(rows, measures, nCores);
    benchmark::Shutdown();
    return 0;
}
