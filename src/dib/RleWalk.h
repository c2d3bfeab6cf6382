#pragma once
// Walks an RLE8 or RLE4 pixel stream code by code. Rows count from the bottom (row 0 is the last row
// of the picture), as the stream stores them. The walker hands every run to a sink, which only ever
// sees runs that lie inside the image, and it never reads past the stream.
//
// Pixels of a run that reach past the row's end are dropped, as other decoders drop them (some
// writers pad rows of odd width with one more pixel before the end-of-line code); the rest of that
// row is then full. An end-of-line past the last row ends the picture: nothing after it can land in it.
#include <algorithm>
#include <cstddef>
#include <cstdint>

enum class ERleResult {
    Complete,  // an end-of-bitmap code, or the picture ended
    Ended,     // the stream ran out between codes or with one stray byte (the picture as far as it went)
    Overrun,   // a run above the top row, or a delta out of the image
    Truncated, // the stream ends inside a code
};

// The sink's calls (x and row inside the image, x + nCount <= width):
//   Fill(x, row, nCount, a, b)        nCount pixels alternating indices a, b (a == b for RLE8)
//   Literal(x, row, nCount, pIndices) nCount stored indices: bytes (RLE8) or nibbles, high first (RLE4)
struct CRleNullSink {
    void Fill(int, int, int, std::uint8_t, std::uint8_t) {}
    void Literal(int, int, int, const std::uint8_t*) {}
};

// A stream that paints: a complete one, or one that ran out between codes.
inline bool RleStreamUsable(ERleResult eResult)
{
    return eResult == ERleResult::Complete || eResult == ERleResult::Ended;
}

// Reads the stream pStream[0, nCount); *pnConsumed receives the bytes up to and with the end code
// (or up to the code at fault).
template <class TSink>
ERleResult WalkRle(const std::uint8_t* pStream, std::size_t nCount, bool bRle4, int nWidth, int nHeight, TSink& sink,
                   std::size_t* pnConsumed = nullptr)
{
    std::size_t i = 0;
    // Positions stay within [0, width] x [0, height], far from overflow in 64 bits.
    std::int64_t x = 0, row = 0;
    auto result = [&](ERleResult r, std::size_t at) {
        if (pnConsumed)
            *pnConsumed = at;
        return r;
    };
    // The pixels of a run at x that stay inside the row.
    auto inside = [&](unsigned nRun) { return int(std::min<std::int64_t>(nRun, nWidth - x)); };
    while (nCount - i >= 2) {
        const std::size_t code = i;
        const unsigned first = pStream[i], second = pStream[i + 1];
        i += 2;
        if (first > 0) {
            if (row >= nHeight)
                return result(ERleResult::Overrun, code);
            if (const int n = inside(first); n > 0) {
                if (bRle4)
                    sink.Fill(int(x), int(row), n, std::uint8_t(second >> 4), std::uint8_t(second & 15));
                else
                    sink.Fill(int(x), int(row), n, std::uint8_t(second), std::uint8_t(second));
            }
            x = std::min<std::int64_t>(x + first, nWidth);
        } else if (second == 0) {
            x = 0;
            if (++row > nHeight)
                return result(ERleResult::Complete, i);
        } else if (second == 1) {
            return result(ERleResult::Complete, i);
        } else if (second == 2) {
            if (nCount - i < 2)
                return result(ERleResult::Truncated, code);
            x += pStream[i];
            row += pStream[i + 1];
            i += 2;
            if (x > nWidth || row > nHeight)
                return result(ERleResult::Overrun, code);
        } else {
            const std::size_t bytes = bRle4 ? (second + 1) / 2 : second;
            if (nCount - i < bytes)
                return result(ERleResult::Truncated, code);
            if (row >= nHeight)
                return result(ERleResult::Overrun, code);
            if (const int n = inside(second); n > 0)
                sink.Literal(int(x), int(row), n, pStream + i);
            x = std::min<std::int64_t>(x + second, nWidth);
            // Literal runs are padded to a 16-bit boundary; a missing pad at the very end is harmless.
            i += bytes + (bytes & 1);
            if (i > nCount)
                i = nCount;
        }
    }
    return result(ERleResult::Ended, i);
}
