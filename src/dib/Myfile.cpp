#include "dib/Myfile.h"

#include "dib/ByteReader.h"
#include "dib/DibBlock.h"
#include "platform/MemoryBudget.h"

#include <algorithm>
#include <new>
#include <vector>

namespace {
inline constexpr std::size_t kFileHeaderSize = 14;
// Enough for the file header, the longest info header and four masks.
inline constexpr std::size_t kPrefixSize = kFileHeaderSize + 124 + 16;

HDIB Fail(std::string* pstrError, std::string strMessage)
{
    if (pstrError)
        *pstrError = std::move(strMessage);
    return nullptr;
}
} // namespace

HDIB ReadBmpFile(CFile& file, std::string* pstrError, std::string* pstrFormat)
{
    // The header first: a picture too large to hold is refused, with its size, before the rest is
    // read or anything large is allocated.
    const std::uint64_t length = file.GetLength();
    std::uint8_t prefix[kPrefixSize];
    const std::size_t prefixSize = std::size_t(std::min<std::uint64_t>(length, kPrefixSize));
    if (file.Read(prefix, prefixSize) != prefixSize)
        return Fail(pstrError, kDibReadError);
    CDibFormat format;
    if (prefixSize > kFileHeaderSize &&
        ParseDibHeader(prefix + kFileHeaderSize, prefixSize - kFileHeaderSize, format) == EDibParse::TooLarge)
        return Fail(pstrError, DibParseMessage(EDibParse::TooLarge, format));
    if (length > SIZE_MAX || !FitsMemoryBudget(length, 1))
        return Fail(pstrError, kDibReadError);
    std::vector<std::uint8_t> bytes;
    try {
        bytes.resize(std::size_t(length));
    } catch (const std::bad_alloc&) {
        return Fail(pstrError, kDibReadError);
    }
    std::copy(prefix, prefix + prefixSize, bytes.begin());
    const std::size_t rest = bytes.size() - prefixSize;
    if (file.Read(bytes.data() + prefixSize, rest) != rest)
        return Fail(pstrError, kDibReadError);
    return ReadBmpBytes(bytes.data(), bytes.size(), pstrError, pstrFormat);
}

bool WriteBmpFile(HDIB hDib, CFile& file)
{
    if (!hDib)
        return false;
    const CBlockLock lock(hDib);
    CDibBlock block;
    if (!lock.Bytes() || !LocateDib(lock.Bytes(), lock.Size(), block) || block.format.nHeaderSize != kInfoHeaderSize)
        return false;
    const CDibFormat& f = block.format;
    std::uint64_t pixels = 0;
    if (f.IsRle()) {
        pixels = std::min<std::uint64_t>(f.nImageSizeField, block.nBitsBytes);
    } else {
        pixels = f.PixelBytesPadded();
        if (pixels <= UINT32_MAX)
            PutU32(lock.Bytes() + 20, std::uint32_t(pixels));
    }
    const std::uint64_t dibSize = f.BitsOffset() + pixels;
    if (dibSize + kFileHeaderSize > UINT32_MAX)
        return false;
    std::uint8_t header[kFileHeaderSize] = {'B', 'M'};
    PutU32(header + 2, std::uint32_t(dibSize + kFileHeaderSize));
    PutU32(header + 10, std::uint32_t(kFileHeaderSize + f.BitsOffset()));
    // A block that holds its last row without the padding gets the padding written as zeros.
    const std::uint64_t stored = std::min<std::uint64_t>(dibSize, lock.Size());
    static const std::uint8_t zeros[4] = {};
    return file.Write(header, sizeof header) && file.Write(lock.Bytes(), std::size_t(stored)) &&
           file.Write(zeros, std::size_t(dibSize - stored));
}
