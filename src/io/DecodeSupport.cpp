/*
 * Holds the checks, message texts and bounded read that image decoders have in common.
 * CheckDecodeSize is meant to run before the pixel buffers are allocated, and ReadSome clips a
 * read to the end of the source.
 */
#include "io/DecodeSupport.h"

#include "platform/MemoryBudget.h"

#include <algorithm>

std::optional<std::string> CheckDecodeSize(std::uint64_t nWidth, std::uint64_t nHeight, std::uint64_t nBytesPerPixel,
                                           const std::string& strFormat)
{
    const std::string strSize = std::to_string(nWidth) + " x " + std::to_string(nHeight) + " pixels";
    const auto pixels = CheckedMul(nWidth, nHeight);
    if (!pixels || *pixels > ImagePixelLimit())
        return "The image is too large to open: " + strSize + " (" +
               (pixels ? std::to_string(*pixels) : std::string("more than 2^64")) + " pixels, the limit is " +
               std::to_string(ImagePixelLimit()) + ").";
    // Few enough pixels can still have one very long side, and the decoders keep width and height
    // in an int.
    if (nWidth > INT32_MAX || nHeight > INT32_MAX)
        return "The image is too large to open: " + strSize + ".";
    if (!FitsMemoryBudget(*pixels, nBytesPerPixel))
        return "Not enough memory to open this " + strFormat + " file (" + strSize + ").";
    return std::nullopt;
}

std::string DamagedMessage(const std::string& strFormat, std::string strWhy)
{
    while (!strWhy.empty() && (strWhy.back() == '\n' || strWhy.back() == ' '))
        strWhy.pop_back();
    // This must come before back(), which needs a non-empty string. A text of "bad data\n" ends up
    // as "bad data."
    if (strWhy.empty())
        strWhy = "the data is damaged";
    if (strWhy.back() != '.')
        strWhy += '.';
    return "Cannot read this " + strFormat + " file: " + strWhy;
}

std::string NoMemoryMessage(const std::string& strFormat)
{
    return "Not enough memory to open this " + strFormat + " file.";
}

std::size_t ReadSome(CBmpSource& source, std::uint64_t nOffset, std::uint8_t* pOut, std::size_t nCount)
{
    const std::uint64_t size = source.Size();
    if (nOffset >= size)
        return 0;
    const std::size_t n = std::size_t(std::min<std::uint64_t>(nCount, size - nOffset));
    // A failed read also returns 0, so a caller cannot tell it from the end of the source.
    return source.ReadAt(nOffset, pOut, n) ? n : 0;
}
