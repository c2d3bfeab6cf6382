/*
 * Runs one command once per prepared set of options, puts the pictures on one contact sheet and
 * prints a table of the runs. The order matters: the sheet's path, the input and the tiles folder
 * are settled before the runs start, so a bad argument costs no computing. Runs, pictures, tiles
 * and table lines share one index. Tile files are saved while the table is printed and the sheet
 * is written last, so a tile that fails to save ends the command before the sheet is written.
 */
#include "cli/CliSweep.h"

#include "cli/CliCommands.h"
#include "cli/CliImageFiles.h"
#include "cli/CliMessage.h"
#include "cli/TerminalProgress.h"
#include "command/SweepSheet.h"
#include "dib/CorvalaDoc.h"
#include "platform/EscapedText.h"
#include "platform/SafeWrite.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {
std::string TilePath(const CCliSweep& sweep, std::size_t nRun)
{
    return (std::filesystem::path(sweep.strTilesDir) / (SweepTileName(sweep.request, sweep.runs, nRun) + ".png"))
        .string();
}

// "--mask=sobel --formula=and ...": the run's options as `corvala-cli run` takes them.
std::string RunOptionsText(const CSweepRun& run)
{
    std::string text;
    for (const auto& [name, value] : run.step.options)
        text += (text.empty() ? "--" : " --") + name + "=" + value;
    return text.empty() ? "(no options)" : text;
}

// The result of create_directories is not used, since it is also false for a folder that already
// exists; is_directory decides instead.
bool MakeTilesFolder(const std::string& strFolder)
{
    std::error_code error;
    std::filesystem::create_directories(strFolder, error);
    if (std::filesystem::is_directory(strFolder, error))
        return true;
    PrintCliMessage("cannot create the tiles folder " + strFolder + (error ? ": " + error.message() : ""));
    return false;
}
} // namespace

int CliSweep(const CCliSweep& sweep, const std::string& strInput)
{
    if (sweep.strSheet != kStandardStream)
        if (const auto problem = CheckWritablePath(sweep.strSheet)) {
            PrintCliMessage(*problem);
            return kExitRefused;
        }
    CCorvalaDoc doc;
    if (int nExit = kExitBadInput; !OpenCliInput(doc, strInput, &nExit))
        return nExit;
    // Made only once the input has opened, so an unreadable input leaves no new folder behind.
    if (!sweep.strTilesDir.empty() && !MakeTilesFolder(sweep.strTilesDir))
        return kExitRefused;

    // With drawing off, the object still passes cancel requests on to the runs.
    CTerminalProgress progress(ProgressShown());
    CSweepResults results;
    const CFrameOutcome outcome = RunSweep(sweep.runs, doc, progress, results);
    if (const std::optional<int> nExit = FailureExitOf(outcome.eResult))
        return *nExit;

    // The tiles hold addresses of pictures inside results, so results must stay alive and
    // unresized until the sheet is rendered.
    std::vector<CSheetTile> tiles;
    for (std::size_t i = 0; i < sweep.runs.size(); ++i)
        tiles.push_back({&results.pictures[i].picture, results.pictures[i].nShownRows, sweep.runs[i].strShort});
    CRaster sheet;
    const CSheetOutcome sheetOutcome = RenderContactSheet(tiles, sweep.nTileWidth, sheet);
    if (!sheetOutcome.bOk) {
        PrintCliMessage(sheetOutcome.strMessage);
        return kExitRefused;
    }
    // A message can also come with success; it is printed and the work goes on.
    if (!sheetOutcome.strMessage.empty())
        PrintCliMessage(sheetOutcome.strMessage);

    // The table goes to stderr when the sheet itself goes to stdout.
    std::FILE* pTable = sweep.strSheet == kStandardStream ? stderr : stdout;
    std::size_t nOptionsWidth = 0;
    for (const CSweepRun& run : sweep.runs)
        nOptionsWidth = std::max(nOptionsWidth, RunOptionsText(run).size());
    for (std::size_t i = 0; i < sweep.runs.size(); ++i) {
        std::string strLine = RunOptionsText(sweep.runs[i]);
        if (!sweep.strTilesDir.empty()) {
            const std::string strTile = TilePath(sweep, i);
            if (const int nExit = SaveCliOutput(results.pictures[i].picture, results.pictures[i].nShownRows, strTile,
                                                EImageFormat::Png);
                nExit != kExitOk)
                return nExit;
            // Pads to the longest text so that the tile paths line up: beside a 26-byte
            // "--mask=sobel --formula=and", "--mask=sobel" (12 bytes) gets 14 spaces.
            strLine.resize(nOptionsWidth, ' ');
            strLine += "  " + strTile;
        }
        std::fprintf(pTable, "%3zu  %s\n", i + 1, EscapeControlCharacters(strLine).c_str());
    }
    // Catches a cancel that came after the runs had ended, before the sheet is written.
    if (progress.IsCancelRequested()) {
        PrintCliMessage("Cancelled.");
        return kExitCancelled;
    }
    return SaveCliOutput(sheet, -1, sweep.strSheet, sweep.eSheetFormat, sweep.encode);
}
