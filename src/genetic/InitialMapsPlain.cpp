// The initial maps as their rule reads, pixel by pixel and chromosome by chromosome;
// BuildInitialPopulation computes each response once, in blocks, for every chromosome.
#include "genetic/GeneticPlain.h"

#include "edge/EdgeResponse.h"

#include <cassert>

void BuildInitialPopulationPlain(const CRaster& source, const float (&fMask)[9], int nFormula,
                                 const std::vector<int>& thresholds, CPopulation& population)
{
    assert(population.size() == thresholds.size());
    const int w = source.Width(), h = source.Height();
    for (std::size_t c = 0; c < population.size(); ++c)
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y) {
                bool bEdge = false;
                if (x >= 1 && x <= w - 2 && y >= 1 && y <= h - 2) {
                    const CEdgeResponse r = EdgeResponseAt(source, x, y, fMask);
                    bEdge = IsEdge(r.nRed, r.nBlue, r.nGreen, thresholds[c], nFormula);
                }
                population[c].grid.At(x, y) = bEdge ? CGrid::kEdge : CGrid::kNone;
            }
}
