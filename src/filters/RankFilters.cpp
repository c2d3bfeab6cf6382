#include "filters/RankFilters.h"

#include "filters/FilterClones.h"
#include "filters/GatherSelect.h"
#include "platform/PlainCode.h"

#include <cstdint>

#ifdef CORVALA_FILTER_AVX512
#include <immintrin.h>
#endif

namespace {
using std::uint8_t;

// The pick rule (RankFilters.h), written as selects from the back so that it vectorises across
// pixels; returns the code of the named neighbour.
template <class Value>
inline uint8_t PickRankedNeighbour(const Value (&ranked)[9], const Value (&gathered)[9])
{
    uint8_t code = NeighbourCode(8);
    for (int k = 8; k >= 1; --k)
        code = ranked[k] == gathered[k] ? NeighbourCode(k - 1) : code;
    return ranked[0] == gathered[0] ? NeighbourCode(4) : code;
}

// a, b, c: the ranked channel of rows y-1, y, y+1 from column x-1 of the first output pixel; lo, mid,
// hi: its columns sorted (SortColumns); code[i] receives the neighbour the pick rule names.
template <bool bDescending>
[[gnu::always_inline]] inline void RankCodesBody(const uint8_t* a, const uint8_t* b, const uint8_t* c,
                                                 const uint8_t* lo, const uint8_t* mid, const uint8_t* hi,
                                                 uint8_t* code, int n)
{
    for (int i = 0; i < n; ++i) {
        const uint8_t gathered[9] = {a[i], b[i], c[i], a[i + 1], b[i + 1], c[i + 1], a[i + 2], b[i + 2], c[i + 2]};
        uint8_t sorted[9] = {lo[i], mid[i], hi[i], lo[i + 1], mid[i + 1], hi[i + 1], lo[i + 2], mid[i + 2], hi[i + 2]};
        SortNineWithSortedColumns(sorted);
        uint8_t ranked[9];
        for (int k = 0; k < 9; ++k)
            ranked[k] = sorted[bDescending ? 8 - k : k];
        code[i] = PickRankedNeighbour(ranked, gathered);
    }
}

CORVALA_FILTER_CLONES
void RankCodesAscendingFromColumns(const uint8_t* a, const uint8_t* b, const uint8_t* c, const uint8_t* lo,
                                   const uint8_t* mid, const uint8_t* hi, uint8_t* code, int n)
{
    RankCodesBody<false>(a, b, c, lo, mid, hi, code, n);
}

CORVALA_FILTER_CLONES
void RankCodesDescendingFromColumns(const uint8_t* a, const uint8_t* b, const uint8_t* c, const uint8_t* lo,
                                    const uint8_t* mid, const uint8_t* hi, uint8_t* code, int n)
{
    RankCodesBody<true>(a, b, c, lo, mid, hi, code, n);
}

#ifdef CORVALA_FILTER_AVX512
// One exchange on 64 byte lanes: the smaller into x.
CORVALA_AVX512_TARGET inline void ExchangeBytes(__m512i& x, __m512i& y)
{
    const __m512i smaller = _mm512_min_epu8(x, y);
    y = _mm512_max_epu8(x, y);
    x = smaller;
}

// RankCodesBody by hand, 64 pixels a step (n is a whole number of kCodeBlock), with the columns
// sorted here as SortColumns sorts them: the compiler's version of the exchanges and selects takes
// half as many instructions again, and the column sorts cost less redone in registers for each of
// the three columns than stored and loaded back.
template <bool bDescending>
CORVALA_AVX512_TARGET void RankCodesAvx512(const uint8_t* a, const uint8_t* b, const uint8_t* c, uint8_t* code, int n)
{
    static_assert(kCodeBlock % 64 == 0);
    const uint8_t* const rows[3] = {a, b, c};
    for (int i = 0; i < n; i += 64) {
        __m512i gathered[9], sorted[9];
        for (int nColumn = 0; nColumn < 3; ++nColumn) {
            for (int nRow = 0; nRow < 3; ++nRow)
                sorted[3 * nColumn + nRow] = gathered[3 * nColumn + nRow] =
                    _mm512_loadu_si512(rows[nRow] + i + nColumn);
            __m512i* column = sorted + 3 * nColumn;
            ExchangeBytes(column[1], column[2]), ExchangeBytes(column[0], column[1]),
                ExchangeBytes(column[1], column[2]);
        }
#pragma GCC unroll 16
        for (const auto& pair : kMergeSortedColumns)
            ExchangeBytes(sorted[pair[0]], sorted[pair[1]]);
        // The pick rule from the back, as PickRankedNeighbour.
        const auto ranked = [&](int k) -> const __m512i& { return sorted[bDescending ? 8 - k : k]; };
        __m512i chosen = _mm512_set1_epi8(char(NeighbourCode(8)));
        for (int k = 8; k >= 1; --k)
            chosen = _mm512_mask_mov_epi8(chosen, _mm512_cmpeq_epi8_mask(ranked(k), gathered[k]),
                                          _mm512_set1_epi8(char(NeighbourCode(k - 1))));
        chosen = _mm512_mask_mov_epi8(chosen, _mm512_cmpeq_epi8_mask(ranked(0), gathered[0]),
                                      _mm512_set1_epi8(char(NeighbourCode(4))));
        _mm512_storeu_si512(code + i, chosen);
    }
}
#endif

template <bool bDescending>
void RankCodes(const uint8_t* a, const uint8_t* b, const uint8_t* c, uint8_t* code, int n)
{
#ifdef CORVALA_FILTER_AVX512
    if (HasAvx512())
        return RankCodesAvx512<bDescending>(a, b, c, code, n);
#endif
    uint8_t lo[kStripWidth + kCodeBlock + 2], mid[kStripWidth + kCodeBlock + 2], hi[kStripWidth + kCodeBlock + 2];
    SortColumns(a, b, c, lo, mid, hi, n + 2);
    (bDescending ? RankCodesDescendingFromColumns : RankCodesAscendingFromColumns)(a, b, c, lo, mid, hi, code, n);
}

CORVALA_FILTER_CLONES
void ChannelRow(const COLORREF* in, uint8_t* out, int n, unsigned nShift)
{
    for (int i = 0; i < n; ++i)
        out[i] = uint8_t(in[i] >> nShift);
}
} // namespace

bool LowPassFilter(const CRaster& source, CRaster& result, CProgress& progress)
{
    if (UsePlainCode())
        return LowPassFilterPlain(source, result, progress);
    const auto blue = [](const COLORREF* in, uint8_t* out, int n) { ChannelRow(in, out, n, 16); };
    return SelectionFilter(source, result, progress, blue, RankCodes<false>);
}

bool HighPassFilter(const CRaster& source, CRaster& result, CProgress& progress)
{
    if (UsePlainCode())
        return HighPassFilterPlain(source, result, progress);
    const auto red = [](const COLORREF* in, uint8_t* out, int n) { ChannelRow(in, out, n, 0); };
    return SelectionFilter(source, result, progress, red, RankCodes<true>);
}
