#include "ArrayRaster.h"

#include "io/DibCanvas.h"
#include "platform/Kernels.h"
#include "platform/Parallel.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace py = pybind11;

namespace {
std::string ShapeText(const py::array& array)
{
    std::string text = "(";
    for (py::ssize_t i = 0; i < array.ndim(); ++i)
        text += (i ? ", " : "") + std::to_string(array.shape(i));
    return text + (array.ndim() == 1 ? ",)" : ")");
}

// Sixteen bytes, as the vector shuffles below take them.
using CByteVector = std::uint8_t __attribute__((vector_size(16)));

// Whether a conversion into w x h pixels of 4 bytes stores past the cache: far larger than the
// caches, every line would otherwise be read from memory only to be overwritten.
bool StreamsConversion(int w, int h) { return std::size_t(w) * std::size_t(h) * 4 >= (std::size_t(16) << 20); }

// Stores 16 bytes at p, 16-byte aligned; past the cache when bStream (seen by other threads only
// after EndStreaming).
inline void Store16(void* p, CByteVector v, bool bStream)
{
#if defined(__SSE2__)
    if (bStream)
        return _mm_stream_si128(static_cast<__m128i*>(p), __m128i(v));
#endif
    std::memcpy(p, &v, 16);
}

// Orders a band's streamed stores before the store that says the band is done.
inline void EndStreaming(bool bStream)
{
#if defined(__SSE2__)
    if (bStream)
        _mm_sfence();
#endif
}

// Packed red, green, blue bytes into COLORREFs, sixteen pixels a step: each 16-byte load holds four
// pixels (and four bytes of the next), spread into four COLORREFs with zero high bytes. The loop
// stops where a load would reach past the row; the rest go one by one. Streaming, the pixels before
// the first 16-byte boundary of `out` go one by one too.
CORVALA_KERNEL_CLONES
void PackedRowToRaster(const std::uint8_t* in, COLORREF* out, int n, bool bStream)
{
    const CByteVector zero{};
    int x = 0;
    if (bStream)
        for (; x < n && (reinterpret_cast<std::uintptr_t>(out + x) & 15u) != 0; ++x) {
            const std::uint8_t* p = in + 3 * std::size_t(x);
            out[x] = RGB(p[0], p[1], p[2]);
        }
    for (; x + 18 <= n; x += 16)
        for (int k = 0; k < 4; ++k) {
            CByteVector bytes;
            std::memcpy(&bytes, in + 3 * std::size_t(x + 4 * k), 16);
            const CByteVector spread =
                __builtin_shufflevector(bytes, zero, 0, 1, 2, 16, 3, 4, 5, 16, 6, 7, 8, 16, 9, 10, 11, 16);
            Store16(out + x + 4 * k, spread, bStream);
        }
    for (; x < n; ++x) {
        const std::uint8_t* p = in + 3 * std::size_t(x);
        out[x] = RGB(p[0], p[1], p[2]);
    }
}

void StridedRowToRaster(const std::uint8_t* in, py::ssize_t nPixelStride, py::ssize_t nChannelStride, COLORREF* out,
                        int n)
{
    for (int x = 0; x < n; ++x, in += nPixelStride)
        out[x] = RGB(in[0], in[nChannelStride], in[2 * nChannelStride]);
}

void GreyRowToRaster(const std::uint8_t* in, py::ssize_t nPixelStride, COLORREF* out, int n)
{
    for (int x = 0; x < n; ++x, in += nPixelStride)
        out[x] = RGB(in[0], in[0], in[0]);
}

// The readers' compositing of a transparent pixel over white, channel by channel.
void RgbaRowToRaster(const std::uint8_t* in, py::ssize_t nPixelStride, py::ssize_t nChannelStride, COLORREF* out, int n)
{
    for (int x = 0; x < n; ++x, in += nPixelStride) {
        const unsigned a = in[3 * nChannelStride];
        out[x] = RGB(OverWhite8(in[0], a), OverWhite8(in[nChannelStride], a), OverWhite8(in[2 * nChannelStride], a));
    }
}

// COLORREFs into packed red, green, blue bytes, sixteen pixels a step: four COLORREFs packed into the
// first twelve bytes of a 16-byte store, whose last four the next store overwrites. The loop stops
// where a store would reach past the row; the rest go one by one.
CORVALA_KERNEL_CLONES
void RasterRowToPacked(const COLORREF* in, std::uint8_t* out, int n)
{
    int x = 0;
    for (; x + 18 <= n; x += 16)
        for (int k = 0; k < 4; ++k) {
            CByteVector pixels;
            std::memcpy(&pixels, in + x + 4 * k, 16);
            const CByteVector packed =
                __builtin_shufflevector(pixels, pixels, 0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, 0, 0, 0, 0);
            std::memcpy(out + 3 * std::size_t(x + 4 * k), &packed, 16);
        }
    for (; x < n; ++x) {
        const COLORREF c = in[x];
        std::uint8_t* p = out + 3 * std::size_t(x);
        p[0] = std::uint8_t(GetRValue(c)), p[1] = std::uint8_t(GetGValue(c)), p[2] = std::uint8_t(GetBValue(c));
    }
}
} // namespace

