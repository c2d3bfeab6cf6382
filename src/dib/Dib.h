#pragma once
// DIB routines over the packed DIB in an HDIB block (bitmap header, colour table, pixel rows, as in a
// .bmp file behind its 14-byte file header). The header-pointer routines read only what a header of
// the block's kind holds; blocks come from ReadBmpFile, which refuses any that do not hold together.
#include "platform/MemoryBlock.h"
#include "platform/Palette.h"
#include "platform/Raster.h"
#include "platform/Rect.h"

#include <cstdint>
#include <optional>
#include <string>

int DibWidth(const std::uint8_t* pHeader);
int DibHeight(const std::uint8_t* pHeader);
std::uint16_t DibColourCount(const std::uint8_t* pHeader);
std::uint16_t DibPaletteSize(const std::uint8_t* pHeader);
const std::uint8_t* DibBits(const std::uint8_t* pHeader);

bool DibCreatePalette(HDIB hDib, CPalette& palette);
// Decodes the block onto the raster: unscaled when both rectangles have the same size, else stretched
// (nearest neighbour). False when the handle is empty or the block cannot be decoded.
bool DibPaint(CRaster& target, const RECT& rcDest, HDIB hDib, const RECT& rcSource, const CPalette* pPalette);
HDIB DibDuplicate(HDIB hDib);

// The size the commands use: width and positive height; 0 x 0 for an empty handle.
void DibImageSize(HDIB hDib, int& nWidth, int& nHeight);

// What `corvala-cli info` prints.
struct CDibInfo {
    int nWidth = 0;
    int nHeight = 0; // positive
    bool bTopDown = false;
    int nBitCount = 0;
    std::uint32_t nHeaderSize = 0;
    std::string strHeaderKind; // e.g. "BITMAPINFOHEADER (40 bytes)"
    std::uint32_t nCompression = 0;
    std::string strCompression; // e.g. "BI_RGB", "BI_RLE8", "BI_BITFIELDS"
    int nColourCount = 0;
};
std::optional<CDibInfo> DibDescribe(HDIB hDib);
