#include "shell/settingsfile.h"

#include "engine/base/appstate.h"
#include "engine/base/messages.h"
#include "engine/base/wholefile.h"

#include <QDir>
#include <QFileInfo>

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
    // (from these bytes, as the load read them) before it writes over the
    // file, or does not write.
    bool copyPending = false;
    QByteArray damagedBytes;
    // The file could not be read: the save does not write over what it may
    // still hold.
    bool unreadable = false;
    // The user was told the file cannot be written: the save does not say
    // it again.
    bool unwritableReported = false;
};

SaveState& saveState()
{
    static SaveState state;
    return state;
}

// The settings file is one record of InformRecSize bytes; what a file holds
// after it is kept as it is. A file far longer than any settings file is not
// read (nor held in memory whole): it is taken as one that cannot be read.
constexpr qint64 kMaxSettingsFileBytes = qint64(1) << 20;

QString damagedCopyPath(const QString& path)
{
    return path + QStringLiteral(".damaged");
}

// Keeps the damaged file's bytes beside it, replacing an older copy only
// when the new copy is complete.
bool keepDamagedCopy(const QString& path, const QByteArray& bytes)
{
    return replaceWholeFile(damagedCopyPath(path), bytes);
}

QByteArray recordBytes(const TInformRec& rec)
{
    return QByteArray(reinterpret_cast<const char*>(&rec), sizeof rec);
}

// Replaces the first record of the file, keeping what follows it. The old
// file stays as it was unless the whole new content is written.
bool writeRecord(const QString& path, const TInformRec& rec, QString* error)
{
    QByteArray content;
    if (QFileInfo::exists(path)) {
        std::optional<QByteArray> old = readFileAtMost(path, kMaxSettingsFileBytes, error);
        if (!old)
            return false;
        content = std::move(*old);
    }
    const QByteArray record = recordBytes(rec);
    if (content.size() < record.size())
        content = record;
    else
        content.replace(0, record.size(), record);
    return replaceWholeFile(path, content, error);
}

void reportUnwritable(const QString& path, const QString& why)
{
    if (std::exchange(saveState().unwritableReported, true))
        return;
    showMessage(QStringLiteral("The settings file \"%1\" cannot be written (%2). "
                               "The program goes on with the settings it has; "
                               "changes to them will not be kept.")
                    .arg(QDir::toNativeSeparators(path), why),
                MsgKind::Warning);
}

}  // namespace

bool loadInformFile(const QString& appDir)
{
    AppState& s = appState();
    const QString path = QDir(appDir).filePath(QStringLiteral("Inform"));
    storedPath() = path;

    s.InformRec = defaultInformRec();
    saveState() = SaveState{};
    bool ok = true;
    QByteArray whole;
    const bool exists = QFileInfo::exists(path);
    bool read = false;
    QString unreadable;
    if (exists) {
        std::optional<QByteArray> bytes = readFileAtMost(path, kMaxSettingsFileBytes, &unreadable);
        read = bytes.has_value();
        if (read)
            whole = std::move(*bytes);
    }
    if (!exists) {
        QString why;
        if (!writeRecord(path, s.InformRec, &why)) {
            reportUnwritable(path, why);
            ok = false;
        }
    } else if (!read) {
        saveState().unreadable = true;
        saveState().unwritableReported = true;  // said here
        showMessage(QStringLiteral("The settings file \"%1\" cannot be read (%2). "
                                   "The program goes on with the default settings and does not write over it.")
                        .arg(QDir::toNativeSeparators(path), unreadable),
                    MsgKind::Warning);
        ok = false;
    } else {
        const QByteArray bytes = whole.left(InformRecSize);
        // A file shorter than one record holds no complete settings: the
        // defaults stay in use, and the save writes a whole record. A whole
        // record may still hold values no calculation can use: each such
        // field goes back to its default.
        QString damage;
        if (bytes.size() < InformRecSize) {
            damage = QStringLiteral(
                         "it is shorter than one record (%1 of %2 bytes); every setting is at its "
                         "default.")
                         .arg(bytes.size())
                         .arg(InformRecSize);
        } else {
            std::memcpy(&s.InformRec, bytes.constData(), InformRecSize);
            const QStringList reset = repairInformRec(s.InformRec);
            if (!reset.isEmpty())
                damage = QStringLiteral(
                             "these settings held values that no calculation can use (not a finite "
                             "number, a zero the calculations divide by, or a switch that does not "
                             "exist) and were reset to their defaults: %1.")
                             .arg(reset.join(QStringLiteral(", ")));
        }
        if (!damage.isEmpty()) {
            QString copy;
            if (whole.isEmpty()) {
                // Nothing to keep: an older copy of a damaged file stays.
                copy = QStringLiteral("The file is empty, so no copy of it was made.");
            } else if (keepDamagedCopy(path, whole)) {
                copy = QStringLiteral("A copy of the damaged file was kept as \"%1\".")
                           .arg(QDir::toNativeSeparators(damagedCopyPath(path)));
            } else {
                saveState().copyPending = true;
                saveState().damagedBytes = whole;
                copy = QStringLiteral(
                    "A copy of the damaged file could not be made; the file is not written over "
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
    SaveState& state = saveState();
    // A file that could not be read is not written over; the load told so.
    if (state.unreadable)
        return false;
    QString why;
    if (state.copyPending) {
        if (!keepDamagedCopy(path, state.damagedBytes)) {
            reportUnwritable(path, QStringLiteral("no copy of the damaged file could be made beside it"));
            return false;
        }
        state.copyPending = false;
        state.damagedBytes.clear();
    }
    if (!writeRecord(path, appState().InformRec, &why)) {
        reportUnwritable(path, why);
        return false;
    }
    return true;
}
