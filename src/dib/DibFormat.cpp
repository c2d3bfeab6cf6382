/*
 * Checks a DIB header and derives from it the encoding, masks, row sizes and colour table length.
 * ParseDibHeader goes from the header size to the fields, then through CheckSize and
 * ChooseEncoding, and stops at the first failure; both helpers rely on the bit count having been
 * checked before. The format is filled in along the way, so it is complete only when the result is
 * Ok. The functions at the end turn results and header fields into text.
 */
#include "dib/DibFormat.h"

#include "dib/ByteReader.h"
#include "platform/MemoryBudget.h"

#include <algorithm>
#include <climits>

namespace {
// OS/2 2.x headers: 16 bytes (the rest implied zero) or 64. Their compression 3 and 4 are Huffman
// and 24-bit run lengths, which this program does not decode.
bool IsOs2Header(std::uint32_t n) { return n == 16 || n == 64; }

bool IsKnownHeaderSize(std::uint32_t n)
{
    return n == kCoreHeaderSize || IsOs2Header(n) || n == 40 || n == 52 || n == 56 || n == 108 || n == 124;
}

bool IsValidBitCount(int n) { return n == 1 || n == 2 || n == 4 || n == 8 || n == 16 || n == 24 || n == 32; }

// Picks the encoding and the masks; false for combinations this program does not decode.
bool ChooseEncoding(const CByteReader& in, CDibFormat& f)
{
    const int bits = f.nBitCount;
    switch (f.nCompression) {
    case BI_RGB:
        // The bit count has passed IsValidBitCount, so the last branch can only mean 32.
        f.eEncoding = bits <= 8    ? EDibEncoding::Indexed
                      : bits == 16 ? EDibEncoding::Direct16
                      : bits == 24 ? EDibEncoding::Direct24
                                   : EDibEncoding::Direct32;
        // Uncompressed files bring no masks of their own: 16-bit pixels are read as 5-5-5, and
        // 32-bit ones leave their top byte unused.
        if (bits == 16)
            f.masks = {0x7C00, 0x03E0, 0x001F};
        else if (bits == 32)
            f.masks = {0xFF0000, 0xFF00, 0xFF};
        return true;
    case BI_RLE8:
        f.eEncoding = EDibEncoding::Rle8;
        // Run lengths are taken only at their own bit count and with bottom-up rows.
        return bits == 8 && !f.bTopDown;
    case BI_RLE4:
        f.eEncoding = EDibEncoding::Rle4;
        return bits == 4 && !f.bTopDown;
    case BI_BITFIELDS:
    case BI_ALPHABITFIELDS: {
        // In an OS/2 header the value of BI_BITFIELDS means Huffman coding, so it must not be read
        // as masks.
        if (IsOs2Header(f.nHeaderSize) || (bits != 16 && bits != 32))
            return false;
        f.eEncoding = bits == 16 ? EDibEncoding::Direct16 : EDibEncoding::Direct32;
        // Behind a 40-byte header the masks follow it; the longer headers hold them inside.
        std::uint64_t at = 40;
        // With BI_ALPHABITFIELDS a fourth mask follows the three; it is counted, so that the
        // colour table is looked for behind it, but not read below.
        if (f.nHeaderSize == 40)
            f.nMaskBytes = f.nCompression == BI_BITFIELDS ? 12 : 16;
        for (auto& mask : f.masks) {
            // Reads from the whole buffer, not just the header, because the masks of a 40-byte
            // header lie past its end.
            if (!in.U32(at, mask))
                return false;
            at += 4;
        }
        return true;
    }
    default:
        return false;
    }
}

// Sizes, row lengths and the memory check; the image must be small enough to hold as a raster.
EDibParse CheckSize(std::int64_t nWidth, std::int64_t nHeight, CDibFormat& f, EDibLimits eLimits)
{
    if (nWidth <= 0 || nHeight <= 0)
        return EDibParse::Malformed;
    // Set before the limit check, because DibParseMessage quotes both sizes for an image that is
    // too large.
    f.nWidth = int(nWidth);
    // A stored height of -2147483648 arrives here as 2147483648, one more than an int holds.
    f.nHeight = int(std::min<std::int64_t>(nHeight, INT_MAX));
    // Both sizes are below 2^32, so the product cannot overflow 64 bits.
    const std::uint64_t pixels = std::uint64_t(nWidth) * std::uint64_t(nHeight);
    // Only the reader is held to the limits; the budget is asked for 4 bytes per pixel, whatever
    // the stored bit count.
    if (eLimits == EDibLimits::Reader && (pixels > ImagePixelLimit() || !FitsMemoryBudget(pixels, 4)))
        return EDibParse::TooLarge;
    // The width is below 2^31 and the bit count at most 32, so the row sizes stay far below 2^64.
    const std::uint64_t rowBits = std::uint64_t(nWidth) * std::uint64_t(f.nBitCount);
    // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, so the stride is 16 while
    // nRowBytes is 15.
    f.nStride = (rowBits + 31) / 32 * 4;
    f.nRowBytes = (rowBits + 7) / 8;
    return EDibParse::Ok;
}
} // namespace

