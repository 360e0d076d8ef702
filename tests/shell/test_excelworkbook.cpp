// Workbooks as the spreadsheet link holds them: reading .xls and .xlsx,
// filling an .xlsx template in place, and what an independent reader sees.
#include "fixtures/filesizelimit.h"
#include "fixtures/xlsx.h"
#include "shell/workbook/excelworkbook.h"

#include <gtest/gtest.h>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <QBuffer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

namespace {

// Opens the package, moves to the named entry and returns its bytes. A missing file, a missing
// entry or an entry that cannot be opened all give an empty array. The tests rely on that empty
// array to tell that a part is absent from a saved package.
QByteArray zipEntry(const QString& path, const QString& name)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip) || !zip.setCurrentFile(name))
        return {};
    QuaZipFile f(&zip);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Reads every entry in archive order as a name and bytes pair, so a package can be edited and then
// written back with writeZip. An archive that cannot be opened gives an empty list. An entry that
// fails to open is left out without notice.
QList<QPair<QString, QByteArray>> zipEntries(const QString& path)
{
    QList<QPair<QString, QByteArray>> entries;
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip))
        return entries;
    // goToFirstFile is false for an archive with no entries, so the loop body never runs and the
    // list stays empty.
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFile f(&zip);
        if (f.open(QIODevice::ReadOnly))
            entries.append({zip.getCurrentFileName(), f.readAll()});
    }
    return entries;
}

// Writes a new archive at path with the entries in list order. The first entry that cannot be
// opened for writing makes it return false at once.
bool writeZip(const QString& path, const QList<QPair<QString, QByteArray>>& entries)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    for (const auto& [name, data] : entries) {
        QuaZipFile f(&zip);
        if (!f.open(QIODevice::WriteOnly, QuaZipNewInfo(name)))
            return false;
        f.write(data);
    }
    // The zip error is read after close, so a failure while closing the archive also makes the
    // result false.
    zip.close();
    return zip.getZipError() == 0;
}

// Reads every token only so that any XML syntax error sets hasError. The content itself is not
// checked.
bool wellFormed(const QByteArray& xml)
{
    QXmlStreamReader rd(xml);
    while (!rd.atEnd())
        rd.readNext();
    return !rd.hasError();
}

// The template of the fill tests: a styled "Report" sheet and an "Other" one.
QList<XlsxFixtureSheet> templateSheets()
{
    // Report is the sheet the fill tests write into; Other is only compared byte for byte after
    // saving.
    XlsxFixtureSheet report;
    report.name = QStringLiteral("Report");
    // Each entry gives row, column, value and style, with rows and columns counted from 1, so {4,
    // 5, ...} is E4.
    report.cells = {
        {1, 1, QStringLiteral("Title"), XlsxBold},
        {2, 2, QVariant(), XlsxYellow},  // styled, empty: a cell to fill
        {3, 3, 1.5, XlsxTwoDecimals},
        {4, 4, QStringLiteral("keep"), XlsxPlain},
        {4, 5, 7, XlsxPlain},
        {8, 1, QStringLiteral("old"), XlsxBold},
    };
    // Column 5 (E) has the yellow style but no E5 cell, so a new E5 must pick up the column's
    // style.
    report.columnStyles = {{5, XlsxYellow}};
    // The width of column B is checked through the independent reader after the fill.
    report.columnWidths = {{2, 20.0}};
    // Row 6 has the bold-bordered style but no cells, so a new F6 must pick up the row's style
    // rather than anything from column F.
    report.rowStyles = {{6, XlsxBoldBorder}};
    report.merges = {QStringLiteral("A1:C1")};
    XlsxFixtureSheet other;
    other.name = QStringLiteral("Other");
    other.cells = {{1, 1, QStringLiteral("x"), XlsxPlain}};
    return {report, other};
}

// How a saved package shows a cell's number: the cell's cell format (its s
// attribute, "" when it has none) with that format's number format code and
// attributes, and whether the style sheet's counts match its lists.
struct CellNumberFormat {
    // Stays empty when the cell has no s attribute or when no c element carries this reference.
    QString style;
    QString code;  // "General" for numFmtId 0
    // The attributes of the cellXfs entry the cell points to, for example numFmtId, fillId and
    // fontId, so a test can see which cell format was copied.
    QMap<QString, QString> xf;
    // Stays false when the style sheet does not parse.
    bool countsMatch = false;
};

// Works in two passes. It first scans the sheet for the c element whose r equals ref; the last
// such element wins. It then parses the style sheet and resolves s to a cellXfs entry and that
// entry to a format code. QXmlStreamReader::name() is the local name, so prefixed parts such as
// x:c and x:xf are found the same way.
CellNumberFormat numberFormatOf(const QByteArray& styles, const QByteArray& sheet, const QString& ref)
{
    CellNumberFormat out;
    QXmlStreamReader sh(sheet);
    while (!sh.atEnd())
        if (sh.readNext() == QXmlStreamReader::StartElement && sh.name() == QLatin1String("c") &&
            sh.attributes().value(QLatin1String("r")) == ref)
            out.style = sh.attributes().value(QLatin1String("s")).toString();
    QMap<int, QString> codes{{0, QStringLiteral("General")},
                             {1, QStringLiteral("0")},
                             {2, QStringLiteral("0.00")},
                             {11, QStringLiteral("0.00E+00")}};
    QList<QMap<QString, QString>> xfs;
    int numFmtCount = -1, xfCount = -1, numFmts = 0;
    // Holds the local names of the open elements. Because of it, an xf under cellStyleXfs is not
    // mistaken for a cell format.
    QStringList stack;
    QXmlStreamReader st(styles);
    while (!st.atEnd()) {
        const auto tok = st.readNext();
        if (tok == QXmlStreamReader::EndElement)
            stack.removeLast();
        if (tok != QXmlStreamReader::StartElement)
            continue;
        const QString parent = stack.isEmpty() ? QString() : stack.last();
        stack << st.name().toString();
        const auto a = st.attributes();
        if (st.name() == QLatin1String("numFmts"))
            numFmtCount = a.value(QLatin1String("count")).toInt();
        else if (st.name() == QLatin1String("cellXfs"))
            xfCount = a.value(QLatin1String("count")).toInt();
        else if (st.name() == QLatin1String("numFmt")) {
            codes.insert(a.value(QLatin1String("numFmtId")).toInt(), a.value(QLatin1String("formatCode")).toString());
            ++numFmts;
        } else if (st.name() == QLatin1String("xf") && parent == QLatin1String("cellXfs")) {
            QMap<QString, QString> m;
            for (const auto& at : a)
                m.insert(at.name().toString(), at.value().toString());
            xfs << m;
        }
    }
    // On a parse error only style is filled in, so countsMatch stays false and code stays empty.
    if (st.hasError())
        return out;
    // Without a numFmts element, the counts match only if no numFmt exists. Otherwise the declared
    // count must equal the number found, so count="1" with two numFmt elements fails. An absent
    // cellXfs leaves xfCount at -1, which never equals a list size.
    out.countsMatch = (numFmtCount < 0 ? numFmts == 0 : numFmtCount == numFmts) && xfCount == xfs.size();
    // A cell with no s uses cell format 0. For example, s="3" selects the fourth xf under cellXfs.
    const int index = out.style.isEmpty() ? 0 : out.style.toInt();
    // An index past the list gives an empty map, so numFmtId falls back to "0" on the next line
    // and the code reads "General".
    out.xf = xfs.value(index);
    // For example, an xf with numFmtId="164" and a numFmt 164 whose formatCode is "0.00" gives
    // code "0.00".
    out.code = codes.value(out.xf.value(QStringLiteral("numFmtId"), QStringLiteral("0")).toInt(), QStringLiteral("?"));
    return out;
}

