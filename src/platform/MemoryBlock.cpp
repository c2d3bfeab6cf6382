#include "platform/MemoryBlock.h"

#include "platform/MemoryBudget.h"

#include <cassert>
#include <new>
#include <vector>

struct CMemoryBlock {
    std::vector<std::uint8_t> bytes;
    int nLocks = 0;
};

HGLOBAL GlobalAlloc(std::size_t nBytes)
{
    if (!FitsMemoryBudget(nBytes, 1))
        return nullptr;
    try {
        auto* block = new CMemoryBlock;
        try {
            block->bytes.assign(nBytes, 0);
        } catch (...) {
            delete block;
            return nullptr;
        }
        return block;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

std::uint8_t* GlobalLock(HGLOBAL hBlock)
{
    if (!hBlock)
        return nullptr;
    ++hBlock->nLocks;
    // A zero-sized block still locks to a valid, distinct pointer.
    static std::uint8_t empty;
    return hBlock->bytes.empty() ? &empty : hBlock->bytes.data();
}

void GlobalUnlock(HGLOBAL hBlock)
{
    if (!hBlock)
        return;
    assert(hBlock->nLocks > 0);
    --hBlock->nLocks;
}

std::size_t GlobalSize(HGLOBAL hBlock) { return hBlock ? hBlock->bytes.size() : 0; }

void GlobalFree(HGLOBAL hBlock) { delete hBlock; }
