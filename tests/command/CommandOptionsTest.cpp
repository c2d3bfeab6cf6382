// The options of the command table: values by text, the refusals every caller shares, and describe
// as the inverse of parse.
#include "command/CommandOptions.h"
#include "command/CommandTable.h"
#include "edge/MaskOperators.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {
// Passes option names and values as text through the command table's parser and checks the
// parameters or the exact message that comes back. Small helpers look a command up by its CLI name
// and parse a list of options or a single one. Some tests use tables of values for particular
// commands; others walk the whole command table, so a new row or option is covered by them and may
// need an entry in their expected maps. The parser is also checked against describe, which turns
// parameters back into text.
const CCommandInfo& Command(const char* pszName)
{
    const CCommandInfo* command = FindCommandByCliName(pszName);
    EXPECT_NE(command, nullptr) << pszName;
    return *command;
}

CParsedOptions Parse(const char* pszCommand, std::vector<COptionValue> values)
{
    return ParseCommandOptions(Command(pszCommand), values);
}

// The parameters of one option's value, or an empty optional with the message in strError.
std::optional<CCommandParams> ParseOne(const char* pszCommand, const char* pszName, const std::string& strValue,
                                       std::string* pError = nullptr)
{
    // A refusal is seen as empty parameters; the message is handed over only when the caller asks
    // for it.
    CParsedOptions parsed = Parse(pszCommand, {{pszName, strValue}});
    if (pError)
        *pError = parsed.strError;
    return parsed.params;
}
} // namespace

// The coefficients are compared exactly: a name must give the values of its table row unchanged.
TEST(CommandOptions, MaskByNameOrNineNumbers)
{
    for (const auto& op : kMaskOperators) {
        const auto params = ParseOne("edge-detect", "mask", op.pszCliName);
        ASSERT_TRUE(params) << op.pszCliName;
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(params->settings.m_fMask[i], op.fMask[i]);
    }
    // Signs, fractions and exponents are accepted. Index 4 is the fifth number, -5.5, and index 8
    // the last, where 9e-1 becomes 0.9.
    const auto numbers = ParseOne("genetic", "mask", "1,2,3,4,-5.5,6,7,8,9e-1");
    ASSERT_TRUE(numbers);
    EXPECT_EQ(numbers->settings.m_fMask[4], -5.5f);
    EXPECT_EQ(numbers->settings.m_fMask[8], 0.9f);
    // Covers an unknown name, eight and ten numbers, a trailing comma, a word among the numbers, a
    // value too large for a double and one that is not a number. All share one message, which
    // lists both accepted forms.
    for (const char* bad : {"", "sobel2", "1,2,3,4,5,6,7,8", "1,2,3,4,5,6,7,8,9,10", "1,2,3,4,x,6,7,8,9",
                            "1,2,3,4,5,6,7,8,", "1,2,3,4,1e999,6,7,8,9", "nan,0,0,0,0,0,0,0,0"}) {
        std::string error;
        EXPECT_FALSE(ParseOne("edge-detect", "mask", bad, &error)) << bad;
        EXPECT_EQ(error, "--mask takes one of laplacian, laplacian-approx, sobel, prewitt, kirsch, quick, or nine "
                         "numbers a,b,c,d,e,f,g,h,i");
    }
}

