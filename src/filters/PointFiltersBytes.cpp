// The invert command on red, green, blue bytes: the picture InvertColours and the frame's border
// give, read from another library's array and written as packed rows, with no raster on the way.
#include "filters/FilterClones.h"
#include "filters/PointFilters.h"
#include "platform/Parallel.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace {
using CMaxima = std::array<std::uint8_t, 3>;

// Thirty-two bytes, as the packed loops take them; three make a step of whole pixels, in which byte k
// always holds channel k mod 3.
using CBytes32 = std::uint8_t __attribute__((vector_size(32)));
constexpr std::size_t kStep = 3 * sizeof(CBytes32);

// The three vectors of a step from `in` (no alignment needed).
inline void LoadStep(const std::uint8_t* in, CBytes32& u, CBytes32& v, CBytes32& w)
{
    std::memcpy(&u, in, 32), std::memcpy(&v, in + 32, 32), std::memcpy(&w, in + 64, 32);
}

CORVALA_FILTER_CLONES
void PackedMaximaRow(const std::uint8_t* in, int n, CMaxima& maxima)
{
    const std::size_t nBytes = 3 * std::size_t(n);
    CBytes32 a{}, b{}, c{};
    std::size_t i = 0;
    for (; i + kStep <= nBytes; i += kStep) {
        CBytes32 u, v, w;
        LoadStep(in + i, u, v, w);
        a = a > u ? a : u;
        b = b > v ? b : v;
        c = c > w ? c : w;
    }
    const CBytes32 lanes[3] = {a, b, c};
    std::uint8_t bytes[kStep];
    std::memcpy(bytes, lanes, kStep);
    for (std::size_t k = 0; k < kStep; ++k)
        maxima[k % 3] = std::max(maxima[k % 3], bytes[k]);
    for (; i < nBytes; ++i)
        maxima[i % 3] = std::max(maxima[i % 3], in[i]);
}

void StridedMaximaRow(const std::uint8_t* in, std::ptrdiff_t nPixelStride, std::ptrdiff_t nChannelStride, int n,
                      CMaxima& maxima)
{
    for (int x = 0; x < n; ++x, in += nPixelStride)
        for (int c = 0; c < 3; ++c)
            maxima[c] = std::max(maxima[c], in[c * nChannelStride]);
}

// |max - value| of each byte, which is the low byte InvertRow keeps.
inline std::uint8_t Distance(std::uint8_t a, std::uint8_t b) { return std::uint8_t(a > b ? a - b : b - a); }

CORVALA_FILTER_CLONES
void PackedInvertRow(const std::uint8_t* in, std::uint8_t* out, int n, const std::uint8_t (&pattern)[kStep])
{
    const std::size_t nBytes = 3 * std::size_t(n);
    CBytes32 maxima[3];
    std::memcpy(maxima, pattern, kStep);
    const CBytes32 a = maxima[0], b = maxima[1], c = maxima[2];
    std::size_t i = 0;
    for (; i + kStep <= nBytes; i += kStep) {
        CBytes32 u, v, w;
        LoadStep(in + i, u, v, w);
        // max - min, the distance either way.
        const CBytes32 du = (a > u ? a : u) - (a > u ? u : a), dv = (b > v ? b : v) - (b > v ? v : b),
                       dw = (c > w ? c : w) - (c > w ? w : c);
        std::memcpy(out + i, &du, 32);
        std::memcpy(out + i + 32, &dv, 32);
        std::memcpy(out + i + 64, &dw, 32);
    }
    for (; i < nBytes; ++i)
        out[i] = Distance(pattern[i % 3], in[i]);
}

void StridedInvertRow(const std::uint8_t* in, std::ptrdiff_t nPixelStride, std::ptrdiff_t nChannelStride,
                      std::uint8_t* out, int n, const CMaxima& maxima)
{
    for (int x = 0; x < n; ++x, in += nPixelStride, out += 3)
        for (int c = 0; c < 3; ++c)
            out[c] = Distance(maxima[c], in[c * nChannelStride]);
}
} // namespace

bool InvertColoursBytes(const CRgbBytesView& source, std::uint8_t* out, const CProgress& progress)
{
    const int w = source.nWidth, h = source.nHeight;
    const bool bPacked = source.HasPackedRows();
    // InversionMaxima's range, x = 0..w-2, y = 0..h-2, in bands whose maxima are then combined.
    const int nRows = h - 1, nGrain = RowsPerChunk(w);
    CMaxima maxima{};
    if (nRows > 0 && w > 1) {
        std::vector<CMaxima> bandMaxima(std::size_t((nRows + nGrain - 1) / nGrain), CMaxima{});
        ParallelForChunks(0, nRows, nGrain, [&](int y0, int y1) {
            CMaxima band{};
            for (int y = y0; y < y1; ++y)
                if (bPacked)
                    PackedMaximaRow(source.Row(y), w - 1, band);
                else
                    StridedMaximaRow(source.Row(y), source.nPixelStride, source.nChannelStride, w - 1, band);
            bandMaxima[std::size_t(y0 / nGrain)] = band;
        });
        for (const CMaxima& band : bandMaxima)
            for (int c = 0; c < 3; ++c)
                maxima[c] = std::max(maxima[c], band[c]);
    }
    std::uint8_t pattern[kStep];
    for (std::size_t k = 0; k < kStep; ++k)
        pattern[k] = maxima[k % 3];

    const std::size_t nRowBytes = 3 * std::size_t(w);
    return ForEachRowBand(0, h, w, progress, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            std::uint8_t* row = out + std::size_t(y) * nRowBytes;
            // The border the frame draws: the first and last rows and columns black.
            if (y == 0 || y == h - 1) {
                std::memset(row, 0, nRowBytes);
                continue;
            }
            if (bPacked)
                PackedInvertRow(source.Row(y), row, w, pattern);
            else
                StridedInvertRow(source.Row(y), source.nPixelStride, source.nChannelStride, row, w, maxima);
            std::memset(row, 0, 3);
            std::memset(row + nRowBytes - 3, 0, 3);
        }
    });
}
