// The workbook imports of the data maintenance: rating points, polynomial
// sets and power-factor curves, read from fixture workbooks through the
// spreadsheet link into a fixture database.
#include "engine/base/appstate.h"
#include "engine/base/messages.h"
#include "engine/data/datamodule.h"
#include "engine/fitting/polyfit.h"
#include "fixtures/fixturedb.h"
#include "fixtures/peakmemory.h"
#include "fixtures/xlsbook.h"
#include "fixtures/xlsx.h"
#include "shell/dataimports.h"
#include "shell/imports.h"
#include "shell/workbook/excel.h"
#include "shell/workbook/xlsprocess.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>
#include <functional>

namespace {

// A sheet from rows of values (row 1 first); null values leave the cell out.
XlsxFixtureSheet sheet(const QString& name, const QList<QVariantList>& rows)
{
    XlsxFixtureSheet s;
    s.name = name;
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows.at(r).size(); ++c)
            if (!rows.at(r).at(c).isNull())
                s.cells.append({r + 1, c + 1, rows.at(r).at(c)});
    return s;
}

// The window as the imports see it, over plain members.
class FakeWindow : public DataInputImportPort {
public:
    TAdvExcel excel;
    bool panel = false;
    int panelShown = 0;
    QString text;
    QStringList progressTexts;

    TAdvExcel& AdvExcel1() override { return excel; }
    void setMessagePanelVisible(bool visible) override
    {
        panel = visible;
        panelShown += visible ? 1 : 0;
    }
    bool messagePanelVisible() const override { return panel; }
    void setMessageText(const QString& t) override { text = t; }
    QString messageText() const override { return text; }
    void setProgressText(ImportProgress, const QString& t) override { progressTexts << t; }
    void setProgressMaximum(ImportProgress, int) override {}
    void setProgressPosition(ImportProgress, int) override {}
    int progressPosition(ImportProgress) const override { return 0; }
    QTableWidget* grdInputData() override { return nullptr; }
    QWidget* form() override { return nullptr; }
};

QList<QVariantList> select(const QString& sql)
{
    QSqlQuery q(QSqlDatabase::database(TDMAllData::ConnectionName()));
    EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
    QList<QVariantList> rows;
    while (q.next()) {
        QVariantList r;
        for (int i = 0; i < q.record().count(); ++i)
            r << q.value(i);
        rows << r;
    }
    return rows;
}

class Imports : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetExcelApplication();
        resetAppState();
        resetPolyCoeffs();
    }
    void TearDown() override { resetExcelApplication(); }

    QString file(const QString& name) const { return db.dir() + name; }
    void writeBook(const QString& name, const QList<XlsxFixtureSheet>& sheets)
    {
        ASSERT_TRUE(writeXlsxFixture(file(name), sheets));
    }
    // Every workbook is closed and the link disconnected after an import.
    void expectLinkClosed()
    {
        EXPECT_TRUE(excelApplication().openWorkbookPaths().isEmpty());
        EXPECT_FALSE(window.excel.Connected());
    }

    FixtureDb db;
    FakeWindow window;
};

// ---- Rating points -----------------------------------------------------------

class RatingPoints : public Imports {
protected:
    void SetUp() override
    {
        Imports::SetUp();
        db.add("Data", {"Serial_Type", "REFRI", "TE", "TC", "RPM", "CAPACITY", "POWER", "Flag"},
               {{0, "R22", -10, 40, 2950, 100, 30, "0"},
                {0, "R22", 0, 40, 2950, 130, 32, "0"},
                {1, "R134a", 5, 45, 50, 80, 20, "G"}});
        // R404A is known to group 0 only through a record that reads the
        // "G" point set; R22 through an ordinary one and one of "G"; R134a
        // through an ordinary one (and to group 4 through one of "G");
        // R410A only to group 5.
        db.add("Ref_Kind", {"SerialNo", "Ref_Kind", "Ref_No"},
               {{4, "R22", 22},
                {5, "R22", 145},
                {6, "R404A", 146},
                {7, "R134a", 7},
                {41, "R134a", 99},
                {51, "R410A", 510}});
        ASSERT_TRUE(db.open()) << db.error().toStdString();
    }
    QList<QVariantList> groupRows(int group)
    {
        return select(QStringLiteral("select REFRI,TE,TC,RPM,CAPACITY,POWER,Flag from Data where Serial_Type=%1 "
                                     "order by rowid")
                          .arg(group));
    }
    const QList<QVariantList> header{{"REFRI", "TE", "TC", "RPM", "CAPACITY", "POWER"}};

    QByteArray databaseBytes()
    {
        QFile f(db.dbPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The import of group 0 from the workbook `workbook` (its name as the
    // message shows it) is refused with one message that gives `reason`,
    // within 400 MB of growth, and imports nothing.
    void expectImportRefused(const QString& workbook, const QString& reason)
    {
        MessageCapture messages;
        const PeakMemoryGrowth memory;
        EXPECT_EQ(LoadPerformanceData(db.dir(), 0, window.excel, &window), ImportOutcome::Failed);
        if (memory.measured()) {
            EXPECT_LT(memory.grownMb(), 400);
        }
        ASSERT_EQ(messages.count(), 2);  // the confirmation and the failure
        const QString message = messages.last();
        EXPECT_EQ(messages.entries().last().kind, MsgKind::Error);
        EXPECT_TRUE(message.contains(workbook + " cannot be read: " + reason)) << message.toStdString();
        EXPECT_TRUE(message.endsWith(ImportText::unchanged())) << message.toStdString();
        EXPECT_EQ(groupRows(0).size(), 2);
        EXPECT_FALSE(window.panel);
        expectLinkClosed();
    }
};

TEST_F(RatingPoints, ReplaceTheGroupUpToTheFirstEmptyCellAndLeaveOtherGroups)
{
    writeBook("Data_CST.xls", {sheet("Sheet1", header + QList<QVariantList>{
                                                            {"R134a", -5, 35, 2950, 120.5, 28.25},
                                                            {" R404A ", " -15 ", "30", 2950, "1E2", 40},
                                                            {QVariant(), 1, 2, 3, 4, 5},  // the end
                                                            {"R22", 9, 9, 9, 9, 9},       // ignored
                                                        })});
    MessageCapture messages;
    EXPECT_EQ(LoadPerformanceData(db.dir(), 0, window.excel, &window), ImportOutcome::Done);

    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.last(), QString::fromUtf8("執行載入動作會清除舊有性能資料，\r\n你確定要執行嗎？"));
    const QList<QVariantList> rows = groupRows(0);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].mid(0, 6), (QVariantList{"R134a", -5.0, 35.0, 2950.0, 120.5, 28.25}));
    EXPECT_EQ(rows[1].mid(0, 6), (QVariantList{"R404A", -15.0, 30.0, 2950.0, 100.0, 40.0}));
    // The workbook has no Flag: each point gets the set its refrigerant's
    // records read, so the fixed-speed fit finds it.
    EXPECT_EQ(rows[0][6], QVariant("0"));
    EXPECT_EQ(rows[1][6], QVariant("G"));
    EXPECT_EQ(groupRows(1), (QList<QVariantList>{{"R134a", 5.0, 45.0, 50.0, 80.0, 20.0, "G"}}));