// Accepted values at the ends of their ranges are included, such as 0 generations, a crossover of
// 100 and a threshold of 1.
TEST(CommandOptions, NamedValues)
{
    const struct {
        const char* pszCommand;
        const char* pszName;
        const char* pszValue;
        int nExpected;
        // A lambda without captures converts to this plain pointer, so one table can read fields
        // of different structs and types; the bool is cast to int to fit. The seed appears twice
        // because its one value fills two fields.
        int (*pfnField)(const CCommandParams&);
    } cases[] = {
        {"edge-detect", "formula", "and", 0, [](const CCommandParams& p) { return p.settings.m_nFormula; }},
        {"edge-detect", "formula", "or", 1, [](const CCommandParams& p) { return p.settings.m_nFormula; }},
        {"genetic", "formula", "sum", 2, [](const CCommandParams& p) { return p.settings.m_nFormula; }},
        {"edge-detect", "output-type", "colour", 1,
         [](const CCommandParams& p) { return int(p.settings.m_bColourOutput); }},
        {"edge-detect", "output-type", "color", 1,
         [](const CCommandParams& p) { return int(p.settings.m_bColourOutput); }},
        {"edge-detect", "output-type", "mono", 0,
         [](const CCommandParams& p) { return int(p.settings.m_bColourOutput); }},
        {"prototyping", "resolution", "low", 15, [](const CCommandParams& p) { return p.settings.m_nResolution; }},
        {"prototyping", "resolution", "medium", 4, [](const CCommandParams& p) { return p.settings.m_nResolution; }},
        {"prototyping", "resolution", "high", 1, [](const CCommandParams& p) { return p.settings.m_nResolution; }},
        {"genetic", "population", "6", 6, [](const CCommandParams& p) { return p.genetic.m_nGenerationSize; }},
        {"genetic", "generations", "0", 0, [](const CCommandParams& p) { return p.genetic.m_nGenerations; }},
        {"genetic", "crossover", "100", 100, [](const CCommandParams& p) { return p.genetic.m_nCrossoverProb; }},
        {"genetic", "mutation", "0", 0, [](const CCommandParams& p) { return p.genetic.m_nMutationProb; }},
        {"genetic", "threshold", "1", 1, [](const CCommandParams& p) { return p.genetic.m_nThreshold; }},
        {"region-grow", "seed", "12,-3", 12, [](const CCommandParams& p) { return p.nSeedX; }},
        {"region-grow", "seed", "12,-3", -3, [](const CCommandParams& p) { return p.nSeedY; }},
    };
    for (const auto& c : cases) {
        const auto params = ParseOne(c.pszCommand, c.pszName, c.pszValue);
        ASSERT_TRUE(params) << c.pszName << " " << c.pszValue;
        EXPECT_EQ(c.pfnField(*params), c.nExpected) << c.pszName << " " << c.pszValue;
    }
    // Checked apart from the table, whose expected value is an int: 4294967295 is the largest
    // unsigned 32-bit number and would not fit.
    const auto seeded = ParseOne("prototyping", "random-seed", "4294967295");
    ASSERT_TRUE(seeded);
    EXPECT_EQ(seeded->nRandomSeed, 4294967295u);
}

// A value can fail by its form, which names what the option takes, or by its range, which names
// the limits and repeats the number.
TEST(CommandOptions, BadValuesGiveTheCliMessages)
{
    // The number is reported as typed, even beyond the width of an int. 1099511627776 is 2 to the
    // power 40, whose low 32 bits are all zero, and the twenty nines exceed 64 bits, yet both
    // appear in full. A population of 3 is within the limits but odd, so its message adds the
    // reason. The seed 4294967296 is one past the largest accepted.
    const struct {
        const char* pszCommand;
        const char* pszName;
        const char* pszValue;
        const char* pszMessage;
    } cases[] = {
        {"edge-detect", "formula", "xor", "--formula takes and, or or sum"},
        {"edge-detect", "output-type", "grey", "--output-type takes mono or colour"},
        {"edge-detect", "inverse", "yes", "--inverse takes true or false"},
        {"prototyping", "resolution", "ultra", "--resolution takes low, medium or high"},
        {"region-grow", "seed", "", "--seed takes two integers X,Y"},
        {"region-grow", "seed", "1", "--seed takes two integers X,Y"},
        {"region-grow", "seed", "1,2,3", "--seed takes two integers X,Y"},
        {"region-grow", "seed", "a,b", "--seed takes two integers X,Y"},
        {"region-grow", "seed", "1,", "--seed takes two integers X,Y"},
        {"region-grow", "seed", "99999999999,1", "--seed takes two integers X,Y"},
        {"genetic", "population", "1099511627776",
         "--population: Generation Size must be an even number from 2 to 1000 (it is 1099511627776)."},
        {"genetic", "population", "99999999999999999999",
         "--population: Generation Size must be an even number from 2 to 1000 (it is 99999999999999999999)."},
        {"genetic", "population", "3",
         "--population: Generation Size must be an even number from 2 to 1000 (the new generation is filled in "
         "pairs; it is 3)."},
        {"genetic", "population", "six", "--population takes a whole number, not 'six'"},
        {"genetic", "population", "", "--population takes a whole number, not ''"},
        {"genetic", "generations", "-1", "--generations: No of Generations must be from 0 to 100000 (it is -1)."},
        {"genetic", "crossover", "101", "--crossover: Crossover Probability must be from 0 to 100 (it is 101)."},
        {"genetic", "mutation", "1.5", "--mutation takes a whole number, not '1.5'"},
        {"genetic", "threshold", "0", "--threshold: Threshold must be from 1 to 255 (it is 0)."},
        {"genetic", "random-seed", "-1", "--random-seed: The random seed must be from 0 to 4294967295 (it is -1)."},
        {"prototyping", "random-seed", "4294967296",
         "--random-seed: The random seed must be from 0 to 4294967295 (it is 4294967296)."},
    };
    for (const auto& c : cases) {
        std::string error;
        // The parameters must be absent as well as the message right, so that no caller can go on
        // with half-parsed values.
        EXPECT_FALSE(ParseOne(c.pszCommand, c.pszName, c.pszValue, &error)) << c.pszName << " " << c.pszValue;
        EXPECT_EQ(error, c.pszMessage);
    }
}

