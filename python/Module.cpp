// The extension behind the corvala package: numpy images in and out of the same command table, frame
// and option parsers as corvala-cli. Commands run with the GIL released.
#include "ArrayCommand.h"
#include "ArrayRaster.h"
#include "BatchPlanBinding.h"
#include "CallErrors.h"
#include "CliMain.h"
#include "CommandTableExport.h"
#include "Interrupt.h"
#include "InterruptibleRun.h"
#include "PathArgument.h"
#include "PictureFiles.h"
#include "RecipeBinding.h"
#include "RunOptions.h"
#include "SweepBinding.h"
#include "io/ImageFormats.h"

#include "command/CommandHelp.h"
#include "command/CommandOptions.h"
#include "histogram/HistogramCounts.h"
#include "io/ImageIo.h"
#include "io/ImageReadOptions.h"
#include "platform/EscapedText.h"
#include "platform/MemoryBudget.h"
#include "platform/Parallel.h"
#include "platform/PlainCode.h"
#include "platform/Version.h"
#include "res/Menus.h"

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace py = pybind11;

namespace {
// max_pixels=: None for the limit in force, else a positive integer (bool is no integer here).
std::uint64_t ParseMaxPixelsKeyword(const py::object& maxPixels)
{
    // 0 stands for "no limit given"; an explicit limit is at least 1, so the two cannot be
    // confused.
    if (maxPixels.is_none())
        return 0;
    // bool is a subclass of int and has __index__, so it needs its own test. numpy integers pass
    // through __index__, while a float has none and raises TypeError, even 1e6.
    if (py::isinstance<py::bool_>(maxPixels) || !py::hasattr(maxPixels, "__index__"))
        throw py::type_error("max_pixels takes an integer, not " +
                             std::string(py::str(py::type::handle_of(maxPixels).attr("__name__"))));
    // The range tests compare Python integers, which have no upper bound: 10**30 is capped instead
    // of overflowing, and -5 raises ValueError. The cast to 64 bits happens only once the value is
    // known to lie between 1 and the cap.
    const py::int_ value = maxPixels.attr("__index__")();
    if (value.cast<py::object>() < py::int_(1))
        throw py::value_error("max_pixels must be a positive number of pixels");
    // Above the default limit it is capped, as corvala-cli's --max-pixels is.
    return value.cast<py::object>() > py::int_(kMaxImagePixels) ? kMaxImagePixels : value.cast<std::uint64_t>();
}

// Decodes the file without the GIL, then copies the raster out either as three channels or as one
// grey plane. ReadPicture reports through bGreyFile which kind the file was, and that decides both
// what "native" returns and how a grey plane is filled.
py::array Read(const py::object& path, const std::string& strMode, const py::object& maxPixels, bool bAutoOrient)
{
    // Tested before the path is used, so a wrong mode raises ValueError even when the file is
    // missing.
    if (strMode != "rgb" && strMode != "grey" && strMode != "native")
        throw py::value_error("mode must be 'rgb', 'grey' or 'native', not '" + EscapeControlCharacters(strMode) + "'");
    const std::uint64_t nMaxPixels = ParseMaxPixelsKeyword(maxPixels);
    const std::string strPath = FileSystemPath(path);
    CRaster picture;
    bool bGreyFile = false;
    {
        py::gil_scoped_release release;
        const CAutoOrientScope orient(bAutoOrient);
        const CPixelLimitScope limit(nMaxPixels);
        ReadPicture(strPath, picture, bGreyFile);
    }
    // What gets past this line wants a single plane: "grey" for any file, or "native" for a grey
    // file.
    if (strMode == "rgb" || (strMode == "native" && !bGreyFile))
        return ArrayFromRaster(picture, picture.Height());
    py::array_t<std::uint8_t> grey = NewGreyArray(picture.Height(), picture.Width());
    // The array is made and its pointer taken with the GIL held; the local reference keeps the
    // memory alive while the copy below runs without it.
    std::uint8_t* pOut = grey.mutable_data();
    {
        py::gil_scoped_release release;
        // In a grey file the three channels are equal, so red alone is the stored value. A colour
        // pixel is weighed: (200, 100, 50) gives 59.8 + 58.9 + 5.7 = 124.4, truncated to 124.
        if (bGreyFile)
            CopyRedToGreyArray(picture, pOut);
        else
            CopyWeighedGreyToArray(picture, pOut);
    }
    return grey;
}

// Path, quality and image are all checked under the GIL before anything is written, so a bad
// argument leaves an existing file alone. Without quality, the encoder options keep their
// defaults.
void Write(const py::object& path, const py::object& image, std::optional<int> quality)
{
    const std::string strPath = FileSystemPath(path);
    CEncodeOptions encode;
    if (quality) {
        const auto eFormat = ImageFormatFromPath(strPath);
        // The range is tested before the format, so quality=0 for a .png file complains about the
        // range.
        if (*quality < 1 || *quality > 100)
            throw py::value_error("quality is from 1 to 100, not " + std::to_string(*quality));
        // A quality given for another format is an error, so the caller learns that it would have
        // had no effect.
        if (eFormat != EImageFormat::Jpeg && eFormat != EImageFormat::Webp)
            throw py::value_error("quality is for .jpg and .webp files");
        encode.nQuality = *quality;
    }
    // Must be declared before the GIL release. Locals are destroyed in reverse order, so the GIL
    // is back by the time this reference is dropped; the view's pointers are good only while the
    // array lives.
    py::array keepAlive;
    const CImageArrayView view = CheckImageArray(image, keepAlive);
    py::gil_scoped_release release;
    CRaster picture;
    RasterOfArray(view, picture);
    WritePicture(strPath, picture, -1, encode);
}

// The (h, w) int32 label plane of a labelled run.
py::array_t<std::int32_t> LabelArray(const std::vector<std::int32_t>& labels, int nWidth, int nHeight)
{
    // Rows come first in the shape, and the labels must hold nWidth * nHeight values row by row.
    // In a plane 4 wide, the label of x = 1, y = 2 is then element 2 * 4 + 1 = 9.
    py::array_t<std::int32_t> array({py::ssize_t(nHeight), py::ssize_t(nWidth)});
    std::copy(labels.begin(), labels.end(), array.mutable_data());
    return array;
}

// Runs one command and returns one of three arrays: the bytes the command wrote itself, the label
// plane, or the shown rows of a result raster. Keywords and image are checked first with the GIL
// held, the command runs without it, and the result is wrapped once it is back.
py::array Run(const std::string& strCommand, const py::object& image, const py::dict& keywords,
              const py::object& threads, const py::object& plain)
{
    const CCommandInfo* pCommand = FindCommandByCliName(strCommand);
    if (!pCommand || !pCommand->pfnRun)
        throw py::value_error("unknown command '" + EscapeControlCharacters(strCommand) +
                              "' (corvala.commands() lists them)");
    // A copy, so that taking the labels keyword out cannot change the caller's dict. That step has
    // to come before ParseRunKeywords, which gets the options that are left.
    py::dict options = keywords.attr("copy")();
    const bool bLabels = TakeLabelsKeyword(*pCommand, options);
    const CCommandParams params = ParseRunKeywords(*pCommand, options);
    const int nThreads = ParseThreadsKeyword(threads);
    const bool bPlain = ParsePlainKeyword(plain);
    py::array keepAlive;
    const CImageArrayView view = CheckImageArray(image, keepAlive);
    CRaster result;
    std::vector<std::int32_t> labels;
    // Has to be settled before the run, because a byte command needs its output array up front and
    // arrays can only be made with the GIL held.
    const bool bOnBytes = RunsOnBytes(*pCommand, view, bLabels, bPlain);
    // A command that runs on the bytes writes straight into the array it returns.
    py::array_t<std::uint8_t> picture;
    std::uint8_t* pOut = nullptr;
    if (bOnBytes) {
        // Comes before the allocation, so a result that does not fit is refused before its memory
        // is asked for.
        CheckByteResultFits(view);
        picture = NewImageArray(view.nHeight, view.nWidth);
        pOut = picture.mutable_data();
    }
    // The lambda runs without the GIL and so uses only C++ values and raw pointers, never a Python
    // object. A refusal or an interrupt leaves by exception, so the code below sees finished
    // results only.
    RunInterruptibly(bPlain, nThreads, [&](CProgress& progress) {
        if (bOnBytes)
            RunByteCommandOnArray(*pCommand, params, view, progress, pOut);
        else
            RunCommandOnArray(*pCommand, params, view, progress, result, bLabels ? &labels : nullptr);
    });
    if (bOnBytes)
        return picture;
    // The label plane has the input's size; the result raster is not returned in this case.
    if (bLabels)
        return LabelArray(labels, view.nWidth, view.nHeight);
    // The command may show fewer rows than its raster holds, and CopyRasterToArray accepts at most
    // the raster's height. With 90 rows to show and a raster 60 high, 60 are copied.
    const int nRows = std::min(ShownRowsOf(*pCommand, view.nHeight), result.Height());
    picture = NewImageArray(nRows, result.Width());
    pOut = picture.mutable_data();
    {
        py::gil_scoped_release release;
        // RunInterruptibly's thread setting ended with the run, so the caller's count is set again
        // for this copy.
        const CThreadCountScope threadScope(nThreads);
        CopyRasterToArray(result, nRows, pOut);
    }
    return picture;
}

// Counts on a raster copy of the image without the GIL, then widens the counts to int64 in a new
// one-dimensional array. An unknown kind raises ValueError before the image is looked at.
py::array_t<std::int64_t> Histogram(const std::string& strKind, const py::object& image)
{
    char cKind = 0;
    std::string strError;
    if (!ParseHistogramKind(strKind, cKind, strError))
        throw py::value_error(strError);
    py::array keepAlive;
    const CImageArrayView view = CheckImageArray(image, keepAlive);
    CHistogramTable counts{};
    {
        py::gil_scoped_release release;
        // Declared inside the released block, so the raster's memory is also freed without the
        // GIL.
        CRaster picture;
        RasterOfArray(view, picture);
        CountHistogram(cKind, picture, counts);
    }
    py::array_t<std::int64_t> result(py::ssize_t(counts.size()));
    std::copy(counts.begin(), counts.end(), result.mutable_data());
    return result;
}

// Python dicts keep insertion order, so the result lists the commands in the table's order.
// Entries without a command-line name are left out, as they have no key.
py::dict Commands()
{
    py::dict commands;
    for (const CCommandInfo& command : CommandTable())
        if (command.pszCliName)
            commands[command.pszCliName] = MenuPathOf(command.nId);
    return commands;
}

} // namespace

