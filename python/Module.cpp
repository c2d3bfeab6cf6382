// The extension behind the corvala package: numpy images in and out of the same command table, frame
// and option parsers as corvala-cli. Commands run with the GIL released.
#include "ArrayCommand.h"
#include "ArrayRaster.h"
#include "BatchPlanBinding.h"
#include "CallErrors.h"
#include "Interrupt.h"
#include "PathArgument.h"
#include "PictureFiles.h"
#include "RecipeBinding.h"
#include "CliMain.h"
#include "CommandTableExport.h"
#include "RunOptions.h"

#include "command/CommandHelp.h"
#include "command/CommandOptions.h"
#include "histogram/HistogramCounts.h"
#include "io/ImageIo.h"
#include "platform/EscapedText.h"
#include "platform/MemoryBudget.h"
#include "platform/Parallel.h"
#include "platform/PlainCode.h"
#include "platform/Version.h"
#include "res/Menus.h"

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <string>
#include <vector>

namespace py = pybind11;

namespace {

py::array Read(const py::object& path)
{
    const std::string strPath = FileSystemPath(path);
    CRaster picture;
    {
        py::gil_scoped_release release;
        ReadPicture(strPath, picture);
    }
    return ArrayFromRaster(picture, picture.Height());
}

void Write(const py::object& path, const py::object& image)
{
    const std::string strPath = FileSystemPath(path);
    py::array keepAlive;
    const CImageArrayView view = CheckImageArray(image, keepAlive);
    py::gil_scoped_release release;
    CRaster picture;
    RasterOfArray(view, picture);
    WritePicture(strPath, picture);
}

py::array Run(const std::string& strCommand, const py::object& image, const py::dict& options,
              const py::object& threads, const py::object& plain)
{
    const CCommandInfo* pCommand = FindCommandByCliName(strCommand);
    if (!pCommand || !pCommand->pfnRun)
        throw py::value_error("unknown command '" + EscapeControlCharacters(strCommand) +
                              "' (corvala.commands() lists them)");
    const CCommandParams params = ParseRunKeywords(*pCommand, options);
    const int nThreads = ParseThreadsKeyword(threads);
    const bool bPlain = ParsePlainKeyword(plain);
    py::array keepAlive;
    const CImageArrayView view = CheckImageArray(image, keepAlive);
    CRaster result;
    int nShownRows = 0;
    CInterruptWatch interrupt;
    try {
        py::gil_scoped_release release;
        // The command runs on this thread, which is where the plain switch is read.
        const CPlainCodeScope plainScope(bPlain);
        const CThreadCountScope threadScope(nThreads);
        RunCommandOnArray(*pCommand, params, view, interrupt.Progress(), result, nShownRows);
    } catch (const CRefusedError&) {
        if (!interrupt.End())
            throw;
        RaiseKeyboardInterrupt();
    }
    if (interrupt.End())
        RaiseKeyboardInterrupt();
    return ArrayFromRaster(result, nShownRows);
}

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
        CRaster picture;
        RasterOfArray(view, picture);
        CountHistogram(cKind, picture, counts);
    }
    py::array_t<std::int64_t> result(py::ssize_t(counts.size()));
    std::copy(counts.begin(), counts.end(), result.mutable_data());
    return result;
}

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
    FitAllocatorToAddressLimit();
    m.attr("__version__") = kCorvalaVersion;
    InitImageIo();
    // The docstrings start with their own signatures, in Python's terms.
    py::options options;
    options.disable_function_signatures();

    py::register_exception<CRefusedError>(m, "Refused", PyExc_RuntimeError);
    py::register_exception_translator([](std::exception_ptr pError) {
        try {
            if (pError)
                std::rethrow_exception(pError);
        } catch (const CFileError& error) {
            PyErr_SetString(PyExc_OSError, error.what());
        }
    });

    m.def("read", &Read, py::arg("path"),
          R"(read(path) -> numpy.ndarray

Read an image file (BMP, PNG, JPEG, TIFF, WebP, GIF, PBM/PGM/PPM; the type from the content) and
return the picture as the workbench paints it: an (h, w, 3) uint8 array of red, green and blue (grey
and palette files come back as RGB too). Raises OSError when the file cannot be opened or is not an
image the program reads, corvala.Refused when it does not fit in memory.)");

    m.def("write", &Write, py::arg("path"), py::arg("image"),
          R"(write(path, image) -> None

Write an (h, w, 3) uint8 RGB image to a file, in the format its extension names
(.bmp a 24-bit BMP, .png, .tif/.tiff, .jpg/.jpeg at quality 95, .webp lossless).
The file is replaced atomically: a failure leaves the old file as it was. Raises ValueError for an
extension no writer handles, OSError when the file cannot be written.)");

    m.def("_run", &Run, py::arg("command"), py::arg("image"), py::arg("options"), py::arg("threads"),
          py::arg("plain"),
          "_run(command, image, options, threads, plain): run() with its keywords in a dict (corvala.run "
          "is the documented form).");

    m.attr("_result_help") = CommonResultHelp();
    m.def("_command_table", &CommandTableForPython,
          "The commands of run() and their options, from the command table (corvala builds its functions "
          "from it).");

    m.def("histogram", &Histogram, py::arg("kind"), py::arg("image"),
          R"(histogram(kind, image) -> numpy.ndarray

The 256 counts of the workbench's histogram of an (h, w, 3) uint8 RGB image, as corvala-cli histogram
prints them: kind "red" (pixels from x, y = 1), "green" or "blue" (from 10), or "rgb" (every pixel, of
(R*R + G*G + B*B) / (R + G + B)). Raises ValueError for another kind.)");

    m.def("commands", &Commands,
          R"(commands() -> dict[str, str]

The image commands for run(), in menu order, each with its place in the workbench's menus.)");

    RegisterBatchPlan(m);
    RegisterRecipe(m);

    m.def("_cli_run", &CliRunMain, py::arg("args"),
          "Runs corvala-cli run with these arguments and returns its exit code (python -m corvala).");
}
