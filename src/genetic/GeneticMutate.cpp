// The mutation on edge maps packed one bit a cell. Its rewrites feed the positions after them and
// each takes the next draw, so the walk is serial.
#include "genetic/GeneticPacked.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <type_traits>
#include <vector>

namespace {
using Word = CPackedGrid::Word;
constexpr int kRowsPerWord = CPackedGrid::kRowsPerWord;

// A position's neighbourhood as nine bits: bits 0 to 2 are L at rows y - 1, y and y + 1, bits 3 to 5
// M, bits 6 to 8 R. A rewrite is the nine bits it flips.
using Neighbourhood = unsigned;
constexpr int kRowsAround = 3;
constexpr unsigned kColumnAround = (1u << kRowsAround) - 1;
constexpr unsigned kNeighbourhoods = 1u << (3 * kRowsAround);

// By pattern (0 to 3 for 1 to 4) and outcome, the cells set and cleared, as neighbourhood bits.
// Outcome 0 is a draw <= pm and 1 otherwise (patterns 1 to 3); 0 is r <= 0.3, 1 is r < 0.6 and 2
// otherwise (pattern 4). No rewrite sets and clears the same cell.
struct CRewrite {
    unsigned nSet, nClear;
};
constexpr unsigned kL0 = 1u << 0, kL1 = 1u << 1, kM0 = 1u << 3, kM1 = 1u << 4, kM2 = 1u << 5, kR0 = 1u << 6,
                   kR2 = 1u << 8;
constexpr CRewrite kRewrites[4][3] = {
    {{kM0, kL0}, {kR2, kM2}, {}},   // E(x-1,y-1) E(x,y) E(x,y+1)
    {{kL1, kL0}, {kL0, kR0}, {}},   // E(x-1,y-1) E(x,y) E(x+1,y-1)
    {{kL1, kL0}, {kM0, kL0}, {}},   // E(x,y) E(x,y-1) E(x+1,y+1)
    {{0, kM0}, {0, kM1}, {0, kL0}}, // E(x-1,y-1) E(x,y-1) E(x,y)
};

// The pattern (0 to 3 for 1 to 4) of a matching neighbourhood, in the order the algorithm tests them.
constexpr int PatternOf(Neighbourhood n)
{
    const bool l0 = n & kL0, m0 = n & kM0, m2 = n & kM2, r0 = n & kR0, r2 = n & kR2;
    return (l0 && m2) ? 0 : (l0 && r0) ? 1 : (m0 && r2) ? 2 : 3;
}

constexpr unsigned FlipsOf(Neighbourhood n, int nOutcome)
{
    const CRewrite& rw = kRewrites[PatternOf(n)][nOutcome];
    return ((n & ~rw.nClear) | rw.nSet) ^ n;
}

// Outcomes from any draw source, compared as the algorithm compares them.
class CSourceOutcomes {
public:
    CSourceOutcomes(CDrawSource& draws, double dMutation) : m_draws(draws), m_dMutation(dMutation) {}
    unsigned Flips(Neighbourhood n)
    {
        const double r = m_draws.Uniform();
        if (PatternOf(n) < 3)
            return FlipsOf(n, r <= m_dMutation ? 0 : 1);
        // Pattern 4 compares the draw in single precision.
        const float f = float(r);
        return FlipsOf(n, f <= 0.3f ? 0 : (f < 0.6f ? 1 : 2));
    }

private:
    CDrawSource& m_draws;
    double m_dMutation;
};

// The same from the run's generator, with no branch: the patterns follow one another at random. The
// draw r = k / 32768 is exact, also as a float, so each comparison holds for the k below a bound found
// once; the three bounds cut 0..32767 into four classes, and a table gives the flips of each
// neighbourhood in each class. The generator runs on a copy, handed back at the end.
class CGeneratorOutcomes {
public:
    CGeneratorOutcomes(CRandom& random, double dMutation) : m_random(random), m_local(random)
    {
        const int nMutation = CountHolding([&](double r) { return r <= dMutation; });
        const int n03 = CountHolding([](double r) { return float(r) <= 0.3f; });
        const int n06 = CountHolding([](double r) { return float(r) < 0.6f; });
        m_nBounds = {nMutation, n03, n06};
        std::sort(m_nBounds.begin(), m_nBounds.end());
        for (int k = 0; k <= CRandom::kRandMax; ++k)
            m_classes[std::size_t(k)] =
                std::uint8_t(int(k >= m_nBounds[0]) + int(k >= m_nBounds[1]) + int(k >= m_nBounds[2]));
        for (int nClass = 0; nClass < int(kClasses); ++nClass) {
            // Any k of the class gives its outcomes; a class with no k is never looked up.
            const int k = nClass == 0 ? 0 : m_nBounds[std::size_t(nClass - 1)];
            const int nOutcome13 = int(k >= nMutation), nOutcome4 = int(k >= n03) + int(k >= n06);
            for (Neighbourhood n = 0; n < kNeighbourhoods; ++n)
                m_flips[std::size_t(nClass) * kNeighbourhoods + n] =
                    std::uint16_t(FlipsOf(n, PatternOf(n) < 3 ? nOutcome13 : nOutcome4));
        }
    }
    ~CGeneratorOutcomes() { m_random = m_local; }
    CGeneratorOutcomes(const CGeneratorOutcomes&) = delete;
    CGeneratorOutcomes& operator=(const CGeneratorOutcomes&) = delete;

