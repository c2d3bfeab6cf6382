/*
 * Formats the tool's messages as single prefixed lines and writes them to stderr. CliMessageLine
 * does the formatting, PrintCliMessage the writing, and message boxes are routed to the same place
 * once InstallCliMessageHandler has run. The verbosity is shared, atomic state that
 * PrintCliVerbose consults; PrintCliMessage does not.
 */
#include "cli/CliMessage.h"

#include "platform/EscapedText.h"
#include "platform/MessageBox.h"

#include <atomic>
#include <cstdio>

namespace {
constexpr std::string_view kPrefix = "corvala-cli: ";

std::atomic<ECliVerbosity> g_eVerbosity{ECliVerbosity::Normal};

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}
} // namespace

void SetCliVerbosity(ECliVerbosity eVerbosity) { g_eVerbosity = eVerbosity; }

ECliVerbosity CliVerbosity() { return g_eVerbosity; }

std::string CliMessageLine(std::string_view text)
{
    // Lines become sentences of one line: a line that ends without punctuation gets a full stop.
    std::string strJoined;
    std::size_t at = 0;
    // Without a further newline, find gives npos and min turns it into the text's length; at then
    // passes the size and the loop ends.
    while (at <= text.size()) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        std::string_view line = Trimmed(text.substr(at, end - at));
        at = end + 1;
        // A loop, because a message that went through several layers may carry the prefix more
        // than once.
        while (line.substr(0, kPrefix.size()) == kPrefix)
            line = Trimmed(line.substr(kPrefix.size()));
        if (line.empty())
            continue;
        if (!strJoined.empty()) {
            // "Cannot read\nTry again" becomes "Cannot read. Try again", while "Reason:\nno space"
            // gets only a blank.
            const char last = strJoined.back();
            strJoined += (last == '.' || last == ':' || last == ';' || last == '!' || last == '?') ? " " : ". ";
        }
        strJoined += line;
    }
    return std::string(kPrefix) + EscapeControlCharacters(strJoined);
}

void PrintCliMessage(std::string_view text)
{
    const std::string strLine = CliMessageLine(text) + "\n";
    std::fwrite(strLine.data(), 1, strLine.size(), stderr);
    std::fflush(stderr);
}

void PrintCliVerbose(std::string_view text)
{
    if (CliVerbosity() == ECliVerbosity::Verbose)
        PrintCliMessage(text);
}

void InstallCliMessageHandler()
{
    // Nobody is there to press a button, so the box is answered with IDOK at once.
    SetMessageBoxHandler([](const CMessageBoxRequest& request) {
        PrintCliMessage(request.strText);
        return IDOK;
    });
}
