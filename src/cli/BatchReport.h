#pragma once
// What a batch tells the user while it runs. On a terminal a bar on stderr shows files done / total,
// the current file and the time left, with failures printed above it; elsewhere one line per file on
// stdout. The summary gives the done / skipped / failed counts. Quiet: failures on stderr, nothing
// else; JSON: the summary is one object on stdout with every file's outcome. Thread-safe.
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

enum class EBatchOutcome { Done, Skipped, Failed };

struct CBatchReportStyle {
    bool bQuiet = false; // -q: no bar, no lines for files done or skipped, no summary
    bool bJson = false;  // --json: the summary as JSON, the files' lines in it
};

class CBatchReport {
public:
    CBatchReport(std::size_t nTotal, bool bTerminal, std::FILE* pOut, std::FILE* pErr, CBatchReportStyle style = {});

    void Started(const std::string& strInput);
    void Finished(const std::string& strInput, const std::string& strOutput, EBatchOutcome eOutcome,
                  const std::string& strReason);
    // A message on stderr (with its prefix), above the bar when there is one: -v's times.
    void Note(const std::string& strMessage);
    // The closing line; bInterrupted: the files not started are counted as such.
    void Summary(bool bInterrupted);

    std::size_t Done() const { return m_nDone; }
    std::size_t Skipped() const { return m_nSkipped; }
    std::size_t Failed() const { return m_nFailed; }

private:
    void DrawBar();
    void ClearBar();
    void PrintJsonSummary(bool bInterrupted);

    struct CFileOutcome {
        std::string strInput, strOutput, strReason;
        EBatchOutcome eOutcome;
    };

    std::mutex m_mutex;
    const std::size_t m_nTotal;
    const bool m_bTerminal; // the bar is drawn
    const CBatchReportStyle m_style;
    std::vector<CFileOutcome> m_files; // for the JSON summary
    std::FILE* const m_pOut;
    std::FILE* const m_pErr;
    std::size_t m_nDone = 0, m_nSkipped = 0, m_nFailed = 0;
    std::string m_strCurrent;
    const std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};

// "1h02m", "3m05s", "12s": the time left, for the bar.
std::string FormatTimeLeft(double fSeconds);
