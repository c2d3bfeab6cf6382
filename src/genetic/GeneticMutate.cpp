// The mutation on edge maps packed one bit a cell. Its rewrites feed the positions after them and
// each takes the next draw, so the walk itself stays serial; packing and unpacking run across threads.
#include "genetic/GeneticPacked.h"
#include "platform/Parallel.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstring>
#include <type_traits>
#include <vector>

namespace {
static_assert(std::endian::native == std::endian::little, "cells pack from the low byte up");

// Bit j of word k of a packed column is row 64 k + j; the rows from h on are 0.
using Word = CPackedGrid::Word;

int WordsFor(int h) { return (h + 63) / 64; }

Word Load8(const std::uint8_t* p)
{
    Word v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Eight cells into the low eight bits: with each byte 0 or 1, byte i lands alone on bit 56 + i of the
// product.
Word PackEight(Word cells) { return ((cells & 0x0101010101010101ull) * 0x0102040810204080ull) >> 56; }

constexpr std::array<Word, 256> MakeSpread()
{
    std::array<Word, 256> spread{};
    for (unsigned bits = 0; bits < 256; ++bits)
        for (unsigned i = 0; i < 8; ++i)
            spread[bits] |= Word((bits >> i) & 1u) << (8 * i);
    return spread;
}
constexpr std::array<Word, 256> kSpread = MakeSpread();

void PackColumn(const std::uint8_t* cells, int h, Word* words)
{
    for (int k = 0, y0 = 0; y0 < h; ++k, y0 += 64) {
        Word word = 0;
        if (y0 + 64 <= h)
            for (int i = 0; i < 8; ++i)
                word |= PackEight(Load8(cells + y0 + 8 * i)) << (8 * i);
        else
            for (int y = y0; y < h; ++y)
                word |= Word(cells[y] & 1u) << (y - y0);
        words[k] = word;
    }
}

void UnpackColumn(const Word* words, int h, std::uint8_t* cells)
{
    for (int k = 0, y0 = 0; y0 < h; ++k, y0 += 64) {
        const Word word = words[k];
        if (y0 + 64 <= h)
            for (int i = 0; i < 8; ++i)
                std::memcpy(cells + y0 + 8 * i, &kSpread[(word >> (8 * i)) & 0xFFu], 8);
        else
            for (int y = y0; y < h; ++y)
                cells[y] = std::uint8_t((word >> (y - y0)) & 1u);
    }
}

// A position's neighbourhood as nine bits: bits 0 to 2 are L at rows y - 1, y and y + 1, bits 3 to 5
// M, bits 6 to 8 R. A rewrite is the nine bits it flips.
using Neighbourhood = unsigned;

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
        for (int nClass = 0; nClass < 4; ++nClass) {
            // Any k of the class gives its outcomes; a class with no k is never looked up.
            const int k = nClass == 0 ? 0 : m_nBounds[std::size_t(nClass - 1)];
            const int nOutcome13 = int(k >= nMutation), nOutcome4 = int(k >= n03) + int(k >= n06);
            for (Neighbourhood n = 0; n < 512; ++n)
                m_flips[std::size_t(nClass) << 9 | n] =
                    std::uint16_t(FlipsOf(n, PatternOf(n) < 3 ? nOutcome13 : nOutcome4));
        }
    }
    ~CGeneratorOutcomes() { m_random = m_local; }
    CGeneratorOutcomes(const CGeneratorOutcomes&) = delete;
    CGeneratorOutcomes& operator=(const CGeneratorOutcomes&) = delete;

