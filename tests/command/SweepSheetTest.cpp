// The contact sheet: where the tiles go (a pure function), how a picture becomes a tile, and the
// drawn sheet holding exactly those tiles with their labels.
#include "command/SweepSheet.h"
#include "command/SweepLabelFont.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

TEST(SheetLayout, TilesColumnsAndSizes)
{
    struct CCase {
        std::size_t nTiles;
        int w, h, nTileWidth, nLabel;
        int nColumns, nRows, nSheetWidth, nSheetHeight;
        std::size_t nCheck; // a tile whose place is checked
        CSheetPlace place;
    } cases[] = {
        // One tile: the gaps around it.
        {1, 100, 50, 100, 20, 1, 1, 116, 86, 0, {{8, 8, 100, 50}, {8, 58, 100, 20}}},
        // A sweep of 18 photos: 4 columns is the squarest (1064 x 1088).
        {18, 451, 300, 256, 38, 4, 5, 1064, 1088, 17, {{272, 872, 256, 170}, {272, 1042, 256, 38}}},
        {18, 451, 300, 256, 38, 4, 5, 1064, 1088, 4, {{8, 224, 256, 170}, {8, 394, 256, 38}}},
        // Four square tiles make a square.
        {4, 10, 10, 16, 0, 2, 2, 56, 56, 3, {{32, 32, 16, 16}, {32, 48, 16, 0}}},
        // Tall pictures go side by side.
        {3, 10, 1000, 20, 10, 3, 1, 92, 2026, 2, {{64, 8, 20, 2000}, {64, 2008, 20, 10}}},
        // A tie goes to the fewer columns.
        {2, 16, 16, 16, 0, 1, 2, 32, 56, 1, {{8, 32, 16, 16}, {8, 48, 16, 0}}},
        // Enlarged: a 3 x 1 picture at 16 wide is 5 high.
        {1, 3, 1, 16, 0, 1, 1, 32, 21, 0, {{8, 8, 16, 5}, {8, 13, 16, 0}}},
    };
    for (const CCase& c : cases) {
        const auto layout = LayoutContactSheet(c.nTiles, c.w, c.h, c.nTileWidth, c.nLabel);
        ASSERT_TRUE(layout) << c.nTiles << " tiles of " << c.w << " x " << c.h;
        EXPECT_EQ(layout->nColumns, c.nColumns) << c.nTiles << " tiles of " << c.w << " x " << c.h;
        EXPECT_EQ(layout->nRows, c.nRows);
        EXPECT_EQ(layout->nWidth, c.nSheetWidth);
        EXPECT_EQ(layout->nHeight, c.nSheetHeight);
        ASSERT_EQ(layout->places.size(), c.nTiles);
        EXPECT_EQ(layout->places[c.nCheck], c.place) << c.nTiles << " tiles, tile " << c.nCheck;
        // Every tile and band inside the sheet, none overlapping the next.
        for (std::size_t i = 0; i < c.nTiles; ++i) {
            const CSheetPlace& p = layout->places[i];
            EXPECT_LE(p.label.nY + p.label.nHeight + kSheetGap, layout->nHeight);
            EXPECT_LE(p.picture.nX + p.picture.nWidth + kSheetGap, layout->nWidth);
            if (i + 1 < c.nTiles && layout->places[i + 1].picture.nY == p.picture.nY) {
                EXPECT_EQ(layout->places[i + 1].picture.nX, p.picture.nX + p.picture.nWidth + kSheetGap);
            }
        }
    }
}

TEST(SheetLayout, TheTileUnderAPoint)
{
    // Three tiles of 16 x 16 with bands of 4: two columns.
    const auto layout = LayoutContactSheet(3, 16, 16, 16, 4);
    ASSERT_TRUE(layout);
    ASSERT_EQ(layout->nColumns, 2);
    struct CCase {
        int x, y;
        std::optional<std::size_t> tile;
    } cases[] = {
        {8, 8, 0},
        {23, 23, 0},
        {23, 27, 0},           // the first tile's corners and its band
        {8, 28, std::nullopt}, // the gap under the band
        {24, 8, std::nullopt},
        {32, 8, 1}, // the gap between columns, the second tile
        {8, 36, 2},
        {32, 36, std::nullopt}, // the third tile, the empty place beside it
        {-1, 8, std::nullopt},
        {0, 0, std::nullopt},
    };
    for (const CCase& c : cases)
        EXPECT_EQ(SheetTileAt(*layout, c.x, c.y), c.tile) << c.x << "," << c.y;
}

