/*
 * Turns option texts into a command's parameters and parameters back into texts, through one
 * descriptor for each option. A descriptor pairs an Apply function, which checks a text and stores
 * its value, with a Describe function, which writes the stored value in canonical form.
 * ParseCommandOptions checks the names first, then applies the values in the order given, then
 * checks the genetic settings together, and stops at the first problem. DescribeCommandOptions
 * goes the other way, over the options in the command's row. The functions at the end serve the
 * histogram kind and the thread count, which have no descriptor.
 */
#include "command/CommandOptions.h"

#include "command/CommandTable.h"
#include "edge/MaskOperators.h"
#include "genetic/GeneticLimits.h"
#include "histogram/HistogramCounts.h"
#include "platform/EscapedText.h"
#include "platform/Parallel.h"
#include "platform/Random.h"
#include "res/Menus.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>

namespace {
std::string Flag(const COptionDescriptor& option) { return std::string("--") + option.pszName; }

bool ParseFloat(const std::string& strText, float& fValue)
{
    // strtod converts nothing in an empty text and leaves end on the terminator, which the test
    // below would take for a valid 0.
    if (strText.empty())
        return false;
    char* end = nullptr;
    // The library sets errno on an error but does not clear it on success, so an old ERANGE would
    // refuse a good number.
    errno = 0;
    const double value = std::strtod(strText.c_str(), &end);
    // The whole text must be used up, so "1.5x" fails. The limit of 3.4e38 lies just under the
    // largest float, which keeps the narrowing below within range; "inf" and "nan", which strtod
    // reads, fail as not finite.
    if (*end != '\0' || errno == ERANGE || !std::isfinite(value) || std::fabs(value) > 3.4e38)
        return false;
    fValue = float(value);
    return true;
}

// A decimal integer; out of long long's range counts as out of any option's range.
enum class EIntegerText { Ok, NotAnInteger, OutOfRange };
EIntegerText ParseInteger(const std::string& strText, long long& nValue)
{
    if (strText.empty())
        return EIntegerText::NotAnInteger;
    char* end = nullptr;
    errno = 0;
    nValue = std::strtoll(strText.c_str(), &end, 10);
    // Tested before the range, so that a long row of digits with a letter after it is called not a
    // number rather than out of range. "6.5" stops at the point and fails here too.
    if (*end != '\0')
        return EIntegerText::NotAnInteger;
    return errno == ERANGE ? EIntegerText::OutOfRange : EIntegerText::Ok;
}

// Gives one part more than there are commas, empty parts included: "1,,2" makes three and an empty
// text makes one. The callers rely on this to count the values, and the number parsers then refuse
// the empty ones.
std::vector<std::string> SplitCommas(const std::string& strText)
{
    std::vector<std::string> parts;
    std::size_t at = 0;
    while (true) {
        const std::size_t comma = strText.find(',', at);
        parts.push_back(strText.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
        if (comma == std::string::npos)
            break;
        at = comma + 1;
    }
    return parts;
}

// The last name gets its own separator: and, or, sum with " or " as pszLast give "and, or or sum".
std::string Joined(std::span<const char* const> names, const char* pszLast)
{
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i)
        text += std::string(i == 0 ? "" : i + 1 == names.size() ? pszLast : ", ") + names[i];
    return text;
}

// Integers: the dialog's field name and range in the message, as the genetic settings' check words it.
template <typename T>
bool ApplyInteger(const COptionDescriptor& option, const char* pszField, std::string_view text, T& target,
                  std::string& strError)
{
    // strtoll needs a terminated string, which a string_view does not promise.
    const std::string strText(text);
    long long nValue = 0;
    const EIntegerText eParsed = ParseInteger(strText, nValue);
    if (eParsed == EIntegerText::NotAnInteger) {
        strError = Flag(option) + " takes a whole number, not '" + EscapeControlCharacters(strText) + "'";
        return false;
    }
    // The range is tested on the long long, before the conversion to the target's type could
    // change the value. Only the two ends are tested: 7 passes for the population and goes on to
    // ValidateGeneticRanges.
    if (eParsed == EIntegerText::OutOfRange || nValue < option.nLow || nValue > option.nHigh) {
        strError = Flag(option) + ": " + pszField + " must be " + option.pszRange + " (it is " + strText + ").";
        return false;
    }
    // Reached only with a value in range, so a refused text leaves the target as it was.
    target = T(nValue);
    return true;
}

// Built at compile time from the operator table that ApplyMask searches, so the names listed in
// help and messages are the names accepted.
constexpr auto kMaskNames = [] {
    std::array<const char*, kMaskOperators.size()> names{};
    for (std::size_t i = 0; i < names.size(); ++i)
        names[i] = kMaskOperators[i].pszCliName;
    return names;
}();
// The position in this list is the value stored in m_nFormula: and is 0, or is 1, sum is 2.
// Reordering the names would change what a given text means.
constexpr const char* kFormulaNames[] = {"and", "or", "sum"};
// Indexed by m_bColourOutput, so mono must stay first.
constexpr const char* kOutputTypeNames[] = {"mono", "colour"};
constexpr const char* kResolutionNames[] = {"low", "medium", "high"};
// Tile sizes in the order of kResolutionNames; the two lists are matched by index, so "medium" at
// 1 gives 4.
constexpr int kResolutionTiles[] = {15, 4, 1};
constexpr const char* kFlagNames[] = {"true", "false"};

std::string MaskNames() { return Joined(kMaskNames, ", "); }

bool ApplyMask(std::string_view text, CCommandParams& params, std::string& strError)
{
    // A reference to the whole array keeps its length of nine in the type, so that std::begin and
    // std::end work on it.
    float(&fMask)[9] = params.settings.m_fMask;
    for (const CMaskOperator& op : kMaskOperators)
        if (text == op.pszCliName) {
            std::copy(std::begin(op.fMask), std::end(op.fMask), fMask);
            return true;
        }
    const std::vector<std::string> parts = SplitCommas(std::string(text));
    // The numbers are gathered here first, so that a bad ninth one does not leave the mask half
    // replaced.
    float values[9];
    bool bOk = parts.size() == 9;
    // The parts are indexed only when there are exactly nine, and the loop ends at the first that
    // is not a number.
    for (std::size_t i = 0; bOk && i < 9; ++i)
        bOk = ParseFloat(parts[i], values[i]);
    if (!bOk) {
        strError = "--mask takes one of " + MaskNames() + ", or nine numbers a,b,c,d,e,f,g,h,i";
        return false;
    }
    std::copy(std::begin(values), std::end(values), fMask);
    return true;
}

std::string DescribeMask(const CCommandParams& params)
{
    const float(&fMask)[9] = params.settings.m_fMask;
    // Compares the nine values exactly, so a mask given as numbers that equal a named one is
    // described by that name. The first match in the table wins.
    for (const CMaskOperator& op : kMaskOperators)
        if (std::equal(std::begin(fMask), std::end(fMask), std::begin(op.fMask)))
            return op.pszCliName;
    std::string text;
    for (int i = 0; i < 9; ++i) {
        // Nine significant digits give back the same float.
        char buffer[32];
        // For example, the float nearest 0.1 is written as 0.100000001 and reads back unchanged.
        // The longest such text, with sign and exponent, is well under the buffer's 32 characters.
        std::snprintf(buffer, sizeof buffer, "%.9g", double(fMask[i]));
        if (i)
            text += ',';
        text += buffer;
    }
    return text;
}

// The index of the text in the names, or -1.
int ChoiceIndex(std::span<const char* const> names, std::string_view text)
{
    // The match is exact, including case: "Sum" is not found.
    for (std::size_t i = 0; i < names.size(); ++i)
        if (text == names[i])
            return int(i);
    return -1;
}

bool ApplyFormula(std::string_view text, CCommandParams& params, std::string& strError)
{
    const int n = ChoiceIndex(kFormulaNames, text);
    if (n < 0)
        strError = "--formula takes and, or or sum";
    else
        params.settings.m_nFormula = n;
    return n >= 0;
}

std::string DescribeFormula(const CCommandParams& params)
{
    const int n = params.settings.m_nFormula;
    // A stored value outside the list is described as sum, which also keeps the index inside the
    // array.
    return n >= 0 && n < int(std::size(kFormulaNames)) ? kFormulaNames[n] : kFormulaNames[2];
}

bool ApplyOutputType(std::string_view text, CCommandParams& params, std::string& strError)
{
    // "color" as well, as many write it.
    if (text != "mono" && text != "colour" && text != "color") {
        strError = "--output-type takes mono or colour";
        return false;
    }
    // Both spellings store the same flag, and DescribeOutputType writes "colour" for either.
    params.settings.m_bColourOutput = text != "mono";
    return true;
}

std::string DescribeOutputType(const CCommandParams& params)
{
    return kOutputTypeNames[params.settings.m_bColourOutput ? 1 : 0];
}

// Inverse output as the Inverse toolbar command sets it: white edges on black.
bool ApplyInverse(std::string_view text, CCommandParams& params, std::string& strError)
{
    if (text != "true" && text != "false") {
        strError = "--inverse takes true or false";
        return false;
    }
    CViewSettings& settings = params.settings;
    // A fresh settings object supplies the normal colours, so false restores them instead of
    // swapping whatever is set now. The flag and the two colours change together.
    const CViewSettings defaults;
    settings.m_bInverse = text == "true";
    settings.m_crEdge = settings.m_bInverse ? RGB(255, 255, 255) : defaults.m_crEdge;
    settings.m_crBackground = settings.m_bInverse ? RGB(0, 0, 0) : defaults.m_crBackground;
    return true;
}

std::string DescribeInverse(const CCommandParams& params) { return params.settings.m_bInverse ? "true" : "false"; }

bool ApplyResolution(std::string_view text, CCommandParams& params, std::string& strError)
{
    const int n = ChoiceIndex(kResolutionNames, text);
    if (n < 0)
        strError = "--resolution takes low, medium or high";
    else
        params.settings.m_nResolution = kResolutionTiles[n];
    return n >= 0;
}

std::string DescribeResolution(const CCommandParams& params)
{
    // The reverse of ApplyResolution: a stored tile of 15 is found at index 0 and gives "low".
    for (std::size_t i = 0; i < std::size(kResolutionTiles); ++i)
        if (params.settings.m_nResolution == kResolutionTiles[i])
            return kResolutionNames[i];
    return "medium"; // the window offers only the three
}

bool ApplySeed(std::string_view text, CCommandParams& params, std::string& strError)
{
    const std::vector<std::string> parts = SplitCommas(std::string(text));
    long long x = 0, y = 0;
    // The limits of a 32-bit int, so that the conversions below keep the value.
    const auto fits = [](long long n) { return n >= -2147483647LL - 1 && n <= 2147483647LL; };
    // The count is tested first, as parts[1] does not exist for a text without a comma. The point
    // is not compared with a picture, whose size is not known here: "0,-5" passes.
    if (parts.size() != 2 || ParseInteger(parts[0], x) != EIntegerText::Ok ||
        ParseInteger(parts[1], y) != EIntegerText::Ok || !fits(x) || !fits(y)) {
        strError = "--seed takes two integers X,Y";
        return false;
    }
    // Both numbers are good by now, so a refused text changes neither coordinate.
    params.nSeedX = int(x);
    params.nSeedY = int(y);
    return true;
}

std::string DescribeSeed(const CCommandParams& params)
{
    return std::to_string(params.nSeedX) + "," + std::to_string(params.nSeedY);
}
} // namespace

