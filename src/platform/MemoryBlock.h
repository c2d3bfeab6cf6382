#pragma once
// The movable memory block behind an HDIB: allocated zero-filled, locked to a pointer, unlocked,
// sized and freed. An empty handle (nullptr) means there is no block.
#include <cstddef>
#include <cstdint>

struct CMemoryBlock;
using HDIB = CMemoryBlock*;
using HGLOBAL = CMemoryBlock*;

// A zero-filled block of nBytes, or nullptr when it cannot be had (or does not fit the budget).
HGLOBAL GlobalAlloc(std::size_t nBytes);
// The same without the zero fill, for a reader that overwrites every byte (the file's bytes go
// straight into the block).
HGLOBAL GlobalAllocForOverwrite(std::size_t nBytes);
std::uint8_t* GlobalLock(HGLOBAL hBlock);
void GlobalUnlock(HGLOBAL hBlock);
std::size_t GlobalSize(HGLOBAL hBlock);
void GlobalFree(HGLOBAL hBlock);

// Asks for huge pages for the whole 2 MiB pages inside [p, p + nBytes) of memory not yet touched:
// a picture-sized buffer then costs a few dozen page faults instead of thousands. Only a hint.
void AdviseHugePages(void* p, std::size_t nBytes);

// nBytes of zeros whose pages are not touched yet, or nullptr: large ones come mapped in huge pages,
// so the threads that first write them take the page faults, and nobody clears them twice. Freed
// with FreeZeroed and the same size.
void* AllocateZeroed(std::size_t nBytes);
void FreeZeroed(void* p, std::size_t nBytes);
// nBytes whose contents are unspecified, or nullptr, for a writer that overwrites every byte before
// anything reads it: a large one may be one freed lately with FreeForOverwrite, whose pages are
// already there. Freed with FreeForOverwrite and the same size, which keeps a few large ones.
void* AllocateForOverwrite(std::size_t nBytes);
void FreeForOverwrite(void* p, std::size_t nBytes);

// Returns the freed large blocks kept for reuse to the system; the bytes returned.
std::size_t DropFreedBlocks();

// Owns a block and frees it when it goes.
class CBlockOwner {
public:
    explicit CBlockOwner(HGLOBAL hBlock = nullptr) : m_hBlock(hBlock) {}
    ~CBlockOwner() { GlobalFree(m_hBlock); }
    CBlockOwner(const CBlockOwner&) = delete;
    CBlockOwner& operator=(const CBlockOwner&) = delete;
    HGLOBAL Get() const { return m_hBlock; }
    HGLOBAL Release()
    {
        HGLOBAL h = m_hBlock;
        m_hBlock = nullptr;
        return h;
    }

private:
    HGLOBAL m_hBlock;
};

// Locks a block for a scope.
class CBlockLock {
public:
    explicit CBlockLock(HGLOBAL hBlock) : m_hBlock(hBlock), m_pBytes(GlobalLock(hBlock)) {}
    ~CBlockLock()
    {
        if (m_pBytes)
            GlobalUnlock(m_hBlock);
    }
    CBlockLock(const CBlockLock&) = delete;
    CBlockLock& operator=(const CBlockLock&) = delete;
    std::uint8_t* Bytes() const { return m_pBytes; }
    std::size_t Size() const { return GlobalSize(m_hBlock); }

private:
    HGLOBAL m_hBlock;
    std::uint8_t* m_pBytes;
};