    unsigned Flips(Neighbourhood n)
    {
        const int k = m_local.rand();
        return m_flips[unsigned(m_classes[std::size_t(k)]) << 9 | n];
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

    CRandom& m_random;
    CRandom m_local;
    std::array<int, 3> m_nBounds{};
    std::array<std::uint16_t, 4 * 512> m_flips{};
    // The class of each k: one load on every match instead of three comparisons.
    std::array<std::uint8_t, CRandom::kRandMax + 1> m_classes{};
};

// The bits of word k that are positions 1..h-2.
Word PositionsOf(int k, int h)
{
    const int y0 = 64 * k;
    const int nFirst = std::max(1 - y0, 0), nEnd = std::min(h - 1 - y0, 64);
    if (nEnd <= nFirst)
        return 0;
    const Word upTo = nEnd == 64 ? ~Word(0) : (Word(1) << nEnd) - 1;
    return upTo & ~((Word(1) << nFirst) - 1);
}

// One column pass, positions y = 1..h-2 in order, on the packed columns x - 1, x and x + 1. A word's
// cells stay in registers while its matches are rewritten; a rewrite that reaches into the word
// before or after changes that word's row in memory.
template <class Outcomes>
void MutatePackedColumn(Word* L, Word* M, Word* R, int h, Outcomes& outcomes)
{
    const int nWords = WordsFor(h);
    // positions: the bits of word k that are positions, a constant for the inner words.
    const auto walkWord = [&](int k, auto positions) {
        Word l = L[k], m = M[k], r = R[k];
        Word lUp = 0, mUp = 0, rUp = 0, mDown = 0, rDown = 0;
        const auto neighbours = [&] {
            lUp = k > 0 ? L[k - 1] >> 63 : 0, mUp = k > 0 ? M[k - 1] >> 63 : 0, rUp = k > 0 ? R[k - 1] >> 63 : 0;
            mDown = k + 1 < nWords ? M[k + 1] << 63 : 0, rDown = k + 1 < nWords ? R[k + 1] << 63 : 0;
        };
        neighbours();
        // Bit j: the cell at row j - 1 (up) or j + 1 (down).
        const auto matches = [&] {
            const Word ul = l << 1 | lUp, um = m << 1 | mUp, ur = r << 1 | rUp, dm = m >> 1 | mDown,
                       dr = r >> 1 | rDown;
            return m & ((ul & (dm | ur | um)) | (um & dr));
        };
        // todo: the positions after the last rewrite that match. A rewrite at j reaches rows up to j + 1,
        // so only j + 1 and j + 2 are tested again, and a match beyond them reads its cells from the
        // state before that rewrite (lr, mr, rr): the walk can go on before the rewrite is done, and
        // the chain from one match to the next is halved.
        Word todo = matches() & positions;
        Word lr = l, mr = m, rr = r;
        while (todo) {
            const int j = std::countr_zero(todo);
            const Word above = (~Word(0) << j) << 1;
            // A position at either end of the word reaches one row of the word before or after, which
            // only this rewrite can change meanwhile.
            if (j == 0) [[unlikely]] {
                const unsigned nFlips = outcomes.Flips(unsigned(lUp | (l & 3u) << 1) |
                                                       unsigned(mUp | (m & 3u) << 1) << 3 |
                                                       unsigned(rUp | (r & 3u) << 1) << 6);
                lUp ^= nFlips & 1u, mUp ^= (nFlips >> 3) & 1u, rUp ^= (nFlips >> 6) & 1u;
                L[k - 1] = (L[k - 1] & ~(Word(1) << 63)) | lUp << 63;
                M[k - 1] = (M[k - 1] & ~(Word(1) << 63)) | mUp << 63;
                R[k - 1] = (R[k - 1] & ~(Word(1) << 63)) | rUp << 63;
                l ^= Word((nFlips >> 1) & 3u), m ^= Word((nFlips >> 4) & 3u), r ^= Word((nFlips >> 7) & 3u);
                todo = matches() & positions & above;
                lr = l, mr = m, rr = r;
                continue;
            }
            if (j == 63) [[unlikely]] {
                const unsigned nFlips = outcomes.Flips(unsigned(l >> 62 | (L[k + 1] & 1u) << 2) |
                                                       unsigned(m >> 62 | (M[k + 1] & 1u) << 2) << 3 |
                                                       unsigned(r >> 62 | (R[k + 1] & 1u) << 2) << 6);
                l ^= Word(nFlips & 3u) << 62, m ^= Word((nFlips >> 3) & 3u) << 62, r ^= Word((nFlips >> 6) & 3u) << 62;
                L[k + 1] ^= (nFlips >> 2) & 1u, M[k + 1] ^= (nFlips >> 5) & 1u, R[k + 1] ^= (nFlips >> 8) & 1u;
                // No position of the word is left.
                break;
            }
            const int s = j - 1;
            const unsigned nFlips =
                outcomes.Flips(unsigned(lr >> s & 7u) | unsigned(mr >> s & 7u) << 3 | unsigned(rr >> s & 7u) << 6);
            lr = l, mr = m, rr = r;
            l ^= Word(nFlips & 7u) << s;
            m ^= Word((nFlips >> 3) & 7u) << s;
            r ^= Word(nFlips >> 6) << s;
            // Rows j + 1 and j + 2 (j >= 1) have the rows above them in the word.
            const Word dm = m >> 1 | mDown, dr = r >> 1 | rDown, um = m << 1;
            const Word near = m & ((l << 1 & (dm | r << 1 | um)) | (um & dr)) & positions & (Word(6) << j);
            todo &= above << 2;
            if (near) [[unlikely]] {
                todo |= near;
                lr = l, mr = m, rr = r;
            }
        }
        L[k] = l, M[k] = m, R[k] = r;
    };
    for (int k = 0; k < nWords; ++k) {
        const Word positions = PositionsOf(k, h);
        if (positions == ~Word(0))
            walkWord(k, std::integral_constant<Word, ~Word(0)>());
        else
            walkWord(k, positions);
    }
}

// Strips of columns packed or unpacked on one thread.
constexpr int kColumnsPerChunk = 64;
} // namespace