// The help texts say which setting of the window each option is; ranges are the dialogs' own.
const COptionDescriptor kMaskOption{
    "mask",     EOptionKind::Mask,
    kMaskNames, 0,
    0,          "a mask name, or nine numbers a,b,c,d,e,f,g,h,i",
    nullptr,    "The 3 x 3 edge mask: a name of the mask dialog's list, or nine numbers row by row",
    ApplyMask,  DescribeMask};
// The header's extern declaration lets this const object be named from other files. There must be
// one object for each option, because CommandReadsOption compares addresses.
const COptionDescriptor kFormulaOption{
    "formula",
    EOptionKind::Choice,
    kFormulaNames,
    0,
    0,
    "and, or or sum",
    nullptr,
    "How the mask's response becomes an edge: Difference-AND, Difference-OR or Summation",
    ApplyFormula,
    DescribeFormula};
const COptionDescriptor kOutputTypeOption{
    "output-type",
    EOptionKind::Choice,
    kOutputTypeNames,
    0,
    0,
    "mono or colour",
    nullptr,
    "Edges in the edge colour (mono) or in the source pixel's own colour (colour)",
    ApplyOutputType,
    DescribeOutputType};
const COptionDescriptor kInverseOption{"inverse",
                                       EOptionKind::Flag,
                                       kFlagNames,
                                       0,
                                       0,
                                       "true or false",
                                       nullptr,
                                       "White edges on black, as the Inverse toolbar button sets them",
                                       ApplyInverse,
                                       DescribeInverse};
