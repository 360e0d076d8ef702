#pragma once
// Replacing a file as a whole, or not at all; reading a file within a bound.
#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <memory>
#include <optional>

class QFile;
class QSaveFile;

// A file written in pieces that replaces `path` as a whole once it is
// complete, or not at all. The pieces go to a temporary file beside `path`;
// commit() checks every write's count and the final flush of the buffered
// tail (on a full disk the flush is where a small file fails) and only then
// renames the temporary file over `path`. Until then `path` stays as it was,
// and so it does when the writer is discarded or goes without a commit (the
// temporary file is removed).
//
//     WholeFileWriter out(path);
//     if (!out.open(&error)) ...;
//     out.write(line); ...
//     if (!out.commit(&error)) ...;   // path holds every line, or is unchanged
class WholeFileWriter {
public:
    explicit WholeFileWriter(const QString& path = QString());
    ~WholeFileWriter();
    WholeFileWriter(const WholeFileWriter&) = delete;
    WholeFileWriter& operator=(const WholeFileWriter&) = delete;

    // The file to replace (only while not open).
    void setFileName(const QString& path);
    QString fileName() const { return m_path; }

    // Starts the temporary file. False, with *error ("<path> could not be
    // opened for writing: <why>"), when the folder takes no new file or
    // `path` is a folder or a file that cannot be written.
    bool open(QString* error = nullptr);
    bool isOpen() const;
    // Appends the bytes; a write that fails makes commit() fail.
    void write(const QByteArray& bytes);
    // Puts the complete file in place of `path` and closes the writer. False,
    // with *error ("<path> could not be written completely: <why>", or "...
    // put in place of the old file: <why>"), when a write, the flush or the
    // rename failed; `path` then stays as it was.
    bool commit(QString* error = nullptr);
    // Drops what was written; `path` stays as it was.
    void discard();
    // The reason of the last failure (the system's words).
    QString errorString() const { return m_why; }

private:
    bool fail(const char* step, QString* error);

    QString m_path;
    std::unique_ptr<QSaveFile> m_file;
    bool m_writeFailed = false;
    QString m_why;
};

// Writes `bytes` to a temporary file beside `path` and renames it over
// `path` only when every byte is on the disk (WholeFileWriter). On a failure
// the old file stays as it was, the temporary file is removed, and *error
// (when given) says what failed.
bool replaceWholeFile(const QString& path, const QByteArray& bytes, QString* error = nullptr);
// Copies the file `source` over `dest` the same way: the old `dest` stays
// unless the whole copy is written. False, with *error, when the source
// cannot be read (also when it is no regular file, see openRegularFile) or
// the copy not written.
bool copyWholeFile(const QString& source, const QString& dest, QString* error = nullptr);

// Opens `file` on `path` for reading (`mode`: ReadOnly, maybe with Text)
// when `path` names a regular file, or a link to one, and never waits on the
// open. A named pipe, a device, a socket or a directory is refused without
// being opened (opening a pipe waits for a writer, a device may act on its
// open): false, with *error ("it is a named pipe, not a regular file", or
// the system's words when the file cannot be opened). A path swapped for
// such a file between the check and the open is refused all the same.
bool openRegularFile(QFile& file, const QString& path, QIODevice::OpenMode mode = QIODevice::ReadOnly,
                     QString* error = nullptr);
// The same open for a reader that takes a descriptor: the descriptor of the
// file `encodedPath` (QFile::encodeName) opened for reading when it is a
// regular file or a link to one, or -1 with *error as above. The caller
// closes it.
int openRegularFileDescriptor(const QByteArray& encodedPath, QString* error = nullptr);

// Reads the whole file `path` when it is a regular file (openRegularFile)
// that holds at most `maxBytes` bytes, in pieces, never holding more than
// `maxBytes` + one piece, whatever size the file claims or grows to while it
// is read. Nothing, with *error (why it cannot be opened, or that the file
// is longer than `maxBytes` bytes), when it cannot be read or is longer;
// *tooLong (when given) tells the second.
std::optional<QByteArray> readFileAtMost(const QString& path, qint64 maxBytes, QString* error = nullptr,
                                         bool* tooLong = nullptr);
