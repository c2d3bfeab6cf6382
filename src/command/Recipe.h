#pragma once
// Running a recipe (command/RecipeFile.h): every step checked before any work, then each step's
// command on the picture the step before made, as the window's "Use Result as Image" takes it (the
// image's width and height of the result, its border included). The window, the CLI, Python and the
// Dask example all run recipes through this, so a recipe gives the same bytes everywhere.
#include "command/CommandTable.h"
#include "command/Crop.h"
#include "command/ProcessingFrame.h"
#include "command/RecipeFile.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// A step whose command and options were checked: what the frame runs, or a crop (the window's Crop to
// Selection, `corvala-cli crop`), whose picture has the rectangle's size; pCommand is null for it.
struct CResolvedStep {
    const CCommandInfo* pCommand = nullptr;
    CCommandParams params;
    std::optional<CCropRect> crop;
};

// The name a crop step has in a recipe, and its one option: "rect" = "X,Y,W,H".
inline constexpr const char* kCropStepName = "crop";

// Checks every step: a command that exists and makes a picture, options it reads, values in range.
// False with the CLI's own message, naming the step ("step 2 (genetic): --population takes ...").
// A step without a random seed gets one from the clock, as the CLI's run does.
bool ResolveRecipe(const CRecipe& recipe, std::vector<CResolvedStep>& steps, std::string& strError);

// The step that records a command run with these parameters: every option the command reads, with
// the values used (the random seed as the number it was).
CRecipeStep RecipeStepOf(const CCommandInfo& command, const CCommandParams& params);

// Called before each step runs: its index and the number of steps.
using RecipeStepStartFn = std::function<void(std::size_t nStep, std::size_t nSteps)>;

// Runs the steps on the document's image. When the outcome is Done, the top nShownRows rows of
// `result` are the last step's picture as the view shows it. A refusal or interruption in any step
// ends the run with that step's outcome (its message names the step when there are several).
CFrameOutcome RunRecipe(const std::vector<CResolvedStep>& steps, const CCorvalaDoc& doc, CProgress& progress,
                        CRaster& result, int& nShownRows, const RecipeStepStartFn& onStepStart = {});
