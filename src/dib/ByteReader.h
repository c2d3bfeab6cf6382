#pragma once
// Little-endian reads from untrusted bytes. Every read names its offset and fails instead of running
// past the end, so a header field can never pull the reader outside its buffer.
#include <cstddef>
#include <cstdint>

class CByteReader {
public:
    CByteReader(const std::uint8_t* pBytes, std::size_t nCount) : m_pBytes(pBytes), m_nCount(nCount) {}

    // [nOffset, nOffset + nLength) lies inside the buffer; written so that neither sum can overflow.
    bool Has(std::uint64_t nOffset, std::uint64_t nLength) const
    {
        return nOffset <= m_nCount && nLength <= m_nCount - nOffset;
    }
    bool U16(std::uint64_t nOffset, std::uint16_t& nValue) const
    {
        if (!Has(nOffset, 2))
            return false;
        const std::uint8_t* p = m_pBytes + nOffset;
        nValue = std::uint16_t(p[0] | (p[1] << 8));
        return true;
    }
    bool U32(std::uint64_t nOffset, std::uint32_t& nValue) const
    {
        if (!Has(nOffset, 4))
            return false;
        const std::uint8_t* p = m_pBytes + nOffset;
        nValue = std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
                 (std::uint32_t(p[3]) << 24);
        return true;
    }
    // A field that may lie beyond the end reads as 0 (the short headers leave their tail fields out).
    std::uint32_t U32Or0(std::uint64_t nOffset) const
    {
        std::uint32_t n = 0;
        return U32(nOffset, n) ? n : 0;
    }
    std::uint16_t U16Or0(std::uint64_t nOffset) const
    {
        std::uint16_t n = 0;
        return U16(nOffset, n) ? n : 0;
    }

    const std::uint8_t* Bytes() const { return m_pBytes; }
    std::size_t Count() const { return m_nCount; }

private:
    const std::uint8_t* m_pBytes;
    std::size_t m_nCount;
};

// Stores nValue little-endian at p (the caller owns the room).
inline void PutU16(std::uint8_t* p, std::uint16_t nValue)
{
    p[0] = std::uint8_t(nValue);
    p[1] = std::uint8_t(nValue >> 8);
}
inline void PutU32(std::uint8_t* p, std::uint32_t nValue)
{
    for (int i = 0; i < 4; ++i)
        p[i] = std::uint8_t(nValue >> (8 * i));
}
