#include "platform/qt/SettingsWriter.h"

#include "platform/SafeWrite.h"
#include "platform/qt/SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

bool SaveSettingsValue(const QString& strKey, const QVariant& value)
{
    if (!IsUserSettingsFileUsable())
        return false;
    const QString path = UserSettingsFileName();
    // QSettings writes the new text into a private copy; only the safe writer touches the real file.
    const QTemporaryDir scratch;
    if (!scratch.isValid())
        return false;
    const QString copyPath = scratch.filePath("settings.conf");
    QFile original(path);
    if (QFileInfo(path).isFile() && original.open(QIODevice::ReadOnly)) {
        QFile copy(copyPath);
        if (!copy.open(QIODevice::WriteOnly) || copy.write(original.readAll()) < 0)
            return false;
    }
    {
        QSettings copy(copyPath, QSettings::IniFormat);
        copy.setValue(strKey, value);
        copy.sync();
        if (copy.status() != QSettings::NoError)
            return false;
    }
    QFile text(copyPath);
    if (!text.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = text.readAll();
    QDir().mkpath(QFileInfo(path).absolutePath());
    std::string strError;
    const bool ok = WriteFileSafely(
        path.toStdString(), [&](CFile& file) { return file.Write(bytes.constData(), std::size_t(bytes.size())); },
        strError);
    // Settings objects made afterwards read the new file, not the cached old one.
    if (const auto pSettings = OpenUserSettings())
        pSettings->sync();
    return ok;
}
