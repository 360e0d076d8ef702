/*
 * Reads and writes spreadsheet workbooks. An .xls file is parsed by a reader in a child process
 * and can only be read. An .xlsx package is unzipped, and its shared strings and worksheets are
 * parsed into one cell map per sheet. ExcelWorkbook keeps its sheets in a Data record; setCell
 * updates a sheet's cells and also records the write in its edits. Saving a loaded .xlsx rewrites
 * only the sheets that have edits, splicing the written cells into the original worksheet XML,
 * while NumberStyles adds cell formats for formatted numbers. saveAs reads the new bytes back
 * before replacing the file, then takes on what it read.
 */
#include "shell/workbook/excelworkbook.h"

#include "engine/base/messages.h"
#include "engine/base/numbers.h"
#include "engine/base/wholefile.h"
#include "shell/workbook/xlsprocess.h"
#include "shell/workbook/xlsxpackage.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSharedData>
#include <QXmlStreamReader>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <limits>
#include <tuple>

// ---------------------------------------------------------------------------
// Cells and cell names

QString ExcelCell::displayText() const
{
    // A formula cell yields an empty text: readSheetCells makes a Formula cell only when the cell
    // had no cached value, so there is nothing to show.
    switch (kind) {
    case Kind::Empty:
    case Kind::Formula: return QString();
    case Kind::Number: return format.isEmpty() ? FloatToStr(number) : FormatFloat(format, number);
    // A Boolean keeps its value in `number`; any nonzero value reads as TRUE.
    case Kind::Boolean: return number != 0.0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case Kind::Text:
    case Kind::Error: return text;
    }
    return QString();
}

bool ExcelCell::operator==(const ExcelCell& o) const
{
    // All four fields take part, so a Text and an Error cell with the same text are not equal, and
    // neither are two numbers with different formats.
    return kind == o.kind && number == o.number && text == o.text && format == o.format;
}

