#include "shell/workbook/xlsxpackage.h"

#include "engine/base/messages.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>

#include <QStringConverter>
#include <QStringList>
#include <QVarLengthArray>

#include <string_view>
#include <utility>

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

// ---- The pass over a part's XML before it is parsed -----------------------
//
// It reads the part's units (bytes of UTF-8 or Latin-1 text, or UTF-16 code
// units: the markup is ASCII in all of them) once from start to end, as the
// XML parser would take them up to the parser's first error, and keeps no
// more than a count per open element that declares namespaces (at most
// kXlsxMaxXmlNamespaces of them). Where the part is not well formed the
// parser stops with its own error; all the pass must do is see every
// construct that the parser reads before that error.

QString documentTypeText()
{
    return QStringLiteral("a document type declaration (DTD), which no workbook part has");
}

QString entityText()
{
    return QStringLiteral("a reference to an entity that is not declared");
}

constexpr bool isXmlBlank(char32_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

template <typename At>
bool unitsStartWith(qsizetype n, const At& at, qsizetype from, std::string_view text)
{
    if (from < 0 || n - from < qsizetype(text.size()))
        return false;
    for (size_t k = 0; k < text.size(); ++k)
        if (at(from + qsizetype(k)) != char32_t(uchar(text[k])))
            return false;
    return true;
}

// Where the first `end` at or after `from` ends; n when there is none.
template <typename At>
qsizetype unitsPast(qsizetype n, const At& at, qsizetype from, std::string_view end)
{
    for (qsizetype i = from; i < n; ++i)
        if (unitsStartWith(n, at, i, end))
            return i + qsizetype(end.size());
    return n;
}

// The reference that starts at `from` (an '&'): where the scan goes on, or
// nothing when it names an entity other than XML's own five. Character
// references and a '&' that starts no reference are left to the parser.
template <typename At>
std::optional<qsizetype> pastReference(qsizetype n, const At& at, qsizetype from)
{
    qsizetype i = from + 1;
    if (i < n && at(i) == u'#')
        return i;
    while (i < n) {
        const char32_t c = at(i);
        if (c == u';' || c == u'&' || c == u'<' || c == u'>' || c == u'"' || c == u'\'' || isXmlBlank(c))
            break;
        ++i;
    }
    if (i == from + 1 || i == n || at(i) != u';')
        return i;
    for (const std::string_view known : {"amp", "lt", "gt", "quot", "apos"})
        if (i - from - 1 == qsizetype(known.size()) && unitsStartWith(n, at, from + 1, known))
            return i + 1;
    return std::nullopt;
}

// The markup of the units: comments, CDATA sections and processing
// instructions are passed over, and a start tag is read to the '>' that is
// outside its quoted values, counting its attributes by their '='.
template <typename At>
std::optional<QString> markupRefusal(qsizetype n, const At& at)
{
    const auto tooManyAttributes = [] {
        return QStringLiteral("a tag with more than %1 attributes").arg(kXlsxMaxTagAttributes);
    };
    const auto tooManyNamespaces = [] {
        return QStringLiteral("more than %1 namespace declarations in force").arg(kXlsxMaxXmlNamespaces);
    };
    int depth = 0;
    int namespaces = 0;
    // The open elements that declare namespaces: their depth and how many.
    QVarLengthArray<std::pair<int, int>, 16> scopes;
    qsizetype i = 0;
    while (i < n) {
        const char32_t c = at(i);
        if (c == u'&') {
            const auto past = pastReference(n, at, i);
            if (!past)
                return entityText();
            i = *past;
            continue;
        }
        if (c != u'<') {
            ++i;
            continue;
        }
        if (unitsStartWith(n, at, i, "<!--")) {
            i = unitsPast(n, at, i + 4, "-->");
        } else if (unitsStartWith(n, at, i, "<![CDATA[")) {
            i = unitsPast(n, at, i + 9, "]]>");
        } else if (unitsStartWith(n, at, i, "<!")) {
            return documentTypeText();
        } else if (unitsStartWith(n, at, i, "<?")) {
            i = unitsPast(n, at, i + 2, "?>");
        } else if (unitsStartWith(n, at, i, "</")) {
            i = unitsPast(n, at, i + 2, ">");
            if (!scopes.isEmpty() && scopes.last().first == depth) {
                namespaces -= scopes.last().second;
                scopes.removeLast();
            }
            depth = qMax(0, depth - 1);
        } else {
            // A start tag: each attribute has one '=' outside the quotes.
            int attributes = 0;
            int declared = 0;
            qsizetype name = -1;  // where the last name of the tag began
            bool inName = false;
            char32_t last = 0;  // the last unit outside the quotes
            for (++i; i < n; ++i) {
                const char32_t t = at(i);
                if (t == u'>')
                    break;
                if (t == u'"' || t == u'\'') {
                    for (++i; i < n && at(i) != t;) {
                        if (at(i) != u'&') {
                            ++i;
                            continue;
                        }
                        const auto past = pastReference(n, at, i);
                        if (!past)
                            return entityText();
                        i = *past;
                    }
                    inName = false;
                    last = t;
                    continue;
                }
                last = t;
                if (t == u'=') {
                    if (++attributes > kXlsxMaxTagAttributes)
                        return tooManyAttributes();
                    if (name >= 0 && unitsStartWith(n, at, name, "xmlns") &&
                        (at(name + 5) == u':' || at(name + 5) == u'=' || isXmlBlank(at(name + 5))) &&
                        namespaces + ++declared > kXlsxMaxXmlNamespaces)
                        return tooManyNamespaces();
                    name = -1;
                    inName = false;
                } else if (isXmlBlank(t)) {
                    inName = false;
                } else if (!inName) {
                    name = i;
                    inName = true;
                }
            }
            if (i < n && last != u'/') {
                ++depth;
                if (declared > 0) {
                    scopes.append({depth, declared});
                    namespaces += declared;
                }
            }
            ++i;
        }
    }
    return std::nullopt;
}

// Refuses an XML declaration at `from` whose encoding `accepted` does not
// take (the name in lower case without '-' and '_': "utf8"). The parser
// decodes a part again in the encoding its declaration names, so a part
// declared in another encoding than the one it is read in would show the
// parser other markup than this pass saw.
template <typename At, typename Accepted>
std::optional<QString> declarationRefusal(qsizetype n, const At& at, qsizetype from, const Accepted& accepted)
{
    if (!unitsStartWith(n, at, from, "<?xml") || from + 5 >= n || !isXmlBlank(at(from + 5)))
        return std::nullopt;
    const qsizetype end = unitsPast(n, at, from + 5, "?>");
    qsizetype i = from + 5;
    while (i < end) {
        while (i < end && isXmlBlank(at(i)))
            ++i;
        const qsizetype nameStart = i;
        while (i < end && at(i) != u'=' && !isXmlBlank(at(i)))
            ++i;
        const bool isEncoding = i - nameStart == 8 && unitsStartWith(n, at, nameStart, "encoding");
        while (i < end && isXmlBlank(at(i)))
            ++i;
        if (i >= end || at(i) != u'=')
            break;
        ++i;
        while (i < end && isXmlBlank(at(i)))
            ++i;
        if (i >= end || (at(i) != u'"' && at(i) != u'\''))
            break;
        const char32_t quote = at(i);
        QByteArray value;
        for (++i; i < end && at(i) != quote; ++i) {
            const char32_t v = at(i);
            if (v == u'-' || v == u'_')
                continue;
            // No encoding's name has more than a few dozen letters.
            value += v < 128 && value.size() < 64 ? char(v >= u'A' && v <= u'Z' ? v + 32 : v) : '?';
        }
        ++i;
        if (isEncoding && !accepted(value))
            return QStringLiteral("an XML declaration that names another encoding than UTF-8 or the part's own");
    }
    return std::nullopt;
}

template <typename At, typename Accepted>
std::optional<QString> partRefusal(qsizetype n, const At& at, qsizetype start, const Accepted& accepted)
{
    if (auto why = declarationRefusal(n, at, start, accepted))
        return why;
    return markupRefusal(n, at);
}

}  // namespace

