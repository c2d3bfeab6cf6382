#pragma once
// The per-user settings of the program (the file of SettingsFile.h): the recent-file list and the
// window's pixel limit.
#include <QString>
#include <QStringList>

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

// The text of a recent-file menu entry: "&1 name", with the folder shortened when the path is long.
QString RecentFileMenuText(int nIndex, const QString& strPath);
