#pragma once
// Texts of the rating form's developer batch runs (rating/performance_batch.cpp,
// rating/allpolyoutput.cpp): the lines of the part-load table, the reading of
// the test-point input, the lines of the test-point output, and the one
// summary a run gives at its end.
#include "engine/base/messages.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class WholeFileWriter;

// A piece of a batch output's file name made from an entry or table text
// (supply, model, refrigerant, series): letters, digits and "-_.+()" and the
// blank are kept, every other character (path separators, drive colons,
// wildcards, control characters) becomes "_", so the file stays in
// "output/" whatever the text holds; at most 80 characters.
QString BatchFileNamePart(const QString& text);

// Bounds of the test-point input "output/multiinput.txt". A real list of
// test points is a few hundred lines of under 100 characters (some 30 KB).
// The bounds are far above that, so no real list meets them, while a file
// that is no list (an image, a dump, one endless line) is refused before it
// fills the memory or keeps the ratings running for hours: 4 MiB for the
// file (over a hundred times a real list; the run holds it whole), 4 KiB for
// a line (some forty times the longest real line).
inline constexpr qint64 kMaxMultiInputBytes = qint64(4) << 20;
inline constexpr qint64 kMaxMultiInputLineBytes = qint64(4) << 10;

// Reads the test-point input `path` (relative to the current directory)
// whole when it is a regular file of at most kMaxMultiInputBytes bytes
// whose lines hold at most kMaxMultiInputLineBytes bytes each (without the
// line end); never more than that bound is read, whatever size the file
// claims or grows to. Otherwise nothing, after one message naming the file
// with its full path and why it is not read (it cannot be opened, it is no
// regular file, it is longer than the bound, or which line is longer than
// the line bound).
std::optional<QByteArray> ReadMultiInput(const QString& path);

// One line of "output/multiinput.txt": `count` numbers separated by blanks,
// then the model name as the rest of the line (tabs and blanks removed).
// Nothing when a field is not a number or the model name is missing.
struct MultiInputLine {
    std::vector<double> numbers;
    QString model;
};
std::optional<MultiInputLine> ParseMultiInputLine(const QString& line, int count);

// The Vi of a test point as the Vi lists write it ("2.6", "3.0"); "0" for 0.
QString BatchViText(double vi);

// A line of the part-load table: TE and TC "0.00", then the four values
// "0.0000"; a value that is missing (not a number) and every value after it
// are written as -1.
QString PartLoadLine(double te, double tc, const std::vector<std::optional<double>>& values);

// Header of "output/multioutput.txt" (withSpeed: the variable-speed run,
// every name followed by a blank).
QString MultiOutputHeader(bool withSpeed);

struct MultiOutputFields {
    QString model;
    std::optional<double> speed;  // variable-speed run only
    double tc = 0, te = 0, superheat = 0, liquid = 0;
    std::optional<double> vi;  // the number in Edit_20
    double testCapacity = 0, testPower = 0;
    std::optional<double> capacity, power, massFlowLP, massFlowHP, current;
};
// One output line; with a speed every field is followed by a blank, else the
// fields are separated by one blank. Figures that are not numbers are
// written as -1; a deviation against a test value of 0 as "--".
QString MultiOutputLine(const MultiOutputFields& f);

// The batch runs are silent: while a log lives, every message of the ratings
// they drive is kept instead of shown (confirmations answer No), and so is
// every message a silent rating keeps (keepMessage: the refusals of the
// limit checks); the run ends with one summary.
class BatchMessageLog {
public:
    BatchMessageLog();
    ~BatchMessageLog();
    BatchMessageLog(const BatchMessageLog&) = delete;
    BatchMessageLog& operator=(const BatchMessageLog&) = delete;

    // Messages kept so far (each one counted as often as it came).
    int count() const;
    // The kept messages, each distinct text once in the order first seen,
    // "<n> x <text>" (line breaks of a text become blanks).
    QStringList lines() const;

    // Shows the user one message: `head`, the `notes` (one a line), then the
    // kept messages. The log stops keeping messages here.
    void showSummary(const QString& head, const QStringList& notes = {});

    // A run that meets a table error stops: the unfinished output is
    // dropped (no half of a table is left to pass for the whole; a file of
    // that name from an earlier run stays as it was), and the error's
    // message is shown with the messages kept so far.
    void abandon(WholeFileWriter& file, const QString& message);

    // FinishBatchOutput. An incomplete file is told at once and ends the
    // run's messages: the caller returns without a summary.
    bool finishOutput(WholeFileWriter& file);

private:
    void stop();
    void keep(const QString& text);
    QList<QPair<QString, int>> m_messages;
    MessageSink m_previous;
    KeptMessageSink m_previousKeeper;
    bool m_active = true;
};

// A batch output under "output/" is written to a working file beside it
// (WholeFileWriter) and replaces the file of that name only when complete.
// Starts it; a file that cannot be written (no "output" folder) is told
// with its full path and the reason, and `note` after it; false then.
bool StartBatchOutput(WholeFileWriter& file, const QString& path, const QString& note = QString());
// Ends a batch output: puts the complete file in place of the file of its
// name. A write that failed on the way (a full disk, a file that cannot
// take more) is told with the file's full path; false then, and the file of
// that name stays as it was.
bool FinishBatchOutput(WholeFileWriter& file);