// The tile sizes in the help line repeat kResolutionTiles by hand, so a change there has to be
// made here as well.
const COptionDescriptor kResolutionOption{"resolution",
                                          EOptionKind::Choice,
                                          kResolutionNames,
                                          0,
                                          0,
                                          "low, medium or high",
                                          nullptr,
                                          "Tile size of the classification: low 15 pixels, medium 4, high 1",
                                          ApplyResolution,
                                          DescribeResolution};
const COptionDescriptor kSeedOption{
    "seed",    EOptionKind::Point, {},      0,
    0,         "two integers X,Y", nullptr, "The seed pixel the region grows from, X and Y from 1",
    ApplySeed, DescribeSeed};
// The lambda names the descriptor it belongs to, which works because it runs only when an option
// is applied. It captures nothing, so it converts to the plain function pointer the descriptor
// holds. The range in words is typed by hand and has to follow kMaxGenerationSize.
const COptionDescriptor kPopulationOption{
    "population",
    EOptionKind::Integer,
    {},
    2,
    kMaxGenerationSize,
    "an even number from 2 to 1000",
    nullptr,
    "Generation size: edge maps in each generation",
    [](std::string_view text, CCommandParams& params, std::string& strError) {
        return ApplyInteger(kPopulationOption, "Generation Size", text, params.genetic.m_nGenerationSize, strError);
    },
    [](const CCommandParams& params) { return std::to_string(params.genetic.m_nGenerationSize); }};
