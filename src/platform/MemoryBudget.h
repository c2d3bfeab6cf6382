#pragma once
// Working memory is checked before it is allocated, so a huge or hostile image is refused with a
// message instead of exhausting the machine.
#include <cstdint>
#include <optional>

// The default largest number of pixels an image may have (a 16384 x 16384 picture, 1 GiB as a raster).
inline constexpr std::uint64_t kMaxImagePixels = std::uint64_t(16384) * 16384;

// The pixel limit in force: kMaxImagePixels unless lowered (the CLI's --max-pixels, a service that
// refuses bombs cheaply). SetImagePixelLimit(0) restores the default; values above it are capped.
std::uint64_t ImagePixelLimit();
void SetImagePixelLimit(std::uint64_t nPixels);

// Lowers the pixel limit for reads on the calling thread while it lives (a Python read's
// max_pixels), whatever other threads read meanwhile; 0 keeps the limit in force.
class CPixelLimitScope {
public:
    explicit CPixelLimitScope(std::uint64_t nPixels);
    ~CPixelLimitScope();
    CPixelLimitScope(const CPixelLimitScope&) = delete;
    CPixelLimitScope& operator=(const CPixelLimitScope&) = delete;

private:
    std::uint64_t m_nPrevious;
};

// Bytes one command's working memory may take: the least of physical memory, the memory available
// now (MemAvailable), what the cgroup still allows (memory.max less memory.current) and what the
// address-space limit leaves (RLIMIT_AS less the process's size), read again after 50 ms.
std::uint64_t MemoryBudgetBytes();
// Tests shrink the budget to reach the refusals; nullopt restores the default.
void SetMemoryBudgetForTesting(std::optional<std::uint64_t> bytes);

// The parts the budget is the least of, for tests and diagnostics; a part the system does not tell
// is nullopt.
struct CMemoryLimits {
    std::optional<std::uint64_t> physical, available, cgroup, addressSpace;
};
CMemoryLimits ReadMemoryLimits();
std::uint64_t LeastOf(const CMemoryLimits& limits);

// Under an address-space limit (ulimit -v), caps the C library's allocation arenas, each of which
// reserves 64 MiB, so that the threads of a parallel loop can always start. Called once at start,
// before any thread, by every program.
void FitAllocatorToAddressLimit();

// count x bytesEach fits the budget (false on overflow too).
bool FitsMemoryBudget(std::uint64_t count, std::uint64_t bytesEach);

// a * b without overflow; nullopt when it would overflow 64 bits.
std::optional<std::uint64_t> CheckedMul(std::uint64_t a, std::uint64_t b);
