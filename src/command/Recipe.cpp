/*
 * Turns the text steps of a recipe into checked commands and runs them as a chain. ResolveRecipe
 * fills a list in which an entry holds either a crop rectangle or a command pointer with its
 * parameters, and RunRecipe relies on that list without checking it again. Between steps the
 * picture travels from the result raster into a local document, which is the next step's source,
 * so the caller's document stays as it was.
 */
#include "command/Recipe.h"

#include "command/CommandOptions.h"
#include "dib/Myfile.h"

#include <algorithm>
#include <string>

namespace {
// nIndex counts from 0 and the message from 1: index 1 with genetic gives "step 2 (genetic)".
std::string StepName(std::size_t nIndex, const std::string& strCommand)
{
    return "step " + std::to_string(nIndex + 1) + " (" + strCommand + ")";
}
} // namespace

bool ResolveRecipe(const CRecipe& recipe, std::vector<CResolvedStep>& steps, std::string& strError)
{
    // After a failure the list may hold the steps before the bad one, so it is usable only when
    // this returns true.
    steps.clear();
    if (recipe.steps.empty()) {
        strError = "the recipe has no steps";
        return false;
    }
    for (std::size_t i = 0; i < recipe.steps.size(); ++i) {
        const CRecipeStep& step = recipe.steps[i];
        if (step.strCommand == kCropStepName) {
            std::string strWhy;
            std::optional<CCropRect> rect;
            if (step.options.size() != 1 || step.options[0].first != "rect")
                strWhy = "a crop takes one option, rect X,Y,W,H";
            else
                rect = ParseCropRect(step.options[0].second, strWhy);
            if (!rect) {
                strError = StepName(i, step.strCommand) + ": " + strWhy;
                return false;
            }
            // pCommand stays null here, so code that walks the list has to test crop before it
            // follows the pointer.
            CResolvedStep resolved;
            resolved.crop = rect;
            steps.push_back(resolved);
            continue;
        }
        const CCommandInfo* pCommand = FindCommandByCliName(step.strCommand);
        if (!pCommand || !pCommand->pfnRun) {
            strError = StepName(i, step.strCommand) + ": unknown command '" + step.strCommand +
                       "' (corvala-cli list shows them)";
            return false;
        }
        CParsedOptions parsed = ParseCommandOptions(*pCommand, step.options);
        if (!parsed.params) {
            strError = StepName(i, step.strCommand) + ": " + parsed.strError;
            return false;
        }
        steps.push_back({pCommand, *parsed.params, std::nullopt});
    }
    return true;
}

CRecipeStep RecipeStepOf(const CCommandInfo& command, const CCommandParams& params)
{
    CRecipeStep step;
    // std::string cannot be built from a null pointer, hence the empty name.
    step.strCommand = command.pszCliName ? command.pszCliName : "";
    step.options = DescribeCommandOptions(command, params);
    return step;
}

CFrameOutcome RunRecipe(const std::vector<CResolvedStep>& steps, const CCorvalaDoc& doc, CProgress& progress,
                        CRaster& result, int& nShownRows, const RecipeStepStartFn& onStepStart)
{
    CCorvalaDoc chained;
    const CCorvalaDoc* pSource = &doc;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (onStepStart)
            onStepStart(i, steps.size());
        if (steps[i].crop) {
            int nWidth = 0, nHeight = 0;
            GetImageSize(*pSource, nWidth, nHeight);
            CRaster source;
            std::string strWhy;
            const auto rect = ClipCropRect(*steps[i].crop, nWidth, nHeight, strWhy);
            if (rect && !PaintDocument(*pSource, source))
                strWhy = "Not enough memory to crop the image.";
            // A failed clip skips PaintDocument and leaves source empty; the order of these tests
            // keeps *rect from being read without a rectangle.
            if (!rect || !source.Width() || !CropRaster(source, nHeight, *rect, result, strWhy))
                return {EFrameResult::Refused, StepName(i, kCropStepName) + ": " +
                                                   (strWhy.empty() ? "Not enough memory to crop the image." : strWhy)};
            nShownRows = result.Height();
            if (i + 1 == steps.size())
                return {};
            // The crop is passed on at its full height, whereas a command's result is cut to its
            // source's height.
            const HDIB hNext = DibFromRaster(result, result.Height());
            if (!hNext)
                return {EFrameResult::Refused,
                        StepName(i, kCropStepName) + ": Not enough memory to make the result the next step's image."};
            chained.AttachImage(hNext);
            pSource = &chained;
            continue;
        }
        int nExtraHeight = 0;
        CFrameOutcome outcome =
            RunImageCommand(*steps[i].pCommand, *pSource, steps[i].params, progress, result, nExtraHeight);
        if (outcome.eResult != EFrameResult::Done) {
            // A lone step's message goes out unprefixed, and an empty message stays empty.
            if (steps.size() > 1 && !outcome.strMessage.empty())
                outcome.strMessage = StepName(i, steps[i].pCommand->pszCliName) + ": " + outcome.strMessage;
            return outcome;
        }
        int nWidth = 0, nHeight = 0;
        GetImageSize(*pSource, nWidth, nHeight);
        if (i + 1 == steps.size()) {
            // With a 100-row source, 20 extra rows and a 110-row result, min(110, 120) shows 110.
            nShownRows = std::min(result.Height(), nHeight + nExtraHeight);
            return outcome;
        }
        // The next step's image, as "Use Result as Image" makes it: the image-sized part of the result.
        const HDIB hNext = DibFromRaster(result, nHeight);
        if (!hNext)
            return {EFrameResult::Refused, StepName(i, steps[i].pCommand->pszCliName) +
                                               ": Not enough memory to make the result the next step's image."};
        chained.AttachImage(hNext);
        pSource = &chained;
    }
    // Only an empty list gets here, as the last step returns inside the loop.
    return {EFrameResult::Refused, "the recipe has no steps"};
}
