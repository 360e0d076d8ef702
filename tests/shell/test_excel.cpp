// The spreadsheet link's component: commands, errors, cell reads and writes,
// the write cache, and the import and export sequences its callers follow.
#include "engine/base/messages.h"
#include "fixtures/xlsx.h"
#include "shell/workbook/excel.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>

namespace {

class Link : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The link's application state is process-wide, so it is reset before anything else: open
        // workbooks, memory workbooks or an unavailable application left by an earlier test would
        // otherwise change what this test sees.
        resetExcelApplication();
        ASSERT_TRUE(dir.isValid());
    }
    // Reset again on the way out, so a test that fails halfway leaves no workbook open for the
    // tests after it.
    void TearDown() override { resetExcelApplication(); }

    // Every file a test makes lives in the temporary directory, which is removed with the fixture.
    QString path(const QString& name) const { return dir.filePath(name); }
    // Pastes the file name between two double quotes as it is. A name that itself holds a double
    // quote breaks such a command, and TargetPathsWithBlanksAndQuotes builds that case with
    // TExcel::QuoteText instead.
    static QString open(const QString& file) { return QStringLiteral("[OPEN(\"%1\")]").arg(file); }
    // A workbook held in memory, opened through the link.
    QString openMemoryBook(TAdvExcel& xl, const QStringList& sheets = {QStringLiteral("Sheet1")})
    {
        const QString p = path(QStringLiteral("book.xlsx"));
        // The workbook is registered under a path in the temporary directory before OPEN, so OPEN
        // finds it in memory and no file has to exist; the sheets default to a single "Sheet1".
        excelApplication().setMemoryWorkbook(p, ExcelWorkbook(sheets));
        xl.Connect();
        xl.Exec(open(p));
        return p;
    }
    // Reads the active sheet of the active workbook directly, not through the link, so the tests
    // check what was written without GetCell's line end.
    static QString cell(int row, int col)
    {
        const ExcelWorkbook* wb = excelApplication().activeWorkbook();
        // With no active workbook it returns a marker text rather than touching a null pointer, so
        // any comparison with an expected cell fails visibly.
        return wb ? wb->cellText(wb->activeSheet(), row, col) : QStringLiteral("<no workbook>");
    }

    // Created per test; SetUp asserts that it could be made.
    QTemporaryDir dir;
};

// The ExcelError text a call raises; empty when it raises nothing.
template <typename F>
QString errorOf(F&& f)
{
    // Only ExcelError is caught; any other exception leaves the lambda and fails the test. An
    // empty result therefore means the call raised nothing.
    try {
        f();
    } catch (const ExcelError& e) {
        return e.message();
    }
    return QString();
}

}  // namespace

TEST(LinkGrammar, CommandsFollowAClosedGrammar)
{
    // The accepted forms: command names in any case, SAVE with or without empty parentheses,
    // doubled quotes inside a text, an optional quoted R1C1 second argument, bare numbers,
    // booleans and formulas, and several commands separated by blanks.
    const char* accepted[] = {
        "[OPEN(\"C:/dir/Data_CST.xls\")]",
        "[open(\"a.xls\")]",
        "[Activate(\"Data_CST.xls\")]",
        "[Close(false)]",
        "[CLOSE(TRUE)]",
        "[SAVE]",
        "[SAVE()]",
        "[WORKBOOK.SELECT(\"R22\")]",
        "[SELECT(\"R1C1\")]",
        "[SELECT(\"R[-1]C\")]",
        "[SELECT(\"RC[1]\")]",
        "[FORMULA(\"a\"\"b\")]",
        "[FORMULA(\"\", \"R1C1\")]",
        "[FORMULA(12.5, \"R2C3\")]",
        "[FORMULA(-3)]",
        "[FORMULA(=SUM(A1,A2))]",
        "[FORMULA(TRUE)]",
        "[ERROR(0)]",
        "[ERROR(1)]",
        "[APP.RESTORE()]",
        " [SELECT(\"R1C1\")] [FORMULA(\"x\")] ",
    };
    // Each string must parse as a whole; the failing string is printed with the expectation.
    for (const char* c : accepted)
        EXPECT_TRUE(parseExcelCommands(QString::fromUtf8(c))) << c;
    // The refused forms: missing brackets, texts that are unquoted or unterminated, wrong argument
    // counts or kinds, commands outside the grammar such as RUN, characters after the last
    // bracket, and "=" with nothing after it. "[FORMULA(12,5)]" is two arguments, not a decimal
    // comma.
    const char* refused[] = {
        "",
        "OPEN(\"a.xls\")",
        "[OPEN(a.xls)]",
        "[OPEN(\"a.xls\")",
        "[OPEN(\"a.xls\", \"b\")]",
        "[OPEN()]",
        "[FORMULA(\"abc)]",
        "[FORMULA(\"say \"hi\"\")]",
        "[FORMULA()]",
        "[FORMULA]",
        "[FORMULA(1,2)]",
        "[FORMULA(abc)]",
        "[FORMULA(12,5)]",
        "[FORMULA(\"x\", R1C1)]",
        "[RUN(\"macro\")]",
        "[Close()]",
        "[Close(0)]",
        "[SAVE(\"x\")]",
        "[SELECT(R1C1)]",
        "[ERROR(\"x\")]",
        "[APP.RESTORE(1)]",
        "[SAVE]x",
        "[SAVE][",
        "[=1]",
        "[FORMULA(=)]",
    };
    for (const char* c : refused)
        EXPECT_FALSE(parseExcelCommands(QString::fromUtf8(c))) << c;
}

