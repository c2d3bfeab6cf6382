/*
 * Maps a sheet position to a tile and, by undoing the tile's scaling, to a pixel of the unscaled
 * picture.
 */
#include "view/SheetGeometry.h"

#include <algorithm>
#include <cstdint>

std::optional<CTilePixel> TilePixelAt(const CSheetLayout& layout, int nPictureWidth, int nPictureRows, int sx, int sy)
{
    const auto nTile = SheetTileAt(layout, sx, sy);
    if (!nTile)
        return std::nullopt;
    const CSheetBox& box = layout.places[*nTile].picture;
    CTilePixel pixel{*nTile, false, 0, 0};
    // Also catches an empty box before the divisions below.
    if (sx < box.nX || sy < box.nY || sx >= box.nX + box.nWidth || sy >= box.nY + box.nHeight || box.nWidth <= 0 ||
        box.nHeight <= 0)
        return pixel;
    pixel.bOnPicture = true;
    // For an 800-pixel picture in a 200-pixel box, offset 50 gives 50 * 800 / 200 = 200.
    pixel.x = std::min(nPictureWidth - 1, int(std::int64_t(sx - box.nX) * nPictureWidth / box.nWidth));
    pixel.y = std::min(nPictureRows - 1, int(std::int64_t(sy - box.nY) * nPictureRows / box.nHeight));
    return pixel;
}
