#pragma once
// Walks an RLE8 or RLE4 pixel stream code by code. Rows count from the bottom (row 0 is the last row
// of the picture), as the stream stores them. The walker hands every run to a sink, which only ever
// sees runs that lie inside the image, and it never reads past the stream.
#include <cstddef>
#include <cstdint>

enum class ERleResult {
    Complete,   // an end-of-bitmap code, or the stream ran out between codes
    Overrun,    // a run or a delta would leave the image
    Truncated,  // the stream ends inside a code
};

// The sink's calls (x and row inside the image, x + nCount <= width):
//   Fill(x, row, nCount, a, b)        nCount pixels alternating indices a, b (a == b for RLE8)
//   Literal(x, row, nCount, pIndices) nCount stored indices: bytes (RLE8) or nibbles, high first (RLE4)
struct CRleNullSink {
    void Fill(int, int, int, std::uint8_t, std::uint8_t) {}
    void Literal(int, int, int, const std::uint8_t*) {}
};

// Reads the stream pStream[0, nCount); *pnConsumed receives the bytes up to and with the end code.
template <class TSink>
ERleResult WalkRle(const std::uint8_t* pStream, std::size_t nCount, bool bRle4, int nWidth, int nHeight, TSink& sink,
                   std::size_t* pnConsumed = nullptr)
{
    std::size_t i = 0;
    // Positions stay within [0, width] x [0, height + codes], far from overflow in 64 bits.
    std::int64_t x = 0, row = 0;
    auto result = [&](ERleResult r) {
        if (pnConsumed)
            *pnConsumed = i;
        return r;
    };
    while (nCount - i >= 2) {
        const unsigned first = pStream[i], second = pStream[i + 1];
        i += 2;
        if (first > 0) {
            if (row >= nHeight || x + first > nWidth)
                return result(ERleResult::Overrun);
            if (bRle4)
                sink.Fill(int(x), int(row), int(first), std::uint8_t(second >> 4), std::uint8_t(second & 15));
            else
                sink.Fill(int(x), int(row), int(first), std::uint8_t(second), std::uint8_t(second));
            x += first;
        } else if (second == 0) {
            x = 0;
            ++row;
        } else if (second == 1) {
            return result(ERleResult::Complete);
        } else if (second == 2) {
            if (nCount - i < 2)
                return result(ERleResult::Truncated);
            x += pStream[i];
            row += pStream[i + 1];
            i += 2;
            if (x > nWidth || row > nHeight)
                return result(ERleResult::Overrun);
        } else {
            const std::size_t bytes = bRle4 ? (second + 1) / 2 : second;
            if (nCount - i < bytes)
                return result(ERleResult::Truncated);
            if (row >= nHeight || x + second > nWidth)
                return result(ERleResult::Overrun);
            sink.Literal(int(x), int(row), int(second), pStream + i);
            x += second;
            // Literal runs are padded to a 16-bit boundary; a missing pad at the very end is harmless.
            i += bytes + (bytes & 1);
            if (i > nCount)
                i = nCount;
        }
    }
    return result(ERleResult::Complete);
}
