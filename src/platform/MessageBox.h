#pragma once
// Message boxes go through one settable handler: the GUI shows a dialog, the CLI prints to stderr,
// tests record what would be shown and answer it.
#include <functional>
#include <string>
#include <vector>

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

// While it lives, the messages shown on the thread that made it are kept here instead of going to
// the handler: a batch file's failure reason, a script call's exception. Messages on other threads are
// shown as before, so runs on several threads never mix them.
class CMessageCapture {
public:
    CMessageCapture();
    ~CMessageCapture();
    CMessageCapture(const CMessageCapture&) = delete;
    CMessageCapture& operator=(const CMessageCapture&) = delete;

    // The texts shown so far, in order, joined by strSeparator; empty when none was shown.
    std::string Text(const std::string& strSeparator = "\n") const;

private:
    friend int ShowMessageBox(const std::string& strText, const std::string& strCaption, unsigned nType);

    std::vector<std::string> m_texts;
    CMessageCapture* m_pOuter;
};
