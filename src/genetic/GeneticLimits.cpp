/*
 * Turns a bad genetic setting into the field at fault and a sentence quoting its value, or an
 * empty optional when nothing is wrong. The ranges are tested one after another and the first
 * failure ends the check, so a caller learns of one problem at a time. The check against an
 * image's size runs the range check first and builds on its result.
 */
#include "genetic/GeneticLimits.h"

#include "genetic/GeneticEngine.h"
#include "platform/MemoryBudget.h"

#include <cstdint>

namespace {
std::string Range(const char* pszField, int nLow, int nHigh, int nValue)
{
    return std::string(pszField) + " must be from " + std::to_string(nLow) + " to " + std::to_string(nHigh) +
           " (it is " + std::to_string(nValue) + ").";
}
} // namespace

std::optional<CGeneticSettingsProblem> ValidateGeneticRanges(const CGeneticSettings& s)
{
    using enum EGeneticField;
    // 0 and 1 both run the initial population alone, as they always have.
    if (s.m_nGenerations < 0 || s.m_nGenerations > kMaxGenerations)
        return CGeneticSettingsProblem{Generations, Range("No of Generations", 0, kMaxGenerations, s.m_nGenerations)};
    const int n = s.m_nGenerationSize;
    // Zero is even, so the parity test alone would let it through; n < 2 stops it along with
    // negative sizes.
    if (n < 2 || n > kMaxGenerationSize || n % 2 != 0)
        return CGeneticSettingsProblem{GenerationSize, "Generation Size must be an even number from 2 to " +
                                                           std::to_string(kMaxGenerationSize) +
                                                           " (the new generation is filled "
                                                           "in pairs; it is " +
                                                           std::to_string(n) + ")."};
    if (s.m_nCrossoverProb < 0 || s.m_nCrossoverProb > 100)
        return CGeneticSettingsProblem{CrossoverProb, Range("Crossover Probability", 0, 100, s.m_nCrossoverProb)};
    if (s.m_nMutationProb < 0 || s.m_nMutationProb > 100)
        return CGeneticSettingsProblem{MutationProb, Range("Mutation Probability", 0, 100, s.m_nMutationProb)};
    if (s.m_nThreshold < 1 || s.m_nThreshold > 255)
        return CGeneticSettingsProblem{Threshold, Range("Threshold", 1, 255, s.m_nThreshold)};
    return std::nullopt;
}

std::optional<CGeneticSettingsProblem> ValidateGeneticSettings(const CGeneticSettings& settings, int nWidth,
                                                               int nHeight)
{
    // This must come first: it guarantees that n is 2 to 1000 below, so the cast to an unsigned
    // type cannot turn a negative size into a huge one.
    if (auto problem = ValidateGeneticRanges(settings))
        return problem;
    const int n = settings.m_nGenerationSize;
    // Widened before multiplying, as a 70000 x 70000 image has 4.9e9 cells, more than a 32-bit int
    // holds. A negative side counts as 0 instead of wrapping round.
    const std::uint64_t nCells = std::uint64_t(nWidth > 0 ? nWidth : 0) * std::uint64_t(nHeight > 0 ? nHeight : 0);
    if (!FitsMemoryBudget(std::uint64_t(2) * std::uint64_t(n), nCells * sizeof(CGrid::Cell)))
        return CGeneticSettingsProblem{EGeneticField::GenerationSize,
                                       "Generation Size " + std::to_string(n) + " is too large for a " +
                                           std::to_string(nWidth) + " x " + std::to_string(nHeight) +
                                           " image: two generations of its edge maps would not fit in memory."};
    return std::nullopt;
}
