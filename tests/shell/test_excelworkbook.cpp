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
#include <QTemporaryDir>
#include <QXmlStreamReader>

namespace {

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

QList<QPair<QString, QByteArray>> zipEntries(const QString& path)
{
    QList<QPair<QString, QByteArray>> entries;
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip))
        return entries;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFile f(&zip);
        if (f.open(QIODevice::ReadOnly))
            entries.append({zip.getCurrentFileName(), f.readAll()});
    }
    return entries;
}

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
    zip.close();
    return zip.getZipError() == 0;
}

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
    XlsxFixtureSheet report;
    report.name = QStringLiteral("Report");
    report.cells = {
        {1, 1, QStringLiteral("Title"), XlsxBold},
        {2, 2, QVariant(), XlsxYellow},  // styled, empty: a cell to fill
        {3, 3, 1.5, XlsxTwoDecimals},
        {4, 4, QStringLiteral("keep"), XlsxPlain},
        {4, 5, 7, XlsxPlain},
        {8, 1, QStringLiteral("old"), XlsxBold},
    };
    report.columnStyles = {{5, XlsxYellow}};
    report.columnWidths = {{2, 20.0}};
    report.rowStyles = {{6, XlsxBoldBorder}};
    report.merges = {QStringLiteral("A1:C1")};
    XlsxFixtureSheet other;
    other.name = QStringLiteral("Other");
    other.cells = {{1, 1, QStringLiteral("x"), XlsxPlain}};
    return {report, other};
}

class Workbooks : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

}  // namespace

TEST_F(Workbooks, ReadsXlsNumbersTextsAndEmptyCells)
{
    QString error;
    const auto wb = ExcelWorkbook::load(xlsFixturePath(QStringLiteral("points.xls")), &error);
    ASSERT_TRUE(wb) << error.toStdString();
    EXPECT_EQ(wb->format(), ExcelWorkbook::Format::Xls);
    EXPECT_EQ(wb->sheetNames(), QStringList{QStringLiteral("Sheet1")});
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
    bytes[window1 + 4 + 10] = 7;  // WINDOW1's active tab: sheet 8 of 2
    const QString damaged = dir.filePath(QStringLiteral("damaged.xls"));
    QFile out(damaged);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size());
    out.close();
    const auto d = ExcelWorkbook::load(damaged);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->activeSheet(), 0);
    EXPECT_EQ(d->cellText(1, 2, 1), QStringLiteral("R22"));
}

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
    z.write(QByteArray("PK\x03\x04", 4) + QByteArray(40, '\0'));
    z.close();
    EXPECT_FALSE(ExcelWorkbook::load(z.fileName(), &error));
}

TEST_F(Workbooks, ReadsXlsxWhateverItsName)
{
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
    ASSERT_FALSE(stylesBefore.isEmpty());

    auto wb = ExcelWorkbook::load(file);
    ASSERT_TRUE(wb);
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
    EXPECT_TRUE(back->cell(0, 1, 8).isEmpty());
    EXPECT_TRUE(back->cell(0, 8, 1).isEmpty());
    EXPECT_EQ(back->cellText(1, 1, 1), QStringLiteral("x"));

    // A reader independent of ours.
    const OpenpyxlResult r = readWithOpenpyxl(file);
    if (r.status == OpenpyxlResult::Unavailable)
        GTEST_SKIP() << r.message.toStdString();
    ASSERT_EQ(r.status, OpenpyxlResult::Ok) << r.message.toStdString();
    auto cell = [&](const char* name) {
        return openpyxlCell(r.workbook, QStringLiteral("Report"), QLatin1String(name));
    };
    EXPECT_EQ(cell("A1").value("v").toString(), QStringLiteral("Title"));
    EXPECT_TRUE(cell("A1").value("bold").toBool());
    EXPECT_EQ(cell("B2").value("v").toString(), QStringLiteral("filled"));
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
    EXPECT_FALSE(cell("G7").value("bold").toBool());
    EXPECT_EQ(cell("A10").value("v").toString(), tricky);
    EXPECT_TRUE(cell("H1").isEmpty());  // written, emptied: never created
    EXPECT_TRUE(cell("A8").value("v").isNull());
    EXPECT_TRUE(cell("A8").value("bold").toBool());
    EXPECT_EQ(openpyxlCell(r.workbook, QStringLiteral("Other"), QStringLiteral("A1")).value("v").toString(),
              QStringLiteral("x"));
    const QJsonObject report = r.workbook.value("sheets").toArray().at(0).toObject();
    EXPECT_TRUE(report.value("merged").toArray().contains(QStringLiteral("A1:C1")));
    EXPECT_DOUBLE_EQ(report.value("widths").toObject().value("B").toDouble(), 20.0);
}