TEST(SheetLayout, NoSheetForNothingOrTooMuch)
{
    EXPECT_FALSE(LayoutContactSheet(0, 10, 10, 16, 0));
    EXPECT_FALSE(LayoutContactSheet(1, 0, 10, 16, 0));
    EXPECT_FALSE(LayoutContactSheet(1, 10, 0, 16, 0));
    EXPECT_FALSE(LayoutContactSheet(1, 10, 10, 0, 0));
    EXPECT_FALSE(LayoutContactSheet(1, 10, 10, 16, -1));
    // A 1 x 100000 picture at 16 wide would be 1.6 million rows.
    EXPECT_FALSE(LayoutContactSheet(1, 1, 100000, 16, 0));
    EXPECT_TRUE(LayoutContactSheet(64, 4000, 3000, 256, 40));
}

TEST(SheetTile, HeightKeepsTheAspect)
{
    EXPECT_EQ(TileHeightFor(451, 300, 256), 170);
    EXPECT_EQ(TileHeightFor(4000, 3000, 256), 192);
    EXPECT_EQ(TileHeightFor(3, 1, 16), 5);
    EXPECT_EQ(TileHeightFor(1000, 1, 16), 1);
}

TEST(SheetTile, AreaAverageDownAndRepeatsUp)
{
    // Red channel: 0 10 32 31 / 2 4 6 8; the third row is below the shown rows and must not count.
    const CRaster picture =
        MakeRaster({{RGB(0, 0, 0), RGB(10, 0, 0), RGB(32, 0, 0), RGB(31, 0, 0)},
                    {RGB(2, 0, 0), RGB(4, 0, 0), RGB(6, 0, 0), RGB(8, 0, 0)},
                    {RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255)}});
    CRaster tile;
    ScaleToTile(picture, 2, 2, 1, tile);
    ASSERT_EQ(tile.Width(), 2);
    ASSERT_EQ(tile.Height(), 1);
    EXPECT_EQ(tile.GetPixel(0, 0), RGB(4, 0, 0));  // 16 / 4
    EXPECT_EQ(tile.GetPixel(1, 0), RGB(19, 0, 0)); // 77 / 4 = 19.25
    ScaleToTile(picture, 1, 2, 1, tile);
    EXPECT_EQ(tile.GetPixel(1, 0), RGB(32, 0, 0)); // (32 + 31) / 2 = 31.5, rounded up

    const CRaster small = MakeRaster({{RGB(1, 2, 3), RGB(4, 5, 6)}});
    ScaleToTile(small, 1, 4, 2, tile);
    const CRaster expected = MakeRaster({{RGB(1, 2, 3), RGB(1, 2, 3), RGB(4, 5, 6), RGB(4, 5, 6)},
                                         {RGB(1, 2, 3), RGB(1, 2, 3), RGB(4, 5, 6), RGB(4, 5, 6)}});
    EXPECT_TRUE(tile == expected);
}

namespace {
// A w x h picture with a diagonal, so that a tile in the wrong place or scaled wrong shows.
CRaster Diagonal(int w, int h, COLORREF crGround)
{
    CRaster picture = MakeUniform(w, h, crGround);
    for (int x = 0; x < w; ++x)
        picture.SetPixel(x, x * h / w, RGB(255, 255, 255));
    return picture;
}

CRaster Part(const CRaster& raster, const CSheetBox& box)
{
    CRaster part;
    part.Create(box.nWidth, box.nHeight);
    for (int y = 0; y < box.nHeight; ++y)
        for (int x = 0; x < box.nWidth; ++x)
            part.SetPixel(x, y, raster.GetPixel(box.nX + x, box.nY + y));
    return part;
}
} // namespace

