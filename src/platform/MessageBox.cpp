/*
 * Routes each message either to the calling thread's innermost capture or, when there is none, to
 * the process-wide handler. Captures form a per-thread stack linked through m_pOuter, so they must
 * end in reverse order on the thread that made them. The handler starts as the stderr printer and
 * is never left empty.
 */
#include "platform/MessageBox.h"

#include <cstdio>
#include <utility>

namespace {
int PrintToStderr(const CMessageBoxRequest& request)
{
    std::fprintf(stderr, "%s\n", request.strText.c_str());
    return IDOK;
}

MessageBoxHandler& CurrentHandler()
{
    static MessageBoxHandler handler = PrintToStderr;
    return handler;
}

thread_local CMessageCapture* t_pCapture = nullptr;
} // namespace

int ShowMessageBox(const std::string& strText, const std::string& strCaption, unsigned nType)
{
    // A captured message is answered IDOK at once, whatever buttons nType asked for.
    if (t_pCapture) {
        t_pCapture->m_texts.push_back(strText);
        return IDOK;
    }
    return CurrentHandler()({strText, strCaption, nType});
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler)
{
    MessageBoxHandler previous = std::move(CurrentHandler());
    CurrentHandler() = handler ? std::move(handler) : MessageBoxHandler(PrintToStderr);
    return previous;
}

CMessageCapture::CMessageCapture() : m_pOuter(t_pCapture) { t_pCapture = this; }

CMessageCapture::~CMessageCapture() { t_pCapture = m_pOuter; }

std::string CMessageCapture::Text(const std::string& strSeparator) const
{
    std::string text;
    for (std::size_t i = 0; i < m_texts.size(); ++i)
        text += (i ? strSeparator : std::string()) + m_texts[i];
    return text;
}
