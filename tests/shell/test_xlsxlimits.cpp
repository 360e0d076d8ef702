// .xlsx workbooks are read in the program's own process: a damaged or
// oversized package is refused with one error naming the file, within
// bounded memory, and never ends the program.
#include "engine/base/messages.h"
#include "fixtures/xlsx.h"
#include "shell/workbook/excelworkbook.h"
#include "shell/workbook/xlsxpackage.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

const QString kSheet1 = QStringLiteral("xl/worksheets/sheet1.xml");

class XlsxLimits : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const QString& name) const { return dir.filePath(name); }

    // Loads the package from a file; the error when it is refused, "" when
    // it is read.
    QString loadError(const QByteArray& package)
    {
        const QString file = path(QStringLiteral("book.xlsx"));
        EXPECT_TRUE(writeFixtureFile(file, package));
        QString error;
        const auto wb = ExcelWorkbook::load(file, &error);
        if (wb)
            return QString();
        EXPECT_FALSE(error.isEmpty());
        EXPECT_TRUE(error.startsWith(QDir::toNativeSeparators(file) + QStringLiteral(" cannot be read: ")))
            << error.toStdString();
        return error;
    }
    QTemporaryDir dir;
};

// One sheet with these cells (texts in the shared strings).
QList<QPair<QString, QByteArray>> oneSheet(const QList<XlsxFixtureCell>& cells = {{1, 1, QStringLiteral("REFRI")}})
{
    XlsxFixtureSheet s;
    s.name = QStringLiteral("Sheet1");
    s.cells = cells;
    return xlsxFixtureParts({s});
}

// The parts with one part's text replaced.
QList<QPair<QString, QByteArray>> replaced(QList<QPair<QString, QByteArray>> parts, const QString& name,
                                           const QByteArray& from, const QByteArray& to)
{
    for (auto& [n, data] : parts)
        if (n == name) {
            EXPECT_TRUE(data.contains(from)) << data.toStdString();
            data.replace(from, to);
        }
    return parts;
}

// The parts with the rows of the first sheet replaced by `rows`.
QList<QPair<QString, QByteArray>> withRows(const QByteArray& rows)
{
    auto parts = oneSheet();
    for (auto& [n, data] : parts)
        if (n == kSheet1) {
            const qsizetype from = data.indexOf("<sheetData>") + 11;
            data = data.left(from) + rows + data.mid(data.indexOf("</sheetData>"));
        }
    return parts;
}

}  // namespace

TEST_F(XlsxLimits, DamagedAndOversizedWorkbooksAreRefusedNamingTheFile)
{
    for (const DamagedXlsxCase& c : damagedXlsxCases()) {
        SCOPED_TRACE(c.what);
        const QString error = loadError(c.bytes());
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << error.toStdString();
    }
}

TEST(XlsxTargets, ResolveWithinThePackageOnly)
{
    struct Case {
        const char* dir;
        const char* target;
        std::optional<QString> part;
    };
    const Case cases[] = {
        {"", "xl/workbook.xml", QStringLiteral("xl/workbook.xml")},
        {"", "/xl/workbook.xml", QStringLiteral("xl/workbook.xml")},
        {"", "./xl/./workbook.xml", QStringLiteral("xl/workbook.xml")},
        {"xl", "worksheets/sheet1.xml", QStringLiteral("xl/worksheets/sheet1.xml")},
        {"xl", "../xl/worksheets/sheet1.xml", QStringLiteral("xl/worksheets/sheet1.xml")},
        {"xl", "/xl/sharedStrings.xml", QStringLiteral("xl/sharedStrings.xml")},
        {"a/b", "../../c.xml", QStringLiteral("c.xml")},
        {"", "../xl/workbook.xml", std::nullopt},
        {"", "../../xl/workbook.xml", std::nullopt},
        {"xl", "../../../../xl/worksheets/sheet1.xml", std::nullopt},
        {"xl", "/../xl/sharedStrings.xml", std::nullopt},
        {"a/b", "../../../c.xml", std::nullopt},
        {"a/b", "x/../../../../c.xml", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dir) + " + " + c.target);
        EXPECT_EQ(resolveXlsxTarget(QString::fromLatin1(c.dir), QString::fromLatin1(c.target)), c.part);
    }
}