TEST(CommandOptions, InverseSwapsEdgeAndBackgroundAndBack)
{
    // One option sets three fields: the flag and both colours, here a white edge on black.
    const auto inverse = ParseOne("edge-detect", "inverse", "true");
    ASSERT_TRUE(inverse);
    EXPECT_TRUE(inverse->settings.m_bInverse);
    EXPECT_EQ(inverse->settings.m_crEdge, RGB(255, 255, 255));
    EXPECT_EQ(inverse->settings.m_crBackground, RGB(0, 0, 0));
    const auto plain = ParseOne("edge-detect", "inverse", "false");
    ASSERT_TRUE(plain);
    // Comparing the whole structure shows that an explicit false equals giving no option and
    // touches no other field.
    EXPECT_EQ(*plain, CCommandParams{});
}

// Every command against every option its row does not list: refused, naming both.
TEST(CommandOptions, EveryForeignOptionIsRefused)
{
    for (const CCommandInfo& command : CommandTable()) {
        // Rows without a CLI name cannot be reached by option text and are left out.
        if (!command.pszCliName)
            continue;
        // Each option known to any command is tried, less those this command reads. The refusal
        // rests on the name, so the value 1 stands for any value.
        for (const COptionDescriptor* option : AllCommandOptions()) {
            if (CommandReadsOption(command, *option))
                continue;
            const CParsedOptions parsed =
                ParseCommandOptions(command, std::vector<COptionValue>{{option->pszName, "1"}});
            EXPECT_FALSE(parsed.params) << command.pszCliName << " --" << option->pszName;
            EXPECT_EQ(parsed.strError, std::string(command.pszCliName) + " takes no --" + option->pszName);
        }
        // The escape character comes back as the four visible characters \x1b, so a mistyped name
        // cannot send control codes to the terminal through the message.
        const CParsedOptions unknown = ParseCommandOptions(command, std::vector<COptionValue>{{"colour\x1b", "1"}});
        EXPECT_EQ(unknown.strError, std::string(command.pszCliName) + " takes no --colour\\x1b");
    }
    // A foreign option is named before a bad value of an option the command reads.
    EXPECT_EQ(Parse("edge-detect", {{"formula", "xor"}, {"seed", "3,3"}}).strError, "edge-detect takes no --seed");
    // A repeated option is refused, even though both values are valid, so neither silently wins.
    EXPECT_EQ(Parse("edge-detect", {{"formula", "and"}, {"formula", "or"}}).strError, "--formula is given twice");
}

// The options the rows list: the ones each command's function reads, each descriptor shared.
TEST(CommandOptions, RowsListWhatTheirCommandsRead)
{
    // The names are compared as vectors, so their order counts as well. A command that is not in
    // this map must list no options; one that gains an option needs an entry here.
    const std::map<std::string, std::vector<std::string>> expected = {
        {"edge-detect", {"mask", "formula", "output-type", "inverse"}},
        {"prototyping", {"resolution", "random-seed"}},
        {"genetic",
         {"mask", "formula", "population", "generations", "crossover", "mutation", "threshold", "random-seed"}},
        {"region-grow", {"seed"}},
    };
    // Holds descriptor addresses, so an option shared by several rows counts once: mask is listed
    // by edge-detect and genetic but adds one entry.
    std::set<const COptionDescriptor*> listed;
    for (const CCommandInfo& command : CommandTable()) {
        if (!command.pszCliName)
            continue;
        std::vector<std::string> names;
        for (const COptionDescriptor* option : command.options) {
            names.push_back(option->pszName);
            listed.insert(option);
            // Compares addresses: the lookup by name must return the very descriptor the row
            // points to, not an equal copy.
            EXPECT_EQ(FindCommandOption(option->pszName), option);
        }
        const auto it = expected.find(command.pszCliName);
        EXPECT_EQ(names, it == expected.end() ? std::vector<std::string>{} : it->second) << command.pszCliName;
    }
    // With the lookups above, equal counts mean that no option in the full list is left without a
    // command that reads it.
    EXPECT_EQ(listed.size(), AllCommandOptions().size());
}

