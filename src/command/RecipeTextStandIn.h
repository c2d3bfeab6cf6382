#pragma once
// Temporary: the recipe as text to paste, until the command layer's own version is in.
#include "command/RecipeFile.h"

#include <string>

std::string RecipeCommandLine(const CRecipe& recipe, const std::string& strInput, const std::string& strOutput);
std::string RecipePython(const CRecipe& recipe, const std::string& strInput, const std::string& strOutput);
