#include "filters/GatherSelect.h"

#include "filters/FilterClones.h"

#include <algorithm>
#include <cstdint>

#ifdef CORVALA_FILTER_AVX512
#include <immintrin.h>
#endif

CORVALA_FILTER_CLONES
void SortColumns(const std::uint8_t* a, const std::uint8_t* b, const std::uint8_t* c, std::uint8_t* __restrict lo,
                 std::uint8_t* __restrict mid, std::uint8_t* __restrict hi, int n)
{
    for (int j = 0; j < n; ++j) {
        std::uint8_t p0 = a[j], p1 = b[j], p2 = c[j];
        SortPair(p1, p2), SortPair(p0, p1), SortPair(p1, p2);
        lo[j] = p0, mid[j] = p1, hi[j] = p2;
    }
}

CORVALA_KERNEL_CLONES
void SelectNeighboursPortable(const std::uint8_t* code, const COLORREF* ra, const COLORREF* rb, const COLORREF* rc,
                              COLORREF* out, int n)
{
    for (int i = 0; i < n; ++i) {
        // All nine are loaded and the pick is made by selects: a lookup would not vectorise.
        const COLORREF a0 = ra[i], b0 = rb[i], c0 = rc[i];
        const COLORREF a1 = ra[i + 1], b1 = rb[i + 1], c1 = rc[i + 1];
        const COLORREF a2 = ra[i + 2], b2 = rb[i + 2], c2 = rc[i + 2];
        const COLORREF k = code[i], row = k & 3u;
        const COLORREF left = row == 0 ? a0 : row == 1 ? b0 : c0;
        const COLORREF middle = row == 0 ? a1 : row == 1 ? b1 : c1;
        const COLORREF right = row == 0 ? a2 : row == 1 ? b2 : c2;
        out[i] = (k < 4 ? left : k < 8 ? middle : right) & 0x00FFFFFFu;
    }
}

