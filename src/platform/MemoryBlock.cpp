#include "platform/MemoryBlock.h"

#include "platform/MemoryBudget.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <sys/mman.h>
#include <vector>

namespace {
// Blocks of a picture's size come straight from the system in huge pages: they arrive zero-filled
// (no second pass over them), and a 48 MB block is touched in two dozen page faults instead of
// twelve thousand. AddressSanitizer builds keep them on the heap, where an overrun is caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMapLargeBlocks = false;
#else
constexpr bool kMapLargeBlocks = true;
#endif
constexpr std::size_t kMapFrom = std::size_t(4) << 20;
constexpr std::size_t kHugePage = std::size_t(2) << 20;

std::size_t RoundUp(std::size_t n, std::size_t nStep) { return (n + nStep - 1) / nStep * nStep; }

// nBytes of zeros at a huge-page boundary, or nullptr. The mapping is over-allocated by one huge
// page and trimmed, since mmap only promises page alignment.
std::uint8_t* MapZeroed(std::size_t nBytes, std::size_t& nMapped)
{
    if (nBytes > SIZE_MAX - 2 * kHugePage)
        return nullptr;
    const std::size_t length = RoundUp(nBytes, kHugePage);
    const std::size_t reserve = length + kHugePage;
    void* p = ::mmap(nullptr, reserve, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return nullptr;
    auto* base = static_cast<std::uint8_t*>(p);
    const std::size_t head =
        RoundUp(reinterpret_cast<std::uintptr_t>(base), kHugePage) - reinterpret_cast<std::uintptr_t>(base);
    if (head > 0)
        ::munmap(base, head);
    if (reserve - head > length)
        ::munmap(base + head + length, reserve - head - length);
    AdviseHugePages(base + head, length);
    nMapped = length;
    return base + head;
}

// Picture-sized mappings that were taken for overwriting and freed lately, kept for the next one of
// the same length: a command run again on same-sized pictures (a Python loop) then takes no system
// calls, page faults or kernel page zeroing for those rasters. Only those are kept, so that the peak
// memory of other work does not change. Bounded in count and in bytes, and dropped whenever a budget
// check would otherwise fail.
class CFreedMappings {
public:
    std::uint8_t* Take(std::size_t nLength)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        for (std::size_t i = m_blocks.size(); i-- > 0;)
            if (m_blocks[i].nLength == nLength) {
                std::uint8_t* p = m_blocks[i].pBytes;
                m_blocks.erase(m_blocks.begin() + std::ptrdiff_t(i));
                m_nBytes -= nLength;
                return p;
            }
        return nullptr;
    }

    // Keeps the mapping, or unmaps it (or the oldest kept ones) when it would pass the bounds.
    void Give(std::uint8_t* p, std::size_t nLength)
    {
        // Read outside the lock: it may read the system's figures.
        const std::size_t nBound = std::min<std::uint64_t>(kKeepBytes, MemoryBudgetBytes() / 8);
        std::vector<CBlock> dropped;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            if (nLength <= nBound) {
                m_blocks.push_back({p, nLength});
                m_nBytes += nLength;
                p = nullptr;
            }
            while (!m_blocks.empty() && (m_blocks.size() > kKeepBlocks || m_nBytes > nBound)) {
                dropped.push_back(m_blocks.front());
                m_nBytes -= m_blocks.front().nLength;
                m_blocks.erase(m_blocks.begin());
            }
        }
        if (p)
            ::munmap(p, nLength);
        for (const CBlock& block : dropped)
            ::munmap(block.pBytes, block.nLength);
    }

    std::size_t DropAll()
    {
        std::vector<CBlock> dropped;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            dropped.swap(m_blocks);
            m_nBytes = 0;
        }
        std::size_t nBytes = 0;
        for (const CBlock& block : dropped) {
            ::munmap(block.pBytes, block.nLength);
            nBytes += block.nLength;
        }
        return nBytes;
    }

private:
    // A source and a result raster of two picture sizes: what calls in a row on pictures of a size
    // free and take again.
    static constexpr std::size_t kKeepBlocks = 4;
    static constexpr std::size_t kKeepBytes = std::size_t(256) << 20;
    struct CBlock {
        std::uint8_t* pBytes;
        std::size_t nLength;
    };
    std::mutex m_mutex;
    std::vector<CBlock> m_blocks;
    std::size_t m_nBytes = 0;
};