    // The panel was shown during the run and hidden at its end; the table's
    // cursor and controls are back.
    EXPECT_EQ(window.panelShown, 1);
    EXPECT_FALSE(window.panel);
    EXPECT_EQ(window.text, QString::fromUtf8("載入性能資料中....，約需數分鐘之時間"));
    EXPECT_EQ(DMAllData().tbData.RecordCount(), 3);
    EXPECT_FALSE(DMAllData().tbData.ControlsDisabled());
    expectLinkClosed();
}

TEST_F(RatingPoints, ARefrigerantWithBothSetsKeepsEachReplacedPointsSet)
{
    // R22 is known to group 0 through records of both sets; the group holds
    // one point of it twice, once in each set.
    QSqlQuery q(QSqlDatabase::database(TDMAllData::ConnectionName()));
    ASSERT_TRUE(
        q.exec("insert into Data (Serial_Type, REFRI, TE, TC, RPM, CAPACITY, POWER, Flag) values "
               "(0, 'R22', -10, 40, 2950, 90, 29, 'G'), (0, 'R22', 5, 45, 2950, 140, 33, 'G')"));
    writeBook("Data_CST.xls", {sheet("Sheet1", header + QList<QVariantList>{
                                                            {"R22", -10, 40, 2950, 101, 30},   // first: "0"
                                                            {"R22", -10, 40, 2950, 91, 29},    // second: "G"
                                                            {"R22", 5, 45, 2950, 141, 33},     // "G"
                                                            {"R404A", -10, 40, 2950, 50, 20},  // every record "G"
                                                            {"R22", 10, 50, 2950, 150, 35},    // replaces none
                                                            {"R22", 0, 40, 2950, 131, 32},     // "0"
                                                            {"R134a", -10, 40, 2950, 80, 25},  // every record "0"
                                                        })});
    MessageCapture messages;
    EXPECT_EQ(LoadPerformanceData(db.dir(), 0, window.excel, &window), ImportOutcome::Done);
    QStringList flags;
    for (const QVariantList& r : groupRows(0))
        flags << r.at(6).toString();
    EXPECT_EQ(flags, (QStringList{"0", "G", "G", "G", "0", "0", "0"}));
    // The point that replaces none is named.
    ASSERT_EQ(messages.count(), 2);
    EXPECT_EQ(messages.entries().last().kind, MsgKind::Warning);
    EXPECT_TRUE(messages.last().contains("Data_CST.xls \"Sheet1\": A6\n")) << messages.last().toStdString();
    EXPECT_TRUE(messages.last().contains("they were given the set \"0\"")) << messages.last().toStdString();
}

TEST_F(RatingPoints, AWorkbookWithoutRowsIsRefusedAndKeepsTheGroupsPoints)
{
    // An empty second row, a header alone, a sheet with nothing at all:
    // importing them would remove the group's points and store none.
    const QList<QList<QVariantList>> books{header + QList<QVariantList>{{QVariant(), 1, 2}}, header, {}};
    for (const auto& rows : books) {
        writeBook("Data_VFD.xls", {sheet("Sheet1", rows)});
        MessageCapture messages;
        EXPECT_EQ(LoadPerformanceData(db.dir(), 1, window.excel, &window), ImportOutcome::Failed);
        EXPECT_TRUE(
            messages.last().contains("Data_VFD.xls, sheet \"Sheet1\", cell A2 (row 2, column 1, REFRI) is "
                                     "empty: the workbook holds no rows to import."))
            << messages.last().toStdString();
        EXPECT_TRUE(messages.last().contains(ImportText::unchanged()));
        EXPECT_EQ(groupRows(1), (QList<QVariantList>{{"R134a", 5.0, 45.0, 50.0, 80.0, 20.0, "G"}}));
        EXPECT_EQ(groupRows(0).size(), 2);
        expectLinkClosed();
    }
}

TEST_F(RatingPoints, NotConfirmedOrMissingWorkbookChangesNothing)
{
    writeBook("Data_CST.xls", {sheet("Sheet1", header + QList<QVariantList>{{"R22", 1, 2, 3, 4, 5}})});
    // The question is a warning with Yes, No and Cancel; No and Cancel end
    // the import alike.
    for (const MsgAnswer answer : {MsgAnswer::No, MsgAnswer::Cancel}) {
        MessageCapture messages(answer);
        EXPECT_EQ(LoadPerformanceData(db.dir(), 0, window.excel, &window), ImportOutcome::NotConfirmed);
        ASSERT_EQ(messages.count(), 1);
        EXPECT_EQ(messages.entries().first().kind, MsgKind::WarningYesNoCancel);
        EXPECT_EQ(messages.last(), ImportText::confirmPerformance());
    }
    MessageCapture messages;
    EXPECT_EQ(LoadPerformanceData(db.dir(), 8, window.excel, &window), ImportOutcome::FileMissing);
    ASSERT_EQ(messages.count(), 2);
    EXPECT_EQ(messages.last(), QString::fromUtf8("在") + db.dir() +
                                   QString::fromUtf8("的目錄下找不到Data_WY.xls這個檔案，\r\r"
                                                     "請確認此檔案確實存在後再執行一次載入！"));
    EXPECT_EQ(groupRows(0).size(), 2);
    EXPECT_EQ(window.panelShown, 0);
    EXPECT_EQ(excelApplication().connectionCount(), 0);
}

