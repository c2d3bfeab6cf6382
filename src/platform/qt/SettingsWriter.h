#pragma once
// Changes to the per-user settings file go through the program's safe writer, so that the file is
// replaced atomically and a settings file behind a symlink keeps its link (QSettings would rename a
// new file over it). A settings file that SettingsFile.h ignores is not written either.
#include <QString>
#include <QVariant>

// Sets key to value in the settings file; false when the file is ignored or cannot be written.
bool SaveSettingsValue(const QString& strKey, const QVariant& value);
