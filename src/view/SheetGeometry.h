#pragma once
// Where the pointer is on a contact sheet shown at a zoom: which run's tile, and which pixel of that
// run's picture. Qt-free, beside the sheet's layout (command/SweepSheet.h).
#include "command/SweepSheet.h"

#include <cstddef>
#include <optional>

struct CTilePixel {
    std::size_t nTile = 0;
    bool bOnPicture = false; // false on the label band
    int x = 0, y = 0;        // the picture's pixel (bOnPicture only)
};

// The tile under sheet pixel (sx, sy) and, on its picture, the pixel of the w x nRows picture that
// the tile scaled there (the box ScaleToTile averaged it from starts at that pixel).
std::optional<CTilePixel> TilePixelAt(const CSheetLayout& layout, int nPictureWidth, int nPictureRows, int sx, int sy);
