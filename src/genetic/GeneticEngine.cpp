#include "genetic/GeneticEngine.h"

#include "edge/EdgeResponse.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>

CPopulation MakePopulation(int n, int nWidth, int nHeight)
{
    CPopulation population(std::size_t(std::max(n, 0)));
    for (Chromosome& c : population)
        c.grid = CGrid(nWidth, nHeight);
    return population;
}

std::vector<int> DrawInitialThresholds(int n, int nThreshold, CDrawSource& draws)
{
    assert(nThreshold >= 1);
    std::vector<int> thresholds(std::size_t(std::max(n, 0)));
    for (int& thr : thresholds)
        thr = int(draws.Uniform() * 500.0) % nThreshold;
    return thresholds;
}

void BuildInitialPopulation(const CRaster& source, const float (&fMask)[9], int nFormula,
                            const std::vector<int>& thresholds, CPopulation& population)
{
    assert(population.size() == thresholds.size());
    const int w = source.Width(), h = source.Height();
    std::vector<CEdgeResponse> column(std::size_t(std::max(h, 0)));
    for (int x = 1; x <= w - 2; ++x) {
        for (int y = 1; y <= h - 2; ++y)
            column[y] = EdgeResponseAt(source, x, y, fMask);
        for (std::size_t c = 0; c < population.size(); ++c) {
            std::uint8_t* cells = population[c].grid.Column(x);
            const int nThr = thresholds[c];
            for (int y = 1; y <= h - 2; ++y) {
                const CEdgeResponse& r = column[y];
                cells[y] = IsEdge(r.nRed, r.nBlue, r.nGreen, nThr, nFormula) ? CGrid::kEdge : CGrid::kNone;
            }
        }
    }
}

int SelectParent(const CPopulation& population, CDrawSource& draws)
{
    const int c = int(draws.Uniform() * 100.0);
    for (int i = int(population.size()) - 1; i >= 1; --i)
        if (population[i - 1].nBound < c && c <= population[i].nBound)
            return i;
    return 0;
}

void Crossover(CGrid& first, CGrid& second, CDrawSource& draws)
{
    const int w = first.Width(), h = first.Height();
    int x1 = int(draws.Uniform() * 1000.0) % w;
    int x2 = int(draws.Uniform() * 1000.0) % w;
    int y1 = int(draws.Uniform() * 1000.0) % h;
    int y2 = int(draws.Uniform() * 1000.0) % h;
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    if (y2 - y1 < 2)
        return;
    for (int x = x1; x <= x2 - 2; ++x)
        std::swap_ranges(first.Column(x) + y1, first.Column(x) + y2 - 1, second.Column(x) + y1);
}

namespace {
static_assert(std::endian::native == std::endian::little, "NextMatch takes the first byte from the low end");

std::uint64_t Load8(const std::uint8_t* p)
{
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The first y in [y, yEnd) where some pattern matches, or yEnd. Cells are 0 or 1, so eight positions
// are tested at once with byte-wise logic on the live cells.
int NextMatch(const std::uint8_t* L, const std::uint8_t* M, const std::uint8_t* R, int y, int yEnd)
{
    for (; y + 8 <= yEnd; y += 8) {
        const std::uint64_t up = Load8(M + y - 1), upLeft = Load8(L + y - 1);
        const std::uint64_t any = Load8(M + y) & ((upLeft & (Load8(M + y + 1) | Load8(R + y - 1) | up)) |
                                                  (up & Load8(R + y + 1)));
        if (any)
            return y + (std::countr_zero(any) >> 3);
    }
    for (; y < yEnd; ++y)
        if (M[y] && ((L[y - 1] && (M[y + 1] || R[y - 1] || M[y - 1])) || (M[y - 1] && R[y + 1])))
            return y;
    return yEnd;
}

void MutateColumn(std::uint8_t* L, std::uint8_t* M, std::uint8_t* R, int h, double dMutation, CDrawSource& draws)
{
    for (int y = NextMatch(L, M, R, 1, h - 1); y <= h - 2; y = NextMatch(L, M, R, y + 1, h - 1)) {
        if (L[y - 1] && M[y + 1]) {
            if (draws.Uniform() <= dMutation)
                M[y - 1] = 1, L[y - 1] = 0;
            else
                R[y + 1] = 1, M[y + 1] = 0;
        } else if (L[y - 1] && R[y - 1]) {
            if (draws.Uniform() <= dMutation)
                L[y] = 1, L[y - 1] = 0;
            else
                L[y - 1] = 1, R[y - 1] = 0;
        } else if (M[y - 1] && R[y + 1]) {
            if (draws.Uniform() <= dMutation)
                L[y] = 1, L[y - 1] = 0;
            else
                M[y - 1] = 1, L[y - 1] = 0;
        } else {
            // Pattern 4 (E(-1,-1), E(0,-1), E(0,0)) compares the draw in single precision.
            const float r = float(draws.Uniform());
            if (r <= 0.3f)
                M[y - 1] = 0;
            else if (r < 0.6f)
                M[y] = 0;
            else
                L[y - 1] = 0;
        }
    }
}
} // namespace

void Mutate(CPopulation& population, double dMutation, CDrawSource& draws)
{
    for (Chromosome& c : population) {
        CGrid& grid = c.grid;
        for (int x = 1; x <= grid.Width() - 2; ++x)
            MutateColumn(grid.Column(x - 1), grid.Column(x), grid.Column(x + 1), grid.Height(), dMutation, draws);
    }
}

void GenerationStep(CPopulation& current, CPopulation& next, double dCrossover, double dMutation,
                    CDrawSource& draws)
{
    assert(next.size() == current.size());
    const std::size_t n = current.size();
    std::size_t i = 0;
    for (; i + 1 < n; i += 2) {
        const int a = SelectParent(current, draws);
        const int b = SelectParent(current, draws);
        const double r = draws.Uniform();
        next[i].grid.CopyFrom(current[a].grid);
        next[i + 1].grid.CopyFrom(current[b].grid);
        if (r <= dCrossover)
            Crossover(next[i].grid, next[i + 1].grid, draws);
    }
    // A slot without a partner keeps the empty map it was created with.
    for (; i < n; ++i)
        std::fill_n(next[i].grid.data(), std::size_t(next[i].grid.Width()) * next[i].grid.Height(), CGrid::kNone);
    Mutate(next, dMutation, draws);
    current.swap(next);
    EvaluatePopulation(current);
}

std::size_t FittestIndex(const CPopulation& population)
{
    assert(!population.empty());
    return population.size() - 1;
}
