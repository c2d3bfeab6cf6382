#pragma once
// Edge maps packed one bit a cell, on which the mutation walks: a word holds 64 rows of a column.
#include "genetic/GeneticEngine.h"

#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

class CPackedGrid {
public:
    using Word = std::uint64_t;
    static constexpr int kRowsPerWord = int(sizeof(Word) * CHAR_BIT);
    static constexpr int WordsFor(int nHeight) { return (nHeight + kRowsPerWord - 1) / kRowsPerWord; }

    // Sizes the grid for w x h cells (keeping its buffer where it is large enough).
    void Resize(int nWidth, int nHeight);
    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    int WordsPerColumn() const { return m_nWords; }
    // Bit j of word k is row 64 k + j; the bits from row h on are 0.
    Word* Column(int x) { return m_words.data() + std::size_t(x) * std::size_t(m_nWords); }
    const Word* Column(int x) const { return m_words.data() + std::size_t(x) * std::size_t(m_nWords); }

private:
    int m_nWidth = 0, m_nHeight = 0, m_nWords = 0;
    std::vector<Word, CUninitialisedAllocator<Word>> m_words;
};

// Both across threads, in strips of columns.
void PackGrid(const CGrid& grid, CPackedGrid& packed);
void UnpackGrid(const CPackedGrid& packed, CGrid& grid);
// Crossover's exchange of [x1, x2-2] x [y1, y2-2] between two packed grids of the same size.
void ExchangeRectangle(CPackedGrid& first, CPackedGrid& second, const CCrossoverRect& rect);

// The mutation of packed grids one after another, drawing from `draws` in the algorithm's order: the
// same rewrites and draws as Mutate on the unpacked grids.
class CPackedMutation {
public:
    CPackedMutation(CDrawSource& draws, double dMutation);
    ~CPackedMutation();
    CPackedMutation(const CPackedMutation&) = delete;
    CPackedMutation& operator=(const CPackedMutation&) = delete;

    void Mutate(CPackedGrid& grid);

    class CWalk;

private:
    std::unique_ptr<CWalk> m_pWalk;
};