TEST_F(RatingPoints, ABadCellKeepsTheOldRowsAndIsNamed)
{
    const struct {
        QVariantList badRow;
        const char* cell;
        const char* reason;
    } cases[] = {
        {{"R22", -10, "abc", 2950, 1, 1}, "cell C4 (row 4, column 3, TC)", "\"abc\" is not a number"},
        {{"R22", -10, 40, 2950, 1, QVariant()}, "cell F4 (row 4, column 6, POWER)", "is empty"},
        {{"R22", -10, 40, "2,950", 1, 1}, "cell D4 (row 4, column 4, RPM)", "\"2,950\" is not a number"},
        {{"R1234ze(E)x", -10, 40, 2950, 1, 1}, "cell A4 (row 4, column 1, REFRI)", "longer than the 10 characters"},
        // Only blanks: not the end of the data, and no refrigerant name.
        {{"   ", -10, 40, 2950, 1, 1}, "cell A4 (row 4, column 1, REFRI)", "is empty"},
        // Values no rating point can have.
        {{"R22", 1e308, 40, 2950, 1, 1},
         "cell B4 (row 4, column 2, TE)",
         "1E308 is outside the accepted range -100 to 200"},
        {{"R22", -10, -300, 2950, 1, 1},
         "cell C4 (row 4, column 3, TC)",
         "-300 is outside the accepted range -100 to 200"},
        {{"R22", -10, 40, 1e300, 1, 1},
         "cell D4 (row 4, column 4, RPM)",
         "1E300 is outside the accepted range 0 to 100000"},
        {{"R22", -10, 40, 2950, -1, 1},
         "cell E4 (row 4, column 5, CAPACITY)",
         "-1 is outside the accepted range 0 to 10000000"},
        {{"R22", -10, 40, 2950, 1, -0.5},
         "cell F4 (row 4, column 6, POWER)",
         "-0.5 is outside the accepted range 0 to 10000000"},
        // A refrigerant the group does not know (a damaged workbook read as
        // points of some "OLD" one), or knows only in another group.
        {{"OLD", -10, 40, 2950, 1, 1},
         "cell A4 (row 4, column 1, REFRI)",
         "the refrigerant \"OLD\" is not one of series group 0 (it is not in the refrigerant table"},
        {{"R410A", -10, 40, 2950, 1, 1}, "cell A4 (row 4, column 1, REFRI)", "\"R410A\" is not one of series group 0"},
        // A point that no compressor can have.
        {{"R22", 40, 40, 2950, 1, 1},
         "cell C4 (row 4, column 3, TC)",
         "the condensing temperature 40 is not above the evaporating temperature 40"},
        {{"R22", 45, 40.5, 2950, 1, 1},
         "cell C4 (row 4, column 3, TC)",
         "the condensing temperature 40.5 is not above the evaporating temperature 45"},
        {{"R22", -10, 40, 2950, 0, 1},
         "cell E4 (row 4, column 5, CAPACITY)",
         "is 0: a rating point's capacity cannot be 0"},
        {{"R22", -10, 40, 2950, 1, "0.0"},
         "cell F4 (row 4, column 6, POWER)",
         "is 0: a rating point's power cannot be 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cell);
        writeBook("Data_CST.xls", {sheet("Points", header + QList<QVariantList>{{"R22", -5, 40, 2950, 1, 1},
                                                                                {"R22", -5, 45, 2950, 1, 1},
                                                                                c.badRow,
                                                                                {"R22", 5, 40, 2950, 1, 1}})});
        MessageCapture messages;
        EXPECT_EQ(LoadPerformanceData(db.dir(), 0, window.excel, &window), ImportOutcome::Failed);
        ASSERT_EQ(messages.count(), 2);
        EXPECT_TRUE(messages.last().contains(QString("Data_CST.xls, sheet \"Points\", ") + c.cell))
            << messages.last().toStdString();
        EXPECT_TRUE(messages.last().contains(c.reason)) << messages.last().toStdString();
        EXPECT_TRUE(messages.last().contains(ImportText::unchanged()));
        EXPECT_EQ(messages.entries().last().kind, MsgKind::Error);
        EXPECT_EQ(groupRows(0).size(), 2);
        EXPECT_FALSE(window.panel);
        expectLinkClosed();
    }
}

TEST_F(RatingPoints, ARealXlsWorkbookIsReadAndItsEmptySpeedNamed)
{
    // Row 4 of this Excel 97-2003 workbook has no RPM. The same rows in a
    // damaged container are read by the reader alone, and alike.
    for (const char* name : {"points.xls", "damaged/difat-overread.xls"}) {
        SCOPED_TRACE(name);
        QFile::remove(file("Data_CST.xls"));
        ASSERT_TRUE(QFile::copy(xlsFixturePath(name), file("Data_CST.xls")));
        MessageCapture messages;
        EXPECT_EQ(LoadPerformanceData(db.dir(), 0, window.excel, &window), ImportOutcome::Failed);
        EXPECT_TRUE(messages.last().contains("cell D4 (row 4, column 4, RPM) is empty"))
            << messages.last().toStdString();
        EXPECT_EQ(groupRows(0).size(), 2);
        expectLinkClosed();
    }
}

TEST_F(RatingPoints, ADamagedXlsWorkbookGivesOneMessageAndChangesNothing)
{
    // The .xls parser crashes, hangs, reads out of bounds or reads nothing
    // on these files; it runs in the reader program, so each is one message
    // naming the workbook, and the tables stay as they were to the byte.
    // The parser allocates without end while it hangs: the reader's memory
    // limit stops it.
    const int oldLimit = setXlsReaderMemoryLimitMb(kDamagedXlsMemoryLimitMb);
    const QByteArray before = databaseBytes();
    ASSERT_FALSE(before.isEmpty());
    for (const DamagedXlsCase& c : damagedXlsCases()) {
        SCOPED_TRACE(c.file);
        QFile::remove(file("Data_CST.xls"));
        ASSERT_TRUE(QFile::copy(xlsFixturePath(QStringLiteral("damaged/") + c.file), file("Data_CST.xls")));
        MessageCapture messages;
        EXPECT_EQ(LoadPerformanceData(db.dir(), 0, window.excel, &window), ImportOutcome::Failed);
        ASSERT_EQ(messages.count(), 2);  // the confirmation and the failure
        const QString message = messages.last();
        EXPECT_EQ(messages.entries().last().kind, MsgKind::Error);
        EXPECT_TRUE(message.contains("Data_CST.xls")) << message.toStdString();
        EXPECT_TRUE(message.contains(c.reason)) << message.toStdString();
        EXPECT_TRUE(message.contains(ImportText::unchanged()));
        EXPECT_EQ(groupRows(0).size(), 2);
        EXPECT_FALSE(window.panel);
        expectLinkClosed();
    }
    EXPECT_TRUE(databaseBytes() == before);
    setXlsReaderMemoryLimitMb(oldLimit);
}

TEST_F(RatingPoints, AnXlsWorkbookOverTheLimitsGivesOneMessageAndChangesNothing)
{
    // Two points of the group beside what no import workbook holds: texts
    // that come to 240 MB from a file of 460 KB, a million cells, a file of
    // 100 MB filled to the last row and column. Each is refused before the
    // reader prints a cell: one message naming the workbook, the tables as
    // they were to the byte, and the program's memory grown by far less than
    // the workbook holds.
    const QList<XlsFixturePoint> points{{QStringLiteral("R22"), -5, 35, 2950, 120.5, 28.25},
                                        {QStringLiteral("R404A"), -15, 30, 2950, 100, 40}};
    const QString workbook = file("Data_CST.xls");
    const struct {
        const char* what;
        std::function<bool()> write;
        const char* reason;
    } cases[] = {
        {"a sheet of 30,000 cells showing one text of 8,000 characters",
         [&] { return writeFixtureFile(workbook, xlsPointsBesideASharedText(points)); },
         "its texts come to more than 32 MB, far more than any workbook the program reads; the workbook is probably "
         "damaged"},
        {"a million cells beside the points",
         [&] { return writeFixtureFile(workbook, xlsPointsBesideAMillionCells(points)); },
         "it holds more than 1000000 cells and shared strings, far more than any workbook the program reads"},
        {"a sheet filled to its last row and column", [&] { return writeXlsPointsInAFullSheet(workbook, points); },
         "it is larger than 64 MB, far more than any workbook the program reads"},
    };
    const QByteArray before = databaseBytes();
    ASSERT_FALSE(before.isEmpty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.write());
        expectImportRefused(QDir::toNativeSeparators(workbook), QString::fromUtf8(c.reason));
        QFile::remove(workbook);
    }
    EXPECT_TRUE(databaseBytes() == before);
}

