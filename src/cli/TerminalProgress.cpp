/*
 * Keeps one line on stderr that is redrawn in place for progress and status texts. Both go through
 * Draw, which limits the rate, cuts the line to the terminal's width and marks it open; EndLine
 * erases an open line, on "Ready" and at destruction. Cancel requests are answered whether or not
 * drawing is enabled.
 */
#include "cli/TerminalProgress.h"

#include "cli/CancelSignal.h"
#include "cli/CliMessage.h"

#include <algorithm>
#include <cstdio>
#include <sys/ioctl.h>
#include <unistd.h>

bool StderrIsTerminal() { return isatty(STDERR_FILENO) == 1; }

bool ProgressShown() { return StderrIsTerminal() && CliVerbosity() != ECliVerbosity::Quiet; }

std::size_t TerminalColumns(std::FILE* pStream)
{
    winsize size{};
    // A terminal may report 0 columns, which counts as not knowing.
    if (ioctl(fileno(pStream), TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 80;
}

std::string ProgressBarLine(float fPercent, std::size_t nColumns)
{
    // "[###   ] 100.0%" takes the bar and 9 more columns; the last column stays free.
    const int nWidth = std::clamp(int(nColumns) - 1 - 9, 0, 30);
    // At 50 percent, 80 columns give a bar of 30 with 15 filled, and 20 columns a bar of 10 with 5
    // filled.
    const int filled = std::clamp(int(fPercent / 100.0f * float(nWidth)), 0, nWidth);
    char line[64];
    std::snprintf(line, sizeof line, "[%s%s] %5.1f%%", std::string(std::size_t(filled), '#').c_str(),
                  std::string(std::size_t(nWidth - filled), ' ').c_str(), double(std::clamp(fPercent, 0.0f, 100.0f)));
    return FitToColumns(line, nColumns);
}

std::string FitToColumns(const std::string& strLine, std::size_t nColumns)
{
    const std::size_t nRoom = nColumns > 0 ? nColumns - 1 : 0;
    std::string strFitted = strLine.substr(0, nRoom);
    // Looks at the first byte cut off: while it is a continuation byte, the sequence before it is
    // incomplete. "aé" is 3 bytes; with 3 columns the cut leaves "a" and 0xC3, and 0xC3 is dropped
    // too.
    while (!strFitted.empty() && strFitted.size() < strLine.size() &&
           (static_cast<unsigned char>(strLine[strFitted.size()]) & 0xC0) == 0x80)
        strFitted.pop_back(); // not into the middle of a UTF-8 sequence
    return strFitted;
}

CTerminalProgress::CTerminalProgress(bool bEnabled) : m_bEnabled(bEnabled) {}

CTerminalProgress::~CTerminalProgress() { EndLine(); }

bool CTerminalProgress::IsCancelRequested() const { return IsCancelSignalled(); }

void CTerminalProgress::ShowProgressPercent(float fPercent)
{
    if (!m_bEnabled)
        return;
    Draw(ProgressBarLine(fPercent, TerminalColumns(stderr)), false);
}

void CTerminalProgress::SetStatusPaneText(const std::string& strText)
{
    if (!m_bEnabled)
        return;
    if (strText == "Ready") {
        EndLine();
        return;
    }
    Draw(strText, true);
}

void CTerminalProgress::Draw(const std::string& strLine, bool bForce)
{
    const auto now = std::chrono::steady_clock::now();
    // Status texts are forced past this limit, since a skipped one might not be sent again.
    if (!bForce && now - m_lastDraw < std::chrono::milliseconds(33))
        return;
    m_lastDraw = now;
    // One line that never wraps: a wrapped line would not be cleared by the next \r.
    std::fprintf(stderr, "\r\033[K%s", FitToColumns(strLine, TerminalColumns(stderr)).c_str());
    std::fflush(stderr);
    m_bLineOpen = true;
}

void CTerminalProgress::EndLine()
{
    // Nothing is written when no line was drawn, so a disabled progress leaves stderr untouched.
    if (m_bLineOpen)
        std::fprintf(stderr, "\r\033[K");
    m_bLineOpen = false;
}
