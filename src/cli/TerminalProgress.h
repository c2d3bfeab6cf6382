#pragma once
// Progress on a terminal: a bar on stderr, redrawn at most about 30 times a second; nothing at all
// when stderr is not a terminal, so scripts and pipes see only results and errors.
#include "platform/Progress.h"

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <string>

class CTerminalProgress : public CProgress {
public:
    explicit CTerminalProgress(bool bEnabled);
    ~CTerminalProgress() override;

    void ShowProgressPercent(float fPercent) override;
    void SetStatusPaneText(const std::string& strText) override;
    void SetIdleMessage(const std::string&) override {}
    // Answers SIGINT and SIGTERM (see CancelSignal.h).
    bool IsCancelRequested() const override;

private:
    void Draw(const std::string& strLine, bool bForce);
    void EndLine();

    bool m_bEnabled;
    bool m_bLineOpen = false;
    std::chrono::steady_clock::time_point m_lastDraw{};
};

// Whether stderr is a terminal.
bool StderrIsTerminal();
// Whether progress is drawn: on a terminal, unless -q.
bool ProgressShown();
// Columns of the terminal on pStream; 80 when it does not say.
std::size_t TerminalColumns(std::FILE* pStream);
// "[####      ]  40.0%" in fewer than nColumns columns: the bar shrinks (to nothing) on a narrow
// terminal, so that the line never wraps.
std::string ProgressBarLine(float fPercent, std::size_t nColumns);
// The line cut to fewer than nColumns bytes, never inside a UTF-8 sequence.
std::string FitToColumns(const std::string& strLine, std::size_t nColumns);
