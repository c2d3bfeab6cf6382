// The batch verb's command line: every option reaches its field, bad values are bad usage.
#include "cli/CliArguments.h"
#include "platform/Parallel.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace {
// Parses command lines inside the test process and compares the resulting request or exit code
// with what the words should give; no program is started. Parse puts a program name in front of
// the words and hands them to ParseCliArguments with streams whose text is dropped. An empty
// exitCode means that the line was accepted and the request describes the work, so the tests
// assert that first and then read the fields; bad usage gives 1.
struct CParsed {
    std::optional<int> exitCode;
    CCliRequest request;
};

CParsed Parse(std::vector<const char*> args)
{
    args.insert(args.begin(), "corvala-cli");
    CParsed parsed;
    std::ostringstream out, err;
    parsed.exitCode = ParseCliArguments(int(args.size()), args.data(), parsed.request, out, err);
    // The default thread count outlives the call, so it goes back to 0 before another case parses.
    SetDefaultThreadCount(0);
    return parsed;
}
} // namespace

TEST(CliBatchArguments, OptionsReachTheRequest)
{
    // The two inputs stand between options, and PNG is in capitals: neither may matter. -j fills
    // nJobs alone, so nThreads stays 0.
    const CParsed p = Parse({"batch", "genetic", "-o", "out", "a.png", "photos", "--random-seed", "5", "-j", "3", "-r",
                             "--overwrite", "--format", "PNG", "--population", "6"});
    ASSERT_FALSE(p.exitCode);
    EXPECT_EQ(p.request.eVerb, ECliVerb::Batch);
    const CBatchOptions& b = p.request.batch;
    EXPECT_EQ(b.inputs, (std::vector<std::string>{"a.png", "photos"}));
    EXPECT_EQ(b.strOutputDir, "out");
    EXPECT_EQ(b.eFormat, EImageFormat::Png);
    EXPECT_TRUE(b.bRecursive);
    EXPECT_TRUE(b.bOverwrite);
    EXPECT_EQ(b.nJobs, 3);
    EXPECT_EQ(b.nThreads, 0);
    EXPECT_EQ(p.request.params.nRandomSeed, 5u);
    EXPECT_EQ(p.request.params.genetic.m_nGenerationSize, 6);

    // --threads reaches the batch from either side of the verb, and without --format the results
    // are BMP.
    EXPECT_EQ(Parse({"batch", "invert", "-o", "o", "x", "--threads", "2"}).request.batch.nThreads, 2);
    EXPECT_EQ(Parse({"--threads", "4", "batch", "invert", "-o", "o", "x"}).request.batch.nThreads, 4);
    EXPECT_EQ(Parse({"batch", "invert", "-o", "o", "x"}).request.batch.eFormat, EImageFormat::Bmp);
}

TEST(CliBatchArguments, BadValuesAreBadUsage)
{
    const std::vector<std::vector<const char*>> cases = {
        {"batch", "invert", "x"},       // no output folder
        {"batch", "invert", "-o", "o"}, // no input
        {"batch", "nonsense", "-o", "o", "x"},
        {"batch", "invert", "-o", "o", "x", "-j", "0"},
        {"batch", "invert", "-o", "o", "x", "--threads", "-1"},
        {"batch", "invert", "-o", "o", "x", "--format", "gif"},
    };
    // The last word of the line goes into the failure message to tell the cases apart.
    for (const auto& args : cases)
        EXPECT_EQ(Parse(args).exitCode, 1) << args[args.size() - 1];
}

TEST(CliBatchArguments, RecipeTakesEveryWordAsAnInput)
{
    // With --recipe no command name is expected, so a.png is already the first input. The seed is
    // kept as the text "9" here, not as a number in params.
    const CParsed p = Parse({"batch", "--recipe", "edges.corvala.json", "-o", "out", "a.png", "b.png", "--random-seed",
                             "9", "--format", "png"});
    ASSERT_FALSE(p.exitCode);
    EXPECT_EQ(p.request.eVerb, ECliVerb::Batch);
    EXPECT_EQ(p.request.batch.strRecipe, "edges.corvala.json");
    EXPECT_EQ(p.request.batch.inputs, (std::vector<std::string>{"a.png", "b.png"}));
    EXPECT_EQ(p.request.batch.strRandomSeed, "9");
    EXPECT_EQ(p.request.batch.eFormat, EImageFormat::Png);

    // Although the seed is kept as text, its value is still checked during parsing: -1 is refused.
    const std::vector<std::vector<const char*>> refused = {
        {"batch", "--recipe", "r.json", "-o", "o", "a.png", "--mask", "sobel"}, // the recipe gives the options
        {"batch", "--recipe", "r.json", "-o", "o", "a.png", "--random-seed", "-1"},
        {"batch", "--recipe", "r.json", "-o", "o"},                    // no input
        {"batch", "--recipe", "r.json", "-o", "o", "median", "a.png"}, // a command as well
    };
    for (const auto& args : refused)
        EXPECT_EQ(Parse(args).exitCode, 1) << args[args.size() - 1];
}

TEST(CliBatchArguments, RecipeVerbAndSavedRecipe)
{
    // The name out.bin gives no picture type, so --format decides it.
    const CParsed recipe = Parse({"recipe", "r.json", "in.bmp", "out.bin", "--format", "png"});
    ASSERT_FALSE(recipe.exitCode);
    EXPECT_EQ(recipe.request.eVerb, ECliVerb::Recipe);
    EXPECT_EQ(recipe.request.strRecipe, "r.json");
    EXPECT_EQ(recipe.request.eOutputFormat, EImageFormat::Png);
    EXPECT_EQ(Parse({"recipe", "r.json", "in.bmp"}).exitCode, 1);

    // A genetic run without --random-seed gets a drawn seed, and bSeedDrawn records that. A given
    // seed leaves it false, and so does median, which takes no seed.
    const CParsed run = Parse({"run", "genetic", "in.bmp", "out.png", "--save-recipe", "g.corvala.json"});
    ASSERT_FALSE(run.exitCode);
    EXPECT_EQ(run.request.strSaveRecipe, "g.corvala.json");
    EXPECT_TRUE(run.request.bSeedDrawn);
    EXPECT_FALSE(Parse({"run", "genetic", "in.bmp", "out.png", "--random-seed", "3"}).request.bSeedDrawn);
    EXPECT_FALSE(Parse({"run", "median", "in.bmp", "out.png"}).request.bSeedDrawn);
}