// Each test gets its own temporary directory, which is removed with the fixture. SetUp stops the
// test if the directory could not be made.
class Workbooks : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

}  // namespace

// Sheets are indexed from 0, while rows and columns are indexed from 1 in cellText.
TEST_F(Workbooks, ReadsXlsNumbersTextsAndEmptyCells)
{
    QString error;
    const auto wb = ExcelWorkbook::load(xlsFixturePath(QStringLiteral("points.xls")), &error);
    ASSERT_TRUE(wb) << error.toStdString();
    EXPECT_EQ(wb->format(), ExcelWorkbook::Format::Xls);
    EXPECT_EQ(wb->sheetNames(), QStringList{QStringLiteral("Sheet1")});
    // An empty text stands for both a blank cell and a position outside the sheet, such as (100,
    // 100). Numbers come back as short decimal texts like "-10" and "1E-7", while "   " shows that
    // a text of blanks is kept as it is.
    const struct {
        int row, col;
        const char* text;
    } cases[] = {
        {1, 1, "REFRI"},      {1, 6, "POWER"}, {2, 1, "R22"},  {2, 2, "-10"},        {2, 4, "2950"},
        {2, 5, "123.456"},    {2, 6, "45.6"},  {3, 3, "50.5"}, {3, 5, "1234567.25"}, {3, 6, "0.001"},
        {4, 1, "冷媒 R407C"}, {4, 4, ""},      {4, 5, "1E-7"}, {4, 6, "-12.5"},      {5, 1, "   "},
        {6, 1, ""},           {7, 1, "R404A"}, {100, 100, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(wb->cellText(0, c.row, c.col), QString::fromUtf8(c.text)) << c.row << "," << c.col;
    // A workbook read from .xls reports that it cannot be saved.
    EXPECT_FALSE(wb->canSave());
}

TEST_F(Workbooks, XlsSheetsAreFoundByName)
{
    const auto wb = ExcelWorkbook::load(xlsFixturePath(QStringLiteral("sheets.xls")));
    ASSERT_TRUE(wb);
    EXPECT_EQ(wb->sheetNames(), (QStringList{QStringLiteral("R22"), QStringLiteral("R134a"), QStringLiteral("Sheet 2"),
                                             QString::fromUtf8("冷媒")}));
    EXPECT_EQ(wb->findSheet(QStringLiteral("R134a")), 1);
    EXPECT_EQ(wb->findSheet(QStringLiteral("r134A")), 1);
    EXPECT_EQ(wb->findSheet(QString::fromUtf8("冷媒")), 3);
    // A name that no sheet has gives -1.
    EXPECT_EQ(wb->findSheet(QStringLiteral("R404A")), -1);
    EXPECT_EQ(wb->cellText(3, 2, 1), QStringLiteral("AB-400"));
    EXPECT_EQ(wb->cellText(3, 2, 3), QStringLiteral("0.86"));
    EXPECT_EQ(wb->cellText(1, 4, 3), QStringLiteral("0.84"));
    EXPECT_EQ(wb->cellText(0, 2, 4), QStringLiteral("2"));
    EXPECT_EQ(wb->cellText(0, 3, 4), QString());
}

TEST_F(Workbooks, XlsOpensOnTheSheetItWasSavedWith)
{
    // sheets.xls was saved on its first sheet, active.xls on its second; an
    // active sheet that is not there gives the first.
    EXPECT_EQ(ExcelWorkbook::load(xlsFixturePath(QStringLiteral("sheets.xls")))->activeSheet(), 0);
    const auto wb = ExcelWorkbook::load(xlsFixturePath(QStringLiteral("active.xls")));
    ASSERT_TRUE(wb);
    EXPECT_EQ(wb->sheetNames(), (QStringList{QStringLiteral("Notes"), QStringLiteral("Points")}));
    EXPECT_EQ(wb->activeSheet(), 1);

    QFile in(xlsFixturePath(QStringLiteral("active.xls")));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray bytes = in.readAll();
    const qsizetype window1 = bytes.indexOf(QByteArray("\x3D\x00\x12\x00", 4));
    ASSERT_GT(window1, 0);
    // The + 4 steps over the four bytes just found.
    bytes[window1 + 4 + 10] = 7;  // WINDOW1's active tab: sheet 8 of 2
    // The damaged copy goes into the test's temporary directory, so the fixture file stays
    // unchanged.
    const QString damaged = dir.filePath(QStringLiteral("damaged.xls"));
    QFile out(damaged);
    // Checking the byte count makes a short write fail here rather than show up as a misleading
    // load result.
    ASSERT_TRUE(out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size());
    out.close();
    const auto d = ExcelWorkbook::load(damaged);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->activeSheet(), 0);
    EXPECT_EQ(d->cellText(1, 2, 1), QStringLiteral("R22"));
}

// One error string is reused across three loads. The first two check its text, and the third
// checks only that the load is refused.
TEST_F(Workbooks, FilesThatAreNoWorkbooksAreRefused)
{
    QString error;
    EXPECT_FALSE(ExcelWorkbook::load(path(QStringLiteral("missing.xls")), &error));
    EXPECT_FALSE(error.isEmpty());
    QFile f(path(QStringLiteral("text.xls")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("REFRI;TE;TC\n");
    f.close();
    EXPECT_FALSE(ExcelWorkbook::load(f.fileName(), &error));
    EXPECT_TRUE(error.contains(QLatin1String("not a workbook"))) << error.toStdString();
    QFile z(path(QStringLiteral("empty.xlsx")));
    ASSERT_TRUE(z.open(QIODevice::WriteOnly));
    // The file begins with the zip local header signature followed by zeros, so it looks like a
    // package but holds no readable entry.
    z.write(QByteArray("PK\x03\x04", 4) + QByteArray(40, '\0'));
    z.close();
    EXPECT_FALSE(ExcelWorkbook::load(z.fileName(), &error));
}

TEST_F(Workbooks, ReadsXlsxWhateverItsName)
{
    // The cells list is filled in on the next statement, and the remaining members stay empty.
    XlsxFixtureSheet a{QStringLiteral("Data"), {}, {}, {}, {}, {}};
    a.cells = {
        {1, 1, QStringLiteral("REFRI")}, {2, 1, QString::fromUtf8("冷媒")}, {2, 2, -7.25}, {2, 3, 2950}, {2, 4, true},
        {3, 1, QStringLiteral("REFRI")}};
    XlsxFixtureSheet b{QStringLiteral("Second"), {{{1, 1, QStringLiteral("b")}}}, {}, {}, {}, {}};
    ASSERT_TRUE(writeXlsxFixture(path(QStringLiteral("Data_CST.xls")), {a, b}, 1));
    const auto wb = ExcelWorkbook::load(path(QStringLiteral("Data_CST.xls")));
    ASSERT_TRUE(wb);
    EXPECT_EQ(wb->format(), ExcelWorkbook::Format::Xlsx);
    EXPECT_EQ(wb->activeSheet(), 1);
    EXPECT_EQ(wb->cellText(0, 1, 1), QStringLiteral("REFRI"));
    EXPECT_EQ(wb->cellText(0, 2, 1), QString::fromUtf8("冷媒"));
    EXPECT_EQ(wb->cellText(0, 2, 2), QStringLiteral("-7.25"));
    EXPECT_EQ(wb->cellText(0, 2, 3), QStringLiteral("2950"));
    // A boolean cell reads back as "TRUE", and the integer 2950 reads back without a decimal
    // point.
    EXPECT_EQ(wb->cellText(0, 2, 4), QStringLiteral("TRUE"));
    EXPECT_EQ(wb->cellText(0, 3, 1), QStringLiteral("REFRI"));
    EXPECT_EQ(wb->cellText(1, 1, 1), QStringLiteral("b"));
}

// The heart of the exports: a copied template is filled in place.
TEST_F(Workbooks, FilledTemplateKeepsStylesAndUntouchedCells)
{
    const QString file = path(QStringLiteral("out.xlsx"));
    ASSERT_TRUE(writeXlsxFixture(file, templateSheets()));
    const QByteArray stylesBefore = zipEntry(file, QStringLiteral("xl/styles.xml"));
    const QByteArray otherBefore = zipEntry(file, QStringLiteral("xl/worksheets/sheet2.xml"));
    // If this part were missing, the byte comparison later on would compare two empty arrays and
    // pass for nothing.
    ASSERT_FALSE(stylesBefore.isEmpty());

    auto wb = ExcelWorkbook::load(file);
    ASSERT_TRUE(wb);
    // Quotes, <, & and > must be escaped on writing, and the non-ASCII text and the trailing blank
    // must come back unchanged.
    const QString tricky = QString::fromUtf8("say \"hi\" <&> 冷媒 ");
    wb->setCell(0, 2, 2, ExcelCell::ofText(QStringLiteral("filled")));     // styled empty cell
    wb->setCell(0, 3, 3, ExcelCell::ofNumber(2.25));                       // number with format 0.00
    wb->setCell(0, 5, 5, ExcelCell::ofText(QStringLiteral("col style")));  // new cell in a styled column
    wb->setCell(0, 6, 6, ExcelCell::ofText(QStringLiteral("row style")));  // new cell in a styled row
    wb->setCell(0, 7, 7, ExcelCell::ofText(QStringLiteral("plain")));
    wb->setCell(0, 10, 1, ExcelCell::ofText(tricky));
    wb->setCell(0, 1, 8, ExcelCell::ofText(QStringLiteral("gone")));  // written, then emptied
    wb->setCell(0, 1, 8, ExcelCell::empty());
    wb->setCell(0, 8, 1, ExcelCell::empty());                          // emptied, keeps its style
    wb->setCell(0, 4, 5, ExcelCell::ofText(QStringLiteral("first")));  // the last write wins
    wb->setCell(0, 4, 5, ExcelCell::ofText(QStringLiteral("last")));
    QString error;
    // A successful save clears the modified flag.
    ASSERT_TRUE(wb->save(&error)) << error.toStdString();
    EXPECT_FALSE(wb->isModified());

    // Parts other than the written sheet stay byte for byte.
    EXPECT_EQ(zipEntry(file, QStringLiteral("xl/styles.xml")), stylesBefore);
    EXPECT_EQ(zipEntry(file, QStringLiteral("xl/worksheets/sheet2.xml")), otherBefore);
    EXPECT_TRUE(wellFormed(zipEntry(file, QStringLiteral("xl/worksheets/sheet1.xml"))));

    // Our reader.
    const auto back = ExcelWorkbook::load(file);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->cellText(0, 1, 1), QStringLiteral("Title"));
    EXPECT_EQ(back->cellText(0, 2, 2), QStringLiteral("filled"));
    EXPECT_EQ(back->cellText(0, 3, 3), QStringLiteral("2.25"));
    EXPECT_EQ(back->cellText(0, 4, 4), QStringLiteral("keep"));
    EXPECT_EQ(back->cellText(0, 4, 5), QStringLiteral("last"));
    EXPECT_EQ(back->cellText(0, 10, 1), tricky);
    // cell() rather than cellText is used here so that a cell with an empty text cannot pass for
    // an empty cell.
    EXPECT_TRUE(back->cell(0, 1, 8).isEmpty());
    EXPECT_TRUE(back->cell(0, 8, 1).isEmpty());
    EXPECT_EQ(back->cellText(1, 1, 1), QStringLiteral("x"));

    // A reader independent of ours.
    const OpenpyxlResult r = readWithOpenpyxl(file);
    if (r.status == OpenpyxlResult::Unavailable)
        GTEST_SKIP() << r.message.toStdString();
    ASSERT_EQ(r.status, OpenpyxlResult::Ok) << r.message.toStdString();
    // Looks up a cell of the Report sheet in the JSON result of the independent reader.
    auto cell = [&](const char* name) {
        return openpyxlCell(r.workbook, QStringLiteral("Report"), QLatin1String(name));
    };
    EXPECT_EQ(cell("A1").value("v").toString(), QStringLiteral("Title"));
    EXPECT_TRUE(cell("A1").value("bold").toBool());
    EXPECT_EQ(cell("B2").value("v").toString(), QStringLiteral("filled"));
    // The filled B2 keeps the template's yellow fill.
    EXPECT_EQ(cell("B2").value("fill").toString(), QStringLiteral("FFFFFF00"));
    EXPECT_DOUBLE_EQ(cell("C3").value("v").toDouble(), 2.25);
    EXPECT_EQ(cell("C3").value("fmt").toString(), QStringLiteral("0.00"));
    EXPECT_EQ(cell("D4").value("v").toString(), QStringLiteral("keep"));
    EXPECT_EQ(cell("E4").value("v").toString(), QStringLiteral("last"));
    EXPECT_EQ(cell("E5").value("v").toString(), QStringLiteral("col style"));
    EXPECT_EQ(cell("E5").value("fill").toString(), QStringLiteral("FFFFFF00"));
    EXPECT_EQ(cell("F6").value("v").toString(), QStringLiteral("row style"));
    EXPECT_TRUE(cell("F6").value("bold").toBool());
    EXPECT_EQ(cell("G7").value("v").toString(), QStringLiteral("plain"));
    // G7 had no style of row, column or cell, so it must not turn bold.
    EXPECT_FALSE(cell("G7").value("bold").toBool());
    EXPECT_EQ(cell("A10").value("v").toString(), tricky);
    EXPECT_TRUE(cell("H1").isEmpty());  // written, emptied: never created
    EXPECT_TRUE(cell("A8").value("v").isNull());
    EXPECT_TRUE(cell("A8").value("bold").toBool());
    EXPECT_EQ(openpyxlCell(r.workbook, QStringLiteral("Other"), QStringLiteral("A1")).value("v").toString(),
              QStringLiteral("x"));
    // Report is the first entry of the sheets array, in the order of the template.
    const QJsonObject report = r.workbook.value("sheets").toArray().at(0).toObject();
    EXPECT_TRUE(report.value("merged").toArray().contains(QStringLiteral("A1:C1")));
    EXPECT_DOUBLE_EQ(report.value("widths").toObject().value("B").toDouble(), 20.0);
}

// Numbers typed into a template (figures of an export) are saved in number
// formats that show their digits: a cell whose format is General gets a copy
// of it with the number format; one the template formats keeps its format.
// Everything else of the style sheet stays as it was.
TEST_F(Workbooks, WrittenNumbersGetFormatsThatShowTheirDigits)
{
    const QString file = path(QStringLiteral("numbers.xlsx"));
    ASSERT_TRUE(writeXlsxFixture(file, templateSheets()));
    const QByteArray stylesBefore = zipEntry(file, QStringLiteral("xl/styles.xml"));
    auto wb = ExcelWorkbook::load(file);
    ASSERT_TRUE(wb);
    const struct {
        int row, col;
        const char* ref;
        double number;
        const char* format;  // written with the number
        const char* shown;   // format of the saved cell
        const char* base;    // the cell format it copies: attribute=value
    } cases[] = {
        {2, 2, "B2", 54.4, "0.00", "0.00", "fillId=2"},                           // styled, General
        {3, 3, "C3", 104181.3194639, "0.0000000", "0.00", "numFmtId=164"},        // the template's own format
        {5, 5, "E5", -10, "0", "0", "fillId=2"},                                  // new, column style
        {6, 6, "F6", 12.5, "0.0", "0.0", "borderId=1"},                           // new, row style
        {7, 7, "G7", -1.234567e-05, "0.000000E+00", "0.000000E+00", "fontId=0"},  // new, no style
        {9, 1, "A9", 0.25, "0.00", "0.00", "fillId=0"},                           // same format, other style
        {9, 2, "B9", 1.5, "0.0", "0.0", "borderId=0"},                            // same format, other style
        {9, 3, "C9", 7, "", "General", "fontId=0"},                               // no format: as it is
        {9, 4, "D9", 3.5e20, "0.0E-00", "0.0E-00", "fontId=0"},
    };
    for (const auto& c : cases)
        wb->setCell(0, c.row, c.col, ExcelCell::ofNumber(c.number, QLatin1String(c.format)));
    // A text that looks like a number is stored as text and gets no number format.
    wb->setCell(0, 4, 4, ExcelCell::ofText(QStringLiteral("54.4")));  // a text stays a text
    QString error;
    ASSERT_TRUE(wb->save(&error)) << error.toStdString();

    const QByteArray styles = zipEntry(file, QStringLiteral("xl/styles.xml"));
    const QByteArray sheet = zipEntry(file, QStringLiteral("xl/worksheets/sheet1.xml"));
    ASSERT_TRUE(wellFormed(styles));
    // For each case the check is that the counts are consistent, that the code the saved cell
    // shows is right, and that one attribute of the copied cell format is right.
    for (const auto& c : cases) {
        const CellNumberFormat f = numberFormatOf(styles, sheet, QLatin1String(c.ref));
        EXPECT_TRUE(f.countsMatch) << c.ref;
        EXPECT_EQ(f.code, QLatin1String(c.shown)) << c.ref;
        // Splits "fillId=2" into the attribute name and its expected value.
        const QStringList base = QString::fromLatin1(c.base).split(u'=');
        EXPECT_EQ(f.xf.value(base[0]), base[1]) << c.ref;
    }
    // The template's own cell format keeps its index, 3; it is neither copied nor renumbered.
    EXPECT_EQ(numberFormatOf(styles, sheet, QStringLiteral("C3")).style, QStringLiteral("3"));
    EXPECT_EQ(numberFormatOf(styles, sheet, QStringLiteral("C9")).style, QString());
    // F6's copy comes from the row's bold style, whose fontId is 1, not from cell format 0.
    EXPECT_EQ(numberFormatOf(styles, sheet, QStringLiteral("F6")).xf.value("fontId"), QStringLiteral("1"));
    // The style sheet as it was, with formats added at the ends of the lists.
    const QString before = QString::fromUtf8(stylesBefore), after = QString::fromUtf8(styles);
    // Returns the text from the first occurrence of from up to the next occurrence of to.
    const auto cut = [](const QString& s, const char* from, const char* to) {
        const qsizetype a = s.indexOf(QLatin1String(from));
        return s.mid(a, s.indexOf(QLatin1String(to), a) - a);
    };
    // The text before numFmts, the text between the two lists and the text after cellXfs must all
    // be identical. Only the numFmts and cellXfs lists may change.
    EXPECT_EQ(after.left(after.indexOf("<numFmts")), before.left(before.indexOf("<numFmts")));
    EXPECT_EQ(cut(after, "</numFmts>", "<cellXfs"), cut(before, "</numFmts>", "<cellXfs"));
    EXPECT_EQ(after.mid(after.indexOf("</cellXfs>")), before.mid(before.indexOf("</cellXfs>")));
    // Returns what lies between the end of the opening tag and the closing tag. mid(1) drops the
    // '<' of tag, so "<numFmts" becomes "</numFmts>".
    const auto inner = [](const QString& s, const char* tag) {
        const qsizetype a = s.indexOf(QLatin1Char('>'), s.indexOf(QLatin1String(tag))) + 1;
        return s.mid(a, s.indexOf(QStringLiteral("</") + QLatin1String(tag).mid(1) + u'>') - a);
    };
    // The old entries must remain as a prefix, so new formats are only appended and existing
    // indices stay valid.
    EXPECT_TRUE(inner(after, "<numFmts").startsWith(inner(before, "<numFmts")));
    EXPECT_TRUE(inner(after, "<cellXfs").startsWith(inner(before, "<cellXfs")));
    EXPECT_GT(inner(after, "<cellXfs").size(), inner(before, "<cellXfs").size());
    // The space after numFmt keeps the count from also matching "<numFmts".
    EXPECT_EQ(after.count(QLatin1String("<numFmt ")), 4);  // 164, and "0.0", "0.000000E+00", "0.0E-00"

    // Our reader: numbers.
    auto back = ExcelWorkbook::load(file);
    ASSERT_TRUE(back);
    for (const auto& c : cases) {
        EXPECT_EQ(back->cell(0, c.row, c.col).kind, ExcelCell::Kind::Number) << c.ref;
        // The doubles are compared exactly, so 104181.3194639 must come back unrounded even though
        // it is shown with two decimals.
        EXPECT_EQ(back->cell(0, c.row, c.col).number, c.number) << c.ref;
    }
    EXPECT_EQ(back->cell(0, 4, 4), ExcelCell::ofText(QStringLiteral("54.4")));

    // Saved again with more numbers in the same formats: no cell format or
    // number format is added twice.
    back->setCell(0, 11, 1, ExcelCell::ofNumber(2.5, QStringLiteral("0.00")));
    back->setCell(0, 11, 2, ExcelCell::ofNumber(-7.5, QStringLiteral("0.0")));
    // B2 already got 0.00 in the first save, so it is no longer General and the 0.000 given here
    // is ignored.
    back->setCell(0, 2, 2, ExcelCell::ofNumber(1.125, QStringLiteral("0.000")));  // keeps the format it got
    ASSERT_TRUE(back->save(&error)) << error.toStdString();
    const QByteArray again = zipEntry(file, QStringLiteral("xl/styles.xml"));
    // An identical style sheet shows that nothing was added by the second save.
    EXPECT_EQ(again, styles);
    const QByteArray sheetAgain = zipEntry(file, QStringLiteral("xl/worksheets/sheet1.xml"));
    EXPECT_EQ(numberFormatOf(again, sheetAgain, QStringLiteral("A11")).style,
              numberFormatOf(styles, sheet, QStringLiteral("A9")).style);
    EXPECT_EQ(numberFormatOf(again, sheetAgain, QStringLiteral("B11")).style,
              numberFormatOf(styles, sheet, QStringLiteral("B9")).style);
    EXPECT_EQ(numberFormatOf(again, sheetAgain, QStringLiteral("B2")).code, QStringLiteral("0.00"));

    // The file read here is the one from the second save, so A11 exists.
    const OpenpyxlResult r = readWithOpenpyxl(path(QStringLiteral("numbers.xlsx")));
    if (r.status == OpenpyxlResult::Unavailable)
        GTEST_SKIP() << r.message.toStdString();
    ASSERT_EQ(r.status, OpenpyxlResult::Ok) << r.message.toStdString();
    auto cell = [&](const char* name) {
        return openpyxlCell(r.workbook, QStringLiteral("Report"), QLatin1String(name));
    };
    EXPECT_EQ(cell("G7").value("t").toString(), QStringLiteral("n"));
    EXPECT_DOUBLE_EQ(cell("G7").value("v").toDouble(), -1.234567e-05);
    EXPECT_EQ(cell("G7").value("fmt").toString(), QStringLiteral("0.000000E+00"));
    EXPECT_EQ(openpyxlShownText(cell("G7")), QStringLiteral("-1.234567E-05"));
    // With 0.00, 104181.3194639 is shown rounded to 104181.32.
    EXPECT_EQ(openpyxlShownText(cell("C3")), QStringLiteral("104181.32"));
    EXPECT_EQ(openpyxlShownText(cell("E5")), QStringLiteral("-10"));
    EXPECT_EQ(cell("E5").value("fill").toString(), QStringLiteral("FFFFFF00"));
    EXPECT_EQ(openpyxlShownText(cell("F6")), QStringLiteral("12.5"));
    EXPECT_TRUE(cell("F6").value("bold").toBool());
    EXPECT_EQ(openpyxlShownText(cell("A11")), QStringLiteral("2.50"));
    // With 0.0E-00, 3.5e20 is shown as 3.5E20, with no sign on the exponent.
    EXPECT_EQ(openpyxlShownText(cell("D9")), QStringLiteral("3.5E20"));
    EXPECT_EQ(cell("D4").value("v").toString(), QStringLiteral("54.4"));
}

// Style sheets as other programs write them: without number formats, with
// an empty list of them, with a prefix, with a byte order mark and cell
// formats holding an alignment, with the format already there; and a
// package without a style sheet, whose numbers stay General.
TEST_F(Workbooks, NumberFormatsGoIntoStyleSheetsOfEveryShape)
{
    // Every case begins with this declaration, except that one case has a byte order mark in front
    // and one has CRLF line ends.
    const QString head = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n");
    // Fonts, fills, borders and cell style formats shared by the cases. The cell style formats are
    // kept apart from cellXfs so that numberFormatOf only counts the latter.
    const QString fonts = QStringLiteral(
        "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts><fills count=\"2\"><fill>"
        "<patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/></fill></fills>"
        "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
        "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>");
    const QString ns = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
    // The fixture's sheet uses cell formats 0 to 4: the first given, four plain ones after it.
    const auto cellXfs = [](const QString& first, const QString& pfx = QString()) {
        // pfx is prepended to every element name, so with "x:" the list reads <x:cellXfs ...><x:xf
        // .../></x:cellXfs>.
        QString x = u'<' + pfx + QStringLiteral("cellXfs count=\"5\">") + first;
        for (int i = 0; i < 4; ++i)
            x += u'<' + pfx + QStringLiteral("xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>");
        return x + QStringLiteral("</") + pfx + QStringLiteral("cellXfs>");
    };
    const QString plainXf = QStringLiteral("<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>");
    // After one number in format 0.000 is written into the new cell A12, each case expects this
    // code and this number of numFmt elements.
    const struct {
        const char* what;
        QString styles;  // empty: no style sheet at all
        const char* code;
        int numFmts;  // numFmt elements afterwards
    } cases[] = {
        {"no number formats", head + "<styleSheet xmlns=\"" + ns + "\">" + fonts + cellXfs(plainXf) + "</styleSheet>",
         "0.000", 1},
        {"an empty list of number formats",
         head + "<styleSheet xmlns=\"" + ns + "\"><numFmts count=\"0\"/>" + fonts + cellXfs(plainXf) + "</styleSheet>",
         "0.000", 1},
        {"a prefix",
         head + "<x:styleSheet xmlns:x=\"" + ns + "\">" + QString(fonts).replace("<", "<x:").replace("<x:/", "</x:") +
             cellXfs(QString(plainXf).replace("<", "<x:"), QStringLiteral("x:")) + "</x:styleSheet>",
         "0.000", 1},
        {"a byte order mark and alignments",
         QChar(0xFEFF) + head + "<styleSheet xmlns=\"" + ns + "\">" + fonts +
             cellXfs("<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" "
                     "applyAlignment=\"1\"><alignment horizontal=\"center\"/></xf>") +
             "</styleSheet>",
         "0.000", 1},
        {"line breaks and indentation",
         QString(head).replace("\n", "\r\n") + "<styleSheet xmlns=\"" + ns + "\">\r\n  <numFmts count=\"1\">\r\n    " +
             "<numFmt numFmtId=\"164\" formatCode=\"0.0\"/>\r\n  </numFmts>\r\n  " + fonts + "\r\n  " +
             QString(cellXfs(plainXf)).replace("><", ">\r\n    <").replace("    </cellXfs>", "  </cellXfs>") +
             "\r\n</styleSheet>\r\n",
         "0.000", 2},
        {"the format already there",
         head + "<styleSheet xmlns=\"" + ns +
             "\"><numFmts count=\"1\"><numFmt numFmtId=\"170\" formatCode=\"0.000\"/></numFmts>" + fonts +
             cellXfs(plainXf) + "</styleSheet>",
         "0.000", 1},
        {"no style sheet", QString(), "General", 0},
    };
    // The template is rebuilt for each case because the previous case saved into its own copy.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString made = path(QStringLiteral("made.xlsx"));
        ASSERT_TRUE(writeXlsxFixture(made, templateSheets()));
        QList<QPair<QString, QByteArray>> entries = zipEntries(made);
        // Walking backwards keeps removeAt from skipping the entry that follows the removed one.
        for (int i = int(entries.size()) - 1; i >= 0; --i)
            if (entries[i].first == QLatin1String("xl/styles.xml")) {
                if (c.styles.isEmpty())
                    entries.removeAt(i);
                else
                    entries[i].second = c.styles.toUtf8();
            }
        const QString file = path(QStringLiteral("shape.xlsx"));
        // The shape.xlsx saved by the previous case is removed first, so each case is written from
        // its own entries.
        QFile::remove(file);
        ASSERT_TRUE(writeZip(file, entries));
        auto wb = ExcelWorkbook::load(file);
        ASSERT_TRUE(wb);
        // A12 has no style, so its new cell format is a copy of cell format 0, which is the first
        // xf the case supplies.
        wb->setCell(0, 12, 1, ExcelCell::ofNumber(1.125, QStringLiteral("0.000")));
        QString error;
        ASSERT_TRUE(wb->save(&error)) << error.toStdString();
        const QByteArray styles = zipEntry(file, QStringLiteral("xl/styles.xml"));
        const QByteArray sheet = zipEntry(file, QStringLiteral("xl/worksheets/sheet1.xml"));
        if (!c.styles.isEmpty()) {
            ASSERT_TRUE(wellFormed(styles));
            // A byte order mark in the input must be kept on writing, and none must be added when
            // the input has none.
            EXPECT_EQ(styles.startsWith("\xEF\xBB\xBF"), c.styles.startsWith(QChar(0xFEFF)));
            const CellNumberFormat f = numberFormatOf(styles, sheet, QStringLiteral("A12"));
            EXPECT_TRUE(f.countsMatch);
            EXPECT_EQ(f.code, QLatin1String(c.code));
            // Counts numFmt elements with or without the x: prefix. The trailing space excludes
            // numFmts.
            EXPECT_EQ(QString::fromUtf8(styles).count(QRegularExpression(QStringLiteral("<(x:)?numFmt "))), c.numFmts);
            // The new cell format is a copy of the first, alignment and all.
            EXPECT_EQ(QString::fromUtf8(styles).count(QLatin1String("<alignment horizontal=\"center\"/></xf>")),
                      c.styles.contains(QLatin1String("alignment")) ? 2 : 0);
        } else {
            // Without a style sheet, saving adds none, and the number is written without an s
            // attribute.
            EXPECT_TRUE(styles.isEmpty());
            EXPECT_EQ(numberFormatOf(styles, sheet, QStringLiteral("A12")).style, QString());
        }
        const auto back = ExcelWorkbook::load(file);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->cell(0, 12, 1).number, 1.125);
        // The case without a style sheet has no format to check through the independent reader.
        if (c.styles.isEmpty())
            continue;
        const OpenpyxlResult r = readWithOpenpyxl(file);
        // continue rather than GTEST_SKIP, so the remaining cases still run their own checks.
        if (r.status == OpenpyxlResult::Unavailable)
            continue;
        ASSERT_EQ(r.status, OpenpyxlResult::Ok) << r.message.toStdString();
        const QJsonObject cell = openpyxlCell(r.workbook, QStringLiteral("Report"), QStringLiteral("A12"));
        EXPECT_EQ(cell.value("fmt").toString(), QLatin1String(c.code));
        EXPECT_EQ(openpyxlShownText(cell), QStringLiteral("1.125"));
    }
}

