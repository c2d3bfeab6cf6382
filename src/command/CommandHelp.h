#pragma once
// What each command computes and where it differs from the usual operation of its name, one short
// paragraph each, beside the command table. The CLI's help, the Markdown reference and Python's
// docstrings all show these texts.
#include "command/CommandTable.h"

#include <string>

struct CCommandHelp {
    const char* pszComputes; // what the result is
    const char* pszDiffers;  // where it is not what the name leads one to expect; "" when it is
};

// The texts of a command of run and batch (a row with a CLI name); nullptr for any other row.
const CCommandHelp* FindCommandHelp(const CCommandInfo& command);
// The texts of the histogram verb, which counts rather than makes a picture.
const CCommandHelp& HistogramHelp();
// What every result shares: the frame, and the size of prototyping's.
const char* CommonResultHelp();

// computes + " " + differs, as one paragraph.
std::string CommandAbout(const CCommandInfo& command);
