#pragma once
// Changes to the per-user settings file go through the program's safe writer, so that the file is
// replaced atomically and a settings file behind a symlink, or a device named as one, is treated as
// every other file the program writes (QSettings would rename a new file over either).
#include <QString>
#include <QVariant>

// Sets key to value in the file QSettings() uses; false when the file cannot be written.
bool SaveSettingsValue(const QString& strKey, const QVariant& value);