namespace {
#ifdef CORVALA_FILTER_AVX512
// The first nCount of 16 lanes (none when nCount <= 0).
inline __mmask16 FirstLanes(int nCount)
{
    return __mmask16(nCount >= 16 ? 0xFFFFu : nCount <= 0 ? 0u : (1u << nCount) - 1u);
}

// Sixteen pixels at a time: in each row, one two-register permute moves column i + column-code
// into lane i; two masked moves then pick the row. Loads past the row's n + 2 colours are masked
// off (lowMask, highMask), as are codes past the pixels wanted (codeMask).
[[gnu::always_inline]] CORVALA_AVX512_TARGET inline __m512i SelectSixteen(const std::uint8_t* code, const COLORREF* ra,
                                                                          const COLORREF* rb, const COLORREF* rc,
                                                                          __mmask16 codeMask, __mmask16 lowMask,
                                                                          __mmask16 highMask)
{
    const __m512i lanes = _mm512_set_epi32(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
    const __m512i k = _mm512_maskz_cvtepu8_epi32(0xFFFF, _mm_maskz_loadu_epi8(codeMask, code));
    const __m512i index = _mm512_add_epi32(lanes, _mm512_maskz_srli_epi32(0xFFFF, k, 2));
    const __m512i row = _mm512_and_si512(k, _mm512_set1_epi32(3));
    const __m512i fromA = _mm512_permutex2var_epi32(_mm512_maskz_loadu_epi32(lowMask, ra), index,
                                                    _mm512_maskz_loadu_epi32(highMask, ra + 16));
    const __m512i fromB = _mm512_permutex2var_epi32(_mm512_maskz_loadu_epi32(lowMask, rb), index,
                                                    _mm512_maskz_loadu_epi32(highMask, rb + 16));
    const __m512i fromC = _mm512_permutex2var_epi32(_mm512_maskz_loadu_epi32(lowMask, rc), index,
                                                    _mm512_maskz_loadu_epi32(highMask, rc + 16));
    __m512i chosen = _mm512_mask_mov_epi32(fromA, _mm512_cmpeq_epi32_mask(row, _mm512_set1_epi32(1)), fromB);
    chosen = _mm512_mask_mov_epi32(chosen, _mm512_cmpeq_epi32_mask(row, _mm512_set1_epi32(2)), fromC);
    return _mm512_and_si512(chosen, _mm512_set1_epi32(0x00FFFFFF));
}

// With bStream, the blocks between the first and the last 64-byte boundary of `out` are written
// with streaming stores, a whole line each.
template <bool bStream>
CORVALA_AVX512_TARGET void SelectNeighboursAvx512(const std::uint8_t* code, const COLORREF* ra, const COLORREF* rb,
                                                  const COLORREF* rc, COLORREF* out, int n)
{
    int i = 0;
    if constexpr (bStream) {
        const int nHead = std::min(n, int((64 - (reinterpret_cast<std::uintptr_t>(out) & 63u)) & 63u) / 4);
        if (nHead > 0)
            _mm512_mask_storeu_epi32(
                out, FirstLanes(nHead),
                SelectSixteen(code, ra, rb, rc, FirstLanes(nHead), FirstLanes(n + 2), FirstLanes(n + 2 - 16)));
        i = nHead;
    }
    // Whole blocks while both loads of each row stay inside its n + 2 colours; each block's upper
    // sixteen colours are the next block's lower ones, so every colour is loaded once.
    if (i + 32 <= n + 2) {
        const __m512i lanes = _mm512_set_epi32(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
        __m512i a0 = _mm512_loadu_si512(ra + i), b0 = _mm512_loadu_si512(rb + i), c0 = _mm512_loadu_si512(rc + i);
        for (; i + 32 <= n + 2; i += 16) {
            const __m512i a1 = _mm512_loadu_si512(ra + i + 16), b1 = _mm512_loadu_si512(rb + i + 16),
                          c1 = _mm512_loadu_si512(rc + i + 16);
            // The zero-masked forms: the plain ones draw a false uninitialised-use warning from GCC 12.
            const __m512i k =
                _mm512_maskz_cvtepu8_epi32(0xFFFF, _mm_loadu_si128(reinterpret_cast<const __m128i*>(code + i)));
            const __m512i index = _mm512_add_epi32(lanes, _mm512_maskz_srli_epi32(0xFFFF, k, 2));
            // Rows are 0, 1, 2: bit 0 names row 1, bit 1 row 2.
            __m512i chosen = _mm512_permutex2var_epi32(a0, index, a1);
            chosen = _mm512_mask_mov_epi32(chosen, _mm512_test_epi32_mask(k, _mm512_set1_epi32(1)),
                                           _mm512_permutex2var_epi32(b0, index, b1));
            chosen = _mm512_mask_mov_epi32(chosen, _mm512_test_epi32_mask(k, _mm512_set1_epi32(2)),
                                           _mm512_permutex2var_epi32(c0, index, c1));
            chosen = _mm512_and_si512(chosen, _mm512_set1_epi32(0x00FFFFFF));
            if constexpr (bStream)
                _mm512_stream_si512(reinterpret_cast<__m512i*>(out + i), chosen);
            else
                _mm512_storeu_si512(out + i, chosen);
            a0 = a1, b0 = b1, c0 = c1;
        }
    }
    for (; i < n; i += 16) {
        const __mmask16 outMask = FirstLanes(n - i);
        _mm512_mask_storeu_epi32(out + i, outMask,
                                 SelectSixteen(code + i, ra + i, rb + i, rc + i, outMask, FirstLanes(n + 2 - i),
                                               FirstLanes(n + 2 - i - 16)));
    }
}

#endif
} // namespace

void SelectNeighbours(const std::uint8_t* code, const COLORREF* ra, const COLORREF* rb, const COLORREF* rc,
                      COLORREF* out, int n, bool bStream)
{
#ifdef CORVALA_FILTER_AVX512
    if (HasAvx512())
        return bStream ? SelectNeighboursAvx512<true>(code, ra, rb, rc, out, n)
                       : SelectNeighboursAvx512<false>(code, ra, rb, rc, out, n);
#endif
    if (!bStream)
        return SelectNeighboursPortable(code, ra, rb, rc, out, n);
    // Chosen into a buffer that stays in cache, then streamed out.
    constexpr int kPiece = 1024;
    COLORREF chosen[kPiece];
    for (int i = 0; i < n; i += kPiece) {
        const int m = std::min(kPiece, n - i);
        SelectNeighboursPortable(code + i, ra + i, rb + i, rc + i, chosen, m);
        StoreRow(chosen, out + i, m, true);
    }
}
