#include "platform/MemoryBudget.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <fstream>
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

// "Key:   1234 kB" in a /proc file, in bytes.
std::optional<std::uint64_t> ProcKilobytes(const char* pszFile, const std::string& strKey)
{
    std::ifstream in(pszFile);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(strKey, 0) == 0)
            return std::uint64_t(std::strtoull(line.c_str() + strKey.size(), nullptr, 10)) * 1024;
    return std::nullopt;
}

// A number in a cgroup file; nullopt for "max" or a missing file.
std::optional<std::uint64_t> CgroupNumber(const char* pszFile)
{
    std::ifstream in(pszFile);
    std::string text;
    if (!(in >> text) || text.empty() || !std::isdigit(static_cast<unsigned char>(text[0])))
        return std::nullopt;
    return std::uint64_t(std::strtoull(text.c_str(), nullptr, 10));
}

std::optional<std::uint64_t> CgroupRoom()
{
    auto limit = CgroupNumber("/sys/fs/cgroup/memory.max");
    auto used = CgroupNumber("/sys/fs/cgroup/memory.current");
    if (!limit) {   // cgroup v1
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

std::optional<std::uint64_t> AddressSpaceRoom()
{
    rlimit limit {};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return std::nullopt;
    const std::uint64_t size = ProcKilobytes("/proc/self/status", "VmSize:").value_or(0);
    return std::uint64_t(limit.rlim_cur) - std::min<std::uint64_t>(limit.rlim_cur, size);
}
} // namespace

std::uint64_t ImagePixelLimit() { return g_nPixelLimit.load(std::memory_order_relaxed); }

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

std::uint64_t MemoryBudgetBytes()
{
    {
        const std::lock_guard<std::mutex> lock(g_mutex);
        if (g_testBudget)
            return *g_testBudget;
    }
    // Read afresh each time (tens of microseconds, a few times a command): what the process has just
    // allocated counts against the address-space and cgroup limits at once.
    return LeastOf(ReadMemoryLimits());
}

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
    return bytes && *bytes <= MemoryBudgetBytes();
}
