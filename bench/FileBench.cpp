// A whole 4096 x 4096 24-bit BMP file: read and decoded onto a raster, and encoded and written (the
// atomic save, fsync included, so disk speed shows), beside the encoding alone.
#include "BenchSupport.h"
#include "dib/Dib.h"
#include "dib/Myfile.h"
#include "platform/File.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {
constexpr int kSize = 4096;

const CRaster& Photo()
{
    static const CRaster photo = MakePhotoLikeRaster(kSize, kSize);
    return photo;
}

// The process id keeps two runs at the same time from sharing a file, and pszName keeps the read
// and write benchmarks apart: process 1234 reads corvala-bench-1234-read.bmp.
std::string ScratchPath(const char* pszName)
{
    return (std::filesystem::temp_directory_path() /
            ("corvala-bench-" + std::to_string(::getpid()) + "-" + pszName + ".bmp"))
        .string();
}

void BM_ReadAndDecode(benchmark::State& state)
{
    const std::string strPath = ScratchPath("read");
    std::string strError;
    // The input file is written before the loop, so saving it is not timed. On failure there is
    // nothing to read, and the benchmark ends before its loop starts.
    if (!SaveRasterAsBmp(Photo(), strPath, strError)) {
        state.SkipWithError(strError.c_str());
        return;
    }
    for (auto _ : state) {
        CFile file;
        if (!file.Open(strPath, CFile::modeRead)) {
            state.SkipWithError("cannot open the scratch file");
            // SkipWithError only marks the run as failed; the loop body must be left explicitly.
            break;
        }
        const CBlockOwner dib(ReadBmpFile(file));
        CRaster picture;
        // The raster is created inside the loop, so its allocation counts in the time along with
        // the reading and the painting.
        picture.Create(kSize, kSize);
        const RECT rc{0, 0, kSize, kSize};
        DibPaint(picture, rc, dib.Get(), rc, nullptr);
        benchmark::DoNotOptimize(picture.data());
        benchmark::ClobberMemory();
    }
    std::filesystem::remove(strPath);
    ReportTimePerPixel(state, double(kSize) * kSize);
}

void BM_EncodeAndWrite(benchmark::State& state)
{
    const std::string strPath = ScratchPath("write");
    Photo(); // made once, outside the timing, whichever benchmark runs first
    for (auto _ : state) {
        std::string strError;
        // Each iteration saves to the same path, so from the second one on the save replaces an
        // existing file.
        if (!SaveRasterAsBmp(Photo(), strPath, strError)) {
            state.SkipWithError(strError.c_str());
            break;
        }
    }
    // Also reached after a failed save; remove only returns false when there is no file.
    std::filesystem::remove(strPath);
    ReportTimePerPixel(state, double(kSize) * kSize);
}

void BM_EncodeToBlock(benchmark::State& state)
{
    // Has the picture built before the loop starts, outside the timing.
    Photo();
    for (auto _ : state) {
        // The owner ends with the iteration, so one encoded block at a time is held and its
        // release is timed too.
        const CBlockOwner dib(DibFromRaster(Photo()));
        benchmark::DoNotOptimize(dib.Get());
    }
    ReportTimePerPixel(state, double(kSize) * kSize);
}
} // namespace

BENCHMARK(BM_ReadAndDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeAndWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeToBlock)->Unit(benchmark::kMillisecond);
