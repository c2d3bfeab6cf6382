/*
 * Checks the rules for comparing an image with its result: the scaled difference picture, which
 * panes are laid out, which picture a column shows, where the divider is drawn, the hint towards a
 * result out of view, and typed zooms. Most tests walk a table of inputs with expected outputs and
 * print the input on failure. They work on plain values and small rasters computed from a formula,
 * so no window or image file is involved.
 */
#include "view/CompareModes.h"

#include "platform/Colour.h"

#include <gtest/gtest.h>

#include <string>

namespace {
// The colour comes from a function of the position, so a test can state the difference at a pixel
// by arithmetic. Plain function pointers are enough because the lambdas capture nothing.
CRaster Picture(int w, int h, COLORREF (*colour)(int x, int y))
{
    CRaster raster;
    EXPECT_TRUE(raster.Create(w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            raster.SetPixel(x, y, colour(x, y));
    return raster;
}
} // namespace

TEST(CompareModes, DifferenceIsPerChannelScaledSoTheLargestIsWhite)
{
    // 3 x 2: the largest difference of any channel is 40 (the blue of (2, 1)).
    const CRaster image = Picture(3, 2, [](int x, int y) { return RGB(10 * x, 100, 50 + 20 * y); });
    // The blue term is zero outside column 2, where it adds 60 per row. At (2, 1) that makes 110
    // against the image's 70, which is the 40. Red differs by 20 at most and green by 2, so one
    // scale of 255 / 40 = 6.375 applies to all three channels.
    const CRaster result = Picture(3, 3, [](int x, int y) { return RGB(0, 100 + x, 50 + (x == 2) * 60 * y); });
    CDifferencePicture diff;
    ASSERT_TRUE(MakeDifference(image, result, 3, diff)); // rows past the image's are not compared
    EXPECT_EQ(diff.nLargest, 40);
    ASSERT_EQ(diff.picture.Width(), 3);
    ASSERT_EQ(diff.picture.Height(), 2);
    struct {
        int x, y;
        COLORREF expected;
    } const cases[] = {
        {0, 0, RGB(0, 0, 0)},      // equal
        {1, 0, RGB(64, 6, 0)},     // |10| -> 63.75 rounds to 64; |1| -> 6.4 -> 6
        {2, 0, RGB(128, 13, 0)},   // |20| -> 127.5 rounds up; |2| -> 12.75 -> 13
        {0, 1, RGB(0, 0, 128)},    // blue 70 vs 50
        {2, 1, RGB(128, 13, 255)}, // blue 70 vs 110: the largest
    };
    for (const auto& c : cases)
        EXPECT_EQ(diff.picture.GetPixel(c.x, c.y), c.expected) << c.x << "," << c.y;
    EXPECT_NE(DifferenceScaleText(diff.nLargest).find("white = 40"), std::string::npos);
}

TEST(CompareModes, EqualPicturesGiveBlackAndSaySo)
{
    const CRaster image = Picture(2, 2, [](int x, int y) { return RGB(x, y, 7); });
    CDifferencePicture diff;
    // With a largest difference of 0 there is nothing to scale by, so the picture has to be plain
    // black and the text has to say so in words.
    ASSERT_TRUE(MakeDifference(image, image, 2, diff));
    EXPECT_EQ(diff.nLargest, 0);
    EXPECT_EQ(diff.picture.GetPixel(1, 1), RGB(0, 0, 0));
    EXPECT_NE(DifferenceScaleText(0).find("equal"), std::string::npos);
}

TEST(CompareModes, OnePaneModesPlaceOnlyTheImagePane)
{
    // Width 40, image and result 20 rows high each. A view of 200 has room for both panes, so a
    // mode that places one pane does so by choice and not for lack of space.
    const CViewContent content{40, 20, 20, false};
    struct {
        ECompareMode eMode;
        EPlacement ePlacement;
        int nContentWidth;
    } const cases[] = {
        {ECompareMode::SideBySide, EPlacement::Beside, 80},
        {ECompareMode::Toggle, EPlacement::ImageOnly, 40},
        {ECompareMode::Difference, EPlacement::ImageOnly, 40},
        {ECompareMode::Split, EPlacement::ImageOnly, 40},
    };
    for (const auto& c : cases) {
        const CViewLayout layout = LayoutPanes(CompareLayoutContent(content, c.eMode), kZoomActual, 200);
        EXPECT_EQ(layout.ePlacement, c.ePlacement) << int(c.eMode);
        EXPECT_EQ(layout.nContentWidth, c.nContentWidth) << int(c.eMode);
        EXPECT_EQ(layout.image.x, 0);
    }
    // Fitting a one-pane mode fits the image alone: twice the zoom of side by side here.
    EXPECT_EQ(FitZoom(CompareLayoutContent(content, ECompareMode::Toggle), 80, 40), (CZoom{2, 1}));
    // Side by side needs 80 columns at 1:1, and one below the other needs 40 rows, so both
    // arrangements fill the 80 x 40 view at 100 % already.
    EXPECT_EQ(FitZoom(content, 80, 40), (CZoom{1, 1}));
}

TEST(CompareModes, ThePaneShowsTheRightPictureAtEachColumn)
{
    // A state is the mode, whether Toggle currently shows the result, and the split column. The
    // split column itself belongs to the result: with 10, column 9 is still the image, and with 0
    // the result fills the pane.
    struct {
        CCompareState state;
        bool bHasResult;
        int x;
        EPaneSource expected;
    } const cases[] = {
        {{ECompareMode::Toggle, true, 0}, true, 5, EPaneSource::Result},
        {{ECompareMode::Toggle, false, 0}, true, 5, EPaneSource::Image},
        {{ECompareMode::Toggle, true, 0}, false, 5, EPaneSource::Image}, // nothing to flip to
        {{ECompareMode::Split, true, 10}, true, 9, EPaneSource::Image},
        {{ECompareMode::Split, true, 10}, true, 10, EPaneSource::Result},
        {{ECompareMode::Split, true, 0}, true, 0, EPaneSource::Result},
        {{ECompareMode::Difference, true, 0}, true, 3, EPaneSource::Difference},
        {{ECompareMode::SideBySide, true, 0}, true, 3, EPaneSource::Image},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PaneSourceAt(c.state, c.x, c.bHasResult), c.expected) << int(c.state.eMode) << " x=" << c.x;
}

TEST(CompareModes, TheDividerSitsWhereItsImageColumnIsDrawn)
{
    const CPaneRect pane{0, 0, 120, 80};
    struct {
        int nSplitX;
        CZoom zoom;
        int nDevice;
    } const cases[] = {
        {10, {1, 1}, 10},
        {10, {3, 1}, 30},
        {10, {1, 4}, 2},
        {0, {2, 3}, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SplitDeviceX(pane, c.nSplitX, c.zoom), c.nDevice) << c.nSplitX;
        // The device column right of the divider shows the divider's image column or one after it.
        if (c.nSplitX > 0 && !(c.zoom < kZoomActual)) {
            EXPECT_EQ(ImageCoordinate(c.nDevice, c.zoom), c.nSplitX);
        }
    }
    EXPECT_EQ(ClampSplit(-3, 40), 0);
    // The picture's width is a valid split: it leaves every column to the image.
    EXPECT_EQ(ClampSplit(41, 40), 40);
    EXPECT_EQ(ClampSplit(17, 40), 17);
}

TEST(CompareModes, TheHintSaysWhereTheResultIs)
{
    const CPaneRect result{400, 0, 400, 300};
    struct {
        CPaneRect visible;
        const char* pszWhere; // "" for no hint
    } const cases[] = {
        {{0, 0, 300, 300}, "result \u2192 right"},     {{0, 0, 401, 300}, ""}, // one column of it shows
        {{0, 0, 400, 300}, "result \u2192 right"},     {{820, 0, 100, 100}, "result \u2190 left"},
        {{400, 300, 100, 100}, "result \u2191 above"},
    };
    for (const auto& c : cases) {
        const std::string hint = ResultHint(result, c.visible);
        if (*c.pszWhere == 0)
            EXPECT_EQ(hint, "");
        else
            EXPECT_EQ(hint.rfind(c.pszWhere, 0), 0u) << hint;
    }
    EXPECT_EQ(ResultHint({0, 300, 400, 300}, {0, 0, 400, 300}).rfind("result \u2193 below", 0), 0u);
    EXPECT_EQ(ResultHint({}, {0, 0, 10, 10}), "");
}

TEST(CompareModes, TypedZoomPercentages)
{
    struct {
        const char* pszText;
        std::optional<CZoom> zoom;
    } const cases[] = {
        {"150", CZoom{3, 2}},     {"150 %", CZoom{3, 2}},    {" 12.5% ", CZoom{1, 8}}, {"6.25", std::nullopt},
        {"6.3", CZoom{63, 1000}}, {"3200", CZoom{32, 1}},    {"3201", std::nullopt},   {"6", std::nullopt},
        {"", std::nullopt},       {"abc", std::nullopt},     {"100%%", std::nullopt},  {"-50", std::nullopt},
        {"0", std::nullopt},      {"50,5", CZoom{101, 200}},
    };
    for (const auto& c : cases) {
        const auto zoom = ParseZoomPercent(c.pszText);
        EXPECT_EQ(zoom.has_value(), c.zoom.has_value()) << c.pszText;
        // Both sides are tested first, so a mismatch already reported above does not read an empty
        // optional.
        if (zoom && c.zoom) {
            EXPECT_EQ(*zoom, *c.zoom) << c.pszText;
        }
    }
}
