#pragma once
// Cutting a rectangle out of a picture: `crop X,Y,W,H` in the CLI and Python (and the window's Crop to
// Selection). Not a row of the command table: its picture has the rectangle's size, where every
// command of the table keeps the image's.
#include "platform/Raster.h"

#include <optional>
#include <string>
#include <string_view>

struct CCropRect {
    int nX = 0, nY = 0, nWidth = 0, nHeight = 0; // from the top left, x and y from 0
    bool operator==(const CCropRect&) const = default;
};

// "X,Y,W,H" (whole numbers; W and H positive); nullopt with the reason in strError.
std::optional<CCropRect> ParseCropRect(std::string_view text, std::string& strError);

// The rectangle clipped to a w x h image; nullopt with the reason ("the rectangle 10,10,5,5 lies
// outside the 8 x 8 image") when nothing of it is left, or W or H is not positive.
std::optional<CCropRect> ClipCropRect(const CCropRect& rect, int nWidth, int nHeight, std::string& strError);

// The top nRows rows of `source` cut to the rectangle, clipped to them. False with the reason when
// the rectangle is empty after clipping or the result does not fit the memory budget.
bool CropRaster(const CRaster& source, int nRows, const CCropRect& rect, CRaster& result, std::string& strError);
