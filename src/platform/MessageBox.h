#pragma once
// Message boxes go through one settable handler: the GUI shows a dialog, the CLI prints to stderr,
// tests record what would be shown and answer it.
#include <functional>
#include <string>

enum : unsigned {
    MB_OK = 0x0u,
    MB_ICONSTOP = 0x10u,
    MB_ICONEXCLAMATION = 0x30u,
    MB_ICONWARNING = 0x30u,
    MB_ICONINFORMATION = 0x40u,
};
enum : int { IDOK = 1, IDCANCEL = 2 };

struct CMessageBoxRequest {
    std::string strText;
    std::string strCaption;
    unsigned nType = MB_OK;
};

using MessageBoxHandler = std::function<int(const CMessageBoxRequest&)>;

// Shows the message through the current handler and returns the button that closed it.
int ShowMessageBox(const std::string& strText, const std::string& strCaption, unsigned nType);
// Installs a handler and returns the previous one; an empty handler restores the default (stderr).
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);
