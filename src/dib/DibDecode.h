#pragma once
// Turning stored pixels into colours: the colour table as COLORREFs (indices past it give black) and
// the channel masks of the direct encodings, each channel scaled to the full 0..255 range.
#include "dib/DibFormat.h"
#include "platform/Colour.h"

#include <array>
#include <cstdint>
#include <vector>

// One colour channel of a direct encoding: its mask, and the scaling of the masked value to 0..255.
class CChannel {
public:
    explicit CChannel(std::uint32_t nMask = 0);
    std::uint32_t Scale(std::uint32_t nPixel) const
    {
        const std::uint32_t v = (nPixel & m_nMask) >> m_nShift;
        if (!m_table.empty())
            return m_table[v];
        return std::uint32_t((std::uint64_t(v) * 255 + m_nMax / 2) / m_nMax);
    }

private:
    std::uint32_t m_nMask;
    int m_nShift = 0;
    std::uint32_t m_nMax = 0;
    std::vector<std::uint8_t> m_table; // for channels up to 16 bits wide (and the empty mask)
};

class CDibDecoder {
public:
    // pTable: the block's colour table, format.nColourCount entries of format.nEntrySize bytes.
    CDibDecoder(const CDibFormat& format, const std::uint8_t* pTable);

    // Decodes pixels [x0, x0 + nCount) of one stored row of an uncompressed image; the row holds
    // at least format.nRowBytes bytes.
    void DecodeRow(const std::uint8_t* pRow, int x0, int nCount, COLORREF* pOut) const;
    COLORREF IndexColour(std::uint8_t nIndex) const { return m_lut[nIndex]; }

private:
    void DecodeIndexed(const std::uint8_t* pRow, int x0, int nCount, COLORREF* pOut) const;
    void DecodeMasked(const std::uint8_t* pRow, int x0, int nCount, COLORREF* pOut) const;

    CDibFormat m_format;
    std::array<COLORREF, 256> m_lut{};
    std::array<CChannel, 3> m_channels;
    bool m_bPlain32 = false; // 32-bit with the default masks: bytes blue, green, red, unused
};
