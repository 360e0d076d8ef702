// The .xls reader in its child process: what a reader's output means, and
// how a reader that crashes, hangs, aborts, fails or stops halfway is told.
// Fake readers are small shell scripts; the real one reads the committed
// fixtures.
#include "fixtures/decimalcomma.h"
#include "fixtures/xlsbook.h"
#include "fixtures/xlsx.h"
#include "shell/workbook/excelworkbook.h"
#include "shell/workbook/xlsprocess.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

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
    const QByteArray out =
        "CSXLS 1\nSHEET R22\nSHEET a\\\\b\\nc\nACTIVE 1\n"
        "N 0 2 3 -12.5\nT 1 4 1 two  words\\r\\n\\\\\nN 1 1 1 inf\nN 0 1 1 17\nEND\n";
    QString error;
    const auto c = parseXlsReaderOutput(out, &error);
    ASSERT_TRUE(c) << error.toStdString();
    EXPECT_EQ(c->sheetNames, (QStringList{QStringLiteral("R22"), QStringLiteral("a\\b\nc")}));
    EXPECT_EQ(c->activeSheet, 1);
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

TEST_F(XlsReader, WithoutAnActiveSheetNoneIsTold)
{
    const auto c = parseXlsReaderOutput("CSXLS 1\nSHEET S\nSHEET T\nN 1 1 1 5\nEND\n");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->activeSheet, -1);
}

