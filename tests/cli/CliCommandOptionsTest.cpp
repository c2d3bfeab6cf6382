// run and batch take only the options the named command reads; --plain and --threads are the tool's.
#include "cli/CliArguments.h"
#include "command/CommandHelp.h"
#include "platform/Parallel.h"
#include "platform/PlainCode.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace {
// Checks in the test process which options ParseCliArguments takes for which command, where their
// values land, and the exact wording of errors and help. Parse gathers the exit code, the request
// and the error text of one command line, then puts the process-wide thread count and plain-code
// switch back so that no case affects the next. The test of that switch has to read it before it
// is reset, so it calls the parser directly and cleans up itself.
struct CParsed {
    std::optional<int> exitCode;
    CCliRequest request;
    std::string strErr;
};

CParsed Parse(std::vector<std::string> words)
{
    // The pointers borrow from words, which is a copy owned by Parse and stays unchanged until it
    // returns.
    std::vector<const char*> args{"corvala-cli"};
    for (const std::string& word : words)
        args.push_back(word.c_str());
    CParsed parsed;
    std::ostringstream out, err;
    parsed.exitCode = ParseCliArguments(int(args.size()), args.data(), parsed.request, out, err);
    parsed.strErr = err.str();
    SetDefaultThreadCount(0);
    SetDefaultPlainCode(false);
    return parsed;
}
} // namespace

// Every command against an option another command reads, in run and in batch.
TEST(CliCommandOptions, ForeignOptionsAreRefused)
{
    // The first word of option is the name that the error must quote; the word after it, if there
    // is one, is its value.
    const struct {
        const char* pszCommand;
        std::vector<std::string> option;
    } cases[] = {
        {"median", {"--seed", "3,3"}},
        {"median", {"--population", "6"}},
        {"invert", {"--random-seed", "7"}},
        {"flip-horizontal", {"--inverse"}},
        {"edge-detect", {"--resolution", "low"}},
        {"edge-detect", {"--seed", "1,1"}},
        {"edge-detect", {"--random-seed", "1"}},
        {"prototyping", {"--mask", "sobel"}},
        {"prototyping", {"--generations", "2"}},
        {"genetic", {"--output-type", "colour"}},
        {"genetic", {"--inverse"}},
        {"genetic", {"--seed", "1,1"}},
        {"region-grow", {"--formula", "or"}},
        {"region-grow", {"--random-seed", "3"}},
        {"watershed", {"--threshold", "9"}},
        {"split-merge", {"--crossover", "50"}},
        {"zoom", {"--mutation", "bad"}},
        {"edge-linking", {"--mask", "1,2,3"}},
    };
    for (const auto& c : cases) {
        // For the first case this is "corvala-cli: median takes no --seed". It is compared with
        // the whole error text, so a complaint about the value, or a second line, would fail.
        const std::string strExpected = "corvala-cli: " + std::string(c.pszCommand) + " takes no " + c.option[0] + "\n";
        std::vector<std::string> run{"run", c.pszCommand, "a.bmp", "b.bmp"};
        run.insert(run.end(), c.option.begin(), c.option.end());
        const CParsed parsedRun = Parse(run);
        EXPECT_EQ(parsedRun.exitCode, 1) << c.pszCommand << " " << c.option[0];
        EXPECT_EQ(parsedRun.strErr, strExpected);
        // In batch the command name stands before -o and the input, but the refusal must read the
        // same as in run.
        std::vector<std::string> batch{"batch", c.pszCommand, "-o", "out", "a.bmp"};
        batch.insert(batch.end(), c.option.begin(), c.option.end());
        const CParsed parsedBatch = Parse(batch);
        EXPECT_EQ(parsedBatch.exitCode, 1) << c.pszCommand << " " << c.option[0];
        EXPECT_EQ(parsedBatch.strErr, strExpected);
    }
}

