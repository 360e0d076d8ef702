#include "engine/base/wholefile.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

bool replaceWholeFile(const QString& path, const QByteArray& bytes, QString* error)
{
    QSaveFile out(path);
    const auto fail = [&](const char* step) {
        if (error)
            *error = QStringLiteral("%1 could not be %2: %3")
                         .arg(QDir::toNativeSeparators(path), QLatin1String(step), out.errorString());
        // Not committed: the temporary file goes with `out`, the old file stays.
        return false;
    };
    if (!out.open(QIODevice::WriteOnly))
        return fail("opened for writing");
    if (out.write(bytes) != bytes.size())
        return fail("written completely");
    // write() may only have filled the buffer; flush() is the write that
    // reaches the disk, and commit() would rename over a short file after a
    // failed flush.
    if (!out.flush() || out.error() != QFileDevice::NoError)
        return fail("written completely");
    if (!out.commit())
        return fail("put in place of the old file");
    return true;
}

bool copyWholeFile(const QString& source, const QString& dest, QString* error)
{
    QFile in(source);
    QByteArray bytes;
    if (in.open(QIODevice::ReadOnly))
        bytes = in.readAll();
    if (!in.isOpen() || in.error() != QFileDevice::NoError) {
        if (error)
            *error = QStringLiteral("%1 could not be read: %2").arg(QDir::toNativeSeparators(source), in.errorString());
        return false;
    }
    return replaceWholeFile(dest, bytes, error);
}
