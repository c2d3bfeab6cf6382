#pragma once
// Where the BMP reader takes its bytes from: a file read in place (only the parts the headers say
// the picture needs, straight into the block) or bytes already in memory.
#include "platform/MemoryBlock.h"

#include <cstddef>
#include <cstdint>
#include <string>

class CBmpSource {
public:
    virtual ~CBmpSource() = default;
    virtual std::uint64_t Size() const = 0;
    // Exactly nCount bytes at nOffset into pOut; false when the source cannot give them all.
    virtual bool ReadAt(std::uint64_t nOffset, std::uint8_t* pOut, std::size_t nCount) = 0;
};

class CFile;

// An open file read in place.
class CBmpFileSource : public CBmpSource {
public:
    explicit CBmpFileSource(CFile& file);
    std::uint64_t Size() const override { return m_nSize; }
    bool ReadAt(std::uint64_t nOffset, std::uint8_t* pOut, std::size_t nCount) override;

private:
    CFile& m_file;
    std::uint64_t m_nSize;
};

// Bytes in memory, which the source does not own.
class CBmpBytesSource : public CBmpSource {
public:
    CBmpBytesSource(const std::uint8_t* pBytes, std::size_t nCount) : m_pBytes(pBytes), m_nCount(nCount) {}
    std::uint64_t Size() const override { return m_nCount; }
    bool ReadAt(std::uint64_t nOffset, std::uint8_t* pOut, std::size_t nCount) override;

private:
    const std::uint8_t* m_pBytes;
    std::size_t m_nCount;
};

// A new block holding the source's DIB, or nullptr with the message for the user in *pstrError:
// "Error reading DIB section." and a second line saying why, or why the image is refused.
HDIB ReadBmpFrom(CBmpSource& source, std::string* pstrError, std::string* pstrFormat = nullptr);
