#include "view/PaneRender.h"

#include "platform/Parallel.h"

#include <algorithm>
#include <vector>

namespace {
inline std::uint32_t Argb(COLORREF c)
{
    return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

// The image pixels [first[i], first[i + 1]) that device pixel d0 + i shows, clipped to [0, n).
std::vector<int> Spans(int d0, int count, int n, CZoom zoom)
{
    std::vector<int> first(std::size_t(count) + 1);
    for (int i = 0; i <= count; ++i)
        first[std::size_t(i)] = std::min(ImageCoordinate(std::int64_t(d0) + i, zoom), n);
    return first;
}

void RenderNearest(const CRaster& raster, int nRows, CZoom zoom, int dx, int dy, int cx, int cy, std::uint32_t* pOut,
                   std::ptrdiff_t nStride)
{
    std::vector<int> columns(static_cast<std::size_t>(cx));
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

void RenderAverage(const CRaster& raster, int nRows, CZoom zoom, int dx, int dy, int cx, int cy, std::uint32_t* pOut,
                   std::ptrdiff_t nStride)
{
    const std::vector<int> xs = Spans(dx, cx, raster.Width(), zoom);
    const std::vector<int> ys = Spans(dy, cy, nRows, zoom);
    ParallelForChunks(0, cy, 16, [&](int a, int b) {
        for (int j = a; j < b; ++j) {
            const int y0 = std::min(ys[std::size_t(j)], nRows - 1);
            const int y1 = std::max(ys[std::size_t(j) + 1], y0 + 1);
            std::uint32_t* out = pOut + j * nStride;
            for (int i = 0; i < cx; ++i) {
                const int x0 = std::min(xs[std::size_t(i)], raster.Width() - 1);
                const int x1 = std::max(xs[std::size_t(i) + 1], x0 + 1);
                std::uint32_t r = 0, g = 0, bl = 0;
                for (int y = y0; y < y1; ++y) {
                    const COLORREF* src = raster.row(y).data();
                    for (int x = x0; x < x1; ++x) {
                        r += src[x] & 0xFFu;
                        g += (src[x] >> 8) & 0xFFu;
                        bl += (src[x] >> 16) & 0xFFu;
                    }
                }
                const std::uint32_t n = std::uint32_t(y1 - y0) * std::uint32_t(x1 - x0);
                out[i] = 0xFF000000u | ((r + n / 2) / n) << 16 | ((g + n / 2) / n) << 8 | ((bl + n / 2) / n);
            }
        }
    });
}
} // namespace

void RenderPane(const CRaster& raster, int nRows, CZoom zoom, int dx, int dy, int cx, int cy, std::uint32_t* pOut,
                std::ptrdiff_t nStride)
{
    nRows = std::min(nRows, raster.Height());
    if (raster.IsEmpty() || nRows <= 0 || cx <= 0 || cy <= 0)
        return;
    if (zoom < kZoomActual)
        RenderAverage(raster, nRows, zoom, dx, dy, cx, cy, pOut, nStride);
    else
        RenderNearest(raster, nRows, zoom, dx, dy, cx, cy, pOut, nStride);
}
