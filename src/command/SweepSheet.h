#pragma once
// The contact sheet of a sweep (command/Sweep.h): its pictures in a grid, each scaled to one tile
// width, with its label in a band under it. The layout is a pure function, so that the window can
// place its own tiles where the exported sheet has them and find the tile under the pointer
// (RenderContactSheet returns the layout it drew; SheetTileAt finds a tile in it).
#include "platform/Raster.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

inline constexpr int kDefaultTileWidth = 256;
inline constexpr int kMinTileWidth = 16;
inline constexpr int kMaxTileWidth = 4096;
// Pixels between tiles and around the sheet.
inline constexpr int kSheetGap = 8;
// A sheet side longer than this is refused (PNG and the window take it; more is no sheet to look at).
inline constexpr int kMaxSheetSide = 32768;
// The label text's size in pixels and the lines a label may take.
inline constexpr int kLabelPixelSize = 13;
inline constexpr int kMostLabelLines = 3;

struct CSheetBox {
    int nX = 0, nY = 0, nWidth = 0, nHeight = 0;
    bool operator==(const CSheetBox&) const = default;
};

struct CSheetPlace {
    CSheetBox picture; // where the scaled picture goes
    CSheetBox label;   // the band under it, as wide as the picture
    bool operator==(const CSheetPlace&) const = default;
};

struct CSheetLayout {
    int nWidth = 0, nHeight = 0; // the whole sheet
    int nColumns = 0, nRows = 0;
    std::vector<CSheetPlace> places; // one per tile, row by row from the top left
};

// The tile whose picture or label band holds the sheet pixel (x, y); nullopt in a gap or outside.
std::optional<std::size_t> SheetTileAt(const CSheetLayout& layout, int x, int y);

// The height a w x h picture has at the tile width: h * tile width / w, rounded, at least 1.
int TileHeightFor(int nPictureWidth, int nPictureHeight, int nTileWidth);

// Places nTiles pictures of w x h, scaled to nTileWidth, each with a label band nLabelHeight high
// under it, kSheetGap apart and from the edges. The columns are the count (1 to nTiles) whose sheet
// is nearest to square, the fewer on a tie. nullopt for no tiles, sizes that are not positive, or a
// sheet side above kMaxSheetSide.
std::optional<CSheetLayout> LayoutContactSheet(std::size_t nTiles, int nPictureWidth, int nPictureHeight,
                                               int nTileWidth, int nLabelHeight);

// The top nRows rows of `picture` scaled to nWidth x nHeight by area average: each tile pixel is
// the mean (rounded) of the source pixels in its box [x * w / nWidth, (x + 1) * w / nWidth) (at least
// one pixel; so enlarging repeats pixels, as nearest neighbour does), each channel on its own. Pure
// integer arithmetic: the same picture gives the same tile everywhere.
void ScaleToTile(const CRaster& picture, int nRows, int nWidth, int nHeight, CRaster& tile);

// One tile of a sheet: a picture (its top nShownRows rows) and its label.
struct CSheetTile {
    const CRaster* pPicture = nullptr;
    int nShownRows = 0;
    std::string strLabel;
};

struct CSheetOutcome {
    bool bOk = false;
    std::string strMessage; // why there is no sheet, or (with bOk) why it has no labels
    CSheetLayout layout;    // where each tile is on the sheet
};

// Draws the sheet: a light grey ground, the tiles scaled by ScaleToTile and each label in black
// DejaVu Sans, wrapped to as many lines (up to kMostLabelLines) as the longest needs. Refused when the
// pictures differ in size, are empty, or the sheet is too large or does not fit the memory budget.
// A font that cannot be loaded leaves the labels out, saying so in strMessage.
CSheetOutcome RenderContactSheet(std::span<const CSheetTile> tiles, int nTileWidth, CRaster& sheet);
