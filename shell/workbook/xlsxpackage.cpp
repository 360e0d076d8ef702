#include "shell/workbook/xlsxpackage.h"

#include "engine/base/messages.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>

#include <QStringList>

namespace {

// Bytes unpacked at a time.
constexpr qint64 kChunkBytes = qint64(64) << 10;

QString tooManyParts()
{
    return xlsxTooLargeText(QStringLiteral("it holds more than %1 parts").arg(kXlsxMaxParts));
}

QString partTooLarge(const QString& name)
{
    return xlsxTooLargeText(QStringLiteral("its part %1 unpacks to more than %2 MB")
                                .arg(quotedText(name, QChar()), QString::number(kXlsxMaxPartBytes >> 20)));
}

}  // namespace

QString xlsxDamagedText(const QString& detail)
{
    return textOfLanguage(QStringLiteral("the workbook is damaged (%1)"), QStringLiteral("活頁簿已損壞（%1）"),
                          QStringLiteral("工作簿已损坏（%1）"), QStringLiteral("книга повреждена (%1)"))
        .arg(detail);
}

QString xlsxTooLargeText(const QString& what)
{
    return textOfLanguage(
               QStringLiteral("%1, far more than any workbook the program reads; the workbook is probably damaged"),
               QStringLiteral("%1，遠多於程式所讀的任何活頁簿；活頁簿可能已損壞"),
               QStringLiteral("%1，远多于程序所读的任何工作簿；工作簿可能已损坏"),
               QStringLiteral("%1 — намного больше любой книги, которую читает программа; книга, вероятно, "
                              "повреждена"))
        .arg(what);
}

std::optional<QList<QPair<QString, QByteArray>>> unpackXlsxPackage(const QByteArray& bytes, QString* error)
{
    auto fail = [error](const QString& why) -> std::optional<QList<QPair<QString, QByteArray>>> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (bytes.size() > kXlsxMaxPackageBytes)
        return fail(xlsxTooLargeText(QStringLiteral("it is larger than %1 MB").arg(kXlsxMaxPackageBytes >> 20)));
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdUnzip))
        return fail(xlsxDamagedText(QStringLiteral("not a zip package")));
    if (zip.getEntriesCount() > kXlsxMaxParts)
        return fail(tooManyParts());
    QList<QPair<QString, QByteArray>> entries;
    qint64 total = 0;
    int count = 0;
    QByteArray chunk(kChunkBytes, Qt::Uninitialized);
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        if (++count > kXlsxMaxParts)
            return fail(tooManyParts());
        const QString name = zip.getCurrentFileName();
        total += name.size();
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::ReadOnly))
            return fail(xlsxDamagedText(QStringLiteral("its part %1 cannot be read").arg(quotedText(name, QChar()))));
        // The size the entry's header declares only tells what to reserve:
        // the bytes are counted as they are unpacked.
        const qint64 declared = file.usize();
        if (declared > kXlsxMaxPartBytes)
            return fail(partTooLarge(name));
        QByteArray data;
        if (declared > 0)
            data.reserve(qsizetype(declared));
        for (;;) {
            const qint64 n = file.read(chunk.data(), kChunkBytes);
            if (n < 0)
                return fail(xlsxDamagedText(QStringLiteral("its part %1 is damaged").arg(quotedText(name, QChar()))));
            if (n == 0)
                break;
            data.append(chunk.constData(), qsizetype(n));
            if (data.size() > kXlsxMaxPartBytes)
                return fail(partTooLarge(name));
            if (total + data.size() > kXlsxMaxUnpackedBytes)
                return fail(xlsxTooLargeText(
                    QStringLiteral("its parts unpack to more than %1 MB in all").arg(kXlsxMaxUnpackedBytes >> 20)));
        }
        file.close();
        if (file.getZipError() != UNZ_OK)
            return fail(xlsxDamagedText(QStringLiteral("its part %1 is damaged").arg(quotedText(name, QChar()))));
        total += data.size();
        if (data.capacity() > data.size() + data.size() / 8)
            data.squeeze();
        if (!name.endsWith(u'/'))
            entries.append({name, data});
    }
    if (zip.getZipError() != UNZ_OK)
        return fail(xlsxDamagedText(QStringLiteral("damaged zip package")));
    zip.close();
    return entries;
}

std::optional<QString> resolveXlsxTarget(const QString& sourceDir, const QString& target)
{
    if (target.startsWith(u'/'))
        return resolveXlsxTarget(QString(), target.mid(1));
    QStringList parts = sourceDir.split(u'/', Qt::SkipEmptyParts);
    for (const QString& p : target.split(u'/', Qt::SkipEmptyParts)) {
        if (p == QLatin1String("..")) {
            if (parts.isEmpty())
                return std::nullopt;
            parts.removeLast();
        } else if (p != QLatin1String(".")) {
            parts << p;
        }
    }
    return parts.join(u'/');
}

XlsxXmlReader::XlsxXmlReader(const QByteArray& xml) : m_bytes(xml), m_buffer(&m_bytes)
{
    m_buffer.open(QIODevice::ReadOnly);
    m_rd.setDevice(&m_buffer);
}

QXmlStreamReader::TokenType XlsxXmlReader::next()
{
    const auto token = m_rd.readNext();
    if (token == QXmlStreamReader::StartElement) {
        if (++m_depth > kXlsxMaxXmlDepth) {
            fail(QStringLiteral("elements nested more than %1 deep").arg(kXlsxMaxXmlDepth));
            return QXmlStreamReader::Invalid;
        }
    } else if (token == QXmlStreamReader::EndElement) {
        --m_depth;
    }
    return token;
}

QString XlsxXmlReader::elementText()
{
    QString text;
    const int depth = m_depth;
    while (!m_rd.atEnd()) {
        const auto token = next();
        if (token == QXmlStreamReader::Characters || token == QXmlStreamReader::EntityReference)
            text += m_rd.text();
        else if (token == QXmlStreamReader::EndElement && m_depth < depth)
            break;
    }
    // The text grew piece by piece: a long one gives back the room it
    // reserved ahead (it may be held as long as the workbook).
    if (text.capacity() > text.size() + text.size() / 8 + 64)
        text.squeeze();
    return text;
}
