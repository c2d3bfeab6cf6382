// DibPaint of a 4096 x 4096 picture at 24, 32 and 8 bits, beside a plain copy of the same pixel
// bytes. The counter ns_per_pixel is the time per pixel in nanoseconds (the library labels it "s").
#include "BenchSupport.h"
#include "dib/Dib.h"
#include "dib/Myfile.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {
constexpr int kSize = 4096;

// A 40-byte-header DIB of the picture at the bit count (8: grey from the green channel).
HDIB MakeDib(int nBitCount)
{
    // Every bit count starts from this one picture, so the DibPaint runs differ in format and not
    // in content.
    const CRaster picture = MakePhotoLikeRaster(kSize, kSize);
    if (nBitCount == 24)
        return DibFromRaster(picture);
    const int bytes = nBitCount / 8;
    // DIB rows are padded to a multiple of 4 bytes. At this width the padding is nil: 4096 bytes
    // at 8 bits, 16384 at 32.
    const std::size_t stride = (std::size_t(kSize) * bytes + 3) / 4 * 4;
    const std::size_t table = nBitCount == 8 ? 1024 : 0;
    HDIB hDib = GlobalAlloc(40 + table + stride * kSize);
    std::uint8_t* p = GlobalLock(hDib);
    // The header's first 12 bytes: its own size, then width and height. A positive height means
    // the rows are stored bottom-up.
    const std::uint32_t header[] = {40, kSize, kSize};
    std::memcpy(p, header, sizeof header);
    p[12] = 1;
    p[14] = std::uint8_t(nBitCount);
    // A palette entry is blue, green, red and a spare byte. Entry 200 becomes 200, 200, 200, so a
    // pixel's index is its grey level.
    for (std::size_t i = 0; i < table / 4; ++i)
        std::memset(p + 40 + 4 * i, int(i), 3);
    std::uint8_t* bits = p + 40 + table;
    for (int y = 0; y < kSize; ++y) {
        // Picture row 0 goes to the last stored row, at stride * 4095, to match the positive
        // height.
        std::uint8_t* out = bits + stride * std::size_t(kSize - 1 - y);
        for (COLORREF c : picture.row(y)) {
            if (nBitCount == 8) {
                *out++ = std::uint8_t(GetGValue(c));
            } else {
                // A 32-bit pixel lies in memory as blue, green, red, then an unused byte.
                const std::uint8_t bgra[4] = {std::uint8_t(GetBValue(c)), std::uint8_t(GetGValue(c)),
                                              std::uint8_t(GetRValue(c)), 0};
                std::memcpy(out, bgra, 4);
                out += 4;
            }
        }
    }
    GlobalUnlock(hDib);
    return hDib;
}

void SetPixelCounter(benchmark::State& state) { ReportTimePerPixel(state, double(kSize) * kSize); }

void BM_DibPaint(benchmark::State& state)
{
    // Built before the loop, so neither the picture nor the DIB counts in the time.
    const CBlockOwner dib(MakeDib(int(state.range(0))));
    CRaster target;
    target.Create(kSize, kSize);
    const RECT rc{0, 0, kSize, kSize};
    for (auto _ : state) {
        DibPaint(target, rc, dib.Get(), rc, nullptr);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    SetPixelCounter(state);
}

void BM_CopyPixelBytes(benchmark::State& state)
{
    // The same row padding as the DIB's, without header or palette: at 24 bits 12288 bytes a row,
    // 50331648 in all.
    const std::size_t bytes = (std::size_t(kSize) * std::size_t(state.range(0) / 8) + 3) / 4 * 4 * kSize;
    // Filling both buffers first keeps their first-touch page faults out of the timed copies.
    std::vector<std::uint8_t> from(bytes, 1), to(bytes, 0);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    SetPixelCounter(state);
}
} // namespace

BENCHMARK(BM_DibPaint)->Arg(24)->Arg(32)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyPixelBytes)->Arg(24)->Arg(32)->Arg(8)->Unit(benchmark::kMillisecond);
