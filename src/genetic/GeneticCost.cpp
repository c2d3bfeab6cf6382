#include "genetic/CostSum.h"
#include "genetic/GeneticEngine.h"
#include "platform/Parallel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

bool CCostSum::TryAddCounts(std::uint64_t nSteps, std::uint64_t nOnes)
{
    const double s = m_fSum;
    // A sum reaches 2^24 only as exactly 2^24 (the steps below it are at most 1), and 2^24 plus at
    // most 1 rounds back to 2^24 (a tie goes to the even 2^24).
    if (s >= kFloatWholesTo)
        return true;
    // Every partial sum is a multiple of the finest increment; below 2^24 of those units each is a
    // float, so nothing rounds.
    const double dStep = m_nStepQuarters / 4.0;
    const double dUnit = m_nStepQuarters == 3 ? 0.25 : dStep;
    const double dExact = s + dStep * double(nSteps) + double(nOnes);
    if (dExact < dUnit * kFloatWholesTo) {
        m_fSum = float(dExact);
        return true;
    }
    // In [2^23, 2^24) the floats are the integers: 1.0 adds exactly and 0.75 rounds up to 1.0, up to
    // 2^24, where the sum stays. Only 0.5, a tie, depends on the parity the cells before it leave.
    if (s >= kFloatWholesFrom && (m_nStepQuarters != 2 || nSteps == 0)) {
        m_fSum = float(std::min(s + double(nSteps) + double(nOnes), kFloatWholesTo));
        return true;
    }
    // A in [2^22, 2^23), where the floats are the halves: 1.0 adds exactly and 0.75 is a tie that goes
    // to the whole (even) neighbour, so the first 0.75 adds 0.5 to a sum ending in .5 and every other
    // one adds 1.0.
    if (m_nStepQuarters == 3 && s >= kFloatHalvesFrom) {
        const bool bHalf = s != std::floor(s);
        const double dSum = s + double(nSteps) + double(nOnes) - (nSteps > 0 && bHalf ? 0.5 : 0.0);
        if (dSum < kFloatWholesFrom) {
            m_fSum = float(dSum);
            return true;
        }
    }
    return false;
}

namespace {
// The four increments of one cell, in quarters: A (dense), B (sparse), C (corner), D (non-edge).
struct CIncrements {
    std::uint32_t nA, nB, nC, nD;
};

inline CIncrements CellIncrements(const std::uint8_t* L, const std::uint8_t* M, const std::uint8_t* R, int y)
{
    const std::uint32_t zero = M[y] ^ 1u;
    const std::uint32_t k = L[y - 1] + L[y] + L[y + 1] + M[y - 1] + M[y + 1] + R[y - 1] + R[y] + R[y + 1];
    const std::uint32_t corner = (M[y + 1] & R[y]) | (M[y - 1] & R[y]) | (M[y - 1] & L[y]) | (M[y + 1] & L[y - 1]);
    const std::uint32_t a = k >= 3 ? 4u : (k == 2 ? 3u : 0u);
    const std::uint32_t b = k == 0 ? 4u : (k == 1 ? 2u : 0u);
    const std::uint32_t c = (k < 2 || corner) ? 4u : 0u;
    return {zero * a, zero * b, zero * c, zero * 4u};
}

// Counts of the column's empty cells by neighbour count k (0, 1, 2, 3 or more), those with k >= 2
// and a corner pair, and all of them. Byte counters over runs of at most 255 cells keep it in wide
// vector lanes.
struct CColumnCounts {
    std::uint32_t n0 = 0, n1 = 0, n2 = 0, n3 = 0, nCorner = 0, nEmpty = 0;
};

CColumnCounts CountColumn(const std::uint8_t* L, const std::uint8_t* M, const std::uint8_t* R, int h)
{
    CColumnCounts counts;
    for (int y0 = 2; y0 <= h - 3; y0 += 255) {
        const int y1 = std::min(h - 3, y0 + 254);
        std::uint8_t n0 = 0, n1 = 0, n2 = 0, n3 = 0, nCorner = 0, nEmpty = 0;
        for (int y = y0; y <= y1; ++y) {
            const std::uint8_t l0 = L[y - 1], l1 = L[y], l2 = L[y + 1];
            const std::uint8_t m0 = M[y - 1], m1 = M[y], m2 = M[y + 1];
            const std::uint8_t r0 = R[y - 1], r1 = R[y], r2 = R[y + 1];
            const std::uint8_t k = std::uint8_t(l0 + l1 + l2 + m0 + m2 + r0 + r1 + r2);
            const std::uint8_t empty = m1 ^ 1u;
            const std::uint8_t corner = (m2 & r1) | (m0 & r1) | (m0 & l1) | (m2 & l0);
            n0 += empty & (k == 0);
            n1 += empty & (k == 1);
            n2 += empty & (k == 2);
            n3 += empty & (k >= 3);
            nCorner += empty & (k >= 2) & corner;
            nEmpty += empty;
        }
        counts.n0 += n0, counts.n1 += n1, counts.n2 += n2, counts.n3 += n3;
        counts.nCorner += nCorner, counts.nEmpty += nEmpty;
    }
    return counts;
}

// The sums A, B, C, D and room for one column's increments of each, in quarters.
struct CCostSums {
    explicit CCostSums(int h)
    {
        for (std::vector<std::uint8_t>& column : quarters)
            column.resize(std::size_t(std::max(h, 0)));
    }
    CCostSum sums[4] = {CCostSum(3), CCostSum(2), CCostSum(4), CCostSum(4)};
    std::vector<std::uint8_t> quarters[4];
};

CColumnCounts CountColumn(const CGrid& grid, int x)
{
    return CountColumn(grid.Column(x - 1), grid.Column(x), grid.Column(x + 1), grid.Height());
}

// B's increments of a column: 1.0 for an empty cell with no neighbour, 0.5 for one with one.
CHalvesRun HalvesRunOf(const CGrid& grid, int x)
{
    const std::uint8_t* L = grid.Column(x - 1);
    const std::uint8_t* M = grid.Column(x);
    const std::uint8_t* R = grid.Column(x + 1);
    CHalvesRun run;
    for (int y = 2; y <= grid.Height() - 3; ++y) {
        const unsigned k = L[y - 1] + L[y] + L[y + 1] + M[y - 1] + M[y + 1] + R[y - 1] + R[y] + R[y + 1];
        const unsigned empty = M[y] ^ 1u;
        run.Add(empty & unsigned(k == 0), empty & unsigned(k == 1));
    }
    return run;
}

// pRun: B's run of the column where it is known.
void TallyColumn(const CGrid& grid, int x, const CColumnCounts& n, const CHalvesRun* pRun, CCostSums& tally)
{
    const int h = grid.Height();
    const std::uint8_t* L = grid.Column(x - 1);
    const std::uint8_t* M = grid.Column(x);
    const std::uint8_t* R = grid.Column(x + 1);
    // Smaller steps and whole ones of each sum.
    const std::uint64_t counts[4][2] = {
        {n.n2, n.n3}, {n.n1, n.n0}, {0, std::uint64_t(n.n0) + n.n1 + n.nCorner}, {0, n.nEmpty}};
    bool bSlow[4];
    bool bAnySlow = false;
    for (int t = 0; t < 4; ++t) {
        bSlow[t] = !tally.sums[t].TryAddCounts(counts[t][0], counts[t][1]);
        if (t == 1 && bSlow[t] && pRun)
            bSlow[t] = !tally.sums[t].TryAddHalvesRun(*pRun);
        bAnySlow |= bSlow[t];
    }
    if (!bAnySlow)
        return;
    for (int y = 2; y <= h - 3; ++y) {
        const CIncrements inc = CellIncrements(L, M, R, y);
        tally.quarters[0][std::size_t(y)] = std::uint8_t(inc.nA);
        tally.quarters[1][std::size_t(y)] = std::uint8_t(inc.nB);
        tally.quarters[2][std::size_t(y)] = std::uint8_t(inc.nC);
        tally.quarters[3][std::size_t(y)] = std::uint8_t(inc.nD);
    }
    for (int t = 0; t < 4; ++t)
        if (bSlow[t])
            tally.sums[t].AddEach(tally.quarters[t].data() + 2, h - 4);
}
} // namespace

