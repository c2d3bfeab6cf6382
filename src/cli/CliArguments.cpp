#include "cli/CliArguments.h"

#include "cli/CliCommands.h"
#include "cli/CliOptions.h"
#include "platform/Parallel.h"
#include "genetic/GeneticLimits.h"
#include "platform/EscapedText.h"
#include "platform/MemoryBudget.h"
#include "platform/Random.h"
#include "res/Menus.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <sstream>

namespace {
std::string CommandList()
{
    std::string text = "Commands for run:\n";
    for (const CCommandInfo& command : CommandTable())
        if (command.pszCliName)
            text += "  " + std::string(command.pszCliName) + std::string(18 - std::string(command.pszCliName).size(), ' ') +
                    MenuPathOf(command.nId) + "\n";
    text += "\nExit codes: 0 success, 1 bad usage, 2 bad input file, 3 command refused.\n";
    return text;
}

struct CRunTexts {
    std::string strCommand, strMask, strFormula, strOutputType, strResolution, strSeed;
    bool bInverse = false;
};

// Applies the option texts to the parameters; false with the reason in strError on a bad value.
bool ApplyRunOptions(const CRunTexts& texts, CCommandParams& params, std::string& strError)
{
    CViewSettings& settings = params.settings;
    const bool bOk =
        (texts.strMask.empty() || ParseMaskOption(texts.strMask, settings.m_fMask, strError)) &&
        (texts.strFormula.empty() || ParseFormulaOption(texts.strFormula, settings.m_nFormula, strError)) &&
        (texts.strOutputType.empty() || ParseOutputTypeOption(texts.strOutputType, settings.m_bColourOutput, strError)) &&
        (texts.strResolution.empty() || ParseResolutionOption(texts.strResolution, settings.m_nResolution, strError)) &&
        (texts.strSeed.empty() || ParseSeedOption(texts.strSeed, params.nSeedX, params.nSeedY, strError));
    if (bOk && texts.bInverse)
        ApplyInverse(settings);
    return bOk;
}

// --max-pixels on every verb that reads an image.
void AddInputLimitOption(CLI::App& sub, CCliRequest& request)
{
    sub.add_option("--max-pixels", request.nMaxPixels,
                   "Refuse input images of more pixels than this, 1 to " + std::to_string(kMaxImagePixels) +
                       " (default " + std::to_string(kMaxImagePixels) + ")")
        ->check(CLI::Range(std::uint64_t(1), kMaxImagePixels));
}

// CLI11's messages echo the arguments: shown with their control characters escaped.
void PrintEscaped(const std::string& strText, std::ostream& stream)
{
    std::size_t at = 0;
    while (at < strText.size()) {
        const std::size_t end = std::min(strText.find('\n', at), strText.size());
        stream << EscapeControlCharacters(std::string_view(strText).substr(at, end - at));
        if (end < strText.size())
            stream << '\n';
        at = end + 1;
    }
}

void AddRunOptions(CLI::App& sub, CCliRequest& request, CRunTexts& texts)
{
    sub.add_option("command", texts.strCommand, "Image command (see the list below)")->required();
    sub.add_option("input", request.strInput, "Input .bmp file")->required();
    sub.add_option("output", request.strOutput, "Output .bmp file (24-bit)")->required();
    sub.add_option("--mask", texts.strMask, "Edge mask: " + MaskOptionNames() + ", or nine numbers a,b,...,i");
    sub.add_option("--formula", texts.strFormula, "Edge formula: and, or, sum (default sum)");
    sub.add_option("--output-type", texts.strOutputType, "Edge output: mono or colour (default mono)");
    sub.add_flag("--inverse", texts.bInverse, "White edges on black");
    sub.add_option("--resolution", texts.strResolution, "Prototyping tiles: low, medium, high (default medium)");
    sub.add_option("--seed", texts.strSeed, "Region-growing seed pixel X,Y");
    CGeneticSettings& genetic = request.params.genetic;
    sub.add_option("--population", genetic.m_nGenerationSize,
                   "Genetic: generation size, an even number from 2 to " + std::to_string(kMaxGenerationSize) +
                       " (default 4)");
    sub.add_option("--generations", genetic.m_nGenerations,
                   "Genetic: number of generations, 0 to " + std::to_string(kMaxGenerations) + " (default 8)");
    sub.add_option("--crossover", genetic.m_nCrossoverProb, "Genetic: crossover probability in percent, 0 to 100 (default 80)");
    sub.add_option("--mutation", genetic.m_nMutationProb, "Genetic: mutation probability in percent, 0 to 100 (default 1)");
    sub.add_option("--threshold", genetic.m_nThreshold, "Genetic: modulus of the initial thresholds, 1 to 255 (default 255)");
    request.params.nRandomSeed = ClockSeed();
    sub.add_option("--random-seed", request.params.nRandomSeed,
                   "Genetic, prototyping: seed of the random generator (default: the clock in seconds)");
    sub.footer(CommandList());
}
} // namespace

