// The settings file is written by the same rule as every other file: a symlink is followed to its
// target, a regular file replaced; a device is left alone, as a settings file that is no regular
// file is ignored.
#include "platform/qt/SettingsWriter.h"
#include "GuiTestSupport.h"
#include "platform/MemoryBudget.h"
#include "platform/qt/SettingsFile.h"
#include "platform/qt/UserSettings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {
// Moves the settings file to strLinkTarget behind a symlink for the test's length.
class CLinkedSettings {
public:
    explicit CLinkedSettings(const QString& strLinkTarget) : m_path(UserSettingsFileName())
    {
        QDir().mkpath(QFileInfo(m_path).absolutePath());
        m_bHadFile = QFile::exists(m_path);
        if (m_bHadFile)
            QFile::rename(m_path, m_path + ".saved");
        QFile::link(strLinkTarget, m_path);
    }
    ~CLinkedSettings()
    {
        QFile::remove(m_path);
        if (m_bHadFile)
            QFile::rename(m_path + ".saved", m_path);
        if (const auto pSettings = OpenUserSettings())
            pSettings->sync();
    }
    const QString& Path() const { return m_path; }

private:
    QString m_path;
    bool m_bHadFile = false;
};
} // namespace

TEST(SettingsWriter, SymlinkedSettingsUpdateTheirTarget)
{
    EnsureApplication();
    const QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath("real.conf");
    const CLinkedSettings linked(target);
    ASSERT_TRUE(SaveSettingsValue("Test/Value", 42));
    EXPECT_TRUE(QFileInfo(linked.Path()).isSymLink());
    QSettings direct(target, QSettings::IniFormat);
    EXPECT_EQ(direct.value("Test/Value").toInt(), 42);
    const auto pSettings = OpenUserSettings();
    ASSERT_TRUE(pSettings);
    EXPECT_EQ(pSettings->value("Test/Value").toInt(), 42);
}

TEST(SettingsWriter, SettingsLinkedToADeviceLeaveTheDevice)
{
    EnsureApplication();
    const QTemporaryDir elsewhere;
    const QString device = elsewhere.filePath("null");
    // Character device 1,3 is the null device on Linux. Creating a node usually needs privileges,
    // so the test is skipped where that is refused.
    if (::mknod(device.toLocal8Bit().constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        GTEST_SKIP() << "cannot make a device node here";
    const CLinkedSettings linked(device);
    CRecentFileList().Add("/some/picture.bmp");
    struct stat st {};
    // lstat does not follow links, so a regular file put in the node's place would be seen as
    // such.
    ASSERT_EQ(::lstat(device.toLocal8Bit().constData(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    EXPECT_TRUE(QFileInfo(linked.Path()).isSymLink());
}

TEST(SettingsWriter, PixelLimitSettingLowersTheWindowsLimit)
{
    EnsureApplication();
    ASSERT_TRUE(SaveSettingsValue("Limits/MaxPixels", 1000));
    ApplyPixelLimitSetting();
    EXPECT_EQ(ImagePixelLimit(), 1000u);
    // Zero means no limit of the user's own, so the built-in maximum applies again. It also leaves
    // later tests in this process without the limit of 1000.
    ASSERT_TRUE(SaveSettingsValue("Limits/MaxPixels", 0));
    ApplyPixelLimitSetting();
    EXPECT_EQ(ImagePixelLimit(), kMaxImagePixels);
}
