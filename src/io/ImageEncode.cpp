#include "io/ImageEncode.h"

#include "dib/Myfile.h"
#include "platform/MemoryBlock.h"
#include "platform/MemoryBudget.h"
#include "platform/SafeWrite.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>

#include <algorithm>
#include <new>

namespace {
inline constexpr const char* kNoPicture = "There is no picture to save.";
inline constexpr const char* kNoMemory = "Not enough memory to save the picture.";

const char* WriterName(EImageFormat eFormat)
{
    switch (eFormat) {
    case EImageFormat::Png: return "png";
    case EImageFormat::Tiff: return "tiff";
    case EImageFormat::Jpeg: return "jpeg";
    case EImageFormat::Webp: return "webp";
    case EImageFormat::Bmp: break;
    }
    return "bmp";
}

QImage ImageFromRaster(const CRaster& raster, int nRows)
{
    const int w = raster.Width(), h = nRows;
    QImage image(w, h, QImage::Format_RGB888);
    if (image.isNull())
        return image;
    // A QImage takes its resolution from the screen when there is one; the file must not, so that
    // the window writes the same bytes as the CLI (100 dots per inch, Qt's value without a screen).
    constexpr int kDotsPerMetre = 3937;
    image.setDotsPerMeterX(kDotsPerMetre);
    image.setDotsPerMeterY(kDotsPerMetre);
    for (int y = 0; y < h; ++y) {
        uchar* out = image.scanLine(y);
        for (COLORREF c : raster.row(y)) {
            *out++ = uchar(GetRValue(c));
            *out++ = uchar(GetGValue(c));
            *out++ = uchar(GetBValue(c));
        }
    }
    return image;
}

// The encoded file in `bytes`; false with the reason in strError.
bool EncodeWithQt(const CRaster& raster, int nRows, EImageFormat eFormat, QByteArray& bytes, std::string& strError)
{
    // The picture, its copy for Qt and the encoded bytes at once.
    if (!FitsMemoryBudget(std::uint64_t(raster.Width()) * std::uint64_t(nRows), 3 + 4 + 3)) {
        strError = kNoMemory;
        return false;
    }
    const QImage image = ImageFromRaster(raster, nRows);
    if (image.isNull()) {
        strError = kNoMemory;
        return false;
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, WriterName(eFormat));
    if (eFormat == EImageFormat::Jpeg)
        writer.setQuality(95);
    if (eFormat == EImageFormat::Png)
        writer.setQuality(50); // zlib level 4: a third of the default's time for a few percent more bytes
    if (eFormat == EImageFormat::Webp)
        writer.setQuality(100); // lossless
    if (eFormat == EImageFormat::Tiff)
        writer.setCompression(1); // LZW
    if (!writer.write(image)) {
        strError = "Cannot encode the picture as " + std::string(ImageFormatExtension(eFormat)) + ": " +
                   writer.errorString().toStdString() + ".";
        return false;
    }
    return true;
}

int RowsToSave(const CRaster& raster, int nRows) { return nRows < 0 ? raster.Height() : std::min(nRows, raster.Height()); }

bool WriteBytes(CFile& file, const QByteArray& bytes) { return file.Write(bytes.constData(), std::size_t(bytes.size())); }
} // namespace

bool SaveRasterImage(const CRaster& raster, const std::string& strPath, EImageFormat eFormat, std::string& strError,
                     int nRows)
{
    if (eFormat == EImageFormat::Bmp)
        return SaveRasterAsBmp(raster, strPath, strError, nRows);
    const int rows = RowsToSave(raster, nRows);
    if (raster.IsEmpty() || rows <= 0) {
        strError = kNoPicture;
        return false;
    }
    try {
        QByteArray bytes;
        if (!EncodeWithQt(raster, rows, eFormat, bytes, strError))
            return false;
        return WriteFileSafely(strPath, [&](CFile& file) { return WriteBytes(file, bytes); }, strError);
    } catch (const std::bad_alloc&) {
        strError = kNoMemory;
        return false;
    }
}

bool WriteRasterImage(const CRaster& raster, CFile& file, EImageFormat eFormat, std::string& strError, int nRows)
{
    const int rows = RowsToSave(raster, nRows);
    if (raster.IsEmpty() || rows <= 0) {
        strError = kNoPicture;
        return false;
    }
    bool bWritten = false;
    try {
        if (eFormat == EImageFormat::Bmp) {
            const CBlockOwner dib(DibFromRaster(raster, rows));
            if (!dib.Get()) {
                strError = kNoMemory;
                return false;
            }
            bWritten = WriteBmpFile(dib.Get(), file);
        } else {
            QByteArray bytes;
            if (!EncodeWithQt(raster, rows, eFormat, bytes, strError))
                return false;
            bWritten = WriteBytes(file, bytes);
        }
    } catch (const std::bad_alloc&) {
        strError = kNoMemory;
        return false;
    }
    if (!bWritten) {
        strError = "Cannot write the picture: the output was closed or is full.";
        return false;
    }
    return true;
}