std::optional<QString> xlsxXmlRefusal(const QByteArray& xml)
{
    const auto* b = reinterpret_cast<const uchar*>(xml.constData());
    const qsizetype n = xml.size();
    // The parser picks the encoding as this does, from the first bytes.
    const std::optional<QStringConverter::Encoding> encoding =
        n >= 4 ? QStringConverter::encodingForData(xml, u'<') : std::nullopt;
    if (!encoding || *encoding == QStringConverter::Utf8) {
        // Latin-1 shows the markup of UTF-8 in the same bytes.
        const auto at = [b](qsizetype k) { return char32_t(b[k]); };
        const qsizetype start = unitsStartWith(n, at, 0, "\xEF\xBB\xBF") ? 3 : 0;
        return partRefusal(n, at, start, [](const QByteArray& name) {
            return name == "utf8" || name == "iso88591" || name == "latin1";
        });
    }
    if (*encoding == QStringConverter::Utf16LE || *encoding == QStringConverter::Utf16BE) {
        const bool le = *encoding == QStringConverter::Utf16LE;
        const auto at = [b, le](qsizetype k) {
            return le ? char32_t(b[2 * k] | b[2 * k + 1] << 8) : char32_t(b[2 * k] << 8 | b[2 * k + 1]);
        };
        const qsizetype units = n / 2;
        const bool bom = at(0) == 0xFEFF;
        // "UTF-16" alone is read by the byte order mark.
        return partRefusal(units, at, bom ? 1 : 0, [le, bom](const QByteArray& name) {
            return name == (le ? "utf16le" : "utf16be") || (bom && name == "utf16");
        });
    }
    return QStringLiteral("XML in another encoding than UTF-8 or UTF-16");
}

