#include "genetic/GeneticEngine.h"

#include <algorithm>
#include <cstdint>
#include <utility>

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

// A single-precision sum of increments that are multiples of 1/4. While every partial sum stays
// below 2^22 each float addition is exact, so whole columns are added as integer quarters; past that
// the sum goes on one float addition per cell, in the cells' order, as the plain loop would round.
class CFloatTally {
public:
    bool TryAddExact(std::uint64_t nQuarters)
    {
        if (!m_bExact)
            return false;
        if (m_nQuarters + nQuarters < (std::uint64_t(1) << 24)) {
            m_nQuarters += nQuarters;
            return true;
        }
        m_bExact = false;
        m_fSum = float(m_nQuarters) / 4.0f;
        return false;
    }
    void Add(std::uint32_t nQuarters) { m_fSum = m_fSum + float(nQuarters) / 4.0f; }
    float Value() const { return m_bExact ? float(m_nQuarters) / 4.0f : m_fSum; }

private:
    std::uint64_t m_nQuarters = 0;
    bool m_bExact = true;
    float m_fSum = 0;
};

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

void TallyColumn(const CGrid& grid, int x, CFloatTally (&tallies)[4])
{
    const int h = grid.Height();
    const std::uint8_t* L = grid.Column(x - 1);
    const std::uint8_t* M = grid.Column(x);
    const std::uint8_t* R = grid.Column(x + 1);
    const CColumnCounts n = CountColumn(L, M, R, h);
    const std::uint64_t totals[4] = {4ull * n.n3 + 3ull * n.n2, 4ull * n.n0 + 2ull * n.n1,
                                     4ull * (std::uint64_t(n.n0) + n.n1 + n.nCorner), 4ull * n.nEmpty};
    bool bSlow[4];
    bool bAnySlow = false;
    for (int t = 0; t < 4; ++t)
        bAnySlow |= bSlow[t] = !tallies[t].TryAddExact(totals[t]);
    if (!bAnySlow)
        return;
    for (int y = 2; y <= h - 3; ++y) {
        const CIncrements inc = CellIncrements(L, M, R, y);
        const std::uint32_t each[4] = {inc.nA, inc.nB, inc.nC, inc.nD};
        for (int t = 0; t < 4; ++t)
            if (bSlow[t] && each[t])
                tallies[t].Add(each[t]);
    }
}
} // namespace

double ChromosomeCost(const CGrid& grid)
{
    CFloatTally tallies[4];
    for (int x = 2; x <= grid.Width() - 3; ++x)
        TallyColumn(grid, x, tallies);
    const float fA = tallies[0].Value(), fB = tallies[1].Value(), fC = tallies[2].Value(), fD = tallies[3].Value();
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
    for (Chromosome& c : population)
        c.dCost = ChromosomeCost(c.grid);
    SortByCostDescending(population);
    ComputeSelectionBounds(population);
}
