#include "engine/base/wholefile.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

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

std::optional<QByteArray> readFileAtMost(const QString& path, qint64 maxBytes, QString* error, bool* tooLong)
{
    if (tooLong)
        *tooLong = false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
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
