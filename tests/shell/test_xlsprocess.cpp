// The .xls reader in its child process: what a reader's output means, and
// how a reader that crashes, hangs, aborts, fails or stops halfway is told.
// Fake readers are small shell scripts; the real one reads the committed
// fixtures.
#include "fixtures/xlsx.h"
#include "shell/workbook/excelworkbook.h"
#include "shell/workbook/xlsprocess.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>

namespace {

class XlsReader : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        workbook = dir.filePath(QStringLiteral("Data_CST.xls"));
        ASSERT_TRUE(QFile::copy(xlsFixturePath(QStringLiteral("points.xls")), workbook));
    }
    void TearDown() override
    {
        setXlsReaderProgram(QString());
        setXlsReaderTimeoutMs(kDefaultXlsReaderTimeoutMs);
    }
    // A reader made of a shell script.
    QString fakeReader(const QByteArray& script)
    {
        return writeFakeXlsReader(dir.filePath(QStringLiteral("reader%1.sh").arg(++m_readers)), script);
    }

    QTemporaryDir dir;
    QString workbook;

private:
    int m_readers = 0;
};

}  // namespace

TEST_F(XlsReader, OutputIsParsedWithEscapesAndNumbers)
{
    const QByteArray out = "CSXLS 1\nSHEET R22\nSHEET a\\\\b\\nc\n"
                           "N 0 2 3 -12.5\nT 1 4 1 two  words\\r\\n\\\\\nN 1 1 1 inf\nN 0 1 1 17\nEND\n";
    QString error;
    const auto c = parseXlsReaderOutput(out, &error);
    ASSERT_TRUE(c) << error.toStdString();
    EXPECT_EQ(c->sheetNames, (QStringList{QStringLiteral("R22"), QStringLiteral("a\\b\nc")}));
    ASSERT_EQ(c->cells.size(), 4);
    EXPECT_TRUE(c->cells[0].isNumber);
    EXPECT_EQ(c->cells[0].number, -12.5);
    EXPECT_EQ(c->cells[0].row, 2);
    EXPECT_EQ(c->cells[0].col, 3);
    EXPECT_FALSE(c->cells[1].isNumber);
    EXPECT_EQ(c->cells[1].sheet, 1);
    EXPECT_EQ(c->cells[1].text, QStringLiteral("two  words\r\n\\"));
    EXPECT_TRUE(std::isinf(c->cells[2].number));
    EXPECT_EQ(c->cells[3].number, 17.0);
}

TEST_F(XlsReader, IncompleteOrForeignOutputIsRefused)
{
    const struct {
        QByteArray out;
        const char* reason;
    } cases[] = {
        {"", "incomplete"},
        {"CSXLS 1\nSHEET S\nN 0 1 1 5\n", "incomplete"},           // no END: stopped halfway
        {"CSXLS 1\nSHEET S\nN 0 1 1 5\nEND", "incomplete"},         // no last line feed
        {"CSXLS 2\nEND\n", "not understood"},
        {"CSXLS 1\nSHEET S\nN 1 1 1 5\nEND\n", "line 3"},           // sheet 1 of 1
        {"CSXLS 1\nSHEET S\nN 0 0 1 5\nEND\n", "line 3"},           // row 0
        {"CSXLS 1\nSHEET S\nN 0 1 99999 5\nEND\n", "line 3"},       // column beyond the sheet
        {"CSXLS 1\nSHEET S\nN 0 1 1 five\nEND\n", "line 3"},
        {"CSXLS 1\nSHEET S\nT 0 1\nEND\n", "line 3"},
        {"CSXLS 1\nSHEET S\nX 0 1 1 5\nEND\n", "line 3"},
        {"CSXLS 1\nSHEET S\nN 0 1 1 5\nSHEET T\nEND\n", "line 4"},  // a sheet after the cells
        {"FAIL -20 open\n", "freexl error -20"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.out.toStdString());
        QString error;
        EXPECT_FALSE(parseXlsReaderOutput(c.out, &error));
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << error.toStdString();
    }
}

TEST_F(XlsReader, AReaderThatFailsIsOneErrorNamingTheWorkbook)
{
    setXlsReaderTimeoutMs(1500);
    const struct {
        QByteArray script;
        const char* reason;
    } cases[] = {
        {"kill -SEGV $$", "the workbook is damaged (the .xls reader stopped abnormally"},
        // A sanitizer's abort (abort_on_error=1) after part of the output.
        {"printf 'CSXLS 1\\nSHEET S\\n'; echo 'ERROR: AddressSanitizer' >&2; kill -ABRT $$",
         "the .xls reader stopped abnormally"},
        {"exec sleep 30", "did not finish within 1.5 s"},
        // Everything printed, then a failure at exit (a leak report).
        {"printf 'CSXLS 1\\nSHEET S\\nEND\\n'; exit 23", "the .xls reader ended with exit code 23"},
        {"printf 'CSXLS 1\\nSHEET S\\nN 0 1 1 5\\n'", "the .xls reader's output is incomplete"},
        {"printf 'FAIL -3 open\\n'; exit 3", "the workbook is damaged or is no Excel 97-2003 workbook (the .xls parser refused it: freexl error -3)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script.toStdString());
        setXlsReaderProgram(fakeReader(c.script));
        QString error;
        EXPECT_FALSE(ExcelWorkbook::load(workbook, &error));
        EXPECT_TRUE(error.contains(QDir::toNativeSeparators(workbook))) << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << error.toStdString();
    }
    setXlsReaderProgram(dir.filePath(QStringLiteral("no-such-reader")));
    QString error;
    EXPECT_FALSE(ExcelWorkbook::load(workbook, &error));
    EXPECT_TRUE(error.contains(QLatin1String("the .xls reader program"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QLatin1String("no-such-reader"))) << error.toStdString();
}

TEST_F(XlsReader, TheRealReaderReadsTheWorkbookAndRefusesDamagedOnes)
{
    QString error;
    const auto wb = ExcelWorkbook::load(workbook, &error);
    ASSERT_TRUE(wb) << error.toStdString();
    EXPECT_EQ(wb->cellText(0, 4, 1), QString::fromUtf8("冷媒 R407C"));

    setXlsReaderTimeoutMs(2000);
    for (const char* name : {"segfault.xls", "hang.xls", "overread.xls"}) {
        SCOPED_TRACE(name);
        const QString damaged = dir.filePath(QString::fromLatin1(name));
        ASSERT_TRUE(QFile::copy(xlsFixturePath(QStringLiteral("damaged/") + QLatin1String(name)), damaged));
        EXPECT_FALSE(ExcelWorkbook::load(damaged, &error));
        EXPECT_TRUE(error.contains(QDir::toNativeSeparators(damaged))) << error.toStdString();
    }
}

TEST_F(XlsReader, TheProgramsReaderLiesBesideIt)
{
    // Set, then from the environment, then beside the running program.
    setXlsReaderProgram(QStringLiteral("/opt/reader"));
    EXPECT_EQ(xlsReaderProgram(), QStringLiteral("/opt/reader"));
    setXlsReaderProgram(QString());
    const QByteArray env = qgetenv("CS_XLSREADER");
    EXPECT_EQ(xlsReaderProgram(), QString::fromLocal8Bit(env));
    qunsetenv("CS_XLSREADER");
    int argc = 1;
    char arg0[] = "test";
    char* argv[] = {arg0, nullptr};
    {
        QCoreApplication app(argc, argv);
        EXPECT_EQ(xlsReaderProgram(), QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("xlsreader")));
    }
    qputenv("CS_XLSREADER", env);
}