TEST_F(XlsReader, IncompleteOrForeignOutputIsRefused)
{
    const struct {
        QByteArray out;
        const char* reason;
    } cases[] = {
        {"", "incomplete"},
        {"CSXLS 1\nSHEET S\nN 0 1 1 5\n", "incomplete"},     // no END: stopped halfway
        {"CSXLS 1\nSHEET S\nN 0 1 1 5\nEND", "incomplete"},  // no last line feed
        {"CSXLS 2\nEND\n", "not understood"},
        {"CSXLS 1\nSHEET S\nN 1 1 1 5\nEND\n", "line 3"},      // sheet 1 of 1
        {"CSXLS 1\nSHEET S\nN 0 0 1 5\nEND\n", "line 3"},      // row 0
        {"CSXLS 1\nSHEET S\nN 0 1 99999 5\nEND\n", "line 3"},  // column beyond the sheet
        {"CSXLS 1\nSHEET S\nN 0 1 1 five\nEND\n", "line 3"},
        {"CSXLS 1\nSHEET S\nT 0 1\nEND\n", "line 3"},
        {"CSXLS 1\nSHEET S\nX 0 1 1 5\nEND\n", "line 3"},
        {"CSXLS 1\nSHEET S\nN 0 1 1 5\nSHEET T\nEND\n", "line 4"},  // a sheet after the cells
        {"FAIL -20 open\n", "freexl error -20"},
        {"CSXLS 1\nSHEET S\nACTIVE 1\nEND\n", "line 3"},             // the active sheet beyond the sheets
        {"CSXLS 1\nSHEET S\nN 0 1 1 5\nACTIVE 0\nEND\n", "line 4"},  // after the cells
        {"CSXLS 1\nSHEET S\nACTIVE 0\nSHEET T\nEND\n", "line 4"},    // a sheet after it
        {"CSXLS 1\nSHEET S\nACTIVE 0\nACTIVE 0\nEND\n", "line 4"},   // twice
        {"CSXLS 1\nSHEET S\nACTIVE x\nEND\n", "line 3"},
        // The reader stopped by one of its own limits, maybe in the middle
        // of a line.
        {"CSXLS 1\nSHEET S\nT 0 1 1 ab\nLIMIT memory 256\n", "stopped at its memory limit of 256 MB"},
        {"\nLIMIT time 3\n", "did not finish within 3 s"},
        // ... or by a limit of the workbook, before it printed anything.
        {"\nLIMIT file 64\n",
         "it is larger than 64 MB, far more than any workbook the program reads; the workbook is probably damaged"},
        {"\nLIMIT cells 1000000\n", "it holds more than 1000000 cells and shared strings, far more than"},
        {"\nLIMIT texts 32\n", "its texts come to more than 32 MB, far more than"},
        {"\nLIMIT text 192\n", "one of its texts is longer than 192 KB, far more than"},
        {"\nLIMIT shoes 3\n", "not understood"},
        {"CSXLS 1\nSHEET S\nLIMIT cells 1000000\nEND\n", "line 3"},  // a limit line before the end
        // What a reader that ran wild prints is quoted short.
        {"FAIL " + QByteArray(100000, '7') + " open\n",
         "freexl error 7777777777777777777777777777777777777777... "
         "(100000 characters))"},
        {"\nLIMIT memory " + QByteArray(100000, '9') + "\n",
         "limit of 9999999999999999999999999999999999999999... "
         "(100000 characters) MB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.out.left(80).toStdString());
        QString error;
        EXPECT_FALSE(parseXlsReaderOutput(c.out, &error));
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << error.left(400).toStdString();
        EXPECT_LT(error.size(), 400);
    }
}

TEST_F(XlsReader, TheOutputIsCountedAgainstTheLimitsOfAWorkbook)
{
    // The output is untrusted too: what it tells is counted as it is parsed,
    // the texts by their bytes unescaped, the sheets with the cells.
    const QByteArray head = "CSXLS 1\nSHEET S\n";
    const QByteArray end = "END\n";
    auto textLine = [](const QByteArray& text) { return "T 0 1 1 " + text + '\n'; };
    const struct {
        const char* what;
        QByteArray out;
        const char* reason;  // "" when the output is taken
    } cases[] = {
        {"a million cells and the sheet", head + QByteArray("N 0 1 1 5\n").repeated(1000000) + end,
         "it holds more than 1000000 cells and shared strings"},
        {"a million sheets", "CSXLS 1\n" + QByteArray("SHEET S\n").repeated(1000001) + end,
         "it holds more than 1000000 cells and shared strings"},
        {"999,999 cells and the sheet", head + QByteArray("N 0 1 1 5\n").repeated(999999) + end, ""},
        {"a text of 192 KiB and one byte", head + textLine(QByteArray((192 << 10) + 1, 'x')) + end,
         "one of its texts is longer than 192 KB"},
        {"a text of 192 KiB, every character escaped", head + textLine(QByteArray("\\\\").repeated(192 << 10)) + end,
         ""},
        {"texts of 33 MiB", head + textLine(QByteArray(128 << 10, 'x')).repeated(33 * 8) + end,
         "its texts come to more than 32 MB"},
        {"a line longer than the reader prints", head + textLine(QByteArray(1 << 20, 'x')) + end,
         "not understood (line 3)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QString error;
        const auto content = parseXlsReaderOutput(c.out, &error);
        if (*c.reason) {
            EXPECT_FALSE(content);
            EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << error.left(400).toStdString();
        } else {
            EXPECT_TRUE(content) << error.toStdString();
        }
    }

    // A reader that prints cells without end is stopped as soon as its
    // output tells more cells than a workbook may hold (the time limit lies
    // far beyond, for slow builds); the cells go to a receiver that counts
    // them, as the workbook link takes them.
    setXlsReaderTimeoutMs(120000);
    setXlsReaderProgram(fakeReader("printf 'CSXLS 1\\nSHEET S\\n'; exec yes 'N 0 1 1 5'"));
    QString error;
    qint64 received = 0;
    EXPECT_FALSE(readXlsInChildProcess(
        workbook, [&received](const XlsContent&, const XlsContent::Cell&) { ++received; }, &error));
    EXPECT_EQ(received, 999999);
    EXPECT_EQ(error,
              QDir::toNativeSeparators(workbook) +
                  QStringLiteral(" cannot be read: it holds more than 1000000 cells and shared strings, far more "
                                 "than any workbook the program reads; the workbook is probably damaged"));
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
        {"printf 'FAIL -3 open\\n'; exit 3",
         "the workbook is damaged or is no Excel 97-2003 workbook (the .xls parser refused it: freexl error -3)"},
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

    const int oldLimit = setXlsReaderMemoryLimitMb(kDamagedXlsMemoryLimitMb);
    for (const DamagedXlsCase& c : damagedXlsCases()) {
        if (!c.alwaysRefused)
            continue;
        SCOPED_TRACE(c.file);
        const QString damaged = dir.filePath(QString::fromLatin1(c.file));
        ASSERT_TRUE(QFile::copy(xlsFixturePath(QStringLiteral("damaged/") + QLatin1String(c.file)), damaged));
        EXPECT_FALSE(ExcelWorkbook::load(damaged, &error));
        EXPECT_TRUE(error.startsWith(QDir::toNativeSeparators(damaged) + QStringLiteral(" cannot be read: ")))
            << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << error.toStdString();
    }
    setXlsReaderMemoryLimitMb(oldLimit);
}

// On a desktop whose numbers use a decimal comma the reader child (started
// under the same locale as the program) prints its numbers with a point, and
// the program reads them so: every cell reads as under the C locale.
TEST_F(XlsReader, NumbersReadAlikeOnADesktopWithADecimalComma)
{
    auto cells = [&] {
        QString error;
        const auto wb = ExcelWorkbook::load(workbook, &error);
        EXPECT_TRUE(wb) << error.toStdString();
        std::vector<std::pair<int, double>> out;  // kind, number
        for (int sheet = 0; wb && sheet < wb->sheetCount(); ++sheet)
            for (int row = 0; row < 200; ++row)
                for (int col = 0; col < 40; ++col) {
                    const ExcelCell c = wb->cell(sheet, row, col);
                    out.emplace_back(int(c.kind), c.number);
                }
        return out;
    };
    const std::vector<std::pair<int, double>> plain = cells();
    ASSERT_TRUE(std::any_of(plain.begin(), plain.end(), [](const auto& c) {
        return c.first == int(ExcelCell::Kind::Number) && c.second != std::trunc(c.second);
    }));
    for (const char* name : kDecimalCommaLocales) {
        SCOPED_TRACE(name);
        const DecimalCommaLocale locale(name);
        ASSERT_TRUE(locale.active()) << locale.why().toStdString();
        const bool had = qEnvironmentVariableIsSet("LC_ALL");
        const QByteArray before = qgetenv("LC_ALL");
        qputenv("LC_ALL", name);
        EXPECT_EQ(cells(), plain);
        if (had)
            qputenv("LC_ALL", before);
        else
            qunsetenv("LC_ALL");
    }
}

TEST_F(XlsReader, TheActiveSheetComesFromTheReader)
{
    // The sheet the workbook was saved on, and a workbook whose container
    // is damaged where that is looked up: it is read (by the reader alone)
    // and opens on its first sheet.
    const struct {
        const char* name;
        int active;
        int row;
        const char* text;  // column 1 of that row on the active sheet
    } cases[] = {
        {"active.xls", 1, 2, "R22"},
        {"points.xls", 0, 4, "冷媒 R407C"},
        {"damaged/difat-overread.xls", 0, 2, "R22"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        const auto wb = ExcelWorkbook::load(xlsFixturePath(QString::fromLatin1(c.name)), &error);
        ASSERT_TRUE(wb) << error.toStdString();
        EXPECT_EQ(wb->activeSheet(), c.active);
        EXPECT_EQ(wb->cellText(c.active, c.row, 1), QString::fromUtf8(c.text));
    }
}

namespace {

// The reader run directly, with its standard output in a file, and what
// the system counted for it.
struct ReaderRun {
    int exitCode = -1;  // -1: ended by a signal
    QByteArray output;
    long peakKilobytes = 0;  // highest resident memory
};

ReaderRun runReader(const QString& outputFile, const QStringList& arguments)
{
    ReaderRun run;
    std::vector<QByteArray> args{xlsReaderProgram().toLocal8Bit()};
    for (const QString& a : arguments)
        args.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray out = outputFile.toLocal8Bit();
    posix_spawn_file_actions_addopen(&actions, 1, out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return run;
    int status = 0;
    struct rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid)
        return run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.peakKilobytes = usage.ru_maxrss;
    QFile f(outputFile);
    if (f.open(QIODevice::ReadOnly))
        run.output = f.readAll();
    return run;
}

// True when the process is gone (or a zombie nobody needs).
bool processGone(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray s = stat.readAll();
    const qsizetype close = s.lastIndexOf(')');
    return close < 0 || s.mid(close + 2, 1) == "Z";
}

// Waits (up to a minute, in short steps) until `done` holds.
bool eventually(const std::function<bool()>& done)
{
    for (int i = 0; i < 600; ++i) {
        if (done())
            return true;
        QThread::msleep(100);
    }
    return done();
}

}  // namespace

TEST_F(XlsReader, TheReaderKeepsLimitsOfItsOwn)
{
    // A workbook on which the parser allocates without end stops at the
    // memory limit, under it; a file that never gives its bytes (a pipe
    // nobody writes) stops at the time limit.
    const QString pipe = dir.filePath(QStringLiteral("pipe.xls"));
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString hang = dir.filePath(QStringLiteral("hang.xls"));
    ASSERT_TRUE(QFile::copy(xlsFixturePath(QStringLiteral("damaged/hang.xls")), hang));
    const struct {
        QStringList arguments;
        QByteArray lastLine;
        long limitKilobytes;
    } cases[] = {
        {{QStringLiteral("--megabytes"), QStringLiteral("256"), hang}, "LIMIT memory 256", 256 * 1024},
        {{QStringLiteral("--seconds"), QStringLiteral("1"), pipe}, "LIMIT time 1", 1024 * 1024},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lastLine.toStdString());
        const ReaderRun run = runReader(dir.filePath(QStringLiteral("out.txt")), c.arguments);
        EXPECT_EQ(run.exitCode, 5);
        EXPECT_TRUE(run.output.endsWith("\n" + c.lastLine + "\n")) << run.output.right(200).toStdString();
        EXPECT_GT(run.peakKilobytes, 0);
        EXPECT_LT(run.peakKilobytes, c.limitKilobytes);
    }
}

TEST_F(XlsReader, TheReaderRefusesAWorkbookOverTheLimitsBeforeItPrintsACell)
{
    // Texts that come to 240 MB from a file of 460 KB, a million cells, and
    // a file larger than any workbook (a workbook with 64 MB of nothing
    // after it, refused before the parser reads it): the whole output is
    // the line that names the limit.
    const QList<XlsFixturePoint> points{{QStringLiteral("R22"), -5, 35, 2950, 120.5, 28.25}};
    QFile small(xlsFixturePath(QStringLiteral("points.xls")));
    ASSERT_TRUE(small.open(QIODevice::ReadOnly));
    const QByteArray smallBytes = small.readAll();
    const struct {
        const char* what;
        std::function<QByteArray()> bytes;
        QByteArray output;
    } cases[] = {
        {"one text of 8,000 characters in 30,000 cells", [&] { return xlsPointsBesideASharedText(points); },
         "\nLIMIT texts 32\n"},
        {"a million cells", [&] { return xlsPointsBesideAMillionCells(points); }, "\nLIMIT cells 1000000\n"},
        {"a file of 64 MiB and one byte",
         [&] { return smallBytes + QByteArray((qsizetype(64) << 20) + 1 - smallBytes.size(), '\0'); },
         "\nLIMIT file 64\n"},
    };
    const QString path = dir.filePath(QStringLiteral("large.xls"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(writeFixtureFile(path, c.bytes()));
        const ReaderRun run = runReader(dir.filePath(QStringLiteral("out.txt")), {path});
        EXPECT_EQ(run.exitCode, 5);
        EXPECT_TRUE(run.output == c.output) << run.output.left(200).toStdString();
    }
}

TEST_F(XlsReader, TheReaderEndsWithTheProgram)
{
    // The program is a shell here: it starts the reader on a file that
    // never gives its bytes and is killed during the read. The reader's own
    // time limit lies far beyond the wait below.
    const QString pipe = dir.filePath(QStringLiteral("pipe.xls"));
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QProcess program;
    program.start(QStringLiteral("/bin/sh"),
                  {QStringLiteral("-c"), QStringLiteral("\"$0\" --parent $$ --seconds 600 \"$1\" & echo $!; wait"),
                   xlsReaderProgram(), pipe});
    ASSERT_TRUE(program.waitForStarted());
    ASSERT_TRUE(eventually([&] {
        program.waitForReadyRead(100);
        return program.canReadLine();
    }));
    bool ok = false;
    const qint64 reader = program.readLine().trimmed().toLongLong(&ok);
    ASSERT_TRUE(ok);
    // The reader runs (its program loaded, waiting for the file).
    const QString readerExe = QFileInfo(xlsReaderProgram()).canonicalFilePath();
    ASSERT_TRUE(eventually(
        [&] { return QFileInfo(QStringLiteral("/proc/%1/exe").arg(reader)).canonicalFilePath() == readerExe; }));
    program.kill();
    program.waitForFinished();
    EXPECT_TRUE(eventually([&] { return processGone(reader); }));

    // A reader whose program is gone before it could follow it stops at
    // once: here it is told a parent that is not its own.
    const ReaderRun orphan =
        runReader(dir.filePath(QStringLiteral("out.txt")), {QStringLiteral("--parent"), QStringLiteral("1"), pipe});
    EXPECT_EQ(orphan.exitCode, 6);
    EXPECT_TRUE(orphan.output.isEmpty());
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
        EXPECT_EQ(xlsReaderProgram(),
                  QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("xlsreader")));
    }
    qputenv("CS_XLSREADER", env);
}
