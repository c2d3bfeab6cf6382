#pragma once
// CProgress: what a running command tells the user. The GUI forwards to the main frame, the CLI draws
// a bar on a terminal, tests record. Called per column or per stage, never per pixel.
#include <string>

class CProgress {
public:
    virtual ~CProgress() = default;

    // "%.1f percent complete..." in status pane 0.
    virtual void ShowProgressPercent(float fPercent) = 0;
    // A text in status pane 0, shown at once (stage texts, "Ready").
    virtual void SetStatusPaneText(const std::string& strText) = 0;
    // The command's progress control: created with range 0..nUpper and the given step, advanced by
    // StepProgress, destroyed when the command ends.
    virtual void CreateProgressControl(int nUpper, int nStep) { (void)nUpper, (void)nStep; }
    virtual void StepProgress() {}
    virtual void DestroyProgressControl() {}
    // Replaces the frame's idle text (what shows in place of "Ready" when the framework is idle).
    virtual void SetIdleMessage(const std::string& strText) { SetStatusPaneText(strText); }
    // True once the user asked the running command to stop (Escape, Cancel, SIGINT). Commands poll it
    // per strip, generation, sweep or level and then return CCommandStatus::Cancelled(); it may be
    // called from any thread.
    virtual bool IsCancelRequested() const { return false; }
};

// The text ShowProgressPercent shows.
std::string FormatProgressPercent(float fPercent);

// Reports nothing.
class CNullProgress : public CProgress {
public:
    void ShowProgressPercent(float) override {}
    void SetStatusPaneText(const std::string&) override {}
    void SetIdleMessage(const std::string&) override {}
};
