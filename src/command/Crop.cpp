/*
 * Turns crop text into a rectangle, clips a rectangle to an image and copies the part that is left
 * into a new raster. Each step reports failure through its return value and puts the reason in
 * strError. CropRaster clips for itself, so callers can hand it a rectangle that reaches past the
 * picture.
 */
#include "command/Crop.h"

#include "platform/EscapedText.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace {
std::string RectText(const CCropRect& rect)
{
    return std::to_string(rect.nX) + "," + std::to_string(rect.nY) + "," + std::to_string(rect.nWidth) + "," +
           std::to_string(rect.nHeight);
}
} // namespace

std::optional<CCropRect> ParseCropRect(std::string_view text, std::string& strError)
{
    int values[4] = {};
    const char* p = text.data();
    const char* const pEnd = text.data() + text.size();
    for (int i = 0; i < 4; ++i) {
        // from_chars takes no leading space or plus sign and reports a number too large for int as
        // an error, so such text is refused too.
        const auto [next, error] = std::from_chars(p, pEnd, values[i]);
        const bool bLast = i == 3;
        // The first three numbers must be followed by a comma and the fourth by the end of the
        // text, so "1,2,3" and "1,2,3,4,5" both fail.
        if (error != std::errc() || (bLast ? next != pEnd : next == pEnd || *next != ',')) {
            strError =
                "crop takes the rectangle X,Y,W,H (four whole numbers), not '" + EscapeControlCharacters(text) + "'";
            return std::nullopt;
        }
        p = next + 1;
    }
    const CCropRect rect{values[0], values[1], values[2], values[3]};
    if (rect.nWidth <= 0 || rect.nHeight <= 0) {
        strError = "crop: the rectangle " + RectText(rect) + " is empty (its width and height must be positive)";
        return std::nullopt;
    }
    return rect;
}

std::optional<CCropRect> ClipCropRect(const CCropRect& rect, int nWidth, int nHeight, std::string& strError)
{
    // Checked again because a rectangle may come here without passing through ParseCropRect.
    if (rect.nWidth <= 0 || rect.nHeight <= 0) {
        strError = "crop: the rectangle " + RectText(rect) + " is empty (its width and height must be positive)";
        return std::nullopt;
    }
    // In 64 bits: X + W may pass INT_MAX.
    const std::int64_t x0 = std::max<std::int64_t>(rect.nX, 0), y0 = std::max<std::int64_t>(rect.nY, 0);
    // The right and bottom edges are exclusive. On an 8 x 8 image 6,2,5,5 spans x 6 to min(11, 8)
    // = 8 and y 2 to 7, giving 6,2,2,5.
    const std::int64_t x1 = std::min<std::int64_t>(std::int64_t(rect.nX) + rect.nWidth, nWidth);
    const std::int64_t y1 = std::min<std::int64_t>(std::int64_t(rect.nY) + rect.nHeight, nHeight);
    if (x1 <= x0 || y1 <= y0) {
        strError = "crop: the rectangle " + RectText(rect) + " lies outside the " + std::to_string(nWidth) + " x " +
                   std::to_string(nHeight) + " image";
        return std::nullopt;
    }
    return CCropRect{int(x0), int(y0), int(x1 - x0), int(y1 - y0)};
}

bool CropRaster(const CRaster& source, int nRows, const CCropRect& rect, CRaster& result, std::string& strError)
{
    // Limiting nRows to the raster's height keeps the row copy below inside the source.
    const auto clipped = ClipCropRect(rect, source.Width(), std::clamp(nRows, 0, source.Height()), strError);
    if (!clipped)
        return false;
    CRaster cut;
    if (!cut.Create(clipped->nWidth, clipped->nHeight)) {
        strError = "Not enough memory to crop to a " + std::to_string(clipped->nWidth) + " x " +
                   std::to_string(clipped->nHeight) + " picture.";
        return false;
    }
    for (int y = 0; y < clipped->nHeight; ++y)
        std::memcpy(cut.row(y).data(), source.row(clipped->nY + y).data() + clipped->nX,
                    std::size_t(clipped->nWidth) * sizeof(COLORREF));
    // Assigned last, so a failure leaves result as it was, and source and result may be the same
    // raster.
    result = std::move(cut);
    return true;
}
