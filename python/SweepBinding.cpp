/*
 * Runs one command on an image with lists of option values, and also joins pictures into a contact
 * sheet and crops them. For a sweep, the keyword lists become axes of canonical option texts,
 * ResolveSweep expands these into runs, and RunSweep makes the pictures from one shared document.
 * The option texts are then turned back into Python values to go with the pictures. The three
 * entry points check their array arguments with the GIL held, copy and process the pixels without
 * it, and build the returned arrays once it is held again.
 */
#include "SweepBinding.h"

#include "ArrayRaster.h"
#include "CallErrors.h"
#include "Interrupt.h"
#include "PathArgument.h"
#include "RunOptions.h"

#include "command/CommandOptions.h"
#include "command/Crop.h"
#include "command/Sweep.h"
#include "command/SweepSheet.h"
#include "dib/CorvalaDoc.h"
#include "dib/Myfile.h"
#include "platform/EscapedText.h"
#include "platform/MessageBox.h"

#include <pybind11/stl.h>

#include <algorithm>
#include <string>
#include <vector>

namespace py = pybind11;

namespace {
// Reads two integers of the view and touches no Python object, so it can be called while the GIL
// is released.
std::string NoMemoryText(const CImageArrayView& image)
{
    return "Not enough memory for a " + std::to_string(image.nWidth) + " x " + std::to_string(image.nHeight) +
           " image.";
}

// A table entry without a run function is reported in the same way as a name that is not in the
// table.
const CCommandInfo& CommandNamed(const std::string& strCommand)
{
    const CCommandInfo* pCommand = FindCommandByCliName(strCommand);
    if (!pCommand || !pCommand->pfnRun)
        throw py::value_error("unknown command '" + EscapeControlCharacters(strCommand) +
                              "' (corvala.commands() lists them)");
    return *pCommand;
}

// One keyword's value as the option's text: checked by run()'s own keyword parser, then written back
// as the command layer's canonical text.
std::string ValueText(const CCommandInfo& command, const COptionDescriptor& option, const py::handle& value)
{
    // A dict of one keyword lets a sweep value go through the same type and range checks as in
    // run(). The point (3, 4) and the str "3,4" therefore end as the same text. None leaves the
    // option unset, so its text is what the description gives for the defaults, or empty when the
    // option is not named there.
    py::dict single;
    single[py::str(OptionKeyword(option))] = value;
    const CCommandParams params = ParseRunKeywords(command, single);
    for (const auto& [name, text] : DescribeCommandOptions(command, params))
        if (name == option.pszName)
            return text;
    return {};
}

// A keyword's values: a list of them (any iterable but a str), or one value alone.
std::vector<py::handle> ValuesOf(const py::handle& value)
{
    std::vector<py::handle> values;
    // str and bytes are iterable too, and without these tests a name would be split into its
    // characters. A tuple does count as a list, so a single point has to be given as [(3, 4)]; a
    // bare (3, 4) is read as the two values 3 and 4.
    if (py::isinstance<py::str>(value) || py::isinstance<py::bytes>(value) || !py::hasattr(value, "__iter__")) {
        values.push_back(value);
        return values;
    }
    for (const py::handle item : value)
        values.push_back(item);
    return values;
}

// One axis for each keyword, in the dict's order, with its values in the order given. Equal values
// are not merged here.
CSweepRequest SweepRequestOf(const CCommandInfo& command, const py::dict& lists, std::vector<py::object>& keep)
{
    CSweepRequest request;
    request.pCommand = &command;
    for (const auto& [key, value] : lists) {
        const std::string strKeyword = py::str(key);
        // false keeps labels out of the keywords that the error message lists, as a sweep does not
        // take it.
        const COptionDescriptor* option = &OptionOfKeyword(command, strKeyword, false);
        keep.push_back(py::reinterpret_borrow<py::object>(value));
        // The reference is good until the next emplace_back may move the axes, so it is not kept
        // beyond this pass.
        CSweepAxis& axis = request.axes.emplace_back();
        axis.strOption = option->pszName;
        for (const py::handle item : ValuesOf(value))
            axis.values.push_back(ValueText(command, *option, item));
        // An empty list is refused by keyword name here, before ResolveSweep gets an axis without
        // values.
        if (axis.values.empty())
            throw py::value_error(strKeyword + " has no values");
    }
    return request;
}

// The option's text as the Python value run() takes for it.
py::object PythonValue(const COptionDescriptor& option, const std::string& strText)
{
    switch (option.eKind) {
    case EOptionKind::Integer:
        return py::int_(std::stoll(strText));
    case EOptionKind::Flag:
        return py::bool_(strText == "true");
    case EOptionKind::Point: {
        // For "3,4" the comma is at 1, so the parts are "3" and "4" and the result is (3, 4).
        const std::size_t comma = strText.find(',');
        return py::make_tuple(std::stoi(strText.substr(0, comma)), std::stoi(strText.substr(comma + 1)));
    }
    case EOptionKind::Mask:
        // A mask's name stays a str; a text that is not among the choices is read as a list of
        // numbers.
        if (std::find(option.choices.begin(), option.choices.end(), strText) == option.choices.end()) {
            py::list numbers;
            // For "1,0,2" at goes 0, 2, 4. The last find gives npos, which min clamps to the size
            // 5, so "2" is still read; at is then 6 and the loop ends.
            for (std::size_t at = 0; at <= strText.size();) {
                const std::size_t end = std::min(strText.find(',', at), strText.size());
                numbers.append(py::float_(std::stod(strText.substr(at, end - at))));
                at = end + 1;
            }
            return py::tuple(numbers);
        }
        return py::str(strText);
    case EOptionKind::Choice:
        break;
    }
    return py::str(strText);
}

// Keys are in the underscore spelling, so the dict can be given back to run() as keywords. A name
// that FindCommandOption does not know is left out.
py::dict OptionsDict(const CSweepRun& run)
{
    py::dict options;
    for (const auto& [name, text] : run.step.options)
        if (const COptionDescriptor* option = FindCommandOption(name))
            options[py::str(OptionKeyword(*option))] = PythonValue(*option, text);
    return options;
}

// [(options, picture, label)] for corvala.sweep to wrap.
py::list Sweep(const std::string& strCommand, const py::object& image, const py::dict& lists)
{
    const CCommandInfo& command = CommandNamed(strCommand);
    std::vector<py::object> keep;
    const CSweepRequest request = SweepRequestOf(command, lists, keep);
    std::vector<CSweepRun> runs;
    std::string strError;
    // Resolved before the image is checked or copied, so a bad list of values costs no pixel work.
    if (!ResolveSweep(request, runs, strError))
        throw py::value_error(strError);
    py::array keepAlive;
    const CImageArrayView view = CheckImageArray(image, keepAlive);
    CSweepResults results;
    // Set up before the GIL is released, and ended below once it is held again. The outcome, the
    // results and the captured text are declared out here because they are read after the inner
    // scope.
    CInterruptWatch interrupt;
    CFrameOutcome outcome;
    std::string strCaptured;
    {
        py::gil_scoped_release release;
        CCorvalaDoc doc;
        {
            // The raster is needed just to make the DIB; this scope frees it before the sweep
            // starts, so the memory is not held through the runs.
            CRaster picture;
            if (!RasterFromArray(view, picture))
                throw CRefusedError(NoMemoryText(view));
            const HDIB hDib = DibFromRaster(picture);
            if (!hDib)
                throw CRefusedError(NoMemoryText(view));
            doc.AttachImage(hDib);
        }
        // Has to exist before RunSweep to catch its messages, and is read before the scope ends
        // it.
        const CMessageCapture capture;
        outcome = RunSweep(runs, doc, interrupt.Progress(), results);
        strCaptured = capture.Text();
    }
    // End() stands first so that the watch is ended whatever the outcome. An interrupt goes before
    // any other failure, and raising it sets a Python error, which needs the GIL.
    if (interrupt.End() || outcome.eResult == EFrameResult::Interrupted)
        RaiseKeyboardInterrupt();
    // The sweep's own message is preferred, then the text captured during it, then a fixed
    // sentence, so the exception has a text even when both are empty.
    if (outcome.eResult != EFrameResult::Done)
        throw CRefusedError(!outcome.strMessage.empty() ? outcome.strMessage
                            : !strCaptured.empty()      ? strCaptured
                                                        : "The sweep did not run.");
    py::list list;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        // Pictures and runs are matched by index, so results.pictures has to hold one entry for
        // each run, in the same order.
        const CSweepResult& result = results.pictures[i];
        list.append(
            py::make_tuple(OptionsDict(runs[i]), ArrayFromRaster(result.picture, result.nShownRows), runs[i].strShort));
    }
    return list;
}