// A new workbook's numbers get their formats too.
TEST_F(Workbooks, NewWorkbookSavesAsXlsx)
{
    // A workbook built from sheet names alone, with no file behind it until saveAs.
    ExcelWorkbook wb({QStringLiteral("One"), QString::fromUtf8("冷媒")});
    wb.setCell(0, 1, 1, ExcelCell::ofText(QStringLiteral("a")));
    wb.setCell(0, 2, 3, ExcelCell::ofNumber(0.1));
    wb.setCell(0, 2, 4, ExcelCell::ofNumber(0.1, QStringLiteral("0.000")));
    wb.setCell(1, 5, 2, ExcelCell::ofText(QString::fromUtf8("冷媒 R22")));
    wb.setCell(1, 6, 2, ExcelCell::ofFormula(QStringLiteral("1+2")));
    const QString file = path(QStringLiteral("new.xlsx"));
    QString error;
    ASSERT_TRUE(wb.saveAs(file, &error)) << error.toStdString();
    const auto back = ExcelWorkbook::load(file);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->sheetNames(), wb.sheetNames());
    EXPECT_EQ(back->cellText(0, 1, 1), QStringLiteral("a"));
    EXPECT_EQ(back->cellText(0, 2, 3), QStringLiteral("0.1"));
    EXPECT_EQ(back->cellText(1, 5, 2), QString::fromUtf8("冷媒 R22"));
    EXPECT_EQ(back->cell(1, 6, 2).kind, ExcelCell::Kind::Formula);

    const OpenpyxlResult r = readWithOpenpyxl(file);
    if (r.status == OpenpyxlResult::Unavailable)
        GTEST_SKIP() << r.message.toStdString();
    ASSERT_EQ(r.status, OpenpyxlResult::Ok) << r.message.toStdString();
    EXPECT_DOUBLE_EQ(openpyxlCell(r.workbook, QStringLiteral("One"), QStringLiteral("C2")).value("v").toDouble(), 0.1);
    EXPECT_EQ(openpyxlCell(r.workbook, QStringLiteral("One"), QStringLiteral("C2")).value("fmt").toString(),
              QStringLiteral("General"));
    EXPECT_EQ(openpyxlShownText(openpyxlCell(r.workbook, QStringLiteral("One"), QStringLiteral("D2"))),
              QStringLiteral("0.100"));
    EXPECT_EQ(openpyxlCell(r.workbook, QString::fromUtf8("冷媒"), QStringLiteral("B6")).value("v").toString(),
              QStringLiteral("=1+2"));
}

