/*
 * Turns a block's parsed header into pointers to its colour table and pixels, refusing blocks too
 * short to hold them.
 */
#include "dib/DibBlock.h"

#include "dib/ByteReader.h"

bool LocateDib(const std::uint8_t* pBlock, std::size_t nCount, CDibBlock& block, EDibLimits eLimits)
{
    block = CDibBlock{};
    if (!pBlock || ParseDibHeader(pBlock, nCount, block.format, nullptr, eLimits) != EDibParse::Ok)
        return false;
    const CDibFormat& f = block.format;
    const CByteReader in(pBlock, nCount);
    if (!in.Has(f.TableOffset(), f.TableBytes()))
        return false;
    const std::uint64_t bits = f.BitsOffset();
    // BitsOffset() <= nCount now, so the subtraction cannot wrap.
    const std::uint64_t available = nCount - bits;
    // An RLE stream's length cannot be worked out from the picture's size, so just uncompressed
    // pixels are measured.
    if (!f.IsRle() && available < f.PixelBytesNeeded())
        return false;
    block.pTable = pBlock + f.TableOffset();
    block.pBits = pBlock + bits;
    block.nBitsBytes = std::size_t(available);
    return true;
}
