/*
 * Supplies the GUI tests with an application, picture files, answers to modal dialogs and a way to
 * wait. CFrameFixture sets up the application before it builds and shows a frame over its own
 * document. Tests then open BMP files written to one temporary folder, while a CModalRecorder
 * answers dialogs through the modal hook. Waiting runs the event loop on the calling thread, so
 * timers, repaints and the end of a command are handled between checks.
 */
#include "GuiTestSupport.h"

#include "platform/qt/ModalRun.h"
#include "view/CorvalaView.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
// The font library keeps its caches until the process ends.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif

namespace {
QTemporaryDir& TempDir()
{
    static QTemporaryDir dir;
    return dir;
}

// Low byte first, as BMP needs: 0x4D42 becomes 0x42, 0x4D, the letters "BM".
void Put16(std::vector<std::uint8_t>& out, std::uint16_t v)
{
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    Put16(out, std::uint16_t(v));
    Put16(out, std::uint16_t(v >> 16));
}
} // namespace

void EnsureApplication()
{
    if (QApplication::instance())
        return;
    // QApplication keeps references to argc and argv, so they must live as long as it does; hence
    // static.
    static int argc = 1;
    static char name[] = "corvala_gui_tests";
    static char* argv[] = {name, nullptr};
    // Settings of the tests never touch the user's own.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(TempDir().path() + "/settings"));
    new QApplication(argc, argv);
    QApplication::setOrganizationName("Corvala");
    QApplication::setApplicationName("Corvala");
}

void WriteBmp24(const std::string& strPath, int nWidth, int nHeight, const std::function<COLORREF(int x, int y)>& pixel)
{
    // Rows are padded to a multiple of 4 bytes: width 5 needs 15 bytes and takes 16, width 40
    // needs exactly 120.
    const std::uint32_t nStride = (std::uint32_t(nWidth) * 3 + 3) & ~3u;
    const std::uint32_t nBits = nStride * std::uint32_t(nHeight);
    std::vector<std::uint8_t> out;
    Put16(out, 0x4D42);
    // The pixels start at 54, after the 14-byte file header and the 40-byte info header.
    Put32(out, 54 + nBits);
    Put32(out, 0);
    Put32(out, 54);
    Put32(out, 40);
    Put32(out, std::uint32_t(nWidth));
    Put32(out, std::uint32_t(nHeight));
    Put16(out, 1);
    Put16(out, 24);
    Put32(out, 0);
    Put32(out, nBits);
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, 0);
    Put32(out, 0);
    for (int y = nHeight - 1; y >= 0; --y) {
        for (int x = 0; x < nWidth; ++x) {
            const COLORREF c = pixel(x, y);
            out.push_back(std::uint8_t(GetBValue(c)));
            out.push_back(std::uint8_t(GetGValue(c)));
            out.push_back(std::uint8_t(GetRValue(c)));
        }
        out.resize(out.size() + (nStride - std::uint32_t(nWidth) * 3), 0);
    }
    std::FILE* pFile = std::fopen(strPath.c_str(), "wb");
    if (!pFile)
        std::abort();
    std::fwrite(out.data(), 1, out.size(), pFile);
    std::fclose(pFile);
}

std::string TempPath(const std::string& strName) { return (TempDir().path() + "/").toStdString() + strName; }

std::string UniformBmp(const std::string& strName, int nWidth, int nHeight, COLORREF c)
{
    const std::string path = TempPath(strName);
    WriteBmp24(path, nWidth, nHeight, [c](int, int) { return c; });
    return path;
}

CModalRecorder::CModalRecorder(Answer answer) : m_answer(std::move(answer))
{
    // The hook captures `this`, so the recorder must stay in place while installed, and the
    // destructor must remove the hook.
    SetModalHook([this](QDialog& dialog) {
        classes.emplace_back(dialog.metaObject()->className());
        titles.push_back(dialog.windowTitle());
        if (m_answer)
            return m_answer(dialog);
        dialog.reject();
        return int(QDialog::Rejected);
    });
}

CModalRecorder::~CModalRecorder() { SetModalHook({}); }

bool WaitUntil(const std::function<bool()>& done)
{
    QDeadlineTimer deadline(30000);
    // The condition is tested before the deadline and before any event runs, so one that already
    // holds returns at once.
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

bool WaitForCommand(const CCorvalaView& view)
{
    return WaitUntil([&view] { return !view.IsCommandRunning(); });
}

CFrameFixture::CFrameFixture()
{
    EnsureApplication();
    // Widgets need the application first. The frame is declared after `doc`, so it is destroyed
    // before the document it refers to.
    frame = std::make_unique<CMainFrame>(doc);
    frame->show();
}

CFrameFixture::~CFrameFixture() = default;

CCorvalaView& CFrameFixture::View() const { return *frame->GetActiveView(); }
