#pragma once
// The recipe functions behind corvala.Recipe and corvala.run_recipe: the file form, the checks and
// the runner of command/Recipe.h, and the command line and snippet that replay a recipe.
#include <pybind11/pybind11.h>

void RegisterRecipe(pybind11::module_& m);
