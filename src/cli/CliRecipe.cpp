/*
 * Runs a recipe, a list of steps, on one image and saves the result, and can also write a single
 * command run back as a recipe. CliRecipe loads and resolves the steps, checks the output path,
 * opens the input, runs the steps and saves, in that order, so that cheap refusals come before the
 * costly work. Recipes come from a file or a stream; the stream route reads and parses the text
 * here. Failures are reported on stderr and end in an exit code.
 */
#include "cli/CliRecipe.h"

#include "cli/CliCommands.h"
#include "cli/CliImageFiles.h"
#include "cli/CliMessage.h"
#include "cli/TerminalProgress.h"
#include "command/CommandOptions.h"
#include "dib/CorvalaDoc.h"
#include "platform/MessageBox.h"
#include "platform/SafeWrite.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <unistd.h>

namespace {
void PrintError(const std::string& strMessage) { PrintCliMessage(strMessage); }

// A stream (standard input, or a pipe as <(...) gives) as a recipe's text, at most kMaxRecipeBytes.
bool ReadRecipeFromStream(int nDescriptor, const std::string& strWhere, std::string& text, std::string& strError)
{
    char chunk[1 << 14];
    for (;;) {
        const ssize_t n = ::read(nDescriptor, chunk, sizeof chunk);
        if (n == 0)
            return true;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            strError = "Cannot read the recipe from " + strWhere + ".";
            return false;
        }
        // Checked before the append, so the text never exceeds the limit. The shift turns bytes
        // into MiB: 1048576 >> 20 is 1.
        if (text.size() + std::size_t(n) > kMaxRecipeBytes) {
            strError = "The recipe on " + strWhere + " is larger than " + std::to_string(kMaxRecipeBytes >> 20) +
                       " MiB, which no recipe is.";
            return false;
        }
        text.append(chunk, std::size_t(n));
    }
}

bool LoadRecipeText(const std::string& strPath, CRecipe& recipe, std::string& strError)
{
    const int nDescriptor = InputStreamDescriptor(strPath);
    // A path that is no stream is left to LoadRecipeFile; only a stream needs the reading, parsing
    // and error text below.
    if (nDescriptor < 0)
        return LoadRecipeFile(strPath, recipe, strError);
    const std::string strWhere = strPath == kStandardStream ? std::string("the standard input") : strPath;
    std::string text;
    if (!ReadRecipeFromStream(nDescriptor, strWhere, text, strError))
        return false;
    std::string strWhy;
    auto parsed = ParseRecipe(text, strWhy);
    if (!parsed) {
        strError = "The recipe on " + strWhere + " is refused: " + strWhy + ".";
        return false;
    }
    recipe = std::move(*parsed);
    return true;
}
} // namespace

bool LoadCliRecipe(const std::string& strPath, CRecipe& recipe, std::vector<CResolvedStep>& steps)
{
    std::string strError;
    // Resolving runs only on a recipe that loaded. Either step leaves its reason in strError,
    // which is printed once here, so callers need only return.
    if (!LoadRecipeText(strPath, recipe, strError) || !ResolveRecipe(recipe, steps, strError)) {
        PrintError(strError);
        return false;
    }
    return true;
}

// Gives the recipe's name without directory or suffix. The longer suffix is tried first:
// "film.corvala.json" becomes "film", where ".json" alone would leave "film.corvala". A file
// called just ".json" keeps its name, since the stem must not be empty.
std::string RecipeStem(const std::string& strPath)
{
    if (InputStreamDescriptor(strPath) >= 0)
        return "recipe";
    std::string name = std::filesystem::path(strPath).filename().string();
    for (const std::string suffix : {".corvala.json", ".json"})
        if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            return name.substr(0, name.size() - suffix.size());
    return name;
}

// Looks at the options as the recipe wrote them, because the resolved parameters hold a seed
// whether or not it was given.
bool StepGivesRandomSeed(const CRecipeStep& step)
{
    return std::any_of(step.options.begin(), step.options.end(),
                       [](const auto& option) { return option.first == kRandomSeedOption.pszName; });
}

