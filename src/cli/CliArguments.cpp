/*
 * Turns the command line of corvala-cli into a CCliRequest. The Add functions register options
 * with CLI11, which writes the parsed values into the request or into local texts; after parsing,
 * the Apply functions check those texts, resolve formats and complete the request. ParseOrOutline
 * ties this together: it returns an exit code when the program should end there, as after help or
 * bad usage, and an empty result when the request is ready to run. OutlineCliArguments uses the
 * same registration to describe the verbs and options without parsing, so the two cannot drift
 * apart.
 */
#include "cli/CliArguments.h"

#include "cli/CliCommands.h"
#include "cli/CliImageFiles.h"
#include "command/CommandOptions.h"
#include "command/CommandReference.h"
#include "command/SweepSheet.h"
#include "platform/Parallel.h"
#include "platform/EscapedText.h"
#include "platform/MemoryBudget.h"
#include "platform/PlainCode.h"
#include "platform/Version.h"
#include "res/Menus.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <sstream>

namespace {
std::string CommandList()
{
    std::string text = "Commands for run and batch:\n";
    // Commands with no CLI name are left out. Names fill a column of 18 characters: edge-detect
    // has 11, so 7 spaces follow before the menu path.
    for (const CCommandInfo& command : CommandTable())
        if (command.pszCliName)
            text += "  " + std::string(command.pszCliName) + std::string(18 - std::string(command.pszCliName).size(), ' ') +
                    MenuPathOf(command.nId) + "\n";
    text += "\nInputs: " + ReadableFormatNames() + " (type from the content); - is stdin.\n"
            "Outputs: .bmp, .png, .tif, .jpg (quality 95), .webp (lossless) by extension or --format; - is\n"
            "stdout (BMP unless --format). --quality N sets the JPEG quality or writes lossy WebP.\n"
            "\nEach command takes only the options it reads: corvala-cli help COMMAND lists them.\n"
            "\nExit codes: 0 success, 1 bad usage, 2 bad input file, 3 command refused, 4 some batch files\n"
            "failed, 130 interrupted.\n";
    return text;
}

// The command's options as CLI11 collects them: each descriptor once, as a text (a flag as a bool),
// turned into option values after parsing so that one parser reads them for every caller.
struct COptionSlot {
    // The entry of the option table; its kind decides which of strText and bFlag CLI11 fills.
    const COptionDescriptor* pOption = nullptr;
    std::string strText;
    bool bFlag = false;
    // The option as registered on one verb. GivenOptions compares this pointer to tell the slots
    // of run from those of batch.
    CLI::Option* pCliOption = nullptr;
};

// A deque: CLI11 keeps pointers into the slots, and run and batch each add theirs.
struct CRunTexts {
    // Both run and batch write their command word here, which works because one call takes exactly
    // one verb. With batch --recipe it holds the first input instead.
    std::string strCommand;
    std::deque<COptionSlot> options;
};

// "(edge-detect, genetic)": the commands whose rows list the option.
std::string CommandsReading(const COptionDescriptor& option)
{
    std::string names;
    for (const CCommandInfo& command : CommandTable())
        if (command.pszCliName && CommandReadsOption(command, option))
            names += (names.empty() ? "" : ", ") + std::string(command.pszCliName);
    return names;
}

// The options as given, in the order given; a refused option is named by its own message.
std::vector<COptionValue> GivenOptions(CLI::App& sub, const CRunTexts& texts)
{
    // parse_order() names an option once for each time it was given, so the none_of test keeps one
    // value per option. The slots of run and batch lie in one deque; only those registered on sub
    // can match. A flag becomes the text true or false, so callers read every option as text.
    std::vector<COptionValue> values;
    for (const CLI::Option* pGiven : sub.parse_order())
        for (const COptionSlot& slot : texts.options)
            if (slot.pCliOption == pGiven &&
                std::none_of(values.begin(), values.end(),
                             [&](const COptionValue& v) { return v.first == slot.pOption->pszName; }))
                values.emplace_back(slot.pOption->pszName, slot.pOption->eKind == EOptionKind::Flag
                                                               ? (slot.bFlag ? "true" : "false")
                                                               : slot.strText);
    return values;
}

// --max-pixels on every verb that reads an image.
void AddInputLimitOption(CLI::App& sub, CCliRequest& request)
{
    // The range check runs only on a value that was given, so leaving the option out keeps what
    // the request already holds.
    sub.add_option("--max-pixels", request.nMaxPixels,
                   "Refuse input images of more pixels than this, 1 to " + std::to_string(kMaxImagePixels) +
                       " (default " + std::to_string(kMaxImagePixels) + ")")
        ->check(CLI::Range(std::uint64_t(1), kMaxImagePixels));
    sub.add_flag("--no-auto-orient", request.bNoAutoOrient, "Keep the stored pixel order; ignore the EXIF orientation");
}

// CLI11's messages echo the arguments: shown with their control characters escaped.
void PrintEscaped(const std::string& strText, std::ostream& stream)
{
    // Each line is escaped by itself, so that the breaks between lines stay line breaks. For the
    // three characters a, line break, b the first round writes a and the break and sets at to 2;
    // the second writes b and sets at to 4, past the size of 3, which ends the loop.
    std::size_t at = 0;
    while (at < strText.size()) {
        const std::size_t end = std::min(strText.find('\n', at), strText.size());
        stream << EscapeControlCharacters(std::string_view(strText).substr(at, end - at));
        if (end < strText.size())
            stream << '\n';
        at = end + 1;
    }
}

// Image files in and out ------------------------------------------------------------------------

const std::string kInputHelp = "Input image: " + ReadableFormatNames() + ", or - for stdin";
inline constexpr const char* kOutputHelp = "Output image (its extension sets the format; - for stdout)";

// --format for the verbs that write a picture; left empty when not given.
void AddFormatOption(CLI::App& sub, std::string& strFormat)
{
    sub.add_option("--format", strFormat,
                   "Output format: " + SaveFormatNames() + " (default: the output's extension; bmp for -)");
}

// The output's format into the request; false after telling `err` why there is none.
bool ApplyFormatOption(const std::string& strFormat, CCliRequest& request, std::ostream& err)
{
    // The output's name must be parsed by now, since without --format its extension gives the
    // format. On failure eOutputFormat keeps its value and the caller returns kExitUsage.
    std::string strError;
    const auto eFormat = ResolveOutputFormat(request.strOutput, strFormat, strError);
    if (!eFormat) {
        err << "corvala-cli: " << strError << "\n";
        return false;
    }
    request.eOutputFormat = *eFormat;
    return true;
}

void AddCommandSettingOptions(CLI::App& sub, CRunTexts& texts);

void AddRunOptions(CLI::App& sub, CCliRequest& request, CRunTexts& texts)
{
    // CLI11 fills positional words in the order they are registered, so these three lines set the
    // usage COMMAND INPUT OUTPUT.
    sub.add_option("command", texts.strCommand, "Image command (see the list below)")->required();
    sub.add_option("input", request.strInput, kInputHelp)->required();
    sub.add_option("output", request.strOutput, kOutputHelp)->required();
    AddCommandSettingOptions(sub, texts);
}

// The command's settings, shared by run and batch: every option of the table once; after parsing,
// the named command refuses those it does not read.
void AddCommandSettingOptions(CLI::App& sub, CRunTexts& texts)
{
    for (const COptionDescriptor* option : AllCommandOptions()) {
        COptionSlot& slot = texts.options.emplace_back();
        slot.pOption = option;
        const std::string strFlag = std::string("--") + option->pszName;
        // The help reads as the text, the commands in brackets, then the range and the default; a
        // flag ends after the bracket, having no range to show.
        const std::string strHelp =
            std::string(option->pszHelp) + " [" + CommandsReading(*option) + "]" +
            (option->eKind == EOptionKind::Flag
                 ? std::string()
                 : std::string(": ") + option->pszRange + " (default " + OptionDefaultText(*option) + ")");
        // A flag sets bFlag. The other kinds store their text as typed, so a bad value is refused
        // after parsing by the option's own check and not by CLI11.
        slot.pCliOption = option->eKind == EOptionKind::Flag ? sub.add_flag(strFlag, slot.bFlag, strHelp)
                                                             : sub.add_option(strFlag, slot.strText, strHelp);
    }
    sub.footer(CommandList());
}

// Batch ------------------------------------------------------------------------------------------

void AddBatchOptions(CLI::App& sub, CCliRequest& request, CRunTexts& texts, std::string& strFormat)
{
    CBatchOptions& batch = request.batch;
    // With --recipe there is no command: the first word is an input too.
    sub.add_option("command", texts.strCommand, "Image command (see the list below); none with --recipe")->required();
    // Not required here, since batch --recipe with one file puts that file in the command word.
    // ParseOrOutline refuses an empty list for a batch without a recipe.
    sub.add_option("inputs", batch.inputs, "Image files, and folders whose image files are read");
    sub.add_option("-o,--output-dir", batch.strOutputDir, "Folder for the results, named STEM.COMMAND.EXT")
        ->required();
    sub.add_option("--recipe", batch.strRecipe,
                   "Run a recipe's steps (a .corvala.json file) instead of a command; results STEM.RECIPE.EXT");
    sub.add_flag("-r,--recursive", batch.bRecursive, "Read folders' subfolders too");
    sub.add_flag("--overwrite", batch.bOverwrite, "Replace existing results (by default they are skipped)");
    // As many files at once as --threads allows threads.
    constexpr int kMostJobs = 4096;
    sub.add_option("-j,--jobs", batch.nJobs, "Files run at once (default: one per core)")
        ->check(CLI::Range(1, kMostJobs));
    // Batch has its own --threads, so after the word batch the option means this one, while before
    // it the option means the tool's; ApplyBatchThreads settles the two.
    sub.add_option("--threads", batch.nThreads, "Threads of each file's command (default 1)");
    // The results go to a folder, so there is no output extension to read a format from;
    // ApplyBatchFormat goes by this name alone.
    sub.add_option("--format", strFormat, "Result format: " + SaveFormatNames() + " (default bmp)");
    AddCommandSettingOptions(sub, texts);
    // Replaces the footer that AddCommandSettingOptions has just set, so it has to come after that
    // call.
    sub.footer(CommandList() + "\nRandom commands seed each file with --random-seed plus its position in the sorted\n"
                               "input list. Exit 4 when some files failed; Ctrl+C stops after the running files.\n");
}

// batch --recipe: the first word is an input, and of the command settings only --random-seed is
// taken (the recipe's steps give the rest).
bool ApplyBatchRecipeOptions(CLI::App& sub, const CRunTexts& texts, CCliRequest& request, std::ostream& err)
{
    CBatchOptions& batch = request.batch;
    // A command's name that is no file was meant as the command, which the recipe replaces.
    std::error_code error;
    // A file that has the same name as a command is still taken as an input. When the test for the
    // file itself fails, it counts as no file.
    if (FindCommandByCliName(texts.strCommand) && !std::filesystem::exists(texts.strCommand, error)) {
        err << "corvala-cli: batch --recipe takes no command ('" << texts.strCommand
            << "'): the recipe's steps are the commands\n";
        return false;
    }
    // batch --recipe r.corvala.json a.png b.png leaves a.png in strCommand and b.png in inputs;
    // this puts a.png back in front.
    batch.inputs.insert(batch.inputs.begin(), texts.strCommand);
    for (const COptionValue& value : GivenOptions(sub, texts)) {
        if (value.first != kRandomSeedOption.pszName) {
            err << "corvala-cli: batch --recipe takes no --" << value.first << " (the recipe's steps give the options)\n";
            return false;
        }
        // A scratch object: pfnApply checks the text and stores the number, and only the seed is
        // taken from it. Without --random-seed the loop does not get here and strRandomSeed is
        // left alone.
        CCommandParams params;
        std::string strError;
        if (!kRandomSeedOption.pfnApply(value.second, params, strError)) {
            err << "corvala-cli: " << strError << "\n";
            return false;
        }
        batch.strRandomSeed = std::to_string(params.nRandomSeed);
    }
    return true;
}

// Conventions of the whole tool ------------------------------------------------------------------

// -q and -v, before or after the verb.
void AddVerbosityOptions(CLI::App& app, bool& bQuiet, bool& bVerbose)
{
    CLI::Option* pQuiet = app.add_flag("-q,--quiet", bQuiet, "Say nothing but errors: no progress, no seed line, no "
                                                             "batch lines or summary");
    CLI::Option* pVerbose =
        app.add_flag("-v,--verbose", bVerbose, "Also say what runs: the command, its options, threads and times");
    // One call refuses the pair in either order, as CLI11 records the exclusion on both options.
    // VerbosityOf therefore need not rank one above the other.
    pQuiet->excludes(pVerbose);
}

ECliVerbosity VerbosityOf(bool bQuiet, bool bVerbose)
{
    return bQuiet ? ECliVerbosity::Quiet : bVerbose ? ECliVerbosity::Verbose : ECliVerbosity::Normal;
}

// histogram KIND FILE... [--json]
void AddHistogramOptions(CLI::App& sub, std::string& strKind, CCliRequest& request)
{
    // Kept as text; ParseOrOutline turns it into cHistogramKind after parsing, and a word that is
    // no kind ends as bad usage.
    sub.add_option("kind", strKind, "red, green, blue or rgb")->required();
    // Shares infoInputs with the info verb; only one of the two can run in a call.
    sub.add_option("input", request.infoInputs, "Image files, or - for the standard input")->required();
    sub.add_flag("--json", request.bJson, "One JSON object per file (an array for several)");
}

void AddBatchJsonOption(CLI::App& sub, CCliRequest& request)
{
    sub.add_flag("--json", request.batch.bJson, "End with the summary as one JSON object: counts and every file's "
                                                "outcome (instead of a line per file)");
}

// --quality N for the verbs that write a picture; 0 when not given.
void AddQualityOption(CLI::App& sub, int& nQuality)
{
    // The check refuses a typed 0, which keeps 0 free to mean that the option was not given.
    sub.add_option("--quality", nQuality,
                   "JPEG quality, or lossy WebP at this quality, 1 to 100 (default: JPEG 95, WebP lossless)")
        ->check(CLI::Range(1, 100));
}

// --quality only where a lossy format is written; false after telling `err`.
bool CheckQualityOption(int nQuality, EImageFormat eFormat, std::ostream& err)
{
    if (nQuality == 0 || eFormat == EImageFormat::Jpeg || eFormat == EImageFormat::Webp)
        return true;
    err << "corvala-cli: --quality is for JPEG and WebP outputs, not " << ImageFormatExtension(eFormat) << "\n";
    return false;
}

// The --quality given to the verb that ran into the request, checked against its output's format.
bool ApplyQualityOption(CCliRequest& request, std::ostream& err)
{
    // Has to run after the verb's format is resolved, since the check depends on it. The verbs
    // share request.encode; batch and sweep also get a copy in their own options. The verbs in the
    // default case have no --quality, so there is nothing to check for them.
    switch (request.eVerb) {
    case ECliVerb::Batch:
        request.batch.encode = request.encode;
        return CheckQualityOption(request.encode.nQuality, request.batch.eFormat, err);
    case ECliVerb::Sweep:
        request.sweep.encode = request.encode;
        return CheckQualityOption(request.encode.nQuality, request.sweep.eSheetFormat, err);
    case ECliVerb::Convert:
    case ECliVerb::Run:
    case ECliVerb::Recipe:
    case ECliVerb::Crop:
        return CheckQualityOption(request.encode.nQuality, request.eOutputFormat, err);
    default:
        return true;
    }
}

// `help [COMMAND]`: the tool's help, a command's, or the histogram verb's.
int PrintHelpTopic(const CLI::App& app, const std::string& strTopic, std::ostream& out, std::ostream& err)
{
    if (strTopic.empty()) {
        out << app.help();
        return kExitOk;
    }
    // Compared before the command lookup, because histogram is a verb with a help text of its own.
    if (strTopic == "histogram") {
        out << HistogramHelpText();
        return kExitOk;
    }
    const CCommandInfo* pCommand = FindCommandByCliName(strTopic);
    if (!pCommand) {
        err << "corvala-cli: unknown command '" << EscapeControlCharacters(strTopic) << "' (corvala-cli list shows them)\n";
        return kExitUsage;
    }
    out << CommandHelpText(*pCommand);
    return kExitOk;
}

// The threads of each file's command: the batch's own --threads, else the tool's given before the verb.
bool ApplyBatchThreads(int nToolThreads, CCliRequest& request, std::ostream& err)
{
    // A reference, so the choice lands in the request. 0 means not given: with --threads 4 before
    // batch and --threads 2 after it each file's command gets 2, with only the first it gets 4,
    // and with neither 0 stays. The caller has already checked nToolThreads.
    int& nThreads = request.batch.nThreads;
    std::string strError;
    if (nThreads != 0 && !CheckThreadsOption(nThreads, strError)) {
        err << "corvala-cli: " << strError << "\n";
        return false;
    }
    if (nThreads == 0)
        nThreads = nToolThreads;
    return true;
}

bool ApplyBatchFormat(const std::string& strFormat, CCliRequest& request, std::ostream& err)
{
    if (strFormat.empty())
        return true;
    const auto eFormat = ImageFormatFromName(strFormat);
    if (!eFormat) {
        err << "corvala-cli: unknown format '" << EscapeControlCharacters(strFormat) << "' (" << SaveFormatNames()
            << ")\n";
        return false;
    }
    request.batch.eFormat = *eFormat;
    return true;
}

// Sweep and crop -----------------------------------------------------------------------------------

// The sweep verb's texts: each option of the table as one list of values.
struct CSweepTexts {
    std::string strCommand, strTileWidth;
    // Each option's list as typed, beside its descriptor. A deque, because CLI11 holds a reference
    // to each string while more entries are added.
    std::deque<std::pair<const COptionDescriptor*, std::string>> lists;
    // Runs parallel to lists: entry i here was registered for entry i there, which
    // ApplySweepOptions relies on.
    std::deque<CLI::Option*> cliOptions;
};

// How the option's list is written.
std::string SweepListHelp(EOptionKind eKind)
{
    // There is no default label, so a compiler can warn when a new kind is added without a text
    // here. A point such as 10,20 holds a comma itself, so its list needs another separator.
    switch (eKind) {
    case EOptionKind::Integer:
        return "values and ranges A..B separated by commas";
    case EOptionKind::Point:
        return "points X,Y separated by ; (\"10,20;30,40\")";
    case EOptionKind::Mask:
        return "values separated by commas, or by ; when one is nine numbers";
    case EOptionKind::Choice:
    case EOptionKind::Flag:
        break;
    }
    return "values separated by commas";
}

void AddSweepOptions(CLI::App& sub, CCliRequest& request, CSweepTexts& texts, std::string& strFormat)
{
    CCliSweep& sweep = request.sweep;
    sub.add_option("command", texts.strCommand, "Image command (see the list below)")->required();
    sub.add_option("input", request.strInput, kInputHelp)->required();
    sub.add_option("-o,--output", sweep.strSheet, "The contact sheet (its extension sets the format; - for stdout)")
        ->required();
    sub.add_option("--tiles-dir", sweep.strTilesDir, "Also write each run's picture into this folder as PNG, named "
                                                     "by its settings");
    sub.add_option("--tile-width", sweep.nTileWidth,
                   "Width of a tile on the sheet in pixels, " + std::to_string(kMinTileWidth) + " to " +
                       std::to_string(kMaxTileWidth) + " (default " + std::to_string(kDefaultTileWidth) + ")")
        ->check(CLI::Range(kMinTileWidth, kMaxTileWidth));
    AddFormatOption(sub, strFormat);
    for (const COptionDescriptor* option : AllCommandOptions()) {
        // Every kind, flags included, takes a text here, unlike in AddCommandSettingOptions, as a
        // sweep varies each option over a list. Both deques grow by one in each round to keep
        // their indexes in step.
        auto& list = texts.lists.emplace_back(option, std::string());
        texts.cliOptions.push_back(sub.add_option(std::string("--") + option->pszName, list.second,
                                                  std::string(option->pszHelp) + " [" + CommandsReading(*option) +
                                                      "]: " + SweepListHelp(option->eKind)));
    }
    // In the example two masks times three formulas make 6 runs: sobel with and, or, sum, then
    // prewitt with the same three.
    sub.footer(CommandList() + "\nEach option takes a list of values; the sweep runs every combination, the first "
                               "option given\nvarying slowest, at most " +
               std::to_string(kMaxSweepRuns) + " runs. Example:\n  corvala-cli sweep edge-detect photo.jpg --mask "
                                              "sobel,prewitt --formula and,or,sum -o sheet.png\n");
}

// The grid from the lists given, in the order given, checked run by run.
bool ApplySweepOptions(CLI::App& sub, const CSweepTexts& texts, const std::string& strFormat, CCliRequest& request,
                       std::ostream& err)
{
    CCliSweep& sweep = request.sweep;
    sweep.request.pCommand = FindCommandByCliName(texts.strCommand);
    if (!sweep.request.pCommand) {
        err << "corvala-cli: unknown command '" << EscapeControlCharacters(texts.strCommand)
            << "' (corvala-cli list shows them)\n";
        return false;
    }
    std::string strError;
    // The outer loop follows the command line, so the axes stand in the order typed. An option
    // named a second time by parse_order() is passed over through bListed, so no option makes two
    // axes.
    for (const CLI::Option* pGiven : sub.parse_order())
        for (std::size_t i = 0; i < texts.cliOptions.size(); ++i) {
            const COptionDescriptor* option = texts.lists[i].first;
            const bool bListed = std::any_of(sweep.request.axes.begin(), sweep.request.axes.end(),
                                             [&](const CSweepAxis& axis) { return axis.strOption == option->pszName; });
            if (texts.cliOptions[i] != pGiven || bListed)
                continue;
            CSweepAxis& axis = sweep.request.axes.emplace_back();
            axis.strOption = option->pszName;
            if (!SplitSweepValues(*option, texts.lists[i].second, axis.values, strError)) {
                err << "corvala-cli: " << strError << "\n";
                return false;
            }
        }
    if (!ResolveSweep(sweep.request, sweep.runs, strError)) {
        err << "corvala-cli: " << strError << "\n";
        return false;
    }
    // The sheet's name is in strSheet and not in request.strOutput, which is where
    // ApplyFormatOption would look.
    const auto eFormat = ResolveOutputFormat(sweep.strSheet, strFormat, strError);
    if (!eFormat) {
        err << "corvala-cli: " << strError << "\n";
        return false;
    }
    sweep.eSheetFormat = *eFormat;
    return true;
}

// Conventions: the outline of the parser ----------------------------------------------------------

CCliOptionOutline OutlineOf(const CLI::Option& option)
{
    CCliOptionOutline outline;
    // An option with a short or long name counts as not positional. CLI11 stores such names
    // without their dashes, so these are put back below.
    outline.bPositional = !option.nonpositional();
    if (outline.bPositional) {
        outline.names.push_back(option.get_name());
    } else {
        for (const std::string& name : option.get_snames())
            outline.names.push_back("-" + name);
        for (const std::string& name : option.get_lnames())
            outline.names.push_back("--" + name);
    }
    outline.strHelp = option.get_description();
    outline.bTakesValue = option.get_expected_max() > 0;
    outline.bRequired = option.get_required();
    // Options bound to a vector, such as the batch inputs, accept many items; one bound to a
    // single text or number accepts 1.
    outline.bRepeated = option.get_items_expected_max() > 1;
    return outline;
}

std::vector<CCliOptionOutline> OptionsOutline(const CLI::App& app)
{
    std::vector<CCliOptionOutline> options;
    // Two passes, positional options first; within each pass the order from get_options() is kept.
    // The automatic --help is left out, while --version stays in.
    for (const bool bPositional : {true, false})
        for (const CLI::Option* pOption : app.get_options())
            if (pOption->nonpositional() != bPositional && pOption != app.get_help_ptr())
                options.push_back(OutlineOf(*pOption));
    return options;
}

CCliOutline OutlineOfApp(CLI::App& app)
{
    CCliOutline outline;
    outline.strHelp = app.get_description();
    outline.options = OptionsOutline(app);
    // With a filter, get_subcommands goes through every registered verb; without one it would give
    // only those parsed, and here nothing has been parsed.
    for (const CLI::App* pVerb : app.get_subcommands([](CLI::App*) { return true; }))
        outline.verbs.push_back({pVerb->get_name(), pVerb->get_description(), OptionsOutline(*pVerb)});
    return outline;
}

// Registers every verb, then either describes them in pOutline or parses and completes the
// request. An empty result means the request is ready; a value is the exit code to end with, after
// the text for the user has gone to out or err. Many options are bound to locals of this function,
// so parsing and the reading of those values have to happen before it returns.
std::optional<int> ParseOrOutline(int argc, const char* const* argv, CCliRequest& request, std::ostream& out,
                                  std::ostream& err, CCliOutline* pOutline)
{
    CLI::App app{"corvala-cli: run Corvala's image commands on image files"};
    app.set_version_flag("--version", std::string("corvala-cli ") + kCorvalaVersion + " (" + kCorvalaLicence + " licence)");
    // Exactly one verb per call: none or two is a parse error. The format, quality and command
    // variables shared between verbs depend on it.
    app.require_subcommand(1);
    // Verbs copy the footer and the fallthrough setting from app when they are added, so both are
    // set before the first add_subcommand.
    app.footer(CommandList());
    // Options of the whole tool, accepted after the verb too.
    app.fallthrough();
    int nThreads = 0;
    CLI::Option* pThreads =
        app.add_option("--threads", nThreads, "Threads for each command (default: every core, or CORVALA_THREADS)");
    bool bPlain = false;
    app.add_flag("--plain", bPlain, "Run the plain versions of the commands (the same pictures, slower; or CORVALA_PLAIN=1)");
    bool bQuiet = false, bVerbose = false;
    AddVerbosityOptions(app, bQuiet, bVerbose);

    std::string strKind;
    CLI::App* info = app.add_subcommand("info", "Print the size and format of an image file");
    info->add_option("input", request.infoInputs, "Image files, or - for the standard input")->required();
    info->add_flag("--json", request.bJson, "One JSON object per file (an array for several)");
    AddInputLimitOption(*info, request);
    std::string strFormat;
    CLI::App* convert = app.add_subcommand("convert", "Write the picture as shown (24-bit colour)");
    convert->add_option("input", request.strInput, kInputHelp)->required();
    convert->add_option("output", request.strOutput, kOutputHelp)->required();
    AddFormatOption(*convert, strFormat);
    AddInputLimitOption(*convert, request);
    AddQualityOption(*convert, request.encode.nQuality);
    CRunTexts texts;
    CLI::App* run = app.add_subcommand("run", "Run an image command and write its result");
    AddRunOptions(*run, request, texts);
    AddFormatOption(*run, strFormat);
    run->add_option("--save-recipe", request.strSaveRecipe,
                    "After success, write the recipe of what ran (a .corvala.json file, the seed included)");
    AddInputLimitOption(*run, request);
    AddQualityOption(*run, request.encode.nQuality);
    CLI::App* histogram = app.add_subcommand("histogram", "Print 256 lines \"value count\"");
    AddHistogramOptions(*histogram, strKind, request);
    AddInputLimitOption(*histogram, request);
    CLI::App* list = app.add_subcommand("list", "List the image commands");
    list->add_flag("--markdown", request.bMarkdown, "Print the reference of every command and its options in Markdown");
    std::string strHelpTopic;
    CLI::App* help = app.add_subcommand("help", "Say what a command computes, how it differs from the usual "
                                                "operation of its name, and its options");
    help->add_option("command", strHelpTopic, "An image command, or histogram (none: this help)");
    CLI::App* recipe = app.add_subcommand("recipe", "Run the steps of a recipe (a .corvala.json file) and write the "
                                                    "last one's result");
    recipe->add_option("recipe", request.strRecipe, "The recipe file, or - for stdin")->required();
    recipe->add_option("input", request.strInput, kInputHelp + " (the recipe's own input is not read)")->required();
    recipe->add_option("output", request.strOutput, kOutputHelp)->required();
    AddFormatOption(*recipe, strFormat);
    AddInputLimitOption(*recipe, request);
    AddQualityOption(*recipe, request.encode.nQuality);
    CLI::App* batch = app.add_subcommand("batch", "Run an image command on many files, several at once");
    AddBatchOptions(*batch, request, texts, strFormat);
    AddBatchJsonOption(*batch, request);
    AddInputLimitOption(*batch, request);
    AddQualityOption(*batch, request.encode.nQuality);
    CSweepTexts sweepTexts;
    CLI::App* sweep = app.add_subcommand("sweep", "Run an image command with several values of its options and "
                                                  "write the pictures as a labelled contact sheet");
    AddSweepOptions(*sweep, request, sweepTexts, strFormat);
    AddInputLimitOption(*sweep, request);
    AddQualityOption(*sweep, request.encode.nQuality);
    // Taken as one text and split later by ParseCropRect, so a bad rectangle gets that function's
    // own message.
    std::string strCropRect;
    CLI::App* crop = app.add_subcommand("crop", "Write the picture as shown, cut to a rectangle (clipped to the image)");
    crop->add_option("rect", strCropRect, "X,Y,W,H: the rectangle's top left corner (from 0) and its size")->required();
    crop->add_option("input", request.strInput, kInputHelp)->required();
    crop->add_option("output", request.strOutput, kOutputHelp)->required();
    AddFormatOption(*crop, strFormat);
    AddInputLimitOption(*crop, request);
    AddQualityOption(*crop, request.encode.nQuality);

    // Must come before parse(): the outline call passes no verb, which require_subcommand would
    // refuse.
    if (pOutline) {
        *pOutline = OutlineOfApp(app);
        return kExitOk;
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help and --version also arrive here as exceptions: exit() prints them to out and gives
        // 0. Errors go to a buffer first, so that PrintEscaped can treat the echoed arguments, and
        // CLI11's various error codes become the single kExitUsage.
        std::ostringstream message;
        const int code = app.exit(e, out, message);
        PrintEscaped(message.str(), err);
        return code == 0 ? kExitOk : kExitUsage;
    }

    // count() tells a given --threads from the starting 0; without the option the default thread
    // count is not touched.
    if (pThreads->count() > 0) {
        if (std::string strError; !CheckThreadsOption(nThreads, strError)) {
            err << "corvala-cli: " << strError << "\n";
            return kExitUsage;
        }
        SetDefaultThreadCount(nThreads);
    }
    // Only switches the plain code on; leaving the flag out does not switch it off, so
    // CORVALA_PLAIN=1 can still hold.
    if (bPlain)
        SetDefaultPlainCode(true);
    request.eVerbosity = VerbosityOf(bQuiet, bVerbose);

    std::string strError;
    // Each branch finishes what its verb needs; the last else takes run and the batch without a
    // recipe.
    if (info->parsed()) {
        request.eVerb = ECliVerb::Info;
    } else if (convert->parsed()) {
        request.eVerb = ECliVerb::Convert;
        if (!ApplyFormatOption(strFormat, request, err))
            return kExitUsage;
    } else if (sweep->parsed()) {
        request.eVerb = ECliVerb::Sweep;
        if (!ApplySweepOptions(*sweep, sweepTexts, strFormat, request, err))
            return kExitUsage;
    } else if (crop->parsed()) {
        request.eVerb = ECliVerb::Crop;
        const auto rect = ParseCropRect(strCropRect, strError);
        if (!rect) {
            err << "corvala-cli: " << strError << "\n";
            return kExitUsage;
        }
        request.crop = *rect;
        if (!ApplyFormatOption(strFormat, request, err))
            return kExitUsage;
    } else if (list->parsed()) {
        request.eVerb = ECliVerb::List;
    } else if (recipe->parsed()) {
        request.eVerb = ECliVerb::Recipe;
        if (!ApplyFormatOption(strFormat, request, err))
            return kExitUsage;
    } else if (batch->parsed() && !request.batch.strRecipe.empty()) {
        // Caught before the last else, which would look up the first word as a command. pCommand
        // is not set here, as the recipe gives the steps.
        request.eVerb = ECliVerb::Batch;
        if (!ApplyBatchRecipeOptions(*batch, texts, request, err) || !ApplyBatchFormat(strFormat, request, err) ||
            !ApplyBatchThreads(pThreads->count() > 0 ? nThreads : 0, request, err))
            return kExitUsage;
    } else if (help->parsed()) {
        // Nothing is left to run after help, so its exit code is returned at once, without the
        // quality check.
        return PrintHelpTopic(app, strHelpTopic, out, err);
    } else if (histogram->parsed()) {
        request.eVerb = ECliVerb::Histogram;
        if (!ParseHistogramKind(strKind, request.cHistogramKind, strError)) {
            err << "corvala-cli: " << strError << "\n";
            return kExitUsage;
        }
    } else {
        request.eVerb = batch->parsed() ? ECliVerb::Batch : ECliVerb::Run;
        // batch a.png -o out puts a.png in the command word and leaves the inputs empty, which
        // CLI11 accepts.
        if (request.eVerb == ECliVerb::Batch && request.batch.inputs.empty()) {
            err << "corvala-cli: batch needs a command and at least one input\n";
            return kExitUsage;
        }
        request.pCommand = FindCommandByCliName(texts.strCommand);
        if (!request.pCommand) {
            err << "corvala-cli: unknown command '" << EscapeControlCharacters(texts.strCommand)
                << "' (corvala-cli list shows them)\n";
            return kExitUsage;
        }
        const CParsedOptions parsed =
            ParseCommandOptions(*request.pCommand, GivenOptions(request.eVerb == ECliVerb::Batch ? *batch : *run, texts));
        if (!parsed.params) {
            err << "corvala-cli: " << parsed.strError << "\n";
            return kExitUsage;
        }
        request.params = *parsed.params;
        const std::vector<COptionValue> given = GivenOptions(request.eVerb == ECliVerb::Batch ? *batch : *run, texts);
        // What was typed decides and not the value: a given seed that happens to equal the default
        // still counts as given. The flag is true when the command reads --random-seed and none
        // was given, and false for a command that does not read it.
        request.bSeedDrawn = CommandReadsOption(*request.pCommand, kRandomSeedOption) &&
                             std::none_of(given.begin(), given.end(),
                                          [](const COptionValue& v) { return v.first == kRandomSeedOption.pszName; });
        if (request.eVerb == ECliVerb::Batch ? !ApplyBatchFormat(strFormat, request, err)
                                             : !ApplyFormatOption(strFormat, request, err))
            return kExitUsage;
        if (request.eVerb == ECliVerb::Batch && !ApplyBatchThreads(pThreads->count() > 0 ? nThreads : 0, request, err))
            return kExitUsage;
    }
    // Comes last because the branches above have settled their output formats by now.
    if (!ApplyQualityOption(request, err))
        return kExitUsage;
    return std::nullopt;
}

} // namespace

std::optional<int> ParseCliArguments(int argc, const char* const* argv, CCliRequest& request, std::ostream& out,
                                     std::ostream& err)
{
    // The null outline makes ParseOrOutline go on to parse and check.
    return ParseOrOutline(argc, argv, request, out, err, nullptr);
}

CCliOutline OutlineCliArguments()
{
    // The request and the stream only fill the parameters; with an outline asked for,
    // ParseOrOutline returns before it reads argv.
    CCliRequest request;
    std::ostringstream ignored;
    CCliOutline outline;
    const char* const argv[] = {"corvala-cli"};
    ParseOrOutline(1, argv, request, ignored, ignored, &outline);
    return outline;
}