TEST(SheetRender, TilesAreTheScaledPicturesWithTheirLabels)
{
    const CRaster pictures[] = {Diagonal(60, 40, RGB(200, 0, 0)), Diagonal(60, 40, RGB(0, 120, 0)),
                                Diagonal(60, 40, RGB(0, 0, 90))};
    std::vector<CSheetTile> tiles;
    for (const CRaster& picture : pictures)
        tiles.push_back({&picture, 40, "Sobel, Summation"});
    CRaster sheet;
    const CSheetOutcome outcome = RenderContactSheet(tiles, 30, sheet);
    ASSERT_TRUE(outcome.bOk) << outcome.strMessage;
    EXPECT_EQ(outcome.strMessage, "");
    EXPECT_EQ(sheet.Width(), outcome.layout.nWidth);
    EXPECT_EQ(sheet.Height(), outcome.layout.nHeight);
    EXPECT_EQ(sheet.GetPixel(0, 0), RGB(224, 224, 224));
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const CSheetPlace& place = outcome.layout.places[i];
        CRaster expected;
        ScaleToTile(pictures[i], 40, place.picture.nWidth, place.picture.nHeight, expected);
        EXPECT_TRUE(Part(sheet, place.picture) == expected) << i;
        // The label's ink: some pixels of the band darker than the ground.
        const CRaster band = Part(sheet, place.label);
        int nInk = 0;
        for (int y = 0; y < band.Height(); ++y)
            for (COLORREF c : band.row(y))
                nInk += GetRValue(c) < 128;
        EXPECT_GT(nInk, 10) << i;
        EXPECT_GT(place.label.nHeight, 0);
    }
    // The same tiles give the same sheet.
    CRaster again;
    ASSERT_TRUE(RenderContactSheet(tiles, 30, again).bOk);
    EXPECT_TRUE(again == sheet);
}

TEST(SheetRender, Refusals)
{
    const CRaster a = MakeUniform(20, 10, RGB(1, 2, 3)), b = MakeUniform(21, 10, RGB(1, 2, 3));
    CRaster sheet;
    const std::vector<CSheetTile> mixed = {{&a, 10, "a"}, {&b, 10, "b"}};
    EXPECT_FALSE(RenderContactSheet(mixed, 64, sheet).bOk);
    const std::vector<CSheetTile> rows = {{&a, 10, "a"}, {&a, 9, "b"}};
    EXPECT_FALSE(RenderContactSheet(rows, 64, sheet).bOk);
    EXPECT_FALSE(RenderContactSheet({}, 64, sheet).bOk);
    const std::vector<CSheetTile> one = {{&a, 10, "a"}};
    const CSheetOutcome narrow = RenderContactSheet(one, kMinTileWidth - 1, sheet);
    EXPECT_FALSE(narrow.bOk);
    EXPECT_EQ(narrow.strMessage, "The tile width must be from 16 to 4096 pixels.");
    EXPECT_TRUE(sheet.IsEmpty());
    EXPECT_TRUE(RenderContactSheet(one, kMinTileWidth, sheet).bOk);
}

TEST(SheetLabelFont, WrapsAtSpacesAndCutsTheLastLine)
{
    const CLabelFont font(kLabelPixelSize);
    ASSERT_TRUE(font.Loaded()) << font.Problem();
    EXPECT_GT(font.LineHeight(), kLabelPixelSize - 1);
    EXPECT_EQ(font.TextWidth(""), 0);
    EXPECT_LT(font.TextWidth("Sobel"), font.TextWidth("Sobel, Summation"));
    const std::string strLabel = "Laplacian Approximation, Difference-AND";
    const int nWidth = font.TextWidth("Laplacian Approximation,") + 2;
    EXPECT_EQ(font.WrapText(strLabel, nWidth, 3),
              (std::vector<std::string>{"Laplacian Approximation,", "Difference-AND"}));
    const std::vector<std::string> one = font.WrapText(strLabel, nWidth, 1);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_TRUE(one[0].ends_with("...")) << one[0];
    EXPECT_LE(font.TextWidth(one[0]), nWidth);
    // A word wider than the line is broken inside it.
    for (const std::string& line : font.WrapText("Difference-AND", font.TextWidth("Diff"), 5))
        EXPECT_LE(font.TextWidth(line), font.TextWidth("Diff")) << line;
    EXPECT_EQ(font.WrapText("", 100, 3), std::vector<std::string>{});
}
