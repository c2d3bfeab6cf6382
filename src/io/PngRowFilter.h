#pragma once
// The five PNG row filters and the per-row choice among them that libpng makes by default.
#include <cstddef>
#include <cstdint>

// Writes row pCur (nBytes bytes, nBpp bytes per pixel) filtered against pPrev (the row above, zeros
// for the first row) into pOut: the filter type, then nBytes filtered bytes. The filter is the one
// whose bytes, read as signed, have the least sum of absolute values; on a tie the first of None,
// Sub, Up, Average, Paeth. pScratch holds nBytes + 1 bytes.
void FilterPngRow(const std::uint8_t* pCur, const std::uint8_t* pPrev, std::size_t nBytes, int nBpp, std::uint8_t* pOut,
                  std::uint8_t* pScratch);
