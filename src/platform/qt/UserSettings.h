#pragma once
// The per-user settings of the program (the file of SettingsFile.h): the recent-file list and the
// window's pixel limit.
#include <QString>
#include <QStringList>
#include <QVariant>

inline constexpr int kRecentFileCount = 4;

class CRecentFileList {
public:
    // Loads the list from the settings.
    CRecentFileList();

    const QStringList& Entries() const { return m_entries; }
    // Puts the file first (moving it up if it is there already), keeps at most kRecentFileCount.
    void Add(const QString& strPath);
    void Remove(const QString& strPath);

private:
    void Save() const;

    QStringList m_entries;
};

// The window's pixel limit: "Limits/MaxPixels" in the per-user settings lowers the largest image the
// window opens (absent or 0: the default 16384 x 16384), so that a kiosk or a shared machine refuses
// oversized files cheaply. Applied once at start.
void ApplyPixelLimitSetting();

// The folder the Save dialogs start in: the one last saved into (kept across runs), else strFallback.
QString LastSaveFolder(const QString& strFallback);
void RememberSaveFolder(const QString& strFolder);

// A value of the view kept across runs ("View/Formula", ...): the default when absent or unreadable.
QVariant ViewSettingValue(const QString& strKey, const QVariant& defaultValue);
void SaveViewSettingValue(const QString& strKey, const QVariant& value);

// The text of a recent-file menu entry: "&1 name", with the folder shortened when the path is long.
QString RecentFileMenuText(int nIndex, const QString& strPath);
