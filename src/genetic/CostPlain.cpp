// The cost as its rule reads: every empty cell of 2..w-3 x 2..h-3 adds to four single-precision sums
// in turn. GeneticCost.cpp computes the same floats from counts.
#include "genetic/GeneticPlain.h"

double ChromosomeCostPlain(const CGrid& grid)
{
    const auto E = [&](int x, int y) { return grid.At(x, y) == CGrid::kEdge; };
    float A = 0, B = 0, C = 0, D = 0;
    for (int x = 2; x <= grid.Width() - 3; ++x)
        for (int y = 2; y <= grid.Height() - 3; ++y) {
            if (E(x, y))
                continue;
            int k = 0;
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy)
                    k += E(x + dx, y + dy);
            if (k >= 3)
                A += 1.0;
            else if (k == 2)
                A += 0.75;
            if (k == 0)
                B += 1.0;
            else if (k == 1)
                B += 0.5;
            if (k < 2)
                C += 1.0;
            else if ((E(x, y + 1) && E(x + 1, y)) || (E(x, y - 1) && E(x + 1, y)) || (E(x, y - 1) && E(x - 1, y)) ||
                     (E(x, y + 1) && E(x - 1, y - 1)))
                C += 1.0;
            D += 1.0;
        }
    return 6.75 * A + 1.25 * B + 6.25 * C + 4.0 * D;
}

void EvaluatePopulationPlain(CPopulation& population)
{
    for (Chromosome& c : population)
        c.dCost = ChromosomeCostPlain(c.grid);
    SortByCostDescending(population);
    ComputeSelectionBounds(population);
}
