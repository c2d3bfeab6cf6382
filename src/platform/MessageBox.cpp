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
} // namespace

int ShowMessageBox(const std::string& strText, const std::string& strCaption, unsigned nType)
{
    return CurrentHandler()({strText, strCaption, nType});
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler)
{
    MessageBoxHandler previous = std::move(CurrentHandler());
    CurrentHandler() = handler ? std::move(handler) : MessageBoxHandler(PrintToStderr);
    return previous;
}
