/*
 * Keeps the counts of a batch and prints its progress, either as a bar redrawn in place or as one
 * flushed line per finished file. Started and Finished hold the mutex for the whole of their
 * update and output, so text from several threads does not mix. Summary belongs at the end, once
 * no file is running, since it counts whatever has not finished as not started.
 */
#include "cli/BatchReport.h"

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

CBatchReport::CBatchReport(std::size_t nTotal, bool bTerminal, std::FILE* pOut, std::FILE* pErr)
    : m_nTotal(nTotal), m_bTerminal(bTerminal), m_pOut(pOut), m_pErr(pErr)
{
}

void CBatchReport::Started(const std::string& strInput)
{
    const std::lock_guard lock(m_mutex);
    m_strCurrent = strInput;
    if (m_bTerminal)
        DrawBar();
}

void CBatchReport::Finished(const std::string& strInput, const std::string& strOutput, EBatchOutcome eOutcome,
                            const std::string& strReason)
{
    const std::lock_guard lock(m_mutex);
    std::string strLine;
    switch (eOutcome) {
    case EBatchOutcome::Done:
        ++m_nDone;
        strLine = "done " + strInput + " -> " + strOutput;
        break;
    case EBatchOutcome::Skipped:
        ++m_nSkipped;
        strLine = "skipped " + strInput + ": " + OneLine(strReason);
        break;
    case EBatchOutcome::Failed:
        ++m_nFailed;
        strLine = "failed " + strInput + ": " + OneLine(strReason);
        break;
    }
    if (!m_bTerminal) {
        std::fprintf(m_pOut, "%s\n", strLine.c_str());
        std::fflush(m_pOut);
        return;
    }
    // On a terminal only failures stay on the screen; the bar counts the rest.
    if (eOutcome == EBatchOutcome::Failed) {
        // The bar is erased first so that the message takes its line; the bar is then drawn again
        // below it.
        ClearBar();
        std::fprintf(m_pErr, "%s\n", strLine.c_str());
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

// Called with the mutex held, which is not recursive, so neither this nor ClearBar may lock it.
void CBatchReport::DrawBar()
{
    constexpr std::size_t kWidth = 30;
    const std::size_t nFinished = m_nDone + m_nSkipped + m_nFailed;
    // 7 of 20 files fill 210 / 20 = 10 of the 30 cells; an empty batch shows a full bar instead of
    // dividing by zero.
    const std::size_t filled = m_nTotal ? nFinished * kWidth / m_nTotal : kWidth;
    std::string strLeft;
    if (nFinished > 0 && nFinished < m_nTotal) {
        // Elapsed time per finished file already reflects files run side by side: 4 of 10 finished
        // in 20 s gives 5 s each and 30 s left.
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
        strLeft = "  " + FormatTimeLeft(elapsed / double(nFinished) * double(m_nTotal - nFinished)) + " left";
    }
    std::fprintf(m_pErr, "\r\033[K[%s%s] %zu/%zu  %s%s", std::string(filled, '#').c_str(),
                 std::string(kWidth - filled, ' ').c_str(), nFinished, m_nTotal, m_strCurrent.c_str(),
                 strLeft.c_str());
    std::fflush(m_pErr);
}

void CBatchReport::ClearBar()
{
    std::fprintf(m_pErr, "\r\033[K");
}
