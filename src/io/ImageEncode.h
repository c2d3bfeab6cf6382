#pragma once
// Writing a result raster in any format the program saves: BMP through the project's own writer, the
// others through the codec libraries (io/ImageEncoders.h: JPEG at quality 95, WebP lossless, TIFF
// with lossless LZW, PNG at zlib level 4).
#include "io/ImageFormats.h"
#include "platform/File.h"
#include "platform/Raster.h"

#include <optional>
#include <string>

// How the lossy formats are written. nQuality 1 to 100 sets the JPEG quality and makes WebP lossy at
// that quality; 0 keeps the defaults (JPEG quality 95, WebP lossless).
struct CEncodeOptions {
    int nQuality = 0;
};

// The largest sides the formats (and the readers of PNG files) allow.
inline constexpr int kMaxWebpSide = 16383;
inline constexpr int kMaxJpegSide = 65500;
inline constexpr int kMaxPngSide = 1000000;

// Nothing when a nWidth x nRows picture can be written in eFormat; else the message naming the limit
// (or the memory budget). Checked before a command's work, so nothing is computed in vain.
std::optional<std::string> CheckEncodable(EImageFormat eFormat, int nWidth, int nRows);

// Writes the raster's top nRows rows (all when nRows < 0) to strPath in eFormat, atomically through
// the safe writer. False with the reason in strError; an existing file is then left as it was.
bool SaveRasterImage(const CRaster& raster, const std::string& strPath, EImageFormat eFormat, std::string& strError,
                     int nRows = -1, const CEncodeOptions& options = {});
// The same picture written to an open file (standard output), which the caller closes and checks;
// false with the reason in strError.
bool WriteRasterImage(const CRaster& raster, CFile& file, EImageFormat eFormat, std::string& strError, int nRows = -1,
                      const CEncodeOptions& options = {});
