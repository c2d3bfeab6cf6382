#include "cli/CliArguments.h"

#include "cli/CliCommands.h"
#include "cli/CliImageFiles.h"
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
    std::string text = "Commands for run and batch:\n";
    for (const CCommandInfo& command : CommandTable())
        if (command.pszCliName)
            text += "  " + std::string(command.pszCliName) + std::string(18 - std::string(command.pszCliName).size(), ' ') +
                    MenuPathOf(command.nId) + "\n";
    text += "\nInputs: BMP, PNG, JPEG, TIFF, WebP, GIF, PBM/PGM/PPM (type from the content); - is stdin.\n"
            "Outputs: .bmp, .png, .tif, .jpg (quality 95), .webp (lossless) by extension or --format; - is\n"
            "stdout (BMP unless --format).\n"
            "\nExit codes: 0 success, 1 bad usage, 2 bad input file, 3 command refused, 4 some batch files\n"
            "failed, 130 interrupted.\n";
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
    sub.add_flag("--no-auto-orient", request.bNoAutoOrient, "Keep the stored pixel order; ignore the EXIF orientation");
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

// Image files in and out ------------------------------------------------------------------------

inline constexpr const char* kInputHelp = "Input image: BMP, PNG, JPEG, TIFF, WebP, GIF, PBM/PGM/PPM, or - for stdin";
inline constexpr const char* kOutputHelp = "Output image (its extension sets the format; - for stdout)";

// --format for the verbs that write a picture; left empty when not given.
void AddFormatOption(CLI::App& sub, std::string& strFormat)
{
    sub.add_option("--format", strFormat,
                   "Output format: bmp, png, tif, jpg or webp (default: the output's extension; bmp for -)");
}

// The output's format into the request; false after telling `err` why there is none.
bool ApplyFormatOption(const std::string& strFormat, CCliRequest& request, std::ostream& err)
{
    std::string strError;
    const auto eFormat = ResolveOutputFormat(request.strOutput, strFormat, strError);
    if (!eFormat) {
        err << "corvala-cli: " << strError << "\n";
        return false;
    }
    request.eOutputFormat = *eFormat;
    return true;
}

void AddCommandSettingOptions(CLI::App& sub, CCliRequest& request, CRunTexts& texts);

void AddRunOptions(CLI::App& sub, CCliRequest& request, CRunTexts& texts)
{
    sub.add_option("command", texts.strCommand, "Image command (see the list below)")->required();
    sub.add_option("input", request.strInput, kInputHelp)->required();
    sub.add_option("output", request.strOutput, kOutputHelp)->required();
    AddCommandSettingOptions(sub, request, texts);
}

// The command's settings, shared by run and batch.
void AddCommandSettingOptions(CLI::App& sub, CCliRequest& request, CRunTexts& texts)
{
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

// Batch ------------------------------------------------------------------------------------------

void AddBatchOptions(CLI::App& sub, CCliRequest& request, CRunTexts& texts, std::string& strFormat)
{
    CBatchOptions& batch = request.batch;
    sub.add_option("command", texts.strCommand, "Image command (see the list below)")->required();
    sub.add_option("inputs", batch.inputs, "Image files, and folders whose image files are read")->required();
    sub.add_option("-o,--output-dir", batch.strOutputDir, "Folder for the results, named STEM.COMMAND.EXT")
        ->required();
    sub.add_flag("-r,--recursive", batch.bRecursive, "Read folders' subfolders too");
    sub.add_flag("--overwrite", batch.bOverwrite, "Replace existing results (by default they are skipped)");
    // As many files at once as --threads allows threads.
    constexpr int kMostJobs = 4096;
    sub.add_option("-j,--jobs", batch.nJobs, "Files run at once (default: one per core)")
        ->check(CLI::Range(1, kMostJobs));
    sub.add_option("--threads", batch.nThreads, "Threads of each file's command (default 1)");
    sub.add_option("--format", strFormat, "Result format: bmp, png, tif, jpg or webp (default bmp)");
    AddCommandSettingOptions(sub, request, texts);
    sub.footer(CommandList() + "\nRandom commands seed each file with --random-seed plus its position in the sorted\n"
                               "input list. Exit 4 when some files failed; Ctrl+C stops after the running files.\n");
}

// The threads of each file's command: the batch's own --threads, else the tool's given before the verb.
bool ApplyBatchThreads(int nToolThreads, CCliRequest& request, std::ostream& err)
{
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
        err << "corvala-cli: unknown format '" << strFormat << "' (bmp, png, tif, jpg or webp)\n";
        return false;
    }
    request.batch.eFormat = *eFormat;
    return true;
}
} // namespace

std::optional<int> ParseCliArguments(int argc, const char* const* argv, CCliRequest& request, std::ostream& out,
                                     std::ostream& err)
{
    CLI::App app{"corvala-cli: run Corvala's image commands on image files"};
    app.set_version_flag("--version", "corvala-cli 1.0");
    app.require_subcommand(1);
    app.footer(CommandList());
    // Options of the whole tool, accepted after the verb too.
    app.fallthrough();
    int nThreads = 0;
    CLI::Option* pThreads =
        app.add_option("--threads", nThreads, "Threads for each command (default: every core, or CORVALA_THREADS)");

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
    CRunTexts texts;
    CLI::App* run = app.add_subcommand("run", "Run an image command and write its result");
    AddRunOptions(*run, request, texts);
    AddFormatOption(*run, strFormat);
    AddInputLimitOption(*run, request);
    CLI::App* histogram = app.add_subcommand("histogram", "Print 256 lines \"value count\"");
    histogram->add_option("kind", strKind, "red, green, blue or rgb")->required();
    histogram->add_option("input", request.strInput, kInputHelp)->required();
    AddInputLimitOption(*histogram, request);
    CLI::App* list = app.add_subcommand("list", "List the image commands");
    CLI::App* batch = app.add_subcommand("batch", "Run an image command on many files, several at once");
    AddBatchOptions(*batch, request, texts, strFormat);
    AddInputLimitOption(*batch, request);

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
        if (!ApplyFormatOption(strFormat, request, err))
            return kExitUsage;
    } else if (list->parsed()) {
        request.eVerb = ECliVerb::List;
    } else if (histogram->parsed()) {
        request.eVerb = ECliVerb::Histogram;
        if (!ParseHistogramKind(strKind, request.cHistogramKind, strError)) {
            err << "corvala-cli: " << strError << "\n";
            return kExitUsage;
        }
    } else {
        request.eVerb = batch->parsed() ? ECliVerb::Batch : ECliVerb::Run;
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
        if (request.eVerb == ECliVerb::Batch ? !ApplyBatchFormat(strFormat, request, err)
                                             : !ApplyFormatOption(strFormat, request, err))
            return kExitUsage;
        if (request.eVerb == ECliVerb::Batch && !ApplyBatchThreads(pThreads->count() > 0 ? nThreads : 0, request, err))
            return kExitUsage;
    }
    return std::nullopt;
}
