#pragma once
// An image of 8-bit red, green and blue channels as another library holds it (an array of rows of
// pixels), at any strides: a picture handed in without a raster on the way.
#include <cstddef>
#include <cstdint>

struct CRgbBytesView {
    const std::uint8_t* pData = nullptr; // the red byte of pixel (0, 0)
    int nWidth = 0, nHeight = 0;
    // Byte steps between rows, pixels of a row and the channels of a pixel; any sign. A channel
    // stride of 0 gives a grey image (R = G = B).
    std::ptrdiff_t nRowStride = 0, nPixelStride = 3, nChannelStride = 1;

    const std::uint8_t* Row(int y) const { return pData + std::ptrdiff_t(y) * nRowStride; }
    // Each row's pixels are 3 * w bytes in one run, red first.
    bool HasPackedRows() const { return nPixelStride == 3 && nChannelStride == 1; }
};