// The range in words has to follow kMaxGenerations. Zero generations is accepted.
const COptionDescriptor kGenerationsOption{
    "generations",
    EOptionKind::Integer,
    {},
    0,
    kMaxGenerations,
    "from 0 to 100000",
    nullptr,
    "Number of generations",
    [](std::string_view text, CCommandParams& params, std::string& strError) {
        return ApplyInteger(kGenerationsOption, "No of Generations", text, params.genetic.m_nGenerations, strError);
    },
    [](const CCommandParams& params) { return std::to_string(params.genetic.m_nGenerations); }};
const COptionDescriptor kCrossoverOption{
    "crossover",
    EOptionKind::Integer,
    {},
    0,
    100,
    "from 0 to 100",
    nullptr,
    "Crossover probability in percent",
    [](std::string_view text, CCommandParams& params, std::string& strError) {
        return ApplyInteger(kCrossoverOption, "Crossover Probability", text, params.genetic.m_nCrossoverProb, strError);
    },
    [](const CCommandParams& params) { return std::to_string(params.genetic.m_nCrossoverProb); }};
const COptionDescriptor kMutationOption{
    "mutation",
    EOptionKind::Integer,
    {},
    0,
    100,
    "from 0 to 100",
    nullptr,
    "Mutation probability in percent",
    [](std::string_view text, CCommandParams& params, std::string& strError) {
        return ApplyInteger(kMutationOption, "Mutation Probability", text, params.genetic.m_nMutationProb, strError);
    },
    [](const CCommandParams& params) { return std::to_string(params.genetic.m_nMutationProb); }};
