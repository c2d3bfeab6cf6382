// Mutation and the generation step as their rules read, on the one-byte maps; GeneticMutate.cpp and
// GenerationStep compute the same on packed maps.
#include "genetic/GeneticPlain.h"

// Works in place, column by column, so later cells see edges that earlier ones moved. The first
// matching pattern wins and takes exactly one draw, and a cell without a match takes none, so
// reordering the branches would shift the draws that follow.
void MutatePlain(CGrid& grid, double dMutation, CDrawSource& draws)
{
    const auto E = [&](int x, int y) { return grid.At(x, y) == CGrid::kEdge; };
    const auto set = [&](int x, int y, bool bEdge) { grid.At(x, y) = bEdge ? CGrid::kEdge : CGrid::kNone; };
    // Border cells are left out as centres because the patterns read and write up to one cell
    // away.
    for (int x = 1; x <= grid.Width() - 2; ++x)
        for (int y = 1; y <= grid.Height() - 2; ++y) {
            if (E(x, y) && E(x - 1, y - 1) && E(x, y + 1)) {
                if (draws.Uniform() <= dMutation)
                    set(x, y - 1, true), set(x - 1, y - 1, false);
                else
                    set(x + 1, y + 1, true), set(x, y + 1, false);
            } else if (E(x - 1, y - 1) && E(x, y) && E(x + 1, y - 1)) {
                if (draws.Uniform() <= dMutation)
                    set(x - 1, y, true), set(x - 1, y - 1, false);
                else
                    set(x - 1, y - 1, true), set(x + 1, y - 1, false);
            } else if (E(x, y) && E(x, y - 1) && E(x + 1, y + 1)) {
                if (draws.Uniform() <= dMutation)
                    set(x - 1, y, true), set(x - 1, y - 1, false);
                else
                    set(x, y - 1, true), set(x - 1, y - 1, false);
            } else if (E(x - 1, y - 1) && E(x, y - 1) && E(x, y)) {
                // This pattern compares its draw in single precision.
                const float r = float(draws.Uniform());
                // dMutation plays no part here. A draw of 0.6 becomes 0.6f, fails r < 0.6f and
                // clears (x - 1, y - 1); compared as a double it would pass.
                if (r <= 0.3f)
                    set(x, y - 1, false);
                else if (r < 0.6f)
                    set(x, y, false);
                else
                    set(x - 1, y - 1, false);
            }
        }
}

bool GenerationStepPlain(CPopulation& population, double dCrossover, double dMutation, CDrawSource& draws,
                         const CProgress& progress)
{
    const std::size_t n = population.size();
    if (n == 0)
        return true;
    CPopulation next(n);
    std::size_t i = 0;
    for (; i + 1 < n; i += 2) {
        // The draw order is fixed: a, b, then r, which is drawn even when no crossover follows.
        const int a = SelectParent(population, draws), b = SelectParent(population, draws);
        const double r = draws.Uniform();
        next[i].grid = population[std::size_t(a)].grid;
        next[i + 1].grid = population[std::size_t(b)].grid;
        if (r <= dCrossover)
            Crossover(next[i].grid, next[i + 1].grid, draws);
    }
    // With an odd n the last place gets a new grid instead of a parent's copy: for n = 5 that is
    // index 4.
    for (; i < n; ++i)
        next[i].grid = CGrid(population[0].grid.Width(), population[0].grid.Height());
    for (Chromosome& c : next) {
        // Stopping here leaves population as it was, since the work so far went into next, though
        // draws has moved on.
        if (progress.IsCancelRequested())
            return false;
        MutatePlain(c.grid, dMutation, draws);
    }
    population = std::move(next);
    EvaluatePopulationPlain(population);
    return true;
}
