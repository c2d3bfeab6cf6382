#pragma once
// Working memory is checked before it is allocated, so a huge or hostile image is refused with a
// message instead of exhausting the machine.
#include <cstdint>
#include <optional>

// Largest number of pixels an image may have (a 16384 x 16384 picture, 1 GiB as a raster).
inline constexpr std::uint64_t kMaxImagePixels = std::uint64_t(16384) * 16384;

// Bytes the program allows itself for one command's working memory: a share of physical memory.
std::uint64_t MemoryBudgetBytes();
// Tests shrink the budget to reach the refusals; nullopt restores the default.
void SetMemoryBudgetForTesting(std::optional<std::uint64_t> bytes);

// count x bytesEach fits the budget (false on overflow too).
bool FitsMemoryBudget(std::uint64_t count, std::uint64_t bytesEach);

// a * b without overflow; nullopt when it would overflow 64 bits.
std::optional<std::uint64_t> CheckedMul(std::uint64_t a, std::uint64_t b);