std::optional<int> ParseCliArguments(int argc, const char* const* argv, CCliRequest& request, std::ostream& out,
                                     std::ostream& err)
{
    CLI::App app{"corvala-cli: run Corvala's image commands on .bmp files"};
    app.set_version_flag("--version", "corvala-cli 1.0");
    app.require_subcommand(1);
    app.footer(CommandList());
    // Options of the whole tool, accepted after the verb too.
    app.fallthrough();
    int nThreads = 0;
    CLI::Option* pThreads =
        app.add_option("--threads", nThreads, "Threads for each command (default: every core, or CORVALA_THREADS)");

    std::string strKind;
    CLI::App* info = app.add_subcommand("info", "Print the size and format of a .bmp file");
    info->add_option("input", request.strInput, "Input .bmp file")->required();
    AddInputLimitOption(*info, request);
    CLI::App* convert = app.add_subcommand("convert", "Write the picture as shown, as a 24-bit BMP");
    convert->add_option("input", request.strInput, "Input .bmp file")->required();
    convert->add_option("output", request.strOutput, "Output .bmp file")->required();
    AddInputLimitOption(*convert, request);
    CRunTexts texts;
    CLI::App* run = app.add_subcommand("run", "Run an image command and write its result");
    AddRunOptions(*run, request, texts);
    AddInputLimitOption(*run, request);
    CLI::App* histogram = app.add_subcommand("histogram", "Print 256 lines \"value count\"");
    histogram->add_option("kind", strKind, "red, green, blue or rgb")->required();
    histogram->add_option("input", request.strInput, "Input .bmp file")->required();
    AddInputLimitOption(*histogram, request);
    CLI::App* list = app.add_subcommand("list", "List the image commands");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        std::ostringstream message;
        const int code = app.exit(e, out, message);
        PrintEscaped(message.str(), err);
        return code == 0 ? kExitOk : kExitUsage;
    }

    if (pThreads->count() > 0) {
        if (std::string strError; !CheckThreadsOption(nThreads, strError)) {
            err << "corvala-cli: " << strError << "\n";
            return kExitUsage;
        }
        SetDefaultThreadCount(nThreads);
    }

    std::string strError;
    if (info->parsed()) {
        request.eVerb = ECliVerb::Info;
    } else if (convert->parsed()) {
        request.eVerb = ECliVerb::Convert;
    } else if (list->parsed()) {
        request.eVerb = ECliVerb::List;
    } else if (histogram->parsed()) {
        request.eVerb = ECliVerb::Histogram;
        if (!ParseHistogramKind(strKind, request.cHistogramKind, strError)) {
            err << "corvala-cli: " << strError << "\n";
            return kExitUsage;
        }
    } else {
        request.eVerb = ECliVerb::Run;
        request.pCommand = FindCommandByCliName(texts.strCommand);
        if (!request.pCommand) {
            err << "corvala-cli: unknown command '" << EscapeControlCharacters(texts.strCommand)
                << "' (corvala-cli list shows them)\n";
            return kExitUsage;
        }
        if (!ApplyRunOptions(texts, request.params, strError) || !CheckGeneticOptions(request.params.genetic, strError)) {
            err << "corvala-cli: " << strError << "\n";
            return kExitUsage;
        }
    }
    return std::nullopt;
}