    unsigned Flips(Neighbourhood n)
    {
        const int k = m_local.rand();
        return m_flips[std::size_t(m_classes[std::size_t(k)]) * kNeighbourhoods + n];
    }

private:
    // Each comparison holds from k = 0 up to some k and for none above it.
    template <class Holds>
    static int CountHolding(Holds bHolds)
    {
        int n = 0;
        while (n <= CRandom::kRandMax && bHolds(n / 32768.0))
            ++n;
        return n;
    }

    // The three bounds cut the draws into four classes.
    static constexpr std::size_t kClasses = 4;

    CRandom& m_random;
    CRandom m_local;
    std::array<int, 3> m_nBounds{};
    std::array<std::uint16_t, kClasses * kNeighbourhoods> m_flips{};
    // The class of each k: one load on every match instead of three comparisons.
    std::array<std::uint8_t, CRandom::kRandMax + 1> m_classes{};
};

// The bits of word k that are positions 1..h-2.
Word PositionsOf(int k, int h)
{
    const int y0 = kRowsPerWord * k;
    const int nFirst = std::max(1 - y0, 0), nEnd = std::min(h - 1 - y0, kRowsPerWord);
    if (nEnd <= nFirst)
        return 0;
    const Word upTo = nEnd == kRowsPerWord ? ~Word(0) : (Word(1) << nEnd) - 1;
    return upTo & ~((Word(1) << nFirst) - 1);
}

// One word's rows of the columns x - 1, x and x + 1.
struct CCells {
    Word l, m, r;
};

// The rows next to a word: bit 0 of the up rows is row 64 k - 1, the last of the word before; bit 63
// of the down rows is row 64 k + 64, the first of the word after; 0 past the column's ends.
struct CRowsBeside {
    Word lUp, mUp, rUp, mDown, rDown;
};

// The match predicate: bit j is set where position j holds one of the four patterns. Each needs
// E(x, y) and one of E(x-1, y-1) E(x, y+1) (1), E(x-1, y-1) E(x+1, y-1) (2), E(x, y-1) E(x+1, y+1) (3)
// or E(x-1, y-1) E(x, y-1) (4).
Word MatchesOf(const CCells& c, const CRowsBeside& beside)
{
    // Bit j of each: the cell at row j - 1 (up) or j + 1 (down).
    const Word lUp = c.l << 1 | beside.lUp, mUp = c.m << 1 | beside.mUp, rUp = c.r << 1 | beside.rUp;
    const Word mDown = c.m >> 1 | beside.mDown, rDown = c.r >> 1 | beside.rDown;
    return c.m & ((lUp & (mDown | rUp | mUp)) | (mUp & rDown));
}

// A neighbourhood from three columns' three rows each, and a column's three flips of a rewrite.
constexpr Neighbourhood NeighbourhoodOf(unsigned nLeft, unsigned nMiddle, unsigned nRight)
{
    return nLeft | nMiddle << kRowsAround | nRight << (2 * kRowsAround);
}
constexpr Word FlipsOfColumn(unsigned nFlips, int nColumn)
{
    return (nFlips >> (kRowsAround * nColumn)) & kColumnAround;
}

// The walk of one word of a column pass. Its cells stay in registers while its matches are rewritten;
// a rewrite that reaches into the word before or after changes that word's row in memory.
template <class Outcomes>
class CWordWalk {
public:
    CWordWalk(Word* L, Word* M, Word* R, int k, int nWords, Outcomes& outcomes)
        : m_pL(L), m_pM(M), m_pR(R), m_k(k), m_outcomes(outcomes), m_cells{L[k], M[k], R[k]}
    {
        const bool bBefore = k > 0, bAfter = k + 1 < nWords;
        constexpr int kLast = kRowsPerWord - 1;
        m_beside = {bBefore ? L[k - 1] >> kLast : 0, bBefore ? M[k - 1] >> kLast : 0, bBefore ? R[k - 1] >> kLast : 0,
                    bAfter ? M[k + 1] << kLast : 0, bAfter ? R[k + 1] << kLast : 0};
    }

