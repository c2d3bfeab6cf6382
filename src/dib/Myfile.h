#pragma once
// Reading and writing .bmp files: a 14-byte file header, then the packed DIB.
#include "platform/File.h"
#include "platform/MemoryBlock.h"
#include "platform/Raster.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// A new block holding the file's DIB, or nullptr when the file is not a BMP that holds together.
// Only the headers, the colour table and the pixels the picture needs are read. strError, when
// given, receives the message for the user: "Error reading DIB section." and why on a second line.
// A file that is not a BMP goes to the registered decoder of other formats (dib/ForeignImage.h),
// which names its format in *pstrFormat.
HDIB ReadBmpFile(CFile& file, std::string* pstrError = nullptr, std::string* pstrFormat = nullptr);
HDIB ReadBmpBytes(const std::uint8_t* pBytes, std::size_t nCount, std::string* pstrError = nullptr,
                  std::string* pstrFormat = nullptr);
// The most bytes a BMP within ImagePixelLimit() can need: what a reader of a stream (stdin) reads
// at most before it refuses.
std::uint64_t MaxBmpFileBytes();
// Nothing when a 24-bit BMP of nWidth x nRows can be written (its size fits the format's 4 GiB and
// its block the memory budget); else the message. Checked before a command's work.
std::optional<std::string> CheckBmpWritable(int nWidth, int nRows);
// Writes a DIB with a 40-byte header; true when every byte was written.
bool WriteBmpFile(HDIB hDib, CFile& file);

// A 24-bit DIB of the raster's picture (its top nRows rows, all when nRows < 0).
HDIB DibFromRaster(const CRaster& raster, int nRows = -1);
// Writes the raster as a 24-bit BMP through a temporary file renamed into place, so a failure never
// leaves a half-written file. False with the reason in strError.
bool SaveRasterAsBmp(const CRaster& raster, const std::string& strPath, std::string& strError, int nRows = -1);