TEST_F(Workbooks, TextsThatXmlCannotCarryRoundTrip)
{
    // A default-constructed workbook already has sheet 0 to write into.
    ExcelWorkbook wb;
    // Each text tests a different case: a tab and a CRLF pair that XML whitespace handling could
    // alter, control characters that XML 1.0 cannot hold, a literal text in the _xHHHH_ escape
    // form of spreadsheet XML that must not be unescaped, blanks at both ends, and a character
    // outside the Basic Multilingual Plane.
    const QString texts[] = {
        QStringLiteral("tab\there"),     QStringLiteral("line\r\nbreak"), QString::fromUtf8("ctl\x01\x1f"),
        QStringLiteral("_x0041_ stays"), QStringLiteral("  blanks  "),    QString::fromUtf8("😀 wide"),
    };
    for (int i = 0; i < int(std::size(texts)); ++i)
        wb.setCell(0, i + 1, 1, ExcelCell::ofText(texts[i]));
    const QString file = path(QStringLiteral("texts.xlsx"));
    ASSERT_TRUE(wb.saveAs(file));
    auto back = ExcelWorkbook::load(file);
    ASSERT_TRUE(back);
    for (int i = 0; i < int(std::size(texts)); ++i)
        EXPECT_EQ(back->cellText(0, i + 1, 1), texts[i]) << i;

    // Written again beside them: the cells already there are copied as they are.
    for (int i = 0; i < int(std::size(texts)); ++i)
        back->setCell(0, i + 1, 2, ExcelCell::ofText(texts[i] + QStringLiteral("!")));
    ASSERT_TRUE(back->save());
    const auto again = ExcelWorkbook::load(file);
    ASSERT_TRUE(again);
    for (int i = 0; i < int(std::size(texts)); ++i) {
        EXPECT_EQ(again->cellText(0, i + 1, 1), texts[i]) << i;
        EXPECT_EQ(again->cellText(0, i + 1, 2), texts[i] + QStringLiteral("!")) << i;
    }
}

