// A settings file that is no regular file, or far larger than any settings the program writes, is
// ignored with a warning, neither read nor written: QSettings would wait for ever on a FIFO and read
// a huge file whole. Each case runs on a thread with a deadline, and a thread stuck at a FIFO is set
// free, so that a regression fails instead of hanging the tests.
#include "platform/qt/SettingsFile.h"
#include "GuiTestSupport.h"
#include "platform/MemoryBudget.h"
#include "platform/qt/SettingsWriter.h"
#include "platform/qt/UserSettings.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {
using namespace std::chrono_literals;

// XDG_CONFIG_HOME points at a new folder for the test's length.
class CConfigHome {
public:
    CConfigHome() : m_old(qgetenv("XDG_CONFIG_HOME")) { qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.path())); }
    ~CConfigHome() { qputenv("XDG_CONFIG_HOME", m_old); }
    QString Path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QByteArray m_old;
};

// A settings file of exactly nBytes that lowers the pixel limit to 100; comment lines fill it up.
bool WriteSettingsOfSize(const QString& strPath, std::int64_t nBytes)
{
    QByteArray text = "[Limits]\nMaxPixels=100\n";
    const QByteArray filler = "; " + QByteArray(61, 'x') + '\n';
    while (text.size() + filler.size() <= nBytes)
        text += filler;
    text += QByteArray(nBytes - text.size() - 1, ';') + '\n';
    QFile file(strPath);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// Runs fn on its own thread; false when it has not ended within a generous deadline. A thread stuck
// opening or reading the FIFO at strPath is then let go: opening and closing the other end wakes an
// open, and a read then meets the end (a write fails, SIGPIPE being ignored).
bool EndsWithoutHanging(const QString& strPath, const std::function<void()>& fn)
{
    auto pDone = std::make_shared<std::promise<void>>();
    std::future<void> ended = pDone->get_future();
    std::thread([fn, pDone] {
        fn();
        pDone->set_value();
    }).detach();
    if (ended.wait_for(60s) == std::future_status::ready)
        return true;
    const QByteArray path = QFile::encodeName(strPath);
    for (int i = 0; i < 600 && ended.wait_for(50ms) != std::future_status::ready; ++i)
        if (const int fd = ::open(path.constData(), O_RDWR | O_NONBLOCK); fd >= 0)
            ::close(fd);
    return false;
}

struct CIgnoredCase {
    const char* pszName;
    std::function<bool(const QString&)> make;
    const char* pszWarning;
};
} // namespace

TEST(SettingsFile, FileThatIsNoRegularFileOrTooLargeIsIgnoredWithAWarning)
{
    EnsureApplication();
    std::signal(SIGPIPE, SIG_IGN);
    const CIgnoredCase cases[] = {
        {"FIFO", [](const QString& p) { return ::mkfifo(QFile::encodeName(p).constData(), 0600) == 0; },
         "is not a regular file"},
        {"directory", [](const QString& p) { return QDir().mkpath(p); }, "is not a regular file"},
        {"one byte over the limit", [](const QString& p) { return WriteSettingsOfSize(p, kMaxSettingsFileBytes + 1); },
         "is larger than 4 MiB"},
    };
    for (const CIgnoredCase& c : cases) {
        SCOPED_TRACE(c.pszName);
        const CConfigHome home;
        const QString path = UserSettingsFileName();
        ASSERT_TRUE(path.startsWith(home.Path() + "/Corvala/")) << path.toStdString();
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        ASSERT_TRUE(c.make(path));
        struct stat before {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
        SetImagePixelLimit(0);

        // Everything that opens the settings runs on the watched thread, so nothing here can block.
        struct CSeen {
            std::uint64_t nPixelLimit = 0;
            QStringList recent;
            bool bSaved = true;
        };
        auto pSeen = std::make_shared<CSeen>();
        testing::internal::CaptureStderr();
        const bool bEnded = EndsWithoutHanging(path, [pSeen] {
            ApplyPixelLimitSetting();
            pSeen->nPixelLimit = ImagePixelLimit();
            CRecentFileList().Add("/some/picture.bmp");
            pSeen->recent = CRecentFileList().Entries();
            pSeen->bSaved = SaveSettingsValue("Test/Value", 1);
        });
        const std::string strErr = testing::internal::GetCapturedStderr();
        if (!bEnded) {
            ADD_FAILURE() << "the settings file held the thread that reads it";
            continue;
        }
        EXPECT_NE(
            strErr.find("corvala: the settings file " + path.toStdString() + " " + c.pszWarning + "; it is ignored"),
            std::string::npos)
            << strErr;
        EXPECT_EQ(pSeen->nPixelLimit, kMaxImagePixels);
        EXPECT_TRUE(pSeen->recent.isEmpty());
        EXPECT_FALSE(pSeen->bSaved);
        struct stat after {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &after), 0);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_size, before.st_size);
        EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
        EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    }
}

TEST(SettingsFile, FileAtTheLimitIsRead)
{
    EnsureApplication();
    const CConfigHome home;
    const QString path = UserSettingsFileName();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    ASSERT_TRUE(WriteSettingsOfSize(path, kMaxSettingsFileBytes));
    ASSERT_EQ(QFileInfo(path).size(), kMaxSettingsFileBytes);
    ApplyPixelLimitSetting();
    EXPECT_EQ(ImagePixelLimit(), 100u);
    SetImagePixelLimit(0);
}