// A failed import is one message in the user's language: the reason once,
// then that nothing was imported. The .xls parser's own error code is quoted
// as it comes.
TEST_F(RatingPoints, AFailureIsToldOnceInTheUsersLanguage)
{
    const struct {
        const char* suffix;
        const char* cannotOpen;  // the refused workbook's message, with the reader's reason
        const char* cannotRead;  // the reader's reason: file, why
        const char* refused;     // why: the parser refused it
        const char* badCell;     // a cell that is not a number
        const char* unchanged;
        const char* damaged;      // a damaged .xlsx workbook: the reason, its detail left as it comes
        const char* tooMuchText;  // an .xls workbook over the limit of its texts
    } cases[] = {
        {"_eng", "The workbook Data_CST.xls cannot be opened: %1", "%1 cannot be read: %2",
         "the workbook is damaged or is no Excel 97-2003 workbook (the .xls parser refused it: freexl error -20)",
         "Data_CST.xls, sheet \"Points\", cell C3 (row 3, column 3, TC): \"abc\" is not a number.",
         "Nothing was imported; the stored data are unchanged.", "the workbook is damaged (%1)",
         "its texts come to more than 32 MB, far more than any workbook the program reads; the workbook is probably "
         "damaged"},
        {"_TR", "無法開啟活頁簿 Data_CST.xls：%1", "%1 無法讀取：%2",
         "活頁簿已損壞，或不是 Excel 97-2003 活頁簿（.xls 解析程式拒絕讀取：freexl error -20）",
         "Data_CST.xls，工作表「Points」，儲存格 C3（第 3 列第 3 欄，TC）的內容「abc」不是數值。",
         "載入已取消，原有資料未作任何變更。", "活頁簿已損壞（%1）",
         "其文字合計超過 32 MB，遠多於程式所讀的任何活頁簿；活頁簿可能已損壞"},
        {"_GB", "无法打开工作簿 Data_CST.xls：%1", "%1 无法读取：%2",
         "工作簿已损坏，或不是 Excel 97-2003 工作簿（.xls 解析程序拒绝读取：freexl error -20）",
         "Data_CST.xls，工作表「Points」，单元格 C3（第 3 行第 3 列，TC）的内容「abc」不是数值。",
         "载入已取消，原有数据未作任何变更。", "工作簿已损坏（%1）",
         "其文本合计超过 32 MB，远多于程序所读的任何工作簿；工作簿可能已损坏"},
        {"_RUS", "Книгу Data_CST.xls не удаётся открыть: %1", "%1 не читается: %2",
         "книга повреждена или не является книгой Excel 97-2003 (анализатор .xls отказался её читать: freexl "
         "error -20)",
         "Data_CST.xls, лист \"Points\", ячейка C3 (строка 3, столбец 3, TC): \"abc\" — не число.",
         "Ничего не загружено; сохранённые данные не изменены.", "книга повреждена (%1)",
         "её тексты занимают больше 32 МБ — намного больше любой книги, которую читает программа; книга, вероятно, "
         "повреждена"},
    };
    const QString workbook = file("Data_CST.xls");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.suffix);
        appState().LangSuffix = QString::fromLatin1(c.suffix);
        QFile::remove(workbook);
        ASSERT_TRUE(QFile::copy(xlsFixturePath(QStringLiteral("damaged/refused.xls")), workbook));
        // The reader's reason; under AddressSanitizer the reader aborts on
        // this workbook before the parser refuses it.
        QString why;
        EXPECT_FALSE(readXlsInChildProcess(workbook, &why));
        const QString frame = QString::fromUtf8(c.cannotRead).arg(QDir::toNativeSeparators(workbook), QString());
        EXPECT_TRUE(why.startsWith(frame)) << why.toStdString();
#if !defined(__SANITIZE_ADDRESS__)
        EXPECT_EQ(why, frame + QString::fromUtf8(c.refused));
#endif
        {
            MessageCapture messages;
            EXPECT_EQ(LoadPerformanceData(db.dir(), 0, window.excel, &window), ImportOutcome::Failed);
            ASSERT_EQ(messages.count(), 2);
            const QString expected = QString::fromUtf8(c.cannotOpen).arg(why) + QStringLiteral("\n\n");
            EXPECT_EQ(messages.last(), expected + QString::fromUtf8(c.unchanged)) << messages.last().toStdString();
            EXPECT_EQ(messages.last(), expected + ImportText::unchanged());
        }
        QFile::remove(workbook);
        writeBook("Data_CST.xls", {sheet("Points", header + QList<QVariantList>{{"R22", -5, 40, 2950, 1, 1},
                                                                                {"R22", -10, "abc", 2950, 1, 1}})});
        MessageCapture messages;
        EXPECT_EQ(LoadPerformanceData(db.dir(), 0, window.excel, &window), ImportOutcome::Failed);
        EXPECT_EQ(messages.last(),
                  QString::fromUtf8(c.badCell) + QStringLiteral("\n\n") + QString::fromUtf8(c.unchanged));
        EXPECT_EQ(groupRows(0).size(), 2);

        // An .xlsx workbook whose relationship leads out of the package:
        // its reason in the language too, the detail as it comes.
        const DamagedXlsxCase climbing = damagedXlsxCases().first();
        ASSERT_TRUE(writeFixtureFile(workbook, climbing.bytes()));
        {
            MessageCapture damaged;
            EXPECT_EQ(LoadPerformanceData(db.dir(), 0, window.excel, &window), ImportOutcome::Failed);
            const QString detail = QString::fromUtf8(climbing.reason).section(QLatin1Char('('), 1).chopped(1);
            const QString reason =
                QString::fromUtf8(c.cannotRead)
                    .arg(QDir::toNativeSeparators(workbook), QString::fromUtf8(c.damaged).arg(detail));
            EXPECT_EQ(damaged.last(), QString::fromUtf8(c.cannotOpen).arg(reason) + QStringLiteral("\n\n") +
                                          QString::fromUtf8(c.unchanged));
        }

        // An .xls workbook over a limit of the reader: the reason in the
        // language too.
        const QList<XlsFixturePoint> points{{QStringLiteral("R22"), -5, 35, 2950, 120.5, 28.25}};
        ASSERT_TRUE(writeFixtureFile(workbook, xlsPointsBesideASharedText(points)));
        {
            MessageCapture large;
            EXPECT_EQ(LoadPerformanceData(db.dir(), 0, window.excel, &window), ImportOutcome::Failed);
            const QString reason = QString::fromUtf8(c.cannotRead)
                                       .arg(QDir::toNativeSeparators(workbook), QString::fromUtf8(c.tooMuchText));
            EXPECT_EQ(large.last(), QString::fromUtf8(c.cannotOpen).arg(reason) + QStringLiteral("\n\n") +
                                        QString::fromUtf8(c.unchanged));
        }
    }
    appState().LangSuffix = QStringLiteral("_eng");
}