// Templates saved by a spreadsheet program carry a calculation chain that
// names the formula cells; once a formula cell is overwritten the chain must
// go, or the program reports the file as damaged.
TEST_F(Workbooks, OverwritingFormulasDropsTheCalculationChain)
{
    ExcelWorkbook made;
    made.setCell(0, 1, 1, ExcelCell::ofNumber(2));
    made.setCell(0, 2, 1, ExcelCell::ofFormula(QStringLiteral("A1*2")));
    const QString file = path(QStringLiteral("chain.xlsx"));
    ASSERT_TRUE(made.saveAs(file));
    // A calculation chain is spliced into the saved package. It takes three changes: an Override
    // in the content types, a Relationship in the workbook relationships, and the xl/calcChain.xml
    // part itself.
    auto entries = zipEntries(file);
    for (auto& [name, data] : entries) {
        if (name == QLatin1String("[Content_Types].xml"))
            data.replace("</Types>",
                         "<Override PartName=\"/xl/calcChain.xml\" ContentType=\"application/"
                         "vnd.openxmlformats-officedocument.spreadsheetml.calcChain+xml\"/></Types>");
        if (name == QLatin1String("xl/_rels/workbook.xml.rels"))
            data.replace("</Relationships>",
                         "<Relationship Id=\"rId99\" Type=\"http://schemas.openxmlformats.org/"
                         "officeDocument/2006/relationships/calcChain\" Target=\"calcChain.xml\"/>"
                         "</Relationships>");
    }
    entries.append({QStringLiteral("xl/calcChain.xml"),
                    "<calcChain xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                    "<c r=\"A2\" i=\"1\"/></calcChain>"});
    ASSERT_TRUE(writeZip(file, entries));

    auto wb = ExcelWorkbook::load(file);
    ASSERT_TRUE(wb);
    wb->setCell(0, 2, 1, ExcelCell::ofText(QStringLiteral("no formula")));
    ASSERT_TRUE(wb->save());
    // All three traces of the chain must be gone. A reference left to a missing part would be as
    // damaging as a chain naming a cell that is no longer a formula.
    EXPECT_TRUE(zipEntry(file, QStringLiteral("xl/calcChain.xml")).isEmpty());
    EXPECT_FALSE(zipEntry(file, QStringLiteral("[Content_Types].xml")).contains("calcChain"));
    EXPECT_FALSE(zipEntry(file, QStringLiteral("xl/_rels/workbook.xml.rels")).contains("calcChain"));
    EXPECT_EQ(ExcelWorkbook::load(file)->cellText(0, 2, 1), QStringLiteral("no formula"));
}

