/*
 * Turns plan_batch's Python arguments into a plain C++ request, has PlanBatch decide it without
 * the GIL, and hands the decisions back as a list of tuples. Arguments are checked and converted
 * while the GIL is still held, so the planning step works on C++ strings alone. RegisterBatchPlan
 * adds the function, with its docstring, to the module it is given.
 */
#include "BatchPlanBinding.h"
#include "PathArgument.h"

#include "cli/BatchPlan.h"
#include "cli/CliRecipe.h"
#include "command/CommandTable.h"
#include "io/ImageFormats.h"

#include <pybind11/stl.h>

#include <string>
#include <vector>

namespace py = pybind11;

namespace {

py::list PlanBatchForPython(const std::vector<py::object>& inputs, const py::object& outputDir,
                            const py::object& command, const std::string& strFormat, bool bRecursive, bool bOverwrite,
                            const py::object& recipe)
{
    // Exactly one of the two must be given: both None and both set make the sides equal and raise
    // TypeError.
    if (command.is_none() == recipe.is_none())
        throw py::type_error("plan_batch takes a command or a recipe");
    std::string strCommand;
    if (!recipe.is_none()) {
        strCommand = RecipeStem(FileSystemPath(recipe));
    } else {
        strCommand = command.cast<std::string>();
        const CCommandInfo* pCommand = FindCommandByCliName(strCommand);
        // A table entry without a run function is refused like a name that is not in the table.
        if (!pCommand || !pCommand->pfnRun)
            throw py::value_error("unknown command '" + strCommand + "' (corvala.commands() lists them)");
    }
    const auto eFormat = ImageFormatFromName(strFormat);
    if (!eFormat)
        throw py::value_error("unknown format '" + strFormat + "' (bmp, png, tif, jpg or webp)");
    CBatchPlanRequest request;
    for (const py::object& input : inputs)
        request.inputs.push_back(FileSystemPath(input));
    request.strOutputDir = FileSystemPath(outputDir);
    // Holds the recipe's stem when a recipe was given, so the planner names outputs the same way
    // in both cases.
    request.strCommand = strCommand;
    request.strExtension = ImageFormatExtension(*eFormat);
    request.bRecursive = bRecursive;
    request.bOverwrite = bOverwrite;
    std::vector<CBatchItem> items;
    {
        py::gil_scoped_release release;
        items = PlanBatch(request);
    }
    // File names are bytes that need not be valid UTF-8. Going through bytes and os.fsdecode keeps
    // such names usable, where pybind11's own string conversion would raise.
    const py::object fsdecode = py::module_::import("os").attr("fsdecode");
    py::list plan;
    for (const CBatchItem& item : items) {
        const char* pszStep = item.eStep == EBatchStep::Run ? "run" : item.eStep == EBatchStep::Skip ? "skip" : "fail";
        plan.append(py::make_tuple(fsdecode(py::bytes(item.strInput)), fsdecode(py::bytes(item.strOutput)), pszStep,
                                   item.strReason));
    }
    return plan;
}
} // namespace

void RegisterBatchPlan(py::module_& module)
{
    // command is positional but optional, so that recipe= can stand alone; the arguments after
    // kw_only must be named.
    module.def(
        "plan_batch", &PlanBatchForPython, py::arg("inputs"), py::arg("output_dir"), py::arg("command") = py::none(),
        py::kw_only(), py::arg("format") = "bmp", py::arg("recursive") = false, py::arg("overwrite") = false,
        py::arg("recipe") = py::none(),
        R"(plan_batch(inputs, output_dir, command=None, *, format="bmp", recursive=False, overwrite=False, recipe=None) -> list

What corvala-cli batch would do with these inputs, decided before anything runs: a list, in sorted
input order, of (input, output, step, reason) with step "run", "skip" (the output exists and
overwrite is off) or "fail" (missing or unreadable input, an output that would replace an input or
another input's output). A file's position in the list is what batch adds to the random seed.
Folders give their image files (with recursive, their subfolders' too). With recipe (a recipe
file's path) instead of a command, the outputs are named as batch --recipe names them:
STEM.RECIPE.EXT, RECIPE the file's name without .corvala.json or .json. Raises ValueError for an
unknown command or format.)");
}
