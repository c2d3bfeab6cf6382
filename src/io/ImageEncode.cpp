/*
 * Checks a picture against the limits of the chosen format, encodes it completely in memory and
 * then writes it to a path or to an open file. Both ways of writing settle the row count first and
 * share one encoding step, which repeats the size check for callers that did not make it
 * beforehand. As the bytes are complete before any output is touched, a failing encoder leaves the
 * destination alone. BMP bypasses the encoders and goes through the project's own BMP functions.
 */
#include "io/ImageEncode.h"

#include "dib/Myfile.h"
#include "io/ImageEncoders.h"
#include "platform/MemoryBlock.h"
#include "platform/MemoryBudget.h"
#include "platform/SafeWrite.h"

#include <algorithm>
#include <new>
#include <vector>

namespace {
inline constexpr const char* kNoPicture = "There is no picture to save.";
inline constexpr const char* kNoMemory = "Not enough memory to save the picture.";

// The encoded file in `bytes`; false with the reason in strError.
bool Encode(const CRaster& raster, int nRows, EImageFormat eFormat, std::vector<std::uint8_t>& bytes, std::string& strError,
            const CEncodeOptions& options)
{
    // nRows is already clamped here, so the limits judge the rows to be saved and not the raster's
    // height: 100 rows of a 1000 x 20000 raster pass the WebP limit of 16383.
    if (const auto refusal = CheckEncodable(eFormat, raster.Width(), nRows)) {
        strError = *refusal;
        return false;
    }
    switch (eFormat) {
    case EImageFormat::Png: return EncodePng(raster, nRows, bytes, strError);
    case EImageFormat::Jpeg: return EncodeJpeg(raster, nRows, bytes, strError, options.nQuality);
    case EImageFormat::Tiff: return EncodeTiff(raster, nRows, bytes, strError);
    case EImageFormat::Webp: return EncodeWebp(raster, nRows, bytes, strError, options.nQuality);
    // Both callers branch off for BMP before coming here; the case keeps the switch complete.
    case EImageFormat::Bmp: break;
    }
    strError = kNoPicture;
    return false;
}

// For a raster 50 rows high, -1 and 80 both give 50, while 0 stays 0 and is refused by the
// callers.
int RowsToSave(const CRaster& raster, int nRows) { return nRows < 0 ? raster.Height() : std::min(nRows, raster.Height()); }

bool WriteBytes(CFile& file, const std::vector<std::uint8_t>& bytes) { return file.Write(bytes.data(), bytes.size()); }

std::string TooLarge(int nWidth, int nRows, const char* pszFormat, const std::string& strLimit)
{
    return "The result (" + std::to_string(nWidth) + " x " + std::to_string(nRows) + " pixels) is too large to save as " +
           pszFormat + ", which holds at most " + strLimit + ".";
}
} // namespace

std::optional<std::string> CheckEncodable(EImageFormat eFormat, int nWidth, int nRows)
{
    if (eFormat == EImageFormat::Bmp)
        return CheckBmpWritable(nWidth, nRows);
    // Stops zero and negative sizes before the casts to unsigned below, which would turn a
    // negative side into a huge one.
    if (nWidth <= 0 || nRows <= 0)
        return std::string(kNoPicture);
    // The side limits are the same in both directions, so testing the longer side is enough.
    const int side = std::max(nWidth, nRows);
    switch (eFormat) {
    case EImageFormat::Webp:
        if (side > kMaxWebpSide)
            return TooLarge(nWidth, nRows, "WebP", std::to_string(kMaxWebpSide) + " pixels a side");
        break;
    case EImageFormat::Jpeg:
        if (side > kMaxJpegSide)
            return TooLarge(nWidth, nRows, "JPEG", std::to_string(kMaxJpegSide) + " pixels a side");
        break;
    case EImageFormat::Png:
        if (side > kMaxPngSide)
            return TooLarge(nWidth, nRows, "PNG", std::to_string(kMaxPngSide) + " pixels a side (what PNG readers accept)");
        break;
    // Counts three bytes a pixel against 4 GiB less 1 MiB, in 64 bits because the product
    // overflows an int. At 40000 pixels wide, 35782 rows need 4293840000 bytes and pass the limit
    // of 4293918720; one row more is refused.
    case EImageFormat::Tiff:
        // Classic TIFF addresses 4 GiB; the uncompressed strips may need all of it.
        if (std::uint64_t(nWidth) * std::uint64_t(nRows) * 3 > (std::uint64_t(1) << 32) - (std::uint64_t(1) << 20))
            return TooLarge(nWidth, nRows, "TIFF", "4 GiB");
        break;
    case EImageFormat::Bmp: break;
    }
    // The picture's rows, a copy for the encoder and the encoded bytes at once.
    if (!FitsMemoryBudget(std::uint64_t(nWidth) * std::uint64_t(nRows), 3 + 3 + 3))
        return "Not enough memory to save the result (" + std::to_string(nWidth) + " x " + std::to_string(nRows) +
               " pixels).";
    return std::nullopt;
}

bool SaveRasterImage(const CRaster& raster, const std::string& strPath, EImageFormat eFormat, std::string& strError,
                     int nRows, const CEncodeOptions& options)
{
    // The BMP saver gets nRows as the caller gave it, negative values included, and the quality
    // option plays no part.
    if (eFormat == EImageFormat::Bmp)
        return SaveRasterAsBmp(raster, strPath, strError, nRows);
    const int rows = RowsToSave(raster, nRows);
    // The encoders count on at least one row: EncodePng takes the address of row 0 straight away.
    if (raster.IsEmpty() || rows <= 0) {
        strError = kNoPicture;
        return false;
    }
    try {
        std::vector<std::uint8_t> bytes;
        // Encoding comes before WriteFileSafely is called, so a refusal or an encoder error
        // returns with strPath untouched.
        if (!Encode(raster, rows, eFormat, bytes, strError, options))
            return false;
        return WriteFileSafely(strPath, [&](CFile& file) { return WriteBytes(file, bytes); }, strError);
    } catch (const std::bad_alloc&) {
        strError = kNoMemory;
        return false;
    }
}

bool WriteRasterImage(const CRaster& raster, CFile& file, EImageFormat eFormat, std::string& strError, int nRows,
                      const CEncodeOptions& options)
{
    const int rows = RowsToSave(raster, nRows);
    if (raster.IsEmpty() || rows <= 0) {
        strError = kNoPicture;
        return false;
    }
    bool bWritten = false;
    try {
        if (eFormat == EImageFormat::Bmp) {
            // Only the rows to be saved go into this temporary DIB, which the owner keeps until
            // the file is written.
            const CBlockOwner dib(DibFromRaster(raster, rows));
            if (!dib.Get()) {
                strError = kNoMemory;
                return false;
            }
            bWritten = WriteBmpFile(dib.Get(), file);
        } else {
            std::vector<std::uint8_t> bytes;
            if (!Encode(raster, rows, eFormat, bytes, strError, options))
                return false;
            bWritten = WriteBytes(file, bytes);
        }
    } catch (const std::bad_alloc&) {
        strError = kNoMemory;
        return false;
    }
    // Both writers report no more than success or failure, hence one message for the two. Part of
    // the picture may already be in the output by then.
    if (!bWritten) {
        strError = "Cannot write the picture: the output was closed or is full.";
        return false;
    }
    return true;
}
