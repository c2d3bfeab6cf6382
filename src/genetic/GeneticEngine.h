#pragma once
// The genetic search for an edge map: a chromosome is a whole edge map, lower cost is fitter.
// Qt-free and window-free; every random draw comes from the caller's draw source, in the order the
// algorithm makes them, so a run is repeatable from its seed.
#include "platform/Progress.h"
#include "platform/Random.h"
#include "platform/Raster.h"
#include "platform/UninitialisedAllocator.h"

#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

// Where the uniform draws r (0 <= r < 1) come from. Tests script exact values through it.
class CDrawSource {
public:
    virtual ~CDrawSource() = default;
    virtual double Uniform() = 0;
};

// The run's generator: rand() / 32768.0.
class CRandomDraws final : public CDrawSource {
public:
    explicit CRandomDraws(CRandom& random) : m_random(random) {}
    double Uniform() override { return m_random.Uniform(); }
    CRandom& Generator() { return m_random; }

private:
    CRandom& m_random;
};

// An edge map of w x h one-byte cells, 1 for an edge and 0 for none, stored column by column so that
// the x-outer, y-inner walks of the algorithm are sequential.
class CGrid {
public:
    using Cell = std::uint8_t;
    static constexpr std::uint8_t kEdge = 1;
    static constexpr std::uint8_t kNone = 0;

    CGrid() = default;
    // Every cell 0, cleared across threads.
    CGrid(int nWidth, int nHeight);
    // The cells left unwritten, for a caller that writes every one.
    struct Unwritten {};
    CGrid(int nWidth, int nHeight, Unwritten);

    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    std::uint8_t* Column(int x) { return m_cells.data() + std::size_t(x) * m_nHeight; }
    const std::uint8_t* Column(int x) const { return m_cells.data() + std::size_t(x) * m_nHeight; }
    std::uint8_t& At(int x, int y) { return Column(x)[y]; }
    std::uint8_t At(int x, int y) const { return Column(x)[y]; }
    std::uint8_t* data() { return m_cells.data(); }
    const std::uint8_t* data() const { return m_cells.data(); }
    // Copies another grid of the same size without reallocating.
    void CopyFrom(const CGrid& other) { m_cells.assign(other.m_cells.begin(), other.m_cells.end()); }

private:
    int m_nWidth = 0;
    int m_nHeight = 0;
    std::vector<std::uint8_t, CUninitialisedAllocator<std::uint8_t>> m_cells;
};

struct Chromosome {
    int nBound = 0;       // upper bound on the roulette wheel, 0..100
    double dDistance = 0; // (worst cost - this cost) squared
    CGrid grid;
    double dCost = 0;
};

// n chromosomes of one size. Records move (never copy their grids) when the population is sorted.
using CPopulation = std::vector<Chromosome>;

CPopulation MakePopulation(int n, int nWidth, int nHeight);
// The same with the cells unwritten: for BuildInitialPopulation, which writes all of them.
CPopulation MakeUnwrittenPopulation(int n, int nWidth, int nHeight);

struct CGeneticRun {
    int nGenerationSize = 4; // n: even, at least 2
    int nGenerations = 8;    // N: the initial population is generation 1
    double dCrossover = 0.8; // pc
    double dMutation = 0.01; // pm
    int nThreshold = 255;    // T: at least 1
    int nFormula = 2;        // IsEdge's combination formula
    bool bPlain = false;     // the plain versions of GeneticPlain.h, the same maps
};

// thr[c] = trunc(r x 500) mod T for each chromosome in turn.
std::vector<int> DrawInitialThresholds(int n, int nThreshold, CDrawSource& draws);

// Cell (x, y) of chromosome c, for every interior pixel, is an edge where the pixel's edge response
// under `fMask` passes IsEdge(red, blue, green, thr[c], nFormula); the one-cell frame is 0. Each
// response is computed once and serves every chromosome.
void BuildInitialPopulation(const CRaster& source, const float (&fMask)[9], int nFormula,
                            const std::vector<int>& thresholds, CPopulation& population);

// The cost of one edge map: empty cells 2..w-3 x 2..h-3 scored into four single-precision sums,
// rounded exactly as a cell-by-cell float loop rounds them.
double ChromosomeCost(const CGrid& grid);
// Exchange sort into descending cost; equal costs are never exchanged.
void SortByCostDescending(CPopulation& population);
// Distances to the worst (index 0) and the roulette bounds from a single-precision running sum.
void ComputeSelectionBounds(CPopulation& population);
// Costs, sort, distances and bounds.
void EvaluatePopulation(CPopulation& population);

// The roulette wheel: one draw gives c = trunc(r x 100); scanning i down from n-1 to 1, the first i with
// bound[i-1] < c <= bound[i] is chosen, otherwise 0.
int SelectParent(const CPopulation& population, CDrawSource& draws);
// Crossover's rectangle: x1 <= x2 and y1 <= y2; the cells [x1, x2-2] x [y1, y2-2] are exchanged (none
// when y2 - y1 < 2).
struct CCrossoverRect {
    int x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};
// Four draws: x1, x2 mod w, y1, y2 mod h, each from r x 1000, put in order.
CCrossoverRect DrawCrossover(int nWidth, int nHeight, CDrawSource& draws);
// The four draws and the exchange of the rectangle's cells between the two grids.
void Crossover(CGrid& first, CGrid& second, CDrawSource& draws);
// Chromosome by chromosome, at each position x = 1..w-2 (outer), y = 1..h-2 (inner), rewrites in place
// the first of the four three-cell patterns that matches, with one draw; other positions take none.
// Polls for a cancel request between chromosomes and returns false at one (the rest left unmutated).
bool Mutate(CPopulation& population, double dMutation, CDrawSource& draws, const CProgress& progress = CNullProgress());
// Selection, crossover and mutation of a new generation, which replaces the population's maps and is
// evaluated. False when it stopped at a cancel request, leaving the population unusable.
bool GenerationStep(CPopulation& population, double dCrossover, double dMutation, CDrawSource& draws,
                    const CProgress& progress = CNullProgress());

// The fittest of an evaluated (sorted) population: the last record, whose cost is the lowest.
std::size_t FittestIndex(const CPopulation& population);
