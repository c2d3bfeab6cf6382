// The recipe's file form: what it keeps, what it refuses (each with its message), and files that
// are not recipes at all.
#include "command/RecipeFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
// Four steps that together cover the kinds of option value: words, a flag, whole numbers, a pair
// of coordinates and no options at all. The input name adds characters beyond ASCII.
CRecipe ThreeSteps()
{
    // The bytes c3 a9 are an e with acute accent in UTF-8. A hex escape runs on as long as hex
    // digits follow, so the t and the dot after them matter; a letter from a to f there would be
    // swallowed.
    return {"photo \xc3\xa9t\xc3\xa9.jpg",
            {{"edge-detect", {{"mask", "sobel"}, {"formula", "sum"}, {"output-type", "mono"}, {"inverse", "true"}}},
             {"genetic", {{"population", "4"}, {"generations", "8"}, {"random-seed", "1767398400"}}},
             {"region-grow", {{"seed", "3,4"}}},
             {"invert", {}}}};
}
} // namespace

TEST(RecipeFile, WrittenAndReadBackTheSame)
{
    const CRecipe recipe = ThreeSteps();
    // The searches below also fix the layout, one space after the colon, while the comparison at
    // the end checks the content. A seed of "3,4" is no single number and so stays a string.
    const std::string text = RecipeToJson(recipe);
    EXPECT_NE(text.find("\"version\": 1"), std::string::npos) << text;
    EXPECT_NE(text.find("\"population\": 4"), std::string::npos) << text; // numbers as numbers
    EXPECT_NE(text.find("\"inverse\": true"), std::string::npos) << text; // flags as true
    EXPECT_NE(text.find("\"seed\": \"3,4\""), std::string::npos) << text;
    std::string strError;
    const auto back = ParseRecipe(text, strError);
    ASSERT_TRUE(back) << strError;
    EXPECT_EQ(*back, recipe);
}

TEST(RecipeFile, OtherSpellingsOfTheSameValues)
{
    // A list of numbers is joined with commas into the text the option takes on the command line,
    // so [3, 4] and "3,4" mean the same. A missing input becomes an empty name and missing options
    // an empty list.
    std::string strError;
    const auto recipe = ParseRecipe(R"({"version": 1, "steps": [
        {"command": "edge-detect", "options": {"mask": [1, 2, 3, 4, 5, 6, 7, 8, 9], "inverse": false}},
        {"command": "region-grow", "options": {"seed": [3, 4]}},
        {"command": "median"}]})",
                                    strError);
    ASSERT_TRUE(recipe) << strError;
    ASSERT_EQ(recipe->steps.size(), 3u);
    EXPECT_EQ(recipe->strInput, "");
    // Options are a vector of pairs, so their order in the file is kept and compared too.
    EXPECT_EQ(recipe->steps[0].options,
              (std::vector<std::pair<std::string, std::string>>{{"mask", "1,2,3,4,5,6,7,8,9"}, {"inverse", "false"}}));
    EXPECT_EQ(recipe->steps[1].options[0].second, "3,4");
    EXPECT_TRUE(recipe->steps[2].options.empty());
}

