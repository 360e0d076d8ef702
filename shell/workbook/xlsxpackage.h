#pragma once
// Reading an .xlsx package within limits.
//
// A workbook a user hands the program is untrusted, and it is read in the
// program's own process while other windows may hold unsaved entries. So
// nothing of it may end the program or take an unbounded share of its
// memory or time:
//  - a zip entry is unpacked in small pieces and counted as it comes,
//    whatever size its header declares, so no entry unpacks to more than
//    kXlsxMaxPartBytes and all of them together to no more than
//    kXlsxMaxUnpackedBytes;
//  - a relationship's target that climbs above the package's root names no
//    part: the workbook is damaged;
//  - the XML of a part is read through XlsxXmlReader, which reads the bytes
//    in pieces (not decoded whole at once) and refuses elements nested
//    deeper than kXlsxMaxXmlDepth;
//  - before the XML parser sees a part, one linear pass over it
//    (xlsxXmlRefusal) refuses what no workbook holds and what would make
//    the parser's work or memory grow faster than the part: a document type
//    declaration (its entities expand without bound), a reference to an
//    entity other than XML's own five, a tag with more than
//    kXlsxMaxTagAttributes attributes or more than kXlsxMaxXmlNamespaces
//    namespace declarations in force, and an encoding other than UTF-8 or
//    UTF-16 or other than the one the part is written in;
//  - the cells, shared strings and relationships read are counted against
//    kXlsxMaxCells and kXlsxMaxRelationships by the reader of the workbook.
// The limits lie far above any workbook the program reads (its templates
// and the import workbooks of data maintenance); a workbook over one of
// them is refused with one message.
#include <QBuffer>
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringView>
#include <QXmlStreamReader>
#include <optional>

// The largest template the program fills unpacks to about 54 KB; an import
// workbook holding every rating point of the demonstration tables (5,655
// rows of six columns) to about 1.2 MB, and one filled to the last row an
// Excel 97-2003 sheet has (65,536 rows of six number columns) to 15 to 25 MB
// (by the digits of its numbers). The limits leave a wide margin above that
// and still keep what the program takes for any workbook well below
// 400 MB: the unpacked bytes are held once, their texts as UTF-16 (twice
// their bytes, and once more for the text being read), and each cell takes
// about 100 bytes. The largest workbooks the limits let through take about
// 110 MB (a million cells), 180 MB (62 MB of short texts) and 265 MB (one
// text of 31 MB in each of two sheets).
//
// The package file itself and the sum of its unpacked parts (with their
// names).
constexpr qint64 kXlsxMaxPackageBytes = qint64(64) << 20;
constexpr qint64 kXlsxMaxUnpackedBytes = qint64(64) << 20;
// One part unpacked.
constexpr qint64 kXlsxMaxPartBytes = qint64(32) << 20;
// Parts (zip entries) of a package: a workbook has a few dozen at most.
constexpr int kXlsxMaxParts = 4096;
// Cells with content and shared strings of a workbook, together: 1,000,000
// is 2.5 times a sheet of 65,536 rows of six columns.
constexpr qint64 kXlsxMaxCells = 1000000;
// Relationships of one relationship part: each leads to a part.
constexpr int kXlsxMaxRelationships = 2 * kXlsxMaxParts;
// Nesting of the XML elements of a part: a worksheet nests about ten deep.
constexpr int kXlsxMaxXmlDepth = 128;
// Attributes of one tag, namespace declarations included. Qt's XML reader
// compares each attribute of a tag with the others, so a tag's time grows
// with the square of its attributes (100,000 took half a minute). The tags
// with the most attributes that spreadsheet programs write have about 25
// (sheetProtection, sheetView, customSheetView, pageSetup; a root element
// with a dozen namespace declarations); the program's templates and the test
// workbooks have at most 8, a workbook saved by LibreOffice 15. Ten times
// that keeps the reader within a few times its time on short tags: a part
// filled with tags of 256 attributes takes about two and a half times as
// long per byte (bench/bench_workbook.cpp), a few seconds for 32 MB.
constexpr int kXlsxMaxTagAttributes = 256;
// Namespace declarations in force at one place of a part (on the elements
// that enclose it). The reader looks a prefix up among all of them, so the
// time of a tag grows with their number (128 elements nested, each with 64
// declarations, made a part read 15 times slower); workbooks declare a
// dozen or two, on the root element and in extensions. The length of a tag
// is not bounded: the reader takes long names and values in linear time,
// and real workbooks hold long ones (range lists, link targets).
constexpr int kXlsxMaxXmlNamespaces = 256;

// Why a workbook is refused, as the end of a sentence that starts with the
// file's name ("... cannot be read: <why>").
// "the workbook is damaged (<detail>)"
QString xlsxDamagedText(const QString& detail);
// "<what>, far more than any workbook the program reads; ..."
QString xlsxTooLargeText(const QString& what);

// Every entry of the package except folders, in the package's order, each
// unpacked within the limits above; nothing (and why in *error) when the
// package is damaged or over a limit.
std::optional<QList<QPair<QString, QByteArray>>> unpackXlsxPackage(const QByteArray& bytes, QString* error = nullptr);

// The part a relationship's target names, resolved against the folder of
// the relationship's source part ("" for the package's root); nothing when
// the target climbs above the package's root.
std::optional<QString> resolveXlsxTarget(const QString& sourceDir, const QString& target);

// Why the XML of a part is refused before a parser reads it (see the top of
// this file); nothing when it may be read. The bytes are looked at in the
// encoding the XML parser reads them in: UTF-8 (or Latin-1) by default,
// UTF-16 when a byte order mark or the first character says so; a text is
// looked at as it is.
std::optional<QString> xlsxXmlRefusal(const QByteArray& xml);
std::optional<QString> xlsxXmlRefusal(QStringView xml);

// A QXmlStreamReader over the bytes of one part that reads them in pieces
// and stops with an error at elements nested deeper than kXlsxMaxXmlDepth.
// It reads nothing of a part that xlsxXmlRefusal refuses (the error says
// why), and stops at a document type declaration or an entity reference
// that the reader would not resolve. Use next() and elementText() instead
// of the reader's readNext() and readElementText(), so that every element
// read is counted.
class XlsxXmlReader {
public:
    explicit XlsxXmlReader(const QByteArray& xml);
    // A text already decoded (its XML declaration's encoding is not read).
    explicit XlsxXmlReader(const QString& xml);
    XlsxXmlReader(const XlsxXmlReader&) = delete;
    XlsxXmlReader& operator=(const XlsxXmlReader&) = delete;

    QXmlStreamReader::TokenType next();
    // The text of the current start element and of all its children;
    // leaves the reader on the element's end.
    QString elementText();
    // Ends the reading with this error.
    void fail(const QString& why) { m_rd.raiseError(why); }

    bool atEnd() const { return m_rd.atEnd(); }
    bool hasError() const { return m_rd.hasError(); }
    QString errorString() const { return m_rd.errorString(); }
    QStringView name() const { return m_rd.name(); }
    QStringView qualifiedName() const { return m_rd.qualifiedName(); }
    QXmlStreamAttributes attributes() const { return m_rd.attributes(); }
    QXmlStreamNamespaceDeclarations namespaceDeclarations() const { return m_rd.namespaceDeclarations(); }
    qint64 characterOffset() const { return m_rd.characterOffset(); }

private:
    QByteArray m_bytes;
    QBuffer m_buffer;
    QXmlStreamReader m_rd;
    int m_depth = 0;
};
