#pragma once
// Where the parts of a packed DIB block lie, checked against the block's size: the header through
// ParseDibHeader, then the colour table and the pixels right behind it.
#include "dib/DibFormat.h"

#include <cstddef>
#include <cstdint>

struct CDibBlock {
    CDibFormat format;
    const std::uint8_t* pTable = nullptr; // format.nColourCount entries
    const std::uint8_t* pBits = nullptr;
    std::size_t nBitsBytes = 0; // to the end of the block

    // The stored row of picture row y (0 at the top); uncompressed images only.
    const std::uint8_t* Row(int y) const
    {
        const int stored = format.bTopDown ? y : format.nHeight - 1 - y;
        return pBits + format.nStride * std::uint64_t(stored);
    }
};

// False when the header is refused or the table or (uncompressed) pixels do not fit in nCount bytes.
// A block in memory was admitted when it was read: the pixel and memory limits are the reader's.
bool LocateDib(const std::uint8_t* pBlock, std::size_t nCount, CDibBlock& block, EDibLimits eLimits = EDibLimits::None);