void CPackedGrid::Resize(int nWidth, int nHeight)
{
    m_nWidth = std::max(nWidth, 0);
    m_nHeight = std::max(nHeight, 0);
    m_nWords = WordsFor(m_nHeight);
    m_words.resize(std::size_t(m_nWidth) * std::size_t(m_nWords));
}

void PackGrid(const CGrid& grid, CPackedGrid& packed)
{
    packed.Resize(grid.Width(), grid.Height());
    ParallelForChunks(0, grid.Width(), kColumnsPerChunk, [&](int x0, int x1) {
        for (int x = x0; x < x1; ++x)
            PackColumn(grid.Column(x), grid.Height(), packed.Column(x));
    });
}

void UnpackGrid(const CPackedGrid& packed, CGrid& grid)
{
    assert(grid.Width() == packed.Width() && grid.Height() == packed.Height());
    ParallelForChunks(0, grid.Width(), kColumnsPerChunk, [&](int x0, int x1) {
        for (int x = x0; x < x1; ++x)
            UnpackColumn(packed.Column(x), grid.Height(), grid.Column(x));
    });
}

void ExchangeRectangle(CPackedGrid& first, CPackedGrid& second, const CCrossoverRect& rect)
{
    if (rect.y2 - rect.y1 < 2)
        return;
    const int yLast = rect.y2 - 2;
    for (int x = rect.x1; x <= rect.x2 - 2; ++x) {
        Word* a = first.Column(x);
        Word* b = second.Column(x);
        for (int k = rect.y1 >> 6; k <= yLast >> 6; ++k) {
            const int nFrom = std::max(rect.y1 - 64 * k, 0), nTo = std::min(yLast - 64 * k, 63);
            const Word upTo = nTo == 63 ? ~Word(0) : (Word(1) << (nTo + 1)) - 1;
            const Word t = (a[k] ^ b[k]) & upTo & ~((Word(1) << nFrom) - 1);
            a[k] ^= t;
            b[k] ^= t;
        }
    }
}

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
    {
    }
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
