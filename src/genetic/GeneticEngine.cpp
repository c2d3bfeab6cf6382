#include "genetic/GeneticEngine.h"

#include "edge/EdgeResponse.h"
#include "platform/Parallel.h"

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

namespace {
// The responses are computed for blocks of kBlockColumns x kBlockRows pixels, walked down each strip
// of columns, so that the grids' columns fill in order and the block stays in cache.
constexpr int kBlockColumns = 256;
constexpr int kBlockRows = 64;

// The responses of a block of pixels, column by column: entry i x kBlockRows + k is pixel
// (x0 + i, y0 + k), so each chromosome's cells of the block are one straight loop per column.
struct CResponseBlock {
    int x0 = 0, y0 = 0, nColumns = 0, nRows = 0;
    std::vector<int> red = std::vector<int>(std::size_t(kBlockColumns) * kBlockRows), green = red, blue = red;
    std::vector<int> rowRed = std::vector<int>(kBlockColumns), rowGreen = rowRed, rowBlue = rowRed;

    void Read(const CRaster& source, const float (&fMask)[9])
    {
        const std::span<int> r(rowRed.data(), std::size_t(nColumns)), g(rowGreen.data(), r.size()),
            b(rowBlue.data(), r.size());
        for (int k = 0; k < nRows; ++k) {
            ComputeEdgeResponseRow(source, x0, y0 + k, fMask, r, g, b);
            for (std::size_t i = 0; i < r.size(); ++i) {
                red[i * kBlockRows + std::size_t(k)] = r[i];
                green[i * kBlockRows + std::size_t(k)] = g[i];
                blue[i * kBlockRows + std::size_t(k)] = b[i];
            }
        }
    }
};

bool IsEdgeNever(int, int, int, int) { return false; }

template <bool (*IsEdgeOf)(int, int, int, int)>
inline void ThresholdColumns(const CResponseBlock& block, int nThreshold, CGrid& grid)
{
    // Locals: the byte stores could otherwise alias the block's fields and keep the loop scalar.
    const int nColumns = block.nColumns, nRows = block.nRows;
    for (int i = 0; i < nColumns; ++i) {
        const std::size_t base = std::size_t(i) * kBlockRows;
        const int* __restrict red = block.red.data() + base;
        const int* __restrict green = block.green.data() + base;
        const int* __restrict blue = block.blue.data() + base;
        std::uint8_t* __restrict cells = grid.Column(block.x0 + i) + block.y0;
        for (int k = 0; k < nRows; ++k)
            cells[k] = IsEdgeOf(red[k], blue[k], green[k], nThreshold) ? CGrid::kEdge : CGrid::kNone;
    }
}

// The block's cells: IsEdge(red, blue, green, threshold) by the formula (none for a formula IsEdge
// does not know).
__attribute__((target_clones("avx2", "default"))) void ThresholdBlock(const CResponseBlock& block, int nThreshold,
                                                                      int nFormula, CGrid& grid)
{
    switch (nFormula) {
    case 0:
        return ThresholdColumns<IsEdgeAnd>(block, nThreshold, grid);
    case 1:
        return ThresholdColumns<IsEdgeOr>(block, nThreshold, grid);
    case 2:
        return ThresholdColumns<IsEdgeSum>(block, nThreshold, grid);
    default:
        return ThresholdColumns<IsEdgeNever>(block, nThreshold, grid);
    }
}
} // namespace

void BuildInitialPopulation(const CRaster& source, const float (&fMask)[9], int nFormula,
                            const std::vector<int>& thresholds, CPopulation& population)
{
    assert(population.size() == thresholds.size());
    const int w = source.Width(), h = source.Height();
    // Each strip of columns writes its own cells of every grid, so strips run on any thread.
    ParallelForChunks(1, w - 1, kBlockColumns, [&](int x0, int x1) {
        CResponseBlock block;
        block.x0 = x0;
        block.nColumns = x1 - x0;
        for (block.y0 = 1; block.y0 <= h - 2; block.y0 += kBlockRows) {
            block.nRows = std::min(kBlockRows, h - 1 - block.y0);
            block.Read(source, fMask);
            for (std::size_t c = 0; c < population.size(); ++c)
                ThresholdBlock(block, thresholds[c], nFormula, population[c].grid);
        }
    });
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

template <class Draws>
void MutateColumn(std::uint8_t* L, std::uint8_t* M, std::uint8_t* R, int h, double dMutation, Draws& draws)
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

template <class Draws>
bool MutateAll(CPopulation& population, double dMutation, Draws& draws, const CProgress& progress)
{
    for (Chromosome& c : population) {
        if (progress.IsCancelRequested())
            return false;
        CGrid& grid = c.grid;
        for (int x = 1; x <= grid.Width() - 2; ++x)
            MutateColumn(grid.Column(x - 1), grid.Column(x), grid.Column(x + 1), grid.Height(), dMutation, draws);
    }
    return true;
}
} // namespace

bool Mutate(CPopulation& population, double dMutation, CDrawSource& draws, const CProgress& progress)
{
    // The run's own generator is called directly: a virtual call at every match would cost about as
    // much as the rewrite itself.
    if (auto* pRandom = dynamic_cast<CRandomDraws*>(&draws))
        return MutateAll(population, dMutation, *pRandom, progress);
    return MutateAll(population, dMutation, draws, progress);
}

bool GenerationStep(CPopulation& current, CPopulation& next, double dCrossover, double dMutation,
                    CDrawSource& draws, const CProgress& progress)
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
    if (!Mutate(next, dMutation, draws, progress))
        return false;
    current.swap(next);
    EvaluatePopulation(current);
    return true;
}

std::size_t FittestIndex(const CPopulation& population)
{
    assert(!population.empty());
    return population.size() - 1;
}
