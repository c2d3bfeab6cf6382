// The view's pure rules: zoom steps, where the panes go, which image pixel a device pixel shows, and
// the pixels a pane puts on screen.
#include "view/ViewLayout.h"
#include "support/TestSupport.h"
#include "view/PaneRender.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
constexpr CZoom kQuarter{1, 4};
constexpr CZoom kThree{3, 1};

// Lets a failed comparison print a word instead of a number. The final return covers a value
// outside the enumeration.
const char* Name(EPlacement e)
{
    switch (e) {
    case EPlacement::ImageOnly:
        return "image only";
    case EPlacement::Beside:
        return "beside";
    case EPlacement::Below:
        return "below";
    case EPlacement::Over:
        return "over";
    }
    return "?";
}

// A 200 x 100 image with a result of the same size.
constexpr CViewContent kWithResult{200, 100, 100, false};

// COLORREF keeps red in the low byte, whereas the rendered buffer wants it in bits 16 to 23 with
// opaque alpha on top. RGB(255, 0, 0) becomes 0xFFFF0000. The shifts bind tighter than the ors, so
// no brackets are needed.
std::uint32_t Argb(COLORREF c) { return 0xFF000000u | GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c); }
} // namespace

TEST(ViewLayout, ZoomTextIsWholePercentsAndOneDecimalBelowTen)
{
    // Fitted zooms are fractions of the view's size: they once read "1.84e+03%".
    struct {
        CZoom zoom;
        const char* pszText;
    } const cases[] = {
        {{1234, 67}, "1842 %"}, {{18, 1}, "1800 %"},  {{1, 10}, "10 %"},  {{399, 4000}, "10 %"}, // 9.975 rounds up
        {{99, 1000}, "9.9 %"},  {{1, 16}, "6.3 %"},   {{1, 15}, "6.7 %"}, {{1000, 2001}, "50 %"},
        {{201, 400}, "50 %"},   {{203, 400}, "51 %"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZoomText(c.zoom), c.pszText) << c.zoom.nNum << "/" << c.zoom.nDen;
}

TEST(ViewLayout, ZoomStepsRunFromASixteenthToThirtyTwoTimes)
{
    struct {
        CZoom zoom, in, out;
        const char* pszText;
    } const cases[] = {
        {{1, 1}, {3, 2}, {2, 3}, "100 %"},    {{1, 4}, {1, 3}, {1, 6}, "25 %"},      {{1, 3}, {1, 2}, {1, 4}, "33 %"},
        {{1, 5}, {1, 4}, {1, 6}, "20 %"}, // a fitted zoom between steps
        {{1, 16}, {1, 12}, {1, 16}, "6.3 %"}, {{32, 1}, {32, 1}, {24, 1}, "3200 %"}, {{2, 3}, {1, 1}, {1, 2}, "67 %"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZoomIn(c.zoom), c.in) << c.pszText;
        EXPECT_EQ(ZoomOut(c.zoom), c.out) << c.pszText;
        EXPECT_EQ(ZoomText(c.zoom), c.pszText);
    }
}

TEST(ViewLayout, ResultBesideWhenBothFitTheWidthBelowOtherwiseOverOnlyWhenAsked)
{
    struct {
        CViewContent content;
        CZoom zoom;
        int nViewWidth;
        EPlacement ePlacement;
        CPaneRect result;
        int nContentWidth, nContentHeight;
    } const cases[] = {
        {kWithResult, kZoomActual, 400, EPlacement::Beside, {200, 0, 200, 100}, 400, 100},
        {kWithResult, kZoomActual, 399, EPlacement::Below, {0, 100, 200, 100}, 200, 200},
        {kWithResult, {2, 1}, 800, EPlacement::Beside, {400, 0, 400, 200}, 800, 200},
        {kWithResult, {2, 1}, 799, EPlacement::Below, {0, 200, 400, 200}, 400, 400},
        {kWithResult, kQuarter, 100, EPlacement::Beside, {50, 0, 50, 25}, 100, 25},
        {kWithResult, kQuarter, 99, EPlacement::Below, {0, 25, 50, 25}, 50, 50},
        // The old placement: beside only when twice the width is less than the view's width.
        {{200, 100, 100, true}, kZoomActual, 401, EPlacement::Beside, {200, 0, 200, 100}, 400, 100},
        {{200, 100, 100, true}, kZoomActual, 400, EPlacement::Over, {0, 0, 200, 100}, 200, 100},
        // Prototyping's extra rows make the result taller than the image.
        {{200, 100, 150, false}, kZoomActual, 300, EPlacement::Below, {0, 100, 200, 150}, 200, 250},
        {{200, 100, 0, false}, kZoomActual, 100, EPlacement::ImageOnly, {}, 200, 100},
    };
    for (const auto& c : cases) {
        const CViewLayout layout = LayoutPanes(c.content, c.zoom, c.nViewWidth);
        const std::string where = std::to_string(c.nViewWidth) + " at " + ZoomText(c.zoom);
        EXPECT_STREQ(Name(layout.ePlacement), Name(c.ePlacement)) << where;
        // Without a result there is no result pane whose position could be compared.
        if (c.ePlacement != EPlacement::ImageOnly) {
            EXPECT_EQ(layout.result.x, c.result.x) << where;
            EXPECT_EQ(layout.result.y, c.result.y) << where;
            EXPECT_EQ(layout.result.cx, c.result.cx) << where;
            EXPECT_EQ(layout.result.cy, c.result.cy) << where;
        }
        EXPECT_EQ(layout.nContentWidth, c.nContentWidth) << where;
        EXPECT_EQ(layout.nContentHeight, c.nContentHeight) << where;
    }
}

TEST(ViewLayout, FitPicksTheLargerOfBesideAndBelowAndEverythingShows)
{
    struct {
        CViewContent content;
        int nViewWidth, nViewHeight;
        CZoom zoom;
        EPlacement ePlacement;
    } const cases[] = {
        {{4000, 3000, 3000, false}, 1601, 900, {1601, 8000}, EPlacement::Beside}, // odd width: still fits
        {{4000, 500, 500, false}, 1600, 900, {2, 5}, EPlacement::Below},
        {{1000, 3000, 3000, false}, 1600, 900, {3, 10}, EPlacement::Beside},
        {{4000, 3000, 0, false}, 1600, 900, {3, 10}, EPlacement::ImageOnly},
        {{4000, 3000, 3000, true}, 1600, 900, {3, 10}, EPlacement::Over},
        {{2, 1, 1, false}, 1600, 900, {32, 1}, EPlacement::Beside}, // clamped
        {{200000, 10, 10, false}, 1000, 900, {1, 16}, EPlacement::Below},
    };
    for (const auto& c : cases) {
        const CZoom zoom = FitZoom(c.content, c.nViewWidth, c.nViewHeight);
        EXPECT_EQ(zoom, c.zoom) << ZoomText(zoom);
        // The fitted zoom is fed back into the layout, so the two functions have to agree on the
        // placement the zoom was chosen for.
        const CViewLayout layout = LayoutPanes(c.content, zoom, c.nViewWidth);
        EXPECT_STREQ(Name(layout.ePlacement), Name(c.ePlacement)) << c.content.nWidth;
        // At the smallest zoom the content may be larger than the view: 200000 columns at 1/16 are
        // still 12500 in a view of 1000.
        if (kZoomMin < zoom) {
            EXPECT_LE(layout.nContentWidth, c.nViewWidth) << c.content.nWidth;
            EXPECT_LE(layout.nContentHeight, c.nViewHeight) << c.content.nWidth;
        }
    }
    // An empty picture or a view without size offers no ratio to fit, so the answer is 100 %.
    EXPECT_EQ(FitZoom({}, 100, 100), kZoomActual);
    EXPECT_EQ(FitZoom(kWithResult, 0, 0), kZoomActual);
}

TEST(ViewLayout, WidgetPointsMapToImagePixelsAtEveryZoomAndScale)
{
    struct {
        CZoom zoom;
        double dRatio;
        int nViewWidth;
        double x, y;
        bool bHit;
        CPanePixel pixel;
    } const cases[] = {
        {kZoomActual, 1, 1000, 0, 0, true, {0, 0, false}},
        {kZoomActual, 1, 1000, 199.9, 99.5, true, {199, 99, false}},
        {kZoomActual, 1, 1000, 250, 20, true, {50, 20, true}}, // beside, at x = 200
        {kZoomActual, 1, 1000, 400, 20, false, {}},            // right of the result
        {kZoomActual, 1, 300, 20, 130, true, {20, 30, true}},  // below, at y = 100
        {kZoomActual, 2, 1000, 10, 5, true, {20, 10, false}},  // one image pixel per device pixel
        {kZoomActual, 2, 1000, 99.75, 49.75, true, {199, 99, false}},
        {kZoomActual, 2, 1000, 125, 10, true, {50, 20, true}},
        {kThree, 1, 2000, 2.9, 0, true, {0, 0, false}},
        {kThree, 1, 2000, 3, 5, true, {1, 1, false}},
        {kThree, 1, 2000, 605, 299, true, {1, 99, true}},
        {kThree, 1, 2000, 5, 300, false, {}},
        {kThree, 2, 2000, 3, 0, true, {2, 0, false}},
        {kQuarter, 1, 1000, 3, 3, true, {12, 12, false}},
        {kQuarter, 1, 1000, 49.9, 24.9, true, {196, 96, false}},
        {kQuarter, 1, 1000, 60, 5, true, {40, 20, true}},
        {kQuarter, 2, 1000, 30, 2.5, true, {40, 20, true}},
        {kQuarter, 1, 1000, -1, 5, false, {}},
    };
    for (const auto& c : cases) {
        const CViewLayout layout = LayoutPanes(kWithResult, c.zoom, c.nViewWidth);
        const auto pixel = PixelAt(layout, kWithResult, c.zoom, DevicePixel(c.x, c.dRatio), DevicePixel(c.y, c.dRatio));
        const std::string where = ZoomText(c.zoom) + " x" + std::to_string(c.dRatio) + " at " + std::to_string(c.x) +
                                  "," + std::to_string(c.y);
        ASSERT_EQ(pixel.has_value(), c.bHit) << where;
        // Misses were settled by the assertion above, so the coordinates are read for hits alone.
        if (pixel) {
            EXPECT_EQ(pixel->x, c.pixel.x) << where;
            EXPECT_EQ(pixel->y, c.pixel.y) << where;
            EXPECT_EQ(pixel->bOnResult, c.pixel.bOnResult) << where;
        }
    }
}

TEST(PaneRender, MagnifiedPixelsAreSquaresAndReducedOnesTheAverageOfWhatTheyCover)
{
    const CRaster raster = MakeRaster({{RGB(0, 0, 0), RGB(255, 0, 0), RGB(10, 20, 30), RGB(1, 2, 3)},
                                       {RGB(0, 255, 0), RGB(0, 0, 255), RGB(50, 60, 70), RGB(4, 5, 6)}});
    // Three times: every device pixel is the image pixel it lies on, also when drawing starts inside.
    std::vector<std::uint32_t> big(12 * 6);
    RenderPane(raster, 2, kThree, 0, 0, 12, 6, big.data(), 12);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 12; ++x)
            ASSERT_EQ(big[std::size_t(y * 12 + x)], Argb(raster.GetPixel(x / 3, y / 3))) << x << "," << y;
    std::vector<std::uint32_t> part(5 * 2);
    // Drawing starts at device pixel (4, 3), in the middle of image column 1. The part must equal
    // the same area of the full picture, or a partial repaint would not line up with what is
    // already on screen.
    RenderPane(raster, 2, kThree, 4, 3, 5, 2, part.data(), 5);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(part[std::size_t(y * 5 + x)], big[std::size_t((y + 3) * 12 + x + 4)]);

    // Half: each device pixel averages a 2 x 2 block, rounded.
    std::uint32_t half[2] = {};
    RenderPane(raster, 2, {1, 2}, 0, 0, 2, 1, half, 2);
    // Adding 2 before dividing by 4 rounds to the nearest value: a single 255 among four pixels is
    // 63.75 and gives 64.
    EXPECT_EQ(half[0], Argb(RGB((0 + 255 + 0 + 0 + 2) / 4, (0 + 0 + 255 + 0 + 2) / 4, (0 + 0 + 0 + 255 + 2) / 4)));
    EXPECT_EQ(half[1], Argb(RGB((10 + 1 + 50 + 4 + 2) / 4, (20 + 2 + 60 + 5 + 2) / 4, (30 + 3 + 70 + 6 + 2) / 4)));

    // Only the rows asked for: the second row is left out of a one-row pane.
    std::uint32_t top = 0;
    RenderPane(raster, 1, {1, 2}, 0, 0, 1, 1, &top, 1);
    // The average is taken over the two pixels that remain, so red is 255 / 2 = 127.5, rounded to
    // 128. Including the second row would give 64 in each channel.
    EXPECT_EQ(top, Argb(RGB(128, 0, 0)));
}
