#pragma once
// numpy images <-> rasters. An image is a uint8 array in any memory layout (C- or Fortran-ordered,
// sliced, flipped): (h, w, 3) red, green, blue; (h, w) or (h, w, 1) grey, the picture a grey file
// gives (R = G = B); (h, w, 4) red, green, blue, alpha, laid over white as the file readers lay a
// transparent picture. Results are new C-contiguous arrays. Both conversions are one pass across
// threads, at the calling thread's thread count.
#include "platform/Raster.h"

#include <pybind11/numpy.h>

#include <cstdint>

// Where an image array's pixels are; taken with the GIL held, read without it while the array lives.
struct CImageArrayView {
    const std::uint8_t* pData = nullptr;
    int nWidth = 0, nHeight = 0;
    pybind11::ssize_t nRowStride = 0, nPixelStride = 0, nChannelStride = 0;
    int nChannels = 3; // 1, 3 or 4
};

// Checks that `image` is an image array of one of those kinds: TypeError or ValueError saying what it
// is instead.
CImageArrayView CheckImageArray(const pybind11::handle& image, pybind11::array& keepAlive);

// Copies the pixels into `raster`; false when the raster does not fit the memory budget. Needs no GIL.
bool RasterFromArray(const CImageArrayView& view, CRaster& raster);

// A new C-contiguous (nRows, nWidth, 3) uint8 array, its memory not yet written. With the GIL held.
pybind11::array_t<std::uint8_t> NewImageArray(int nRows, int nWidth);

// Copies the raster's top nRows rows (at most its height) into the packed (nRows, w, 3) bytes at
// `out`, NewImageArray's memory. Needs no GIL; the caller keeps the array alive.
void CopyRasterToArray(const CRaster& raster, int nRows, std::uint8_t* out);

// A new (nRows, nWidth) uint8 array, its memory not yet written. With the GIL held.
pybind11::array_t<std::uint8_t> NewGreyArray(int nRows, int nWidth);

// The raster's red channel (of a grey picture, its grey) into the packed (h, w) bytes at `out`.
// Needs no GIL.
void CopyRedToGreyArray(const CRaster& raster, std::uint8_t* out);

// The raster's grey as the colour-to-grey command weighs the channels (0.299, 0.589, 0.114 in double,
// truncated) into the packed (h, w) bytes at `out`. Needs no GIL.
void CopyWeighedGreyToArray(const CRaster& raster, std::uint8_t* out);

// The raster's top nRows rows as a new (nRows, w, 3) array. Call with the GIL held; it releases it
// for the copy.
pybind11::array_t<std::uint8_t> ArrayFromRaster(const CRaster& raster, int nRows);
