#include "filters/StreamRow.h"

#include "filters/FilterClones.h"

#include <algorithm>
#include <cstdint>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace {
#ifdef CORVALA_FILTER_AVX512
// A whole cache line per streaming store, where the CPU has AVX-512.
CORVALA_AVX512_TARGET void StreamRowAvx512(const COLORREF* from, COLORREF* to, int n)
{
    int i = 0;
    for (; i < n && (reinterpret_cast<std::uintptr_t>(to + i) & 63u) != 0; ++i)
        to[i] = from[i];
    for (; i + 16 <= n; i += 16)
        _mm512_stream_si512(reinterpret_cast<__m512i*>(to + i), _mm512_loadu_si512(from + i));
    for (; i < n; ++i)
        to[i] = from[i];
}

#endif
} // namespace

void StoreRow(const COLORREF* from, COLORREF* to, int n, bool bStream)
{
#ifdef CORVALA_FILTER_AVX512
    if (bStream && HasAvx512())
        return StreamRowAvx512(from, to, n);
#endif
#if defined(__SSE2__)
    if (bStream) {
        // Ordinary stores up to the first 16-byte boundary and after the last; streaming between.
        int i = 0;
        for (; i < n && (reinterpret_cast<std::uintptr_t>(to + i) & 15u) != 0; ++i)
            to[i] = from[i];
        for (; i + 4 <= n; i += 4)
            _mm_stream_si128(reinterpret_cast<__m128i*>(to + i),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i)));
        for (; i < n; ++i)
            to[i] = from[i];
        return;
    }
#endif
    (void)bStream;
    std::copy(from, from + n, to);
}

void EndStoreRows(bool bStream)
{
#if defined(__SSE2__)
    // Streaming stores are weakly ordered.
    if (bStream)
        _mm_sfence();
#endif
    (void)bStream;
}
