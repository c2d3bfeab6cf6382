#pragma once
// The genetic optimisation's rules as they read, cell by cell: the plain versions that the fast
// paths (packed mutation, counted costs, blocked initial maps, overlapped generations) match byte for
// byte. A change of behaviour is made here first.
#include "genetic/GeneticEngine.h"

// Cell (x, y) of chromosome c is IsEdge of the pixel's edge response against thr[c]; the frame is 0.
void BuildInitialPopulationPlain(const CRaster& source, const float (&fMask)[9], int nFormula,
                                 const std::vector<int>& thresholds, CPopulation& population);

// The four single-precision sums added cell by cell, x outer and y inner.
double ChromosomeCostPlain(const CGrid& grid);
// Plain costs, then the sort, distances and bounds.
void EvaluatePopulationPlain(CPopulation& population);

// The walk over positions x = 1..w-2, y = 1..h-2, testing the four patterns in turn.
void MutatePlain(CGrid& grid, double dMutation, CDrawSource& draws);

// Pairs selected and crossed on copies of their parents, an empty map for a slot without a partner,
// every map mutated in turn, then evaluated. False at a cancel request between maps.
bool GenerationStepPlain(CPopulation& population, double dCrossover, double dMutation, CDrawSource& draws,
                         const CProgress& progress = CNullProgress());

// Each cell of x 0..w-2, y 0..h-2 as a pixel: black for an edge, white for none.
void DrawEdgeMapPlain(const CGrid& grid, CRaster& result);
