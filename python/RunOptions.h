#pragma once
// corvala.run's keyword options turned into option texts for the command table's own parser, so that a
// value means the same as on the command line and a bad one gets the same message.
#include "command/CommandOptions.h"
#include "command/CommandTable.h"

#include <pybind11/pybind11.h>

// The parameters from the keywords (Python's names: output_type for --output-type); None is the
// default. TypeError, on one line naming the keywords the command takes, for one it does not read or
// a value of the wrong kind (bool is no integer here); ValueError with the CLI's message for a bad value.
CCommandParams ParseRunKeywords(const CCommandInfo& command, const pybind11::dict& keywords);

// threads=: None for the default (0), else 1 to the most CORVALA_THREADS accepts.
int ParseThreadsKeyword(const pybind11::object& threads);
// plain=: a bool.
bool ParsePlainKeyword(const pybind11::object& plain);

// labels=: a bool, taken out of `keywords` for a command with a labelled form (command/LabelledCommands.h);
// false when absent. Left in for the others, whose ParseRunKeywords refuses it.
bool TakeLabelsKeyword(const CCommandInfo& command, pybind11::dict& keywords);

// "mask, formula, output_type, inverse, threads, plain": every keyword the command's function takes
// (and labels, for a command with a labelled form, unless bLabels is false: sweeps take none).
std::string RunKeywordNames(const CCommandInfo& command, bool bLabels = true);

// The option a keyword names for the command, in its underscore spelling only; TypeError naming
// the command's keywords (RunKeywordNames with bLabels) for any other.
const COptionDescriptor& OptionOfKeyword(const CCommandInfo& command, const std::string& strKeyword,
                                         bool bLabels = true);
