// Edge maps packed one bit a cell and back, across threads in strips of columns, and crossover's
// exchange on packed maps.
#include "genetic/GeneticPacked.h"
#include "platform/Parallel.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstring>

namespace {
static_assert(std::endian::native == std::endian::little, "cells pack from the low byte up");

using Word = CPackedGrid::Word;
constexpr int kRowsPerWord = CPackedGrid::kRowsPerWord;
// Cells packed from one load: one byte each.
constexpr int kCellsPerLoad = int(sizeof(Word));

// The copy through memcpy lets p have any alignment; a cast to Word* would not.
Word LoadCells(const std::uint8_t* p)
{
    Word v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Eight cells into the low eight bits: with each byte 0 or 1, byte i lands alone on bit 56 + i of the
// product.
Word PackEight(Word cells) { return ((cells & 0x0101010101010101ull) * 0x0102040810204080ull) >> 56; }

// Entry b holds bit i of b as byte i, 0 or 1, the reverse of PackEight: entry 5 (bits 0 and 2) is
// 0x10001.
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
    for (int k = 0, y0 = 0; y0 < h; ++k, y0 += kRowsPerWord) {
        Word word = 0;
        // Only a full word of rows is read eight cells at a time, since such loads would run past
        // the end of a shorter column. With h = 70, word 0 takes rows 0 to 63 and word 1 takes
        // rows 64 to 69 singly, its other bits staying 0.
        if (y0 + kRowsPerWord <= h)
            for (int i = 0; i < kRowsPerWord / kCellsPerLoad; ++i)
                word |= PackEight(LoadCells(cells + y0 + kCellsPerLoad * i)) << (kCellsPerLoad * i);
        else
            for (int y = y0; y < h; ++y)
                word |= Word(cells[y] & 1u) << (y - y0);
        words[k] = word;
    }
}

void UnpackColumn(const Word* words, int h, std::uint8_t* cells)
{
    for (int k = 0, y0 = 0; y0 < h; ++k, y0 += kRowsPerWord) {
        const Word word = words[k];
        // The same split as in packing, here so that no eight-byte store lands beyond row h - 1.
        if (y0 + kRowsPerWord <= h)
            for (int i = 0; i < kRowsPerWord / kCellsPerLoad; ++i)
                std::memcpy(cells + y0 + kCellsPerLoad * i, &kSpread[(word >> (kCellsPerLoad * i)) & 0xFFu],
                            sizeof kSpread[0]);
        else
            for (int y = y0; y < h; ++y)
                cells[y] = std::uint8_t((word >> (y - y0)) & 1u);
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
    // A column has its own words, so strips on different threads never write the same one. The
    // resize has to be done before, as it may move the buffer.
    ParallelForChunks(0, grid.Width(), kColumnsPerChunk, [&](int x0, int x1) {
        for (int x = x0; x < x1; ++x)
            PackColumn(grid.Column(x), grid.Height(), packed.Column(x));
    });
}

void UnpackGrid(const CPackedGrid& packed, CGrid& grid)
{
    // The target is not resized here; the caller brings a grid of the packed size.
    assert(grid.Width() == packed.Width() && grid.Height() == packed.Height());
    ParallelForChunks(0, grid.Width(), kColumnsPerChunk, [&](int x0, int x1) {
        for (int x = x0; x < x1; ++x)
            UnpackColumn(packed.Column(x), grid.Height(), grid.Column(x));
    });
}

void ExchangeRectangle(CPackedGrid& first, CPackedGrid& second, const CCrossoverRect& rect)
{
    // Without this, y1 = y2 = 0 would give yLast = -2, whose division by 64 truncates to 0, and
    // the loop would shift by -1.
    if (rect.y2 - rect.y1 < 2)
        return;
    const int yLast = rect.y2 - 2;
    for (int x = rect.x1; x <= rect.x2 - 2; ++x) {
        Word* a = first.Column(x);
        Word* b = second.Column(x);
        for (int k = rect.y1 / kRowsPerWord; k <= yLast / kRowsPerWord; ++k) {
            const int nFrom = std::max(rect.y1 - kRowsPerWord * k, 0);
            const int nTo = std::min(yLast - kRowsPerWord * k, kRowsPerWord - 1);
            // A shift by 64 is undefined, so a range reaching bit 63 gets its mask separately.
            const Word upTo = nTo == kRowsPerWord - 1 ? ~Word(0) : (Word(1) << (nTo + 1)) - 1;
            // t marks the cells in range that differ, and flipping them in both words swaps them.
            // For y1 = 60 and y2 = 72, yLast is 70: word 0 exchanges bits 60 to 63 and word 1 bits
            // 0 to 6.
            const Word t = (a[k] ^ b[k]) & upTo & ~((Word(1) << nFrom) - 1);
            a[k] ^= t;
            b[k] ^= t;
        }
    }
}
