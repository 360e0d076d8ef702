#pragma once
// Texts of the rating form's developer batch runs (rating/performance_batch.cpp):
// the lines of the part-load table, the reading of the test-point input and
// the lines of the test-point output.
#include <QString>
#include <QStringList>

class QFile;

#include <optional>
#include <vector>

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
    std::optional<double> vi;     // the number in Edit_20
    double testCapacity = 0, testPower = 0;
    std::optional<double> capacity, power, massFlowLP, massFlowHP, current;
};
// One output line; with a speed every field is followed by a blank, else the
// fields are separated by one blank. Figures that are not numbers are
// written as -1; a deviation against a test value of 0 as "--".
QString MultiOutputLine(const MultiOutputFields& f);

// Ends a batch output file under "output/": flushes and closes it. A write
// that failed on the way (a full disk, a file that cannot take more) is told
// with the file's full path; false when the file is incomplete.
bool FinishBatchOutput(QFile& file);
