/*
 * Wraps an open file for the BMP reader, bounds what a BMP may occupy, and writes a packed DIB
 * back out. Writing settles all sizes first, then emits file header, block and padding in that
 * order, stopping at the first failed write.
 */
#include "dib/Myfile.h"

#include "dib/BmpSource.h"
#include "dib/ByteReader.h"
#include "dib/DibBlock.h"
#include "platform/MemoryBudget.h"

#include <algorithm>

namespace {
inline constexpr std::size_t kFileHeaderSize = 14;
} // namespace

HDIB ReadBmpFile(CFile& file, std::string* pstrError, std::string* pstrFormat)
{
    CBmpFileSource source(file);
    return ReadBmpFrom(source, pstrError, pstrFormat);
}

std::uint64_t MaxBmpFileBytes()
{
    // Headers, masks and a full table, then at most 4 bytes a pixel and 3 bytes of padding a row
    // (a run-length stream of sensible codes stays within that too).
    return kFileHeaderSize + 124 + 16 + 256 * 4 + 8 * ImagePixelLimit();
}

std::optional<std::string> CheckBmpWritable(int nWidth, int nRows)
{
    if (nWidth <= 0 || nRows <= 0)
        return "There is no picture to save.";
    // Three bytes a pixel, rounded up to a multiple of 4: width 5 gives 15, stored as 16.
    const std::uint64_t stride = (std::uint64_t(nWidth) * 3 + 3) / 4 * 4;
    const auto pixels = CheckedMul(stride, std::uint64_t(nRows));
    // The headers are subtracted from the limit, so the comparison cannot wrap.
    if (!pixels || *pixels > UINT32_MAX - kFileHeaderSize - kInfoHeaderSize)
        return "The result (" + std::to_string(nWidth) + " x " + std::to_string(nRows) +
               " pixels) is too large to save as a BMP file, which holds at most 4 GiB.";
    if (!FitsMemoryBudget(*pixels + kInfoHeaderSize, 1))
        return "Not enough memory to save the result (" + std::to_string(nWidth) + " x " + std::to_string(nRows) +
               " pixels).";
    return std::nullopt;
}

bool WriteBmpFile(HDIB hDib, CFile& file)
{
    if (!hDib)
        return false;
    const CBlockLock lock(hDib);
    CDibBlock block;
    // The size stored at offset 20 below relies on this check: behind a 12-byte header that offset
    // is already past the header.
    if (!lock.Bytes() || !LocateDib(lock.Bytes(), lock.Size(), block) || block.format.nHeaderSize != kInfoHeaderSize)
        return false;
    const CDibFormat& f = block.format;
    std::uint64_t pixels = 0;
    if (f.IsRle()) {
        // The size field may claim more than the block holds, so the smaller count wins.
        pixels = std::min<std::uint64_t>(f.nImageSizeField, block.nBitsBytes);
    } else {
        pixels = f.PixelBytesPadded();
        // This changes the caller's block too, not just the file.
        if (pixels <= UINT32_MAX)
            PutU32(lock.Bytes() + 20, std::uint32_t(pixels));
    }
    const std::uint64_t dibSize = f.BitsOffset() + pixels;
    if (dibSize + kFileHeaderSize > UINT32_MAX)
        return false;
    std::uint8_t header[kFileHeaderSize] = {'B', 'M'};
    PutU32(header + 2, std::uint32_t(dibSize + kFileHeaderSize));
    // A 24-bit image without masks or table gets 14 + 40 = 54.
    PutU32(header + 10, std::uint32_t(kFileHeaderSize + f.BitsOffset()));
    // A block that holds its last row without the padding gets the padding written as zeros.
    const std::uint64_t stored = std::min<std::uint64_t>(dibSize, lock.Size());
    static const std::uint8_t zeros[4] = {};
    return file.Write(header, sizeof header) && file.Write(lock.Bytes(), std::size_t(stored)) &&
           file.Write(zeros, std::size_t(dibSize - stored));
}