PYBIND11_MODULE(_corvala, m)
{
    m.doc() = "Corvala's image commands on numpy arrays, through the same code as corvala-cli.";
    // This setup and InitImageIo run during import, before Python can call any of the module's
    // functions.
    FitAllocatorToAddressLimit();
    m.attr("__version__") = kCorvalaVersion;
    InitImageIo();
    // The docstrings start with their own signatures, in Python's terms.
    py::options options;
    // The setting lasts as long as the options object, so it covers every def below, including
    // those made by the Register functions.
    options.disable_function_signatures();

    py::register_exception<CRefusedError>(m, "Refused", PyExc_RuntimeError);
    // Only CFileError is caught here. Anything else escapes from the rethrow, and pybind11 passes
    // it on to the next translator.
    py::register_exception_translator([](std::exception_ptr pError) {
        try {
            if (pError)
                std::rethrow_exception(pError);
        } catch (const CFileError& error) {
            // OSError(errno, text, filename) is the subclass the errno names (FileNotFoundError...).
            const py::object exception =
                error.nErrno != 0
                    ? py::reinterpret_borrow<py::object>(PyExc_OSError)(
                          error.nErrno, error.what(),
                          py::reinterpret_steal<py::object>(PyUnicode_DecodeFSDefault(error.strPath.c_str())))
                    : py::reinterpret_borrow<py::object>(PyExc_OSError)(error.what());
            // Calling OSError with an errno can return a subclass, such as FileNotFoundError for
            // ENOENT. Raising with the object's own type keeps that subclass for Python's except
            // clauses.
            PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(exception.ptr())), exception.ptr());
        }
    });

    m.def("read", &Read, py::arg("path"), py::arg("mode") = "rgb", py::kw_only(), py::arg("max_pixels") = py::none(),
          py::arg("auto_orient") = true,
          R"(read(path, mode="rgb", *, max_pixels=None, auto_orient=True) -> numpy.ndarray

Read an image file (BMP, PNG, JPEG, TIFF, WebP, GIF, PBM/PGM/PPM; the type from the content) and
return the picture as the workbench paints it, transparent pixels laid over white. mode "rgb": an
(h, w, 3) uint8 array of red, green and blue (grey and palette files come back as RGB too); "grey":
(h, w), a grey file's own values, a colour file weighed as colour-to-grey weighs it (0.299 R +
0.589 G + 0.114 B, truncated); "native": (h, w) for a grey file, (h, w, 3) for any other.
max_pixels: refuse a picture of more pixels before it is decoded (default: 16384 x 16384).
Raises OSError when the file cannot be opened or is not an image the program reads: the subclass
its errno names (FileNotFoundError, PermissionError, IsADirectoryError) when the system gave a
reason; corvala.Refused when it does not fit in memory. The EXIF orientation is applied unless
auto_orient is False, which keeps the stored pixel order.)");

    m.def("write", &Write, py::arg("path"), py::arg("image"), py::kw_only(), py::arg("quality") = py::none(),
          R"(write(path, image, *, quality=None) -> None

Write a uint8 image ((h, w, 3) RGB, (h, w, 4) RGBA laid over white, (h, w) grey) to a file, in the
format its extension names (.bmp a 24-bit BMP, .png, .tif/.tiff, .jpg/.jpeg at quality 95, .webp
lossless); quality=1..100 sets the JPEG quality, or makes WebP lossy at that quality.
The file is replaced atomically: a failure leaves the old file as it was. Raises ValueError for an
extension no writer handles, OSError (the subclass its errno names) when the file cannot be written.)");

    // None of the five arguments has a default here, so the Python side passes them all.
    m.def("_run", &Run, py::arg("command"), py::arg("image"), py::arg("options"), py::arg("threads"), py::arg("plain"),
          "_run(command, image, options, threads, plain): run() with its keywords in a dict (corvala.run "
          "is the documented form).");

    // Computed once at import and kept as a plain attribute.
    m.attr("_result_help") = CommonResultHelp();
    m.def("_command_table", &CommandTableForPython,
          "The commands of run() and their options, from the command table (corvala builds its functions "
          "from it).");

    m.def("histogram", &Histogram, py::arg("kind"), py::arg("image"),
          R"(histogram(kind, image) -> numpy.ndarray

The 256 counts of the workbench's histogram of a uint8 image (any kind run() takes), as corvala-cli histogram
prints them: kind "red" (pixels from x, y = 1), "green" or "blue" (from 10), or "rgb" (every pixel, of
(R*R + G*G + B*B) / (R + G + B)). Raises ValueError for another kind.)");

    m.def("commands", &Commands,
          R"(commands() -> dict[str, str]

The image commands for run(), in menu order, each with its place in the workbench's menus.)");

    RegisterBatchPlan(m);
    RegisterRecipe(m);
    RegisterSweep(m);

    m.def("_cli_run", &CliRunMain, py::arg("args"),
          "Runs corvala-cli run with these arguments and returns its exit code (python -m corvala).");
}
