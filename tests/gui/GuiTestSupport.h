#pragma once
// Helpers of the GUI tests: one QApplication for the process, per-user settings in a temporary
// folder, BMP files written byte by byte, and modal windows answered by the test.
#include "app/MainFrm.h"
#include "dib/CorvalaDoc.h"
#include "platform/Colour.h"
#include "view/CorvalaView.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The process's application object (created on first use, offscreen).
void EnsureApplication();

// Writes a bottom-up 24-bit BMP with a 40-byte header; pixel(x, y) counts y from the top.
void WriteBmp24(const std::string& strPath, int nWidth, int nHeight,
                const std::function<COLORREF(int x, int y)>& pixel);
// A file name in a folder that lives as long as the test process.
std::string TempPath(const std::string& strName);
// Writes a uniform w x h BMP and returns its path.
std::string UniformBmp(const std::string& strName, int nWidth, int nHeight, COLORREF c);

// Answers every modal window while it lives: records its class and title, then lets `answer`
// fill and close it (by default it is rejected).
class CModalRecorder {
public:
    using Answer = std::function<int(QDialog&)>;
    explicit CModalRecorder(Answer answer = {});
    ~CModalRecorder();
    CModalRecorder(const CModalRecorder&) = delete;
    CModalRecorder& operator=(const CModalRecorder&) = delete;

    std::vector<std::string> classes;
    std::vector<QString> titles;

private:
    Answer m_answer;
};

// Runs the event loop until `done` holds; false when it still does not after a generous while (a hang,
// not a measure of speed).
bool WaitUntil(const std::function<bool()>& done);
// Runs the event loop until the view's command has ended and its result is in.
bool WaitForCommand(const CCorvalaView& view);

// A main frame over its own document, shown offscreen.
struct CFrameFixture {
    CFrameFixture();
    ~CFrameFixture();
    CCorvalaDoc doc;
    std::unique_ptr<CMainFrame> frame;
    CCorvalaView& View() const;
};
