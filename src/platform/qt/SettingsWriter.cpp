#include "platform/qt/SettingsWriter.h"

#include "platform/SafeWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

bool SaveSettingsValue(const QString& strKey, const QVariant& value)
{
    const QString path = QSettings().fileName();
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
    QSettings().sync();
    return ok;
}