TEST_F(RatingPoints, ADamagedOrOversizedXlsxWorkbookGivesOneMessageAndChangesNothing)
{
    // .xlsx workbooks are read in the program's own process: a relationship
    // that leads out of the package, a sheet of gigabytes of blanks (with its
    // true size in the headers or a false one), parts too large together,
    // elements nested without end. Each is one message naming the workbook,
    // the tables stay as they were to the byte, and the program's memory
    // grows by far less than the workbook unpacks to.
    const QByteArray before = databaseBytes();
    ASSERT_FALSE(before.isEmpty());
    for (const DamagedXlsxCase& c : damagedXlsxCases()) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(writeFixtureFile(file("Data_CST.xls"), c.bytes()));
        expectImportRefused(file("Data_CST.xls"), c.reason);
    }
    EXPECT_TRUE(databaseBytes() == before);
}

TEST_F(RatingPoints, TheWorkbooksTextsAreQuotedShortInTheMessage)
{
    // A sheet's name of 4 MiB or of HTML, and a sheet's target of 8 MiB: one
    // message of a few hundred characters, which quotes the text by its
    // first characters and its length, and the tables as they were.
    const QList<QVariantList> badPoint = header + QList<QVariantList>{{"R22", "x", 25, 2950, 45, 16}};
    const QString giant(qsizetype(4) << 20, QLatin1Char('N'));
    const QString html = QStringLiteral("<h1>ALL DATA DELETED</h1><a href=\"https://example.invalid/\">click</a>");
    auto longTarget = [&] {
        auto parts = xlsxFixtureParts({sheet("Points", badPoint)});
        for (auto& [name, data] : parts)
            if (name == QLatin1String("xl/_rels/workbook.xml.rels"))
                data.replace("Target=\"worksheets/sheet1.xml\"",
                             "Target=\"" + QByteArray(qsizetype(8) << 20, 'A') + '"');
        return zipFixture(parts);
    };
    const struct {
        const char* what;
        const char* suffix;
        std::function<QByteArray()> bytes;
        QString quote;
    } cases[] = {
        {"a sheet's name of 4 MiB", "_eng", [&] { return zipFixture(xlsxFixtureParts({sheet(giant, badPoint)})); },
         QStringLiteral("Data_CST.xls, sheet \"") + giant.left(kQuotedTextChars) +
             QStringLiteral("...\" (4194304 characters), cell B2 (row 2, column 2, TE): \"x\" is not a number.")},
        {"a sheet's name of 4 MiB", "_TR", [&] { return zipFixture(xlsxFixtureParts({sheet(giant, badPoint)})); },
         QStringLiteral("Data_CST.xls，工作表「") + giant.left(kQuotedTextChars) +
             QStringLiteral("...」（共 4194304 個字元），儲存格 B2（第 2 列第 2 欄，TE）的內容「x」不是數值。")},
        {"a sheet's name of HTML", "_eng", [&] { return zipFixture(xlsxFixtureParts({sheet(html, badPoint)})); },
         QStringLiteral("Data_CST.xls, sheet \"") + html.left(kQuotedTextChars) +
             QStringLiteral("...\" (69 characters), cell B2 (row 2, column 2, TE): \"x\" is not a number.")},
        {"a sheet's target of 8 MiB", "_eng", longTarget,
         QStringLiteral(" cannot be read: the workbook is damaged (missing worksheet part xl/") +
             QString(kQuotedTextChars - 3, QLatin1Char('A')) + QStringLiteral("... (8388611 characters))")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " " + c.suffix);
        appState().LangSuffix = QString::fromLatin1(c.suffix);
        ASSERT_TRUE(writeFixtureFile(file("Data_CST.xls"), c.bytes()));
        MessageCapture messages;
        EXPECT_EQ(LoadPerformanceData(db.dir(), 0, window.excel, &window), ImportOutcome::Failed);
        ASSERT_EQ(messages.count(), 2);  // the confirmation and the failure
        const QString message = messages.last();
        EXPECT_LT(message.size(), 400) << message.left(400).toStdString();
        EXPECT_TRUE(message.contains(c.quote)) << message.left(400).toStdString();
        EXPECT_TRUE(message.endsWith(ImportText::unchanged()));
        EXPECT_EQ(groupRows(0).size(), 2);
        EXPECT_FALSE(window.panel);
        expectLinkClosed();
    }
    appState().LangSuffix = QStringLiteral("_eng");
}

TEST_F(RatingPoints, AWorkbookAsLargeAsTheReaderTakesStaysWithinMemory)
{
    // A million cells, or 62 MB of texts: read whole, then refused for
    // their rows, with the program's memory grown by less than 400 MB.
    for (const LargeXlsxCase& c : largeXlsxCases()) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(writeFixtureFile(file("Data_CST.xls"), c.bytes()));
        MessageCapture messages;
        const PeakMemoryGrowth memory;
        if (!memory.measured())
            GTEST_SKIP() << "the peak memory of the process cannot be measured here";
        EXPECT_EQ(LoadPerformanceData(db.dir(), 0, window.excel, &window), ImportOutcome::Failed);
        EXPECT_LT(memory.grownMb(), 400);
        ASSERT_EQ(messages.count(), 2);
        EXPECT_TRUE(messages.last().contains(ImportText::unchanged()));
        EXPECT_TRUE(messages.last().contains("cell A4")) << messages.last().left(200).toStdString();
        EXPECT_EQ(groupRows(0).size(), 2);
        expectLinkClosed();
    }
}

