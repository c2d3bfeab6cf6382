#pragma once
// The limits the genetic engine relies on, checked before a run (by the settings dialog on OK and by
// the command itself, which the CLI calls directly).
#include "command/ViewSettings.h"

#include <optional>
#include <string>

enum class EGeneticField { Generations, GenerationSize, CrossoverProb, MutationProb, Threshold };

struct CGeneticSettingsProblem {
    EGeneticField eField;
    std::string strMessage;
};

// Nothing when the settings can run on a w x h image; otherwise the field at fault and a message
// that names it: Generation Size odd or below 2, Threshold below 1, or two generations of edge maps
// (2 x n x w x h bytes) beyond the memory budget.
std::optional<CGeneticSettingsProblem> ValidateGeneticSettings(const CGeneticSettings& settings, int nWidth,
                                                               int nHeight);
