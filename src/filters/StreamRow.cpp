#include "filters/StreamRow.h"

#include <algorithm>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

void StoreRow(const COLORREF* from, COLORREF* to, int n, bool bStream)
{
#if defined(__SSE2__)
    if (bStream) {
        // Ordinary stores up to the first 16-byte boundary and after the last; streaming between.
        int i = 0;
        for (; i < n && (reinterpret_cast<std::uintptr_t>(to + i) & 15u) != 0; ++i)
            to[i] = from[i];
        for (; i + 4 <= n; i += 4)
            _mm_stream_si128(reinterpret_cast<__m128i*>(to + i), _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i)));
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
