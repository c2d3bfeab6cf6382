#pragma once
// What a batch does with each input, decided before anything runs: the sorted list of image files
// from the inputs given (folders read for their image files, recursively with -r), each one's output
// OUTDIR/STEM.COMMAND.EXT, and whether it runs, is skipped or cannot run.
#include <string>
#include <vector>

enum class EBatchStep {
    Run,  // the command runs and writes the output
    Skip, // the output exists and --overwrite was not given
    Fail, // cannot run (missing input, an output that would replace an input or another file's)
};

struct CBatchItem {
    std::string strInput;
    std::string strOutput;
    EBatchStep eStep = EBatchStep::Run;
    std::string strReason; // why it is skipped or fails
};

struct CBatchPlanRequest {
    std::vector<std::string> inputs; // files and folders as given
    std::string strOutputDir;
    std::string strCommand;   // the command's CLI name, the middle part of every output name
    std::string strExtension; // the output format's extension
    bool bRecursive = false;
    bool bOverwrite = false;
};

// The items in sorted input order (a file's position there seeds its random draws).
std::vector<CBatchItem> PlanBatch(const CBatchPlanRequest& request);
