/*
 * Keeps the recent files, the last save folder, the pixel limit and view values in the settings
 * file. Reads open the settings anew and fall back to a default when OpenUserSettings gives null.
 * Writes go through SaveSettingsValue, whose result is dropped, so a failed save leaves the list
 * in memory ahead of the file.
 */
#include "platform/qt/UserSettings.h"

#include "platform/MemoryBudget.h"
#include "platform/qt/SettingsFile.h"
#include "platform/qt/SettingsWriter.h"

#include <QDir>
#include <QFileInfo>

namespace {
constexpr const char* kRecentKey = "Recent File List/Files";
constexpr const char* kPixelLimitKey = "Limits/MaxPixels";
constexpr const char* kSaveFolderKey = "Folders/LastSave";
}

CRecentFileList::CRecentFileList()
{
    const auto pSettings = OpenUserSettings();
    if (!pSettings)
        return;
    // The file can be edited by hand, so empty, repeated and surplus paths are dropped here; the
    // earlier ones win.
    for (const QString& path : pSettings->value(kRecentKey).toStringList())
        if (!path.isEmpty() && !m_entries.contains(path) && m_entries.size() < kRecentFileCount)
            m_entries.append(path);
}

void CRecentFileList::Add(const QString& strPath)
{
    // Made absolute so that one file named in two ways, relative and absolute, gives one entry.
    const QString path = QFileInfo(strPath).absoluteFilePath();
    m_entries.removeAll(path);
    m_entries.prepend(path);
    while (m_entries.size() > kRecentFileCount)
        m_entries.removeLast();
    Save();
}

void CRecentFileList::Remove(const QString& strPath)
{
    // Compares the text as it is, without Add's conversion, so pass a path as Entries() holds it.
    if (m_entries.removeAll(strPath) > 0)
        Save();
}

void CRecentFileList::Save() const { SaveSettingsValue(kRecentKey, m_entries); }

void ApplyPixelLimitSetting()
{
    const auto pSettings = OpenUserSettings();
    bool bOk = false;
    const qulonglong limit = pSettings ? pSettings->value(kPixelLimitKey).toULongLong(&bOk) : 0;
    SetImagePixelLimit(bOk ? std::uint64_t(limit) : 0);
}

QString RecentFileMenuText(int nIndex, const QString& strPath)
{
    constexpr int kMaxShown = 48;
    QString shown = QDir::toNativeSeparators(strPath);
    // Up to 48 characters are shown whole; a longer path keeps just its file name, as in
    // ".../picture.png".
    if (shown.size() > kMaxShown) {
        const QString name = QFileInfo(strPath).fileName();
        shown = QStringLiteral("...") + QDir::separator() + name;
    }
    // A single & would mark a shortcut key. Doubling comes before the number is added, so index 0
    // with "a&b.png" gives "&1 a&&b.png" and the 1 stays the shortcut.
    shown.replace('&', QStringLiteral("&&"));
    // The path is filled in last, so a "%1" inside a file name is left alone.
    return QStringLiteral("&%1 %2").arg(nIndex + 1).arg(shown);
}

QString LastSaveFolder(const QString& strFallback)
{
    const auto pSettings = OpenUserSettings();
    const QString folder = pSettings ? pSettings->value(kSaveFolderKey).toString() : QString();
    // A folder removed since is no place to start in.
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : strFallback;
}

void RememberSaveFolder(const QString& strFolder)
{
    const QString folder = QFileInfo(strFolder).absoluteFilePath();
    const auto pSettings = OpenUserSettings();
    // An unchanged folder does not cause the file to be rewritten.
    if (pSettings && pSettings->value(kSaveFolderKey).toString() == folder)
        return;
    SaveSettingsValue(kSaveFolderKey, folder);
}

QVariant ViewSettingValue(const QString& strKey, const QVariant& defaultValue)
{
    const auto pSettings = OpenUserSettings();
    return pSettings ? pSettings->value("View/" + strKey, defaultValue) : defaultValue;
}

void SaveViewSettingValue(const QString& strKey, const QVariant& value)
{
    const auto pSettings = OpenUserSettings();
    if (pSettings && pSettings->value("View/" + strKey) == value)
        return;
    SaveSettingsValue("View/" + strKey, value);
}
