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
