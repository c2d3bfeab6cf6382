/*
 * Links the captures of each thread into a stack through m_pOuter, while one process-wide handler
 * gives every message to the innermost capture of its thread.
 */
#include "MessageCapture.h"

#include "platform/MessageBox.h"

namespace {
thread_local CMessageCapture* t_pCapture = nullptr;
} // namespace

void InstallMessageCapture()
{
    static bool bInstalled = false;
    if (bInstalled)
        return;
    bInstalled = true;
    // Setting an empty handler fetches the current one, which the lambda keeps for threads without
    // a capture.
    auto previous = SetMessageBoxHandler({});
    SetMessageBoxHandler([previous](const CMessageBoxRequest& request) -> int {
        if (!t_pCapture)
            return previous(request);
        t_pCapture->Add(request.strText);
        return IDOK;
    });
}

CMessageCapture::CMessageCapture() : m_pOuter(t_pCapture) { t_pCapture = this; }

CMessageCapture::~CMessageCapture() { t_pCapture = m_pOuter; }

void CMessageCapture::Add(const std::string& strText)
{
    if (!m_strText.empty())
        m_strText += '\n';
    m_strText += strText;
}

std::string CMessageCapture::Text(const std::string& strFallback) const
{
    return m_strText.empty() ? strFallback : m_strText;
}
