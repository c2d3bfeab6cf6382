// Reading and writing image files other than BMP on a 4096 x 4096 photo-like picture: Qt's decoding
// into a DIB (PNG, JPEG), the conversion of a decoded picture into a DIB alone, and encoding (PNG,
// JPEG). The counter time_per_pixel is the time per pixel.
#include "BenchSupport.h"
#include "io/ImageDecode.h"
#include "io/ImageEncode.h"
#include "io/ImageIo.h"
#include "io/ImageToDib.h"
#include "platform/File.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

#include <benchmark/benchmark.h>

#include <map>
#include <string>

namespace {
constexpr int kSize = 4096;

const CRaster& Picture()
{
    static const CRaster picture = MakePhotoLikeRaster(kSize, kSize);
    return picture;
}

// Repacks the raster into Qt's 32-bit layout, with alpha set to 255: red 230, green 40 and blue 30
// become 0xffe6281e.
QImage PictureImage()
{
    QImage image(kSize, kSize, QImage::Format_RGB32);
    for (int y = 0; y < kSize; ++y) {
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (COLORREF c : Picture().row(y))
            *out++ = qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
    }
    return image;
}

// Encodes the picture once per format and keeps the bytes for later calls. An empty entry means
// not encoded yet, and the returned reference stays valid when another format is added, since
// std::map does not move its elements.
const QByteArray& Encoded(const char* pszFormat)
{
    static std::map<std::string, QByteArray> files;
    QByteArray& bytes = files[pszFormat];
    if (bytes.isEmpty()) {
        // Writes straight into the map's entry; buffer and writer end with this block, before the
        // bytes are returned.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, pszFormat);
        writer.setQuality(95);
        writer.write(PictureImage());
    }
    return bytes;
}

void Decode(benchmark::State& state, const char* pszFormat)
{
    InitImageIo();
    // The first call for a format encodes the picture, which must stay out of the timed loop.
    const QByteArray& bytes = Encoded(pszFormat);
    for (auto _ : state) {
        std::string strError, strFormat;
        // The owner ends with the iteration, so its destructor is timed as well.
        CBlockOwner dib(DecodeImageBytes(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                         std::size_t(bytes.size()), &strError, &strFormat));
        benchmark::DoNotOptimize(dib.Get());
    }
    ReportTimePerPixel(state, double(kSize) * kSize);
}

void BM_DecodePng(benchmark::State& state) { Decode(state, "png"); }
void BM_DecodeJpeg(benchmark::State& state) { Decode(state, "jpeg"); }

void BM_DecodedPictureToDib(benchmark::State& state)
{
    // Prepared ahead of the loop, so that the conversion is timed without any decoding.
    const QImage image = PictureImage();
    for (auto _ : state) {
        CBlockOwner dib(DibFromImage(image));
        benchmark::DoNotOptimize(dib.Get());
    }
    ReportTimePerPixel(state, double(kSize) * kSize);
}

void Encode(benchmark::State& state, EImageFormat eFormat)
{
    for (auto _ : state) {
        CFile file;
        // The device discards what is written, so the time shows the encoder and not the disk.
        file.Open("/dev/null", CFile::modeWrite);
        std::string strError;
        benchmark::DoNotOptimize(WriteRasterImage(Picture(), file, eFormat, strError));
    }
    ReportTimePerPixel(state, double(kSize) * kSize);
}

void BM_EncodePng(benchmark::State& state) { Encode(state, EImageFormat::Png); }
void BM_EncodeJpeg(benchmark::State& state) { Encode(state, EImageFormat::Jpeg); }
} // namespace

BENCHMARK(BM_DecodePng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeJpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodedPictureToDib)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodePng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeJpeg)->Unit(benchmark::kMillisecond);