CImageArrayView CheckImageArray(const py::handle& image, py::array& keepAlive)
{
    const char* const kKinds = "(h, w, 3) RGB, (h, w, 4) RGBA, or (h, w) or (h, w, 1) grey";
    if (!py::isinstance<py::array>(image))
        throw py::type_error(std::string("image must be a numpy.ndarray of uint8, ") + kKinds + ", not " +
                             std::string(py::str(py::type::handle_of(image).attr("__name__"))));
    keepAlive = py::reinterpret_borrow<py::array>(image);
    const py::dtype dtype = keepAlive.dtype();
    if (dtype.kind() != 'u' || dtype.itemsize() != 1)
        throw py::type_error("image must have dtype uint8, not " +
                             std::string(py::str(static_cast<const py::handle&>(dtype))) +
                             " (convert with image.astype(numpy.uint8) if its values are 0..255)");
    const py::ssize_t nDims = keepAlive.ndim();
    const py::ssize_t nChannels = nDims == 2 ? 1 : nDims == 3 ? keepAlive.shape(2) : 0;
    if (nChannels != 1 && nChannels != 3 && nChannels != 4)
        throw py::value_error(std::string("image must have shape ") + kKinds + ", not " + ShapeText(keepAlive));
    if (keepAlive.shape(0) < 1 || keepAlive.shape(1) < 1)
        throw py::value_error("image is empty: shape " + ShapeText(keepAlive));
    if (keepAlive.shape(0) > INT_MAX || keepAlive.shape(1) > INT_MAX)
        throw py::value_error("image is too large: shape " + ShapeText(keepAlive));
    CImageArrayView view;
    view.pData = static_cast<const std::uint8_t*>(keepAlive.data());
    view.nHeight = int(keepAlive.shape(0));
    view.nWidth = int(keepAlive.shape(1));
    view.nRowStride = keepAlive.strides(0);
    view.nPixelStride = keepAlive.strides(1);
    view.nChannelStride = nDims == 3 ? keepAlive.strides(2) : 0;
    view.nChannels = int(nChannels);
    return view;
}

bool RasterFromArray(const CImageArrayView& view, CRaster& raster)
{
    // Every pixel is written below: a block freed by an earlier call serves without page faults, a
    // fresh one is first touched by the bands.
    if (!raster.CreateForOverwrite(view.nWidth, view.nHeight))
        return false;

    const bool bPacked = view.nPixelStride == 3 && view.nChannelStride == 1;
    const bool bStream = StreamsConversion(view.nWidth, view.nHeight);
    ParallelForChunks(0, view.nHeight, RowsPerChunk(view.nWidth), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const std::uint8_t* in = view.pData + y * view.nRowStride;
            COLORREF* out = raster.row(y).data();
            if (view.nChannels == 1)
                GreyRowToRaster(in, view.nPixelStride, out, view.nWidth);
            else if (view.nChannels == 4)
                RgbaRowToRaster(in, view.nPixelStride, view.nChannelStride, out, view.nWidth);
            else if (bPacked)
                PackedRowToRaster(in, out, view.nWidth, bStream);
            else
                StridedRowToRaster(in, view.nPixelStride, view.nChannelStride, out, view.nWidth);
        }
        EndStreaming(bStream);
    });
    return true;
}

py::array_t<std::uint8_t> NewImageArray(int nRows, int nWidth)
{
    return py::array_t<std::uint8_t>({py::ssize_t(nRows), py::ssize_t(nWidth), py::ssize_t(3)});
}

void CopyRasterToArray(const CRaster& raster, int nRows, std::uint8_t* out)
{
    const int w = raster.Width(), rows = std::min(nRows, raster.Height());
    if (w <= 0 || rows <= 0)
        return;
    ParallelForChunks(0, rows, RowsPerChunk(w), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            RasterRowToPacked(raster.row(y).data(), out + std::size_t(y) * std::size_t(w) * 3, w);
    });
}

py::array_t<std::uint8_t> NewGreyArray(int nRows, int nWidth)
{
    return py::array_t<std::uint8_t>({py::ssize_t(nRows), py::ssize_t(nWidth)});
}

void CopyRedToGreyArray(const CRaster& raster, std::uint8_t* out)
{
    const int w = raster.Width();
    ParallelForChunks(0, raster.Height(), RowsPerChunk(w), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const COLORREF* in = raster.row(y).data();
            std::uint8_t* row = out + std::size_t(y) * std::size_t(w);
            for (int x = 0; x < w; ++x)
                row[x] = std::uint8_t(GetRValue(in[x]));
        }
    });
}

void CopyWeighedGreyToArray(const CRaster& raster, std::uint8_t* out)
{
    const int w = raster.Width();
    ParallelForChunks(0, raster.Height(), RowsPerChunk(w), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const COLORREF* in = raster.row(y).data();
            std::uint8_t* row = out + std::size_t(y) * std::size_t(w);
            for (int x = 0; x < w; ++x) {
                const COLORREF c = in[x];
                row[x] = std::uint8_t(unsigned(0.299 * GetRValue(c) + 0.589 * GetGValue(c) + 0.114 * GetBValue(c)));
            }
        }
    });
}

py::array_t<std::uint8_t> ArrayFromRaster(const CRaster& raster, int nRows)
{
    const int rows = std::clamp(nRows, 0, raster.Height());
    py::array_t<std::uint8_t> array = NewImageArray(rows, raster.Width());
    std::uint8_t* out = array.mutable_data();
    {
        py::gil_scoped_release release;
        CopyRasterToArray(raster, rows, out);
    }
    return array;
}