TEST_F(Workbooks, NewWorkbookSavesAsXlsx)
{
    ExcelWorkbook wb({QStringLiteral("One"), QString::fromUtf8("冷媒")});
    wb.setCell(0, 1, 1, ExcelCell::ofText(QStringLiteral("a")));
    wb.setCell(0, 2, 3, ExcelCell::ofNumber(0.1));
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
    EXPECT_EQ(openpyxlCell(r.workbook, QString::fromUtf8("冷媒"), QStringLiteral("B6")).value("v").toString(),
              QStringLiteral("=1+2"));
}

TEST_F(Workbooks, TextsThatXmlCannotCarryRoundTrip)
{
    ExcelWorkbook wb;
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
        FileSizeLimit full(64);
        ASSERT_TRUE(full.active());
        EXPECT_FALSE(wb.saveAs(file, &error));
    }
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
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("copy.xls"))));
}

// Sheet parts as other programs write them: cells without references, an
// empty sheetData, a prefixed namespace, a calculation chain.
TEST(SheetXml, RewritesUnusualSheetParts)
{
    {
        const QByteArray xml = "<worksheet xmlns=\"m\"><dimension ref=\"A1\"/><sheetData/></worksheet>";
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
        const auto out = rewriteSheetXml(
            xml, {{excelCellKey(1, 2), ExcelCell::ofNumber(9)}, {excelCellKey(1, 4), ExcelCell::ofNumber(4)}});
        ASSERT_TRUE(out);
        EXPECT_EQ(*out, QByteArray("<worksheet xmlns=\"m\"><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c>"
                                   "<c r=\"B1\" s=\"2\"><v>9</v></c><c r=\"D1\"><v>4</v></c></row>"
                                   "<row r=\"2\"><c><v>3</v></c></row></sheetData></worksheet>"));
    }
    {
        const QByteArray xml =
            "<x:worksheet xmlns:x=\"m\"><x:sheetData><x:row r=\"1\" spans=\"1:1\">"
            "<x:c r=\"A1\" t=\"s\"><x:v>0</x:v></x:c></x:row></x:sheetData></x:worksheet>";
        const auto out = rewriteSheetXml(xml, {{excelCellKey(1, 1), ExcelCell::ofText(QStringLiteral("n"))}});
        ASSERT_TRUE(out);
        EXPECT_EQ(*out,
                  QByteArray("<x:worksheet xmlns:x=\"m\"><x:sheetData><x:row r=\"1\"><x:c r=\"A1\" t=\"inlineStr\">"
                             "<x:is><x:t xml:space=\"preserve\">n</x:t></x:is></x:c></x:row></x:sheetData>"
                             "</x:worksheet>"));
    }
    EXPECT_FALSE(rewriteSheetXml("<worksheet><sheetData><row r=\"2\"/><row r=\"1\"/></sheetData></worksheet>", {}));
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
    for (const char* bad : {"", "A", "1", "A0", "XFE1", "A1048577", "A1B"})
        EXPECT_FALSE(parseExcelCellName(QLatin1String(bad))) << bad;
}
