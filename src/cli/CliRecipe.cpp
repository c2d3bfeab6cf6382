#include "cli/CliRecipe.h"

#include "cli/CliCommands.h"
#include "cli/CliImageFiles.h"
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
void PrintError(const std::string& strMessage) { std::fprintf(stderr, "corvala-cli: %s\n", strMessage.c_str()); }

// Standard input as a recipe's text, at most kMaxRecipeBytes.
bool ReadRecipeFromStandardInput(std::string& text, std::string& strError)
{
    char chunk[1 << 14];
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (n == 0)
            return true;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            strError = "Cannot read the recipe from the standard input.";
            return false;
        }
        if (text.size() + std::size_t(n) > kMaxRecipeBytes) {
            strError = "The recipe on the standard input is larger than " + std::to_string(kMaxRecipeBytes >> 20) +
                       " MiB, which no recipe is.";
            return false;
        }
        text.append(chunk, std::size_t(n));
    }
}

bool LoadRecipeText(const std::string& strPath, CRecipe& recipe, std::string& strError)
{
    if (strPath != kStandardStream)
        return LoadRecipeFile(strPath, recipe, strError);
    std::string text;
    if (!ReadRecipeFromStandardInput(text, strError))
        return false;
    std::string strWhy;
    auto parsed = ParseRecipe(text, strWhy);
    if (!parsed) {
        strError = "The recipe on the standard input is refused: " + strWhy + ".";
        return false;
    }
    recipe = std::move(*parsed);
    return true;
}

int ReportCancelled()
{
    std::fprintf(stderr, "Cancelled.\n");
    return kExitCancelled;
}
} // namespace

bool LoadCliRecipe(const std::string& strPath, CRecipe& recipe, std::vector<CResolvedStep>& steps)
{
    std::string strError;
    if (!LoadRecipeText(strPath, recipe, strError) || !ResolveRecipe(recipe, steps, strError)) {
        PrintError(strError);
        return false;
    }
    return true;
}

std::string RecipeStem(const std::string& strPath)
{
    if (strPath == kStandardStream)
        return "recipe";
    std::string name = std::filesystem::path(strPath).filename().string();
    for (const std::string suffix : {".corvala.json", ".json"})
        if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            return name.substr(0, name.size() - suffix.size());
    return name;
}

bool StepGivesRandomSeed(const CRecipeStep& step)
{
    return std::any_of(step.options.begin(), step.options.end(),
                       [](const auto& option) { return option.first == kRandomSeedOption.pszName; });
}

void ReportDrawnSeed(std::uint32_t nSeed)
{
    if (StderrIsTerminal())
        std::fprintf(stderr, "corvala-cli: random seed %u\n", unsigned(nSeed));
}

int CliRecipe(const std::string& strRecipe, const std::string& strInput, const std::string& strOutput,
              EImageFormat eFormat)
{
    if (strRecipe == kStandardStream && strInput == kStandardStream) {
        PrintError("the recipe and the input cannot both be the standard input");
        return kExitUsage;
    }
    CRecipe recipe;
    std::vector<CResolvedStep> steps;
    if (!LoadCliRecipe(strRecipe, recipe, steps))
        return kExitUsage;
    for (std::size_t i = 0; i < steps.size(); ++i)
        if (CommandReadsOption(*steps[i].pCommand, kRandomSeedOption) && !StepGivesRandomSeed(recipe.steps[i]))
            ReportDrawnSeed(steps[i].params.nRandomSeed);
    // The last step's size is known only after the others ran; the path is checked before any work.
    if (strOutput != kStandardStream)
        if (const auto problem = CheckWritablePath(strOutput)) {
            std::fprintf(stderr, "%s\n", problem->c_str());
            return kExitRefused;
        }
    CCorvalaDoc doc;
    if (int nExit = kExitBadInput; !OpenCliInput(doc, strInput, &nExit))
        return nExit;
    CTerminalProgress progress(StderrIsTerminal());
    CRaster result;
    int nShownRows = 0;
    // The frame's messages are held back, so that a refusal is printed once, naming its step.
    std::optional<CMessageCapture> capture(std::in_place);
    const CFrameOutcome outcome = RunRecipe(steps, doc, progress, result, nShownRows, [&](std::size_t i, std::size_t n) {
        if (n > 1)
            progress.SetStatusPaneText("Step " + std::to_string(i + 1) + " of " + std::to_string(n) + ": " +
                                       steps[i].pCommand->pszCliName);
    });
    const std::string strShown = outcome.strMessage.empty() ? capture->Text("\n") : outcome.strMessage;
    capture.reset();
    if (outcome.eResult != EFrameResult::Done && outcome.eResult != EFrameResult::Interrupted && !strShown.empty())
        std::fprintf(stderr, "%s\n", strShown.c_str());
    switch (outcome.eResult) {
    case EFrameResult::Done:
        break;
    case EFrameResult::NoImage:
        return kExitBadInput;
    case EFrameResult::Cancelled:
    case EFrameResult::Refused:
        return kExitRefused;
    case EFrameResult::Interrupted:
        return ReportCancelled();
    }
    if (progress.IsCancelRequested())
        return ReportCancelled();
    return SaveCliOutput(result, nShownRows, strOutput, eFormat);
}

int SaveRunRecipe(const std::string& strPath, const CCommandInfo& command, const CCommandParams& params,
                  const std::string& strInput)
{
    CRecipe recipe;
    if (strInput != kStandardStream)
        recipe.strInput = std::filesystem::path(strInput).filename().string();
    recipe.steps.push_back(RecipeStepOf(command, params));
    std::string strError;
    if (SaveRecipeFile(strPath, recipe, strError))
        return kExitOk;
    std::fprintf(stderr, "%s\n", strError.c_str());
    return kExitRefused;
}
