/*
 * Owns one zeroed block per object, taken from mmap for 2 MiB and up on Linux and from
 * aligned_alloc otherwise. m_pMapping tells the two apart, and Release() relies on it to pick
 * munmap or free. Copies duplicate the bytes, while moves hand over all four fields and leave the
 * source empty.
 */
#include "segmentation/Plane.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {
constexpr std::size_t kHugePage = std::size_t(2) << 20;
constexpr std::size_t kCacheLine = 64;

// Next multiple of m at or above n: RoundUp(65, 64) is 128, RoundUp(64, 64) stays 64.
std::size_t RoundUp(std::size_t n, std::size_t m) { return (n + m - 1) / m * m; }
} // namespace

CPlaneMemory::CPlaneMemory(const CPlaneMemory& other)
{
    Allocate(other.m_nBytes);
    if (m_nBytes)
        std::memcpy(m_pBlock, other.m_pBlock, m_nBytes);
}

CPlaneMemory& CPlaneMemory::operator=(const CPlaneMemory& other)
{
    if (this != &other) {
        // The copy is made first, so if its allocation throws, this object still holds its old
        // block.
        CPlaneMemory copy(other);
        *this = std::move(copy);
    }
    return *this;
}

CPlaneMemory::CPlaneMemory(CPlaneMemory&& other) noexcept
    : m_pBlock(std::exchange(other.m_pBlock, nullptr)), m_nBytes(std::exchange(other.m_nBytes, 0)),
      m_pMapping(std::exchange(other.m_pMapping, nullptr)), m_nMapped(std::exchange(other.m_nMapped, 0))
{}

CPlaneMemory& CPlaneMemory::operator=(CPlaneMemory&& other) noexcept
{
    if (this != &other) {
        Release();
        m_pBlock = std::exchange(other.m_pBlock, nullptr);
        m_nBytes = std::exchange(other.m_nBytes, 0);
        m_pMapping = std::exchange(other.m_pMapping, nullptr);
        m_nMapped = std::exchange(other.m_nMapped, 0);
    }
    return *this;
}

CPlaneMemory::~CPlaneMemory() { Release(); }

void CPlaneMemory::Release()
{
#if defined(__linux__)
    if (m_pMapping) {
        munmap(m_pMapping, m_nMapped);
        m_pMapping = nullptr;
        m_nMapped = 0;
        m_pBlock = nullptr;
        m_nBytes = 0;
        return;
    }
#endif
    std::free(m_pBlock);
    m_pBlock = nullptr;
    m_nBytes = 0;
}

void CPlaneMemory::Allocate(std::size_t nBytes)
{
    // The old block goes first, so the two never exist together; if the new allocation throws, the
    // object is left empty.
    Release();
    if (nBytes == 0)
        return;
    const bool bHuge = nBytes >= kHugePage;
#if defined(__linux__)
    if (bHuge) {
        // Room to start the block on a huge-page boundary.
        const std::size_t nMapped = RoundUp(nBytes, kHugePage) + kHugePage;
        void* pMapping = mmap(nullptr, nMapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pMapping == MAP_FAILED)
            throw std::bad_alloc();
        // Rounding up skips less than one huge page, which the extra page in nMapped covers: 3 MiB
        // maps 6, and at least 4 remain from nStart.
        const std::uintptr_t nStart = RoundUp(reinterpret_cast<std::uintptr_t>(pMapping), kHugePage);
        m_pBlock = reinterpret_cast<void*>(nStart);
#if defined(MADV_HUGEPAGE)
        madvise(m_pBlock, RoundUp(nBytes, kHugePage), MADV_HUGEPAGE); // advice only
#endif
        m_pMapping = pMapping;
        m_nMapped = nMapped;
        m_nBytes = nBytes;
        return;
    }
#endif
    const std::size_t nAlignment = bHuge ? kHugePage : kCacheLine;
    // aligned_alloc wants a size that is a multiple of the alignment.
    const std::size_t nRounded = RoundUp(nBytes, nAlignment);
    void* pBlock = std::aligned_alloc(nAlignment, nRounded);
    if (!pBlock)
        throw std::bad_alloc();
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (bHuge)
        madvise(pBlock, nRounded, MADV_HUGEPAGE); // advice only: without it the plane still works
#endif
    std::memset(pBlock, 0, nRounded);
    m_pBlock = pBlock;
    m_nBytes = nBytes;
}
