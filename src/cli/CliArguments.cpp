#include "cli/CliArguments.h"

#include "cli/CliCommands.h"
#include "cli/CliOptions.h"
#include "platform/Parallel.h"
#include "platform/Random.h"
#include "res/Menus.h"

#include <CLI/CLI.hpp>

namespace {
// The most --threads accepts, as CORVALA_THREADS.
constexpr int kMostThreads = 4096;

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
    sub.add_option("--population", genetic.m_nGenerationSize, "Genetic: generation size (default 4)");
    sub.add_option("--generations", genetic.m_nGenerations, "Genetic: number of generations (default 8)");
    sub.add_option("--crossover", genetic.m_nCrossoverProb, "Genetic: crossover probability in percent (default 80)");
    sub.add_option("--mutation", genetic.m_nMutationProb, "Genetic: mutation probability in percent (default 1)");
    sub.add_option("--threshold", genetic.m_nThreshold, "Genetic: modulus of the initial thresholds (default 255)");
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
    CLI::App* convert = app.add_subcommand("convert", "Write the picture as shown, as a 24-bit BMP");
    convert->add_option("input", request.strInput, "Input .bmp file")->required();
    convert->add_option("output", request.strOutput, "Output .bmp file")->required();
    CRunTexts texts;
    CLI::App* run = app.add_subcommand("run", "Run an image command and write its result");
    AddRunOptions(*run, request, texts);
    CLI::App* histogram = app.add_subcommand("histogram", "Print 256 lines \"value count\"");
    histogram->add_option("kind", strKind, "red, green, blue or rgb")->required();
    histogram->add_option("input", request.strInput, "Input .bmp file")->required();
    CLI::App* list = app.add_subcommand("list", "List the image commands");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int code = app.exit(e, out, err);
        return code == 0 ? kExitOk : kExitUsage;
    }

    if (pThreads->count() > 0) {
        if (nThreads < 1 || nThreads > kMostThreads) {
            err << "corvala-cli: --threads must be a number of threads from 1 to " << kMostThreads << "\n";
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
            err << "corvala-cli: unknown command '" << texts.strCommand << "' (corvala-cli list shows them)\n";
            return kExitUsage;
        }
        if (!ApplyRunOptions(texts, request.params, strError)) {
            err << "corvala-cli: " << strError << "\n";
            return kExitUsage;
        }
    }
    return std::nullopt;
}
