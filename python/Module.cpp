// The extension behind the corvala package: numpy images in and out of the same command table, frame
// and option parsers as corvala-cli. Commands run with the GIL released.
#include "ArrayCommand.h"
#include "ArrayRaster.h"
#include "CallErrors.h"
#include "Interrupt.h"
#include "PictureFiles.h"
#include "RunOptions.h"

#include "cli/CancelSignal.h"
#include "cli/CliArguments.h"
#include "cli/CliCommands.h"
#include "cli/CliOptions.h"
#include "histogram/HistogramCounts.h"
#include "io/ImageIo.h"
#include "io/ImageReadOptions.h"
#include "platform/MemoryBudget.h"
#include "platform/Parallel.h"
#include "res/Menus.h"

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <iostream>
#include <string>
#include <vector>

namespace py = pybind11;

namespace {
// str, bytes or os.PathLike as the bytes the file system sees.
std::string FileSystemPath(const py::object& path)
{
    return py::module_::import("os").attr("fsencode")(path).cast<std::string>();
}

[[noreturn]] void RaiseKeyboardInterrupt()
{
    PyErr_SetNone(PyExc_KeyboardInterrupt);
    throw py::error_already_set();
}

py::array Read(const py::object& path, bool bAutoOrient)
{
    const std::string strPath = FileSystemPath(path);
    CRaster picture;
    {
        py::gil_scoped_release release;
        const CAutoOrientScope orient(bAutoOrient);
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

py::array Run(const std::string& strCommand, const py::object& image, const CRunKeywords& keywords)
{
    const CCommandInfo* pCommand = FindCommandByCliName(strCommand);
    if (!pCommand || !pCommand->pfnRun)
        throw py::value_error("unknown command '" + strCommand + "' (corvala.commands() lists them)");
    CCommandParams params;
    int nThreads = 0;
    ApplyRunKeywords(keywords, params, nThreads);
    py::array keepAlive;
    const CImageArrayView view = CheckImageArray(image, keepAlive);
    CRaster result;
    int nShownRows = 0;
    CInterruptWatch interrupt;
    try {
        py::gil_scoped_release release;
        const CThreadCountScope threads(nThreads);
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

// `python -m corvala ARGS` is `corvala-cli run ARGS`: the same parsing, messages, signals and exit
// codes. Only for a process that runs nothing else: it keeps the CLI's signal handlers and limits.
int CliRunMain(const std::vector<std::string>& args)
{
    // "run" may be given too, as the usage line shows it.
    std::vector<const char*> argv{"python -m corvala"};
    if (args.empty() || args.front() != "run")
        argv.push_back("run");
    for (const std::string& arg : args)
        argv.push_back(arg.c_str());
    // The process runs this one command, so Ctrl+C and SIGTERM may cancel it as they do corvala-cli's.
    InstallCancelSignalHandlers();
    CCliRequest request;
    int nExit = 0;
    if (const auto exitCode = ParseCliArguments(int(argv.size()), argv.data(), request, std::cout, std::cerr)) {
        nExit = *exitCode;
    } else {
        SetImagePixelLimit(request.nMaxPixels);
        py::gil_scoped_release release;
        nExit = CliRun(*request.pCommand, request.params, request.strInput, request.strOutput, request.eOutputFormat);
    }
    std::cout.flush();
    return nExit;
}

const char* const kRunDoc = R"(run(command, image, *, mask=None, formula=None, output_type=None, inverse=False,
    resolution=None, seed=None, population=None, generations=None, crossover=None, mutation=None,
    threshold=None, random_seed=None, threads=None) -> numpy.ndarray

Run an image command (a name from commands()) on an (h, w, 3) uint8 RGB image and return the picture
the workbench shows: (h, w, 3), or (h + 50, w, 3) for prototyping. The same as corvala-cli run with
the same options; options a command does not use are ignored. The GIL is released while it runs;
Ctrl+C on the main thread cancels it and raises KeyboardInterrupt.

Options (defaults are the workbench's):
  mask         edge-detect, genetic: "laplacian", "laplacian-approx" (default), "sobel", "prewitt",
               "kirsch", "quick", or nine numbers (a sequence, a 3 x 3 array, or "a,b,...,i") row by row
  formula      edge-detect, genetic: "and", "or", "sum" (default)
  output_type  edge-detect: "mono" (default) or "colour"
  inverse      edge-detect: True for white edges on black
  resolution   prototyping: "low" (15-pixel tiles), "medium" (4, default), "high" (1)
  seed         region-grow: the seed pixel (x, y), default (1, 1)
  population, generations, crossover, mutation, threshold
               genetic: 4, 8, 80 (percent), 1 (percent), 255
  random_seed  genetic, prototyping: the generator's seed (default: the clock in seconds)
  threads      threads inside the command (default: all cores, or CORVALA_THREADS); 1 is the serial
               path; every count gives the same picture

Raises ValueError (with corvala-cli's message) for a bad option value, TypeError for a value of the
wrong type or an image that is not a uint8 array, ValueError for an image of the wrong shape, and
corvala.Refused when the command refuses (bad settings, not enough memory, an image too small).)";
} // namespace

PYBIND11_MODULE(_corvala, m)
{
    m.doc() = "Corvala's image commands on numpy arrays, through the same code as corvala-cli.";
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

    m.def("read", &Read, py::arg("path"), py::kw_only(), py::arg("auto_orient") = true,
          R"(read(path, *, auto_orient=True) -> numpy.ndarray

Read an image file (BMP, PNG, JPEG, TIFF, WebP, GIF, PBM/PGM/PPM; the type from the content) and
return the picture as the workbench paints it: an (h, w, 3) uint8 array of red, green and blue (grey
and palette files come back as RGB too). Raises OSError when the file cannot be opened or is not an
image the program reads, corvala.Refused when it does not fit in memory. The EXIF orientation is
applied unless auto_orient is False, which keeps the stored pixel order.)");

    m.def("write", &Write, py::arg("path"), py::arg("image"),
          R"(write(path, image) -> None

Write an (h, w, 3) uint8 RGB image to a file, in the format its extension names
(.bmp a 24-bit BMP, .png, .tif/.tiff, .jpg/.jpeg at quality 95, .webp lossless).
The file is replaced atomically: a failure leaves the old file as it was. Raises ValueError for an
extension no writer handles, OSError when the file cannot be written.)");

    m.def(
        "run",
        [](const std::string& command, const py::object& image, py::object mask, py::object formula,
           py::object output_type, bool inverse, py::object resolution, py::object seed, py::object population,
           py::object generations, py::object crossover, py::object mutation, py::object threshold,
           py::object random_seed, py::object threads) {
            const CRunKeywords keywords{.mask = mask,
                                        .formula = formula,
                                        .outputType = output_type,
                                        .resolution = resolution,
                                        .seed = seed,
                                        .population = population,
                                        .generations = generations,
                                        .crossover = crossover,
                                        .mutation = mutation,
                                        .threshold = threshold,
                                        .randomSeed = random_seed,
                                        .threads = threads,
                                        .bInverse = inverse};
            return Run(command, image, keywords);
        },
        py::arg("command"), py::arg("image"), py::kw_only(), py::arg("mask") = py::none(),
        py::arg("formula") = py::none(), py::arg("output_type") = py::none(), py::arg("inverse") = false,
        py::arg("resolution") = py::none(), py::arg("seed") = py::none(), py::arg("population") = py::none(),
        py::arg("generations") = py::none(), py::arg("crossover") = py::none(), py::arg("mutation") = py::none(),
        py::arg("threshold") = py::none(), py::arg("random_seed") = py::none(), py::arg("threads") = py::none(),
        kRunDoc);

    m.def("histogram", &Histogram, py::arg("kind"), py::arg("image"),
          R"(histogram(kind, image) -> numpy.ndarray

The 256 counts of the workbench's histogram of an (h, w, 3) uint8 RGB image, as corvala-cli histogram
prints them: kind "red" (pixels from x, y = 1), "green" or "blue" (from 10), or "rgb" (every pixel, of
(R*R + G*G + B*B) / (R + G + B)). Raises ValueError for another kind.)");

    m.def("commands", &Commands,
          R"(commands() -> dict[str, str]

The image commands for run(), in menu order, each with its place in the workbench's menus.)");

    m.def("_cli_run", &CliRunMain, py::arg("args"),
          "Runs corvala-cli run with these arguments and returns its exit code (python -m corvala).");
}
