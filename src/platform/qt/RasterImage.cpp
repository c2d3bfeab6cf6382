/*
 * Copies pixels row by row between rasters and 32-bit images, swapping red and blue on the way. An
 * empty result stands for failure or no input in both directions.
 */
#include "platform/qt/RasterImage.h"

#include <algorithm>

QImage RasterToImage(const CRaster& raster, int nRows)
{
    const int w = raster.Width();
    const int h = nRows < 0 ? raster.Height() : std::min(nRows, raster.Height());
    if (raster.IsEmpty() || h <= 0)
        return {};
    QImage image(w, h, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    for (int y = 0; y < h; ++y) {
        const COLORREF* src = raster.row(y).data();
        // Rows are fetched through scanLine; 0x00112233 is stored as 0xFF332211.
        auto* dst = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            dst[x] = QRgbFromColour(src[x]);
    }
    return image;
}

CRaster ImageToRaster(const QImage& image)
{
    CRaster raster;
    if (image.isNull())
        return raster;
    // Both formats keep colour in the same bits, so ARGB32 needs no conversion; its alpha is
    // dropped by ColourFromQRgb without blending.
    const QImage rgb = image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32
                           ? image
                           : image.convertToFormat(QImage::Format_RGB32);
    if (!raster.Create(rgb.width(), rgb.height()))
        return raster;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        COLORREF* dst = raster.row(y).data();
        for (int x = 0; x < rgb.width(); ++x)
            dst[x] = ColourFromQRgb(src[x]);
    }
    return raster;
}