TEST_F(RatingPoints, TheSheetTheWorkbookWasSavedOnIsRead)
{
    // Its first sheet holds older points ("OLD") in the same layout.
    ASSERT_TRUE(QFile::copy(xlsFixturePath("active.xls"), file("Data_CST.xls")));
    MessageCapture messages;
    EXPECT_EQ(LoadPerformanceData(db.dir(), 0, window.excel, &window), ImportOutcome::Done);
    const QList<QVariantList> rows = groupRows(0);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].mid(0, 6), (QVariantList{"R22", -10.0, 40.0, 2950.0, 100.0, 30.0}));
    EXPECT_EQ(rows[2][4].toDouble(), 102.0);
}

TEST_F(RatingPoints, AFailingWriteRollsBackTheDelete)
{
    // The database refuses one of the new rows after the old ones were
    // deleted and others inserted in the same transaction.
    QSqlQuery q(QSqlDatabase::database(TDMAllData::ConnectionName()));
    ASSERT_TRUE(
        q.exec("CREATE TRIGGER refuse BEFORE INSERT ON Data WHEN NEW.CAPACITY = 666 "
               "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    writeBook("Data_CST.xls",
              {sheet("Sheet1", header + QList<QVariantList>{{"R22", 1, 2, 3, 4, 5}, {"R22", 1, 2, 3, 666, 5}})});
    MessageCapture messages;
    EXPECT_EQ(LoadPerformanceData(db.dir(), 0, window.excel, &window), ImportOutcome::Failed);
    EXPECT_TRUE(messages.last().contains("Writing the tables failed")) << messages.last().toStdString();
    EXPECT_EQ(groupRows(0).size(), 2);
    EXPECT_EQ(groupRows(0)[0][0].toString(), "R22");
    EXPECT_EQ(DMAllData().tbData.RecordCount(), 3);
}

TEST_F(RatingPoints, ACopyOpenInTheSpreadsheetIsClosedAndTheFileRead)
{
    writeBook("Data_CST.xls", {sheet("Sheet1", header + QList<QVariantList>{{"R22", 1, 2, 3, 4, 5}})});
    TAdvExcel other;
    other.Connect();
    other.Exec("[OPEN(\"" + file("Data_CST.xls") + "\")]");
    other.PutTextAt(2, 1, "EDITED");  // unsaved change of the open copy
    MessageCapture messages;
    EXPECT_EQ(LoadPerformanceData(db.dir(), 0, window.excel, &window), ImportOutcome::Done);
    ASSERT_EQ(groupRows(0).size(), 1);
    EXPECT_EQ(groupRows(0)[0][0].toString(), "R22");
    other.Disconnect();
}

// ---- Polynomial sets ----------------------------------------------------------

class PolySets : public Imports {
protected:
    void SetUp() override
    {
        Imports::SetUp();
        db.add("Ref_Kind", {"SerialNo", "Ref_Kind", "Ref_No"}, {{331, "R134a", 334}, {31, "R134a", 331}});
        db.add("DataNEW", {"Ref_No", "ModelNo", "Performance", "RPMIGV", "C0"},
               {{334, 0, "P", 100, 1.0}, {334, 0, "Q", 100, 2.0}, {331, 0, "P", 100, 3.0}});
        ASSERT_TRUE(db.open());
    }
    static QVariantList setRow(int ref, const QVariant& c5)
    {
        QVariantList r{ref, 7, "Qte", 90};
        for (int i = 0; i <= 14; ++i)
            r << (i == 5 ? c5 : QVariant(0.5 * i));
        return r;
    }
    QList<XlsxFixtureSheet> book(const QList<QVariantList>& rows)
    {
        QVariantList head{"Ref_No", "ModelNo", "Performance", "RPMIGV"};
        for (int i = 0; i <= 14; ++i)
            head << QString("C%1").arg(i);
        return {sheet("Sheet1", QList<QVariantList>{head} + rows)};
    }
};

TEST_F(PolySets, NineteenColumnsGoToTheFieldsAndReplaceTheSeries)
{
    writeBook("Data_KJHP.xls", book({setRow(334, 12.25)}));
    MessageCapture messages;
    EXPECT_EQ(LoadPolySets(db.dir(), window.excel, &window), ImportOutcome::Done);
    EXPECT_EQ(messages.count(), 1);  // the confirmation only
    const auto rows = select(
        "select Ref_No,ModelNo,Performance,RPMIGV,C0,C1,C5,C14,Tem,SerialNo from DataNEW "
        "order by rowid");
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].mid(0, 5), (QVariantList{331, 0, "P", 100, 3.0}));
    EXPECT_EQ(rows[0][9].toInt(), 31);
    EXPECT_EQ(rows[1].mid(0, 8), (QVariantList{334, 7, "Qte", 90, 0.0, 0.5, 12.25, 7.0}));
    EXPECT_TRUE(rows[1][8].isNull());  // fields after C14 stay empty
    EXPECT_EQ(rows[1][9].toInt(), 331);
    expectLinkClosed();
}

TEST_F(PolySets, AWorkbookWithoutRowsIsRefused)
{
    writeBook("Data_KJHP.xls", book({}));
    MessageCapture messages;
    EXPECT_EQ(LoadPolySets(db.dir(), window.excel, &window), ImportOutcome::Failed);
    EXPECT_TRUE(messages.last().contains("cell A2 (row 2, column 1, Ref_No) is empty: the workbook holds no rows"))
        << messages.last().toStdString();
    EXPECT_EQ(select("select count(*) from DataNEW")[0][0].toInt(), 3);
}

