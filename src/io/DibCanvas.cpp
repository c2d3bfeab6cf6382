/*
 * Builds a packed DIB in one memory block, header first, then the colour table, then the rows, and
 * converts decoded samples into its byte order. A decoder calls Create, fills the rows through Row
 * and the Put helpers, sets table entries for a palette, and takes the block with Release. Without
 * Release the destructor frees it.
 */
#include "io/DibCanvas.h"

#include "dib/ByteReader.h"

namespace {
inline constexpr std::uint32_t kHeaderSize = 40;
}

// Call it while the canvas holds no block, since m_hDib is replaced without freeing an earlier
// one. A palette's nEntries is used as given.
bool CDibCanvas::Create(int nWidth, int nHeight, ECanvasKind eKind, int nEntries)
{
    if (nWidth <= 0 || nHeight <= 0)
        return false;
    const int nBitCount = eKind == ECanvasKind::Colour ? 24 : 8;
    if (eKind == ECanvasKind::Grey)
        nEntries = 256;
    if (eKind == ECanvasKind::Colour)
        nEntries = 0;
    // Rows are padded to a multiple of 4 bytes: 5 pixels at 24 bits are 120 bits, (120 + 31) / 32
    // = 4 words, so 16 bytes.
    m_nStride = (std::uint64_t(nWidth) * std::uint64_t(nBitCount) + 31) / 32 * 4;
    const std::uint64_t pixels = m_nStride * std::uint64_t(nHeight);
    const std::uint64_t size = kHeaderSize + std::uint64_t(nEntries) * 4 + pixels;
    if (pixels > UINT32_MAX - 54 - 1024 || size > SIZE_MAX)
        return false;
    m_hDib = GlobalAlloc(std::size_t(size));
    if (!m_hDib)
        return false;
    std::uint8_t* p = GlobalLock(m_hDib);
    // Header fields not written here stay zero from the zero-filled block, which marks the pixels
    // as uncompressed. The positive height means bottom-up rows, as Row expects.
    PutU32(p, kHeaderSize);
    PutU32(p + 4, std::uint32_t(nWidth));
    PutU32(p + 8, std::uint32_t(nHeight));
    PutU16(p + 12, 1);
    PutU16(p + 14, std::uint16_t(nBitCount));
    PutU32(p + 20, std::uint32_t(pixels));
    PutU32(p + 32, std::uint32_t(nEntries));
    m_pTable = p + kHeaderSize;
    m_pBits = m_pTable + std::size_t(nEntries) * 4;
    GlobalUnlock(m_hDib);
    m_nWidth = nWidth;
    m_nHeight = nHeight;
    if (eKind == ECanvasKind::Grey)
        for (int i = 0; i < 256; ++i)
            SetEntry(i, unsigned(i), unsigned(i), unsigned(i));
    return true;
}

// The index is not checked. On a colour canvas the table is empty and m_pTable equals m_pBits, so
// an entry would overwrite pixels.
void CDibCanvas::SetEntry(int i, unsigned r, unsigned g, unsigned b)
{
    m_pTable[i * 4] = std::uint8_t(b);
    m_pTable[i * 4 + 1] = std::uint8_t(g);
    m_pTable[i * 4 + 2] = std::uint8_t(r);
}

// Ownership passes to the caller. Clearing m_hDib keeps the destructor from freeing the block, and
// Row must not be used afterwards.
HDIB CDibCanvas::Release()
{
    HDIB h = m_hDib;
    m_hDib = nullptr;
    m_pBits = m_pTable = nullptr;
    return h;
}

void PutColourRow8(std::uint8_t* pOut, const std::uint8_t* pIn, int nWidth, int nChannels)
{
    switch (nChannels) {
    case 1:
        for (int x = 0; x < nWidth; ++x, pOut += 3)
            pOut[0] = pOut[1] = pOut[2] = pIn[x];
        break;
    case 2:
        for (int x = 0; x < nWidth; ++x, pOut += 3, pIn += 2)
            pOut[0] = pOut[1] = pOut[2] = std::uint8_t(OverWhite8(pIn[0], pIn[1]));
        break;
    case 3:
        for (int x = 0; x < nWidth; ++x, pOut += 3, pIn += 3) {
            pOut[0] = pIn[2];
            pOut[1] = pIn[1];
            pOut[2] = pIn[0];
        }
        break;
    default:
        for (int x = 0; x < nWidth; ++x, pOut += 3, pIn += 4) {
            const unsigned a = pIn[3];
            pOut[0] = std::uint8_t(OverWhite8(pIn[2], a));
            pOut[1] = std::uint8_t(OverWhite8(pIn[1], a));
            pOut[2] = std::uint8_t(OverWhite8(pIn[0], a));
        }
    }
}

void PutColourRow16(std::uint8_t* pOut, const std::uint16_t* pIn, int nWidth, int nChannels)
{
    const bool bAlpha = nChannels == 2 || nChannels == 4;
    const int nColour = nChannels <= 2 ? 1 : 3;
    for (int x = 0; x < nWidth; ++x, pOut += 3, pIn += nChannels) {
        const unsigned a = bAlpha ? pIn[nChannels - 1] : 65535;
        const unsigned r = pIn[0], g = pIn[nColour == 3 ? 1 : 0], b = pIn[nColour == 3 ? 2 : 0];
        // Compositing happens at 16 bits before the reduction to 8. Without alpha, a = 65535 makes
        // OverWhite16 return the sample unchanged, so one path serves all channel counts.
        pOut[0] = std::uint8_t(Round16To8(OverWhite16(b, a)));
        pOut[1] = std::uint8_t(Round16To8(OverWhite16(g, a)));
        pOut[2] = std::uint8_t(Round16To8(OverWhite16(r, a)));
    }
}

void PutGreyRow16(std::uint8_t* pOut, const std::uint16_t* pIn, int nWidth)
{
    for (int x = 0; x < nWidth; ++x)
        pOut[x] = std::uint8_t(Round16To8(pIn[x]));
}