TEST(LinkGrammar, R1C1References)
{
    const struct {
        const char* ref;
        // Row 0 marks a refused reference, since no accepted reference has row 0.
        int row, col;  // 0: refused
    } cases[] = {
        {"R2C3", 2, 3},       {"r2c3", 2, 3},     {"R[-1]C", 4, 5},
        {"R[1]C", 6, 5},      {"RC[-1]", 5, 4},   {"RC[1]", 5, 6},
        {"R[+2]C[-3]", 7, 2}, {"RC", 5, 5},       {"R0C1", 0, 0},
        {"R1C0", 0, 0},       {"R[-5]C", 0, 0},   {"A1", 0, 0},
        {"R1048577C1", 0, 0}, {"R1C16385", 0, 0}, {"R1048576C16384", 1048576, 16384},
        {"R1C1:R2C2", 0, 0},
    };
    for (const auto& c : cases) {
        // The active cell is (5,5): a bracketed offset is added to it and a bare R or C keeps its
        // coordinate. For example, R[-1]C gives row 5-1=4 and column 5; R[-5]C gives row 0 and is
        // refused. Absolute rows run from 1 to 1048576 and columns from 1 to 16384, and ranges are
        // refused.
        const auto rc = parseR1C1(QLatin1String(c.ref), 5, 5);
        if (c.row == 0) {
            EXPECT_FALSE(rc) << c.ref;
        } else {
            ASSERT_TRUE(rc) << c.ref;
            EXPECT_EQ(*rc, qMakePair(c.row, c.col)) << c.ref;
        }
    }
}

TEST_F(Link, ErrorTexts)
{
    TAdvExcel xl;
    // Before Connect, CheckConnection and every command raise the same missing-connection text.
    EXPECT_EQ(errorOf([&] { xl.CheckConnection(); }), QStringLiteral("No open DDE connection to Excel"));
    EXPECT_EQ(errorOf([&] { xl.Exec(QStringLiteral("[SAVE]")); }), QStringLiteral("No open DDE connection to Excel"));
    // EndUpdate without a BeginUpdate raises, and the count stays at 0 rather than going negative.
    EXPECT_EQ(errorOf([&] { xl.EndUpdate(); }), QStringLiteral("EndUpdate has been called too often"));
    EXPECT_EQ(xl.UpdateCount(), 0);

    // SetErrorsOff also needs a connection; when it is refused, the flag keeps its old value.
    EXPECT_EQ(errorOf([&] { xl.SetErrorsOff(true); }), QStringLiteral("No open DDE connection to Excel"));
    EXPECT_FALSE(xl.ErrorsOff());

    xl.Connect();
    xl.SetErrorsOff(true);
    EXPECT_TRUE(xl.ErrorsOff());
    // A command outside the grammar is refused with the whole command quoted in the message.
    EXPECT_EQ(errorOf([&] { xl.Exec(QStringLiteral("[RUN(\"macro\")]")); }),
              QStringLiteral("\"[RUN(\"macro\")]\" not accepted by Excel"));
    // With no workbook open, GetCell raises the no-reply text, while GetSelection returns that
    // same text as its value instead of raising.
    EXPECT_EQ(errorOf([&] { xl.GetCell(2, 1); }), QStringLiteral("*** Excel - No Reply ***"));
    EXPECT_EQ(xl.GetSelection(), QStringLiteral("*** Excel - No Reply ***"));
    const QString missing = path(QStringLiteral("none.xls"));
    // A missing file is refused like any other command, not with a file error of its own.
    EXPECT_EQ(errorOf([&] { xl.Exec(open(missing)); }),
              QStringLiteral("\"[OPEN(\"%1\")]\" not accepted by Excel").arg(missing));
    EXPECT_EQ(errorOf([&] { xl.Exec(QStringLiteral("[SAVE]")); }), QStringLiteral("\"[SAVE]\" not accepted by Excel"));

    xl.Exec(open(xlsFixturePath(QStringLiteral("sheets.xls"))));
    EXPECT_EQ(errorOf([&] { xl.Exec(QStringLiteral("[WORKBOOK.SELECT(\"R404A\")]")); }),
              QStringLiteral("\"[WORKBOOK.SELECT(\"R404A\")]\" not accepted by Excel"));
    // A command may carry a name of the tables or a cell's text: its
    // refusal quotes the command and the name short.
    const QString longName(100000, QLatin1Char('R'));
    // The command is 18 characters before the name and 3 after it, so with 100000 characters of
    // name select.size() is 100021. The message cuts the command to kQuotedDetailChars and the
    // detail cuts the name to kQuotedTextChars, each followed by the full length.
    const QString select = QStringLiteral("[WORKBOOK.SELECT(\"") + longName + QStringLiteral("\")]");
    try {
        xl.Exec(select);
        // Reached only when Exec did not throw.
        ADD_FAILURE() << "accepted";
    } catch (const ExcelError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("\"%1... (%2 characters)\" not accepted by Excel")
                                   .arg(select.left(kQuotedDetailChars))
                                   .arg(select.size()));
        EXPECT_EQ(
            e.detail(),
            QStringLiteral("no sheet %1... (100000 characters) in sheets.xls").arg(longName.left(kQuotedTextChars)));
    }
    // An .xls workbook is read, not written back.
    EXPECT_EQ(errorOf([&] { xl.Exec(QStringLiteral("[SAVE]")); }), QStringLiteral("\"[SAVE]\" not accepted by Excel"));
    // Row 0 is not a cell, so GetCell raises instead of replying with an empty cell.
    EXPECT_EQ(errorOf([&] { xl.GetCell(0, 1); }), QStringLiteral("*** Excel - No Reply ***"));

    xl.MoveActiveCell = dirNone;
    // With dirNone every value would land in the same cell, so an array of more than one value is
    // refused (a single value is allowed, see PutArrayRefusesOtherKinds...).
    EXPECT_EQ(errorOf([&] {
                  xl.PutArray({QStringLiteral("a"), QStringLiteral("b")});
              }),
              QStringLiteral("Putting an array needs auto-moving cell!"));
    xl.Disconnect();

    excelApplication().setAvailable(false);
    TAdvExcel other;
    // When the application cannot be started, Connect raises and the link stays disconnected.
    EXPECT_EQ(errorOf([&] { other.Connect(); }), QStringLiteral("Excel could not be launched"));
    EXPECT_FALSE(other.Connected());
}

