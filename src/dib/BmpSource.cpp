/*
 * Both readers give a range whole or not at all, comparing nCount with what remains after nOffset,
 * since nOffset + nCount could wrap.
 */
#include "dib/BmpSource.h"

#include "platform/File.h"

#include <cstring>

CBmpFileSource::CBmpFileSource(CFile& file) : m_file(file), m_nSize(file.GetLength()) {}

bool CBmpFileSource::ReadAt(std::uint64_t nOffset, std::uint8_t* pOut, std::size_t nCount)
{
    return nOffset <= m_nSize && nCount <= m_nSize - nOffset && m_file.ReadAt(nOffset, pOut, nCount) == nCount;
}

bool CBmpBytesSource::ReadAt(std::uint64_t nOffset, std::uint8_t* pOut, std::size_t nCount)
{
    if (nOffset > m_nCount || nCount > m_nCount - nOffset)
        return false;
    // Zero bytes skip memcpy, whose pointers must be valid even then.
    if (nCount > 0)
        std::memcpy(pOut, m_pBytes + nOffset, nCount);
    return true;
}