TEST_F(PolySets, ARowOfAnotherSeriesOrABadCoefficientChangesNothing)
{
    const struct {
        QVariantList row;
        const char* expected;
    } cases[] = {
        {setRow(331, 1), "cell A3 (row 3, column 1, Ref_No): the refrigerant number 331 is not one of series 331"},
        {setRow(334, "1.2.3"), "cell J3 (row 3, column 10, C5): \"1.2.3\" is not a number"},
        {QVariantList{334, 7, "Qte", -90},
         "cell D3 (row 3, column 4, RPMIGV): -90 is outside the accepted range 0 to 100000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        writeBook("Data_KJHP.xls", book({setRow(334, 1), c.row}));
        MessageCapture messages;
        EXPECT_EQ(LoadPolySets(db.dir(), window.excel, &window), ImportOutcome::Failed);
        EXPECT_TRUE(messages.last().contains(c.expected)) << messages.last().toStdString();
        EXPECT_EQ(select("select count(*) from DataNEW")[0][0].toInt(), 3);
    }
}

// ---- Power factors ------------------------------------------------------------

class PowerFactors : public Imports {
protected:
    void SetUp() override
    {
        Imports::SetUp();
        db.add("Serial", {"SerialName", "SerialNo"}, {{"RC2", 1}, {"RC3", 2}, {"RC4", 3}});
        db.add("Ref_Kind", {"SerialNo", "Ref_Kind", "Ref_No"},
               {{1, "R22", 10}, {1, "R507A", 11}, {1, "R134a", 12}, {2, "R22", 20}, {3, "R22", 30}});
        QList<QVariantList> models;
        // Every model starts with 9 in all ten coefficients.
        auto model = [&](int refNo, const char* name, int serial, int no) {
            QVariantList r{refNo, name, serial, no};
            for (int i = 0; i < 10; ++i)
                r << 9.0;
            models << r;
        };
        model(10, "A-100", 1, 100);
        model(10, "A-200", 2, 101);
        model(11, "A-100", 1, 110);
        model(12, "A-100", 1, 120);
        model(20, "B-100", 1, 200);
        model(30, "C-100", 1, 300);
        QStringList fields{"RefNo", "ModelName", "ModelSerial", "ModelNo"};
        for (int i = 0; i < 10; ++i)
            fields << QString("PF_X%1").arg(i);
        db.add("Model", fields, models);
        ASSERT_TRUE(db.open());
    }
    std::vector<double> coeffs(int modelNo)
    {
        QStringList cols;
        for (int i = 0; i < 10; ++i)
            cols << QString("PF_X%1").arg(i);
        const auto rows =
            select(QString("select %1 from Model where ModelNo=%2").arg(cols.join(','), QString::number(modelNo)));
        std::vector<double> out;
        for (const QVariant& v : rows.value(0))
            out.push_back(v.toDouble());
        return out;
    }
    static void expectCoeffs(const std::vector<double>& got, const std::vector<double>& want)
    {
        ASSERT_EQ(got.size(), 10u);
        for (size_t i = 0; i < 10; ++i)
            EXPECT_NEAR(got[i], i < want.size() ? want[i] : 0.0, 1e-9) << "PF_X" << i;
    }
    const std::vector<double> untouched = std::vector<double>(10, 9.0);
    const QVariantList head{"MODEL", "X", "Y", "DEGREE"};
    // Seven points of y = 0.5 + x^2 (no degree given: 6 is used).
    QList<QVariantList> parabola(const char* model)
    {
        QList<QVariantList> rows;
        for (int x = 0; x <= 6; ++x)
            rows << QVariantList{model, x, 0.5 + x * x};
        return rows;
    }
};

TEST_F(PowerFactors, FitsEachModelAndClearsTheCoefficientsAboveItsDegree)
{
    writeBook("PF-RC2.xls",
              {sheet("R22", QList<QVariantList>{head, {"A-100", 0, 1}, {"A-100", 1, 3, 2}, {"A-100", 2, 7}} +
                                parabola("A-200")),
               // No sheet for R507A: it is skipped; R134a after it is imported.
               sheet("R134a", QList<QVariantList>{head} + parabola("A-100"))});
    writeBook("PF-RC3.xls", {sheet("R22", QList<QVariantList>{head, {"B-100", 10, 0.8, 0}})});
    MessageCapture messages;
    EXPECT_EQ(LoadPowerFactors(db.dir(), window.excel, &window), ImportOutcome::Done);

    expectCoeffs(coeffs(100), {1, 1, 1});
    expectCoeffs(coeffs(101), {0.5, 0, 1, 0, 0, 0, 0});
    expectCoeffs(coeffs(110), untouched);
    expectCoeffs(coeffs(120), {0.5, 0, 1});
    expectCoeffs(coeffs(200), {0.8});
    expectCoeffs(coeffs(300), untouched);
    // The one missing workbook is told at the end.
    ASSERT_EQ(messages.count(), 2);
    EXPECT_EQ(messages.texts()[0], QString::fromUtf8("執行載入動作會清除舊有功因資料，\r\n你確定要執行嗎？"));
    EXPECT_EQ(messages.last(), QString::fromUtf8("在") + db.dir() +
                                   QString::fromUtf8("的目錄下找不到 PF-RC4.xls ;這些檔案，\r\r"
                                                     "請確認這些檔案確實存在後再執行一次載入！"));
    EXPECT_EQ(window.text, QString::fromUtf8("載入功因資料中....，約需數分鐘之時間"));
    EXPECT_TRUE(window.progressTexts.contains(QString::fromUtf8("正在載入機型 ** A-200 ** ")));
    EXPECT_FALSE(window.panel);
    // The walk ends on the first rows.
    EXPECT_EQ(DMAllData().tbSerials.RecNo(), 1);
    EXPECT_EQ(DMAllData().tbModel.FieldByName("ModelNo").AsInteger(), 100);
    expectLinkClosed();
}

TEST_F(PowerFactors, AModelWhoseRowsDoNotComeFirstIsLeftAndTheRowReadAgain)
{
    writeBook("PF-RC2.xls",
              {sheet("R22", QList<QVariantList>{head, {"A-200", 0, 1, 1}, {"A-200", 1, 2}}), sheet("R134a", {head})});
    MessageCapture messages;
    EXPECT_EQ(LoadPowerFactors(db.dir(), window.excel, &window), ImportOutcome::Done);
    expectCoeffs(coeffs(100), untouched);
    expectCoeffs(coeffs(101), {1, 1});
}

TEST_F(PowerFactors, RowsNoModelTookAreReported)
{
    writeBook("PF-RC2.xls",
              {sheet("R22", QList<QVariantList>{head, {"A-100", 0, 1, 1}, {"A-100", 1, 2}, {"A-999", 1, 2}}),
               sheet("R134a", {head})});
    MessageCapture messages;
    EXPECT_EQ(LoadPowerFactors(db.dir(), window.excel, &window), ImportOutcome::Done);
    expectCoeffs(coeffs(100), {1, 1});
    ASSERT_EQ(messages.count(), 3);
    EXPECT_TRUE(messages.last().contains(QString::fromUtf8("PF-RC2.xls \"R22\" A4 (A-999)")))
        << messages.last().toStdString();
}

TEST_F(PowerFactors, WithoutWorkbooksEverySeriesIsListedAndNothingChanges)
{
    MessageCapture messages;
    EXPECT_EQ(LoadPowerFactors(db.dir(), window.excel, &window), ImportOutcome::Done);
    EXPECT_TRUE(messages.last().contains(QString::fromUtf8("找不到 PF-RC2.xls ; PF-RC3.xls ; PF-RC4.xls ;這些檔案")))
        << messages.last().toStdString();
    for (int no : {100, 101, 110, 120, 200, 300})
        expectCoeffs(coeffs(no), untouched);
}

TEST_F(PowerFactors, NotConfirmedChangesNothing)
{
    for (const MsgAnswer answer : {MsgAnswer::No, MsgAnswer::Cancel}) {
        MessageCapture messages(answer);
        EXPECT_EQ(LoadPowerFactors(db.dir(), window.excel, &window), ImportOutcome::NotConfirmed);
        ASSERT_EQ(messages.count(), 1);
        EXPECT_EQ(messages.entries().first().kind, MsgKind::WarningYesNoCancel);
        EXPECT_EQ(messages.last(), ImportText::confirmPowerFactor());
        EXPECT_EQ(window.panelShown, 0);
        for (int no : {100, 101, 110, 120, 200, 300})
            expectCoeffs(coeffs(no), untouched);
    }
}

TEST_F(PowerFactors, OnlyFromSeriesGroupZero)
{
    appState().Serial_Type = 2;
    MessageCapture messages;
    EXPECT_EQ(LoadPowerFactors(db.dir(), window.excel, &window), ImportOutcome::NotAvailable);
    ASSERT_EQ(messages.count(), 1);
    EXPECT_TRUE(messages.last().contains("Nothing was changed"));
    EXPECT_EQ(window.panelShown, 0);
}

TEST_F(PowerFactors, AnUnusableModelStopsTheImportBeforeAnythingIsWritten)
{
    QList<QVariantList> tooMany{head};
    for (int i = 0; i < 101; ++i)
        tooMany << QVariantList{"A-100", i, 1};
    const struct {
        QList<QVariantList> r22;
        const char* expected;
    } cases[] = {
        {{head, {"A-100", 0, 1, 2}, {"A-100", 1, 3}},
         "the 2 points of model A-100 (rows 2 to 3) have only 2 distinct x values; a polynomial of degree 2 "
         "needs at least 3"},
        {{head, {"A-100", 0, 1, 2}, {"A-100", 0, 3}, {"A-100", 0, 5}}, "have only 1 distinct x values"},
        {tooMany, "model A-100 has 101 points (rows 2 to 102); the fit takes at most 100"},
        {{head, {"A-100", 0, 1, 10}, {"A-100", 1, 3}},
         "cell D2 (row 2, column 4, A-100): the polynomial degree 10 "
         "is outside 0 to 9"},
        {{head, {"A-100", 0, 1, 1}, {"A-100", "one", 3}},
         "cell B3 (row 3, column 2, A-100 x): \"one\" is not a number"},
        {{head, {"A-100", 0, 1, 1}, {"A-100", 1}}, "cell C3 (row 3, column 3, A-100 y) is empty"},
        // A degree that is not a whole number is not replaced by another one.
        {{head, {"A-100", 0, 1, 1}, {"A-100", 1, 3, 2.5}},
         "cell D3 (row 3, column 4, A-100): the polynomial degree "
         "\"2.5\" is not a whole number from 0 to 9"},
        {{head, {"A-100", 0, 1, "two"}, {"A-100", 1, 3}},
         "cell D2 (row 2, column 4, A-100): the polynomial degree "
         "\"two\" is not a whole number from 0 to 9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        // A good model of another series comes first; it is not written either.
        writeBook("PF-RC3.xls", {sheet("R22", QList<QVariantList>{head, {"B-100", 0, 0.8, 0}})});
        QList<QVariantList> rc4 = c.r22;
        for (QVariantList& row : rc4)
            if (row.value(0).toString() == "A-100")
                row[0] = "C-100";
        writeBook("PF-RC4.xls", {sheet("R22", rc4)});
        MessageCapture messages;
        EXPECT_EQ(LoadPowerFactors(db.dir(), window.excel, &window), ImportOutcome::Failed);
        QString expected = QString::fromUtf8(c.expected).replace("A-100", "C-100");
        EXPECT_TRUE(messages.last().contains("PF-RC4.xls, sheet \"R22\"")) << messages.last().toStdString();
        EXPECT_TRUE(messages.last().contains(expected)) << messages.last().toStdString();
        EXPECT_EQ(messages.count(), 2);  // confirmation, failure (the missing workbook is not told)
        expectCoeffs(coeffs(200), untouched);
        expectCoeffs(coeffs(300), untouched);
        EXPECT_FALSE(window.panel);
        EXPECT_EQ(DMAllData().tbSerials.RecNo(), 1);
        expectLinkClosed();
    }
}

TEST_F(PowerFactors, ARealXlsWorkbookIsFitted)
{
    // An Excel 97-2003 workbook. Sheet R22: AB-100 at x = 25, 50, 75 with
    // degree 2 on the line y = 0.79 + 0.0004 x; sheet R134a: AB-200 on
    // y = 0.81 + 0.0004 x.
    ASSERT_TRUE(QFile::copy(xlsFixturePath("sheets.xls"), file("PF-RC2.xls")));
    QSqlQuery q(QSqlDatabase::database(TDMAllData::ConnectionName()));
    ASSERT_TRUE(q.exec("update Model set ModelName = 'AB-100' where ModelNo = 100"));
    ASSERT_TRUE(q.exec("update Model set ModelName = 'AB-200' where ModelNo = 120"));
    TSafeTable::NotifyTableChanged(TDMAllData::ConnectionName(), "Model");
    MessageCapture messages;
    EXPECT_EQ(LoadPowerFactors(db.dir(), window.excel, &window), ImportOutcome::Done);
    expectCoeffs(coeffs(100), {0.79, 0.0004, 0});
    expectCoeffs(coeffs(101), untouched);
    expectCoeffs(coeffs(120), {0.81, 0.0004, 0});
}

TEST_F(PowerFactors, AMissingSheetIsNamed)
{
    writeBook("PF-RC2.xls", {sheet("R22", QList<QVariantList>{head, {"A-100", 0, 1, 0}})});
    MessageCapture messages;
    EXPECT_EQ(LoadPowerFactors(db.dir(), window.excel, &window), ImportOutcome::Failed);
    EXPECT_TRUE(messages.last().contains("PF-RC2.xls has no sheet \"R134a\"")) << messages.last().toStdString();
    expectCoeffs(coeffs(100), untouched);
    expectLinkClosed();
}

TEST_F(Imports, RegisteredWithTheWindow)
{
    ASSERT_TRUE(db.open());
    const DataInputImports previous = setDataInputImports({});
    installDataImports();
    appState().AppDir = db.dir();
    MessageCapture messages(MsgAnswer::No);
    ASSERT_TRUE(dataInputImports().loadPerformanceData && dataInputImports().loadPolySets &&
                dataInputImports().loadPowerFactors);
    dataInputImports().loadPerformanceData(window, 0);
    dataInputImports().loadPolySets(window);
    dataInputImports().loadPowerFactors(window);
    EXPECT_EQ(messages.count(), 3);
    EXPECT_EQ(ratingPointWorkbookName(9), "Data_ZF.xls");
    EXPECT_EQ(ratingPointWorkbookName(35), "Data_KJ.xls");
    EXPECT_EQ(ratingPointWorkbookName(33), "Data_KJHP.xls");
    EXPECT_EQ(ratingPointWorkbookName(6), "");
    setDataInputImports(previous);
}

}  // namespace
