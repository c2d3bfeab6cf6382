/*
 * Turns stored pixel rows into COLORREFs, with red in the low byte. The constructor prepares a
 * 256-entry colour table and three channel scalers from the format, and nothing changes them
 * afterwards. DecodeRow then picks a loop by encoding: table lookup for indexed pixels, byte
 * shuffling for the plain direct layouts, and the scalers for masked ones. For run-length
 * encodings it writes nothing.
 */
#include "dib/DibDecode.h"

#include "platform/Kernels.h"

#include <bit>
#include <cstring>

CChannel::CChannel(std::uint32_t nMask) : m_nMask(nMask)
{
    if (nMask == 0) {
        // An absent channel masks every pixel to 0, so one entry is enough, and it keeps Scale
        // from dividing by an m_nMax of 0.
        m_table.assign(1, 0);
        return;
    }
    // Mask 0x03E0 gives a shift of 5 and an m_nMax of 31.
    m_nShift = std::countr_zero(nMask);
    m_nMax = nMask >> m_nShift;
    // The table stays empty for wider channels, which tells Scale to divide in 64 bits instead.
    if (m_nMax > 0xFFFF)
        return;
    // Narrow channels repeat their bits to fill a byte (5-bit 3 reads as 24, 31 as 255), as common
    // decoders read them; channels wider than a byte are rounded to their top 8 bits.
    const int bits = std::bit_width(m_nMax);
    m_table.resize(m_nMax + 1);
    for (std::uint32_t v = 0; v <= m_nMax; ++v) {
        // Half the divisor is added to round to nearest: 512 in a 10-bit channel gives (130560 +
        // 511) / 1023 = 128.
        std::uint32_t out = (v * 255u + m_nMax / 2) / m_nMax;
        // The second test holds only for a mask without gaps; one with gaps keeps the proportional
        // value.
        if (bits < 8 && (m_nMax & (m_nMax + 1)) == 0) {
            out = 0;
            // For 5 bits, 17 becomes 136 in the first pass, and 136 >> 5 = 4 fills the low bits,
            // giving 140.
            for (int filled = 0; filled < 8; filled += bits)
                out |= (v << (8 - bits)) >> filled;
        }
        m_table[v] = std::uint8_t(out);
    }
}

CDibDecoder::CDibDecoder(const CDibFormat& format, const std::uint8_t* pTable) : m_format(format)
{
    for (std::uint32_t i = 0; i < format.nColourCount && i < m_lut.size(); ++i) {
        const std::uint8_t* e = pTable + std::size_t(i) * format.nEntrySize;
        // Entries are stored blue, green, red; stepping by nEntrySize passes over a fourth byte
        // where there is one.
        m_lut[i] = RGB(e[2], e[1], e[0]);
    }
    for (int c = 0; c < 3; ++c)
        m_channels[c] = CChannel(format.masks[c]);
    m_bPlain32 = format.eEncoding == EDibEncoding::Direct32 && format.masks[0] == 0xFF0000 &&
                 format.masks[1] == 0xFF00 && format.masks[2] == 0xFF;
}

namespace {
CORVALA_KERNEL_CLONES
void Decode24(const std::uint8_t* p, int nCount, COLORREF* pOut)
{
    for (int i = 0; i < nCount; ++i, p += 3)
        pOut[i] = COLORREF(p[2]) | (COLORREF(p[1]) << 8) | (COLORREF(p[0]) << 16);
}

// Stored blue, green, red, unused is 0xXXRRGGBB little-endian; byte-swapped and shifted it is 0x00BBGGRR.
CORVALA_KERNEL_CLONES
void DecodePlain32(const std::uint8_t* p, int nCount, COLORREF* pOut)
{
    for (int i = 0; i < nCount; ++i) {
        std::uint32_t v;
        // Copied rather than read through a pointer, as the pixel need not be aligned.
        std::memcpy(&v, p + 4 * std::size_t(i), 4);
        // Bytes 11 22 33 00 load as 0x00332211, swap to 0x11223300 and shift to 0x00112233.
        pOut[i] = __builtin_bswap32(v) >> 8;
    }
}
} // namespace

void CDibDecoder::DecodeRow(const std::uint8_t* pRow, int x0, int nCount, COLORREF* pOut) const
{
    switch (m_format.eEncoding) {
    case EDibEncoding::Indexed:
        DecodeIndexed(pRow, x0, nCount, pOut);
        break;
    case EDibEncoding::Direct24:
        Decode24(pRow + 3 * std::size_t(x0), nCount, pOut);
        break;
    case EDibEncoding::Direct32:
        if (m_bPlain32)
            DecodePlain32(pRow + 4 * std::size_t(x0), nCount, pOut);
        else
            DecodeMasked(pRow, x0, nCount, pOut);
        break;
    case EDibEncoding::Direct16:
        DecodeMasked(pRow, x0, nCount, pOut);
        break;
    case EDibEncoding::Rle8:
    case EDibEncoding::Rle4:
        break; // decoded from the stream as a whole
    }
}

void CDibDecoder::DecodeIndexed(const std::uint8_t* pRow, int x0, int nCount, COLORREF* pOut) const
{
    const int bits = m_format.nBitCount;
    if (bits == 8) {
        const std::uint8_t* p = pRow + x0;
        for (int i = 0; i < nCount; ++i)
            pOut[i] = m_lut[p[i]];
        return;
    }
    // 1, 2 and 4 bits: pixels packed from the high bits of each byte.
    const unsigned mask = (1u << bits) - 1;
    for (int i = 0; i < nCount; ++i) {
        // At 4 bits, pixel 3 starts at bit 12: byte 1, shift 8 - 4 - 4 = 0, the low half.
        const std::size_t bit = std::size_t(x0 + i) * std::size_t(bits);
        const unsigned shift = 8 - bits - unsigned(bit & 7);
        pOut[i] = m_lut[(pRow[bit >> 3] >> shift) & mask];
    }
}

void CDibDecoder::DecodeMasked(const std::uint8_t* pRow, int x0, int nCount, COLORREF* pOut) const
{
    const bool b16 = m_format.eEncoding == EDibEncoding::Direct16;
    const std::size_t step = b16 ? 2 : 4;
    const std::uint8_t* p = pRow + step * std::size_t(x0);
    for (int i = 0; i < nCount; ++i, p += step) {
        const std::uint32_t v = b16 ? std::uint32_t(p[0] | (p[1] << 8))
                                    : std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
                                          (std::uint32_t(p[3]) << 24);
        // With masks 0x7C00, 0x03E0 and 0x001F, the pixel 0x7C00 has red 31 of 31 and becomes
        // RGB(255, 0, 0).
        pOut[i] = RGB(m_channels[0].Scale(v), m_channels[1].Scale(v), m_channels[2].Scale(v));
    }
}
