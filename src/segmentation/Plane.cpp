#include "segmentation/Plane.h"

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
        CPlaneMemory copy(other);
        *this = std::move(copy);
    }
    return *this;
}

CPlaneMemory::CPlaneMemory(CPlaneMemory&& other) noexcept
    : m_pBlock(std::exchange(other.m_pBlock, nullptr)), m_nBytes(std::exchange(other.m_nBytes, 0))
{
}

CPlaneMemory& CPlaneMemory::operator=(CPlaneMemory&& other) noexcept
{
    if (this != &other) {
        Release();
        m_pBlock = std::exchange(other.m_pBlock, nullptr);
        m_nBytes = std::exchange(other.m_nBytes, 0);
    }
    return *this;
}

CPlaneMemory::~CPlaneMemory() { Release(); }

void CPlaneMemory::Release()
{
    std::free(m_pBlock);
    m_pBlock = nullptr;
    m_nBytes = 0;
}

void CPlaneMemory::Allocate(std::size_t nBytes)
{
    Release();
    if (nBytes == 0)
        return;
    const bool bHuge = nBytes >= kHugePage;
    const std::size_t nAlignment = bHuge ? kHugePage : kCacheLine;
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
