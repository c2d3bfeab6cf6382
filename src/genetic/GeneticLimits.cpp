#include "genetic/GeneticLimits.h"

#include "platform/MemoryBudget.h"

#include <cstdint>

std::optional<CGeneticSettingsProblem> ValidateGeneticSettings(const CGeneticSettings& settings, int nWidth,
                                                               int nHeight)
{
    const int n = settings.m_nGenerationSize;
    if (n < 2 || n % 2 != 0)
        return CGeneticSettingsProblem{EGeneticField::GenerationSize,
                                       "Generation Size must be an even number of at least 2 (the new generation "
                                       "is filled in pairs)."};
    if (settings.m_nThreshold < 1)
        return CGeneticSettingsProblem{EGeneticField::Threshold, "Threshold must be at least 1."};
    const std::uint64_t nCells = std::uint64_t(nWidth > 0 ? nWidth : 0) * std::uint64_t(nHeight > 0 ? nHeight : 0);
    if (!FitsMemoryBudget(std::uint64_t(2) * std::uint64_t(n), nCells))
        return CGeneticSettingsProblem{EGeneticField::GenerationSize,
                                       "Generation Size " + std::to_string(n) + " is too large for a " +
                                           std::to_string(nWidth) + " x " + std::to_string(nHeight) +
                                           " image: two generations of its edge maps would not fit in memory."};
    return std::nullopt;
}
