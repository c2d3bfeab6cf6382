/*
 * Scales a raster to device pixels for one pane. RenderPane limits the row count and picks one of
 * two samplers by zoom; each works out its coordinate tables once and then fills bands of output
 * rows in parallel. The bands share the raster and the tables for reading only, and each writes
 * just its own output rows, so they need no lock.
 */
#include "view/PaneRender.h"

#include "platform/Parallel.h"

#include <algorithm>
#include <vector>

namespace {
// A COLORREF keeps red in its low byte while the output word wants blue there, so the two change
// places: 200,180,90 is 0x005AB4C8 and becomes 0xFFC8B45A.
inline std::uint32_t Argb(COLORREF c)
{
    return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

// The image pixels [first[i], first[i + 1]) that device pixel d0 + i shows, clipped to [0, n).
std::vector<int> Spans(int d0, int count, int n, CZoom zoom)
{
    // One entry more than there are pixels: a pixel's end is the next one's start, so neighbours
    // neither overlap nor leave a gap.
    std::vector<int> first(std::size_t(count) + 1);
    for (int i = 0; i <= count; ++i)
        first[std::size_t(i)] = std::min(ImageCoordinate(std::int64_t(d0) + i, zoom), n);
    return first;
}

void RenderNearest(const CRaster& raster, int nRows, CZoom zoom, int dx, int dy, int cx, int cy, std::uint32_t* pOut,
                   std::ptrdiff_t nStride)
{
    std::vector<int> columns(static_cast<std::size_t>(cx));
    // The column lookup is the same in every row, so it is done once ahead of the loop. The sum is
    // taken in 64 bits to keep dx + i from overflowing.
    for (int i = 0; i < cx; ++i)
        columns[std::size_t(i)] = std::min(ImageCoordinate(std::int64_t(dx) + i, zoom), raster.Width() - 1);
    ParallelForChunks(0, cy, 64, [&](int a, int b) {
        for (int j = a; j < b; ++j) {
            const int y = std::min(ImageCoordinate(std::int64_t(dy) + j, zoom), nRows - 1);
            const COLORREF* src = raster.row(y).data();
            std::uint32_t* out = pOut + j * nStride;
            for (int i = 0; i < cx; ++i)
                out[i] = Argb(src[columns[std::size_t(i)]]);
        }
    });
}

// The three channels of a colour spread over one 64-bit word, 21 bits each, so that one addition sums
// all three; a device pixel covers at most 17 x 17 image pixels, far below the 8192 a field holds.
inline std::uint64_t Spread(COLORREF c)
{
    // Green moves from bit 8 to bit 21 and blue from bit 16 to bit 42; the casts come before the
    // shifts because 32 bits would lose the top.
    return (c & 0xFFu) | (std::uint64_t(c & 0xFF00u) << 13) | (std::uint64_t(c & 0xFF0000u) << 26);
}

void RenderAverage(const CRaster& raster, int nRows, CZoom zoom, int dx, int dy, int cx, int cy, std::uint32_t* pOut,
                   std::ptrdiff_t nStride)
{
    const std::vector<int> xs = Spans(dx, cx, raster.Width(), zoom);
    const std::vector<int> ys = Spans(dy, cy, nRows, zoom);
    ParallelForChunks(0, cy, 16, [&](int a, int b) {
        // One buffer per band, so threads never add into the same sums; it is cleared again for
        // each output row.
        std::vector<std::uint64_t> sums(static_cast<std::size_t>(cx));
        for (int j = a; j < b; ++j) {
            const int y0 = std::min(ys[std::size_t(j)], nRows - 1);
            // Past the end both bounds equal nRows; with 100 rows that gives y0 = 99 and y1 = 100,
            // so at least one row is read and the divisor below is never 0.
            const int y1 = std::max(ys[std::size_t(j) + 1], y0 + 1);
            std::fill(sums.begin(), sums.end(), 0);
            for (int y = y0; y < y1; ++y) {
                const COLORREF* src = raster.row(y).data();
                for (int i = 0; i < cx; ++i) {
                    const int x0 = std::min(xs[std::size_t(i)], raster.Width() - 1);
                    const int x1 = std::max(xs[std::size_t(i) + 1], x0 + 1);
                    std::uint64_t sum = 0;
                    for (int x = x0; x < x1; ++x)
                        sum += Spread(src[x]);
                    sums[std::size_t(i)] += sum;
                }
            }
            std::uint32_t* out = pOut + j * nStride;
            for (int i = 0; i < cx; ++i) {
                const int x0 = std::min(xs[std::size_t(i)], raster.Width() - 1);
                const int x1 = std::max(xs[std::size_t(i) + 1], x0 + 1);
                const std::uint64_t n = std::uint64_t(y1 - y0) * std::uint64_t(x1 - x0);
                const std::uint64_t s = sums[std::size_t(i)];
                // Adding half the divisor rounds to nearest: a sum of 7 over 4 pixels gives (7 +
                // 2) / 4 = 2.
                const std::uint64_t r = ((s & 0x1FFFFF) + n / 2) / n;
                const std::uint64_t g = (((s >> 21) & 0x1FFFFF) + n / 2) / n;
                const std::uint64_t bl = (((s >> 42) & 0x1FFFFF) + n / 2) / n;
                out[i] = 0xFF000000u | std::uint32_t(r << 16 | g << 8 | bl);
            }
        }
    });
}
} // namespace

void RenderPane(const CRaster& raster, int nRows, CZoom zoom, int dx, int dy, int cx, int cy, std::uint32_t* pOut,
                std::ptrdiff_t nStride)
{
    nRows = std::min(nRows, raster.Height());
    // Nothing is written in these cases; the samplers rely on it, since they clamp to the last row
    // and column, which must exist.
    if (raster.IsEmpty() || nRows <= 0 || cx <= 0 || cy <= 0)
        return;
    if (zoom < kZoomActual)
        RenderAverage(raster, nRows, zoom, dx, dy, cx, cy, pOut, nStride);
    else
        RenderNearest(raster, nRows, zoom, dx, dy, cx, cy, pOut, nStride);
}
