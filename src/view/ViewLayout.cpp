/*
 * Works out where the image and the result go in the view, which zoom lets both fit, and which
 * pixel lies under a point. Zooms stay fractions, so they compare exactly and a length is rounded
 * only once, by an integer division. LayoutPanes turns content and zoom into pane rectangles;
 * PixelAt undoes that scaling, so it needs the same zoom and content the layout was built from.
 * FitZoom runs the other way, from view size to zoom. No state is kept between calls.
 */
#include "view/ViewLayout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numeric>

namespace {
// Must stay in ascending order: ZoomIn takes the first step above the zoom, ZoomOut the last one
// below it.
constexpr std::array<CZoom, 19> kZoomSteps = {{{1, 16},
                                               {1, 12},
                                               {1, 8},
                                               {1, 6},
                                               {1, 4},
                                               {1, 3},
                                               {1, 2},
                                               {2, 3},
                                               {1, 1},
                                               {3, 2},
                                               {2, 1},
                                               {3, 1},
                                               {4, 1},
                                               {6, 1},
                                               {8, 1},
                                               {12, 1},
                                               {16, 1},
                                               {24, 1},
                                               {32, 1}}};

CZoom Reduced(std::int64_t nNum, std::int64_t nDen)
{
    // 1200/800 has the divisor 400 and becomes 3/2, which keeps later products small. The test for
    // g > 1 also avoids dividing by zero when both terms are 0.
    const std::int64_t g = std::gcd(nNum, nDen);
    return g > 1 ? CZoom{nNum / g, nDen / g} : CZoom{nNum, nDen};
}

CZoom Smaller(CZoom a, CZoom b) { return b < a ? b : a; }
CZoom Larger(CZoom a, CZoom b) { return a < b ? b : a; }
CZoom Clamped(CZoom zoom) { return Smaller(Larger(zoom, kZoomMin), kZoomMax); }

// The largest zoom at which w x h fits into the view.
CZoom FitOf(std::int64_t w, std::int64_t h, int nViewWidth, int nViewHeight)
{
    // The tighter side decides: 3000 x 1000 in a 1500 x 1000 view gives 1/2 and 1/1, hence 1/2. w
    // and h become denominators and must be positive.
    return Smaller(Reduced(nViewWidth, w), Reduced(nViewHeight, h));
}
} // namespace

bool operator==(const CZoom& a, const CZoom& b) { return a.nNum * b.nDen == b.nNum * a.nDen; }
// Cross-multiplying keeps the order only while both denominators are positive.
bool operator<(const CZoom& a, const CZoom& b) { return a.nNum * b.nDen < b.nNum * a.nDen; }

CZoom ZoomIn(CZoom zoom)
{
    for (const CZoom& step : kZoomSteps)
        if (zoom < step)
            return step;
    return kZoomSteps.back();
}

CZoom ZoomOut(CZoom zoom)
{
    // Walked from the large end, so the first hit is the nearest step below: 5/7 gives 2/3, where
    // ZoomIn gives 1/1.
    for (auto it = kZoomSteps.rbegin(); it != kZoomSteps.rend(); ++it)
        if (*it < zoom)
            return *it;
    return kZoomSteps.front();
}

// 1/16 gives 2016 / 32 = 63 tenths, "6.3 %". 1/3 gives 333 tenths, so the whole percentage is
// taken afresh from the fraction, 203 / 6 = 33, which avoids rounding twice.
std::string ZoomText(CZoom zoom)
{
    // Rounded from the exact fraction, half up, so that 6.25 % reads the same on every machine.
    const std::int64_t nTenths = (2000 * zoom.nNum + zoom.nDen) / (2 * zoom.nDen);
    char text[32];
    if (nTenths < 100)
        std::snprintf(text, sizeof text, "%lld.%lld %%", static_cast<long long>(nTenths / 10),
                      static_cast<long long>(nTenths % 10));
    else
        std::snprintf(text, sizeof text, "%lld %%",
                      static_cast<long long>((200 * zoom.nNum + zoom.nDen) / (2 * zoom.nDen)));
    return text;
}

int ScaledLength(int n, CZoom zoom)
{
    // Without this an empty side would be raised to one pixel below.
    if (n <= 0)
        return 0;
    return int(std::max<std::int64_t>(1, std::int64_t(n) * zoom.nNum / zoom.nDen));
}

