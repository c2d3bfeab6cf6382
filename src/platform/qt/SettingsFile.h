#pragma once
// The one way the program opens its per-user settings. QSettings reads its whole file as soon as it is
// made: on a FIFO it would wait for ever, on a device or a huge file it would read without end. So a
// settings file that is not a regular file, or is larger than any settings this program writes, is
// ignored (neither read nor written) with a warning on stderr.
#include <QSettings>
#include <QString>

#include <cstdint>
#include <memory>

// Four recent files and a number take a few hundred bytes; this leaves room for hand edits.
inline constexpr std::int64_t kMaxSettingsFileBytes = std::int64_t(4) << 20;

// <config folder>/<organisation>/<application>.conf, the file QSettings' defaults name on this
// platform, with the folder from XDG_CONFIG_HOME as it is now.
QString UserSettingsFileName();

// True when the settings file is absent or a regular file (through any symlink) of at most
// kMaxSettingsFileBytes; otherwise false, with a warning on stderr the first time for that file.
bool IsUserSettingsFileUsable();

// The settings on that file only (no organisation-wide or system files), or null when it is ignored.
std::unique_ptr<QSettings> OpenUserSettings();
