/*
 * Finds the per-user settings file and checks its type and size with stat before a QSettings is
 * made on it. OpenUserSettings returns null when the check fails, so callers need a fallback. The
 * warnings share one set of paths, kept for the life of the process.
 */
#include "platform/qt/SettingsFile.h"

#include "platform/EscapedText.h"

#include <QCoreApplication>
#include <QFile>
#include <QSet>
#include <QStandardPaths>

#include <cstdio>
#include <mutex>
#include <string>
#include <sys/stat.h>

namespace {
void WarnOnce(const QString& strPath, const std::string& strWhy)
{
    static std::mutex mutex;
    static QSet<QString> warned;
    // The set is shared by all callers, so looking up and inserting happen under one lock.
    const std::lock_guard lock(mutex);
    if (warned.contains(strPath))
        return;
    warned.insert(strPath);
    // Control characters in the path are escaped so that they do not reach the terminal raw.
    std::fprintf(stderr, "corvala: the settings file %s %s; it is ignored\n",
                 EscapeControlCharacters(QFile::encodeName(strPath).toStdString()).c_str(), strWhy.c_str());
}
} // namespace

QString UserSettingsFileName()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + '/' +
           QCoreApplication::organizationName() + '/' + QCoreApplication::applicationName() + ".conf";
}

bool IsUserSettingsFileUsable()
{
    const QString path = UserSettingsFileName();
    struct stat st {};
    // Absent (or a dangling link): nothing to read, and the writer makes it.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return true;
    if (!S_ISREG(st.st_mode)) {
        WarnOnce(path, "is not a regular file");
        return false;
    }
    if (std::int64_t(st.st_size) > kMaxSettingsFileBytes) {
        // The shift turns bytes into MiB: 4194304 >> 20 is 4.
        WarnOnce(path, "is larger than " + std::to_string(kMaxSettingsFileBytes >> 20) + " MiB");
        return false;
    }
    return true;
}

std::unique_ptr<QSettings> OpenUserSettings()
{
    if (!IsUserSettingsFileUsable())
        return nullptr;
    return std::make_unique<QSettings>(UserSettingsFileName(), QSettings::NativeFormat);
}
