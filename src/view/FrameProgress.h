#pragma once
// CProgress for a command run from the view: everything goes to the main frame's status bar and
// progress control (nowhere when the view stands alone).
#include "platform/Progress.h"

class CMainFrame;

class CFrameProgress : public CProgress {
public:
    explicit CFrameProgress(CMainFrame* pFrame) : m_pFrame(pFrame) {}

    void ShowProgressPercent(float fPercent) override;
    void SetStatusPaneText(const std::string& strText) override;
    void CreateProgressControl(int nUpper, int nStep) override;
    void StepProgress() override;
    void DestroyProgressControl() override;
    void SetIdleMessage(const std::string& strText) override;

private:
    CMainFrame* m_pFrame;
};