    // positions: the bits of the word that are positions, a constant for the inner words.
    template <class Positions>
    void Walk(Positions positions)
    {
        // matchesAhead: the positions after the last rewrite that match. A rewrite at j reaches rows
        // up to j + 1, so only j + 1 and j + 2 are tested again; a match beyond them reads its cells
        // from the state before that rewrite (unrewritten), so the walk can go on before the rewrite
        // is done and the chain from one match to the next is halved.
        Word matchesAhead = MatchesOf(m_cells, m_beside) & positions;
        CCells unrewritten = m_cells;
        while (matchesAhead) {
            const int j = std::countr_zero(matchesAhead);
            const Word after = (~Word(0) << j) << 1;
            if (j == 0) [[unlikely]] {
                RewriteFirstRow();
                matchesAhead = MatchesOf(m_cells, m_beside) & positions & after;
                unrewritten = m_cells;
                continue;
            }
            if (j == kRowsPerWord - 1) [[unlikely]] {
                RewriteLastRow();
                break; // no position of the word is left
            }
            const CCells before = m_cells;
            RewriteInside(j, unrewritten);
            unrewritten = before;
            const Word retested = MatchesOf(m_cells, m_beside) & positions & (Word(6) << j);
            matchesAhead &= after << 2;
            if (retested) [[unlikely]] {
                matchesAhead |= retested;
                unrewritten = m_cells;
            }
        }
        m_pL[m_k] = m_cells.l, m_pM[m_k] = m_cells.m, m_pR[m_k] = m_cells.r;
    }

private:
    // Position j (1..62) from the cells as they were before the last rewrite, which it does not reach.
    void RewriteInside(int j, const CCells& unrewritten)
    {
        const int s = j - 1;
        const unsigned nFlips = m_outcomes.Flips(NeighbourhoodOf(unsigned(unrewritten.l >> s & kColumnAround),
                                                                 unsigned(unrewritten.m >> s & kColumnAround),
                                                                 unsigned(unrewritten.r >> s & kColumnAround)));
        m_cells.l ^= FlipsOfColumn(nFlips, 0) << s;
        m_cells.m ^= FlipsOfColumn(nFlips, 1) << s;
        m_cells.r ^= FlipsOfColumn(nFlips, 2) << s;
    }

    // Position 0 reaches the last row of the word before, which only this rewrite can change meanwhile.
    void RewriteFirstRow()
    {
        CRowsBeside& b = m_beside;
        const unsigned nFlips = m_outcomes.Flips(NeighbourhoodOf(unsigned(b.lUp | (m_cells.l & 3u) << 1),
                                                                 unsigned(b.mUp | (m_cells.m & 3u) << 1),
                                                                 unsigned(b.rUp | (m_cells.r & 3u) << 1)));
        b.lUp ^= FlipsOfColumn(nFlips, 0) & 1u, b.mUp ^= FlipsOfColumn(nFlips, 1) & 1u;
        b.rUp ^= FlipsOfColumn(nFlips, 2) & 1u;
        constexpr int kLast = kRowsPerWord - 1;
        constexpr Word kLastRow = Word(1) << kLast;
        m_pL[m_k - 1] = (m_pL[m_k - 1] & ~kLastRow) | b.lUp << kLast;
        m_pM[m_k - 1] = (m_pM[m_k - 1] & ~kLastRow) | b.mUp << kLast;
        m_pR[m_k - 1] = (m_pR[m_k - 1] & ~kLastRow) | b.rUp << kLast;
        m_cells.l ^= FlipsOfColumn(nFlips, 0) >> 1, m_cells.m ^= FlipsOfColumn(nFlips, 1) >> 1;
        m_cells.r ^= FlipsOfColumn(nFlips, 2) >> 1;
    }

