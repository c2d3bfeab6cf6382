#pragma once
// The CLI's command line, parsed without running anything, so that main() only dispatches and the
// whole parsing can be exercised on its own.
#include "cli/CliBatch.h"
#include "cli/CliMessage.h"
#include "cli/CliSweep.h"
#include "command/Crop.h"
#include "io/ImageEncode.h"
#include "io/ImageFormats.h"
#include "command/CommandTable.h"

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

enum class ECliVerb { None, Info, Convert, Run, Histogram, List, Batch, Recipe, Sweep, Crop };

struct CCliRequest {
    ECliVerb eVerb = ECliVerb::None;
    std::string strInput, strOutput;
    char cHistogramKind = 0;
    const CCommandInfo* pCommand = nullptr; // the run verb's command
    CCommandParams params;
    std::uint64_t nMaxPixels = 0;           // --max-pixels: 0 keeps the default limit
    bool bNoAutoOrient = false;             // --no-auto-orient: the stored pixel order
    std::vector<std::string> infoInputs;    // info's and histogram's files
    bool bJson = false;                     // info and histogram --json
    ECliVerbosity eVerbosity = ECliVerbosity::Normal; // -q, -v
    CEncodeOptions encode;                  // --quality of convert, run, recipe and crop
    EImageFormat eOutputFormat = EImageFormat::Bmp; // convert's and run's output
    bool bMarkdown = false;                 // list --markdown
    std::string strRecipe;                  // the recipe verb's recipe file
    std::string strSaveRecipe;              // run --save-recipe: where the run's recipe goes
    bool bSeedDrawn = false;                // run and batch: the command reads a seed and none was given
    CBatchOptions batch;
    CCliSweep sweep;                        // the sweep verb's grid, sheet and tiles
    CCropRect crop;                         // the crop verb's rectangle
};

// The verbs and options as the parser declares them: what the man page and the shell completions
// are made from, so that they never drift from what the tool accepts.
struct CCliOptionOutline {
    std::vector<std::string> names; // "-o", "--output-dir"; a positional's one name ("input")
    std::string strHelp;
    bool bTakesValue = false;
    bool bPositional = false;
    bool bRequired = false;
    bool bRepeated = false;         // several values ("input...")
};
struct CCliVerbOutline {
    std::string strName, strHelp;
    std::vector<CCliOptionOutline> options; // positionals in order, then the options
};
struct CCliOutline {
    std::string strHelp;
    std::vector<CCliOptionOutline> options; // of the whole tool
    std::vector<CCliVerbOutline> verbs;
};
CCliOutline OutlineCliArguments();

// Fills `request` from argv. Returns nothing when a verb is to run, or the exit code to end with:
// help (--help, and the help verb) and version print to `out` (exit 0), bad usage to `err` (exit 1).
std::optional<int> ParseCliArguments(int argc, const char* const* argv, CCliRequest& request, std::ostream& out,
                                     std::ostream& err);
