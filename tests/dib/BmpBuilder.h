#pragma once
// A small BMP writer for test fixtures: any header kind, palette, masks, gap and offsets, with the
// pixel bytes given as stored. Lets each test build exactly the file that shows its case.
#include "platform/Colour.h"
#include "platform/MemoryBlock.h"
#include "platform/Raster.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct CBmpFields {
    std::uint32_t nHeaderSize = 40;
    int nWidth = 1;
    int nHeight = 1; // negative for top-down
    int nBitCount = 24;
    std::uint32_t nCompression = 0;
    std::uint32_t nColoursUsed = 0; // the header field (absent in core headers)
    std::uint32_t nImageSize = 0;
    std::uint16_t nPlanes = 1;
    std::vector<COLORREF> palette;            // written as the colour table (3 or 4 bytes an entry)
    std::vector<std::uint32_t> masks;         // behind a 40-byte header, else inside the header at 40
    std::vector<std::uint8_t> pixels;         // as stored
    std::uint32_t nGap = 0;                   // bytes between the table and the pixels
    std::optional<std::uint32_t> nBitsOffset; // default: where the pixels really start
};

std::vector<std::uint8_t> BuildBmp(const CBmpFields& fields);

// Pixel rows (top row first) stored as a DIB stores them: bottom-up unless bTopDown, each row
// padded to 4 bytes. Values are indices for 1, 2, 4 and 8 bits, raw 16- or 32-bit words, and
// COLORREFs for 24 bits.
std::vector<std::uint8_t> StoreRows(const std::vector<std::vector<std::uint32_t>>& rows, int nBitCount,
                                    bool bTopDown = false);

// Reads the bytes as a file; the error goes to *pstrError when given.
HDIB ReadBytes(const std::vector<std::uint8_t>& bytes, std::string* pstrError = nullptr);
// The whole image painted unscaled onto a fresh raster of its size (empty when it cannot be painted).
CRaster PaintWhole(HDIB hDib);
// Reads and paints; an empty raster when the file is refused.
CRaster Decode(const std::vector<std::uint8_t>& bytes);

// Owns a block for a test's scope.
struct CDibHolder {
    explicit CDibHolder(HDIB h) : hDib(h) {}
    ~CDibHolder() { GlobalFree(hDib); }
    CDibHolder(const CDibHolder&) = delete;
    CDibHolder& operator=(const CDibHolder&) = delete;
    HDIB hDib;
};
