#include "platform/MemoryBudget.h"

#include "platform/MemoryBlock.h"
#include "platform/Parallel.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <malloc.h>
#include <mutex>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {
std::atomic<std::uint64_t> g_nPixelLimit{kMaxImagePixels};
std::optional<std::uint64_t> g_testBudget;
std::mutex g_mutex;

std::optional<std::uint64_t> PhysicalMemoryBytes()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return std::nullopt;
    return std::uint64_t(pages) * std::uint64_t(pageSize);
}

// The start of a small system file; read with plain system calls, as the budget is read for every
// large allocation.
std::string ReadStart(const char* pszFile)
{
    char buffer[512];
    const int fd = ::open(pszFile, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    return n > 0 ? std::string(buffer, std::size_t(n)) : std::string();
}

// "Key:   1234 kB" near the start of a /proc file, in bytes.
std::optional<std::uint64_t> ProcKilobytes(const char* pszFile, const char* pszKey)
{
    const std::string text = ReadStart(pszFile);
    const std::size_t at = text.find(pszKey);
    if (at == std::string::npos)
        return std::nullopt;
    return std::uint64_t(std::strtoull(text.c_str() + at + std::strlen(pszKey), nullptr, 10)) * 1024;
}

// A number in a cgroup file; nullopt for "max" or a missing file.
std::optional<std::uint64_t> CgroupNumber(const char* pszFile)
{
    const std::string text = ReadStart(pszFile);
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0])))
        return std::nullopt;
    return std::uint64_t(std::strtoull(text.c_str(), nullptr, 10));
}

// The process's size: the first field of /proc/self/statm, in pages.
std::uint64_t ProcessBytes()
{
    const long pageSize = sysconf(_SC_PAGESIZE);
    const std::string text = ReadStart("/proc/self/statm");
    return text.empty() || pageSize <= 0 ? 0 : std::strtoull(text.c_str(), nullptr, 10) * std::uint64_t(pageSize);
}

std::optional<std::uint64_t> CgroupRoom()
{
    auto limit = CgroupNumber("/sys/fs/cgroup/memory.max");
    auto used = CgroupNumber("/sys/fs/cgroup/memory.current");
    if (!limit) { // cgroup v1
        limit = CgroupNumber("/sys/fs/cgroup/memory/memory.limit_in_bytes");
        used = CgroupNumber("/sys/fs/cgroup/memory/memory.usage_in_bytes");
        // v1 says "no limit" with a huge number.
        if (limit && *limit >= (std::uint64_t(1) << 62))
            limit.reset();
    }
    if (!limit)
        return std::nullopt;
    return *limit - std::min(*limit, used.value_or(0));
}

// Threads of this process now: the "Threads:" line of /proc/self/status.
int LiveThreadCount()
{
    char buffer[2048];
    const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 1;
    const ssize_t n = ::read(fd, buffer, sizeof buffer - 1);
    ::close(fd);
    if (n <= 0)
        return 1;
    buffer[n] = '\0';
    const char* pszAt = std::strstr(buffer, "Threads:");
    return pszAt ? std::max(1, std::atoi(pszAt + 8)) : 1;
}

// The C library reserves 64 MiB of address space for each allocation arena it makes, one per thread
// up to eight per core; under an address-space limit that is what runs out first. Their number is
// capped when such a limit is in force (FitAllocatorToAddressLimit).
constexpr int kArenasUnderAddressLimit = 2;
constexpr std::uint64_t kArenaBytes = std::uint64_t(64) << 20;

// What the address-space limit leaves, less the stacks of the worker threads a parallel loop may
// still start and the arenas the allocator may still make: a thread that cannot get its stack ends
// the process from inside the thread pool, so that room is kept free. Threads already running are in
// the process's size, and loops never run more threads than there are cores.
std::optional<std::uint64_t> AddressSpaceRoom()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return std::nullopt;
    constexpr std::uint64_t kThreadStackBytes = std::uint64_t(8) << 20;
    const int nWillRun = std::min(ThreadCount(), HardwareThreadCount());
    const int nToStart = std::max(0, nWillRun - LiveThreadCount());
    const std::uint64_t used =
        ProcessBytes() + std::uint64_t(nToStart) * kThreadStackBytes + kArenasUnderAddressLimit * kArenaBytes;
    return std::uint64_t(limit.rlim_cur) - std::min<std::uint64_t>(limit.rlim_cur, used);
}
} // namespace

