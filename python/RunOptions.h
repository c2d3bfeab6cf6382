#pragma once
// corvala.run's keyword options turned into a command's parameters through the CLI's own parsers, so
// that a value means the same as on the command line and a bad one gets the same message.
#include "command/CommandTypes.h"

#include <pybind11/pybind11.h>

// The options as given; None where one was left out.
struct CRunKeywords {
    pybind11::object mask, formula, outputType, resolution, seed;
    pybind11::object population, generations, crossover, mutation, threshold, randomSeed, threads;
    bool bInverse = false;
};

// Fills `params` (starting from the workbench's defaults, the random seed from the clock) and the
// thread count (0 when not given). ValueError with the CLI's message for a bad value, TypeError for a
// value of the wrong kind.
void ApplyRunKeywords(const CRunKeywords& keywords, CCommandParams& params, int& nThreads);