const COptionDescriptor kThresholdOption{
    "threshold",
    EOptionKind::Integer,
    {},
    1,
    255,
    "from 1 to 255",
    nullptr,
    "Modulus of the initial random thresholds",
    [](std::string_view text, CCommandParams& params, std::string& strError) {
        return ApplyInteger(kThresholdOption, "Threshold", text, params.genetic.m_nThreshold, strError);
    },
    [](const CCommandParams& params) { return std::to_string(params.genetic.m_nThreshold); }};
// The upper end is 2 to the power 32 less 1, which is why the descriptor's bounds are 64-bit. The
// clock text makes OptionDefaultText show those words instead of a number.
const COptionDescriptor kRandomSeedOption{
    "random-seed",
    EOptionKind::Integer,
    {},
    0,
    4294967295LL,
    "from 0 to 4294967295",
    "the clock in seconds",
    "Seed of the program's own rand() generator; the same seed gives the same picture",
    [](std::string_view text, CCommandParams& params, std::string& strError) {
        return ApplyInteger(kRandomSeedOption, "The random seed", text, params.nRandomSeed, strError);
    },
    [](const CCommandParams& params) { return std::to_string(params.nRandomSeed); }};

std::span<const COptionDescriptor* const> AllCommandOptions()
{
    // FindCommandOption searches this list alone, so an option left out of it would be refused by
    // ParseCommandOptions even for a command whose row lists it. The array is static because the
    // returned span only points to it.
    static constexpr const COptionDescriptor* kAll[] = {
        &kMaskOption,       &kFormulaOption,  &kOutputTypeOption, &kInverseOption,
        &kResolutionOption, &kSeedOption,     &kPopulationOption, &kGenerationsOption,
        &kCrossoverOption,  &kMutationOption, &kThresholdOption,  &kRandomSeedOption,
    };
    return kAll;
}

const COptionDescriptor* FindCommandOption(std::string_view name)
{
    for (const COptionDescriptor* option : AllCommandOptions())
        if (name == option->pszName)
            return option;
    return nullptr;
}

bool CommandReadsOption(const CCommandInfo& command, const COptionDescriptor& option)
{
    // Compares addresses, not names: a row has to list the shared descriptor itself, and a copy
    // would not be found.
    return std::find(command.options.begin(), command.options.end(), &option) != command.options.end();
}