void FitAllocatorToAddressLimit()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        mallopt(M_ARENA_MAX, kArenasUnderAddressLimit);
}

namespace {
// A CPixelLimitScope's limit on this thread, 0 for none.
thread_local std::uint64_t t_nScopedPixelLimit = 0;
} // namespace

std::uint64_t ImagePixelLimit()
{
    const std::uint64_t nLimit = g_nPixelLimit.load(std::memory_order_relaxed);
    return t_nScopedPixelLimit != 0 ? std::min(nLimit, t_nScopedPixelLimit) : nLimit;
}

CPixelLimitScope::CPixelLimitScope(std::uint64_t nPixels) : m_nPrevious(t_nScopedPixelLimit)
{
    if (nPixels != 0)
        t_nScopedPixelLimit = m_nPrevious != 0 ? std::min(m_nPrevious, nPixels) : nPixels;
}

CPixelLimitScope::~CPixelLimitScope() { t_nScopedPixelLimit = m_nPrevious; }

void SetImagePixelLimit(std::uint64_t nPixels)
{
    g_nPixelLimit = nPixels == 0 ? kMaxImagePixels : std::min(nPixels, kMaxImagePixels);
}

CMemoryLimits ReadMemoryLimits()
{
    return {PhysicalMemoryBytes(), ProcKilobytes("/proc/meminfo", "MemAvailable:"), CgroupRoom(), AddressSpaceRoom()};
}

std::uint64_t LeastOf(const CMemoryLimits& limits)
{
    std::uint64_t least = UINT64_MAX;
    for (const auto& part : {limits.physical, limits.available, limits.cgroup, limits.addressSpace})
        if (part)
            least = std::min(least, *part);
    // A system that tells nothing still gets a sane budget.
    return least == UINT64_MAX ? std::uint64_t(4) << 30 : least;
}

namespace {
std::uint64_t ReadBudget(bool bFresh)
{
    // Reading the limits costs about 0.1 ms, so they are kept for a short while. The frame checks a
    // command's rasters and working memory together, so a reading from just before the rasters were
    // allocated still refuses what would not fit.
    using Clock = std::chrono::steady_clock;
    static Clock::time_point read;
    static std::uint64_t budget = 0;
    const std::lock_guard<std::mutex> lock(g_mutex);
    if (g_testBudget)
        return *g_testBudget;
    const Clock::time_point now = Clock::now();
    if (bFresh || budget == 0 || now - read > std::chrono::milliseconds(50)) {
        budget = LeastOf(ReadMemoryLimits());
        read = now;
    }
    return budget;
}
} // namespace

std::uint64_t MemoryBudgetBytes() { return ReadBudget(false); }

void SetMemoryBudgetForTesting(std::optional<std::uint64_t> bytes)
{
    const std::lock_guard<std::mutex> lock(g_mutex);
    g_testBudget = bytes;
}

std::optional<std::uint64_t> CheckedMul(std::uint64_t a, std::uint64_t b)
{
    std::uint64_t r;
    if (__builtin_mul_overflow(a, b, &r))
        return std::nullopt;
    return r;
}

bool FitsMemoryBudget(std::uint64_t count, std::uint64_t bytesEach)
{
    const auto bytes = CheckedMul(count, bytesEach);
    if (!bytes)
        return false;
    if (*bytes <= MemoryBudgetBytes())
        return true;
    // The blocks kept for reuse are this process's to give back: they never cause a refusal.
    return DropFreedBlocks() > 0 && *bytes <= ReadBudget(true);
}