TEST_F(XlsxLimits, TargetsThatStayInThePackageAreFollowed)
{
    for (const char* target : {"../xl/worksheets/sheet1.xml", "/xl/worksheets/sheet1.xml"}) {
        SCOPED_TRACE(target);
        const auto parts = replaced(oneSheet(), QStringLiteral("xl/_rels/workbook.xml.rels"),
                                    "Target=\"worksheets/sheet1.xml\"", QByteArray("Target=\"") + target + '"');
        const auto wb = ExcelWorkbook::fromXlsxBytes(zipFixture(parts));
        ASSERT_TRUE(wb);
        EXPECT_EQ(wb->cellText(0, 1, 1), QStringLiteral("REFRI"));
    }
}

TEST_F(XlsxLimits, PackagesOverALimitOfTheirPartsAreRefused)
{
    struct Case {
        const char* what;
        QList<QPair<QString, QByteArray>> parts;
        const char* reason;
    };
    QByteArray rels = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    const QByteArray sheetRel =
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
        "2006/relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/>";
    for (int i = 0; i < kXlsxMaxRelationships + 1; ++i)
        rels += sheetRel;
    rels += "</Relationships>";
    auto manyParts = oneSheet();
    for (int i = int(manyParts.size()); i <= kXlsxMaxParts; ++i)
        manyParts.append({QStringLiteral("xl/media/p%1.bin").arg(i), QByteArray("x")});
    const Case cases[] = {
        {"more parts than any workbook has", manyParts, "it holds more than 4096 parts"},
        {"more relationships than parts",
         replaced(oneSheet(), QStringLiteral("xl/_rels/workbook.xml.rels"), oneSheet()[3].second, rels),
         "its part xl/_rels/workbook.xml.rels holds more than 8192 relationships"},
        {"two sheets of one part",
         replaced(oneSheet(), QStringLiteral("xl/workbook.xml"), "</sheets>",
                  "<sheet name=\"Again\" sheetId=\"2\" r:id=\"rId1\"/></sheets>"),
         "the workbook is damaged (two sheets name the part xl/worksheets/sheet1.xml)"},
        {"a row below the last row", withRows("<row r=\"1048577\"><c><v>1</v></c></row>"),
         "the workbook is damaged (sheet Sheet1: row 1048577 lies below the last row of a sheet)"},
        {"a row past the last column",
         withRows("<row>" + QByteArray("<c><v>1</v></c>").repeated(ExcelMaxCol + 1) + "</row>"),
         "the workbook is damaged (sheet Sheet1: row 1 runs past the last column of a sheet)"},
        {"a relationship part that is no XML",
         replaced(oneSheet(), QStringLiteral("_rels/.rels"), "</Relationships>", "</Relation>"),
         "the workbook is damaged (_rels/.rels: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString error = loadError(zipFixture(c.parts));
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << error.toStdString();
    }
}

TEST_F(XlsxLimits, TheWorkbooksTextsInARefusalAreQuotedShort)
{
    // A target, a name or a reference of any length in the package is told
    // by its first characters and its length: the refusal stays a few
    // hundred characters long, whatever the workbook holds.
    const qsizetype n = qsizetype(8) << 20;
    const QByteArray as(n, 'A');
    const QString cut = QStringLiteral("... (%1 characters)");
    const QByteArray sheetTarget = "Target=\"worksheets/sheet1.xml\"";
    const QString rels = QStringLiteral("xl/_rels/workbook.xml.rels");
    // A part whose unpacked size is not the one its headers give, under a
    // name of 60,000 characters.
    QList<ZipFixtureEntry> damagedPart;
    for (const auto& [name, data] : oneSheet())
        damagedPart.append({name, data});
    const QString longName = QStringLiteral("xl/media/") + QString(60000, QLatin1Char('m'));
    damagedPart.append({longName, QByteArray(4096, 'x'), true, 1, {}, {}, 16});
    struct Case {
        const char* what;
        QByteArray package;
        QString quote;
    };
    const Case cases[] = {
        {"a sheet's target of 8 MiB", zipFixture(replaced(oneSheet(), rels, sheetTarget, "Target=\"" + as + '"')),
         QStringLiteral("(missing worksheet part xl/") + QString(kQuotedTextChars - 3, QLatin1Char('A')) +
             cut.arg(n + 3) + u')'},
        {"a sheet's target of 8 MiB above the package's root",
         zipFixture(replaced(oneSheet(), rels, sheetTarget, "Target=\"../../" + as + '"')),
         QStringLiteral("a relationship leads out of the package: ../../") +
             QString(kQuotedTextChars - 6, QLatin1Char('A')) + cut.arg(n + 6) + u')'},
        {"a cell reference of 8 MiB", zipFixture(withRows("<row><c r=\"" + as + "\"><v>1</v></c></row>")),
         QStringLiteral("(sheet Sheet1: bad cell reference ") + QString(kQuotedTextChars, QLatin1Char('A')) +
             cut.arg(n) + u')'},
        {"a sheet's name of 8 MiB",
         zipFixture(replaced(withRows("<row><c r=\"1A\"><v>1</v></c></row>"), QStringLiteral("xl/workbook.xml"),
                             "name=\"Sheet1\"", "name=\"" + as + '"')),
         QStringLiteral("(sheet ") + QString(kQuotedTextChars, QLatin1Char('A')) + cut.arg(n) +
             QStringLiteral(": bad cell reference 1A)")},
        // The XML reader's own error quotes the sheet (its names are read
        // whole only up to some length: a longer one is an error of its
        // own).
        {"an XML error that quotes 4,000 characters of the sheet",
         zipFixture(withRows("<row><" + QByteArray(4000, 'p') + ":c/></row>")),
         QStringLiteral("(sheet Sheet1: Namespace prefix '") + QString(kQuotedDetailChars - 18, QLatin1Char('p')) +
             cut.arg(4032) + u')'},
        {"a damaged part of a name of 60,000 characters", zipFixture(damagedPart),
         QStringLiteral("(its part ") + longName.left(kQuotedTextChars) + cut.arg(longName.size()) +
             QStringLiteral(" is damaged)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString error = loadError(c.package);
        EXPECT_LT(error.size(), 400) << error.left(400).toStdString();
        EXPECT_TRUE(error.contains(c.quote)) << error.left(400).toStdString();
    }
}

TEST_F(XlsxLimits, CellsAndSharedStringsAreCountedTogether)
{
    // Cells and shared strings as many as the limit together are read; one
    // string more is refused.
    const qint64 perRow = 100;
    const QByteArray row = "<row>" + QByteArray("<c><v>1</v></c>").repeated(perRow) + "</row>";
    const QByteArray sst = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
    auto book = [&](qint64 cellRows, qint64 strings) {
        auto parts = withRows(row.repeated(cellRows));
        for (auto& [n, data] : parts)
            if (n == QLatin1String("xl/sharedStrings.xml"))
                data = sst + QByteArray("<si><t>a</t></si>").repeated(strings) + "</sst>";
        return zipFixture(parts);
    };
    const qint64 rows = kXlsxMaxCells / perRow;
    const auto full = ExcelWorkbook::fromXlsxBytes(book(rows - 1, perRow));
    ASSERT_TRUE(full);
    EXPECT_EQ(full->cellText(0, int(rows - 1), int(perRow)), QStringLiteral("1"));
    QString error;
    EXPECT_FALSE(ExcelWorkbook::fromXlsxBytes(book(rows - 1, perRow + 1), &error));
    EXPECT_TRUE(error.startsWith(QLatin1String("it holds more than 1000000 cells and shared strings")))
        << error.toStdString();
}

TEST_F(XlsxLimits, AFileLargerThanAnyPackageIsNotRead)
{
    // A sparse file: it takes no room on the disk.
    const QString file = path(QStringLiteral("large.xlsx"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(zipFixture(oneSheet()));
    ASSERT_TRUE(f.resize(kXlsxMaxPackageBytes + 1));
    f.close();
    QString error;
    EXPECT_FALSE(ExcelWorkbook::load(file, &error));
    EXPECT_TRUE(
        error.endsWith(QLatin1String(" cannot be read: it is larger than 64 MB, far more than any workbook "
                                     "the program reads; the workbook is probably damaged")))
        << error.toStdString();
}

TEST(XlsxXml, NestingDeeperThanTheLimitIsAnError)
{
    for (int depth : {kXlsxMaxXmlDepth, kXlsxMaxXmlDepth + 1}) {
        SCOPED_TRACE(depth);
        const QByteArray xml = QByteArray("<a>").repeated(depth) + "text" + QByteArray("</a>").repeated(depth);
        XlsxXmlReader rd(xml);
        int elements = 0;
        while (!rd.atEnd())
            elements += rd.next() == QXmlStreamReader::StartElement ? 1 : 0;
        EXPECT_EQ(rd.hasError(), depth > kXlsxMaxXmlDepth);
        EXPECT_EQ(elements, kXlsxMaxXmlDepth);
    }
}

TEST(XlsxXml, ElementTextCountsTheElementsItReads)
{
    // The text of an element with children is read as readElementText
    // reads it, and the children's nesting is bounded too.
    XlsxXmlReader shallow(QByteArrayLiteral("<v>1<b>2</b>&amp;<![CDATA[<3>]]></v>"));
    ASSERT_EQ(shallow.next(), QXmlStreamReader::StartDocument);
    ASSERT_EQ(shallow.next(), QXmlStreamReader::StartElement);
    EXPECT_EQ(shallow.elementText(), QStringLiteral("12&<3>"));
    EXPECT_EQ(shallow.next(), QXmlStreamReader::EndDocument);
    EXPECT_FALSE(shallow.hasError());

    XlsxXmlReader deep("<v>" + QByteArray("<a>").repeated(kXlsxMaxXmlDepth) +
                       QByteArray("</a>").repeated(kXlsxMaxXmlDepth) + "</v>");
    deep.next();
    deep.next();
    deep.elementText();
    EXPECT_TRUE(deep.hasError());
}

namespace {

// ` a0="value" a1="value" ...`: n attributes.
QByteArray attributeList(int n, const QByteArray& value = {})
{
    QByteArray a;
    for (int i = 0; i < n; ++i)
        a += " a" + QByteArray::number(i) + "=\"" + value + '"';
    return a;
}

// Elements `levels` deep, each declaring `each` namespaces, around an empty
// element.
QByteArray namespacesInForce(int levels, int each)
{
    QByteArray open, close;
    for (int l = 0; l < levels; ++l) {
        open += "<e";
        for (int k = 0; k < each; ++k)
            open += " xmlns:p" + QByteArray::number(l) + '_' + QByteArray::number(k) + "=\"u\"";
        open += '>';
        close += "</e>";
    }
    return open + "<x/>" + close;
}

// The text in UTF-16, little- or big-endian, with or without a byte order
// mark.
QByteArray utf16(const QString& text, bool littleEndian, bool byteOrderMark)
{
    QByteArray b;
    for (const QChar c : (byteOrderMark ? QString(QChar(QChar::ByteOrderMark)) : QString()) + text) {
        const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
        b.append(littleEndian ? lo : hi).append(littleEndian ? hi : lo);
    }
    return b;
}

const QString kDocumentType = QStringLiteral("a document type declaration (DTD), which no workbook part has");
const QString kUndeclaredEntity = QStringLiteral("a reference to an entity that is not declared");
const QString kTooManyAttributes = QStringLiteral("a tag with more than 256 attributes");

}  // namespace

TEST(XlsxXml, WhatNoWorkbookHoldsIsRefusedBeforeTheParserReadsIt)
{
    // A refused part gives no token at all: the parser has read nothing of
    // it, so no entity was expanded and no tag taken apart.
    const QString namespaces = QStringLiteral("more than 256 namespace declarations in force");
    const QString encoding =
        QStringLiteral("an XML declaration that names another encoding than UTF-8 or the part's own");
    const QByteArray decl16 = "<?xml version=\"1.0\" encoding=\"UTF-16\"?>";
    struct Case {
        const char* what;
        QByteArray xml;
        QString refusal;  // empty: read
    };
    const Case cases[] = {
        {"an internal document type", "<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>", kDocumentType},
        {"an external document type", "<!DOCTYPE a SYSTEM \"a.dtd\"><a>&e;</a>", kDocumentType},
        {"a document type after a declaration and a comment", "<?xml version=\"1.0\"?><!-- c --><!DOCTYPE a><a/>",
         kDocumentType},
        {"a parameter entity expanded inside the document type",
         "<!DOCTYPE a [<!ENTITY % p \"<!ENTITY e 'x'>\"> %p;]><a>&e;</a>", kDocumentType},
        {"a document type's text in a comment, a CDATA section and an instruction",
         "<a><!-- <!DOCTYPE x> &e; --><![CDATA[<!DOCTYPE x> &e; <a b=\"c\">]]><?p <!DOCTYPE x> &e; ?></a>",
         {}},
        {"XML's own entities and character references", "<a b=\"&quot;&apos;&#34;\">&amp;&lt;&gt;&#65;&#x42;</a>", {}},
        {"an entity nothing declares", "<a>x&e;</a>", kUndeclaredEntity},
        {"an entity nothing declares in a value", "<a b=\"x&e;\"/>", kUndeclaredEntity},
        {"256 attributes", "<a" + attributeList(256) + "/>", {}},
        {"257 attributes", "<a" + attributeList(257) + "/>", kTooManyAttributes},
        {"256 attributes whose values hold '>', '=' and the other quote", "<a" + attributeList(256, "=>'=") + "/>", {}},
        {"257 attributes, most after a '>' in a value", "<a b=\">\"" + attributeList(256) + "/>", kTooManyAttributes},
        {"257 attributes, most after a '>' in a value in single quotes", "<a b='>\"/>'" + attributeList(256) + "/>",
         kTooManyAttributes},
        {"256 namespace declarations in force", namespacesInForce(16, 16), {}},
        {"257 namespace declarations in force", "<r xmlns:z=\"u\">" + namespacesInForce(16, 16) + "</r>", namespaces},
        {"namespace declarations of siblings, one after the other",
         "<r>" + namespacesInForce(1, 200).repeated(10) + "</r>",
         {}},
        {"UTF-16 with a byte order mark, declared as UTF-16",
         utf16(QString::fromLatin1(decl16 + "<a>&amp;</a>"), true, true),
         {}},
        {"UTF-16 with a byte order mark and a document type", utf16(QStringLiteral("<!DOCTYPE a><a/>"), true, true),
         kDocumentType},
        {"UTF-16 big-endian without a byte order mark and 257 attributes",
         utf16(QString::fromLatin1("<a" + attributeList(257) + "/>"), false, false), kTooManyAttributes},
        {"UTF-16 without a byte order mark, declared as UTF-16",
         utf16(QString::fromLatin1(decl16 + "<a/>"), false, false), encoding},
        {"UTF-8 declared as UTF-16, with a document type in UTF-16 after the declaration",
         decl16 + utf16(QStringLiteral("<!DOCTYPE a><a/>"), true, false), encoding},
        {"Latin-1 declared as such", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xE9</a>", {}},
        {"UTF-32", QByteArray("\xFF\xFE\0\0<\0\0\0a\0\0\0/\0\0\0>\0\0\0", 20),
         QStringLiteral("XML in another encoding than UTF-8 or UTF-16")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(xlsxXmlRefusal(c.xml).value_or(QString()).toStdString(), c.refusal.toStdString());
        XlsxXmlReader rd(c.xml);
        if (c.refusal.isEmpty()) {
            while (!rd.atEnd())
                rd.next();
            EXPECT_FALSE(rd.hasError()) << rd.errorString().toStdString();
        } else {
            EXPECT_EQ(rd.next(), QXmlStreamReader::Invalid);
            EXPECT_EQ(rd.errorString().toStdString(), c.refusal.toStdString());
        }
    }
}

TEST(XlsxXml, ADecodedTextIsCheckedAsTheParserReadsIt)
{
    // The parser reads a text as UTF-8, where a lone surrogate becomes '?':
    // here it ends an instruction, and the tag after it is read.
    const QString tag = QString::fromLatin1("<a" + attributeList(257) + "/>");
    const QString lone = QStringLiteral("<r><?p ") + QChar(0xD800) + u'>' + tag + QStringLiteral("?></r>");
    const QString paired = QStringLiteral("<r><?p ") + QChar(0xD83D) + QChar(0xDE00) + u'>' + tag + "?></r>";
    const struct {
        const char* what;
        QString text;
        QString refusal;
    } cases[] = {
        {"a document type", QStringLiteral("<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>"), kDocumentType},
        {"a lone surrogate before '>' in an instruction", lone, kTooManyAttributes},
        {"a surrogate pair before '>' in an instruction", paired, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        XlsxXmlReader rd(c.text);
        while (!rd.atEnd())
            rd.next();
        EXPECT_EQ(rd.errorString().toStdString(), c.refusal.toStdString());
    }
}

TEST(XlsxXml, TheSheetRewriterRefusesWhatTheReaderRefuses)
{
    // An export fills its template's sheets through the rewriter.
    const QByteArray sheet =
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
        "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData></worksheet>";
    const struct {
        const char* what;
        QByteArray xml;
        QString refusal;
    } cases[] = {
        {"a document type whose entity is a cell's value",
         QByteArray(sheet)
             .replace("<worksheet ", "<!DOCTYPE w [<!ENTITY a \"" + QByteArray(4000, '1') + "\">]><worksheet ")
             .replace("<v>1</v>", "<v>" + QByteArray("&a;").repeated(100) + "</v>"),
         kDocumentType},
        {"a cell of 300 attributes", QByteArray(sheet).replace("<c r=\"A1\"", "<c r=\"A1\"" + attributeList(300)),
         kTooManyAttributes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QString error;
        EXPECT_FALSE(rewriteSheetXml(c.xml, {{excelCellKey(2, 1), ExcelCell::ofNumber(2)}}, &error));
        EXPECT_TRUE(error.contains(c.refusal)) << error.toStdString();
    }
}

TEST_F(XlsxLimits, TheLongestTagsThatSpreadsheetProgramsWriteAreReadAndFilled)
{
    // A root element with the namespace declarations a spreadsheet program
    // puts on it, the tags with the most attributes it writes, a range list
    // of 2,000 cells, an instruction, a comment and CDATA that hold markup.
    QByteArray ranges;
    for (int i = 1; i <= 2000; ++i)
        ranges += (i > 1 ? " H" : "H") + QByteArray::number(2 * i);
    const QByteArray hash(88, 'Q');
    auto parts = replaced(
        oneSheet({{1, 1, QStringLiteral("REFRI")}, {2, 1, 1.5}}), kSheet1,
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">",
        "<?mso-application progid=\"Excel.Sheet\"?><!-- <!DOCTYPE x> &e; -->"
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
        "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" mc:Ignorable=\"x14ac xr xr2 xr3\" "
        "xmlns:x14ac=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/ac\" "
        "xmlns:xr=\"http://schemas.microsoft.com/office/spreadsheetml/2014/revision\" "
        "xmlns:xr2=\"http://schemas.microsoft.com/office/spreadsheetml/2015/revision2\" "
        "xmlns:xr3=\"http://schemas.microsoft.com/office/spreadsheetml/2016/revision3\" "
        "xr:uid=\"{00000000-0001-0000-0000-000000000000}\">");
    parts = replaced(parts, kSheet1, "<sheetView workbookViewId=\"0\"/>",
                     "<sheetView windowProtection=\"0\" showFormulas=\"0\" showGridLines=\"1\" "
                     "showRowColHeaders=\"1\" showZeros=\"1\" rightToLeft=\"0\" tabSelected=\"1\" showRuler=\"1\" "
                     "showOutlineSymbols=\"1\" defaultGridColor=\"1\" showWhiteSpace=\"1\" view=\"normal\" "
                     "topLeftCell=\"A1\" colorId=\"64\" zoomScale=\"100\" zoomScaleNormal=\"100\" "
                     "zoomScaleSheetLayoutView=\"100\" zoomScalePageLayoutView=\"100\" workbookViewId=\"0\">"
                     "<selection activeCell=\"H2\" sqref=\"" +
                         ranges + "\"/></sheetView>");
    parts = replaced(parts, kSheet1, "<row r=\"1\">",
                     "<row r=\"1\" spans=\"1:6\" ht=\"15.75\" customHeight=\"1\" hidden=\"0\" outlineLevel=\"0\" "
                     "collapsed=\"0\" thickTop=\"0\" thickBot=\"0\" ph=\"0\" x14ac:dyDescent=\"0.25\">");
    parts = replaced(
        parts, kSheet1, "</sheetData>",
        "</sheetData><sheetProtection algorithmName=\"SHA-512\" hashValue=\"" + hash + "\" saltValue=\"" +
            hash.left(24) +
            "\" spinCount=\"100000\" sheet=\"1\" objects=\"1\" scenarios=\"1\" formatCells=\"0\" "
            "formatColumns=\"0\" formatRows=\"0\" insertColumns=\"0\" insertRows=\"0\" insertHyperlinks=\"0\" "
            "deleteColumns=\"0\" deleteRows=\"0\" selectLockedCells=\"1\" sort=\"0\" autoFilter=\"0\" "
            "pivotTables=\"0\" selectUnlockedCells=\"0\"/><dataValidations count=\"1\"><dataValidation "
            "type=\"decimal\" errorStyle=\"warning\" operator=\"between\" allowBlank=\"1\" showInputMessage=\"1\" "
            "showErrorMessage=\"1\" errorTitle=\"a &gt; b\" error=\"&quot;x&quot; &amp; y\" promptTitle=\"p\" "
            "prompt=\"q\" sqref=\"" +
            ranges + "\"><formula1>0</formula1><formula2>100</formula2></dataValidation></dataValidations>");
    parts = replaced(parts, kSheet1, "footer=\"0.3\"/>",
                     "footer=\"0.3\"/><pageSetup paperSize=\"9\" scale=\"85\" firstPageNumber=\"1\" fitToWidth=\"1\" "
                     "fitToHeight=\"0\" pageOrder=\"downThenOver\" orientation=\"landscape\" "
                     "usePrinterDefaults=\"0\" blackAndWhite=\"0\" draft=\"0\" cellComments=\"none\" "
                     "useFirstPageNumber=\"1\" errors=\"displayed\" horizontalDpi=\"600\" verticalDpi=\"600\" "
                     "copies=\"1\"/>");
    parts = replaced(parts, QStringLiteral("xl/sharedStrings.xml"), "<t xml:space=\"preserve\">REFRI</t>",
                     "<t><![CDATA[REFRI]]></t>");
    const auto wb = ExcelWorkbook::fromXlsxBytes(zipFixture(parts));
    ASSERT_TRUE(wb);
    EXPECT_EQ(wb->cellText(0, 1, 1), QStringLiteral("REFRI"));
    EXPECT_EQ(wb->cellText(0, 2, 1), QStringLiteral("1.5"));

    // Filled and saved, as an export fills a template.
    ExcelWorkbook filled = *wb;
    filled.setCell(0, 3, 1, ExcelCell::ofNumber(2.25, QStringLiteral("0.00")));
    QString error;
    const auto bytes = filled.toXlsxBytes(&error);
    ASSERT_TRUE(bytes) << error.toStdString();
    const auto back = ExcelWorkbook::fromXlsxBytes(*bytes, &error);
    ASSERT_TRUE(back) << error.toStdString();
    EXPECT_EQ(back->cellText(0, 1, 1), QStringLiteral("REFRI"));
    EXPECT_EQ(back->cellText(0, 3, 1), QStringLiteral("2.25"));
}
