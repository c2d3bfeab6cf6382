#include "platform/MemoryBudget.h"

#include <unistd.h>

namespace {
std::optional<std::uint64_t> g_testBudget;

std::uint64_t PhysicalMemoryBytes()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return std::uint64_t(4) << 30;
    return std::uint64_t(pages) * std::uint64_t(pageSize);
}
} // namespace

std::uint64_t MemoryBudgetBytes()
{
    if (g_testBudget)
        return *g_testBudget;
    static const std::uint64_t budget = PhysicalMemoryBytes() / 2;
    return budget;
}

void SetMemoryBudgetForTesting(std::optional<std::uint64_t> bytes) { g_testBudget = bytes; }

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