TEST(CliCommandOptions, OptionsTheCommandReadsReachItsParams)
{
    const CParsed edge = Parse({"run", "edge-detect", "a.bmp", "b.bmp", "--mask", "sobel", "--formula", "and",
                                "--output-type", "colour", "--inverse"});
    ASSERT_FALSE(edge.exitCode) << edge.strErr;
    // The name sobel has become numbers by now; the first one, a corner of the kernel, is enough
    // to check.
    EXPECT_EQ(edge.request.params.settings.m_fMask[0], -1.0f);
    EXPECT_EQ(edge.request.params.settings.m_nFormula, 0);
    EXPECT_TRUE(edge.request.params.settings.m_bColourOutput);
    EXPECT_TRUE(edge.request.params.settings.m_bInverse);
    const CParsed region = Parse({"batch", "region-grow", "-o", "o", "x", "--seed", "4,5"});
    ASSERT_FALSE(region.exitCode) << region.strErr;
    // The pair is read as X first, then Y.
    EXPECT_EQ(region.request.params.nSeedX, 4);
    EXPECT_EQ(region.request.params.nSeedY, 5);
    // 1099511627776 is 2 to the power 40, whose low 32 bits are all zero. Cut down to an int
    // before the range check, it would be reported as 0, so the message must quote the number as
    // typed.
    const CParsed bad = Parse({"run", "genetic", "a.bmp", "b.bmp", "--population", "1099511627776"});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_EQ(bad.strErr, "corvala-cli: --population: Generation Size must be an even number from 2 to 1000 (it is "
                          "1099511627776).\n");
}

// --plain, like --threads, belongs to the tool: before the verb or after it, for every command.
TEST(CliCommandOptions, PlainIsTheToolsSwitch)
{
    for (const std::vector<std::string>& words :
         {std::vector<std::string>{"--plain", "run", "median", "a.bmp", "b.bmp"},
          std::vector<std::string>{"run", "median", "a.bmp", "b.bmp", "--plain"},
          std::vector<std::string>{"batch", "watershed", "-o", "o", "x", "--plain"}}) {
        // Parse would switch plain code off again before the test could look, so the argument list
        // is built here.
        std::vector<const char*> args{"corvala-cli"};
        for (const std::string& word : words)
            args.push_back(word.c_str());
        CCliRequest request;
        std::ostringstream out, err;
        EXPECT_FALSE(ParseCliArguments(int(args.size()), args.data(), request, out, err)) << err.str();
        EXPECT_TRUE(UsePlainCode());
        // Without this reset the next round could pass on the value left by the one before.
        SetDefaultPlainCode(false);
    }
    EXPECT_FALSE(Parse({"run", "median", "a.bmp", "b.bmp"}).exitCode);
    EXPECT_FALSE(UsePlainCode());
}

// help COMMAND: for every command its texts and every option it reads, with range and default.
TEST(CliCommandOptions, HelpNamesWhatEachCommandComputesAndTakes)
{
    // The loop goes over the command table itself, so a command added there is checked without a
    // change here.
    for (const CCommandInfo& command : CommandTable()) {
        // An entry without a CLI name cannot be asked for by help.
        if (!command.pszCliName)
            continue;
        const char* args[] = {"corvala-cli", "help", command.pszCliName};
        CCliRequest request;
        std::ostringstream out, err;
        // Help has done its work when the parser returns, so the result is exit code 0, not the
        // empty value that stands for a request still to be run.
        EXPECT_EQ(ParseCliArguments(3, args, request, out, err), 0) << command.pszCliName;
        const std::string text = out.str();
        const CCommandHelp* help = FindCommandHelp(command);
        ASSERT_NE(help, nullptr) << command.pszCliName;
        // Only the first 30 characters are looked for, as a longer piece could be split by a line
        // break in the help text.
        EXPECT_NE(text.find(std::string(help->pszComputes).substr(0, 30)), std::string::npos) << text;
        for (const COptionDescriptor* option : command.options) {
            EXPECT_NE(text.find(std::string("--") + option->pszName), std::string::npos) << command.pszCliName;
            // A flag takes no value, so its default reads "off"; any other option must show the
            // text that OptionDefaultText gives for it.
            const std::string strDefault =
                option->eKind == EOptionKind::Flag ? "Default: off." : "default " + OptionDefaultText(*option) + ".";
            EXPECT_NE(text.find(strDefault), std::string::npos) << command.pszCliName << " --" << option->pszName;
        }
        // Walks the text line by line, with end on the newline and the next line starting one past
        // it. The length end - at leaves the newline out, so a line of exactly 100 characters
        // still passes.
        for (std::size_t at = 0, end; at < text.size(); at = end + 1) {
            end = text.find('\n', at);
            EXPECT_LE(end - at, 100u) << command.pszCliName << ": " << text.substr(at, end - at);
        }
    }
    // An unknown name is bad usage, and the message sends the user to the list verb.
    const char* unknown[] = {"corvala-cli", "help", "blur"};
    CCliRequest request;
    std::ostringstream out, err;
    EXPECT_EQ(ParseCliArguments(3, unknown, request, out, err), 1);
    EXPECT_EQ(err.str(), "corvala-cli: unknown command 'blur' (corvala-cli list shows them)\n");
}
