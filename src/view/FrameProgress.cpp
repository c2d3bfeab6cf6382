#include "view/FrameProgress.h"

#include "app/MainFrm.h"

void CFrameProgress::ShowProgressPercent(float fPercent)
{
    if (m_pFrame)
        m_pFrame->ShowProgressPercent(fPercent);
}

void CFrameProgress::SetStatusPaneText(const std::string& strText)
{
    if (m_pFrame)
        m_pFrame->SetStatusPaneText(strText);
}

void CFrameProgress::CreateProgressControl(int nUpper, int nStep)
{
    if (m_pFrame)
        m_pFrame->CreateProgressControl(nUpper, nStep);
}

void CFrameProgress::StepProgress()
{
    if (m_pFrame)
        m_pFrame->StepProgress();
}

void CFrameProgress::DestroyProgressControl()
{
    if (m_pFrame)
        m_pFrame->DestroyProgressControl();
}

void CFrameProgress::SetIdleMessage(const std::string& strText)
{
    if (m_pFrame)
        m_pFrame->SetIdleMessage("%s", strText.c_str());
}