// A full disk: the save fails with the reason, and an earlier workbook of
// that name stays as it was.
TEST_F(Workbooks, AFullDiskKeepsTheOldWorkbook)
{
    ExcelWorkbook older({QStringLiteral("Old")});
    older.setCell(0, 1, 1, ExcelCell::ofText(QStringLiteral("older export")));
    const QString file = path(QStringLiteral("export.xlsx"));
    ASSERT_TRUE(older.saveAs(file));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();

    ExcelWorkbook wb({QStringLiteral("New")});
    wb.setCell(0, 1, 1, ExcelCell::ofText(QStringLiteral("new export")));
    QString error;
    {
        // The limit is held only inside this block, so the checks below read the file with no
        // limit in force.
        FileSizeLimit full(64);
        // Asserting that the limit is active means a system where no limit can be set fails here
        // rather than at the save.
        ASSERT_TRUE(full.active());
        EXPECT_FALSE(wb.saveAs(file, &error));
    }
    // The error names the incomplete write, not some unrelated failure.
    EXPECT_TRUE(error.contains(QStringLiteral("could not be written completely"))) << error.toStdString();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    const auto back = ExcelWorkbook::load(file);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->cellText(0, 1, 1), QStringLiteral("older export"));
}

TEST_F(Workbooks, XlsCannotBeSaved)
{
    auto wb = ExcelWorkbook::load(xlsFixturePath(QStringLiteral("points.xls")));
    ASSERT_TRUE(wb);
    wb->setCell(0, 1, 1, ExcelCell::ofText(QStringLiteral("x")));
    EXPECT_EQ(wb->cellText(0, 1, 1), QStringLiteral("x"));
    QString error;
    EXPECT_FALSE(wb->saveAs(path(QStringLiteral("copy.xls")), &error));
    // A refused save leaves no file behind.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("copy.xls"))));
}

