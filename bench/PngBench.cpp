// PNG encoding of the photographs: the banded encoder against libpng as the window and the CLI use
// it today (zlib level 4, libpng's filter choice, one thread), on a 12-megapixel mosaic of the photos
// and on each photo. The counter file_bytes is the size of the file, time_per_pixel its time.
#include "BenchSupport.h"
#include "PhotoMosaic.h"
#include "io/PngBandEncoder.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <vector>

namespace {
// Built once, on the first call, and shared by both encoders, so they compress the same pixels.
const CRaster& Mosaic()
{
    static const CRaster mosaic = MakePhotoMosaic(4000, 3000);
    return mosaic;
}

const std::vector<CRaster>& Photos()
{
    static const std::vector<CRaster> photos = LoadPhotos();
    return photos;
}

std::size_t EncodeBanded(const CRaster& raster)
{
    // The raster's red, green, blue and unused bytes are read in place.
    const CPngPicture picture{reinterpret_cast<const std::uint8_t*>(raster.data()),
                              std::ptrdiff_t(raster.Width()) * 4,
                              raster.Width(),
                              raster.Height(),
                              3,
                              4};
    std::size_t nBytes = 0;
    std::string strError;
    // The sink only adds up the sizes and returns true to go on, so no disk time enters the
    // measurement.
    EncodePngBands(
        picture, [&](const std::uint8_t*, std::size_t n) { return nBytes += n, true; }, strError);
    return nBytes;
}

// libpng's write callback: the io pointer is the address of the caller's nBytes, set by
// png_set_write_fn.
void CountBytes(png_structp png, png_bytep, png_size_t n) { *static_cast<std::size_t*>(png_get_io_ptr(png)) += n; }

std::size_t EncodeLibpng(const CRaster& raster)
{
    std::size_t nBytes = 0;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // With no error handler of its own, libpng reports a failure by jumping back here; the structs
    // are freed and the size is 0.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return 0;
    }
    png_set_write_fn(png, &nBytes, CountBytes, nullptr);
    png_set_compression_level(png, 4);
    png_set_IHDR(png, info, png_uint_32(raster.Width()), png_uint_32(raster.Height()), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Drops the fourth byte of each pixel as rows are written. It must follow png_write_info,
    // which sets the row layout from the RGB header and would undo an earlier call.
    png_set_filler(png, 0, PNG_FILLER_AFTER);
    for (int y = 0; y < raster.Height(); ++y)
        png_write_row(png, reinterpret_cast<png_const_bytep>(raster.row(y).data()));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return nBytes;
}

template <std::size_t (*Encode)(const CRaster&)>
void BM_Mosaic12MP(benchmark::State& state)
{
    // This first use also builds the mosaic, which keeps loading the photos out of the timed loop.
    if (Mosaic().IsEmpty()) {
        state.SkipWithError(kNoPhotos);
        return;
    }
    std::size_t nBytes = 0;
    // Each iteration overwrites nBytes, so the counter shows the size of one file and not a sum
    // over iterations.
    for (auto _ : state)
        benchmark::DoNotOptimize(nBytes = Encode(Mosaic()));
    state.counters["file_bytes"] = double(nBytes);
    ReportTimePerPixel(state, double(Mosaic().Width()) * Mosaic().Height());
}

template <std::size_t (*Encode)(const CRaster&)>
void BM_EachPhoto(benchmark::State& state)
{
    if (Photos().empty()) {
        state.SkipWithError(kNoPhotos);
        return;
    }
    std::size_t nBytes = 0;
    double dPixels = 0;
    for (auto _ : state) {
        // Both totals restart with each iteration and so describe one pass over the photos: for
        // 1000 x 800 and 600 x 400 that is 1,040,000 pixels, however often the loop runs.
        nBytes = 0;
        dPixels = 0;
        for (const CRaster& photo : Photos()) {
            nBytes += Encode(photo);
            dPixels += double(photo.Width()) * photo.Height();
        }
    }
    state.counters["file_bytes"] = double(nBytes);
    ReportTimePerPixel(state, dPixels);
}
} // namespace

BENCHMARK(BM_Mosaic12MP<EncodeBanded>)->Name("BM_EncodePng12MP/banded")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mosaic12MP<EncodeLibpng>)->Name("BM_EncodePng12MP/libpng")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EachPhoto<EncodeBanded>)->Name("BM_EncodePngPhotos/banded")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EachPhoto<EncodeLibpng>)->Name("BM_EncodePngPhotos/libpng")->Unit(benchmark::kMillisecond);