CFreedMappings& FreedMappings()
{
    // Never destroyed: blocks may be freed by other static destructors at exit.
    static auto* pMappings = new CFreedMappings;
    return *pMappings;
}

// nBytes (at least kMapFrom) for a writer that overwrites them all: a kept mapping of that length,
// else a fresh one.
std::uint8_t* MapForOverwrite(std::size_t nBytes, std::size_t& nMapped)
{
    if (nBytes > SIZE_MAX - 2 * kHugePage)
        return nullptr;
    if (std::uint8_t* p = FreedMappings().Take(RoundUp(nBytes, kHugePage))) {
        nMapped = RoundUp(nBytes, kHugePage);
        return p;
    }
    return MapZeroed(nBytes, nMapped);
}

} // namespace

struct CMemoryBlock {
    std::uint8_t* pBytes = nullptr;
    std::size_t nSize = 0;
    std::size_t nMapped = 0; // the mapping's length when the bytes were mapped, else 0
    int nLocks = 0;

    CMemoryBlock() = default;
    CMemoryBlock(const CMemoryBlock&) = delete;
    CMemoryBlock& operator=(const CMemoryBlock&) = delete;
    ~CMemoryBlock()
    {
        if (nMapped > 0)
            ::munmap(pBytes, nMapped);
        else
            delete[] pBytes;
    }
};

namespace {
HGLOBAL Allocate(std::size_t nBytes, bool bZero)
{
    if (!FitsMemoryBudget(nBytes, 1))
        return nullptr;
    auto block = std::unique_ptr<CMemoryBlock>(new (std::nothrow) CMemoryBlock);
    if (!block)
        return nullptr;
    if (kMapLargeBlocks && nBytes >= kMapFrom)
        block->pBytes = MapZeroed(nBytes, block->nMapped);
    else if (nBytes > 0)
        block->pBytes = bZero ? new (std::nothrow) std::uint8_t[nBytes]() : new (std::nothrow) std::uint8_t[nBytes];
    if (nBytes > 0 && !block->pBytes)
        return nullptr;
    block->nSize = nBytes;
    return block.release();
}
} // namespace

void AdviseHugePages(void* p, std::size_t nBytes)
{
    const auto begin = reinterpret_cast<std::uintptr_t>(p);
    if (nBytes < kHugePage || begin > UINTPTR_MAX - nBytes)
        return;
    const std::uintptr_t first = RoundUp(begin, kHugePage), last = (begin + nBytes) / kHugePage * kHugePage;
    // Without huge pages the memory works the same, in small pages.
    if (first < last)
        (void)::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

HGLOBAL GlobalAlloc(std::size_t nBytes) { return Allocate(nBytes, true); }
HGLOBAL GlobalAllocForOverwrite(std::size_t nBytes) { return Allocate(nBytes, false); }

std::uint8_t* GlobalLock(HGLOBAL hBlock)
{
    if (!hBlock)
        return nullptr;
    ++hBlock->nLocks;
    // A zero-sized block still locks to a valid, distinct pointer.
    static std::uint8_t empty;
    return hBlock->nSize == 0 ? &empty : hBlock->pBytes;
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

void* AllocateZeroed(std::size_t nBytes)
{
    if (kMapLargeBlocks && nBytes >= kMapFrom) {
        std::size_t nMapped = 0;
        return MapZeroed(nBytes, nMapped);
    }
    return std::calloc(std::max<std::size_t>(nBytes, 1), 1);
}

void* AllocateForOverwrite(std::size_t nBytes)
{
    if (kMapLargeBlocks && nBytes >= kMapFrom) {
        std::size_t nMapped = 0;
        return MapForOverwrite(nBytes, nMapped);
    }
    return std::malloc(std::max<std::size_t>(nBytes, 1));
}

void FreeZeroed(void* p, std::size_t nBytes)
{
    if (!p)
        return;
    if (kMapLargeBlocks && nBytes >= kMapFrom)
        ::munmap(p, RoundUp(nBytes, kHugePage));
    else
        std::free(p);
}

void FreeForOverwrite(void* p, std::size_t nBytes)
{
    if (!p)
        return;
    if (kMapLargeBlocks && nBytes >= kMapFrom)
        FreedMappings().Give(static_cast<std::uint8_t*>(p), RoundUp(nBytes, kHugePage));
    else
        std::free(p);
}

std::size_t DropFreedBlocks() { return FreedMappings().DropAll(); }
