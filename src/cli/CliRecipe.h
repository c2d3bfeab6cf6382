#pragma once
// corvala-cli recipe, and the recipe parts of run and batch: a recipe file's steps replayed on an
// image through command/Recipe.h, and run's one step saved as a recipe.
#include "command/Recipe.h"
#include "io/ImageEncode.h"
#include "io/ImageFormats.h"

#include <string>
#include <vector>

// The recipe at strPath ("-": standard input), checked step by step. False after printing the
// CLI's message for a file that cannot be read, a refused form, or a step the command layer refuses.
bool LoadCliRecipe(const std::string& strPath, CRecipe& recipe, std::vector<CResolvedStep>& steps);

// The name batch gives the results of a recipe: the file's name without .corvala.json or .json.
std::string RecipeStem(const std::string& strPath);

// Whether the step's recipe gives its random seed (a step without one draws it).
bool StepGivesRandomSeed(const CRecipeStep& step);

// Prints the seed a run drew from the clock, when stderr is a terminal (a script has its recipe).
void ReportDrawnSeed(std::uint32_t nSeed);

// Runs the recipe on strInput and writes the last step's picture as run writes a command's. Exit
// codes as run; kExitUsage for a refused recipe, before the input is read.
int CliRecipe(const std::string& strRecipe, const std::string& strInput, const std::string& strOutput,
              EImageFormat eFormat, const CEncodeOptions& encode = {});

// Writes the one-step recipe of a run: the command and the values it used, the seed included.
// kExitOk, or kExitRefused after printing why it could not be written.
int SaveRunRecipe(const std::string& strPath, const CCommandInfo& command, const CCommandParams& params,
                  const std::string& strInput);