// Column letters form a base-26 numeral with no zero digit. For col 28, (28-1)%26 = 1 gives 'B',
// then c = 27/26 = 1 and 0%26 gives 'A', so row 12 gives "AB12". Col 26 gives "Z" alone. A col of
// 0 or less gives no letters, only the row number.
QString excelCellName(int row, int col)
{
    QString letters;
    for (int c = col; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(row);
}

// The inverse of excelCellName: ASCII letters, in any case, then ASCII digits, returned as (row,
// col). For example "ab12" gives (12, 28). Both limits are checked after each character, so the
// long long accumulators never overflow, and an out-of-range name is refused as soon as it gets
// too long.
std::optional<QPair<int, int>> parseExcelCellName(const QString& name)
{
    int i = 0;
    long long col = 0;
    while (i < name.size() && name[i].isLetter() && name[i].unicode() < 128) {
        col = col * 26 + (name[i].toUpper().unicode() - u'A' + 1);
        if (col > ExcelMaxCol)
            return std::nullopt;
        ++i;
    }
    // At least one letter and at least one digit are required: "12" fails because i stays 0, and
    // "AB" fails because i reaches the end.
    if (i == 0 || i == name.size())
        return std::nullopt;
    long long row = 0;
    for (; i < name.size(); ++i) {
        if (!name[i].isDigit() || name[i].unicode() >= 128)
            return std::nullopt;
        row = row * 10 + (name[i].unicode() - u'0');
        if (row > ExcelMaxRow)
            return std::nullopt;
    }
    // Only leading zeros can leave row at 0 here, as in "A0" or "A00"; row 0 does not exist.
    if (row < 1)
        return std::nullopt;
    return QPair<int, int>(int(row), int(col));
}

namespace {

// Column part of a cell name ("AB12" -> 28); 0 when there is none.
int columnOfName(QStringView name)
{
    // scanSheet takes a result of 0 as a bad column and reports the cells as out of order. That
    // covers an r starting with a digit and a name past ExcelMaxCol.
    int col = 0;
    for (QChar ch : name) {
        if (!ch.isLetter() || ch.unicode() >= 128)
            break;
        col = col * 26 + (ch.toUpper().unicode() - u'A' + 1);
        if (col > ExcelMaxCol)
            return 0;
    }
    return col;
}

// ---------------------------------------------------------------------------
// XML text helpers

const QString kMainNs = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
// These namespaces are written only into the parts newPackage and newWorkbookXml generate. Reading
// matches local element names and does not compare namespaces.
const QString kRelNs = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
const QString kPkgRelNs = QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships");

// The Char production of XML 1.0: tab, line feed, carriage return and everything from space
// upward, except the surrogate block and U+FFFE/U+FFFF.
bool isXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// Text as element content. Characters XML cannot carry are written in the
// workbook's own escape form _xHHHH_, and an underscore that would read as
// the start of such an escape is escaped itself.
QString escapeContent(const QString& s)
{
    // The pattern is anchored, and it is matched against the text from the current underscore
    // onward.
    static const QRegularExpression escapeLike(QStringLiteral("^_x[0-9A-Fa-f]{4}_"));
    QString out;
    out.reserve(s.size() + 16);
    for (int i = 0; i < s.size(); ++i) {
        const QChar ch = s[i];
        char32_t code = ch.unicode();
        // A well-formed surrogate pair encodes a code point from U+10000 up, which is always a
        // legal XML character, so it is copied whole.
        if (ch.isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
            out += ch;
            out += s[++i];
            continue;
        }
        if (ch.isSurrogate())
            code = 0xFFFF;  // a lone surrogate: not a character
        switch (code) {
        case u'&': out += QLatin1String("&amp;"); continue;
        case u'<': out += QLatin1String("&lt;"); continue;
        case u'>': out += QLatin1String("&gt;"); continue;
        // A carriage return is written as a character reference, because an XML parser would
        // otherwise normalise it to a line feed.
        case u'\r': out += QLatin1String("&#13;"); continue;
        default: break;
        }
        // Without this, literal text that looks like an escape would be decoded on reading. The
        // text "_x0041_" is written as "_x005F_x0041_". unescapeOoxml turns "_x005F_" back into
        // "_", and the "x0041_" left after it matches nothing, so "_x0041_" comes back unchanged.
        if (code == u'_' && escapeLike.match(QStringView(s).mid(i)).hasMatch()) {
            out += QLatin1String("_x005F_");
            continue;
        }
        if (!isXmlChar(code) && code != 0xFFFF) {
            // Four upper-case hex digits with a lower-case x: 0x1B becomes "_x001B_". toUpper also
            // raises the x, and the replace lowers it again. U+FFFE reaches this branch too, since
            // it is not an XML character.
            out += QStringLiteral("_x%1_").arg(uint(code), 4, 16, QLatin1Char('0')).toUpper().replace(u'X', u'x');
            continue;
        }
        if (code == 0xFFFF)
            continue;
        out += ch;
    }
    return out;
}

// For attribute values. Tab, line feed and carriage return become references, because
// attribute-value normalisation would otherwise turn them into spaces. Every other control
// character below space is dropped; surrogate units are copied as they are.
QString escapeAttr(const QString& s)
{
    QString out;
    out.reserve(s.size() + 8);
    for (QChar ch : s) {
        switch (ch.unicode()) {
        case u'&': out += QLatin1String("&amp;"); break;
        case u'<': out += QLatin1String("&lt;"); break;
        case u'>': out += QLatin1String("&gt;"); break;
        case u'"': out += QLatin1String("&quot;"); break;
        case u'\t': out += QLatin1String("&#9;"); break;
        case u'\n': out += QLatin1String("&#10;"); break;
        case u'\r': out += QLatin1String("&#13;"); break;
        default:
            if (ch.unicode() >= 0x20 || ch.isSurrogate())
                out += ch;
        }
    }
    return out;
}

// Undoes the _xHHHH_ escapes of a text read from a workbook.
QString unescapeOoxml(const QString& s)
{
    // Fast path: text with no "_x" has no escapes and is returned as it is.
    if (!s.contains(QLatin1String("_x")))
        return s;
    static const QRegularExpression re(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString out;
    qsizetype last = 0;
    auto it = re.globalMatch(s);
    while (it.hasNext()) {
        const auto m = it.next();
        out += QStringView(s).mid(last, m.capturedStart() - last);
        // Four hex digits are at most 0xFFFF, so each escape fits one UTF-16 unit, and toUShort
        // cannot overflow.
        out += QChar(char16_t(m.captured(1).toUShort(nullptr, 16)));
        last = m.capturedEnd();
    }
    out += QStringView(s).mid(last);
    return out;
}

// std::to_chars writes the shortest text that reads back as the same double, independent of
// locale: 0.1 gives "0.1" and 1e21 gives "1e+21". 64 bytes is more than any double needs.
QString numberForXml(double v)
{
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    return QString::fromLatin1(buf, int(res.ptr - buf));
}

// Includes the colon so callers can prepend it directly: "x:row" gives "x:", and "row" gives "".
QString prefixOf(const QString& qname)
{
    const int colon = qname.indexOf(u':');
    return colon < 0 ? QString() : qname.left(colon + 1);
}

// ---------------------------------------------------------------------------
// Package helpers

struct Sheet {
    // Cells are keyed by excelCellKey(row, col). `cells` never holds an empty cell, since setCell
    // and readSheetCells leave those out.
    QString name;
    QString part;                    // zip entry of the worksheet XML (empty when new)
    QMap<quint64, ExcelCell> cells;  // current content
    // An empty cell here records a clearing write, so the rewrite empties that cell in the
    // worksheet XML.
    QMap<quint64, ExcelCell> edits;  // writes not yet saved
};

// Finds an entry ignoring case (part names of a package are not case-sensitive).
int findEntry(const QList<QPair<QString, QByteArray>>& entries, const QString& name)
{
    // The exact pass comes first so that an exact match wins over an entry that differs only in
    // case.
    for (int i = 0; i < entries.size(); ++i)
        if (entries[i].first == name)
            return i;
    for (int i = 0; i < entries.size(); ++i)
        if (entries[i].first.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// "xl/workbook.xml" gives "xl", and a name with no slash gives "", which callers read as the
// package root.
QString dirOf(const QString& part)
{
    const int slash = part.lastIndexOf(u'/');
    return slash < 0 ? QString() : part.left(slash);
}

struct Relationship {
    QString id, type, target;
};

// The relationships of a relationship part; nothing (and why in *error)
// when its XML is bad or it holds more than kXlsxMaxRelationships.
std::optional<QList<Relationship>> readRels(const QByteArray& xml, const QString& part, QString* error)
{
    // Only elements named Relationship are collected, by local name. Their Id, Type and Target are
    // kept as written, with an absent attribute read as "".
    QList<Relationship> rels;
    XlsxXmlReader rd(xml);
    while (!rd.atEnd()) {
        if (rd.next() == QXmlStreamReader::StartElement && rd.name() == QLatin1String("Relationship")) {
            // The limit is checked before appending, so a list that is returned holds at most
            // kXlsxMaxRelationships entries.
            if (rels.size() == kXlsxMaxRelationships) {
                *error = xlsxTooLargeText(QStringLiteral("its part %1 holds more than %2 relationships")
                                              .arg(quotedText(part, QChar()), QString::number(kXlsxMaxRelationships)));
                return std::nullopt;
            }
            const auto a = rd.attributes();
            rels.append({a.value(QLatin1String("Id")).toString(), a.value(QLatin1String("Type")).toString(),
                         a.value(QLatin1String("Target")).toString()});
        }
    }
    if (rd.hasError()) {
        *error =
            xlsxDamagedText(QStringLiteral("%1: %2").arg(quotedText(part, QChar()), quotedDetail(rd.errorString())));
        return std::nullopt;
    }
    return rels;
}

// Cells and shared strings read so far, against kXlsxMaxCells.
struct CellCount {
    qint64 taken = 0;
    // True only after take has refused one. Callers use it to tell a size refusal, whose message
    // take already wrote, from damaged XML.
    bool over() const { return taken > kXlsxMaxCells; }
    // Counts one more; false (and why in *error) when that is one too many.
    bool take(QString* error)
    {
        // With a limit of N, the first N calls succeed. Call N+1 makes taken N+1 and fails, which
        // also makes over() true.
        if (++taken <= kXlsxMaxCells)
            return true;
        if (error)
            *error =
                xlsxTooLargeText(QStringLiteral("it holds more than %1 cells and shared strings").arg(kXlsxMaxCells));
        return false;
    }
};

// Concatenated <t> texts below the current element (rich-text runs), without
// phonetic runs; leaves the reader on the element's end.
QString readRichText(XlsxXmlReader& rd)
{
    // depth counts open elements from the one the reader is on (1) down to its end tag. skipDepth
    // holds the depth of an rPh or phoneticPr subtree whose <t> texts are ignored, and 0 when none
    // is open.
    QString text;
    int depth = 1;
    int skipDepth = 0;
    while (depth > 0 && !rd.atEnd()) {
        const auto tok = rd.next();
        if (tok == QXmlStreamReader::StartElement) {
            ++depth;
            if (skipDepth == 0 && (rd.name() == QLatin1String("rPh") || rd.name() == QLatin1String("phoneticPr")))
                skipDepth = depth;
            else if (skipDepth == 0 && rd.name() == QLatin1String("t")) {
                // elementText reads through the </t> end tag, so no end token follows, and the
                // depth just added for <t> is taken back here.
                text += rd.elementText();
                --depth;
            }
        } else if (tok == QXmlStreamReader::EndElement) {
            if (depth == skipDepth)
                skipDepth = 0;
            --depth;
        }
    }
    // Escapes are undone once, over the joined text of all runs.
    text = unescapeOoxml(text);
    // Runs appended one to another leave room reserved ahead.
    if (text.capacity() > text.size() + text.size() / 8 + 64)
        text.squeeze();
    return text;
}

// The list is indexed as the cells' "s" values index it: the n-th <si> is string n. Each <si>
// counts toward the shared cell limit before it is read.
std::optional<QStringList> readSharedStrings(const QByteArray& xml, CellCount& count, QString* error)
{
    QStringList strings;
    XlsxXmlReader rd(xml);
    while (!rd.atEnd()) {
        if (rd.next() == QXmlStreamReader::StartElement && rd.name() == QLatin1String("si")) {
            if (!count.take(error))
                return std::nullopt;
            strings << readRichText(rd);
        }
    }
    if (rd.hasError()) {
        *error = quotedDetail(rd.errorString());
        return std::nullopt;
    }
    return strings;
}

// Fills `cells` from one worksheet part. row and col track position so that rows and cells without
// an r attribute follow on from the previous ones. On failure *error names the cause, but cells
// already inserted stay in the map.
bool readSheetCells(const QByteArray& xml, const QStringList& shared, QMap<quint64, ExcelCell>& cells, CellCount& count,
                    QString* error)
{
    XlsxXmlReader rd(xml);
    int row = 0;
    int col = 0;
    while (!rd.atEnd()) {
        const auto tok = rd.next();
        if (tok != QXmlStreamReader::StartElement)
            continue;
        if (rd.name() == QLatin1String("row")) {
            const auto r = rd.attributes().value(QLatin1String("r"));
            // A row without r follows the previous row. col is reset, so its first cell without r
            // lands in column A.
            row = r.isEmpty() ? row + 1 : r.toInt();
            col = 0;
            if (row > ExcelMaxRow) {
                if (error)
                    *error = QStringLiteral("row %1 lies below the last row of a sheet").arg(row);
                return false;
            }
            continue;
        }
        if (rd.name() != QLatin1String("c"))
            continue;
        const auto attrs = rd.attributes();
        const auto ref = attrs.value(QLatin1String("r"));
        // An explicit reference sets both row and column; the next cells without r continue from
        // it.
        if (!ref.isEmpty()) {
            const auto rc = parseExcelCellName(ref.toString());
            if (!rc) {
                if (error)
                    *error = QStringLiteral("bad cell reference %1").arg(quotedText(ref.toString(), QChar()));
                return false;
            }
            row = rc->first;
            col = rc->second;
        } else if (++col > ExcelMaxCol) {
            // Cells after the last column would take the places of the next
            // row's.
            if (error)
                *error = QStringLiteral("row %1 runs past the last column of a sheet").arg(row);
            return false;
        }
        const QString type = attrs.value(QLatin1String("t")).toString();
        QString value;
        QString formula;
        bool hasValue = false;
        bool hasFormula = false;
        QString inlineText;
        bool hasInline = false;
        // <v> and <f> are read whole by elementText, and readRichText stops on </is>, so none of
        // them changes depth. Any other child adds a level that its end tag removes, and the loop
        // ends at the cell's own </c>.
        int depth = 1;
        while (depth > 0 && !rd.atEnd()) {
            const auto t = rd.next();
            if (t == QXmlStreamReader::StartElement) {
                if (rd.name() == QLatin1String("v")) {
                    value = rd.elementText();
                    hasValue = true;
                } else if (rd.name() == QLatin1String("f")) {
                    formula = rd.elementText();
                    hasFormula = true;
                } else if (rd.name() == QLatin1String("is")) {
                    inlineText = readRichText(rd);
                    hasInline = true;
                } else {
                    ++depth;
                }
            } else if (t == QXmlStreamReader::EndElement) {
                --depth;
            }
        }
        ExcelCell cell;
        // An inline-string cell takes its text only from <is>; any <v> it holds is ignored.
        if (type == QLatin1String("inlineStr")) {
            if (hasInline)
                cell = ExcelCell::ofText(inlineText);
        } else if (hasValue) {
            // A shared-string index that is not a number, or that lies outside the list, fails the
            // whole sheet rather than giving an empty cell.
            if (type == QLatin1String("s")) {
                bool ok = false;
                const int index = value.trimmed().toInt(&ok);
                if (!ok || index < 0 || index >= shared.size()) {
                    if (error)
                        *error = QStringLiteral("bad shared string in %1").arg(excelCellName(row, col));
                    return false;
                }
                cell = ExcelCell::ofText(shared[index]);
            } else if (type == QLatin1String("str") || type == QLatin1String("d")) {
                cell = ExcelCell::ofText(unescapeOoxml(value));
            } else if (type == QLatin1String("b")) {
                // Only a value of exactly "1", after trimming, reads as true; anything else is
                // false.
                cell = ExcelCell::ofBoolean(value.trimmed() == QLatin1String("1"));
            } else if (type == QLatin1String("e")) {
                cell = ExcelCell::ofError(value);
            } else {
                bool ok = false;
                const double v = value.trimmed().toDouble(&ok);
                if (ok)
                    cell = ExcelCell::ofNumber(v);
            }
        } else if (hasFormula) {
            cell = ExcelCell::ofFormula(formula);
        }
        // Empty cells are neither stored nor counted. Cells at row 0 or column 0 are dropped.
        if (!cell.isEmpty() && row >= 1 && col >= 1) {
            if (!count.take(error))
                return false;
            cells.insert(excelCellKey(row, col), cell);
        }
    }
    if (rd.hasError()) {
        if (error)
            *error = quotedDetail(rd.errorString());
        return false;
    }
    return true;
}

// Builds the zip in memory. The inner scope ends the QuaZip object before the bytes are returned.
std::optional<QByteArray> zipAll(const QList<QPair<QString, QByteArray>>& entries, QString* error)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    {
        QuaZip zip(&buffer);
        // Zip64 is turned off, so the package uses the plain zip format.
        zip.setZip64Enabled(false);
        if (!zip.open(QuaZip::mdCreate)) {
            if (error)
                *error = QStringLiteral("cannot create the zip package");
            return std::nullopt;
        }
        for (const auto& [name, data] : entries) {
            QuaZipFile file(&zip);
            QuaZipNewInfo info(name);
            // Every entry gets the same fixed timestamp instead of the clock, so the same entries
            // always zip to the same bytes.
            info.dateTime = QDateTime(QDate(2020, 1, 1), QTime(0, 0));
            // A short write counts as a failure, the same as a failed open.
            if (!file.open(QIODevice::WriteOnly, info) || file.write(data) != data.size()) {
                if (error)
                    *error = QStringLiteral("cannot write %1").arg(quotedText(name, QChar()));
                return std::nullopt;
            }
            file.close();
            // Errors from compressing and flushing the entry show up only once it is closed, so
            // they are checked after close().
            if (file.getZipError() != ZIP_OK) {
                if (error)
                    *error = QStringLiteral("cannot write %1").arg(quotedText(name, QChar()));
                return std::nullopt;
            }
        }
        zip.close();
        if (zip.getZipError() != ZIP_OK) {
            if (error)
                *error = QStringLiteral("cannot finish the zip package");
            return std::nullopt;
        }
    }
    return bytes;
}

// ---------------------------------------------------------------------------
// Rewriting the cells of a worksheet part

struct RawCell {
    int col = 0;
    qint64 start = 0, startTagEnd = 0, end = 0;
    QString qname;
    QXmlStreamAttributes attrs;
    QXmlStreamNamespaceDeclarations nsDecls;
    bool hasR = false;
};

struct RawRow {
    int row = 0;
    qint64 start = 0, startTagEnd = 0, end = 0;
    QString qname;
    QXmlStreamAttributes attrs;
    QXmlStreamNamespaceDeclarations nsDecls;
    bool hasR = false;
    bool selfClosing = false;
    QList<RawCell> cells;
    // Each pair is the (start, end) range of a direct child of the row that is not a cell.
    // rebuildRow writes them back after the cells.
    QList<QPair<qint64, qint64>> others;  // other children (extLst), copied as they are
};

// One <col> of <cols>: columns min through max inclusive, and the cell format new cells in them
// take ("" when the col has none).
struct ColStyle {
    int min = 0, max = 0;
    QString style;
};

// Writes namespace declarations, then `extra`, then the original attributes except those named in
// `drop`. Naming an attribute in both drop and extra replaces its value: drop {"count"} with extra
// {("count", "5")} writes count="5" in front of the remaining attributes. close chooses between
// "/>" and ">".
QString startTag(const QString& qname, const QXmlStreamAttributes& attrs, const QXmlStreamNamespaceDeclarations& ns,
                 const QStringList& drop, const QList<QPair<QString, QString>>& extra, bool close)
{
    QString s = u'<' + qname;
    for (const auto& d : ns) {
        s += d.prefix().isEmpty() ? QStringLiteral(" xmlns=\"")
                                  : QStringLiteral(" xmlns:") + d.prefix().toString() + QStringLiteral("=\"");
        s += escapeAttr(d.namespaceUri().toString()) + u'"';
    }
    for (const auto& [name, value] : extra)
        s += u' ' + name + QStringLiteral("=\"") + escapeAttr(value) + u'"';
    for (const auto& a : attrs) {
        if (drop.contains(a.qualifiedName().toString()))
            continue;
        s += u' ' + a.qualifiedName().toString() + QStringLiteral("=\"") + escapeAttr(a.value().toString()) + u'"';
    }
    s += close ? QStringLiteral("/>") : QStringLiteral(">");
    return s;
}

// A raw element, with an r attribute added when it had none (its place was
// implied by its neighbours, which may change around it).
QString rawWithRef(const QString& text, qint64 start, qint64 end, const QString& qname, bool hasR, const QString& ref)
{
    if (hasR)
        return text.mid(start, end - start);
    const qint64 nameEnd = start + 1 + qname.size();
    // The reference goes right after the element name: "<c s=\"1\">" with qname "c" and ref "B2"
    // becomes "<c r=\"B2\" s=\"1\">".
    return text.mid(start, nameEnd - start) + QStringLiteral(" r=\"") + ref + u'"' + text.mid(nameEnd, end - nameEnd);
}

// Where the tag that ends at `tagEnd` begins. The reader's offset before a
// tag is no guide: after text between elements (indentation, line breaks) it
// lies past the tag's '<', which the reader has looked at to end the text.
// No tag holds a '<' of its own (attribute values cannot).
qint64 tagStart(const QString& text, qint64 tagEnd)
{
    // For example, in "\n  <row r=\"2\">" with tagEnd just past '>', the search finds the '<' of
    // the row tag, whatever the reader's offset before the tag was.
    return text.lastIndexOf(u'<', tagEnd - 1);
}

// ---------------------------------------------------------------------------
// Number formats of written numbers

// The style sheet of a package as far as written numbers need it: its number
// formats (numFmts) and its cell formats (cellXfs). A number written with a
// format into a cell whose cell format shows numbers as General gets a cell
// format that is the same in all else; a cell format with a number format of
// its own is kept, as the spreadsheet program keeps it for a typed entry. New
// number formats and cell formats go to the ends of their lists, so every
// index the sheets use stays as it was, and the rest of the part stays byte
// for byte.
class NumberStyles {
public:
    // Reads the part; false (and nothing is ever changed) when it is not a
    // style sheet with cell formats.
    bool read(const QByteArray& xml);
    // The cell format (an index into cellXfs, "" for the default 0) for a
    // number shown in `format` in a cell of cell format `style`.
    QString styleFor(const QString& style, const QString& format);
    // xml() needs to be called only when this is true; otherwise the part stays exactly as read.
    bool changed() const { return !m_newFormats.isEmpty() || !m_newXfs.isEmpty(); }
    // The part with the new formats added.
    QByteArray xml() const;

private:
    // Where an element lies in the text.
    struct Element {
        qint64 start = -1, startTagEnd = -1, endTagStart = -1, end = -1;
        bool selfClosing = false;
        QString qname;
        QXmlStreamAttributes attrs;
        QXmlStreamNamespaceDeclarations nsDecls;
    };
    // See the definition: a built-in, existing or newly added numFmtId, or -1 when no more can be
    // added.
    int formatId(const QString& format);
    bool isGeneral(int numFmtId) const;
    static QMap<QString, QString> attributesWith(const QXmlStreamAttributes& attrs, int fmtId);
    // The text between an element's start and end tags; empty for a self-closing element.
    QStringView innerText(const Element& e) const;

    QString m_text;
    // Set when the bytes began with the UTF-8 byte order mark; xml() puts it back.
    bool m_bom = false;
    QString m_pfx;  // prefix of the style sheet's element names
    // The point just past the root's start tag, where a part without numFmts gets one inserted as
    // the first child of styleSheet.
    qint64 m_rootStartTagEnd = -1;
    Element m_numFmts;  // start < 0: the part has none
    // Counts the numFmt elements read. This can exceed m_formats.size() when an id repeats,
    // because the map keeps one code per id.
    int m_numFmtCount = 0;
    QMap<int, QString> m_formats;  // numFmtId -> format code
    Element m_cellXfs;
    // The xf children of cellXfs in document order; a cell's s value indexes this list.
    QList<Element> m_xfs;
    QList<QMap<QString, QString>> m_xfAttributes;  // of m_xfs, when first needed
    QList<QPair<int, QString>> m_newFormats;
    // Text of each new xf. Their indices continue from m_xfs.size(), in order.
    QStringList m_newXfs;
    QMap<QPair<int, int>, int> m_made;  // (cell format, numFmtId) -> the cell format made for them
};

// Limits of a workbook: cell formats, and number formats of its own.
constexpr int kMaxCellFormats = 64000;
constexpr int kMaxNumberFormats = 200;
// The first numFmtId of a workbook's own number formats.
constexpr int kFirstCustomFormat = 164;

// Offsets are taken in m_text, the QString the reader runs on, so they can be used directly to
// splice m_text. Only the first numFmts and the first cellXfs directly under the root are
// recorded. The stack holds local names, so the checks hold whatever prefix the part uses.
bool NumberStyles::read(const QByteArray& xml)
{
    // A byte order mark is put back as it was (the conversion drops it).
    const QByteArray bom("\xEF\xBB\xBF");
    m_bom = xml.startsWith(bom);
    m_text = QString::fromUtf8(m_bom ? xml.mid(bom.size()) : xml);
    XlsxXmlReader rd(m_text);
    QStringList stack;
    // A start tag is self-closing when its text ends in "/>", which is checked on the two
    // characters just before the reader's offset.
    auto element = [&](qint64 start, qint64 pos) {
        Element e;
        e.start = start;
        e.startTagEnd = pos;
        e.selfClosing = m_text.mid(pos - 2, 2) == QLatin1String("/>");
        e.qname = rd.qualifiedName().toString();
        e.attrs = rd.attributes();
        e.nsDecls = rd.namespaceDeclarations();
        return e;
    };
    while (!rd.atEnd()) {
        const auto tok = rd.next();
        const qint64 pos = rd.characterOffset();
        const qint64 start = tagStart(m_text, pos);
        if (tok == QXmlStreamReader::StartElement) {
            const QString parent = stack.isEmpty() ? QString() : stack.last();
            const QString name = rd.name().toString();
            stack << name;
            // The root must be named styleSheet (by local name); any other root makes the whole
            // part unusable, and nothing is changed.
            if (stack.size() == 1) {
                if (name != QLatin1String("styleSheet"))
                    return false;
                m_pfx = prefixOf(rd.qualifiedName().toString());
                m_rootStartTagEnd = pos;
            } else if (stack.size() == 2 && name == QLatin1String("numFmts") && m_numFmts.start < 0) {
                m_numFmts = element(start, pos);
            } else if (stack.size() == 2 && name == QLatin1String("cellXfs") && m_cellXfs.start < 0) {
                m_cellXfs = element(start, pos);
            } else if (stack.size() == 3 && parent == QLatin1String("numFmts") && name == QLatin1String("numFmt")) {
                const auto a = rd.attributes();
                m_formats.insert(a.value(QLatin1String("numFmtId")).toInt(),
                                 a.value(QLatin1String("formatCode")).toString());
                ++m_numFmtCount;
            } else if (stack.size() == 3 && parent == QLatin1String("cellXfs") && name == QLatin1String("xf")) {
                m_xfs.append(element(start, pos));
            }
        } else if (tok == QXmlStreamReader::EndElement) {
            // The reader reports a self-closing element's end at the same offset as its start tag,
            // so such an element gets endTagStart == end == startTagEnd, and its inner text is
            // empty.
            const QString name = stack.isEmpty() ? QString() : stack.takeLast();
            Element* e = nullptr;
            if (stack.size() == 1 && name == QLatin1String("numFmts"))
                e = &m_numFmts;
            else if (stack.size() == 1 && name == QLatin1String("cellXfs"))
                e = &m_cellXfs;
            else if (stack.size() == 2 && stack.last() == QLatin1String("cellXfs") && name == QLatin1String("xf") &&
                     !m_xfs.isEmpty() && m_xfs.last().end < 0)
                e = &m_xfs.last();
            // Only the first end seen for an element is recorded.
            if (e && e->end < 0) {
                e->endTagStart = e->selfClosing ? pos : start;
                e->end = pos;
            }
        }
    }
    // Success needs well-formed XML, a styleSheet root and a closed cellXfs. numFmts is optional:
    // formatId and xml() handle a part without one.
    return !rd.hasError() && m_rootStartTagEnd >= 0 && m_cellXfs.end >= 0;
}

// An id defined in numFmts counts as General only when its code is "General" in any case. An id
// not defined there counts only when it is 0. So an xf with numFmtId 14 and no numFmt of that id
// is not General, and its style is kept.
bool NumberStyles::isGeneral(int numFmtId) const
{
    if (m_formats.contains(numFmtId))
        return m_formats.value(numFmtId).compare(QLatin1String("General"), Qt::CaseInsensitive) == 0;
    return numFmtId == 0;
}

// The numFmtId of a format code: a built-in one, one of the workbook's own,
// or a new one (-1 when the workbook holds as many as it can).
int NumberStyles::formatId(const QString& format)
{
    // Three codes map to their built-in ids. A built-in id is used only when the workbook does not
    // define that id with a different code.
    static const QMap<QString, int> builtIn{
        {QStringLiteral("0"), 1}, {QStringLiteral("0.00"), 2}, {QStringLiteral("0.00E+00"), 11}};
    const auto b = builtIn.constFind(format);
    if (b != builtIn.cend() && (!m_formats.contains(*b) || m_formats.value(*b) == format))
        return *b;
    // Only the workbook's own range, from kFirstCustomFormat up, is searched, so a redefined low
    // id is never reused for another code.
    for (auto it = m_formats.cbegin(); it != m_formats.cend(); ++it)
        if (it.value() == format && it.key() >= kFirstCustomFormat)
            return it.key();
    for (const auto& [id, code] : m_newFormats)
        if (code == format)
            return id;
    // The limit covers existing and new formats together.
    if (m_numFmtCount + int(m_newFormats.size()) >= kMaxNumberFormats)
        return -1;
    // A new id follows the highest id in use. Existing 164 and 170 give 171, and with no custom
    // formats the new id is 164. Ids below 164 in m_formats never lower it below
    // kFirstCustomFormat.
    qint64 id = kFirstCustomFormat;
    if (!m_formats.isEmpty())
        id = qMax(id, qint64(m_formats.lastKey()) + 1);
    if (!m_newFormats.isEmpty())
        id = qMax(id, qint64(m_newFormats.last().first) + 1);
    if (id > std::numeric_limits<int>::max())
        return -1;
    m_newFormats.append({int(id), format});
    return int(id);
}

// `style` is a cell's s value, with "" meaning 0. It comes back unchanged when it is not a valid
// index, when its cell format already shows a number format other than General, or when no format
// id or cell format can be added. m_made caches each (cell format, numFmtId) decision, so repeated
// writes share one result.
QString NumberStyles::styleFor(const QString& style, const QString& format)
{
    bool ok = true;
    const int base = style.isEmpty() ? 0 : style.toInt(&ok);
    if (!ok || base < 0 || base >= m_xfs.size())
        return style;
    const Element& xf = m_xfs[base];
    if (!isGeneral(xf.attrs.value(QLatin1String("numFmtId")).toInt()))
        return style;
    const int fmtId = formatId(format);
    if (fmtId < 0)
        return style;
    const auto made = m_made.constFind({base, fmtId});
    if (made != m_made.cend())
        return QString::number(*made);
    // A cell format of the part that is already the one wanted (made when
    // the workbook was saved before) serves again.
    if (m_xfAttributes.isEmpty())
        for (const Element& e : m_xfs)
            m_xfAttributes.append(attributesWith(e.attrs, -1));
    // For example, with style "3" whose xf has fontId="2" and numFmtId="0", and format "0.00"
    // (built-in id 2), the wanted attributes are those of xf 3 with numFmtId="2" and
    // applyNumberFormat="1". Any xf with exactly those attributes and the same inner text, such as
    // one added by an earlier save, is reused.
    const QMap<QString, QString> wanted = attributesWith(xf.attrs, fmtId);
    const QStringView inner = innerText(xf);
    for (int i = 0; i < m_xfs.size(); ++i) {
        if (m_xfAttributes[i] == wanted && innerText(m_xfs[i]) == inner) {
            m_made.insert({base, fmtId}, i);
            return QString::number(i);
        }
    }
    if (m_xfs.size() + m_newXfs.size() >= kMaxCellFormats)
        return style;
    // The copy keeps every other attribute and namespace declaration of the base xf. Its inner
    // text (alignment and the like) follows when the base has an end tag.
    QString x =
        startTag(xf.qname, xf.attrs, xf.nsDecls, {QStringLiteral("numFmtId"), QStringLiteral("applyNumberFormat")},
                 {{QStringLiteral("numFmtId"), QString::number(fmtId)},
                  {QStringLiteral("applyNumberFormat"), QStringLiteral("1")}},
                 xf.selfClosing);
    if (!xf.selfClosing)
        x += inner.toString() + QStringLiteral("</") + xf.qname + u'>';
    // The index the new xf will have once it is appended after the part's own cell formats and the
    // earlier new ones.
    const int index = int(m_xfs.size() + m_newXfs.size());
    m_newXfs << x;
    m_made.insert({base, fmtId}, index);
    return QString::number(index);
}

// The attributes of a cell format by name; with numFmtId (and the flag that
// applies it) set when fmtId is not negative.
QMap<QString, QString> NumberStyles::attributesWith(const QXmlStreamAttributes& attrs, int fmtId)
{
    // Keyed by qualified name, so two cell formats compare equal when every attribute has the same
    // value, whatever the order in the tag.
    QMap<QString, QString> m;
    for (const auto& a : attrs)
        m.insert(a.qualifiedName().toString(), a.value().toString());
    if (fmtId >= 0) {
        m.insert(QStringLiteral("numFmtId"), QString::number(fmtId));
        m.insert(QStringLiteral("applyNumberFormat"), QStringLiteral("1"));
    }
    return m;
}

QStringView NumberStyles::innerText(const Element& e) const
{
    // endTagStart points at the '<' of the end tag, so the slice is exactly the content between
    // the tags.
    return e.selfClosing ? QStringView() : QStringView(m_text).mid(e.startTagEnd, e.endTagStart - e.startTagEnd);
}

QByteArray NumberStyles::xml() const
{
    // The changes, each a stretch of the text replaced, in the text's order.
    QList<std::tuple<qint64, qint64, QString>> edits;
    if (!m_newFormats.isEmpty()) {
        QString formats;
        for (const auto& [id, code] : m_newFormats)
            formats += u'<' + m_pfx + QStringLiteral("numFmt numFmtId=\"") + QString::number(id) +
                       QStringLiteral("\" formatCode=\"") + escapeAttr(code) + QStringLiteral("\"/>");
        const QString count = QString::number(m_numFmtCount + m_newFormats.size());
        // With no numFmts element, one is inserted as the first child of the root, with a count of
        // just the new formats.
        if (m_numFmts.start < 0) {
            const QString q = m_pfx + QStringLiteral("numFmts");
            edits.append({m_rootStartTagEnd, m_rootStartTagEnd,
                          u'<' + q + QStringLiteral(" count=\"") + count + QStringLiteral("\">") + formats +
                              QStringLiteral("</") + q + u'>'});
        } else {
            const QString open = startTag(m_numFmts.qname, m_numFmts.attrs, m_numFmts.nsDecls,
                                          {QStringLiteral("count")}, {{QStringLiteral("count"), count}}, false);
            // A self-closing numFmts (no formats yet) is replaced whole by an open tag, the new
            // formats and a close tag.
            if (m_numFmts.selfClosing) {
                edits.append(
                    {m_numFmts.start, m_numFmts.end, open + formats + QStringLiteral("</") + m_numFmts.qname + u'>'});
            } else {
                // Otherwise the start tag is rewritten with the new count, and the new formats go
                // in just before the end tag, after the existing ones.
                edits.append({m_numFmts.start, m_numFmts.startTagEnd, open});
                edits.append({m_numFmts.endTagStart, m_numFmts.endTagStart, formats});
            }
        }
    }
    if (!m_newXfs.isEmpty()) {
        // cellXfs holds the cell format every new one copies: it has an end tag.
        const QString count = QString::number(m_xfs.size() + m_newXfs.size());
        edits.append({m_cellXfs.start, m_cellXfs.startTagEnd,
                      startTag(m_cellXfs.qname, m_cellXfs.attrs, m_cellXfs.nsDecls, {QStringLiteral("count")},
                               {{QStringLiteral("count"), count}}, false)});
        edits.append({m_cellXfs.endTagStart, m_cellXfs.endTagStart, m_newXfs.join(QString())});
    }
    // Sorting by start puts the edits in text order for the copy loop. A stable sort keeps edits
    // with the same start in the order they were added.
    std::stable_sort(edits.begin(), edits.end(),
                     [](const auto& a, const auto& b) { return std::get<0>(a) < std::get<0>(b); });
    QString out;
    qint64 at = 0;
    // Copies the text between edits, then each replacement, then skips the replaced stretch.
    for (const auto& [from, to, with] : edits) {
        out += QStringView(m_text).mid(at, from - at);
        out += with;
        at = to;
    }
    out += QStringView(m_text).mid(at);
    QByteArray bytes = out.toUtf8();
    if (m_bom)
        bytes.prepend("\xEF\xBB\xBF");
    return bytes;
}

// The style sheet part of a package, as its content types name it ("" when
// there is none).
QString stylesPartOf(const QList<QPair<QString, QByteArray>>& entries)
{
    const int types = findEntry(entries, QStringLiteral("[Content_Types].xml"));
    if (types < 0)
        return QString();
    XlsxXmlReader rd(entries[types].second);
    while (!rd.atEnd()) {
        if (rd.next() != QXmlStreamReader::StartElement || rd.name() != QLatin1String("Override"))
            continue;
        const auto a = rd.attributes();
        if (a.value(QLatin1String("ContentType")) ==
            QLatin1String("application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml")) {
            const QString part = a.value(QLatin1String("PartName")).toString();
            return part.startsWith(u'/') ? part.mid(1) : part;
        }
    }
    return QString();
}

// The parts that only a save reads (the content types and the style sheet)
// refused as the parts read at once are, so that a workbook the save would
// refuse is refused when it is read (an export's template before anything
// is filled): why, naming the part, or nothing.
std::optional<QString> partSavingRefuses(const QList<QPair<QString, QByteArray>>& entries)
{
    const int types = findEntry(entries, QStringLiteral("[Content_Types].xml"));
    const QString styles = types < 0 ? QString() : stylesPartOf(entries);
    // The content types part and the style sheet are each checked with xlsxXmlRefusal; an index of
    // -1 (a part that is absent) is skipped.
    for (const int index : {types, styles.isEmpty() ? -1 : findEntry(entries, styles)})
        if (index >= 0)
            if (const auto why = xlsxXmlRefusal(entries[index].second))
                return QStringLiteral("%1: %2").arg(quotedText(entries[index].first, QChar()), *why);
    return std::nullopt;
}

// A written cell. `style` is the cell format a new cell takes (from its row
// or column); a number with a format gets the cell format that shows it so
// (styles, when the package has a style sheet).
QString cellXml(const QString& qname, const QString& pfx, const QXmlStreamAttributes& attrs,
                const QXmlStreamNamespaceDeclarations& ns, const QString& ref, const QString& style, const ExcelCell& v,
                NumberStyles* styles)
{
    QString numberStyle;
    if (v.kind == ExcelCell::Kind::Number && !v.format.isEmpty() && styles) {
        // The cell format the number would otherwise show in: the cell's own s when it has one,
        // else the style it inherits.
        const QString own = attrs.hasAttribute(QLatin1String("s")) ? attrs.value(QLatin1String("s")).toString() : style;
        const QString shown = styles->styleFor(own, v.format);
        // A replacement style is used only when styleFor chose a different index; when it returns
        // `own`, the existing s or inherited style stays.
        if (shown != own)
            numberStyle = shown;
    }
    QList<QPair<QString, QString>> extra;
    QXmlStreamAttributes kept;
    bool hasStyle = false;
    for (const auto& a : attrs) {
        const QString n = a.qualifiedName().toString();
        if (n == QLatin1String("r") || n == QLatin1String("t") || n == QLatin1String("cm") ||
            n == QLatin1String("vm") || n == QLatin1String("ph"))
            continue;
        // The old s is dropped only when a number format replaces it; otherwise it is kept and
        // stops the inherited style from being added.
        if (n == QLatin1String("s")) {
            if (!numberStyle.isEmpty())
                continue;
            hasStyle = true;
        }
        kept.append(a);
    }
    extra.append({QStringLiteral("r"), ref});
    if (!numberStyle.isEmpty())
        extra.append({QStringLiteral("s"), numberStyle});
    else if (!hasStyle && !style.isEmpty())
        extra.append({QStringLiteral("s"), style});
    switch (v.kind) {
    // An empty write keeps the cell element with its remaining attributes, style included, but
    // with no value.
    case ExcelCell::Kind::Empty: return startTag(qname, kept, ns, {}, extra, true);
    case ExcelCell::Kind::Text:
        // Text is always written as an inline string with xml:space="preserve" so that leading and
        // trailing spaces survive. The shared string table is never touched.
        extra.append({QStringLiteral("t"), QStringLiteral("inlineStr")});
        return startTag(qname, kept, ns, {}, extra, false) + u'<' + pfx + QStringLiteral("is><") + pfx +
               QStringLiteral("t xml:space=\"preserve\">") + escapeContent(v.text) + QStringLiteral("</") + pfx +
               QStringLiteral("t></") + pfx + QStringLiteral("is></") + qname + u'>';
    case ExcelCell::Kind::Number:
        return startTag(qname, kept, ns, {}, extra, false) + u'<' + pfx + QStringLiteral("v>") +
               numberForXml(v.number) + QStringLiteral("</") + pfx + QStringLiteral("v></") + qname + u'>';
    // A formula is written with no cached value, as readSheetCells would read it back.
    case ExcelCell::Kind::Formula:
        return startTag(qname, kept, ns, {}, extra, false) + u'<' + pfx + QStringLiteral("f>") + escapeContent(v.text) +
               QStringLiteral("</") + pfx + QStringLiteral("f></") + qname + u'>';
    case ExcelCell::Kind::Boolean:
        extra.append({QStringLiteral("t"), QStringLiteral("b")});
        return startTag(qname, kept, ns, {}, extra, false) + u'<' + pfx + QStringLiteral("v>") +
               (v.number != 0.0 ? QStringLiteral("1") : QStringLiteral("0")) + QStringLiteral("</") + pfx +
               QStringLiteral("v></") + qname + u'>';
    case ExcelCell::Kind::Error:
        extra.append({QStringLiteral("t"), QStringLiteral("e")});
        return startTag(qname, kept, ns, {}, extra, false) + u'<' + pfx + QStringLiteral("v>") + escapeContent(v.text) +
               QStringLiteral("</") + pfx + QStringLiteral("v></") + qname + u'>';
    }
    return QString();
}

// Where the parts of a worksheet lie in its text: the dimension, the
// sheetData element with its rows and cells, and the column styles.
struct SheetScan {
    // Offsets of the first <dimension> directly under the root; -1 when there is none.
    qint64 dimStart = -1, dimEnd = -1;
    // Offsets of sheetData, set the same way as RawRow's: start at its '<', start-tag end, end-tag
    // start and end. For a self-closing sheetData, sdEndTagStart equals sdEnd.
    qint64 sdStart = -1, sdStartTagEnd = -1, sdEndTagStart = -1, sdEnd = -1;
    bool sdSelfClosing = false;
    QString sdQname;
    QList<RawRow> rows;
    QList<ColStyle> colStyles;
};

// Reads the worksheet text once, noting where each part lies; rows or cells
// out of order, bad XML or no sheetData are errors.
bool scanSheet(const QString& text, SheetScan& scan, QString* error)
{
    XlsxXmlReader rd(text);
    QStringList stack;
    QList<RawRow>& rows = scan.rows;
    qint64 otherStart = -1;
    int otherDepth = 0;
    while (!rd.atEnd()) {
        const auto tok = rd.next();
        const qint64 pos = rd.characterOffset();
        const qint64 start = tagStart(text, pos);
        if (tok == QXmlStreamReader::StartElement) {
            const QString parent = stack.isEmpty() ? QString() : stack.last();
            const QString name = rd.name().toString();
            stack << name;
            // Checked on the raw text: the reader does not tell a self-closing tag apart.
            const bool selfClosing = text.mid(pos - 2, 2) == QLatin1String("/>");
            if (name == QLatin1String("col") && parent == QLatin1String("cols")) {
                const auto a = rd.attributes();
                scan.colStyles.append({a.value(QLatin1String("min")).toInt(), a.value(QLatin1String("max")).toInt(),
                                       a.value(QLatin1String("style")).toString()});
            } else if (name == QLatin1String("dimension") && parent == QLatin1String("worksheet")) {
                scan.dimStart = start;
            } else if (name == QLatin1String("sheetData") && parent == QLatin1String("worksheet")) {
                scan.sdStart = start;
                scan.sdStartTagEnd = pos;
                scan.sdSelfClosing = selfClosing;
                scan.sdQname = rd.qualifiedName().toString();
            } else if (name == QLatin1String("row") && parent == QLatin1String("sheetData")) {
                RawRow r;
                r.start = start;
                r.startTagEnd = pos;
                r.qname = rd.qualifiedName().toString();
                r.attrs = rd.attributes();
                r.nsDecls = rd.namespaceDeclarations();
                r.selfClosing = selfClosing;
                const auto ref = r.attrs.value(QLatin1String("r"));
                r.hasR = !ref.isEmpty();
                // Rows r="3" then a row without r give 3 and 4; a row with no r at the start is
                // row 1.
                r.row = r.hasR ? ref.toInt() : (rows.isEmpty() ? 1 : rows.last().row + 1);
                if (r.row < 1 || r.row > ExcelMaxRow || (!rows.isEmpty() && r.row <= rows.last().row)) {
                    if (error)
                        *error = QStringLiteral("rows out of order in the worksheet");
                    return false;
                }
                rows.append(r);
            } else if (name == QLatin1String("c") && parent == QLatin1String("row") && !rows.isEmpty() &&
                       stack.size() >= 3 && stack[stack.size() - 3] == QLatin1String("sheetData")) {
                RawRow& r = rows.last();
                RawCell c;
                c.start = start;
                c.startTagEnd = pos;
                c.qname = rd.qualifiedName().toString();
                c.attrs = rd.attributes();
                c.nsDecls = rd.namespaceDeclarations();
                const auto ref = c.attrs.value(QLatin1String("r"));
                c.hasR = !ref.isEmpty();
                // columnOfName yields 0 for a reference that does not start with a letter or that
                // runs past the last column. The c.col < 1 test below refuses it.
                c.col = c.hasR ? columnOfName(ref) : (r.cells.isEmpty() ? 1 : r.cells.last().col + 1);
                if (c.col < 1 || (!r.cells.isEmpty() && c.col <= r.cells.last().col)) {
                    if (error)
                        *error = QStringLiteral("cells out of order in row %1").arg(r.row);
                    return false;
                }
                r.cells.append(c);
            } else if (parent == QLatin1String("row") && !rows.isEmpty() && otherDepth == 0) {
                otherStart = start;
                otherDepth = stack.size();
            }
        } else if (tok == QXmlStreamReader::EndElement) {
            const QString name = stack.isEmpty() ? QString() : stack.takeLast();
            const QString parent = stack.isEmpty() ? QString() : stack.last();
            // After the pop the stack is one level shorter, so a match here is the end of the
            // tracked child itself.
            if (otherDepth != 0 && int(stack.size()) + 1 == otherDepth) {
                rows.last().others.append({otherStart, pos});
                otherDepth = 0;
            } else if (name == QLatin1String("c") && parent == QLatin1String("row") && !rows.isEmpty() &&
                       !rows.last().cells.isEmpty() && rows.last().cells.last().end == 0) {
                rows.last().cells.last().end = pos;
            } else if (name == QLatin1String("row") && parent == QLatin1String("sheetData")) {
                rows.last().end = pos;
            } else if (name == QLatin1String("sheetData") && parent == QLatin1String("worksheet")) {
                // For a self-closing sheetData, the end-tag start is its end, so the inner range
                // is empty.
                scan.sdEndTagStart = scan.sdSelfClosing ? pos : start;
                scan.sdEnd = pos;
            } else if (name == QLatin1String("dimension") && parent == QLatin1String("worksheet")) {
                scan.dimEnd = pos;
            }
        }
    }
    if (rd.hasError()) {
        if (error)
            *error = QStringLiteral("worksheet XML: %1").arg(quotedDetail(rd.errorString()));
        return false;
    }
    if (scan.sdStart < 0 || scan.sdEnd < 0) {
        if (error)
            *error = QStringLiteral("worksheet without sheetData");
        return false;
    }
    return true;
}

// The style a new cell takes from its column, if a column range has one.
QString columnStyle(const QList<ColStyle>& colStyles, int col)
{
    for (const auto& cs : colStyles)
        if (col >= cs.min && col <= cs.max)
            return cs.style;
    return QString();
}

// The style a new cell takes from its row (only a row with a custom format).
QString rowStyle(const RawRow& r)
{
    const auto custom = r.attrs.value(QLatin1String("customFormat"));
    if (custom == QLatin1String("1") || custom == QLatin1String("true"))
        return r.attrs.value(QLatin1String("s")).toString();
    return QString();
}

using RowEdits = QList<QPair<int, ExcelCell>>;

// The writes grouped by row, each row's in column order; cells outside the
// sheet are left out.
QMap<int, RowEdits> editsByRow(const QMap<quint64, ExcelCell>& edits)
{
    QMap<int, RowEdits> editRows;
    for (auto it = edits.cbegin(); it != edits.cend(); ++it) {
        const int row = int(it.key() / 65536u);
        const int col = int(it.key() % 65536u);
        if (row >= 1 && row <= ExcelMaxRow && col >= 1 && col <= ExcelMaxCol)
            editRows[row].append({col, it.value()});
    }
    return editRows;
}

// The cells the rewritten sheet holds, for its dimension.
struct UsedRange {
    int minRow = 0, maxRow = 0, minCol = 0, maxCol = 0;
    void include(int r, int c)
    {
        if (minRow == 0 || r < minRow)
            minRow = r;
        if (r > maxRow)
            maxRow = r;
        if (minCol == 0 || c < minCol)
            minCol = c;
        if (c > maxCol)
            maxCol = c;
    }
    QString ref() const
    {
        // An empty sheet gives "A1", a single cell gives e.g. "B2", and otherwise the range runs
        // from the top-left to the bottom-right corner, e.g. "B2:D7".
        return minRow == 0 ? QStringLiteral("A1")
               : (minRow == maxRow && minCol == maxCol)
                   ? excelCellName(minRow, minCol)
                   : excelCellName(minRow, minCol) + u':' + excelCellName(maxRow, maxCol);
    }
};

// One row with its writes merged in by column: a written cell replaces the
// raw one in its place (an empty write on a new cell adds nothing); the raw
// cells between keep their text. raw is null for a row the sheet lacks.
QString rebuildRow(const QString& text, const SheetScan& scan, const QString& pfx, const RawRow* raw, int rowNo,
                   const RowEdits& rowEdits, UsedRange& used, NumberStyles* styles)
{
    // Writes an existing row with r set to rowNo and spans dropped, since its cells may change. A
    // new row is a bare element with only r, using the sheetData prefix.
    QString out;
    const QString rowQ = raw ? raw->qname : pfx + QStringLiteral("row");
    const QString cellQ = pfx + QStringLiteral("c");
    const QString rStyle = raw ? rowStyle(*raw) : QString();
    if (raw)
        out += startTag(rowQ, raw->attrs, raw->nsDecls, {QStringLiteral("r"), QStringLiteral("spans")},
                        {{QStringLiteral("r"), QString::number(rowNo)}}, false);
    else
        out += u'<' + rowQ + QStringLiteral(" r=\"") + QString::number(rowNo) + QStringLiteral("\">");
    const QList<RawCell> noCells;
    const QList<RawCell>& cells = raw ? raw->cells : noCells;
    // A merge of two column-ordered lists: ci walks the raw cells and ei walks the writes.
    int ci = 0, ei = 0;
    while (ci < cells.size() || ei < rowEdits.size()) {
        // An edit is taken when no raw cells are left or when its column is at or before the next
        // raw cell's; an equal column means it replaces that cell.
        const bool takeEdit = ci >= cells.size() || (ei < rowEdits.size() && rowEdits[ei].first <= cells[ci].col);
        if (takeEdit) {
            const auto& [col, value] = rowEdits[ei];
            const QString ref = excelCellName(rowNo, col);
            if (ci < cells.size() && cells[ci].col == col) {
                const RawCell& c = cells[ci];
                // An existing cell passes no inherited style, because it keeps its own s, or has
                // none.
                out += cellXml(c.qname, prefixOf(c.qname), c.attrs, c.nsDecls, ref, QString(), value, styles);
                used.include(rowNo, col);
                ++ci;
            } else if (!value.isEmpty()) {
                // The row's custom format wins over the column's style.
                const QString style = !rStyle.isEmpty() ? rStyle : columnStyle(scan.colStyles, col);
                out += cellXml(cellQ, pfx, {}, {}, ref, style, value, styles);
                used.include(rowNo, col);
            }
            ++ei;
        } else {
            const RawCell& c = cells[ci];
            // A raw cell is copied as is, with r added if it had none, because a new cell before
            // it could otherwise shift its implied position.
            out += rawWithRef(text, c.start, c.end, c.qname, c.hasR, excelCellName(rowNo, c.col));
            used.include(rowNo, c.col);
            ++ci;
        }
    }
    // Non-cell children of the row (extLst and the like) are written after all cells.
    if (raw)
        for (const auto& [s, e] : raw->others)
            out += text.mid(s, e - s);
    out += QStringLiteral("</") + rowQ + u'>';
    return out;
}

// The new content of sheetData: the sheet's rows in order with the written
// rows rebuilt and new rows (with something written) put in their places.
QString mergeRows(const QString& text, const SheetScan& scan, const QString& pfx, const QMap<int, RowEdits>& editRows,
                  UsedRange& used, NumberStyles* styles)
{
    const QList<RawRow>& rows = scan.rows;
    QString body;
    int ri = 0;
    auto ei = editRows.cbegin();
    while (ri < rows.size() || ei != editRows.cend()) {
        // A row with no writes is copied as it stands, with r added if it had none.
        if (ei == editRows.cend() || (ri < rows.size() && rows[ri].row < ei.key())) {
            const RawRow& r = rows[ri];
            body += rawWithRef(text, r.start, r.end, r.qname, r.hasR, QString::number(r.row));
            for (const auto& c : r.cells)
                used.include(r.row, c.col);
            ++ri;
        } else if (ri < rows.size() && rows[ri].row == ei.key()) {
            body += rebuildRow(text, scan, pfx, &rows[ri], ei.key(), ei.value(), used, styles);
            ++ri;
            ++ei;
        } else {
            bool any = false;
            for (const auto& e : ei.value())
                any = any || !e.second.isEmpty();
            if (any)
                body += rebuildRow(text, scan, pfx, nullptr, ei.key(), ei.value(), used, styles);
            ++ei;
        }
    }
    return body;
}

// The sheet text with the new sheetData content and dimension put in; the
// rest stays as it was.
QString spliceSheet(const QString& text, const SheetScan& scan, const QString& pfx, const QString& body,
                    const QString& dimRef)
{
    QString out;
    // The dimension is replaced only when it comes before sheetData. Otherwise the text up to
    // sheetData is copied unchanged, old dimension included.
    if (scan.dimStart >= 0 && scan.dimEnd >= 0 && scan.dimEnd <= scan.sdStart) {
        out += text.left(scan.dimStart);
        out += u'<' + pfx + QStringLiteral("dimension ref=\"") + dimRef + QStringLiteral("\"/>");
        out += text.mid(scan.dimEnd, scan.sdStart - scan.dimEnd);
    } else {
        out += text.left(scan.sdStart);
    }
    // A self-closing sheetData that gets no rows stays exactly as it was.
    if (body.isEmpty() && scan.sdSelfClosing) {
        out += text.mid(scan.sdStart, scan.sdEnd - scan.sdStart);
    } else if (scan.sdSelfClosing) {
        out += u'<' + scan.sdQname + u'>' + body + QStringLiteral("</") + scan.sdQname + u'>';
    } else {
        out += text.mid(scan.sdStart, scan.sdStartTagEnd - scan.sdStart) + body +
               text.mid(scan.sdEndTagStart, scan.sdEnd - scan.sdEndTagStart);
    }
    out += text.mid(scan.sdEnd);
    return out;
}

}  // namespace

// The in-file zip writer made available outside this file.
std::optional<QByteArray> zipPackage(const QList<QPair<QString, QByteArray>>& entries, QString* error)
{
    return zipAll(entries, error);
}

namespace {

// rewriteSheetXml, with the formats of written numbers added to `styles`
// (none when it is null).
std::optional<QByteArray> rewriteSheet(const QByteArray& xml, const QMap<quint64, ExcelCell>& edits,
                                       NumberStyles* styles, QString* error)
{
    // A leading U+FEFF is taken off before scanning, so offsets and the reader work on the content
    // alone; the UTF-8 mark is put back on the result.
    QString text = QString::fromUtf8(xml);
    const bool bom = text.startsWith(QChar(0xFEFF));
    if (bom)
        text.remove(0, 1);

    SheetScan scan;
    if (!scanSheet(text, scan, error))
        return std::nullopt;

    const QString pfx = prefixOf(scan.sdQname);
    UsedRange used;
    // Scan, merge the writes row by row, then splice the new sheetData content and dimension into
    // the original text.
    const QString body = mergeRows(text, scan, pfx, editsByRow(edits), used, styles);
    QByteArray result = spliceSheet(text, scan, pfx, body, used.ref()).toUtf8();
    if (bom)
        result.prepend("\xEF\xBB\xBF");
    return result;
}

}  // namespace

// Without a style sheet, numbers keep their cells' existing formats, whatever format the written
// value carries.
std::optional<QByteArray> rewriteSheetXml(const QByteArray& xml, const QMap<quint64, ExcelCell>& edits, QString* error)
{
    return rewriteSheet(xml, edits, nullptr, error);
}

// ---------------------------------------------------------------------------
// The workbook

struct ExcelWorkbook::Data : QSharedData {
    // A workbook built by the constructor stays New until it is saved, which reloads it as Xlsx.
    Format format = Format::New;
    QString path;
    QList<Sheet> sheets;
    int activeSheet = 0;
    bool modified = false;
    QList<QPair<QString, QByteArray>> entries;  // the package, for .xlsx
};

// An empty list gives a single sheet named "Sheet1". Sheets have no part until a save generates
// the package.
ExcelWorkbook::ExcelWorkbook(const QStringList& sheetNames) : d(new Data)
{
    const QStringList names = sheetNames.isEmpty() ? QStringList{QStringLiteral("Sheet1")} : sheetNames;
    for (const QString& n : names)
        d->sheets.append(Sheet{n, {}, {}, {}});
}

ExcelWorkbook::ExcelWorkbook(const ExcelWorkbook&) = default;
ExcelWorkbook& ExcelWorkbook::operator=(const ExcelWorkbook&) = default;
ExcelWorkbook::~ExcelWorkbook() = default;

// Chooses a reader from the first eight bytes of the file; any other file is refused. The path is
// stored only when a workbook was read.
std::optional<ExcelWorkbook> ExcelWorkbook::load(const QString& path, QString* error)
{
    QFile file;
    QString openError;
    if (!openRegularFile(file, path, QIODevice::ReadOnly, &openError)) {
        if (error)
            *error = QStringLiteral("cannot open %1: %2").arg(QDir::toNativeSeparators(path), openError);
        return std::nullopt;
    }
    const QByteArray head = file.peek(8);
    std::optional<ExcelWorkbook> wb;
    // A file starting with this eight-byte signature is read as .xls.
    if (head == QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)) {
        file.close();
        // The parser runs in the reader program, never in this process. Its
        // cells go straight into the sheets as they are parsed (not as
        // edits), so that they are held once.
        std::optional<ExcelWorkbook> read;
        const auto content = readXlsInChildProcess(
            path,
            [&read](const XlsContent& sheets, const XlsContent::Cell& c) {
                // The first cell reported creates the workbook from the sheet names.
                if (!read)
                    read.emplace(sheets.sheetNames);
                // Cells for a sheet that does not exist, or beyond the sheet's limits, are
                // dropped.
                if (c.sheet >= read->sheetCount() || c.row > ExcelMaxRow || c.col > ExcelMaxCol)
                    return;
                const ExcelCell cell = c.isNumber ? ExcelCell::ofNumber(c.number) : ExcelCell::ofText(c.text);
                read->d->sheets[c.sheet].cells.insert(excelCellKey(c.row, c.col), cell);
            },
            error);
        if (content) {
            // A workbook with no cells gets its sheets here, since the callback never ran.
            if (!read)
                read.emplace(content->sheetNames);
            // The sheet the workbook opens on, as the reader found it.
            if (content->activeSheet >= 0)
                read->setActiveSheet(content->activeSheet);
            // Marked as .xls, which canSave and toXlsxBytes refuse. Unmodified because filling the
            // sheets did not go through setCell.
            read->d->format = Format::Xls;
            read->d->modified = false;
            wb = std::move(read);
        }
    } else if (head.startsWith("PK\x03\x04")) {
        // No more is read than a package may hold (whatever size the file
        // claims), and a refusal names the file, as the .xls reader's do.
        file.close();
        QString why;
        bool tooLarge = false;
        if (const std::optional<QByteArray> bytes = readFileAtMost(path, kXlsxMaxPackageBytes, &why, &tooLarge))
            wb = fromXlsxBytes(*bytes, &why);
        else if (tooLarge)
            why = xlsxTooLargeText(QStringLiteral("it is larger than %1 MB").arg(kXlsxMaxPackageBytes >> 20));
        if (!wb) {
            if (error)
                *error = workbookCannotBeRead(QDir::toNativeSeparators(path), why);
            return std::nullopt;
        }
    } else {
        // The same message in each language textOfLanguage chooses among.
        if (error)
            *error = textOfLanguage(QStringLiteral("%1 is not a workbook"), QStringLiteral("%1 不是活頁簿"),
                                    QStringLiteral("%1 不是工作簿"), QStringLiteral("%1 не является книгой Excel"))
                         .arg(QDir::toNativeSeparators(path));
        return std::nullopt;
    }
    if (wb)
        wb->d->path = path;
    return wb;
}

// Unpacks the package, then finds the workbook part through the package relationships, the shared
// strings through the workbook relationships, and each worksheet through its sheet's r:id. Any
// failure returns nothing, with the cause in *error. On success the package entries are kept in
// the workbook for a later save.
std::optional<ExcelWorkbook> ExcelWorkbook::fromXlsxBytes(const QByteArray& bytes, QString* error)
{
    auto entries = unpackXlsxPackage(bytes, error);
    if (!entries)
        return std::nullopt;
    // The parts only a save would read are checked now, so a package that saving would refuse is
    // refused at once.
    if (const auto why = partSavingRefuses(*entries)) {
        if (error)
            *error = xlsxDamagedText(*why);
        return std::nullopt;
    }
    auto fail = [error](const QString& why) -> std::optional<ExcelWorkbook> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    auto damaged = [&fail](const QString& detail) { return fail(xlsxDamagedText(detail)); };
    auto outside = [&damaged](const QString& target) {
        return damaged(QStringLiteral("a relationship leads out of the package: %1").arg(quotedText(target, QChar())));
    };
    QString why;
    // The workbook part, through the package relationships.
    QString workbookPart = QStringLiteral("xl/workbook.xml");
    const int rootRels = findEntry(*entries, QStringLiteral("_rels/.rels"));
    if (rootRels >= 0) {
        const auto list = readRels((*entries)[rootRels].second, (*entries)[rootRels].first, &why);
        if (!list)
            return fail(why);
        for (const auto& r : *list) {
            if (!r.type.endsWith(QLatin1String("/officeDocument")))
                continue;
            const auto part = resolveXlsxTarget(QString(), r.target);
            if (!part)
                return outside(r.target);
            workbookPart = *part;
        }
    }
    const int wbIndex = findEntry(*entries, workbookPart);
    if (wbIndex < 0)
        return damaged(QStringLiteral("no workbook part in the package"));
    const QString wbDir = dirOf(workbookPart);
    // "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels", and a workbook part at the root gives
    // "_rels/<name>.rels".
    const QString wbRelsPart = (wbDir.isEmpty() ? QString() : wbDir + u'/') + QStringLiteral("_rels/") +
                               workbookPart.mid(wbDir.isEmpty() ? 0 : wbDir.size() + 1) + QStringLiteral(".rels");
    const int wbRels = findEntry(*entries, wbRelsPart);
    QMap<QString, Relationship> relsById;
    QString sharedPart;
    if (wbRels >= 0) {
        const auto list = readRels((*entries)[wbRels].second, (*entries)[wbRels].first, &why);
        if (!list)
            return fail(why);
        for (const auto& r : *list) {
            relsById.insert(r.id, r);
            // The last sharedStrings relationship wins.
            if (r.type.endsWith(QLatin1String("/sharedStrings"))) {
                const auto part = resolveXlsxTarget(wbDir, r.target);
                if (!part)
                    return outside(r.target);
                sharedPart = *part;
            }
        }
    }
    CellCount count;
    QStringList shared;
    if (!sharedPart.isEmpty()) {
        const int si = findEntry(*entries, sharedPart);
        // A shared strings part named but absent leaves the list empty; any cell that refers to it
        // then fails as a bad shared string.
        if (si >= 0) {
            auto strings = readSharedStrings((*entries)[si].second, count, &why);
            // A refusal for size keeps take's message; any other failure is reported as damage in
            // the named part.
            if (!strings)
                return count.over() ? fail(why)
                                    : damaged(QStringLiteral("%1: %2").arg(quotedText(sharedPart, QChar()), why));
            shared = std::move(*strings);
        }
    }

    ExcelWorkbook wb;
    // Whatever sheets construction gave are discarded; only worksheets found in the workbook part
    // are kept.
    wb.d->sheets.clear();
    wb.d->format = Format::Xlsx;
    XlsxXmlReader rd((*entries)[wbIndex].second);
    int activeTab = 0;
    QSet<QString> partsRead;
    while (!rd.atEnd()) {
        if (rd.next() != QXmlStreamReader::StartElement)
            continue;
        // The last workbookView wins; a missing or unparsable activeTab gives 0.
        if (rd.name() == QLatin1String("workbookView")) {
            activeTab = rd.attributes().value(QLatin1String("activeTab")).toInt();
        } else if (rd.name() == QLatin1String("sheet")) {
            const auto a = rd.attributes();
            // The relationship id is the attribute with local name "id" in any namespace, whatever
            // prefix the workbook uses for it.
            QString id;
            for (const auto& at : a)
                if (at.name() == QLatin1String("id") && !at.namespaceUri().isEmpty())
                    id = at.value().toString();
            // An unknown id gives an empty Relationship, whose type fails the worksheet test, so
            // that sheet is skipped like a chart sheet.
            const auto rel = relsById.value(id);
            if (!rel.type.endsWith(QLatin1String("/worksheet")))
                continue;  // chart sheets and the like hold no cells
            Sheet s;
            s.name = a.value(QLatin1String("name")).toString();
            const auto part = resolveXlsxTarget(wbDir, rel.target);
            if (!part)
                return outside(rel.target);
            const int si = findEntry(*entries, *part);
            if (si < 0)
                return damaged(QStringLiteral("missing worksheet part %1").arg(quotedText(*part, QChar())));
            // The entry's own name is stored, with the case it has in the zip, so the save's
            // findEntry hits it exactly.
            s.part = (*entries)[si].first;
            // Each sheet has a part of its own: one read for several sheets
            // would multiply its cells.
            if (partsRead.contains(s.part))
                return damaged(QStringLiteral("two sheets name the part %1").arg(quotedText(s.part, QChar())));
            partsRead.insert(s.part);
            if (!readSheetCells((*entries)[si].second, shared, s.cells, count, &why))
                return count.over() ? fail(why)
                                    : damaged(QStringLiteral("sheet %1: %2").arg(quotedText(s.name, QChar()), why));
            wb.d->sheets.append(s);
        }
    }
    if (rd.hasError())
        return damaged(QStringLiteral("workbook XML: %1").arg(quotedDetail(rd.errorString())));
    if (wb.d->sheets.isEmpty())
        return damaged(QStringLiteral("the workbook has no worksheet"));
    // activeTab counts all sheets, but only worksheets are kept; it is clamped into the range of
    // sheets kept.
    wb.d->activeSheet = qBound(0, activeTab, int(wb.d->sheets.size()) - 1);
    wb.d->entries = std::move(*entries);
    return wb;
}

ExcelWorkbook::Format ExcelWorkbook::format() const
{
    return d->format;
}
QString ExcelWorkbook::path() const
{
    return d->path;
}
void ExcelWorkbook::setPath(const QString& path)
{
    d->path = path;
}
int ExcelWorkbook::sheetCount() const
{
    return int(d->sheets.size());
}

QStringList ExcelWorkbook::sheetNames() const
{
    QStringList names;
    for (const Sheet& s : d->sheets)
        names << s.name;
    return names;
}

QString ExcelWorkbook::sheetName(int sheet) const
{
    // An index outside the sheets gives "".
    return sheet >= 0 && sheet < sheetCount() ? d->sheets[sheet].name : QString();
}

// Exact match first, so a sheet whose name differs only in case is found only when there is no
// exact one.
int ExcelWorkbook::findSheet(const QString& name) const
{
    for (int i = 0; i < sheetCount(); ++i)
        if (d->sheets[i].name == name)
            return i;
    for (int i = 0; i < sheetCount(); ++i)
        if (d->sheets[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int ExcelWorkbook::activeSheet() const
{
    return d->activeSheet;
}

void ExcelWorkbook::setActiveSheet(int sheet)
{
    // An index outside the sheets is ignored, and the active sheet stays as it was.
    if (sheet >= 0 && sheet < sheetCount())
        d->activeSheet = sheet;
}

ExcelCell ExcelWorkbook::cell(int sheet, int row, int col) const
{
    // A sheet index out of range gives an empty cell. Row and column are not checked, so an
    // unknown position is simply empty.
    if (sheet < 0 || sheet >= sheetCount())
        return {};
    return d->sheets[sheet].cells.value(excelCellKey(row, col));
}

void ExcelWorkbook::setCell(int sheet, int row, int col, const ExcelCell& value)
{
    // Writes outside the sheets or their limits are ignored, and the workbook stays unmodified.
    if (sheet < 0 || sheet >= sheetCount() || row < 1 || row > ExcelMaxRow || col < 1 || col > ExcelMaxCol)
        return;
    Sheet& s = d->sheets[sheet];
    const quint64 key = excelCellKey(row, col);
    // An empty value removes the cell, but it is still recorded in edits, so the save clears the
    // cell in the worksheet XML. A later write to the same cell replaces the earlier one.
    if (value.isEmpty())
        s.cells.remove(key);
    else
        s.cells.insert(key, value);
    s.edits.insert(key, value);
    d->modified = true;
}

bool ExcelWorkbook::isModified() const
{
    return d->modified;
}
bool ExcelWorkbook::canSave() const
{
    // .xls workbooks are read-only; New and Xlsx can be saved.
    return d->format != Format::Xls;
}

namespace {

// Sheet i gets sheetId i+1 and r:id "rId<i+1>", which match the worksheet relationships newPackage
// writes.
QByteArray newWorkbookXml(const QStringList& names, int active)
{
    QString s = QStringLiteral(
                    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                    "<workbook xmlns=\"%1\" xmlns:r=\"%2\"><bookViews><workbookView activeTab=\"%3\"/>"
                    "</bookViews><sheets>")
                    .arg(kMainNs, kRelNs)
                    .arg(active);
    for (int i = 0; i < names.size(); ++i)
        s += QStringLiteral("<sheet name=\"%1\" sheetId=\"%2\" r:id=\"rId%2\"/>").arg(escapeAttr(names[i])).arg(i + 1);
    s += QStringLiteral("</sheets></workbook>");
    return s.toUtf8();
}

// The minimal package of a new workbook: content types, root relationships, the workbook, its
// relationships, a style sheet and one empty sheet per name. The styles relationship takes the id
// after the last sheet's, so no two ids clash.
QList<QPair<QString, QByteArray>> newPackage(const QStringList& names, int active)
{
    QList<QPair<QString, QByteArray>> e;
    QString types = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
        "<Override PartName=\"/xl/styles.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>");
    for (int i = 0; i < names.size(); ++i)
        types += QStringLiteral(
                     "<Override PartName=\"/xl/worksheets/sheet%1.xml\" "
                     "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml."
                     "worksheet+xml\"/>")
                     .arg(i + 1);
    types += QStringLiteral("</Types>");
    e.append({QStringLiteral("[Content_Types].xml"), types.toUtf8()});
    e.append({QStringLiteral("_rels/.rels"),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                             "<Relationships xmlns=\"%1\"><Relationship Id=\"rId1\" "
                             "Type=\"%2/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>")
                  .arg(kPkgRelNs, kRelNs)
                  .toUtf8()});
    e.append({QStringLiteral("xl/workbook.xml"), newWorkbookXml(names, active)});
    QString rels = QStringLiteral(
                       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                       "<Relationships xmlns=\"%1\">")
                       .arg(kPkgRelNs);
    for (int i = 0; i < names.size(); ++i)
        rels += QStringLiteral("<Relationship Id=\"rId%1\" Type=\"%2/worksheet\" Target=\"worksheets/sheet%1.xml\"/>")
                    .arg(i + 1)
                    .arg(kRelNs);
    rels += QStringLiteral("<Relationship Id=\"rId%1\" Type=\"%2/styles\" Target=\"styles.xml\"/></Relationships>")
                .arg(names.size() + 1)
                .arg(kRelNs);
    e.append({QStringLiteral("xl/_rels/workbook.xml.rels"), rels.toUtf8()});
    // One font, fill pair, border and a single General cell format at index 0: enough for
    // NumberStyles::read to accept it and add number formats.
    e.append({QStringLiteral("xl/styles.xml"),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                             "<styleSheet xmlns=\"%1\"><fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/>"
                             "</font></fonts><fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
                             "<fill><patternFill patternType=\"gray125\"/></fill></fills><borders count=\"1\">"
                             "<border><left/><right/><top/><bottom/><diagonal/></border></borders>"
                             "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/>"
                             "</cellStyleXfs><cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
                             "borderId=\"0\" xfId=\"0\"/></cellXfs><cellStyles count=\"1\"><cellStyle name=\"Normal\" "
                             "xfId=\"0\" builtinId=\"0\"/></cellStyles></styleSheet>")
                  .arg(kMainNs)
                  .toUtf8()});
    // Every sheet starts with a self-closing sheetData, which spliceSheet expands when rows are
    // written.
    for (int i = 0; i < names.size(); ++i)
        e.append({QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1),
                  QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                                 "<worksheet xmlns=\"%1\" xmlns:r=\"%2\"><dimension ref=\"A1\"/><sheetData/>"
                                 "</worksheet>")
                      .arg(kMainNs, kRelNs)
                      .toUtf8()});
    return e;
}

// Drops the calculation chain: after cells were rewritten it may name cells
// that no longer hold formulas, and the spreadsheet program rebuilds it.
void dropCalcChain(QList<QPair<QString, QByteArray>>& entries)
{
    // Only the part at xl/calcChain.xml (matched ignoring case) is dropped.
    const int cc = findEntry(entries, QStringLiteral("xl/calcChain.xml"));
    if (cc < 0)
        return;
    entries.removeAt(cc);
    static const QRegularExpression override(QStringLiteral("<Override[^>]*PartName=\"/xl/calcChain\\.xml\"[^>]*/>"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression rel(QStringLiteral("<Relationship[^>]*Target=\"[^\"]*calcChain\\.xml\"[^>]*/>"),
                                        QRegularExpression::CaseInsensitiveOption);
    // The content type override is removed from [Content_Types].xml, and the relationship to it
    // from any part whose name ends in workbook.xml.rels.
    for (auto& [name, data] : entries) {
        if (name == QLatin1String("[Content_Types].xml"))
            data = QString::fromUtf8(data).remove(override).toUtf8();
        else if (name.endsWith(QLatin1String("workbook.xml.rels"), Qt::CaseInsensitive))
            data = QString::fromUtf8(data).remove(rel).toUtf8();
    }
}

}  // namespace

// Builds the package bytes without touching the file or this workbook. A new workbook starts from
// newPackage and every sheet is written from its full cell map. A loaded .xlsx starts from its
// stored entries, and only sheets with edits are rewritten.
std::optional<QByteArray> ExcelWorkbook::toXlsxBytes(QString* error) const
{
    if (d->format == Format::Xls) {
        if (error)
            *error = QStringLiteral("an .xls workbook cannot be saved");
        return std::nullopt;
    }
    QList<QPair<QString, QByteArray>> entries =
        d->format == Format::New ? newPackage(sheetNames(), d->activeSheet) : d->entries;
    // The style sheet takes the number formats of written numbers; without
    // one they show as General.
    const QString stylesPart = stylesPartOf(entries);
    const int stylesIndex = stylesPart.isEmpty() ? -1 : findEntry(entries, stylesPart);
    NumberStyles numberStyles;
    // One NumberStyles serves all sheets, so a format used on several sheets is added to the style
    // sheet once.
    NumberStyles* styles = stylesIndex >= 0 && numberStyles.read(entries[stylesIndex].second) ? &numberStyles : nullptr;
    bool anyEdit = false;
    if (d->format == Format::New) {
        for (int i = 0; i < sheetCount(); ++i) {
            // newPackage writes one sheet<i+1>.xml part per name, so this entry is always found.
            const int idx = findEntry(entries, QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1));
            // The generated sheets are empty, so all cells count as writes. Errors are passed
            // through without a sheet name.
            auto xml = rewriteSheet(entries[idx].second, d->sheets[i].cells, styles, error);
            if (!xml)
                return std::nullopt;
            entries[idx].second = *xml;
        }
    } else {
        for (const Sheet& s : d->sheets) {
            if (s.edits.isEmpty())
                continue;
            const int idx = findEntry(entries, s.part);
            if (idx < 0) {
                if (error)
                    *error = QStringLiteral("missing worksheet part %1").arg(quotedText(s.part, QChar()));
                return std::nullopt;
            }
            QString why;
            auto xml = rewriteSheet(entries[idx].second, s.edits, styles, &why);
            if (!xml) {
                if (error)
                    *error = QStringLiteral("sheet %1: %2").arg(quotedText(s.name, QChar()), why);
                return std::nullopt;
            }
            entries[idx].second = *xml;
            anyEdit = true;
        }
        // The calculation chain is dropped only when some sheet was actually rewritten.
        if (anyEdit)
            dropCalcChain(entries);
    }
    // The style sheet is rewritten only when formats were added; otherwise its bytes stay as
    // loaded.
    if (styles && styles->changed())
        entries[stylesIndex].second = styles->xml();
    return zipAll(entries, error);
}

// Saves to the stored path; a workbook without one, such as a new one, needs saveAs.
bool ExcelWorkbook::save(QString* error)
{
    if (d->path.isEmpty()) {
        if (error)
            *error = QStringLiteral("the workbook has no file name");
        return false;
    }
    return saveAs(d->path, error);
}

// Builds the bytes and reads them back, and only then replaces the file, so a package this code
// cannot read never overwrites anything. Afterwards this workbook becomes the reloaded one: Xlsx,
// with no edits and unmodified. The path and the active sheet are taken from before the save.
bool ExcelWorkbook::saveAs(const QString& path, QString* error)
{
    const auto bytes = toXlsxBytes(error);
    if (!bytes)
        return false;
    // Read the package back before it replaces anything: what is saved is
    // what the link reads the next time.
    auto saved = fromXlsxBytes(*bytes, error);
    if (!saved)
        return false;
    if (!replaceWholeFile(path, *bytes, error))
        return false;
    saved->d->path = path;
    // The active sheet is set again because the rewrite does not change the workbook part, so its
    // activeTab may differ from the sheet selected in this workbook.
    saved->d->activeSheet = d->activeSheet;
    *this = *saved;
    return true;
}
