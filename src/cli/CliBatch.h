#pragma once
// corvala-cli batch: one command over many files, several files at once, with progress and a summary.
#include "io/ImageEncode.h"
#include "io/ImageFormats.h"
#include "command/CommandTable.h"

#include <string>
#include <vector>

struct CBatchOptions {
    std::vector<std::string> inputs; // files and folders
    std::string strOutputDir;
    EImageFormat eFormat = EImageFormat::Bmp;
    bool bRecursive = false;
    bool bOverwrite = false;
    int nJobs = 0;    // files at once; 0: one per core
    int nThreads = 0; // threads of each file's command; 0: one
    std::string strRecipe;          // --recipe: the recipe's steps instead of a command
    std::string strRandomSeed;      // --random-seed with --recipe, as given (empty: the clock)
    bool bJson = false;             // --json: the summary as one JSON object
    CEncodeOptions encode;          // --quality
};

// Runs the command on every input and writes OUTDIR/STEM.COMMAND.EXT. Each file's random draws are
// seeded with params.nRandomSeed plus its position in the sorted input list. Returns 0 when no file
// failed, kExitSomeFailed when some did, kExitCancelled after SIGINT / SIGTERM (the running files are
// finished first; a second signal cancels them, and no output is ever left half-written).
int CliBatch(const CCommandInfo& command, const CCommandParams& params, const CBatchOptions& options);

// batch --recipe: every file through the recipe's steps, results named STEM.RECIPE-STEM.EXT. A step
// whose recipe gives its random seed keeps it for every file; one without gets --random-seed (else
// the clock) plus the file's position. A refused recipe is bad usage, before any file is read.
int CliBatchRecipe(const CBatchOptions& options);