TEST(RecipeFile, RefusedFormsSayWhy)
{
    // Steps are counted from 1 in the messages: the null population sits in the second step and is
    // reported as step 2. The number 2e308 is well-formed but beyond the range of a double, and
    // counts as damage.
    const struct {
        const char* pszText;
        const char* pszMessage;
    } cases[] = {
        {"", "not a recipe: the JSON is damaged"},
        {"{\"version\": 1, \"steps\": [", "not a recipe: the JSON is damaged"},
        {"[1, 2]", "not a recipe: the file holds no JSON object"},
        {R"({"version": 1, "steps": [{"command": "median", "options": {"x": 2e308}}]})",
         "not a recipe: the JSON is damaged"},
        {R"({"steps": []})", "not a recipe: no version number"},
        {R"({"version": "1", "steps": []})", "not a recipe: no version number"},
        {R"({"version": 2, "steps": []})", "version 2 is not one this program reads (it reads 1)"},
        {R"({"version": 1})", "not a recipe: no list of steps"},
        {R"({"version": 1, "steps": [], "author": "x"})",
         "unknown field 'author' (a recipe has version, input and steps)"},
        {R"({"version": 1, "steps": [{"command": "median", "when": 3}]})",
         "unknown field 'when' in step 1 (a step has command and options)"},
        {R"({"version": 1, "steps": [{"options": {}}]})", "step 1 has no command"},
        {R"({"version": 1, "steps": [3]})", "step 1 is not an object"},
        {R"({"version": 1, "steps": [{"command": "median"}, {"command": "genetic", "options": {"population": null}}]})",
         "option 'population' of step 2 takes a string, a number, true or false, or a list of numbers"},
        {R"({"version": 1, "steps": [{"command": "edge-detect", "options": {"mask": ["a"]}}]})",
         "option 'mask' of step 1 takes a list of numbers"},
        {R"({"version": 1, "steps": [{"command": "edge-detect", "options": 3}]})",
         "the options of step 1 are not an object"},
        {R"({"version": 1, "input": 7, "steps": []})", "the input is not a file name"},
        {R"({"version": 1, "input": "a\u0000b", "steps": []})", "the input's name holds a NUL byte"},
    };
    for (const auto& c : cases) {
        std::string strError;
        EXPECT_FALSE(ParseRecipe(c.pszText, strError)) << c.pszText;
        // Searching backwards from position 0 can match just at the start, so pszMessage has to be
        // a prefix and more detail may follow it.
        EXPECT_EQ(strError.rfind(c.pszMessage, 0), 0u) << c.pszText << " gave: " << strError;
    }
}

TEST(RecipeFile, FilesThatAreNotRecipesAreRefusedWithoutWaiting)
{
    // The process id gives each running test program a directory of its own.
    const fs::path dir = fs::path(::testing::TempDir()) / ("corvala-recipe-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string strError;
    ASSERT_TRUE(SaveRecipeFile((dir / "r.corvala.json").string(), ThreeSteps(), strError)) << strError;
    CRecipe recipe;
    ASSERT_TRUE(LoadRecipeFile((dir / "r.corvala.json").string(), recipe, strError)) << strError;
    EXPECT_EQ(recipe, ThreeSteps());

    // Opening a pipe for reading normally blocks until a writer comes, and none does here. A
    // loader that opened it that way would hang the test instead of failing it.
    ASSERT_EQ(mkfifo((dir / "fifo.json").c_str(), 0600), 0);
    EXPECT_FALSE(LoadRecipeFile((dir / "fifo.json").string(), recipe, strError));
    EXPECT_NE(strError.find("not a regular file"), std::string::npos) << strError;
    EXPECT_FALSE(LoadRecipeFile(dir.string(), recipe, strError));
    EXPECT_NE(strError.find("not a regular file"), std::string::npos) << strError;
    // This text comes from the system's own error for a missing path, not from the recipe parser.
    EXPECT_FALSE(LoadRecipeFile((dir / "missing.json").string(), recipe, strError));
    EXPECT_NE(strError.find("No such file"), std::string::npos) << strError;
    // Growing the valid file to one byte over the limit pads it with zero bytes. The size has to
    // be the reason given, not the damaged JSON this also makes.
    fs::resize_file(dir / "r.corvala.json", kMaxRecipeBytes + 1);
    EXPECT_FALSE(LoadRecipeFile((dir / "r.corvala.json").string(), recipe, strError));
    EXPECT_NE(strError.find("larger than"), std::string::npos) << strError;
    // The unnamed stream is closed at the end of this statement, so the text is on disk before the
    // load reads it.
    std::ofstream(dir / "bad.json") << "{\"version\": 1, \"steps\": [], \"x\": 1}";
    EXPECT_FALSE(LoadRecipeFile((dir / "bad.json").string(), recipe, strError));
    // Compared whole: the loader wraps the parser's message with the path and a closing full stop.
    EXPECT_EQ(strError, "The recipe " + (dir / "bad.json").string() +
                            " is refused: unknown field 'x' (a recipe has version, input and steps).");
    fs::remove_all(dir);
}
