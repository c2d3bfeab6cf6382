// corvala-cli: runs the workbench's image commands in batch, through the same frame and functions.
#include "cli/CliCommands.h"
#include "cli/CliOptions.h"
#include "platform/MessageBox.h"
#include "platform/Random.h"
#include "res/Menus.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>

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

struct CRunOptions {
    std::string strCommand, strInput, strOutput;
    std::string strMask, strFormula, strOutputType, strResolution, strSeed;
    bool bInverse = false;
    CCommandParams params;
};

// Applies the option texts to the parameters; false (with a message printed) on a bad value.
bool ApplyRunOptions(CRunOptions& run)
{
    std::string strError;
    CViewSettings& settings = run.params.settings;
    bool bOk = (run.strMask.empty() || ParseMaskOption(run.strMask, settings.m_fMask, strError)) &&
               (run.strFormula.empty() || ParseFormulaOption(run.strFormula, settings.m_nFormula, strError)) &&
               (run.strOutputType.empty() || ParseOutputTypeOption(run.strOutputType, settings.m_bColourOutput, strError)) &&
               (run.strResolution.empty() || ParseResolutionOption(run.strResolution, settings.m_nResolution, strError)) &&
               (run.strSeed.empty() || ParseSeedOption(run.strSeed, run.params.nSeedX, run.params.nSeedY, strError));
    if (!bOk) {
        std::fprintf(stderr, "corvala-cli: %s\n", strError.c_str());
        return false;
    }
    if (run.bInverse)
        ApplyInverse(settings);
    return true;
}

void AddRunOptions(CLI::App& sub, CRunOptions& run)
{
    sub.add_option("command", run.strCommand, "Image command (see the list below)")->required();
    sub.add_option("input", run.strInput, "Input .bmp file")->required();
    sub.add_option("output", run.strOutput, "Output .bmp file (24-bit)")->required();
    sub.add_option("--mask", run.strMask, "Edge mask: " + MaskOptionNames() + ", or nine numbers a,b,...,i");
    sub.add_option("--formula", run.strFormula, "Edge formula: and, or, sum (default sum)");
    sub.add_option("--output-type", run.strOutputType, "Edge output: mono or colour (default mono)");
    sub.add_flag("--inverse", run.bInverse, "White edges on black");
    sub.add_option("--resolution", run.strResolution, "Prototyping tiles: low, medium, high (default medium)");
    sub.add_option("--seed", run.strSeed, "Region-growing seed pixel X,Y");
    CGeneticSettings& genetic = run.params.genetic;
    sub.add_option("--population", genetic.m_nGenerationSize, "Genetic: generation size (default 4)");
    sub.add_option("--generations", genetic.m_nGenerations, "Genetic: number of generations (default 8)");
    sub.add_option("--crossover", genetic.m_nCrossoverProb, "Genetic: crossover probability in percent (default 80)");
    sub.add_option("--mutation", genetic.m_nMutationProb, "Genetic: mutation probability in percent (default 1)");
    sub.add_option("--threshold", genetic.m_nThreshold, "Genetic: modulus of the initial thresholds (default 255)");
    run.params.nRandomSeed = ClockSeed();
    sub.add_option("--random-seed", run.params.nRandomSeed,
                   "Genetic, prototyping: seed of the random generator (default: the clock in seconds)");
    sub.footer(CommandList());
}
} // namespace

int main(int argc, char** argv)
{
    CLI::App app{"corvala-cli: run Corvala's image commands on .bmp files"};
    app.set_version_flag("--version", "corvala-cli 1.0");
    app.require_subcommand(1);
    app.footer(CommandList());

    std::string strInput, strOutput, strKind;
    CLI::App* info = app.add_subcommand("info", "Print the size and format of a .bmp file");
    info->add_option("input", strInput, "Input .bmp file")->required();
    CLI::App* convert = app.add_subcommand("convert", "Write the picture as shown, as a 24-bit BMP");
    convert->add_option("input", strInput, "Input .bmp file")->required();
    convert->add_option("output", strOutput, "Output .bmp file")->required();
    CRunOptions run;
    CLI::App* runCommand = app.add_subcommand("run", "Run an image command and write its result");
    AddRunOptions(*runCommand, run);
    CLI::App* histogram = app.add_subcommand("histogram", "Print 256 lines \"value count\"");
    histogram->add_option("kind", strKind, "red, green, blue or rgb")->required();
    histogram->add_option("input", strInput, "Input .bmp file")->required();
    CLI::App* list = app.add_subcommand("list", "List the image commands");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int code = app.exit(e);
        return code == 0 ? kExitOk : kExitUsage;
    }

    if (info->parsed())
        return CliInfo(strInput);
    if (convert->parsed())
        return CliConvert(strInput, strOutput);
    if (list->parsed())
        return CliList();
    if (histogram->parsed()) {
        char cKind = 0;
        std::string strError;
        if (!ParseHistogramKind(strKind, cKind, strError)) {
            std::fprintf(stderr, "corvala-cli: %s\n", strError.c_str());
            return kExitUsage;
        }
        return CliHistogram(cKind, strInput);
    }
    const CCommandInfo* command = FindCommandByCliName(run.strCommand);
    if (!command) {
        std::fprintf(stderr, "corvala-cli: unknown command '%s' (corvala-cli list shows them)\n", run.strCommand.c_str());
        return kExitUsage;
    }
    if (!ApplyRunOptions(run))
        return kExitUsage;
    return CliRun(*command, run.params, run.strInput, run.strOutput);
}