// What the rating-point and power-factor imports do with .xls workbooks.
TEST_F(Link, ImportReadsCellsOfNamedSheets)
{
    const QString file = path(QStringLiteral("PF-AB.xls"));
    // The fixture is copied under the name the power-factor import uses, so Activate and the
    // selection can be matched against it.
    ASSERT_TRUE(QFile::copy(xlsFixturePath(QStringLiteral("sheets.xls")), file));
    TAdvExcel xl;
    int opened = 0, closed = 0;
    xl.OnOpen = [&](TCustomExcel*) { ++opened; };
    xl.OnClose = [&](TCustomExcel*) { ++closed; };
    xl.Connect();
    // A second Connect while connected does nothing, so OnOpen fires once.
    xl.Connect();  // nothing when connected
    EXPECT_EQ(opened, 1);

    // Not open yet: the callers ignore these errors.
    EXPECT_FALSE(errorOf([&] { xl.Exec(QStringLiteral("[Activate(\"PF-AB.xls\")]")); }).isEmpty());
    // Before OPEN, Activate raises and the selection does not name the file. The callers rely on
    // the selection text, not on the error, to decide whether a copy is already open.
    EXPECT_FALSE(xl.GetSelection().contains(QLatin1String("PF-AB.xls")));

    xl.Exec(QStringLiteral("[OPEN(\"%1\")]").arg(file));
    EXPECT_TRUE(xl.GetSelection().contains(QLatin1String("PF-AB.xls")));
    EXPECT_TRUE(xl.GetSelection().contains(file));
    // Replies end in "\r\n"; an empty cell and a cell past the data both reply with the line end
    // alone.
    EXPECT_EQ(xl.GetCell(1, 1), QStringLiteral("MODEL\r\n"));
    EXPECT_EQ(xl.GetCell(2, 3), QStringLiteral("0.8\r\n"));
    EXPECT_EQ(xl.GetCell(3, 4), QStringLiteral("\r\n"));  // empty: only the line end
    EXPECT_EQ(xl.GetCell(99, 1), QStringLiteral("\r\n"));

    xl.Exec(QStringLiteral("[WORKBOOK.SELECT(\"R134a\")]"));
    EXPECT_EQ(xl.GetCell(2, 1), QStringLiteral("AB-200\r\n"));
    // WORKBOOK.SELECT switches the active sheet by name, non-Latin names included, and later reads
    // come from that sheet.
    xl.Exec(QString::fromUtf8("[WORKBOOK.SELECT(\"冷媒\")]"));
    EXPECT_EQ(xl.GetCell(4, 3), QStringLiteral("0.88\r\n"));
    xl.Exec(QStringLiteral("[WORKBOOK.SELECT(\"Sheet 2\")]"));
    // A name with a blank comes back quoted, as a sheet topic would.
    const QString selection = xl.GetSelection();
    EXPECT_TRUE(selection.startsWith(QLatin1String("'[")) && selection.endsWith(QLatin1String("]Sheet 2'!R1C1")))
        << selection.toStdString();
    // StripCRLF drops the line end, so an empty cell now reads as an empty string.
    xl.StripCRLF = true;
    EXPECT_EQ(xl.GetCell(2, 1), QStringLiteral("AB-300"));
    EXPECT_EQ(xl.GetCell(3, 4), QString());

    // A copy already open is found and closed without saving.
    xl.Exec(QStringLiteral("[Activate(\"PF-AB.xls\")]"));
    ASSERT_TRUE(xl.GetSelection().contains(QLatin1String("PF-AB.xls")));
    // The callers' sequence for a copy already open: Activate, check the selection, Restore, then
    // Close(false). Afterwards no workbook path is left open.
    xl.Restore();
    xl.Exec(QStringLiteral("[Close(false)]"));
    EXPECT_TRUE(excelApplication().openWorkbookPaths().isEmpty());
    xl.Disconnect();
    // The second Disconnect does nothing, so OnClose fires once to match the single OnOpen.
    xl.Disconnect();
    EXPECT_EQ(closed, 1);
}

