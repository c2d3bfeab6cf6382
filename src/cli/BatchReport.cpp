#include "cli/BatchReport.h"

#include "cli/TerminalProgress.h"
#include "platform/EscapedText.h"

#include <nlohmann/json.hpp>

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

// Rounds to whole seconds first, so 59.6 gives 1m00s rather than 60s; 3725 gives 1h02m, and
// negative times give 0s.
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

CBatchReport::CBatchReport(std::size_t nTotal, bool bTerminal, std::FILE* pOut, std::FILE* pErr,
                           CBatchReportStyle style)
    : m_nTotal(nTotal), m_bTerminal(bTerminal && !style.bQuiet), m_style(style), m_pOut(pOut), m_pErr(pErr)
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
    if (m_style.bJson)
        m_files.push_back({strInput, strOutput, OneLine(strReason), eOutcome});
    const bool bOnStderr = m_bTerminal || m_style.bQuiet || m_style.bJson;
    if (!bOnStderr) {
        std::fprintf(m_pOut, "%s\n", strLine.c_str());
        std::fflush(m_pOut);
        return;
    }
    // On a terminal only failures stay on the screen; the bar counts the rest. Quiet, or with the
    // lines in the JSON, failures are said on stderr all the same.
    if (eOutcome == EBatchOutcome::Failed && (m_bTerminal || m_style.bQuiet)) {
        if (m_bTerminal)
            ClearBar();
        std::fprintf(m_pErr, "corvala-cli: %s\n", strLine.c_str()); // a message like every other on stderr
    }
    if (m_bTerminal)
        DrawBar();
}

void CBatchReport::Note(const std::string& strMessage)
{
    const std::lock_guard lock(m_mutex);
    if (m_bTerminal)
        ClearBar();
    std::fprintf(m_pErr, "corvala-cli: %s\n", EscapeControlCharacters(OneLine(strMessage)).c_str());
    if (m_bTerminal)
        DrawBar();
    std::fflush(m_pErr);
}

void CBatchReport::Summary(bool bInterrupted)
{
    const std::lock_guard lock(m_mutex);
    if (m_bTerminal)
        ClearBar();
    if (m_style.bJson)
        return PrintJsonSummary(bInterrupted);
    if (m_style.bQuiet)
        return;
    const std::size_t nFinished = m_nDone + m_nSkipped + m_nFailed;
    std::fprintf(m_pOut, "%zu done, %zu skipped, %zu failed", m_nDone, m_nSkipped, m_nFailed);
    if (bInterrupted)
        std::fprintf(m_pOut, ", %zu not started (interrupted)", m_nTotal - nFinished);
    std::fprintf(m_pOut, "\n");
    std::fflush(m_pOut);
}

void CBatchReport::PrintJsonSummary(bool bInterrupted)
{
    static constexpr const char* kOutcomeNames[] = {"done", "skipped", "failed"};
    // Files finish in any order when several run at once; the summary lists them by name, the same
    // for every -j.
    std::stable_sort(m_files.begin(), m_files.end(),
                     [](const CFileOutcome& a, const CFileOutcome& b) { return a.strInput < b.strInput; });
    nlohmann::ordered_json summary;
    summary["done"] = m_nDone;
    summary["skipped"] = m_nSkipped;
    summary["failed"] = m_nFailed;
    summary["not_started"] = m_nTotal - (m_nDone + m_nSkipped + m_nFailed);
    summary["interrupted"] = bInterrupted;
    summary["files"] = nlohmann::ordered_json::array();
    for (const CFileOutcome& file : m_files) {
        nlohmann::ordered_json entry;
        entry["input"] = file.strInput;
        entry["output"] = file.strOutput;
        entry["outcome"] = kOutcomeNames[int(file.eOutcome)];
        if (file.eOutcome != EBatchOutcome::Done)
            entry["reason"] = file.strReason;
        summary["files"].push_back(std::move(entry));
    }
    // Names that are not UTF-8 are kept, their bad bytes replaced, rather than failing the summary.
    const std::string strText = summary.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
    std::fwrite(strText.data(), 1, strText.size(), m_pOut);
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
