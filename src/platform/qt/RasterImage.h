#pragma once
// CRaster <-> QImage. A COLORREF is 0x00BBGGRR, a QImage::Format_RGB32 pixel 0xFFRRGGBB: red and blue
// change places.
#include "platform/Raster.h"

#include <QImage>

// The raster's top nRows rows (all when nRows < 0 or more than it has) as an RGB32 image.
QImage RasterToImage(const CRaster& raster, int nRows = -1);
// The image's pixels as a raster (empty for a null image or one that does not fit the budget).
CRaster ImageToRaster(const QImage& image);

inline constexpr QRgb QRgbFromColour(COLORREF c)
{
    return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}
inline constexpr COLORREF ColourFromQRgb(QRgb rgb)
{
    return ((rgb & 0xFFu) << 16) | (rgb & 0xFF00u) | ((rgb >> 16) & 0xFFu);
}
