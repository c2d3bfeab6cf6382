/*
 * Carries recipes between Python tuples and the command layer's CRecipe, and registers the
 * functions that parse, load, save, run and print them. Incoming steps pass through RecipeOf, and
 * recipes read from text or a file go back through TupleOf. Path arguments are encoded while the
 * GIL is held, and the GIL is then released around the file work. A run resolves its steps and
 * keywords before it looks at the image, so a bad recipe is reported first.
 */
#include "RecipeBinding.h"

#include "ArrayCommand.h"
#include "CallErrors.h"
#include "Interrupt.h"
#include "InterruptibleRun.h"
#include "PathArgument.h"
#include "RunOptions.h"

#include "command/Recipe.h"
#include "command/RecipeScripts.h"
#include "platform/Parallel.h"
#include "platform/PlainCode.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <string>
#include <utility>
#include <vector>

namespace py = pybind11;

namespace {
// A recipe as Python hands it over and gets it back: (input, [(command, [(option, text), ...]), ...]).
using CStepTuple = std::pair<std::string, std::vector<std::pair<std::string, std::string>>>;
using CRecipeTuple = std::pair<std::string, std::vector<CStepTuple>>;

// Keeps the order of the steps and of the options within a step; RecipeOf is the reverse.
CRecipeTuple TupleOf(const CRecipe& recipe)
{
    CRecipeTuple tuple{recipe.strInput, {}};
    for (const CRecipeStep& step : recipe.steps)
        tuple.second.emplace_back(step.strCommand, step.options);
    return tuple;
}

// Copies without checking: an unknown command or option passes through here and is left for
// ResolveRecipe to refuse when the recipe is run.
CRecipe RecipeOf(const std::string& strInput, const std::vector<CStepTuple>& steps)
{
    CRecipe recipe{strInput, {}};
    for (const auto& [command, options] : steps)
        recipe.steps.push_back({command, options});
    return recipe;
}

// Wraps the parser's reason in a sentence, so the reason "x" reads "The recipe is refused: x.";
// Load passes its message on as it stands.
CRecipeTuple FromJson(const std::string& text)
{
    std::string strError;
    const auto recipe = ParseRecipe(text, strError);
    if (!recipe)
        throw py::value_error("The recipe is refused: " + strError + ".");
    return TupleOf(*recipe);
}

CRecipeTuple Load(const py::object& path)
{
    // Calls into Python, so it has to come before the GIL is released below.
    const std::string strPath = FileSystemPath(path);
    CRecipe recipe;
    std::string strError;
    bool bLoaded = false;
    {
        py::gil_scoped_release release;
        bLoaded = LoadRecipeFile(strPath, recipe, strError);
    }
    // rfind from position 0 can match at the start only, which makes it a prefix test: a refusal
    // that has "Cannot read" further on stays a ValueError.
    if (!bLoaded) {
        // A file that cannot be read is the file system's failure; one that is read and refused, the recipe's.
        if (strError.rfind("Cannot read", 0) == 0)
            throw CFileError(strError);
        throw py::value_error(strError);
    }
    return TupleOf(recipe);
}

void Save(const py::object& path, const std::string& strInput, const std::vector<CStepTuple>& steps)
{
    const std::string strPath = FileSystemPath(path);
    const CRecipe recipe = RecipeOf(strInput, steps);
    // Held to the end of the function. The path and the recipe are plain C++ values by now, and a
    // CFileError thrown below retakes the GIL as it unwinds, before Python sees the exception.
    py::gil_scoped_release release;
    std::string strError;
    if (!SaveRecipeFile(strPath, recipe, strError))
        throw CFileError(strError);
}

py::array Run(const std::vector<CStepTuple>& steps, const py::object& image, const py::object& threads,
              const py::object& plain)
{
    std::vector<CResolvedStep> resolved;
    std::string strError;
    if (!ResolveRecipe(RecipeOf({}, steps), resolved, strError))
        throw py::value_error(strError);
    const int nThreads = ParseThreadsKeyword(threads);
    const bool bPlain = ParsePlainKeyword(plain);
    // Declared outside the run so that it outlives the view, which the run reads.
    py::array keepAlive;
    const CImageArrayView view = CheckImageArray(image, keepAlive);
    CRaster result;
    int nShownRows = 0;
    // The lambda captures by reference: the run fills result and nShownRows in this frame, and
    // they are read once RunInterruptibly has returned.
    RunInterruptibly(bPlain, nThreads,
                     [&](CProgress& progress) { RunRecipeOnArray(resolved, view, progress, result, nShownRows); });
    return ArrayFromRaster(result, nShownRows);
}

// A text that holds file names' bytes, as Python's str of them (undecodable bytes kept as os.fsdecode keeps them).
py::object FileSystemText(const std::string& text)
{
    // The bytes object is needed because pybind11 turns a std::string into str as strict UTF-8,
    // which would throw on a file name in another encoding.
    return py::module_::import("os").attr("fsdecode")(py::bytes(text));
}

// The recipe's own input stays empty here, as both file names are given as arguments.
// PythonSnippet does the same.
py::object CommandLine(const std::vector<CStepTuple>& steps, const py::object& input, const py::object& output)
{
    return FileSystemText(RecipeCommandLine(RecipeOf({}, steps), FileSystemPath(input), FileSystemPath(output)));
}

py::object PythonSnippet(const std::vector<CStepTuple>& steps, const py::object& input, const py::object& output)
{
    return FileSystemText(RecipePython(RecipeOf({}, steps), FileSystemPath(input), FileSystemPath(output)));
}
} // namespace

void RegisterRecipe(py::module_& m)
{
    m.def("_recipe_from_json", &FromJson, py::arg("text"),
          "The recipe in a JSON text as (input, steps), steps [(command, [(option, text)])]; ValueError "
          "when it is refused.");
    m.def("_recipe_load", &Load, py::arg("path"), "A recipe file as _recipe_from_json gives it.");
    m.def("_recipe_save", &Save, py::arg("path"), py::arg("input"), py::arg("steps"),
          "Writes the recipe file atomically.");
    m.def(
        "_recipe_to_json",
        [](const std::string& strInput, const std::vector<CStepTuple>& steps) {
            return RecipeToJson(RecipeOf(strInput, steps));
        },
        py::arg("input"), py::arg("steps"), "The recipe's file form.");
    m.def("_run_recipe", &Run, py::arg("steps"), py::arg("image"), py::arg("threads"), py::arg("plain"),
          "Checks the steps (ValueError with corvala-cli's message) and runs them on the image.");
    m.def("_recipe_command_line", &CommandLine, py::arg("steps"), py::arg("input"), py::arg("output"),
          "The shell command line that writes the recipe's picture of input to output.");
    m.def("_recipe_python", &PythonSnippet, py::arg("steps"), py::arg("input"), py::arg("output"),
          "The Python snippet that writes the recipe's picture of input to output.");
}