// How the sheet prints (its sheetPr before the dimension, its page setup
// after the cells) stays as it was when cells are written.
TEST(SheetXml, KeepsThePageSetup)
{
    // The sheet properties that come before the dimension must be kept byte for byte.
    const QByteArray head =
        "<worksheet xmlns=\"m\"><sheetPr><tabColor rgb=\"FF00FF00\"/>"
        "<pageSetUpPr fitToPage=\"1\"/></sheetPr>";
    // The merges, margins and page setup that follow sheetData must be kept byte for byte.
    const QByteArray tail =
        "<mergeCells count=\"1\"><mergeCell ref=\"A1:C1\"/></mergeCells>"
        "<pageMargins left=\"0.5\" right=\"0.5\" top=\"0.6\" bottom=\"0.6\" header=\"0.3\" "
        "footer=\"0.3\"/><pageSetup paperSize=\"9\" fitToWidth=\"1\" fitToHeight=\"0\"/>"
        "</worksheet>";
    // rewriteSheetXml takes the sheet XML and the cells to write, keyed by excelCellKey(row,
    // column), and returns nothing when it refuses the input.
    const auto out = rewriteSheetXml(head + "<dimension ref=\"A1\"/><sheetData/>" + tail,
                                     {{excelCellKey(2, 2), ExcelCell::ofNumber(7)}});
    ASSERT_TRUE(out);
    // The dimension is recomputed from the cells now present, so the old A1 becomes B2 rather than
    // A1:B2. A number is written with no t attribute.
    EXPECT_EQ(*out, head + "<dimension ref=\"B2\"/><sheetData><row r=\"2\"><c r=\"B2\"><v>7</v></c></row></sheetData>" +
                        tail);
}

