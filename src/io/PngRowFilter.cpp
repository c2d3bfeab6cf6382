/*
 * Tries the five PNG filters on a row and leaves the cheapest result in the caller's buffer.
 * FilterPngRow runs ApplyFilter once per filter, each run giving the filtered bytes and their
 * cost, and alternates between the output and the scratch buffer so that the best row so far is
 * not overwritten. The two buffers must not overlap each other or the input rows, which stay
 * unfiltered.
 */
#include "io/PngRowFilter.h"

#include "platform/Kernels.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace {
// The values are the type bytes stored in the file.
enum EPngFilter : std::uint8_t { kNone, kSub, kUp, kAverage, kPaeth };

// A filtered byte's cost: its absolute value as a signed byte.
inline unsigned Cost(std::uint8_t v) { return unsigned(std::abs(int(std::int8_t(v)))); }

// Picks the neighbour nearest to a + b - c, ties going to a, then b. For 10, 20, 12 the distances
// are 8, 2, 6, so it returns 20.
inline std::uint8_t Paeth(int a, int b, int c)
{
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    return std::uint8_t(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// Filters the row with eFilter into pOut + 1 and returns the cost. Bytes left of the row read as 0.
// The loops take no branch on data and write nothing they read, so the compiler vectorises them.
CORVALA_KERNEL_CLONES
std::uint64_t ApplyFilter(EPngFilter eFilter, const std::uint8_t* cur, const std::uint8_t* prev, std::size_t n,
                          std::size_t bpp, std::uint8_t* pOut)
{
    std::uint8_t* out = pOut + 1;
    pOut[0] = eFilter;
    // The first pixel has no left neighbour; a row shorter than a pixel is all head.
    const std::size_t head = bpp < n ? bpp : n;
    std::uint64_t sum = 0;
    switch (eFilter) {
    case kNone:
        for (std::size_t i = 0; i < n; ++i)
            sum += Cost(out[i] = cur[i]);
        break;
    case kSub:
        for (std::size_t i = 0; i < head; ++i)
            sum += Cost(out[i] = cur[i]);
        for (std::size_t i = head; i < n; ++i)
            sum += Cost(out[i] = std::uint8_t(cur[i] - cur[i - bpp]));
        break;
    case kUp:
        for (std::size_t i = 0; i < n; ++i)
            sum += Cost(out[i] = std::uint8_t(cur[i] - prev[i]));
        break;
    case kAverage:
        for (std::size_t i = 0; i < head; ++i)
            sum += Cost(out[i] = std::uint8_t(cur[i] - (prev[i] >> 1)));
        // The sum needs more than 8 bits: (200 + 100) >> 1 is 150.
        for (std::size_t i = head; i < n; ++i)
            sum += Cost(out[i] = std::uint8_t(cur[i] - ((unsigned(cur[i - bpp]) + prev[i]) >> 1)));
        break;
    case kPaeth:
        // With left and upper left 0, Paeth always yields the byte above.
        for (std::size_t i = 0; i < head; ++i)
            sum += Cost(out[i] = std::uint8_t(cur[i] - prev[i]));
        for (std::size_t i = head; i < n; ++i)
            sum += Cost(out[i] = std::uint8_t(cur[i] - Paeth(cur[i - bpp], prev[i], prev[i - bpp])));
        break;
    }
    return sum;
}
} // namespace

void FilterPngRow(const std::uint8_t* pCur, const std::uint8_t* pPrev, std::size_t nBytes, int nBpp, std::uint8_t* pOut,
                  std::uint8_t* pScratch)
{
    std::uint8_t* pBest = pOut;
    std::uint8_t* pTrial = pScratch;
    std::uint64_t nBest = ApplyFilter(kNone, pCur, pPrev, nBytes, std::size_t(nBpp), pBest);
    for (EPngFilter eFilter : {kSub, kUp, kAverage, kPaeth}) {
        const std::uint64_t nCost = ApplyFilter(eFilter, pCur, pPrev, nBytes, std::size_t(nBpp), pTrial);
        // Strictly less, so a tie keeps the earlier filter.
        if (nCost < nBest) {
            nBest = nCost;
            std::swap(pBest, pTrial);
        }
    }
    if (pBest != pOut)
        std::memcpy(pOut, pBest, nBytes + 1);
}
