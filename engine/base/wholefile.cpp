#include "engine/base/wholefile.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

WholeFileWriter::WholeFileWriter(const QString& path) : m_path(path) {}

WholeFileWriter::~WholeFileWriter()
{
    discard();
}

void WholeFileWriter::setFileName(const QString& path)
{
    if (!isOpen())
        m_path = path;
}

bool WholeFileWriter::isOpen() const
{
    return m_file && m_file->isOpen();
}

bool WholeFileWriter::fail(const char* step, QString* error)
{
    // A write that failed on the way keeps its own reason.
    if (m_file && !m_writeFailed)
        m_why = m_file->errorString();
    if (error)
        *error =
            QStringLiteral("%1 could not be %2: %3").arg(QDir::toNativeSeparators(m_path), QLatin1String(step), m_why);
    // Not committed: the temporary file goes with the save file, the old
    // file stays.
    m_file.reset();
    return false;
}

bool WholeFileWriter::open(QString* error)
{
    discard();
    m_writeFailed = false;
    m_why.clear();
    m_file = std::make_unique<QSaveFile>(m_path);
    if (!m_file->open(QIODevice::WriteOnly))
        return fail("opened for writing", error);
    return true;
}

void WholeFileWriter::write(const QByteArray& bytes)
{
    if (!isOpen() || m_writeFailed)
        return;
    if (m_file->write(bytes) != bytes.size()) {
        m_writeFailed = true;
        m_why = m_file->errorString();
    }
}

bool WholeFileWriter::commit(QString* error)
{
    if (!isOpen()) {
        if (m_why.isEmpty())
            m_why = QStringLiteral("the file is not open");
        return fail("written completely", error);
    }
    // write() may only have filled the buffer; flush() is the write that
    // reaches the disk, and commit() would rename over a short file after a
    // failed flush.
    if (m_writeFailed || !m_file->flush() || m_file->error() != QFileDevice::NoError)
        return fail("written completely", error);
    if (!m_file->commit())
        return fail("put in place of the old file", error);
    m_file.reset();
    return true;
}

void WholeFileWriter::discard()
{
    // The save file removes its temporary file when it goes uncommitted.
    m_file.reset();
}

bool replaceWholeFile(const QString& path, const QByteArray& bytes, QString* error)
{
    WholeFileWriter out(path);
    if (!out.open(error))
        return false;
    out.write(bytes);
    return out.commit(error);
}

bool copyWholeFile(const QString& source, const QString& dest, QString* error)
{
    QFile in;
    QString why;
    QByteArray bytes;
    if (openRegularFile(in, source, QIODevice::ReadOnly, &why)) {
        bytes = in.readAll();
        if (in.error() != QFileDevice::NoError)
            why = in.errorString();
    }
    if (!why.isEmpty()) {
        if (error)
            *error = QStringLiteral("%1 could not be read: %2").arg(QDir::toNativeSeparators(source), why);
        return false;
    }
    return replaceWholeFile(dest, bytes, error);
}

namespace {

QString notRegularFileText(mode_t mode)
{
    const char* what = S_ISDIR(mode)                    ? "a directory"
                       : S_ISFIFO(mode)                 ? "a named pipe"
                       : S_ISCHR(mode) || S_ISBLK(mode) ? "a device"
                       : S_ISSOCK(mode)                 ? "a socket"
                                                        : "a special file";
    return QStringLiteral("it is %1, not a regular file").arg(QLatin1String(what));
}

}  // namespace

int openRegularFileDescriptor(const QByteArray& encodedPath, QString* error)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return -1;
    };
    // The kind of file first, so that nothing else is ever opened.
    struct stat st {};
    if (encodedPath.isEmpty() || ::stat(encodedPath.constData(), &st) != 0)
        return fail(qt_error_string(encodedPath.isEmpty() ? ENOENT : errno));
    if (!S_ISREG(st.st_mode))
        return fail(notRegularFileText(st.st_mode));
    // The path may name another file by now: the open does not wait (a pipe
    // opened so returns at once), and the kind of what was opened decides.
    const int fd = ::open(encodedPath.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return fail(qt_error_string(errno));
    struct stat opened {};
    if (::fstat(fd, &opened) != 0) {
        const int err = errno;
        ::close(fd);
        return fail(qt_error_string(err));
    }
    if (!S_ISREG(opened.st_mode)) {
        ::close(fd);
        return fail(notRegularFileText(opened.st_mode));
    }
    // Reads of a regular file never wait on other processes; the flag is
    // taken back all the same, so the file reads as one opened plainly.
    if (const int flags = ::fcntl(fd, F_GETFL); flags != -1)
        (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

bool openRegularFile(QFile& file, const QString& path, QIODevice::OpenMode mode, QString* error)
{
    if (file.isOpen())
        file.close();
    file.setFileName(path);
    const int fd = openRegularFileDescriptor(QFile::encodeName(path), error);
    if (fd < 0)
        return false;
    if (!file.open(fd, mode | QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

std::optional<QByteArray> readFileAtMost(const QString& path, qint64 maxBytes, QString* error, bool* tooLong)
{
    if (tooLong)
        *tooLong = false;
    QFile file;
    if (!openRegularFile(file, path, QIODevice::ReadOnly, error))
        return std::nullopt;
    QByteArray bytes;
    qint64 n = 0;
    // A file that says it is longer is not read at all; one that grows
    // while it is read stops being read past the bound.
    if (file.size() <= maxBytes) {
        bytes.reserve(qsizetype(file.size()));
        char piece[65536];
        while (bytes.size() <= maxBytes && (n = file.read(piece, sizeof piece)) > 0)
            bytes.append(piece, qsizetype(n));
    }
    if (n < 0) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    if (file.size() > maxBytes || bytes.size() > maxBytes) {
        if (tooLong)
            *tooLong = true;
        if (error)
            *error = QStringLiteral("the file is longer than %1 bytes").arg(maxBytes);
        return std::nullopt;
    }
    return bytes;
}