// Sheet parts as other programs write them: cells without references, an
// empty sheetData, a prefixed namespace, indentation, a calculation chain.
TEST(SheetXml, RewritesUnusualSheetParts)
{
    {
        const QByteArray xml = "<worksheet xmlns=\"m\"><dimension ref=\"A1\"/><sheetData/></worksheet>";
        // B3 is listed before A1, yet the rows come out in ascending order with a dimension of
        // A1:B3. A text is written as an inline string with xml:space="preserve".
        const auto out = rewriteSheetXml(xml, {{excelCellKey(3, 2), ExcelCell::ofNumber(5)},
                                               {excelCellKey(1, 1), ExcelCell::ofText(QStringLiteral("t"))}});
        ASSERT_TRUE(out);
        EXPECT_EQ(
            *out,
            QByteArray("<worksheet xmlns=\"m\"><dimension ref=\"A1:B3\"/><sheetData>"
                       "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t xml:space=\"preserve\">t</t></is></c></row>"
                       "<row r=\"3\"><c r=\"B3\"><v>5</v></c></row></sheetData></worksheet>"));
    }
    {
        // Rows and cells placed by their order only.
        const QByteArray xml =
            "<worksheet xmlns=\"m\"><sheetData><row><c><v>1</v></c><c s=\"2\"><v>2</v></c></row>"
            "<row><c><v>3</v></c></row></sheetData></worksheet>";
        // Rows and cells without r are numbered by position, so the second c of the first row is
        // B1. Its s="2" is kept while its value becomes 9, and D1 is appended after it.
        const auto out = rewriteSheetXml(
            xml, {{excelCellKey(1, 2), ExcelCell::ofNumber(9)}, {excelCellKey(1, 4), ExcelCell::ofNumber(4)}});
        ASSERT_TRUE(out);
        // The first row gains r attributes on itself and its cells. The untouched second row gains
        // r="2", but its cell stays without r.
        EXPECT_EQ(*out, QByteArray("<worksheet xmlns=\"m\"><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c>"
                                   "<c r=\"B1\" s=\"2\"><v>9</v></c><c r=\"D1\"><v>4</v></c></row>"
                                   "<row r=\"2\"><c><v>3</v></c></row></sheetData></worksheet>"));
    }
    {
        const QByteArray xml =
            "<x:worksheet xmlns:x=\"m\"><x:sheetData><x:row r=\"1\" spans=\"1:1\">"
            "<x:c r=\"A1\" t=\"s\"><x:v>0</x:v></x:c></x:row></x:sheetData></x:worksheet>";
        // The new cell reuses the x: prefix. The shared-string type t="s" is replaced by an inline
        // string, and the row's spans attribute is dropped.
        const auto out = rewriteSheetXml(xml, {{excelCellKey(1, 1), ExcelCell::ofText(QStringLiteral("n"))}});
        ASSERT_TRUE(out);
        EXPECT_EQ(*out,
                  QByteArray("<x:worksheet xmlns:x=\"m\"><x:sheetData><x:row r=\"1\"><x:c r=\"A1\" t=\"inlineStr\">"
                             "<x:is><x:t xml:space=\"preserve\">n</x:t></x:is></x:c></x:row></x:sheetData>"
                             "</x:worksheet>"));
    }
    {
        // Indented, with line breaks between the elements.
        const QByteArray xml =
            "<worksheet xmlns=\"m\">\r\n  <dimension ref=\"A1:A2\"/>\r\n  <sheetData>\r\n"
            "    <row r=\"1\">\r\n      <c r=\"A1\"><v>1</v></c>\r\n    </row>\r\n"
            "    <row r=\"2\"><c r=\"A2\"><v>2</v></c></row>\r\n  </sheetData>\r\n</worksheet>";
        // Only B2 is added, in row 2.
        const auto out = rewriteSheetXml(xml, {{excelCellKey(2, 2), ExcelCell::ofNumber(5)}});
        ASSERT_TRUE(out);
        // The whitespace between rows inside sheetData is dropped, while the untouched row 1 keeps
        // its inner whitespace and the text outside sheetData stays as it was.
        EXPECT_EQ(*out, QByteArray("<worksheet xmlns=\"m\">\r\n  <dimension ref=\"A1:B2\"/>\r\n  <sheetData>"
                                   "<row r=\"1\">\r\n      <c r=\"A1\"><v>1</v></c>\r\n    </row>"
                                   "<row r=\"2\"><c r=\"A2\"><v>2</v></c><c r=\"B2\"><v>5</v></c></row>"
                                   "</sheetData>\r\n</worksheet>"));
    }
    // Rows out of order are refused even with no cells to write.
    EXPECT_FALSE(rewriteSheetXml("<worksheet><sheetData><row r=\"2\"/><row r=\"1\"/></sheetData></worksheet>", {}));
    // Unclosed XML is refused.
    EXPECT_FALSE(rewriteSheetXml("<worksheet><sheetData>", {}));
}

TEST(CellNames, ConvertBothWays)
{
    const struct {
        int row, col;
        const char* name;
    } cases[] = {{1, 1, "A1"}, {12, 26, "Z12"}, {3, 27, "AA3"}, {1048576, 16384, "XFD1048576"}};
    for (const auto& c : cases) {
        EXPECT_EQ(excelCellName(c.row, c.col), QLatin1String(c.name));
        const auto rc = parseExcelCellName(QLatin1String(c.name));
        ASSERT_TRUE(rc) << c.name;
        EXPECT_EQ(*rc, qMakePair(c.row, c.col));
    }
    // Refused names: an empty name, a name with letters only, one with digits only, row 0, a
    // column past XFD, a row past 1048576, and letters after the row number.
    for (const char* bad : {"", "A", "1", "A0", "XFE1", "A1048577", "A1B"})
        EXPECT_FALSE(parseExcelCellName(QLatin1String(bad))) << bad;
}
