#pragma once
// corvala-cli batch: one command over many files, several files at once, with progress and a summary.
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
};

// Runs the command on every input and writes OUTDIR/STEM.COMMAND.EXT. Each file's random draws are
// seeded with params.nRandomSeed plus its position in the sorted input list. Returns 0 when no file
// failed, kExitSomeFailed when some did, kExitCancelled after SIGINT / SIGTERM (the running files are
// finished first; a second signal cancels them, and no output is ever left half-written).
int CliBatch(const CCommandInfo& command, const CCommandParams& params, const CBatchOptions& options);
