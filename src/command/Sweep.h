#pragma once
// A settings sweep: one command run with every combination of several values of its options, to
// compare the pictures side by side (command/SweepSheet.h lays them out as a contact sheet). The
// window's Compare Settings, `corvala-cli sweep` and Python's corvala.sweep all go through this.
//
// Use:
//   CSweepRequest request{pCommand, {{"mask", {"sobel", "prewitt"}}, {"formula", {"and", "sum"}}}};
//   std::vector<CSweepRun> runs;
//   if (!ResolveSweep(request, runs, strError)) ...            // every run checked, nothing run yet
//   CSweepResults results;
//   CFrameOutcome outcome = RunSweep(runs, doc, progress, results);
//
// Each run's picture is byte for byte the one the command gives when run alone with the same
// options (RunImageCommand on a freshly opened view): runs share nothing but the painted source.
#include "command/CommandTable.h"
#include "command/ProcessingFrame.h"
#include "command/RecipeFile.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// More runs than this are refused before any work: a sheet of more tiles would not be read.
inline constexpr std::size_t kMaxSweepRuns = 64;

// One option and the values it takes in turn, as the command layer's texts ("sobel", "6", "40,30").
struct CSweepAxis {
    std::string strOption; // the option's name without dashes: "mask", "random-seed"
    std::vector<std::string> values;

    bool operator==(const CSweepAxis&) const = default;
};

struct CSweepRequest {
    const CCommandInfo* pCommand = nullptr;
    // In the order given; an option with one value is a fixed setting of every run.
    std::vector<CSweepAxis> axes;
};

// One run of the grid, checked.
struct CSweepRun {
    const CCommandInfo* pCommand = nullptr;
    CCommandParams params;
    CRecipeStep step;     // the recipe step of the run: every option the command reads, as used
    std::string strLabel; // RunLabel of the run: "Edge Detect: Sobel, Summation, Monochrome"
    std::string strShort; // what tells it from the sweep's other runs: "Sobel, Summation"
};

// A value list as the CLI writes it for the option: values separated by ',' ("sobel,prewitt"), an
// integer option's ranges A..B among them ("1..8", "2,4..6"), the points of a seed separated by ';'
// ("10,20;30,40"), a mask's nine numbers also separated by ';' ("sobel;1,2,3,4,5,6,7,8,9"), a flag
// "true,false". The values are not checked here (ResolveSweep checks them); false with the reason
// for an empty value or a range that is backwards, malformed or longer than kMaxSweepRuns.
bool SplitSweepValues(const COptionDescriptor& option, std::string_view text, std::vector<std::string>& values,
                      std::string& strError);

// How many runs the request's grid has: the product of the axes' sizes (saturated above
// kMaxSweepRuns + 1, so that it cannot overflow).
std::size_t SweepRunCount(const CSweepRequest& request);

// Expands the grid, the first axis varying slowest, and checks every run's options as the CLI's
// run does, before any work. A command the random seed of which is not swept gets one seed from the
// clock for every run. False, with the CLI's message, for a command that makes no picture, an option
// given twice or not read by the command, an axis without values, more than kMaxSweepRuns runs ("a
// sweep takes at most 64 runs; this one has 72"), or a value the option does not take ("run 3
// (mask=foo, formula=sum): --mask takes ...").
bool ResolveSweep(const CSweepRequest& request, std::vector<CSweepRun>& runs, std::string& strError);

// A run's picture as the view shows it: the top nShownRows rows of `picture`.
struct CSweepResult {
    CRaster picture;
    int nShownRows = 0;
};

struct CSweepResults {
    std::vector<CSweepResult> pictures; // one per run, in the runs' order, when the sweep is Done
};

// Called on the sweep's threads, one call at a time, when run nRun's picture is finished.
using SweepRunDoneFn = std::function<void(std::size_t nRun)>;

// Bytes the sweep keeps once done (every run's result raster); nullopt on overflow.
std::optional<std::uint64_t> SweepKeptBytes(const std::vector<CSweepRun>& runs, int nWidth, int nHeight);

// Runs every run on the document's image, several at once across the cores: as many as the memory
// budget holds beside the kept pictures (one at a time rather than a refusal), each with its share of
// the threads. `progress` gets the whole sweep's percentage and, from any of the sweep's threads but
// one call at a time, is asked whether to stop; Interrupted then. `results` changes only when the
// sweep is Done, so a stopped or refused sweep leaves what it held (as a command leaves the
// previous result). NoImage without
// an image. Refused, naming the run ("run 2 (Sobel, Summation): ..."), when one run refuses or the
// pictures would not fit in memory; the other runs stop then too. The document is read on the
// calling thread only, before the runs start, and must not change until RunSweep returns.
CFrameOutcome RunSweep(const std::vector<CSweepRun>& runs, const CCorvalaDoc& doc, CProgress& progress,
                       CSweepResults& results, const SweepRunDoneFn& onRunDone = {});

// A safe file name for a run's tile: its swept settings, e.g. "03-mask-sobel_formula-sum" (letters,
// digits, '-', '_' and '.' only), numbered from 1 in the runs' order so that names never collide.
std::string SweepTileName(const CSweepRequest& request, const std::vector<CSweepRun>& runs, std::size_t nRun);
