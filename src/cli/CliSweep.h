#pragma once
// corvala-cli sweep: one command over several values of its options, written as a labelled contact
// sheet (command/Sweep.h, command/SweepSheet.h), and each run's picture as a file of its own on
// request.
#include "command/Sweep.h"
#include "io/ImageEncode.h"
#include "io/ImageFormats.h"

#include <string>
#include <vector>

struct CCliSweep {
    CSweepRequest request;
    std::vector<CSweepRun> runs; // checked when the arguments were read
    std::string strSheet;        // -o
    EImageFormat eSheetFormat = EImageFormat::Png;
    std::string strTilesDir;     // --tiles-dir: empty for none
    int nTileWidth = 256;
    CEncodeOptions encode;       // --quality of the sheet
};

// Runs the sweep on the input and writes the sheet; prints a line per run (its number, its options
// as `run` takes them, its tile file). Exit codes as `run`'s.
int CliSweep(const CCliSweep& sweep, const std::string& strInput);