// At 3/2 the device pixels 0, 1, 2, 3 show image pixels 0, 0, 1, 2.
int ImageCoordinate(std::int64_t d, CZoom zoom) { return int(d * zoom.nDen / zoom.nNum); }

std::int64_t DevicePixel(double dLogical, double dDevicePixelRatio)
{
    // Truncating would turn -0.5 into 0 and put a pointer left of the view on the first column;
    // floor gives -1.
    return std::int64_t(std::floor(dLogical * dDevicePixelRatio));
}

CViewLayout LayoutPanes(const CViewContent& content, CZoom zoom, int nViewWidth)
{
    CViewLayout layout;
    const int sw = ScaledLength(content.nWidth, zoom);
    layout.image = {0, 0, sw, ScaledLength(content.nHeight, zoom)};
    if (content.nWidth <= 0 || content.nResultRows <= 0) {
        layout.nContentWidth = layout.image.cx;
        layout.nContentHeight = layout.image.cy;
        return layout;
    }
    layout.result = {0, 0, sw, ScaledLength(content.nResultRows, zoom)};
    // With panes 500 wide in a view of 1000, the first rule already chooses Over, while the second
    // still chooses Beside and needs 501 to go Below.
    if (content.bResultOver)
        layout.ePlacement = 2 * std::int64_t(sw) < nViewWidth ? EPlacement::Beside : EPlacement::Over;
    else
        layout.ePlacement = 2 * std::int64_t(sw) <= nViewWidth ? EPlacement::Beside : EPlacement::Below;
    if (layout.ePlacement == EPlacement::Beside)
        layout.result.x = sw;
    else if (layout.ePlacement == EPlacement::Below)
        layout.result.y = layout.image.cy;
    layout.nContentWidth = std::max(layout.image.cx, layout.result.x + layout.result.cx);
    layout.nContentHeight = std::max(layout.image.cy, layout.result.y + layout.result.cy);
    return layout;
}

CZoom FitZoom(const CViewContent& content, int nViewWidth, int nViewHeight)
{
    if (content.nWidth <= 0 || content.nHeight <= 0 || nViewWidth <= 0 || nViewHeight <= 0)
        return kZoomActual;
    const std::int64_t w = content.nWidth, h = content.nHeight, rows = content.nResultRows;
    if (rows <= 0)
        return Clamped(FitOf(w, h, nViewWidth, nViewHeight));
    if (content.bResultOver)
        return Clamped(FitOf(w, std::max(h, rows), nViewWidth, nViewHeight));
    // For 1000 x 500 with 500 result rows in a 1200 x 1200 view, beside gives 3/5 and below 6/5.
    // At 6/5 a pane is 1200 wide, so LayoutPanes does choose Below.
    const CZoom beside = FitOf(2 * w, std::max(h, rows), nViewWidth, nViewHeight);
    const CZoom below = FitOf(w, h + rows, nViewWidth, nViewHeight);
    return Clamped(Larger(beside, below));
}

std::optional<CPanePixel> PixelAt(const CViewLayout& layout, const CViewContent& content, CZoom zoom,
                                  std::int64_t nDeviceX, std::int64_t nDeviceY)
{
    // The result is drawn last, so where it covers the image its pixel is the one under the pointer.
    if (layout.ePlacement != EPlacement::ImageOnly && layout.result.Contains(nDeviceX, nDeviceY)) {
        const int x = ImageCoordinate(nDeviceX - layout.result.x, zoom);
        const int y = ImageCoordinate(nDeviceY - layout.result.y, zoom);
        // ScaledLength rounds down, so this holds at the layout's own zoom and content; it matters
        // when they differ from the layout's.
        if (x < content.nWidth && y < content.nResultRows)
            return CPanePixel{x, y, true};
    }
    if (layout.image.Contains(nDeviceX, nDeviceY)) {
        const int x = ImageCoordinate(nDeviceX - layout.image.x, zoom);
        const int y = ImageCoordinate(nDeviceY - layout.image.y, zoom);
        if (x < content.nWidth && y < content.nHeight)
            return CPanePixel{x, y, false};
    }
    return std::nullopt;
}
