#pragma once
// The help and the reference made from the command table, its option descriptors and the texts
// beside it, so that they cannot drift from what the commands take.
#include "command/CommandTable.h"

#include <string>

// `corvala-cli help COMMAND`: what it computes, how it differs from the usual operation of its name,
// and its options (kind, range, default, help), as plain text wrapped at 100 columns.
std::string CommandHelpText(const CCommandInfo& command);
// `corvala-cli help histogram`: the histogram verb's kinds and the pixels each counts.
std::string HistogramHelpText();
// `corvala-cli list --markdown` (docs/commands.md): the reference of every command.
std::string CommandReferenceMarkdown();
