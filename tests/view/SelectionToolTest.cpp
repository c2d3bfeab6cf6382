/*
 * Checks how a mouse drag becomes a selection rectangle and how that rectangle is drawn, described
 * and cut to a picture. The two end points are first clamped to pixels of the picture, then joined
 * into a rectangle in image pixels, which is the form cropping takes. Going back to the pane
 * applies the zoom and the pane's offset.
 */
#include "view/SelectionTool.h"

#include <gtest/gtest.h>

#include <string>

TEST(SelectionTool, DragsCoverBothEndPixelsAndStopAtThePicturesEdge)
{
    // A 40 x 20 picture on a pane at (100, 0) shown at 200 %.
    const CPaneRect pane{100, 0, 80, 40};
    const CZoom zoom{2, 1};
    struct {
        const char* pszWhat;
        std::int64_t x0, y0, x1, y1;
        // Inside: (110 - 100) / 2 = 5 and (131 - 100) / 2 = 15, and since both end pixels count,
        // the width is 15 - 5 + 1 = 11. Past the edge, 900 clamps to column 39, so 25 to 39 gives
        // 15.
        CCropRect expected;
    } const cases[] = {
        {"inside", 110, 4, 131, 15, {5, 2, 11, 6}},
        {"backwards", 131, 15, 110, 4, {5, 2, 11, 6}},
        {"touching the edge", 100, 0, 179, 39, {0, 0, 40, 20}},
        {"past the edge", 150, 10, 900, 700, {25, 5, 15, 15}},
        {"left of the pane", 150, 10, -50, -9, {0, 0, 26, 6}},
        {"one pixel", 120, 20, 121, 21, {10, 10, 1, 1}},
    };
    for (const auto& c : cases) {
        const CImagePoint a = ClampedPixelOn(pane, zoom, 40, 20, c.x0, c.y0);
        const CImagePoint b = ClampedPixelOn(pane, zoom, 40, 20, c.x1, c.y1);
        EXPECT_EQ(SelectionBetween(a, b), c.expected) << c.pszWhat;
        // Every selection a drag makes is a crop the picture accepts as it is.
        std::string strError;
        const auto clipped = ClipCropRect(SelectionBetween(a, b), 40, 20, strError);
        ASSERT_TRUE(clipped) << c.pszWhat << ": " << strError;
        EXPECT_EQ(*clipped, c.expected) << c.pszWhat;
    }
}

TEST(SelectionTool, KeptSelectionsAreClippedAndEmptyOnesRefused)
{
    // A selection stays in image pixels while Undo may bring back a smaller image.
    struct {
        CCropRect rect;
        int w, h;
        std::optional<CCropRect> expected;
    } const cases[] = {
        {{5, 2, 11, 6}, 40, 20, CCropRect{5, 2, 11, 6}},       // inside
        {{0, 0, 40, 20}, 40, 20, CCropRect{0, 0, 40, 20}},     // touching every edge
        {{30, 10, 20, 20}, 40, 20, CCropRect{30, 10, 10, 10}}, // clipped
        {{40, 0, 5, 5}, 40, 20, std::nullopt},                 // wholly outside
        {{3, 3, 0, 4}, 40, 20, std::nullopt},                  // empty
    };
    for (const auto& c : cases) {
        std::string strError;
        const auto clipped = ClipCropRect(c.rect, c.w, c.h, strError);
        EXPECT_EQ(clipped, c.expected) << SelectionText(c.rect);
        if (!c.expected) {
            EXPECT_FALSE(strError.empty());
        }
    }
}

TEST(SelectionTool, ClicksAreNotDragsAndTheStatusTextNamesTheRectangle)
{
    // Movement counts in either direction. Two pixels on both axes are still a click, three on
    // both are a drag.
    EXPECT_FALSE(IsSelectionDrag(0, 0));
    EXPECT_FALSE(IsSelectionDrag(2, 2));
    EXPECT_TRUE(IsSelectionDrag(3, 3));
    EXPECT_TRUE(IsSelectionDrag(-4, 0));
    EXPECT_EQ(SelectionText({10, 20, 300, 200}), "Selection x=10, y=20, w=300, h=200");
}

TEST(SelectionTool, TheFrameIsDrawnAroundTheSelectedPixels)
{
    const CPaneRect pane{100, 50, 80, 40};
    struct {
        CZoom zoom;
        CCropRect rect;
        CPaneRect expected;
    } const cases[] = {
        {{1, 1}, {5, 2, 11, 6}, {105, 52, 11, 6}},
        {{2, 1}, {5, 2, 11, 6}, {110, 54, 22, 12}},
        {{1, 4}, {5, 2, 1, 1}, {101, 50, 1, 1}}, // never thinner than a device pixel
    };
    for (const auto& c : cases) {
        const CPaneRect r = SelectionOnPane(pane, c.zoom, c.rect);
        EXPECT_EQ(r.x, c.expected.x);
        EXPECT_EQ(r.y, c.expected.y);
        EXPECT_EQ(r.cx, c.expected.cx);
        EXPECT_EQ(r.cy, c.expected.cy);
    }
}