std::uint32_t ColourTableEntries(int nBitCount, std::uint32_t nColoursUsed, bool bCore)
{
    if (nBitCount >= 1 && nBitCount <= 8) {
        const std::uint32_t indexable = 1u << nBitCount;
        // At 4 bits, a count of 0 means all 16 entries, 10 means 10, and 20 is cut to 16, as no
        // pixel can index further.
        return bCore || nColoursUsed == 0 ? indexable : std::min(nColoursUsed, indexable);
    }
    // Direct pixels do not index the table, but a declared one still takes up room, so up to 256
    // entries are counted.
    return bCore ? 0 : std::min<std::uint32_t>(nColoursUsed, 256);
}

EDibParse ParseDibHeader(const std::uint8_t* pBytes, std::size_t nCount, CDibFormat& f, CDibProblem* pProblem,
                         EDibLimits eLimits)
{
    f = CDibFormat{};
    // The text comes as a callable, so it is built only when the caller passed pProblem.
    auto malformed = [pProblem](std::uint64_t nOffset, auto&& what) {
        if (pProblem)
            *pProblem = CDibProblem{nOffset, what()};
        return EDibParse::Malformed;
    };
    const CByteReader in(pBytes, nCount);
    std::uint32_t size = 0;
    if (!in.U32(0, size))
        return malformed(nCount, [] { return std::string("the file ends inside the header size"); });
    if (!IsKnownHeaderSize(size))
        return malformed(0, [&] { return "the header size " + std::to_string(size) + " is not one a BMP file uses"; });
    if (!in.Has(0, size))
        return malformed(nCount, [] { return std::string("the file ends inside the header"); });
    // Limited to the stated size, so that fields a short header lacks read as 0 instead of picking
    // up the bytes behind it. A 16-byte header thus gets compression 0, which is BI_RGB.
    const CByteReader header(pBytes, size);
    f.nHeaderSize = size;
    f.bCore = size == kCoreHeaderSize;
    std::int64_t width = 0, height = 0;
    std::uint16_t planes = 0;
    std::uint32_t coloursUsed = 0;
    // Field offsets of the two header layouts: width, height, planes, bit count.
    const std::uint64_t at[4] = {4, f.bCore ? 6u : 8u, f.bCore ? 8u : 12u, f.bCore ? 10u : 14u};
    if (f.bCore) {
        // The core layout has unsigned 16-bit sizes, so its height is never negative and its rows
        // never top-down.
        width = header.U16Or0(4);
        height = header.U16Or0(6);
        planes = header.U16Or0(8);
        f.nBitCount = header.U16Or0(10);
        f.nEntrySize = 3;
    } else {
        // The cast to a signed 32-bit value comes before widening, so 0xFFFFFFFF becomes -1 and
        // not 4294967295; the top-down test depends on this for the height.
        width = std::int32_t(header.U32Or0(4));
        height = std::int32_t(header.U32Or0(8));
        planes = header.U16Or0(12);
        f.nBitCount = header.U16Or0(14);
        f.nCompression = header.U32Or0(16);
        f.nImageSizeField = header.U32Or0(20);
        coloursUsed = header.U32Or0(32);
    }
    f.bTopDown = height < 0;
    if (planes != 1)
        return malformed(at[2], [&] { return "the plane count is " + std::to_string(planes) + ", not 1"; });
    if (!IsValidBitCount(f.nBitCount))
        return malformed(
            at[3], [&] { return "the bit count " + std::to_string(f.nBitCount) + " is not one a BMP file uses"; });
    if (width <= 0)
        return malformed(at[0], [&] { return "the width is " + std::to_string(width); });
    if (height == 0)
        return malformed(at[1], [] { return std::string("the height is 0"); });
    // The height is negated in 64 bits, where even -2147483648 has a positive counterpart.
    const EDibParse sized = CheckSize(width, height < 0 ? -height : height, f, eLimits);
    // A TooLarge result leaves pProblem unfilled; the sizes in f explain it.
    if (sized != EDibParse::Ok)
        return sized;
    // Tested ahead of ChooseEncoding, which also fails on missing masks, so that a file cut short
    // is reported as such and not as an unsupported compression.
    const bool bMasksCut = (f.nCompression == BI_BITFIELDS || f.nCompression == BI_ALPHABITFIELDS) &&
                           !in.Has(40, f.nCompression == BI_BITFIELDS ? 12 : 16);
    if (bMasksCut)
        return malformed(nCount, [] { return std::string("the file ends inside the colour masks"); });
    if (!ChooseEncoding(in, f))
        return malformed(16, [&] {
            return "compression " + std::to_string(f.nCompression) + " with " + std::to_string(f.nBitCount) +
                   " bits per pixel" + (f.bTopDown ? " and top-down rows" : "") + " is not one this program reads";
        });
    if (!in.Has(size, f.nMaskBytes))
        return malformed(nCount, [] { return std::string("the file ends inside the colour masks"); });
    f.nColourCount = ColourTableEntries(f.nBitCount, coloursUsed, f.bCore);
    // Keeps the header's own count without the cap: 300 colours at 8 bits give an nColourCount of
    // 256 but 300 declared entries.
    f.nDeclaredEntries = coloursUsed != 0 ? coloursUsed : (f.nBitCount <= 8 ? 1u << f.nBitCount : 0);
    return EDibParse::Ok;
}

