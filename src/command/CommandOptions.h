#pragma once
// The options of the image commands, declared once. Each row of the command table lists the
// descriptors of the options its command reads; the CLI's run and batch, Python's keywords, the help
// and the Markdown reference are all made from them, and one parser turns option texts into a
// command's parameters for every caller, so that a value means the same, and a bad one gets the same
// message, wherever it is given.
//
// An option's value is always a text, as on the command line: "sobel", "sum", "true", "40,30",
// "6". Callers with typed values (Python) write them as these texts first.
//
// For the layers above (recipes, sweeps): ParseCommandOptions and DescribeCommandOptions below, and
// RunLabel (command/ResultLabel.h) for a one-line name of a command and its parameters.
#include "command/CommandTypes.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct CCommandInfo;

enum class EOptionKind {
    Choice,  // one name of a list: "sum"
    Integer, // a whole number in a range: "6"
    Flag,    // "true" or "false"; on the command line the option alone means true
    Point,   // two integers "X,Y"
    Mask,    // a named mask, or nine numbers "a,b,c,d,e,f,g,h,i" row by row
};

struct COptionDescriptor {
    const char* pszName; // "output-type": --output-type, Python's output_type=
    EOptionKind eKind;
    std::span<const char* const> choices; // Choice and Mask: the names it takes, as describe writes them
    std::int64_t nLow, nHigh;             // Integer: the range it takes
    const char* pszRange;                 // the values in words, for help and messages
    const char* pszClockDefault;          // non-null when the default is not a fixed value: what it is
    const char* pszHelp;                  // one line for the help and the reference
    // Reads the value into the parameters; false with the message in strError.
    bool (*pfnApply)(std::string_view text, CCommandParams& params, std::string& strError);
    // The value's canonical text in the parameters: applied again it gives the same parameters.
    std::string (*pfnDescribe)(const CCommandParams& params);
};

// The descriptors; an option read by several commands is one descriptor that their rows share.
extern const COptionDescriptor kMaskOption;
extern const COptionDescriptor kFormulaOption;
extern const COptionDescriptor kOutputTypeOption;
extern const COptionDescriptor kInverseOption;
extern const COptionDescriptor kResolutionOption;
extern const COptionDescriptor kSeedOption;
extern const COptionDescriptor kPopulationOption;
extern const COptionDescriptor kGenerationsOption;
extern const COptionDescriptor kCrossoverOption;
extern const COptionDescriptor kMutationOption;
extern const COptionDescriptor kThresholdOption;
extern const COptionDescriptor kRandomSeedOption;

// Every descriptor once, in the order the CLI's help lists them.
std::span<const COptionDescriptor* const> AllCommandOptions();
const COptionDescriptor* FindCommandOption(std::string_view name);
// Whether the command's row lists the option.
bool CommandReadsOption(const CCommandInfo& command, const COptionDescriptor& option);

// One option as given: first its name without dashes ("mask"), second its value text ("sobel"). A
// pair, so that a recipe step's options are passed as they are.
using COptionValue = std::pair<std::string, std::string>;

// ParseCommandOptions' answer: the parameters, or the message for the first problem.
struct CParsedOptions {
    std::optional<CCommandParams> params;
    std::string strError; // exactly the CLI's message, without its "corvala-cli: " prefix
};

// The command's parameters from the options given, starting from the workbench's defaults; the
// random seed, when the command reads it and it is not given, from the clock. Refused: an option the
// command does not read ("median takes no --seed"), one given twice, a value the option does not
// take, and genetic settings out of their ranges. Options apply in the order given.
CParsedOptions ParseCommandOptions(const CCommandInfo& command, std::span<const COptionValue> values);

// Every option the command reads, in its row's order, with its value in `params` as canonical text
// (the random seed as the number used). ParseCommandOptions of the list gives back the same values
// of everything the command reads.
std::vector<COptionValue> DescribeCommandOptions(const CCommandInfo& command, const CCommandParams& params);

// The default as the help shows it: the value's text, or what the clock default is.
std::string OptionDefaultText(const COptionDescriptor& option);
// Python's keyword for the option: dashes become underscores.
std::string OptionKeyword(const COptionDescriptor& option);

// The histogram verb's kind: red, green, blue or rgb.
bool ParseHistogramKind(const std::string& strText, char& cKind, std::string& strError);
// --threads: 1 to the most CORVALA_THREADS accepts.
bool CheckThreadsOption(int nThreads, std::string& strError);
// More threads than cores only wait for each other: the count capped at the cores, with the note
// to show when it was above them ("" otherwise).
int CapThreadsAtCores(int nThreads, std::string& strNote);
