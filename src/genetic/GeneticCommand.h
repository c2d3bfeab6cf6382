#pragma once
// Command entry points of this subsystem, as the command table calls them.
#include "command/CommandTypes.h"
#include "genetic/GeneticEngine.h"

#include <optional>

// The engine's parameters from the dialog's five values and the view's formula.
CGeneticRun GeneticRunFrom(const CGeneticSettings& settings, int nFormula);

// One whole optimisation of `source`'s edge map (settings within ValidateGeneticSettings' limits):
// "Intial Population Generation going on.." once the initial population is built, then per
// generation g = 2..N the percentage g x 100 / N and one progress step. Returns the fittest
// chromosome of the final population, nothing when it stopped at a cancel request.
std::optional<Chromosome> GeneticOptimise(const CRaster& source, const CViewSettings& settings, const CGeneticRun& run,
                                          CDrawSource& draws, CProgress& progress);

// Draws the edge map black ('1') on white over x 0..w-2, y 0..h-2 of `result`; the last column and
// row are left to the border.
void DrawEdgeMap(const CGrid& grid, CRaster& result);

// Refuses settings outside the engine's limits, seeds the generator with params.nRandomSeed, runs the
// optimisation and draws its result.
CCommandStatus RunGenetic(const CRaster& source, const CCommandParams& params, CRaster& result, CProgress& progress);
