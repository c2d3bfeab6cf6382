#pragma once
// One encoder per format the program writes besides BMP: the raster's top nRows rows as the file's
// bytes. False with the reason in strError. Each is the seam a faster encoder of its format replaces.
#include "platform/Raster.h"

#include <cstdint>
#include <string>
#include <vector>

bool EncodePng(const CRaster& raster, int nRows, std::vector<std::uint8_t>& bytes, std::string& strError);
// At quality 95, or nQuality 1 to 100 (0: 95).
bool EncodeJpeg(const CRaster& raster, int nRows, std::vector<std::uint8_t>& bytes, std::string& strError);
bool EncodeJpeg(const CRaster& raster, int nRows, std::vector<std::uint8_t>& bytes, std::string& strError,
                int nQuality);
bool EncodeTiff(const CRaster& raster, int nRows, std::vector<std::uint8_t>& bytes, std::string& strError);
// Lossless, or with nQuality 1 to 100 lossy at that quality (0: lossless).
bool EncodeWebp(const CRaster& raster, int nRows, std::vector<std::uint8_t>& bytes, std::string& strError);
bool EncodeWebp(const CRaster& raster, int nRows, std::vector<std::uint8_t>& bytes, std::string& strError,
                int nQuality);

// The raster's row y as red, green, blue bytes.
void RasterRowToRgb(const CRaster& raster, int y, std::uint8_t* pOut);
