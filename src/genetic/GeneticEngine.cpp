#include "genetic/GeneticEngine.h"

#include "genetic/GeneticPacked.h"

#include "edge/EdgeResponse.h"
#include "platform/Kernels.h"
#include "platform/Parallel.h"

#include <algorithm>
#include <cassert>
#include <optional>

namespace {
// Columns cleared on one thread.
constexpr int kClearColumns = 256;
} // namespace

CGrid::CGrid(int nWidth, int nHeight) : m_nWidth(nWidth), m_nHeight(nHeight), m_cells(std::size_t(nWidth) * nHeight)
{
    ParallelForChunks(0, nWidth, kClearColumns, [&](int x0, int x1) { std::fill(Column(x0), Column(x1), kNone); });
}

CGrid::CGrid(int nWidth, int nHeight, Unwritten)
    : m_nWidth(nWidth), m_nHeight(nHeight), m_cells(std::size_t(nWidth) * nHeight)
{}

CPopulation MakePopulation(int n, int nWidth, int nHeight)
{
    CPopulation population(std::size_t(std::max(n, 0)));
    for (Chromosome& c : population)
        c.grid = CGrid(nWidth, nHeight);
    return population;
}

CPopulation MakeUnwrittenPopulation(int n, int nWidth, int nHeight)
{
    CPopulation population(std::size_t(std::max(n, 0)));
    for (Chromosome& c : population)
        c.grid = CGrid(nWidth, nHeight, CGrid::Unwritten{});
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
CORVALA_KERNEL_CLONES void ThresholdBlock(const CResponseBlock& block, int nThreshold, int nFormula, CGrid& grid)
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
    if (w <= 0 || h <= 0)
        return;
    // The frame: columns 0 and w - 1 here, rows 0 and h - 1 of the others with their strips.
    for (Chromosome& c : population) {
        std::fill_n(c.grid.Column(0), h, CGrid::kNone);
        std::fill_n(c.grid.Column(w - 1), h, CGrid::kNone);
    }
    // Each strip of columns writes its own cells of every grid, so strips run on any thread.
    ParallelForChunks(1, w - 1, kBlockColumns, [&](int x0, int x1) {
        for (Chromosome& c : population)
            for (int x = x0; x < x1; ++x)
                c.grid.At(x, 0) = c.grid.At(x, h - 1) = CGrid::kNone;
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

CCrossoverRect DrawCrossover(int nWidth, int nHeight, CDrawSource& draws)
{
    CCrossoverRect rect;
    rect.x1 = int(draws.Uniform() * 1000.0) % nWidth;
    rect.x2 = int(draws.Uniform() * 1000.0) % nWidth;
    rect.y1 = int(draws.Uniform() * 1000.0) % nHeight;
    rect.y2 = int(draws.Uniform() * 1000.0) % nHeight;
    if (rect.x1 > rect.x2)
        std::swap(rect.x1, rect.x2);
    if (rect.y1 > rect.y2)
        std::swap(rect.y1, rect.y2);
    return rect;
}

void Crossover(CGrid& first, CGrid& second, CDrawSource& draws)
{
    const CCrossoverRect rect = DrawCrossover(first.Width(), first.Height(), draws);
    if (rect.y2 - rect.y1 < 2)
        return;
    for (int x = rect.x1; x <= rect.x2 - 2; ++x)
        std::swap_ranges(first.Column(x) + rect.y1, first.Column(x) + rect.y2 - 1, second.Column(x) + rect.y1);
}

namespace {
// A pair of the new generation: its parents and, when they cross, the rectangle they exchange.
struct CPairPlan {
    int a = 0, b = 0;
    std::optional<CCrossoverRect> rect;
};

// Selection and crossover draw before every mutation draw, so the whole plan is drawn first.
std::vector<CPairPlan> DrawPairs(const CPopulation& current, double dCrossover, CDrawSource& draws)
{
    std::vector<CPairPlan> pairs(current.size() / 2);
    const CGrid& grid = current[0].grid;
    for (CPairPlan& pair : pairs) {
        pair.a = SelectParent(current, draws);
        pair.b = SelectParent(current, draws);
        if (draws.Uniform() <= dCrossover)
            pair.rect = DrawCrossover(grid.Width(), grid.Height(), draws);
    }
    return pairs;
}
} // namespace

bool GenerationStep(CPopulation& population, double dCrossover, double dMutation, CDrawSource& draws,
                    const CProgress& progress)
{
    const std::size_t n = population.size();
    if (n == 0)
        return true;
    const std::vector<CPairPlan> pairs = DrawPairs(population, dCrossover, draws);
    // The new maps are built and mutated packed, so no map is copied cell by cell; once every one is
    // packed, the old maps are free to take the new ones.
    std::vector<CPackedGrid> packed(n);
    for (std::size_t p = 0; p < pairs.size(); ++p) {
        PackGrid(population[std::size_t(pairs[p].a)].grid, packed[2 * p]);
        PackGrid(population[std::size_t(pairs[p].b)].grid, packed[2 * p + 1]);
        if (pairs[p].rect)
            ExchangeRectangle(packed[2 * p], packed[2 * p + 1], *pairs[p].rect);
    }
    // A slot without a partner takes an empty map.
    for (std::size_t i = 2 * pairs.size(); i < n; ++i)
        PackGrid(CGrid(population[i].grid.Width(), population[i].grid.Height()), packed[i]);
    CPackedMutation mutation(draws, dMutation);
    for (CPackedGrid& grid : packed) {
        if (progress.IsCancelRequested())
            return false;
        mutation.Mutate(grid);
    }
    for (std::size_t i = 0; i < n; ++i)
        UnpackGrid(packed[i], population[i].grid);
    EvaluatePopulation(population);
    return true;
}

std::size_t FittestIndex(const CPopulation& population)
{
    assert(!population.empty());
    return population.size() - 1;
}
