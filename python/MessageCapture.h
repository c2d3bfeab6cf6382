#pragma once
// The core tells the user what went wrong through message boxes. While a CMessageCapture lives, the
// messages shown on its thread are kept for the exception the call raises; messages on other
// threads go where they went before (stderr), so calls on several threads never mix them.
#include <string>

// Routes message boxes through the capture; called once when the module is imported.
void InstallMessageCapture();

class CMessageCapture {
public:
    CMessageCapture();
    ~CMessageCapture();
    CMessageCapture(const CMessageCapture&) = delete;
    CMessageCapture& operator=(const CMessageCapture&) = delete;

    // The messages shown so far, one a line; strFallback when there were none.
    std::string Text(const std::string& strFallback = {}) const;

    void Add(const std::string& strText);

private:
    std::string m_strText;
    CMessageCapture* m_pOuter;
};
