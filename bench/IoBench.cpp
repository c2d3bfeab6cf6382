// Reading and writing image files other than BMP on a 4096 x 4096 photo-like picture: decoding into
// a DIB (PNG, JPEG, TIFF, WebP, a 256-colour GIF) and encoding (PNG, JPEG, TIFF, WebP), each file made by the program's
// own writer. The counter time_per_pixel is the time per pixel.
#include "BenchSupport.h"
#include "io/ImageDecode.h"
#include "io/ImageEncode.h"
#include "io/ImageIo.h"
#include "platform/File.h"

#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <cstdio>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
constexpr int kSize = 4096;

const CRaster& Picture()
{
    static const CRaster picture = MakePhotoLikeRaster(kSize, kSize);
    return picture;
}

// The picture as the program writes it in eFormat.
const std::vector<std::uint8_t>& Encoded(EImageFormat eFormat)
{
    // References to elements of a std::map stay valid when others are inserted, so a caller may
    // keep the returned one while further formats are added. An empty vector marks a format not
    // made yet.
    static std::map<EImageFormat, std::vector<std::uint8_t>> files;
    std::vector<std::uint8_t>& bytes = files[eFormat];
    if (bytes.empty()) {
        // Has to be a writable array: mkstemp replaces the six X with a unique suffix and creates
        // the file. Its descriptor is closed at once, as the writer and the reader below open the
        // file by name.
        char name[] = "/tmp/corvala-io-bench-XXXXXX";
        const int descriptor = ::mkstemp(name);
        ::close(descriptor);
        std::string strError;
        SaveRasterImage(Picture(), name, eFormat, strError);
        CFile file;
        file.Open(name, CFile::modeRead);
        bytes.resize(std::size_t(file.GetLength()));
        file.ReadAt(0, bytes.data(), bytes.size());
        // The bytes are in memory by now. Removing a file that is still open is allowed on POSIX
        // systems; only its name goes at once.
        std::remove(name);
    }
    return bytes;
}

void Decode(benchmark::State& state, EImageFormat eFormat)
{
    InitImageIo();
    // Fetched before the loop, so the encoding done on the first request is not timed.
    const std::vector<std::uint8_t>& bytes = Encoded(eFormat);
    for (auto _ : state) {
        std::string strError, strFormat;
        CBlockOwner dib(DecodeImageBytes(bytes.data(), bytes.size(), &strError, &strFormat));
        benchmark::DoNotOptimize(dib.Get());
    }
    ReportTimePerPixel(state, double(kSize) * kSize);
}

// The picture as a 256-colour GIF (each channel's top bits as the index), written with giflib.
const std::vector<std::uint8_t>& EncodedGif()
{
    static std::vector<std::uint8_t> bytes;
    if (!bytes.empty())
        return bytes;
    int error = 0;
    // giflib hands its output to this callback piece by piece. The lambda captures nothing, so
    // that it converts to a plain function pointer, and reaches the vector through UserData.
    // Returning n reports the whole piece as written.
    GifFileType* gif = EGifOpen(
        &bytes,
        [](GifFileType* g, const GifByteType* p, int n) {
            auto* out = static_cast<std::vector<std::uint8_t>*>(g->UserData);
            out->insert(out->end(), p, p + n);
            return n;
        },
        &error);
    GifColorType colours[256];
    // The index holds three bits of red, three of green and two of blue. The factors spread them
    // over the byte range: 7 * 36 = 252 and 3 * 85 = 255.
    for (int i = 0; i < 256; ++i)
        colours[i] = {GifByteType((i >> 5) * 36), GifByteType(((i >> 2) & 7) * 36), GifByteType((i & 3) * 85)};
    ColorMapObject* map = GifMakeMapObject(256, colours);
    // giflib needs this order: screen, image, then the lines from the top. The image passes no
    // colour map of its own and so uses the screen's.
    EGifPutScreenDesc(gif, kSize, kSize, 8, 0, map);
    EGifPutImageDesc(gif, 0, 0, kSize, kSize, false, nullptr);
    std::vector<GifPixelType> line(kSize);
    for (int y = 0; y < kSize; ++y) {
        int x = 0;
        // Colour 230, 40, 30 gives 7 << 5 | 1 << 2 | 0 = 228, whose palette entry is 252, 36, 0.
        for (COLORREF c : Picture().row(y))
            line[std::size_t(x++)] =
                GifPixelType((GetRValue(c) >> 5) << 5 | (GetGValue(c) >> 5) << 2 | GetBValue(c) >> 6);
        EGifPutLine(gif, line.data(), kSize);
    }
    // Closing writes the trailer, so the vector holds a complete GIF only after this call.
    EGifCloseFile(gif, &error);
    // giflib copied the map for the screen, so this one is still ours to free.
    GifFreeMapObject(map);
    return bytes;
}

void BM_DecodeGif(benchmark::State& state)
{
    InitImageIo();
    const std::vector<std::uint8_t>& bytes = EncodedGif();
    for (auto _ : state) {
        std::string strError, strFormat;
        CBlockOwner dib(DecodeImageBytes(bytes.data(), bytes.size(), &strError, &strFormat));
        benchmark::DoNotOptimize(dib.Get());
    }
    ReportTimePerPixel(state, double(kSize) * kSize);
}

void BM_DecodePng(benchmark::State& state) { Decode(state, EImageFormat::Png); }
void BM_DecodeJpeg(benchmark::State& state) { Decode(state, EImageFormat::Jpeg); }
void BM_DecodeTiff(benchmark::State& state) { Decode(state, EImageFormat::Tiff); }
void BM_DecodeWebp(benchmark::State& state) { Decode(state, EImageFormat::Webp); }

void Encode(benchmark::State& state, EImageFormat eFormat)
{
    InitImageIo();
    for (auto _ : state) {
        CFile file;
        // Writing to the null device leaves disk speed out of the time. The file is opened anew
        // for each iteration, so every encoding starts on a fresh CFile.
        file.Open("/dev/null", CFile::modeWrite);
        std::string strError;
        benchmark::DoNotOptimize(WriteRasterImage(Picture(), file, eFormat, strError));
    }
    ReportTimePerPixel(state, double(kSize) * kSize);
}

void BM_EncodePng(benchmark::State& state) { Encode(state, EImageFormat::Png); }
void BM_EncodeJpeg(benchmark::State& state) { Encode(state, EImageFormat::Jpeg); }
void BM_EncodeTiff(benchmark::State& state) { Encode(state, EImageFormat::Tiff); }
void BM_EncodeWebp(benchmark::State& state) { Encode(state, EImageFormat::Webp); }
} // namespace

BENCHMARK(BM_DecodePng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeJpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeTiff)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeWebp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeGif)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodePng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeJpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeTiff)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeWebp)->Unit(benchmark::kMillisecond);
