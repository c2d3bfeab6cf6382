#pragma once
// Everything the tool tells the user on stderr goes through here: one line each, after
// "corvala-cli: ", whichever layer (frame, document, reader, the CLI itself) wrote it. How much is
// said (-q, -v) is kept here too.
#include <string>
#include <string_view>

enum class ECliVerbosity { Quiet, Normal, Verbose };

void SetCliVerbosity(ECliVerbosity eVerbosity);
ECliVerbosity CliVerbosity();

// "corvala-cli: TEXT" on one line (no newline at the end): a message's lines joined, control
// characters escaped, a prefix already there not repeated.
std::string CliMessageLine(std::string_view text);

// The message on stderr, as CliMessageLine gives it.
void PrintCliMessage(std::string_view text);
// With -v only: what ran, how, and how long it took.
void PrintCliVerbose(std::string_view text);

// Message boxes of the frame and the document go to stderr as CLI messages.
void InstallCliMessageHandler();
