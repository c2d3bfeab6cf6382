/*
 * Checks a Python object, reduces it to a pointer, sizes and byte strides, and copies pixels
 * between such a view and a raster. CheckImageArray runs first, with the GIL; RasterFromArray then
 * relies on its checks and touches no Python object. The view owns nothing, so keepAlive must
 * outlive it.
 */
#include "ArrayRaster.h"

#include <algorithm>
#include <climits>
#include <string>

namespace py = pybind11;

namespace {
// Writes a shape as Python prints a tuple: (4, 5) for two dimensions, (7,) with its trailing comma
// for one.
std::string ShapeText(const py::array& array)
{
    std::string text = "(";
    for (py::ssize_t i = 0; i < array.ndim(); ++i)
        text += (i ? ", " : "") + std::to_string(array.shape(i));
    return text + (array.ndim() == 1 ? ",)" : ")");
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
    // Sizes are stored as int, so a larger dimension is refused before the casts below could cut
    // it.
    if (keepAlive.shape(0) > INT_MAX || keepAlive.shape(1) > INT_MAX)
        throw py::value_error("image is too large: shape " + ShapeText(keepAlive));
    CImageArrayView view;
    view.pData = static_cast<const std::uint8_t*>(keepAlive.data());
    view.nHeight = int(keepAlive.shape(0));
    view.nWidth = int(keepAlive.shape(1));
    // Strides are in bytes and can be negative: for image[::-1], data() points at the last row in
    // memory and each step goes back.
    view.nRowStride = keepAlive.strides(0);
    view.nPixelStride = keepAlive.strides(1);
    view.nChannelStride = keepAlive.strides(2);
    return view;
}

bool RasterFromArray(const CImageArrayView& view, CRaster& raster)
{
    if (!raster.Create(view.nWidth, view.nHeight))
        return false;
    // The row stride plays no part here, so rows that are padded, skipped or flipped still take
    // the quick loop.
    const bool bPacked = view.nPixelStride == 3 && view.nChannelStride == 1;
    for (int y = 0; y < view.nHeight; ++y) {
        const std::uint8_t* p = view.pData + y * view.nRowStride;
        COLORREF* out = raster.row(y).data();
        if (bPacked) {
            for (int x = 0; x < view.nWidth; ++x, p += 3)
                out[x] = RGB(p[0], p[1], p[2]);
        } else {
            // With the channels reversed the stride is -1, and the three reads are p[0], p[-1] and
            // p[-2].
            const py::ssize_t c = view.nChannelStride;
            for (int x = 0; x < view.nWidth; ++x, p += view.nPixelStride)
                out[x] = RGB(p[0], p[c], p[2 * c]);
        }
    }
    return true;
}

py::array_t<std::uint8_t> ArrayFromRaster(const CRaster& raster, int nRows)
{
    // A negative count gives zero rows and one past the end gives the full height, which keeps
    // row(y) in range.
    const int rows = std::clamp(nRows, 0, raster.Height());
    py::array_t<std::uint8_t> array({py::ssize_t(rows), py::ssize_t(raster.Width()), py::ssize_t(3)});
    std::uint8_t* out = array.mutable_data();
    for (int y = 0; y < rows; ++y)
        for (COLORREF c : raster.row(y)) {
            *out++ = std::uint8_t(GetRValue(c));
            *out++ = std::uint8_t(GetGValue(c));
            *out++ = std::uint8_t(GetBValue(c));
        }
    return array;
}
