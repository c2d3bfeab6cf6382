#include "platform/MemoryBlock.h"

#include "platform/MemoryBudget.h"

#include <cassert>
#include <memory>
#include <new>

struct CMemoryBlock {
    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t nSize = 0;
    int nLocks = 0;
};

namespace {
HGLOBAL Allocate(std::size_t nBytes, bool bZero)
{
    if (!FitsMemoryBudget(nBytes, 1))
        return nullptr;
    auto block = std::unique_ptr<CMemoryBlock>(new (std::nothrow) CMemoryBlock);
    if (!block)
        return nullptr;
    if (nBytes > 0) {
        block->bytes.reset(bZero ? new (std::nothrow) std::uint8_t[nBytes]() : new (std::nothrow) std::uint8_t[nBytes]);
        if (!block->bytes)
            return nullptr;
    }
    block->nSize = nBytes;
    return block.release();
}
} // namespace

HGLOBAL GlobalAlloc(std::size_t nBytes) { return Allocate(nBytes, true); }
HGLOBAL GlobalAllocForOverwrite(std::size_t nBytes) { return Allocate(nBytes, false); }

std::uint8_t* GlobalLock(HGLOBAL hBlock)
{
    if (!hBlock)
        return nullptr;
    ++hBlock->nLocks;
    // A zero-sized block still locks to a valid, distinct pointer.
    static std::uint8_t empty;
    return hBlock->nSize == 0 ? &empty : hBlock->bytes.get();
}

void GlobalUnlock(HGLOBAL hBlock)
{
    if (!hBlock)
        return;
    assert(hBlock->nLocks > 0);
    --hBlock->nLocks;
}

std::size_t GlobalSize(HGLOBAL hBlock) { return hBlock ? hBlock->nSize : 0; }

void GlobalFree(HGLOBAL hBlock) { delete hBlock; }
