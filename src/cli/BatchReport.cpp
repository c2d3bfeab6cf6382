#include "cli/BatchReport.h"

#include "platform/EscapedText.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>

namespace {
// Messages may run over several lines; a report line holds one.
std::string OneLine(std::string strText)
{
    while (!strText.empty() && strText.back() == '\n')
        strText.pop_back();
    std::replace(strText.begin(), strText.end(), '\n', ' ');
    return strText;
}

// Columns of the terminal on stderr; 80 when it does not say.
std::size_t TerminalColumns(std::FILE* pStream)
{
    winsize size{};
    if (ioctl(fileno(pStream), TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 80;
}

// The text cut from the left to at most nColumns characters (bytes, for simplicity: names are
// already escaped to printable ASCII or UTF-8), so that the end of a path stays in view.
std::string FitFromTheLeft(const std::string& strText, std::size_t nColumns)
{
    if (strText.size() <= nColumns)
        return strText;
    if (nColumns <= 3)
        return std::string(std::min<std::size_t>(nColumns, 3), '.');
    std::size_t start = strText.size() - (nColumns - 3);
    while (start < strText.size() && (static_cast<unsigned char>(strText[start]) & 0xC0) == 0x80)
        ++start; // not into the middle of a UTF-8 sequence
    std::string strFitted = "...";
    strFitted.append(strText, start, std::string::npos);
    return strFitted;
}
} // namespace

std::string FormatTimeLeft(double fSeconds)
{
    const long seconds = std::max(0L, long(fSeconds + 0.5));
    char text[32];
    if (seconds >= 3600)
        std::snprintf(text, sizeof text, "%ldh%02ldm", seconds / 3600, seconds / 60 % 60);
    else if (seconds >= 60)
        std::snprintf(text, sizeof text, "%ldm%02lds", seconds / 60, seconds % 60);
    else
        std::snprintf(text, sizeof text, "%lds", seconds);
    return text;
}

CBatchReport::CBatchReport(std::size_t nTotal, bool bTerminal, std::FILE* pOut, std::FILE* pErr)
    : m_nTotal(nTotal), m_bTerminal(bTerminal), m_pOut(pOut), m_pErr(pErr)
{
}

void CBatchReport::Started(const std::string& strInput)
{
    const std::lock_guard lock(m_mutex);
    m_strCurrent = EscapeControlCharacters(strInput);
    if (m_bTerminal)
        DrawBar();
}

void CBatchReport::Finished(const std::string& strInput, const std::string& strOutput, EBatchOutcome eOutcome,
                            const std::string& strReason)
{
    const std::lock_guard lock(m_mutex);
    std::string strLine;
    // Names and reasons come from outside: a name with a terminal's escapes must not rewrite the screen.
    const std::string strIn = EscapeControlCharacters(strInput);
    const std::string strWhy = EscapeControlCharacters(OneLine(strReason));
    switch (eOutcome) {
    case EBatchOutcome::Done:
        ++m_nDone;
        strLine = "done " + strIn + " -> " + EscapeControlCharacters(strOutput);
        break;
    case EBatchOutcome::Skipped:
        ++m_nSkipped;
        strLine = "skipped " + strIn + ": " + strWhy;
        break;
    case EBatchOutcome::Failed:
        ++m_nFailed;
        strLine = "failed " + strIn + ": " + strWhy;
        break;
    }
    if (!m_bTerminal) {
        std::fprintf(m_pOut, "%s\n", strLine.c_str());
        std::fflush(m_pOut);
        return;
    }
    // On a terminal only failures stay on the screen; the bar counts the rest.
    if (eOutcome == EBatchOutcome::Failed) {
        ClearBar();
        std::fprintf(m_pErr, "corvala-cli: %s\n", strLine.c_str()); // a message like every other on stderr
    }
    DrawBar();
}

void CBatchReport::Summary(bool bInterrupted)
{
    const std::lock_guard lock(m_mutex);
    if (m_bTerminal)
        ClearBar();
    const std::size_t nFinished = m_nDone + m_nSkipped + m_nFailed;
    std::fprintf(m_pOut, "%zu done, %zu skipped, %zu failed", m_nDone, m_nSkipped, m_nFailed);
    if (bInterrupted)
        std::fprintf(m_pOut, ", %zu not started (interrupted)", m_nTotal - nFinished);
    std::fprintf(m_pOut, "\n");
    std::fflush(m_pOut);
}

void CBatchReport::DrawBar()
{
    constexpr std::size_t kWidth = 30;
    const std::size_t nFinished = m_nDone + m_nSkipped + m_nFailed;
    const std::size_t filled = m_nTotal ? nFinished * kWidth / m_nTotal : kWidth;
    std::string strLeft;
    if (nFinished > 0 && nFinished < m_nTotal) {
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
        strLeft = "  " + FormatTimeLeft(elapsed / double(nFinished) * double(m_nTotal - nFinished)) + " left";
    }
    // One line that never wraps: the current file's name gives way to the terminal's width.
    std::string strBar(1, '[');
    strBar.append(filled, '#').append(kWidth - filled, ' ').append("] ");
    strBar.append(std::to_string(nFinished)).append("/").append(std::to_string(m_nTotal)).append("  ");
    const std::size_t nColumns = TerminalColumns(m_pErr) - 1;
    const std::size_t nRoom = nColumns > strBar.size() + strLeft.size() ? nColumns - strBar.size() - strLeft.size() : 0;
    const std::string strLine = (strBar + FitFromTheLeft(m_strCurrent, nRoom) + strLeft).substr(0, nColumns);
    std::fprintf(m_pErr, "\r\033[K%s", strLine.c_str());
    std::fflush(m_pErr);
}

void CBatchReport::ClearBar()
{
    std::fprintf(m_pErr, "\r\033[K");
}
