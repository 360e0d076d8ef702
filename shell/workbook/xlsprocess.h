#pragma once
// Reading .xls workbooks in a child process.
//
// The .xls parser (freexl) is not safe on damaged files: it can crash, hang
// or read out of bounds. A workbook is untrusted input, so the program never
// parses one in its own process: it runs the reader program "xlsreader"
// (app/xlsreader), shipped beside the program, on the file, with a time
// limit, and takes the workbook from what the reader prints. The reader
// keeps limits of time and memory of its own and ends with the program. A
// crash, a hang, a limit reached, a sanitizer abort or an incomplete output
// of the reader is one error naming the file, in the user's language (the
// parser's own error code quoted as it comes); nothing of a workbook that
// was not read whole is used. So is a workbook over the limits of
// shell/workbook/xlslimits.h: the reader refuses it before it prints
// anything, and the program counts the output against the same limits as
// it parses it, line by line as it comes, holding no more of the output at
// a time than one line.
//
// While the reader runs, the calling thread waits in short slices and lets
// the window repaint (user input waits), with the wait cursor shown when
// there is a GUI.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// What the reader found in a workbook.
struct XlsContent {
    struct Cell {
        int sheet = 0;  // from 0
        int row = 1;    // from 1
        int col = 1;    // from 1
        bool isNumber = false;
        double number = 0.0;
        QString text;
    };
    QStringList sheetNames;
    int activeSheet = -1;  // the sheet the workbook opens on; -1: not told
    QList<Cell> cells;
};

// "<file> cannot be read: <why>" in the user's language: how a workbook
// that cannot be read is told, whatever its format.
QString workbookCannotBeRead(const QString& file, const QString& why);

// Reads the workbook with the reader program; nothing (and why in *error,
// naming the file) when it could not be read whole.
std::optional<XlsContent> readXlsInChildProcess(const QString& path, QString* error = nullptr);
// The same, handing each cell to `receiver` as it is parsed, with what was
// read before it (the sheets and the active sheet), rather than keeping the
// cells in the content: so that a caller that keeps them in a form of its own
// does not hold them twice. Nothing of what it received may be used when the
// read fails.
using XlsCellReceiver = std::function<void(const XlsContent& sheets, const XlsContent::Cell& cell)>;
std::optional<XlsContent> readXlsInChildProcess(const QString& path, const XlsCellReceiver& receiver,
                                                QString* error = nullptr);

// Parses the reader's output; nothing (and why in *error) when it is not a
// complete output of the reader or tells more than the limits of
// xlslimits.h let through. Exposed for the tests.
std::optional<XlsContent> parseXlsReaderOutput(const QByteArray& output, QString* error = nullptr);

// The reader program: the one set by setXlsReaderProgram, else the
// environment variable CS_XLSREADER, else "xlsreader" in the directory of
// the running program.
QString xlsReaderProgram();
// Sets the reader program (empty: back to the lookup above); returns the
// previous setting.
QString setXlsReaderProgram(const QString& program);

// Time limit of one read, in milliseconds (8 s unless set). The reader is
// given a limit of its own a little above it. A workbook as large as the
// limits of xlslimits.h let through is read in about 2 s here
// (bench/bench_xls.cpp), one over them refused at once; the limit ends a
// parser that hangs on a damaged workbook, so that any workbook is read or
// refused within 10 s.
constexpr int kDefaultXlsReaderTimeoutMs = 8000;
int xlsReaderTimeoutMs();
// Sets the time limit; returns the previous one.
int setXlsReaderTimeoutMs(int milliseconds);

// Memory limit of the reader, in megabytes (1024 unless set): the address
// space it may use.
constexpr int kDefaultXlsReaderMemoryLimitMb = 1024;
int xlsReaderMemoryLimitMb();
// Sets the memory limit; returns the previous one.
int setXlsReaderMemoryLimitMb(int megabytes);
