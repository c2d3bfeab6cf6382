/*
 * Keeps a single line on stderr current by drawing over it. Percentages become a bar whose redraws
 * are limited in rate, other status texts are drawn at once, and "Ready" or the destructor wipes
 * the line. When disabled, nothing is drawn and no line is ever marked open, so the destructor
 * prints nothing either.
 */
#include "cli/TerminalProgress.h"

#include "cli/CancelSignal.h"

#include <algorithm>
#include <cstdio>
#include <unistd.h>

bool StderrIsTerminal() { return isatty(STDERR_FILENO) == 1; }

CTerminalProgress::CTerminalProgress(bool bEnabled) : m_bEnabled(bEnabled) {}

CTerminalProgress::~CTerminalProgress() { EndLine(); }

bool CTerminalProgress::IsCancelRequested() const { return IsCancelSignalled(); }

void CTerminalProgress::ShowProgressPercent(float fPercent)
{
    if (!m_bEnabled)
        return;
    constexpr int kWidth = 30;
    // 50 percent fills 15 of the 30 cells. The clamp keeps both string lengths from going negative
    // when the percentage is outside 0 to 100.
    const int filled = std::clamp(int(fPercent / 100.0f * kWidth), 0, kWidth);
    char line[96];
    std::snprintf(line, sizeof line, "[%s%s] %5.1f%%", std::string(filled, '#').c_str(),
                  std::string(kWidth - filled, ' ').c_str(), double(fPercent));
    Draw(line, false);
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
    if (!bForce && now - m_lastDraw < std::chrono::milliseconds(33))
        return;
    m_lastDraw = now;
    // Returns to the first column and erases to the end of the line, so a shorter text leaves no
    // remains of a longer one.
    std::fprintf(stderr, "\r\033[K%s", strLine.c_str());
    std::fflush(stderr);
    m_bLineOpen = true;
}

void CTerminalProgress::EndLine()
{
    if (m_bLineOpen)
        std::fprintf(stderr, "\r\033[K");
    m_bLineOpen = false;
}
