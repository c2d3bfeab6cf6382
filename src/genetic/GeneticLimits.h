#pragma once
// The limits the genetic engine relies on, checked before a run (by the settings dialog on OK, by
// the CLI's option parsing, and by the command itself).
#include "command/ViewSettings.h"

#include <optional>
#include <string>

enum class EGeneticField { Generations, GenerationSize, CrossoverProb, MutationProb, Threshold };

// Each generation picks its parents by a scan of the population, so a run costs the square of the
// generation size: the bound keeps a run on any image within a few seconds a generation.
inline constexpr int kMaxGenerationSize = 1000;
inline constexpr int kMaxGenerations = 100000;

struct CGeneticSettingsProblem {
    EGeneticField eField;
    std::string strMessage;
};

// Nothing when every field lies in its range; otherwise the first field at fault (in the dialog's
// order) and a message that names it and states the range: No of Generations 0 to 100000,
// Generation Size an even number from 2 to 1000, Crossover and Mutation Probability 0 to 100,
// Threshold 1 to 255.
std::optional<CGeneticSettingsProblem> ValidateGeneticRanges(const CGeneticSettings& settings);

// The ranges, and then that two generations of edge maps (2 x n x w x h bytes) fit the memory budget.
std::optional<CGeneticSettingsProblem> ValidateGeneticSettings(const CGeneticSettings& settings, int nWidth,
                                                               int nHeight);
