#pragma once
// The packed DIB a decoder writes its picture into (40-byte header, rows bottom-up): grey pictures
// 8-bit with a grey table, palette pictures 8-bit with their table, everything else 24-bit. The row
// helpers lay transparent pixels over white and round 16-bit channels to 8 bits.
#include "platform/MemoryBlock.h"

#include <cstddef>
#include <cstdint>

enum class ECanvasKind { Grey, Palette, Colour };

class CDibCanvas {
public:
    CDibCanvas() = default;
    ~CDibCanvas() { GlobalFree(m_hDib); }
    CDibCanvas(const CDibCanvas&) = delete;
    CDibCanvas& operator=(const CDibCanvas&) = delete;

    // A zero-filled block; nEntries table entries for a palette (a grey canvas gets its 256). False
    // when the block cannot be had or its size does not fit a BMP.
    bool Create(int nWidth, int nHeight, ECanvasKind eKind, int nEntries = 0);
    // Picture row y, counted from the top.
    std::uint8_t* Row(int y) const { return m_pBits + m_nStride * std::uint64_t(m_nHeight - 1 - y); }
    void SetEntry(int i, unsigned r, unsigned g, unsigned b);
    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    std::uint64_t Stride() const { return m_nStride; }
    std::uint8_t* Bits() const { return m_pBits; }
    HDIB Release();

private:
    HDIB m_hDib = nullptr;
    std::uint8_t* m_pBits = nullptr;
    std::uint8_t* m_pTable = nullptr;
    std::uint64_t m_nStride = 0;
    int m_nWidth = 0, m_nHeight = 0;
};

// The rounding used for every channel and for compositing, shared with the tests.
inline unsigned Round16To8(unsigned nValue) { return (nValue + 128) / 257; }
inline unsigned OverWhite8(unsigned nValue, unsigned nAlpha)
{
    return (nValue * nAlpha + 255 * (255 - nAlpha) + 127) / 255;
}
inline unsigned OverWhite16(unsigned nValue, unsigned nAlpha)
{
    return unsigned((std::uint64_t(nValue) * nAlpha + std::uint64_t(65535) * (65535 - nAlpha) + 32767) / 65535);
}

// One decoded row into a 24-bit canvas row (blue, green, red). nChannels: 1 grey, 2 grey + alpha,
// 3 RGB, 4 RGBA; 16-bit samples in host order.
void PutColourRow8(std::uint8_t* pOut, const std::uint8_t* pIn, int nWidth, int nChannels);
void PutColourRow16(std::uint8_t* pOut, const std::uint16_t* pIn, int nWidth, int nChannels);
// 16-bit grey samples into a grey canvas row.
void PutGreyRow16(std::uint8_t* pOut, const std::uint16_t* pIn, int nWidth);