CParsedOptions ParseCommandOptions(const CCommandInfo& command, std::span<const COptionValue> values)
{
    const auto refuse = [](std::string strError) { return CParsedOptions{std::nullopt, std::move(strError)}; };
    // A row without a CLI name is called by its menu text in the messages.
    const std::string strCommand = command.pszCliName ? command.pszCliName : PlainMenuTextOf(command.nId);
    // All names are checked before any value is applied, so an unknown option is reported ahead of
    // a bad value given earlier.
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::string& name = values[i].first;
        const COptionDescriptor* option = FindCommandOption(name);
        // The name is still any text the caller sent, so its control characters are escaped for
        // the message.
        if (!option || !CommandReadsOption(command, *option))
            return refuse(strCommand + " takes no --" + EscapeControlCharacters(name));
        // Looks back over the options already passed: with mask, formula, mask, the third one
        // finds the first at j = 0 and is refused.
        for (std::size_t j = 0; j < i; ++j)
            if (values[j].first == name)
                return refuse("--" + name + " is given twice");
    }
    CCommandParams params;
    // Set before the options are applied, so that a seed given by the caller replaces the clock's.
    if (CommandReadsOption(command, kRandomSeedOption))
        params.nRandomSeed = ClockSeed();
    std::string strError;
    // The lookup cannot give nullptr here, since the first loop has found every name.
    for (const COptionValue& value : values)
        if (!FindCommandOption(value.first)->pfnApply(value.second, params, strError))
            return refuse(strError);
    // Reading the population option marks a command that uses the genetic settings. They are
    // checked after all the options are in, so the order given does not matter and defaults are
    // checked too.
    if (CommandReadsOption(command, kPopulationOption))
        if (const auto problem = ValidateGeneticRanges(params.genetic)) {
            // Indexed by the problem's eField, so the order must follow that enum and not
            // AllCommandOptions: a field value of 1 names --population.
            static const char* const kOptions[] = {"--generations", "--population", "--crossover", "--mutation",
                                                   "--threshold"};
            return refuse(std::string(kOptions[int(problem->eField)]) + ": " + problem->strMessage);
        }
    // Success is told by params holding a value; the message is then empty.
    return CParsedOptions{params, {}};
}

std::vector<COptionValue> DescribeCommandOptions(const CCommandInfo& command, const CCommandParams& params)
{
    std::vector<COptionValue> values;
    // Goes over the row and not over what the user gave, so options left at their defaults are
    // listed as well.
    for (const COptionDescriptor* option : command.options)
        values.push_back({option->pszName, option->pfnDescribe(params)});
    return values;
}

std::string OptionDefaultText(const COptionDescriptor& option)
{
    // Other defaults are read from freshly made parameters through the option's own Describe
    // function, so the help follows a changed default without an edit.
    return option.pszClockDefault ? option.pszClockDefault : option.pfnDescribe(CCommandParams{});
}

std::string OptionKeyword(const COptionDescriptor& option)
{
    // "output-type" becomes output_type, since a dash cannot stand in a Python name.
    std::string keyword = option.pszName;
    std::replace(keyword.begin(), keyword.end(), '-', '_');
    return keyword;
}

bool ParseHistogramKind(const std::string& strText, char& cKind, std::string& strError)
{
    static const struct {
        const char* pszName;
        char cKind;
    } kinds[] = {{"red", kHistogramRed}, {"green", kHistogramGreen}, {"blue", kHistogramBlue}, {"rgb", kHistogramRgb}};
    // The match is exact, and cKind is left alone when nothing matches.
    for (const auto& kind : kinds)
        if (strText == kind.pszName) {
            cKind = kind.cKind;
            return true;
        }
    strError = "the histogram kind is red, green, blue or rgb";
    return false;
}

bool CheckThreadsOption(int nThreads, std::string& strError)
{
    constexpr int kMostThreads = 4096;
    // Zero and negative counts are refused here. A count above the cores passes and is left to
    // CapThreadsAtCores.
    if (nThreads >= 1 && nThreads <= kMostThreads)
        return true;
    strError = "--threads must be a number of threads from 1 to " + std::to_string(kMostThreads);
    return false;
}

int CapThreadsAtCores(int nThreads, std::string& strNote)
{
    const int nCores = HardwareThreadCount();
    // Emptied first, so that a note from an earlier call does not stay when no cap is needed.
    strNote.clear();
    if (nThreads <= nCores)
        return nThreads;
    // Asking for 16 on 8 cores returns 8 with the note "--threads 16 is more than the 8 cores; 8
    // threads run".
    strNote = "--threads " + std::to_string(nThreads) + " is more than the " + std::to_string(nCores) + " cores; " +
              std::to_string(nCores) + " threads run";
    return nCores;
}
