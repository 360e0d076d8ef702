#include "shell/settingsfile.h"

#include "engine/base/appstate.h"
#include "engine/base/messages.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <cstring>
#include <utility>

namespace {

QString& storedPath()
{
    static QString path;
    return path;
}

// What the load found and the save must know.
struct SaveState {
    // The file was damaged and its copy is not made yet: the save makes it
    // before it writes over the file, or does not write.
    bool copyPending = false;
    // The user was told the file cannot be written: the save does not say
    // it again.
    bool unwritableReported = false;
};

SaveState& saveState()
{
    static SaveState state;
    return state;
}

QString damagedCopyPath(const QString& path)
{
    return path + QStringLiteral(".damaged");
}

// Copies the damaged file beside it (replacing an older copy).
bool keepDamagedCopy(const QString& path)
{
    const QString copy = damagedCopyPath(path);
    QFile::remove(copy);
    return QFile::copy(path, copy);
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
    if (std::exchange(saveState().unwritableReported, true))
        return;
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
    saveState() = SaveState{};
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
        file.close();
        // A file shorter than one record holds no complete settings: the
        // defaults stay in use, and the save writes a whole record. A whole
        // record may still hold values no calculation can use: each such
        // field goes back to its default.
        QString damage;
        if (bytes.size() < InformRecSize) {
            damage = QStringLiteral("it is shorter than one record (%1 of %2 bytes); every setting is at its "
                                    "default.")
                         .arg(bytes.size())
                         .arg(InformRecSize);
        } else {
            std::memcpy(&s.InformRec, bytes.constData(), InformRecSize);
            const QStringList reset = repairInformRec(s.InformRec);
            if (!reset.isEmpty())
                damage = QStringLiteral("these settings held values that no calculation can use (not a finite "
                                        "number, a zero the calculations divide by, or a switch that does not "
                                        "exist) and were reset to their defaults: %1.")
                             .arg(reset.join(QStringLiteral(", ")));
        }
        if (!damage.isEmpty()) {
            QString copy;
            if (keepDamagedCopy(path)) {
                copy = QStringLiteral("A copy of the damaged file was kept as \"%1\".")
                           .arg(QDir::toNativeSeparators(damagedCopyPath(path)));
            } else {
                saveState().copyPending = true;
                copy = QStringLiteral("A copy of the damaged file could not be made; the file is not written over "
                                      "until one can be made beside it.");
            }
            showMessage(QStringLiteral("The settings file \"%1\" is damaged: %2\n%3")
                            .arg(QDir::toNativeSeparators(path), damage, copy),
                        MsgKind::Warning);
        }
    }
    s.loadFrom(s.InformRec);
    return ok;
}

bool saveInformFile()
{
    const QString path = storedPath();
    if (path.isEmpty())
        return false;
    if (saveState().copyPending) {
        if (!keepDamagedCopy(path)) {
            reportUnwritable(path);
            return false;
        }
        saveState().copyPending = false;
    }
    if (!writeRecord(path, appState().InformRec)) {
        reportUnwritable(path);
        return false;
    }
    return true;
}