double ChromosomeCost(const CGrid& grid)
{
    // The columns' counts are independent whole numbers, so they are taken on any thread; the sums
    // then take them in column order.
    constexpr int kColumnsPerChunk = 64;
    const int w = grid.Width();
    std::vector<CColumnCounts> counts(std::size_t(std::max(w - 4, 0)));
    ParallelForChunks(2, w - 2, kColumnsPerChunk, [&](int x0, int x1) {
        for (int x = x0; x < x1; ++x)
            counts[std::size_t(x - 2)] = CountColumn(grid, x);
    });
    CCostSums tally(grid.Height());
    // Once B reaches 2^23, where its 0.5s round by parity, the rest of its columns are run across
    // threads too.
    std::vector<CHalvesRun> runs;
    int xRuns = w;
    for (int x = 2; x <= w - 3; ++x) {
        if (x < xRuns && tally.sums[1].Value() >= kFloatWholesFrom) {
            xRuns = x;
            runs.resize(std::size_t(w - 2 - x));
            ParallelForChunks(x, w - 2, kColumnsPerChunk, [&](int x0, int x1) {
                for (int i = x0; i < x1; ++i)
                    runs[std::size_t(i - xRuns)] = HalvesRunOf(grid, i);
            });
        }
        TallyColumn(grid, x, counts[std::size_t(x - 2)], x >= xRuns ? &runs[std::size_t(x - xRuns)] : nullptr, tally);
    }
    const float fA = tally.sums[0].Value(), fB = tally.sums[1].Value(), fC = tally.sums[2].Value(),
                fD = tally.sums[3].Value();
    return 6.75 * fA + 1.25 * fB + 6.25 * fC + 4.0 * fD;
}

void SortByCostDescending(CPopulation& population)
{
    const int n = int(population.size());
    for (int i = 0; i + 1 < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if (population[i].dCost < population[j].dCost)
                std::swap(population[i], population[j]);
}

void ComputeSelectionBounds(CPopulation& population)
{
    if (population.empty())
        return;
    const double dWorst = population[0].dCost;
    double dTotal = 0;
    for (Chromosome& c : population) {
        const double d = dWorst - c.dCost;
        c.dDistance = d * d;
        dTotal += c.dDistance;
    }
    float fRunning = 0;
    for (std::size_t i = 0; i < population.size(); ++i) {
        fRunning = float(fRunning + population[i].dDistance);
        population[i].nBound = (i == 0 || dTotal == 0) ? 0 : int(fRunning / dTotal * 100.0);
    }
}

void EvaluatePopulation(CPopulation& population)
{
    // Each cost reads only its own grid, and counts its columns across threads itself: a population is
    // often smaller than the cores, but a map whose sums add cell by cell is serial for a while.
    ParallelForChunks(0, int(population.size()), 1, [&](int a, int b) {
        for (int i = a; i < b; ++i)
            population[std::size_t(i)].dCost = ChromosomeCost(population[std::size_t(i)].grid);
    });
    SortByCostDescending(population);
    ComputeSelectionBounds(population);
}
