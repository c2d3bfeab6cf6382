/*
 * Answers questions about a packed DIB along two routes. The functions taking a header pointer
 * decode it afresh on each call through ReadHeader and take its fields at their word. Those taking
 * a handle lock the block and, except for DibDuplicate, which copies bytes without looking at
 * them, let LocateDib check it against the block's size before using any field.
 */
#include "dib/Dib.h"

#include "dib/ByteReader.h"
#include "dib/DibBlock.h"

#include <cstring>

namespace {
// The header's fields as its own size says they are stored; fields it does not hold read as 0.
struct CHeaderFields {
    std::uint32_t nSize = 0;
    bool bCore = false;
    std::int32_t nWidth = 0;
    std::int32_t nHeight = 0;
    int nBitCount = 0;
    std::uint32_t nCompression = 0;
    std::uint32_t nColoursUsed = 0;
};

// The size field is read first and then bounds all other reads, so a 16-byte header gives 0 for
// the colours used at offset 32. The caller must guarantee that as many bytes as the header claims
// are readable.
CHeaderFields ReadHeader(const std::uint8_t* pHeader)
{
    CHeaderFields h;
    CByteReader(pHeader, 4).U32(0, h.nSize);
    const CByteReader in(pHeader, h.nSize);
    h.bCore = h.nSize == kCoreHeaderSize;
    if (h.bCore) {
        // The core header stores 16-bit dimensions, which moves the bit count to offset 10 instead
        // of 14.
        h.nWidth = in.U16Or0(4);
        h.nHeight = in.U16Or0(6);
        h.nBitCount = in.U16Or0(10);
    } else {
        h.nWidth = std::int32_t(in.U32Or0(4));
        // Kept signed: a top-down DIB stores a negative height, and DibHeight returns it with its
        // sign.
        h.nHeight = std::int32_t(in.U32Or0(8));
        h.nBitCount = in.U16Or0(14);
        h.nCompression = in.U32Or0(16);
        h.nColoursUsed = in.U32Or0(32);
    }
    return h;
}
} // namespace

int DibWidth(const std::uint8_t* pHeader) { return ReadHeader(pHeader).nWidth; }

int DibHeight(const std::uint8_t* pHeader) { return ReadHeader(pHeader).nHeight; }

std::uint16_t DibColourCount(const std::uint8_t* pHeader)
{
    const CHeaderFields h = ReadHeader(pHeader);
    return std::uint16_t(ColourTableEntries(h.nBitCount, h.nColoursUsed, h.bCore));
}

std::uint16_t DibPaletteSize(const std::uint8_t* pHeader)
{
    const bool bCore = ReadHeader(pHeader).bCore;
    // Core tables hold 3-byte entries, others 4-byte ones: 256 entries take 768 or 1024 bytes.
    return std::uint16_t(DibColourCount(pHeader) * (bCore ? 3 : 4));
}

// Adds up header, masks and table. A 40-byte header with BI_BITFIELDS and no colour table puts the
// pixels at 40 + 12 + 0 = 52.
const std::uint8_t* DibBits(const std::uint8_t* pHeader)
{
    const CHeaderFields h = ReadHeader(pHeader);
    // The bit-field masks behind a 40-byte header come before the colour table.
    std::uint32_t masks = 0;
    if (h.nSize == kInfoHeaderSize && h.nCompression == BI_BITFIELDS)
        masks = 12;
    else if (h.nSize == kInfoHeaderSize && h.nCompression == BI_ALPHABITFIELDS)
        masks = 16;
    return pHeader + h.nSize + masks + DibPaletteSize(pHeader);
}

bool DibCreatePalette(HDIB hDib, CPalette& palette)
{
    if (!hDib)
        return false;
    const CBlockLock lock(hDib);
    CDibBlock block;
    // An image without a colour table also returns false, which the document treats as having no
    // palette, not as an error.
    if (!LocateDib(lock.Bytes(), lock.Size(), block) || block.format.nColourCount == 0)
        return false;
    LOGPALETTE logPalette;
    logPalette.palPalEntry.resize(block.format.nColourCount);
    for (std::size_t i = 0; i < logPalette.palPalEntry.size(); ++i) {
        const std::uint8_t* e = block.pTable + i * block.format.nEntrySize;
        // Table entries are stored blue, green, red, so bytes 0, 128, 255 become red 255, green
        // 128, blue 0.
        logPalette.palPalEntry[i] = PALETTEENTRY{e[2], e[1], e[0], 0};
    }
    return palette.CreatePalette(logPalette);
}

HDIB DibDuplicate(HDIB hDib)
{
    if (!hDib)
        return nullptr;
    // The whole block is copied, whatever its header says about its length.
    const std::size_t size = GlobalSize(hDib);
    CBlockOwner copy(GlobalAlloc(size));
    if (!copy.Get())
        return nullptr;
    const CBlockLock from(hDib), to(copy.Get());
    if (!from.Bytes() || !to.Bytes())
        return nullptr;
    if (size > 0)
        std::memcpy(to.Bytes(), from.Bytes(), size);
    return copy.Release();
}

void DibImageSize(HDIB hDib, int& nWidth, int& nHeight)
{
    // Zeroed first, so a null handle or an unreadable block reports 0 x 0.
    nWidth = nHeight = 0;
    if (!hDib)
        return;
    const CBlockLock lock(hDib);
    CDibBlock block;
    if (!LocateDib(lock.Bytes(), lock.Size(), block))
        return;
    nWidth = block.format.nWidth;
    nHeight = block.format.nHeight;
}

std::optional<CDibInfo> DibDescribe(HDIB hDib)
{
    if (!hDib)
        return std::nullopt;
    const CBlockLock lock(hDib);
    CDibBlock block;
    if (!LocateDib(lock.Bytes(), lock.Size(), block))
        return std::nullopt;
    const CDibFormat& f = block.format;
    CDibInfo info;
    info.nWidth = f.nWidth;
    info.nHeight = f.nHeight;
    info.bTopDown = f.bTopDown;
    info.nBitCount = f.nBitCount;
    info.nHeaderSize = f.nHeaderSize;
    info.strHeaderKind = HeaderKindName(f.nHeaderSize);
    info.nCompression = f.nCompression;
    info.strCompression = CompressionName(f.nCompression, f.nHeaderSize);
    info.nColourCount = int(f.nColourCount);
    return info;
}