std::optional<QString> xlsxXmlRefusal(QStringView xml)
{
    // The parser reads a text as UTF-8, where a lone surrogate becomes '?'.
    const auto at = [xml](qsizetype k) -> char32_t {
        const QChar c = xml[k];
        if (!c.isSurrogate())
            return c.unicode();
        const bool paired = c.isHighSurrogate() ? k + 1 < xml.size() && xml[k + 1].isLowSurrogate()
                                                : k > 0 && xml[k - 1].isHighSurrogate();
        return paired ? char32_t(QChar::ReplacementCharacter) : char32_t(u'?');
    };
    return markupRefusal(xml.size(), at);
}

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
    if (const auto why = xlsxXmlRefusal(xml)) {
        fail(*why);
        return;
    }
    m_buffer.open(QIODevice::ReadOnly);
    m_rd.setDevice(&m_buffer);
}

XlsxXmlReader::XlsxXmlReader(const QString& xml)
{
    if (const auto why = xlsxXmlRefusal(QStringView(xml))) {
        fail(*why);
        return;
    }
    m_rd.addData(xml);
}

QXmlStreamReader::TokenType XlsxXmlReader::next()
{
    const auto token = m_rd.readNext();
    // The pass before reading refuses both; should the parser still see a
    // document type, it stops at it, before anything it declares is used,
    // and an entity left unresolved (declared outside the part) would lose
    // its text.
    if (token == QXmlStreamReader::DTD) {
        fail(documentTypeText());
        return QXmlStreamReader::Invalid;
    }
    if (token == QXmlStreamReader::EntityReference) {
        fail(entityText());
        return QXmlStreamReader::Invalid;
    }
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
        if (token == QXmlStreamReader::Characters)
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