void ReportDrawnSeed(std::uint32_t nSeed)
{
    if (StderrIsTerminal() && CliVerbosity() != ECliVerbosity::Quiet)
        PrintCliMessage("random seed " + std::to_string(nSeed));
}

int CliRecipe(const std::string& strRecipe, const std::string& strInput, const std::string& strOutput,
              EImageFormat eFormat, const CEncodeOptions& encode)
{
    // Both would read the same descriptor, and whichever came first would take everything up to
    // the end.
    if (strRecipe == kStandardStream && strInput == kStandardStream) {
        PrintError("the recipe and the input cannot both be the standard input");
        return kExitUsage;
    }
    CRecipe recipe;
    std::vector<CResolvedStep> steps;
    if (!LoadCliRecipe(strRecipe, recipe, steps))
        return kExitUsage;
    // Reports a seed only for a step that uses one and was not given it. steps and recipe.steps
    // are read by the same index and must stay parallel; a crop step has no pCommand and is passed
    // over.
    for (std::size_t i = 0; i < steps.size(); ++i)
        if (steps[i].pCommand && CommandReadsOption(*steps[i].pCommand, kRandomSeedOption) &&
            !StepGivesRandomSeed(recipe.steps[i]))
            ReportDrawnSeed(steps[i].params.nRandomSeed);
    // The last step's size is known only after the others ran; the path is checked before any work.
    if (strOutput != kStandardStream)
        if (const auto problem = CheckWritablePath(strOutput)) {
            PrintCliMessage(*problem);
            return kExitRefused;
        }
    CCorvalaDoc doc;
    if (int nExit = kExitBadInput; !OpenCliInput(doc, strInput, &nExit))
        return nExit;
    CTerminalProgress progress(ProgressShown());
    CRaster result;
    int nShownRows = 0;
    // The frame's messages are held back, so that a refusal is printed once, naming its step.
    std::optional<CMessageCapture> capture(std::in_place);
    const CFrameOutcome outcome =
        RunRecipe(steps, doc, progress, result, nShownRows, [&](std::size_t i, std::size_t n) {
            // The index counts from 0, so the first of three steps is shown as "Step 1 of 3". A
            // recipe of one step shows no such text.
            if (n > 1)
                progress.SetStatusPaneText("Step " + std::to_string(i + 1) + " of " + std::to_string(n) + ": " +
                                           (steps[i].pCommand ? steps[i].pCommand->pszCliName : kCropStepName));
        });
    // The captured text must be fetched before reset destroys the capture, and the capture ends
    // before the save, so that messages from there are not held back.
    const std::string strShown = outcome.strMessage.empty() ? capture->Text("\n") : outcome.strMessage;
    capture.reset();
    // An interrupted run prints no message here; its exit code is settled below.
    if (outcome.eResult != EFrameResult::Done && outcome.eResult != EFrameResult::Interrupted && !strShown.empty())
        PrintCliMessage(strShown);
    // An empty optional means the outcome is no failure and the result can be used.
    if (const std::optional<int> nExit = FailureExitOf(outcome.eResult))
        return *nExit;
    // A cancel may arrive after the last step has finished. Asking before the save means that no
    // output is written in that case.
    if (progress.IsCancelRequested())
        return ReportCancelled();
    return SaveCliOutput(result, nShownRows, strOutput, eFormat, encode);
}

int SaveRunRecipe(const std::string& strPath, const CCommandInfo& command, const CCommandParams& params,
                  const std::string& strInput)
{
    CRecipe recipe;
    // Only the file name is kept, not its directory: "photos/in.png" is recorded as "in.png". For
    // standard input the field stays as the recipe was created.
    if (strInput != kStandardStream)
        recipe.strInput = std::filesystem::path(strInput).filename().string();
    recipe.steps.push_back(RecipeStepOf(command, params));
    std::string strError;
    if (SaveRecipeFile(strPath, recipe, strError))
        return kExitOk;
    PrintCliMessage(strError);
    return kExitRefused;
}
