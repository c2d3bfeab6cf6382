#pragma once
// The name of what made the shown result: the command and the settings it read, e.g.
// "Edge Detect: Sobel, Summation, Monochrome".
#include "command/CommandTypes.h"

#include <string>

std::string ResultLabel(int nCommandId, const CCommandParams& params);

// The command's name as its labels start with it: "Genetic Optimisation", "Flip Horizontally".
std::string CommandTitle(int nCommandId);

// The same line with what the window's label leaves out, so that it names a run well enough to tell
// it from another: genetic's formula, and the random seed of the commands that draw numbers, e.g.
// "Genetic Optimisation: Sobel, Summation, population 4, 8 generations, crossover 80 %, mutation
// 1 %, threshold 255, seed 1767398400".
std::string RunLabel(int nCommandId, const CCommandParams& params);
