#pragma once
// A recipe is what made a picture: the input file's name and the ordered steps since it was opened,
// each a command's CLI name and the options it used, the random seed included. This is its file form,
// versioned JSON (.corvala.json):
//
//   {"version": 1, "input": "photo.jpg",
//    "steps": [{"command": "edge-detect", "options": {"mask": "sobel", "formula": "sum"}},
//              {"command": "genetic", "options": {"population": 4, "random-seed": 1767398400}}]}
//
// Option values are kept as the CLI's texts (a number is written as a JSON number, a flag as true), so
// that the same parser checks them wherever a recipe is run. This layer checks only the form: fields
// it does not know are refused, naming them; commands and values are checked by the command layer.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

inline constexpr int kRecipeVersion = 1;

struct CRecipeStep {
    std::string strCommand;
    // (CLI option name without "--", value text) in the order the command declares them; a flag
    // that is set has the value "true".
    std::vector<std::pair<std::string, std::string>> options;

    bool operator==(const CRecipeStep&) const = default;
};

struct CRecipe {
    std::string strInput; // the input's file name as it was opened; may be empty
    std::vector<CRecipeStep> steps;

    bool operator==(const CRecipe&) const = default;
};

// Recipe files larger than this are refused before they are read.
inline constexpr std::size_t kMaxRecipeBytes = std::size_t(1) << 20;

// The recipe in `text`, or nullopt with the reason in strError ("not a recipe: ...", "unknown
// field 'x' in step 2", "version 2 is not one this program reads (it reads 1)").
std::optional<CRecipe> ParseRecipe(std::string_view text, std::string& strError);

// The file form, indented, ending with a newline.
std::string RecipeToJson(const CRecipe& recipe);

// Reads a recipe file: a regular file of at most kMaxRecipeBytes; false with the reason otherwise.
bool LoadRecipeFile(const std::string& strPath, CRecipe& recipe, std::string& strError);
// Writes it through the program's safe writer (atomic replace).
bool SaveRecipeFile(const std::string& strPath, const CRecipe& recipe, std::string& strError);
