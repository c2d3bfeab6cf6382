#pragma once
// A PNG encoder that compresses bands of rows on several threads. Each band is filtered row by row
// (see io/PngRowFilter.h) and deflated on its own, primed with the 32 KB of the stream before it and
// ended with a full flush, so the bands join into one zlib stream (one header, the Adler-32s combined)
// that every decoder reads. Bands are cut by size, not by thread count: the bytes are the same for
// every thread count. Qt-free; the caller writes the bytes (the safe writer streams them).
#include "platform/Progress.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The picture to encode: nHeight rows of nWidth pixels of 8-bit channels. A pixel is nChannels bytes
// (1 grey, 3 red green blue, 4 with alpha) at the start of each nPixelBytes bytes, so a COLORREF
// raster's memory (red, green, blue, unused) is read in place with nChannels 3 and nPixelBytes 4.
struct CPngPicture {
    const std::uint8_t* pFirstRow = nullptr;
    std::ptrdiff_t nStride = 0; // bytes from one row's start to the next one's
    int nWidth = 0;
    int nHeight = 0;
    int nChannels = 3;
    int nPixelBytes = 3;
    std::uint32_t nPixelsPerMetre = 0; // written as a pHYs chunk when not 0
};

// zlib's level; 4 costs a third of the default's time for a few percent more bytes.
inline constexpr int kPngDefaultLevel = 4;

// Receives the file's bytes in order; false stops the encoder (a failed write).
using PngSink = std::function<bool(const std::uint8_t* pBytes, std::size_t nCount)>;

// Encodes the picture as a PNG file (signature, IHDR, pHYs when asked for, IDAT, IEND; nothing else) and hands its bytes
// to sink in order, always from the calling thread, each band as soon as it and those before it are
// done (a few bands' bytes are held at once). Bands run on ThreadCount() threads. False, with the reason in strError, for a picture PNG cannot hold or a bad
// description of it, when memory runs out, when sink refuses bytes, or when progress asks to cancel;
// what sink received is then no file.
bool EncodePngBands(const CPngPicture& picture, const PngSink& sink, std::string& strError, const CProgress& progress,
                    int nLevel = kPngDefaultLevel);
bool EncodePngBands(const CPngPicture& picture, const PngSink& sink, std::string& strError,
                    int nLevel = kPngDefaultLevel);
// The same, the file appended to bytes.
bool EncodePngBands(const CPngPicture& picture, std::vector<std::uint8_t>& bytes, std::string& strError,
                    int nLevel = kPngDefaultLevel);

// Rows in each band of a picture nWidth pixels wide (the last band may have fewer).
int PngBandRows(int nWidth, int nChannels);
