#include "ArrayRaster.h"

#include "platform/Kernels.h"
#include "platform/Parallel.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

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

// Packed red, green, blue bytes into COLORREFs, sixteen pixels a step: each 16-byte load holds four
// pixels (and four bytes of the next), spread into four COLORREFs with zero high bytes. The loop
// stops where a load would reach past the row; the rest go one by one.
CORVALA_KERNEL_CLONES
void PackedRowToRaster(const std::uint8_t* in, COLORREF* out, int n)
{
    const CByteVector zero{};
    int x = 0;
    for (; x + 18 <= n; x += 16)
        for (int k = 0; k < 4; ++k) {
            CByteVector bytes;
            std::memcpy(&bytes, in + 3 * std::size_t(x + 4 * k), 16);
            const CByteVector spread =
                __builtin_shufflevector(bytes, zero, 0, 1, 2, 16, 3, 4, 5, 16, 6, 7, 8, 16, 9, 10, 11, 16);
            std::memcpy(out + x + 4 * k, &spread, 16);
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
    if (!py::isinstance<py::array>(image))
        throw py::type_error("image must be a numpy.ndarray of shape (h, w, 3) and dtype uint8, not " +
                             std::string(py::str(py::type::handle_of(image).attr("__name__"))));
    keepAlive = py::reinterpret_borrow<py::array>(image);
    const py::dtype dtype = keepAlive.dtype();
    if (dtype.kind() != 'u' || dtype.itemsize() != 1)
        throw py::type_error("image must have dtype uint8, not " + std::string(py::str(static_cast<const py::handle&>(dtype))) +
                             " (convert with image.astype(numpy.uint8) if its values are 0..255)");
    if (keepAlive.ndim() != 3 || keepAlive.shape(2) != 3)
        throw py::value_error("image must have shape (h, w, 3), red, green and blue, not " + ShapeText(keepAlive) +
                              (keepAlive.ndim() == 2 ? " (a grey image becomes RGB with numpy.dstack([g, g, g]))" : ""));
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
    view.nChannelStride = keepAlive.strides(2);
    return view;
}

bool RasterFromArray(const CImageArrayView& view, CRaster& raster)
{
    // Create leaves the pages untouched: the bands below are their first writers.
    if (!raster.Create(view.nWidth, view.nHeight))
        return false;

    const bool bPacked = view.nPixelStride == 3 && view.nChannelStride == 1;
    ParallelForChunks(0, view.nHeight, RowsPerChunk(view.nWidth), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const std::uint8_t* in = view.pData + y * view.nRowStride;
            if (bPacked)
                PackedRowToRaster(in, raster.row(y).data(), view.nWidth);
            else
                StridedRowToRaster(in, view.nPixelStride, view.nChannelStride, raster.row(y).data(), view.nWidth);
        }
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
