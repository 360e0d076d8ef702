#include "shell/settingsfile.h"

#include "engine/appstate.h"
#include "engine/messages.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <cstring>

namespace {

QString& storedPath()
{
    static QString path;
    return path;
}

QByteArray recordBytes(const TInformRec& rec)
{
    return QByteArray(reinterpret_cast<const char*>(&rec), sizeof rec);
}

// Replaces the first record of the file, keeping what follows it.
bool writeRecord(const QString& path, const TInformRec& rec)
{
    QByteArray content;
    {
        QFile old(path);
        if (old.exists() && old.open(QIODevice::ReadOnly))
            content = old.readAll();
    }
    const QByteArray record = recordBytes(rec);
    if (content.size() < record.size())
        content = record;
    else
        content.replace(0, record.size(), record);

    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    if (out.write(content) != content.size()) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

void reportUnwritable(const QString& path)
{
    showMessage(QStringLiteral("The settings file \"%1\" cannot be written. "
                               "The program goes on with the settings it has; "
                               "changes to them will not be kept.")
                    .arg(QDir::toNativeSeparators(path)),
                MsgKind::Warning);
}

} // namespace

bool loadInformFile(const QString& appDir)
{
    AppState& s = appState();
    const QString path = QDir(appDir).filePath(QStringLiteral("Inform"));
    storedPath() = path;

    s.InformRec = defaultInformRec();
    bool ok = true;
    QFile file(path);
    if (!file.exists()) {
        if (!writeRecord(path, s.InformRec)) {
            reportUnwritable(path);
            ok = false;
        }
    } else if (!file.open(QIODevice::ReadOnly)) {
        showMessage(QStringLiteral("The settings file \"%1\" cannot be read. "
                                   "The program goes on with the default settings.")
                        .arg(QDir::toNativeSeparators(path)),
                    MsgKind::Warning);
        ok = false;
    } else {
        const QByteArray bytes = file.read(InformRecSize);
        // A file shorter than one record holds no complete settings: the
        // defaults stay in use, and the save writes a whole record.
        if (bytes.size() == InformRecSize)
            std::memcpy(&s.InformRec, bytes.constData(), InformRecSize);
    }
    s.loadFrom(s.InformRec);
    return ok;
}

bool saveInformFile()
{
    const QString path = storedPath();
    if (path.isEmpty())
        return false;
    if (!writeRecord(path, appState().InformRec)) {
        reportUnwritable(path);
        return false;
    }
    return true;
}