TEST_F(Link, ReadsXlsNumbersAsTheImportsExpect)
{
    TAdvExcel xl;
    xl.Connect();
    xl.Exec(open(xlsFixturePath(QStringLiteral("points.xls"))));
    // Integers reply without a decimal point, large values are not put in exponent form, tiny
    // values are (1E-7), and blanks in a text cell are kept.
    const struct {
        int row, col;
        const char* reply;
    } cases[] = {
        {2, 1, "R22"}, {2, 2, "-10"},  {2, 4, "2950"}, {2, 5, "123.456"}, {3, 5, "1234567.25"}, {4, 1, "冷媒 R407C"},
        {4, 4, ""},    {4, 5, "1E-7"}, {5, 1, "   "},  {6, 1, ""},        {7, 1, "R404A"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(xl.GetCell(c.row, c.col), QString::fromUtf8(c.reply) + QStringLiteral("\r\n"))
            << c.row << "," << c.col;
}

TEST_F(Link, TwoLinksShareTheWorkbooksUntilTheLastDisconnects)
{
    TAdvExcel a, b;
    a.Connect();
    b.Connect();
    a.Exec(open(xlsFixturePath(QStringLiteral("points.xls"))));
    // The workbooks belong to the shared application state, so a workbook opened through a is read
    // through b.
    EXPECT_EQ(b.GetCell(2, 1), QStringLiteral("R22\r\n"));
    a.Disconnect();
    // A disconnect closes nothing while another link is still connected; only the last one closes
    // the open workbooks.
    EXPECT_EQ(excelApplication().openWorkbookPaths().size(), 1);
    b.Disconnect();
    EXPECT_TRUE(excelApplication().openWorkbookPaths().isEmpty());
}

TEST_F(Link, WritesAtTheActiveCellAndMovesIt)
{
    TAdvExcel xl;
    openMemoryBook(xl);
    xl.Select(2, 3);
    // PutArray writes downward by default and leaves the active cell under the last value: three
    // values from (2,3) end at (5,3). With no decimals set, 2.5 is written as "3".
    xl.PutArray({QStringLiteral("a"), 7, 2.5});
    EXPECT_EQ(cell(2, 3), QStringLiteral("a"));
    EXPECT_EQ(cell(3, 3), QStringLiteral("7"));
    EXPECT_EQ(cell(4, 3), QStringLiteral("3"));  // no decimals by default: rounded
    EXPECT_EQ(excelApplication().activeCell(), qMakePair(5, 3));
    // Single characters are texts.
    xl.PutArrayAt(2, 9, {'x', u'y'}, dirDown);
    EXPECT_EQ(excelApplication().activeWorkbook()->cell(0, 2, 9), ExcelCell::ofText(QStringLiteral("x")));
    EXPECT_EQ(excelApplication().activeWorkbook()->cell(0, 3, 9), ExcelCell::ofText(QStringLiteral("y")));
    xl.Select(5, 3);

    // With two decimals, the expected text for 1.005 is "1.01".
    xl.Decimals = 2;
    xl.MoveActiveCell = dirRight;
    xl.PutFloat(1.005);
    xl.PutInt(-4);
    EXPECT_EQ(cell(5, 3), QStringLiteral("1.01"));
    EXPECT_EQ(cell(5, 4), QStringLiteral("-4"));
    // The active cell is traced through the directions: the float at (5,3) moves right to (5,4),
    // -4 there moves it to (5,5), "up" there moves it to (4,5), and "left" there moves it to
    // (4,4).
    xl.MoveActiveCell = dirUp;
    xl.PutText(QStringLiteral("up"));
    xl.MoveActiveCell = dirLeft;
    xl.PutText(QStringLiteral("left"));
    EXPECT_EQ(cell(5, 5), QStringLiteral("up"));
    EXPECT_EQ(cell(4, 5), QStringLiteral("left"));
    EXPECT_EQ(excelApplication().activeCell(), qMakePair(4, 4));

    // Select with a zero sends nothing; PutStrAt with a zero writes at the
    // active cell and moves it.
    xl.Select(0, 9);
    // Select with a zero row sends no command, so the active cell stays at (4,4).
    EXPECT_EQ(excelApplication().activeCell(), qMakePair(4, 4));
    xl.MoveActiveCell = dirDown;
    // The PutStrAt text is the quoted FORMULA argument, so "\"here\"" becomes the text here. Row 0
    // means the active cell (4,4), and the cell then moves down to (5,4).
    xl.PutStrAt(0, 9, QStringLiteral("\"here\""));
    EXPECT_EQ(cell(4, 4), QStringLiteral("here"));
    EXPECT_EQ(excelApplication().activeCell(), qMakePair(5, 4));
    // Moving off the sheet is refused.
    xl.Select(1, 1);
    xl.MoveActiveCell = dirUp;
    // The write at (1,1) happens first, and only the move up to row 0 is refused, so the cell
    // holds "top" although the call raised.
    EXPECT_FALSE(errorOf([&] { xl.PutText(QStringLiteral("top")); }).isEmpty());
    EXPECT_EQ(cell(1, 1), QStringLiteral("top"));
}

TEST_F(Link, TextsAreWrittenAsTheyAre)
{
    TAdvExcel xl;
    openMemoryBook(xl);
    // Quotes, brackets, a leading "=" and number-like texts that are not plain numbers; none may
    // turn into a command, a formula or a number.
    const QString texts[] = {
        QStringLiteral("say \"hi\""), QStringLiteral("\""),        QStringLiteral("12.5.1"),
        QStringLiteral("=1+2"),       QStringLiteral(" 12.5  kW"), QString::fromUtf8("冷媒 R22 :"),
        QStringLiteral("[SAVE]"),     QStringLiteral("a, b)"),     QStringLiteral("=12.5"),
    };
    for (int i = 0; i < int(std::size(texts)); ++i) {
        // Column 1 is written through PutArrayAt and column 2 through PutTextAt, one row per text,
        // so both paths are compared on the same input.
        xl.PutArrayAt(quint16(i + 1), 1, {texts[i]}, dirDown);
        xl.PutTextAt(quint16(i + 1), 2, texts[i]);
    }
    const ExcelWorkbook* wb = excelApplication().activeWorkbook();
    for (int i = 0; i < int(std::size(texts)); ++i) {
        EXPECT_EQ(wb->cell(0, i + 1, 1), ExcelCell::ofText(texts[i])) << i;
        EXPECT_EQ(wb->cell(0, i + 1, 2), ExcelCell::ofText(texts[i])) << i;
    }
    // QuoteText wraps the text in double quotes and doubles each quote inside it: a"b becomes
    // "a""b".
    EXPECT_EQ(TExcel::QuoteText(QStringLiteral("a\"b")), QStringLiteral("\"a\"\"b\""));
}

// A text typed into a cell: a plain number is that number, in the format
// that shows the digits as written; any other text stays a text.
TEST(LinkGrammar, TypedTextsThatArePlainNumbersAreNumbers)
{
    const struct {
        const char* text;
        double number;
        const char* format;  // nullptr: stays a text
    } cases[] = {
        {"54.4", 54.4, "0.0"},
        {"54.40", 54.4, "0.00"},
        {" 54.4  ", 54.4, "0.0"},
        {"-10", -10, "0"},
        {"0", 0, "0"},
        {"104181.3194639", 104181.3194639, "0.0000000"},
        {"-0.0000012", -0.0000012, "0.0000000"},
        {"-0.0000000", 0, "0.0000000"},  // no negative zero
        {"-1.234567E-05", -1.234567e-05, "0.000000E+00"},
        {"1.5E+20", 1.5e20, "0.0E+00"},
        {"3.861021585424E-7", 3.861021585424e-7, "0.000000000000E+0"},
        {"1.5E20", 1.5e20, "0.0E-00"},  // no sign written: none shown for a positive exponent
        {"2e3", 2000, "0E-0"},
        {"1E+0005", 1e5, "0E+000"},
        {"+5", 5, "0"},
        {"007", 7, "0"},
        {"5.", 5, "0"},
        {".5", 0.5, "0.0"},
        {"0.1234567890123456789012345678901234", 0.1234567890123456789012345678901234,
         "0.000000000000000000000000000000"},
        {"123456789012345678901234567890", 123456789012345678901234567890.0, "0"},
        {"15.4~19.2", 0, nullptr},
        {"< 5", 0, nullptr},
        {"<5", 0, nullptr},
        {"54.4 kW", 0, nullptr},
        {" 54.4  kW", 0, nullptr},
        {"1,234", 0, nullptr},
        {"1 234", 0, nullptr},
        {"12,5", 0, nullptr},
        {"", 0, nullptr},
        {"  ", 0, nullptr},
        {"-", 0, nullptr},
        {"+", 0, nullptr},
        {".", 0, nullptr},
        {"- -", 0, nullptr},
        {" - - - -", 0, nullptr},
        {"--5", 0, nullptr},
        {"5-", 0, nullptr},
        {"1e", 0, nullptr},
        {"1e+", 0, nullptr},
        {"E5", 0, nullptr},
        {"NaN", 0, nullptr},
        {"inf", 0, nullptr},
        {"-Infinity", 0, nullptr},
        {"1e999", 0, nullptr},
        {"0x1F", 0, nullptr},
        {"12%", 0, nullptr},
        {"$5", 0, nullptr},
        {"=1+2", 0, nullptr},
        {"\t5", 0, nullptr},
        {"5\n", 0, nullptr},
        {"\xd9\xa5", 0, nullptr},      // an Arabic-Indic five
        {"\xef\xbc\x95", 0, nullptr},  // a full-width five
        {"R134a", 0, nullptr},
        {"c1", 0, nullptr},
        {"Version 1.0", 0, nullptr},
    };
    // A case without a format must give no cell; every other case must give a Number cell with the
    // value, no negative zero and the expected format.
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const auto cell = typedNumber(text);
        if (!c.format) {
            EXPECT_FALSE(cell) << c.text;
            continue;
        }
        ASSERT_TRUE(cell) << c.text;
        EXPECT_EQ(cell->kind, ExcelCell::Kind::Number) << c.text;
        EXPECT_EQ(cell->number, c.number) << c.text;
        // "-0.0000000" must come out as +0, so that its display shows no minus sign.
        EXPECT_FALSE(c.number == 0 && std::signbit(cell->number)) << c.text;
        // The format keeps one integer digit and one 0 per written decimal. For example,
        // "104181.3194639" has seven decimals and gives "0.0000000", while "-1.234567E-05" gives
        // six decimals and a signed two-digit exponent, "0.000000E+00".
        EXPECT_EQ(cell->format, QLatin1String(c.format)) << c.text;
    }
    // The format shows the digits as written.
    for (const char* t : {"54.40", "-10", "104181.3194639", "-1.234567E-05", "1.5E+20", "3.861021585424E-7", "0.0"})
        EXPECT_EQ(typedNumber(QLatin1String(t))->displayText(), QLatin1String(t));
}

// Figures written by an export, at once and through the cache, are numbers
// read back as the digits written; texts beside them stay texts.
TEST_F(Link, FiguresAreWrittenAsNumbers)
{
    TAdvExcel xl;
    openMemoryBook(xl);
    // Every write path runs the same plain-number check: PutArrayAt, PutTextAt (its surrounding
    // blanks trimmed), PutStrAt with a quoted text, and a FORMULA command with a quoted text.
    xl.PutArrayAt(1, 1, {QStringLiteral("54.40")}, dirDown);
    xl.PutTextAt(1, 2, QStringLiteral(" -1.234567E-05 "));
    // Writes held in the cache are converted the same way when EndUpdate flushes them.
    xl.BeginUpdate();
    xl.PutTextAt(2, 1, QStringLiteral("104181.3194639"));
    xl.PutStrAt(2, 2, QStringLiteral("\"-10\""));
    // "15.4~19.2" and "< 5" are not plain numbers and stay texts.
    xl.PutTextAt(2, 3, QStringLiteral("15.4~19.2"));
    xl.EndUpdate();
    xl.Exec(QStringLiteral("[FORMULA(\"0.50\", \"R3C1\")]"));
    xl.Exec(QStringLiteral("[FORMULA(\"< 5\", \"R3C2\")]"));
    const ExcelWorkbook* wb = excelApplication().activeWorkbook();
    EXPECT_EQ(wb->cell(0, 1, 1), ExcelCell::ofNumber(54.4, QStringLiteral("0.00")));
    EXPECT_EQ(wb->cell(0, 1, 2), ExcelCell::ofNumber(-1.234567e-05, QStringLiteral("0.000000E+00")));
    EXPECT_EQ(wb->cell(0, 2, 1), ExcelCell::ofNumber(104181.3194639, QStringLiteral("0.0000000")));
    EXPECT_EQ(wb->cell(0, 2, 2), ExcelCell::ofNumber(-10, QStringLiteral("0")));
    EXPECT_EQ(wb->cell(0, 2, 3), ExcelCell::ofText(QStringLiteral("15.4~19.2")));
    EXPECT_EQ(wb->cell(0, 3, 1), ExcelCell::ofNumber(0.5, QStringLiteral("0.00")));
    EXPECT_EQ(wb->cell(0, 3, 2), ExcelCell::ofText(QStringLiteral("< 5")));
    // A cell read through the link shows what was typed.
    EXPECT_EQ(xl.GetCell(1, 1), QStringLiteral("54.40\r\n"));
    EXPECT_EQ(xl.GetCell(1, 2), QStringLiteral("-1.234567E-05\r\n"));
    EXPECT_EQ(xl.GetCell(3, 1), QStringLiteral("0.50\r\n"));
}

TEST_F(Link, PutArrayRefusesOtherKindsAndPutArrayAtRestoresTheDirection)
{
    TAdvExcel xl;
    openMemoryBook(xl);
    xl.MoveActiveCell = dirRight;
    // The values are written one at a time: "first" lands in (3,1), the boolean is refused, and
    // "never" is not written.
    EXPECT_EQ(errorOf([&] {
                  xl.PutArrayAt(3, 1, {QStringLiteral("first"), true, QStringLiteral("never")}, dirDown);
              }),
              QStringLiteral("Data type not supported"));
    // MoveActiveCell goes back to its own value even when PutArrayAt raised.
    EXPECT_EQ(xl.MoveActiveCell, dirRight);
    EXPECT_EQ(cell(3, 1), QStringLiteral("first"));
    EXPECT_EQ(cell(4, 1), QString());

    // Two values without a moving cell: nothing is written.
    EXPECT_FALSE(errorOf([&] { xl.PutArrayAt(6, 1, {QStringLiteral("x"), QStringLiteral("y")}, dirNone); }).isEmpty());
    EXPECT_EQ(cell(6, 1), QString());
    EXPECT_EQ(xl.MoveActiveCell, dirRight);
    // A single value needs no moving cell, so dirNone is allowed here.
    xl.PutArrayAt(6, 1, {QStringLiteral("one")}, dirNone);
    EXPECT_EQ(cell(6, 1), QStringLiteral("one"));
}

TEST_F(Link, CachedWritesLandWhereTheyShould)
{
    TAdvExcel xl;
    openMemoryBook(xl);
    xl.BeginUpdate();
    xl.PutTextAt(2, 2, QStringLiteral("d"));
    xl.PutTextAt(1, 1, QStringLiteral("a"));
    xl.PutTextAt(2, 1, QStringLiteral("c"));
    xl.PutTextAt(1, 2, QStringLiteral("b"));
    // Writes inside an update wait in the cache in any order, and nothing reaches the sheet until
    // the outermost EndUpdate.
    EXPECT_EQ(xl.CacheCount(), 4u);
    EXPECT_EQ(cell(1, 1), QString());
    xl.EndUpdate();
    EXPECT_EQ(xl.CacheCount(), 0u);
    // The flush puts each pending write at its own address; (3,3), never written, stays empty.
    EXPECT_EQ(cell(1, 1), QStringLiteral("a"));
    EXPECT_EQ(cell(1, 2), QStringLiteral("b"));
    EXPECT_EQ(cell(2, 1), QStringLiteral("c"));
    EXPECT_EQ(cell(2, 2), QStringLiteral("d"));
    EXPECT_EQ(cell(3, 3), QString());
}

TEST_F(Link, NestedUpdatesFlushOnceAtTheOutermostEnd)
{
    TAdvExcel xl;
    openMemoryBook(xl);
    xl.BeginUpdate();
    xl.BeginUpdate();
    xl.PutTextAt(5, 5, QStringLiteral("inner"));
    xl.EndUpdate();
    // Updates nest with a counter, and only the EndUpdate that brings it to 0 flushes.
    EXPECT_EQ(xl.UpdateCount(), 1);
    EXPECT_EQ(xl.CacheCount(), 1u);
    EXPECT_EQ(cell(5, 5), QString());
    xl.PutTextAt(5, 6, QStringLiteral("outer"));
    xl.EndUpdate();
    EXPECT_EQ(xl.UpdateCount(), 0);
    EXPECT_EQ(cell(5, 5), QStringLiteral("inner"));
    EXPECT_EQ(cell(5, 6), QStringLiteral("outer"));
    // One EndUpdate too many raises and leaves the count at 0.
    EXPECT_EQ(errorOf([&] { xl.EndUpdate(); }), QStringLiteral("EndUpdate has been called too often"));
    EXPECT_EQ(xl.UpdateCount(), 0);
}

TEST_F(Link, TheLastWriteToACellWins)
{
    TAdvExcel xl;
    openMemoryBook(xl);
    // Written and then emptied, cached and at once.
    xl.BeginUpdate();
    xl.PutTextAt(34, 4, QStringLiteral(" 81.2  %"));
    // In the cache, the later write to a cell replaces the earlier one, so an empty text empties
    // the cell.
    xl.PutTextAt(34, 4, QString());
    xl.PutTextAt(35, 4, QStringLiteral("first"));
    xl.PutTextAt(35, 4, QStringLiteral("second"));
    xl.EndUpdate();
    EXPECT_TRUE(excelApplication().activeWorkbook()->cell(0, 34, 4).isEmpty());
    EXPECT_EQ(cell(35, 4), QStringLiteral("second"));
    xl.PutTextAt(1, 1, QStringLiteral("x"));
    // Without an update, an empty text empties the cell at once.
    xl.PutTextAt(1, 1, QString());
    EXPECT_TRUE(excelApplication().activeWorkbook()->cell(0, 1, 1).isEmpty());
}

TEST_F(Link, CacheFlushesAtItsLimitsAndNeverLeaksIntoAnotherWorkbook)
{
    TAdvExcel xl;
    openMemoryBook(xl);
    xl.BeginUpdate();
    // These are CacheMaxCount-1 writes to rows 1 up to CacheMaxCount-1, all still pending.
    for (quint32 i = 1; i < TCustomExcel::CacheMaxCount; ++i)
        xl.PutStrAt(quint16(i), 1, QStringLiteral("1"));
    EXPECT_EQ(xl.CacheCount(), TCustomExcel::CacheMaxCount - 1);
    EXPECT_EQ(cell(1, 1), QString());
    // The CacheMaxCount-th write flushes the whole cache, and the update stays open with nothing
    // pending.
    xl.PutStrAt(quint16(TCustomExcel::CacheMaxCount), 1, QStringLiteral("1"));
    EXPECT_EQ(xl.CacheCount(), 0u);  // flushed at the limit, the update still open
    EXPECT_EQ(cell(1, 1), QStringLiteral("1"));
    EXPECT_EQ(cell(int(TCustomExcel::CacheMaxCount), 1), QStringLiteral("1"));
    xl.PutTextAt(1, 2, QString(32000, u'x'));
    EXPECT_EQ(xl.CacheCount(), 1u);
    // Two texts of 32000 characters each pass the cache's size limit, so the second write flushes
    // at once.
    xl.PutTextAt(2, 2, QString(32000, u'y'));  // past the size limit
    EXPECT_EQ(xl.CacheCount(), 0u);
    EXPECT_EQ(cell(2, 2), QString(32000, u'y'));
    // No cell holds more than the spreadsheet programs take.
    EXPECT_FALSE(errorOf([&] { xl.PutTextAt(3, 2, QString(ExcelMaxTextLength + 1, u'z')); }).isEmpty());
    xl.EndUpdate();
    EXPECT_FALSE(errorOf([&] { xl.PutTextAt(3, 2, QString(ExcelMaxTextLength + 1, u'z')); }).isEmpty());
    xl.PutTextAt(3, 2, QString(ExcelMaxTextLength, u'z'));
    EXPECT_EQ(cell(3, 2).size(), ExcelMaxTextLength);

    // A write refused in the cache is reported at once.
    xl.BeginUpdate();
    // An unquoted text is not a valid FORMULA argument, and the refusal comes at once, not at the
    // flush.
    EXPECT_FALSE(errorOf([&] { xl.PutStrAt(1, 3, QStringLiteral("not a value")); }).isEmpty());
    // Pending writes whose workbook was closed are dropped with an error.
    xl.PutTextAt(1, 4, QStringLiteral("pending"));
    xl.Exec(QStringLiteral("[Close(false)]"));
    // The write pending for the closed workbook is dropped, and EndUpdate raises with an empty
    // command quoted.
    EXPECT_EQ(errorOf([&] { xl.EndUpdate(); }), QStringLiteral("\"\" not accepted by Excel"));
    EXPECT_EQ(xl.CacheCount(), 0u);
    excelApplication().setMemoryWorkbook(path(QStringLiteral("next.xlsx")), ExcelWorkbook());
    xl.Exec(open(path(QStringLiteral("next.xlsx"))));
    xl.BeginUpdate();
    xl.EndUpdate();
    // The dropped write does not reach the workbook opened afterwards.
    EXPECT_EQ(cell(1, 4), QString());
}

TEST_F(Link, RestoreEmptiesTheFirstCell)
{
    TAdvExcel xl;
    openMemoryBook(xl);
    xl.PutTextAt(1, 1, QStringLiteral("title"));
    xl.BeginUpdate();
    // Restore inside an update waits with the other writes: (1,1) keeps its text until EndUpdate,
    // and only then is it emptied.
    xl.Restore();
    EXPECT_EQ(cell(1, 1), QStringLiteral("title"));
    xl.EndUpdate();
    EXPECT_EQ(cell(1, 1), QString());
}

TEST_F(Link, WaitsForReadinessEveryBurstCountCommands)
{
    TAdvExcel xl;
    openMemoryBook(xl);
    int begins = 0, ends = 0;
    xl.OnBeginWait = [&](TCustomExcel*) { ++begins; };
    xl.OnEndWait = [&](TCustomExcel*) { ++ends; };
    xl.BurstCount = 3;
    // Seven Selects with a burst size of three must produce exactly two waits, each with one begin
    // and one matching end callback.
    for (int i = 0; i < 7; ++i)
        xl.Select(1, 1);
    EXPECT_EQ(begins, 2);
    EXPECT_EQ(ends, 2);
}

TEST_F(Link, MemoryWorkbooksNeedNoFile)
{
    const QString p = path(QStringLiteral("Data_CST.xls"));
    ExcelWorkbook wb;
    wb.setCell(0, 2, 1, ExcelCell::ofText(QStringLiteral("R22")));
    wb.setCell(0, 2, 2, ExcelCell::ofNumber(-10));
    // A memory workbook under an .xls path: OPEN finds it without any file on disk.
    excelApplication().setMemoryWorkbook(p, wb);
    TAdvExcel xl;
    xl.Connect();
    xl.Exec(open(p));
    EXPECT_EQ(xl.GetCell(2, 1), QStringLiteral("R22\r\n"));
    EXPECT_EQ(xl.GetCell(2, 2), QStringLiteral("-10\r\n"));
    xl.PutArrayAt(3, 1, {QStringLiteral("R134a")}, dirDown);
    // SAVE stores into the memory copy, and the file is never created.
    xl.Exec(QStringLiteral("[SAVE]"));
    xl.Disconnect();
    EXPECT_FALSE(QFile::exists(p));
    const auto saved = excelApplication().memoryWorkbook(p);
    ASSERT_TRUE(saved);
    // The saved copy holds the new cell and keeps the cell that was there before.
    EXPECT_EQ(saved->cellText(0, 3, 1), QStringLiteral("R134a"));
    EXPECT_EQ(saved->cellText(0, 2, 1), QStringLiteral("R22"));
}

TEST_F(Link, OpensFilesWhateverTheCaseOfTheirNames)
{
    ASSERT_TRUE(QFile::copy(xlsFixturePath(QStringLiteral("points.xls")), path(QStringLiteral("DATA_cst.XLS"))));
    TAdvExcel xl;
    xl.Connect();
    // The file on disk has another case than the name asked for; OPEN still finds it, which
    // matters on file systems that are case-sensitive.
    xl.Exec(open(path(QStringLiteral("Data_CST.xls"))));
    EXPECT_EQ(xl.GetCell(1, 1), QStringLiteral("REFRI\r\n"));
}

// The export sequence the rating, table and selection forms follow, on a
// copied template, read back by us and by an independent reader.
TEST_F(Link, ExportFillsACopyOfTheTemplate)
{
    XlsxFixtureSheet sheet;
    sheet.name = QStringLiteral("Performance");
    // Styled cells (bold, a yellow fill, a border), so the independent reader can check that the
    // export keeps the template's styles.
    sheet.cells = {
        {1, 1, QStringLiteral("COMPRESSOR PERFORMANCE"), XlsxBold},
        {9, 2, QStringLiteral("Refrigerant :"), XlsxPlain},
        {9, 5, QVariant(), XlsxYellow},
        {23, 4, QVariant(), XlsxBoldBorder},
        {34, 4, QVariant(), XlsxPlain},
    };
    sheet.columnWidths = {{5, 30.0}};
    const QString templ = path(QStringLiteral("sourcePerformance_eng.xls"));
    // The template is written as .xlsx content under an .xls name.
    ASSERT_TRUE(writeXlsxFixture(templ, {sheet}));
    const QString target = path(QStringLiteral("rating.xlsx"));

    TAdvExcel xl;
    xl.Connect();
    // A stale copy of the target still open is closed without saving; errors are ignored because,
    // before the first OPEN, Activate raises.
    try {
        xl.Exec(QStringLiteral("[Activate(\"%1\")]").arg(target));
        if (xl.GetSelection().contains(target))
            xl.Exec(QStringLiteral("[Close(false)]"));
    } catch (const ExcelError&) {
    }
    // The export always fills a fresh copy, so the template itself is never opened.
    ASSERT_TRUE(QFile::copy(templ, target));
    // Still connected, so this Connect does nothing.
    xl.Connect();
    xl.Exec(open(target));
    xl.BeginUpdate();
    xl.PutArrayAt(2, 4, {QStringLiteral("Version 1.0     Date 2024-01-01")}, dirDown);
    xl.PutArrayAt(9, 5, {QStringLiteral("R134a  ")}, dirDown);
    xl.PutArrayAt(23, 4, {QStringLiteral(" 512.3  kW")}, dirDown);
    xl.PutArrayAt(24, 4, {QString::fromUtf8(" 冷媒 \"A\"  kW")}, dirDown);
    xl.PutArrayAt(34, 4, {QStringLiteral(" 78.1  %")}, dirDown);
    // The second write to D34 replaces the first in the cache, so D34 is saved empty.
    xl.PutArrayAt(34, 4, {QString()}, dirDown);
    xl.EndUpdate();
    // A1 is selected before the save.
    xl.Select(1, 1);
    xl.Exec(QStringLiteral("[SAVE]"));
    xl.Restore();  // after the save: the file keeps its first cell
    xl.Disconnect();

    const auto wb = ExcelWorkbook::load(target);
    ASSERT_TRUE(wb);
    EXPECT_EQ(wb->cellText(0, 1, 1), QStringLiteral("COMPRESSOR PERFORMANCE"));
    EXPECT_EQ(wb->cellText(0, 2, 4), QStringLiteral("Version 1.0     Date 2024-01-01"));
    EXPECT_EQ(wb->cellText(0, 9, 2), QStringLiteral("Refrigerant :"));
    EXPECT_EQ(wb->cellText(0, 9, 5), QStringLiteral("R134a  "));
    EXPECT_EQ(wb->cellText(0, 23, 4), QStringLiteral(" 512.3  kW"));
    EXPECT_EQ(wb->cellText(0, 24, 4), QString::fromUtf8(" 冷媒 \"A\"  kW"));
    EXPECT_TRUE(wb->cell(0, 34, 4).isEmpty());
    // The template keeps its empty E9: only the copy was written.
    EXPECT_EQ(ExcelWorkbook::load(templ)->cellText(0, 9, 5), QString());  // the template is not touched

    const OpenpyxlResult r = readWithOpenpyxl(target);
    // Without openpyxl the independent check is skipped; the checks above have already run.
    if (r.status == OpenpyxlResult::Unavailable)
        GTEST_SKIP() << r.message.toStdString();
    ASSERT_EQ(r.status, OpenpyxlResult::Ok) << r.message.toStdString();
    auto c = [&](const char* name) {
        return openpyxlCell(r.workbook, QStringLiteral("Performance"), QLatin1String(name));
    };
    EXPECT_EQ(c("A1").value("v").toString(), QStringLiteral("COMPRESSOR PERFORMANCE"));
    EXPECT_TRUE(c("A1").value("bold").toBool());
    EXPECT_EQ(c("E9").value("v").toString(), QStringLiteral("R134a  "));
    // The value written into E9 keeps the template's yellow fill, and D23 keeps its bold.
    EXPECT_EQ(c("E9").value("fill").toString(), QStringLiteral("FFFFFF00"));
    EXPECT_EQ(c("D23").value("v").toString(), QStringLiteral(" 512.3  kW"));
    EXPECT_TRUE(c("D23").value("bold").toBool());
    EXPECT_EQ(c("D24").value("v").toString(), QString::fromUtf8(" 冷媒 \"A\"  kW"));
    // The emptied D34 has no value for openpyxl, whichever way the reader reports it.
    EXPECT_TRUE(c("D34").value("v").isNull() || c("D34").value("v").isUndefined());
    EXPECT_EQ(c("D2").value("v").toString(), QStringLiteral("Version 1.0     Date 2024-01-01"));
}

// An export's target is a full path of the user's choice: put in the
// commands with QuoteText, a name with blanks and double quotes opens, is
// found by Activate and the selection, and is saved.
TEST_F(Link, TargetPathsWithBlanksAndQuotes)
{
    // The target name holds blanks and double quotes.
    const QString target = path(QStringLiteral("my \"best\" rating.xls"));
    XlsxFixtureSheet sheet;
    sheet.name = QStringLiteral("Sheet1");
    sheet.cells = {{1, 1, QStringLiteral("title"), XlsxBold}};
    ASSERT_TRUE(writeXlsxFixture(target, {sheet}));
    TAdvExcel xl;
    xl.Connect();
    // Pasted between two double quotes as it is, the name breaks the command.
    EXPECT_EQ(errorOf([&] { xl.Exec(QStringLiteral("[OPEN(\"") + target + QStringLiteral("\")]")); }),
              QStringLiteral("\"[OPEN(\"%1\")]\" not accepted by Excel").arg(target));
    // QuoteText doubles the quotes inside the name, so the command parses; Activate and the
    // selection then match the full name.
    xl.Exec(QStringLiteral("[OPEN(") + TExcel::QuoteText(target) + QStringLiteral(")]"));
    xl.Exec(QStringLiteral("[Activate(") + TExcel::QuoteText(target) + QStringLiteral(")]"));
    EXPECT_TRUE(xl.GetSelection().contains(target)) << xl.GetSelection().toStdString();
    xl.BeginUpdate();
    xl.PutArrayAt(2, 4, {QStringLiteral("value")}, dirDown);
    xl.EndUpdate();
    xl.Select(1, 1);
    xl.Exec(QStringLiteral("[SAVE]"));
    xl.Restore();
    xl.Disconnect();
    const auto wb = ExcelWorkbook::load(target);
    ASSERT_TRUE(wb);
    // The saved format follows the content, not the .xls extension.
    EXPECT_EQ(wb->format(), ExcelWorkbook::Format::Xlsx);  // whatever the name says
    EXPECT_EQ(wb->cellText(0, 1, 1), QStringLiteral("title"));
    EXPECT_EQ(wb->cellText(0, 2, 4), QStringLiteral("value"));
}