std::string DibParseMessage(EDibParse eResult, const CDibFormat& format)
{
    // Only this result has a message of its own; any other gets the general read error.
    if (eResult == EDibParse::TooLarge)
        return "The image is too large to open: " + std::to_string(format.nWidth) + " x " +
               std::to_string(format.nHeight) + " pixels.";
    return kDibReadError;
}

std::string HeaderKindName(std::uint32_t nHeaderSize)
{
    const char* name = "unknown header";
    switch (nHeaderSize) {
    case 12:
        name = "BITMAPCOREHEADER";
        break;
    case 16:
    case 64:
        name = "OS/2 2.x BITMAPINFOHEADER2";
        break;
    case 40:
        name = "BITMAPINFOHEADER";
        break;
    case 52:
        name = "BITMAPV2INFOHEADER";
        break;
    case 56:
        name = "BITMAPV3INFOHEADER";
        break;
    case 108:
        name = "BITMAPV4HEADER";
        break;
    case 124:
        name = "BITMAPV5HEADER";
        break;
    }
    return std::string(name) + " (" + std::to_string(nHeaderSize) + " bytes)";
}

std::string CompressionName(std::uint32_t nCompression, std::uint32_t nHeaderSize)
{
    // Must come before the switch, which would name 3 and 4 BI_BITFIELDS and BI_JPEG.
    if (IsOs2Header(nHeaderSize) && (nCompression == 3 || nCompression == 4))
        return nCompression == 3 ? "Huffman 1D" : "RLE24";
    switch (nCompression) {
    case BI_RGB:
        return "BI_RGB";
    case BI_RLE8:
        return "BI_RLE8";
    case BI_RLE4:
        return "BI_RLE4";
    case BI_BITFIELDS:
        return "BI_BITFIELDS";
    case BI_JPEG:
        return "BI_JPEG";
    case BI_PNG:
        return "BI_PNG";
    case BI_ALPHABITFIELDS:
        return "BI_ALPHABITFIELDS";
    }
    // A value without a name is shown as its number.
    return "compression " + std::to_string(nCompression);
}