py::array ContactSheet(const py::list& pictures, const std::vector<std::string>& labels, int nTileWidth)
{
    if (pictures.size() != labels.size())
        throw py::value_error("contact_sheet needs one label for each picture");
    if (pictures.empty())
        throw py::value_error("contact_sheet needs at least one picture");
    // Sized at once, with one slot for each picture, and kept until the function returns, as the
    // views are read after the GIL is released.
    std::vector<py::array> keep(pictures.size());
    std::vector<CImageArrayView> views;
    for (std::size_t i = 0; i < pictures.size(); ++i)
        views.push_back(CheckImageArray(pictures[i], keep[i]));
    CRaster sheet;
    CSheetOutcome outcome;
    {
        py::gil_scoped_release release;
        // Given its full size before the loop because the tiles hold pointers to its elements;
        // growing it there could move the rasters and leave those pointers dangling.
        std::vector<CRaster> rasters(views.size());
        std::vector<CSheetTile> tiles;
        for (std::size_t i = 0; i < views.size(); ++i) {
            if (!RasterFromArray(views[i], rasters[i]))
                throw CRefusedError(NoMemoryText(views[i]));
            tiles.push_back({&rasters[i], rasters[i].Height(), labels[i]});
        }
        // Rendered inside this scope, while the rasters that the tiles point to still exist. The
        // sheet is declared outside and outlives them.
        outcome = RenderContactSheet(tiles, nTileWidth, sheet);
    }
    if (!outcome.bOk)
        throw py::value_error(outcome.strMessage);
    if (!outcome.strMessage.empty())
        PyErr_WarnEx(PyExc_RuntimeWarning, outcome.strMessage.c_str(), 1);
    return ArrayFromRaster(sheet, sheet.Height());
}