// Describe gives every option the command reads; parsing that list gives back the parameters, for
// values away from the defaults (an own mask, inverse, every genetic field, a seed of 0).
TEST(CommandOptions, ParseOfDescribeGivesTheSameParams)
{
    // Values that a careless round trip would lose: 0.3333333 needs enough digits to come back as
    // the same float, and 4000000000 is above the signed 32-bit maximum of 2147483647.
    const std::map<std::string, std::vector<COptionValue>> custom = {
        {"edge-detect",
         {{"mask", "0.1,-0.2,0.3333333,4,5e-3,6,7,8,-9.75"},
          {"formula", "or"},
          {"output-type", "colour"},
          {"inverse", "true"}}},
        {"prototyping", {{"resolution", "high"}, {"random-seed", "0"}}},
        {"genetic",
         {{"mask", "kirsch"},
          {"formula", "and"},
          {"population", "6"},
          {"generations", "3"},
          {"crossover", "55"},
          {"mutation", "7"},
          {"threshold", "9"},
          {"random-seed", "4000000000"}}},
        {"region-grow", {{"seed", "40,-30"}}},
    };
    for (const CCommandInfo& command : CommandTable()) {
        if (!command.pszCliName)
            continue;
        const auto it = custom.find(command.pszCliName);
        // Commands without an entry are still taken through the round trip, starting from the
        // defaults.
        const std::vector<COptionValue> given = it == custom.end() ? std::vector<COptionValue>{} : it->second;
        const CParsedOptions first = ParseCommandOptions(command, given);
        ASSERT_TRUE(first.params) << command.pszCliName << ": " << first.strError;
        const std::vector<COptionValue> described = DescribeCommandOptions(command, *first.params);
        // Every option of the row is described, including those that were not given and still hold
        // their default.
        ASSERT_EQ(described.size(), command.options.size()) << command.pszCliName;
        const CParsedOptions again = ParseCommandOptions(command, described);
        ASSERT_TRUE(again.params) << command.pszCliName << ": " << again.strError;
        // Parameters are compared, not the text given, because describe may write a number
        // differently from 5e-3 as typed.
        EXPECT_EQ(*again.params, *first.params) << command.pszCliName;
        // Describing a second time must give the same text, so the form is stable after one pass.
        EXPECT_EQ(DescribeCommandOptions(command, *again.params), described) << command.pszCliName;
    }
    // A named mask is described by its name, options in the row's order.
    const auto described = DescribeCommandOptions(Command("edge-detect"), CCommandParams{});
    EXPECT_EQ(described,
              (std::vector<COptionValue>{
                  {"mask", "laplacian-approx"}, {"formula", "sum"}, {"output-type", "mono"}, {"inverse", "false"}}));
}

// Two checks that stand outside the command table's options: the histogram kind, turned from a
// word into a letter, and the limits of the thread count.
TEST(CommandOptions, HistogramKindAndThreads)
{
    std::string error;
    // Starts at 0, so an accepted word must really have stored its letter for the check to pass.
    char kind = 0;
    EXPECT_TRUE(ParseHistogramKind("rgb", kind, error) && kind == 's');
    EXPECT_TRUE(ParseHistogramKind("blue", kind, error) && kind == 'b');
    EXPECT_FALSE(ParseHistogramKind("alpha", kind, error));
    // Both ends of the range, 1 and 4096, are accepted.
    EXPECT_TRUE(CheckThreadsOption(1, error) && CheckThreadsOption(4096, error));
    // Joined by "or", so that accepting either 0 or 4097 is enough to fail.
    EXPECT_FALSE(CheckThreadsOption(0, error) || CheckThreadsOption(4097, error));
}
