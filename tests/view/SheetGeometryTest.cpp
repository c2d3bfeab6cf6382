/*
 * Checks which tile and which picture pixel lie under a point of a contact sheet, including the
 * label below a picture and the gaps, where there is no pixel to read.
 */
#include "view/SheetGeometry.h"

#include <gtest/gtest.h>

#include <optional>

TEST(SheetGeometry, ThePointerOnATileReadsThePixelItsBoxStartsAt)
{
    // Two 40 x 20 pictures at tile width 80 (tiles 80 x 40): a tile pixel covers half a picture pixel.
    const auto layout = LayoutContactSheet(2, 40, 20, 80, 16);
    ASSERT_TRUE(layout);
    // The second tile is used so that a lookup ignoring the tile's own offset would fail. Offset
    // 79 is its last column: 79 / 2 gives pixel 39.
    const CSheetBox second = layout->places[1].picture;
    struct {
        int sx, sy;
        std::optional<std::size_t> nTile;
        bool bOnPicture;
        int x, y;
    } const cases[] = {
        {second.nX, second.nY, 1, true, 0, 0},
        {second.nX + 1, second.nY + 1, 1, true, 0, 0},
        {second.nX + 2, second.nY + 3, 1, true, 1, 1},
        {second.nX + 79, second.nY + 39, 1, true, 39, 19},
        {second.nX + 5, second.nY + 40, 1, false, 0, 0}, // the label band
        {0, 0, std::nullopt, false, 0, 0},               // the gap around the sheet
    };
    for (const auto& c : cases) {
        const auto pixel = TilePixelAt(*layout, 40, 20, c.sx, c.sy);
        ASSERT_EQ(pixel.has_value(), c.nTile.has_value()) << c.sx << "," << c.sy;
        // A point in the gap has no tile, so there is nothing further to compare.
        if (!pixel)
            continue;
        EXPECT_EQ(pixel->nTile, *c.nTile);
        EXPECT_EQ(pixel->bOnPicture, c.bOnPicture) << c.sx << "," << c.sy;
        EXPECT_EQ(pixel->x, c.x) << c.sx << "," << c.sy;
        EXPECT_EQ(pixel->y, c.y) << c.sx << "," << c.sy;
    }
}