    // Position 63 reaches the first row of the word after.
    void RewriteLastRow()
    {
        constexpr int s = kRowsPerWord - 2;
        const int k = m_k + 1;
        const unsigned nFlips = m_outcomes.Flips(NeighbourhoodOf(unsigned(m_cells.l >> s | (m_pL[k] & 1u) << 2),
                                                                 unsigned(m_cells.m >> s | (m_pM[k] & 1u) << 2),
                                                                 unsigned(m_cells.r >> s | (m_pR[k] & 1u) << 2)));
        m_cells.l ^= (FlipsOfColumn(nFlips, 0) & 3u) << s, m_cells.m ^= (FlipsOfColumn(nFlips, 1) & 3u) << s;
        m_cells.r ^= (FlipsOfColumn(nFlips, 2) & 3u) << s;
        m_pL[k] ^= FlipsOfColumn(nFlips, 0) >> 2, m_pM[k] ^= FlipsOfColumn(nFlips, 1) >> 2;
        m_pR[k] ^= FlipsOfColumn(nFlips, 2) >> 2;
    }

    Word* m_pL;
    Word* m_pM;
    Word* m_pR;
    int m_k;
    Outcomes& m_outcomes;
    CCells m_cells;
    CRowsBeside m_beside{};
};

// One column pass, positions y = 1..h-2 in order, on the packed columns x - 1, x and x + 1.
template <class Outcomes>
void MutatePackedColumn(Word* L, Word* M, Word* R, int h, Outcomes& outcomes)
{
    const int nWords = CPackedGrid::WordsFor(h);
    for (int k = 0; k < nWords; ++k) {
        CWordWalk<Outcomes> walk(L, M, R, k, nWords, outcomes);
        const Word positions = PositionsOf(k, h);
        if (positions == ~Word(0))
            walk.Walk(std::integral_constant<Word, ~Word(0)>());
        else
            walk.Walk(positions);
    }
}

} // namespace

class CPackedMutation::CWalk {
public:
    virtual ~CWalk() = default;
    virtual void Mutate(CPackedGrid& grid) = 0;
};

namespace {
template <class Outcomes>
class CWalkWith final : public CPackedMutation::CWalk {
public:
    template <class Source>
    CWalkWith(Source& source, double dMutation) : m_outcomes(source, dMutation)
    {}
    void Mutate(CPackedGrid& grid) override
    {
        for (int x = 1; x <= grid.Width() - 2; ++x)
            MutatePackedColumn(grid.Column(x - 1), grid.Column(x), grid.Column(x + 1), grid.Height(), m_outcomes);
    }

private:
    Outcomes m_outcomes;
};
} // namespace

CPackedMutation::CPackedMutation(CDrawSource& draws, double dMutation)
{
    // The run's own generator is called directly: a virtual call at every match would cost about as
    // much as the rewrite itself.
    if (auto* pRandom = dynamic_cast<CRandomDraws*>(&draws))
        m_pWalk = std::make_unique<CWalkWith<CGeneratorOutcomes>>(pRandom->Generator(), dMutation);
    else
        m_pWalk = std::make_unique<CWalkWith<CSourceOutcomes>>(draws, dMutation);
}

CPackedMutation::~CPackedMutation() = default;

void CPackedMutation::Mutate(CPackedGrid& grid) { m_pWalk->Mutate(grid); }

bool Mutate(CPopulation& population, double dMutation, CDrawSource& draws, const CProgress& progress)
{
    CPackedMutation mutation(draws, dMutation);
    CPackedGrid packed;
    for (Chromosome& c : population) {
        if (progress.IsCancelRequested())
            return false;
        PackGrid(c.grid, packed);
        mutation.Mutate(packed);
        UnpackGrid(packed, c.grid);
    }
    return true;
}