// The rectangle goes to CropRaster unchecked, and a refusal comes back in strError to be raised as
// ValueError. By the clipping rule, a 20 x 20 rectangle from (90, 70) in a 100 x 80 image gives 10
// x 10.
py::array Crop(const py::object& image, int x, int y, int nWidth, int nHeight)
{
    py::array keepAlive;
    const CImageArrayView view = CheckImageArray(image, keepAlive);
    CRaster cut;
    std::string strError;
    bool bCut = false;
    {
        py::gil_scoped_release release;
        CRaster picture;
        // A throw from here unwinds through the release object, which takes the GIL back before
        // the exception reaches Python.
        if (!RasterFromArray(view, picture))
            throw CRefusedError(NoMemoryText(view));
        bCut = CropRaster(picture, picture.Height(), {x, y, nWidth, nHeight}, cut, strError);
    }
    if (!bCut)
        throw py::value_error(strError);
    return ArrayFromRaster(cut, cut.Height());
}
} // namespace

void RegisterSweep(py::module_& m)
{
    // Exported from the C++ constants, so that Python code can read these two values instead of
    // repeating them.
    m.attr("max_sweep_runs") = kMaxSweepRuns;
    m.attr("default_tile_width") = kDefaultTileWidth;
    m.def("_sweep", &Sweep, py::arg("command"), py::arg("image"), py::arg("lists"),
          "_sweep(command, image, lists): sweep() with its keywords in a dict, each run as (options, picture, "
          "label) (corvala.sweep is the documented form).");
    m.def("_contact_sheet", &ContactSheet, py::arg("pictures"), py::arg("labels"), py::arg("tile_width"),
          "_contact_sheet(pictures, labels, tile_width): contact_sheet() on its parts.");
    m.def("crop", &Crop, py::arg("image"), py::arg("x"), py::arg("y"), py::arg("w"), py::arg("h"),
          R"(crop(image, x, y, w, h) -> numpy.ndarray

The part of an (h, w, 3) uint8 RGB image in the rectangle from (x, y) (the top left pixel is 0, 0), w
wide and h high, clipped to the image, as corvala-cli crop X,Y,W,H does. Raises ValueError when w or h
is not positive or the rectangle lies outside the image.)");
}
