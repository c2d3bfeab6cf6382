#pragma once
// The switch between a subsystem's fast path and its plain version, the rules written as they read.
// Both give the same pictures; the plain one is there to read, to compare with and to change first.
// Set by CORVALA_PLAIN=1, the CLI's --plain and Python's plain=True.

// Whether commands started from this thread run their plain versions: a CPlainCodeScope's choice,
// else the process-wide default (CORVALA_PLAIN when it is 1, else off).
bool UsePlainCode();

// The process-wide default (the CLI's --plain).
void SetDefaultPlainCode(bool bPlain);

// Chooses for the commands started from this thread while it lives (a Python call's plain=).
class CPlainCodeScope {
public:
    explicit CPlainCodeScope(bool bPlain);
    ~CPlainCodeScope();
    CPlainCodeScope(const CPlainCodeScope&) = delete;
    CPlainCodeScope& operator=(const CPlainCodeScope&) = delete;

private:
    int m_nPrevious;
};
