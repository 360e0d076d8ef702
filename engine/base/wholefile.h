#pragma once
// Replacing a file as a whole, or not at all.
#include <QByteArray>
#include <QString>

// Writes `bytes` to a temporary file beside `path` and renames it over
// `path` only when every byte is on the disk: each write's count and the
// final flush of the buffered tail are checked (on a full disk the flush is
// where a small file fails). On a failure the old file stays as it was, the
// temporary file is removed, and *error (when given) says what failed.
bool replaceWholeFile(const QString& path, const QByteArray& bytes, QString* error = nullptr);
// Copies the file `source` over `dest` the same way: the old `dest` stays
// unless the whole copy is written. False, with *error, when the source
// cannot be read or the copy not written.
bool copyWholeFile(const QString& source, const QString& dest, QString* error = nullptr);
