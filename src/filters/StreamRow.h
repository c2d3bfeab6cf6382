#pragma once
// Writing a finished row of a large result: stores that bypass the cache, so that the row is not
// first read from memory only to be overwritten, and does not push the working rows out of cache.
#include "platform/Colour.h"

#include <cstddef>

// Asks for the n colours from `row` on to be brought into cache while the current row is worked on.
inline void PrefetchRow(const COLORREF* row, int n)
{
    for (int i = 0; i < n; i += 64 / int(sizeof(COLORREF)))
        __builtin_prefetch(row + i);
}

// Whether a result of w x h pixels is written with StoreRow's streaming stores: only when it is
// far larger than the caches, where each line would otherwise be read before it is written.
inline bool StreamsResult(int w, int h)
{
    return std::size_t(w) * std::size_t(h) * sizeof(COLORREF) >= (std::size_t(16) << 20);
}

// to[0..n-1] = from[0..n-1]; with streaming stores when bStream, which other threads may see only
// after EndStoreRows.
void StoreRow(const COLORREF* from, COLORREF* to, int n, bool bStream);

// Orders the streaming stores made so far before any later store (such as the one that tells the
// calling loop a band is done); call before a band's work returns.
void EndStoreRows(bool bStream);
