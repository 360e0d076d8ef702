#pragma once
// The coefficient batch window TfrmAllpolyoutput, a developer tool reached
// from the rating form's hidden Button1: it rates every model of the current
// series over a grid of TE and TC through the rating form (its lists, entries
// and handlers, as a user would) and writes under "output/" (relative to the
// current directory):
//   - Button1, Button2: "<series>-STD.csv" / "-ECO.csv", one line per
//     refrigerant, model and supply: the frequency, the fixed maker texts,
//     model and refrigerant, then the 10 capacity and the 10 power
//     coefficients of the rating polynomial fitted to the rated points
//     (each "0.000000E+00" followed by a comma);
//   - Button3 .. Button7: "<series>-<refrigerant>-STD.txt" / "-ECO.txt",
//     per model and outer step (frequency, supply or load step) a heading
//     line and one line per rated point: TE, TC ("0.00"), capacity, power,
//     mass flow LP, current (and with the economizer mass flow HP and
//     subcooler load), "0.0000", separated by one blank.
// Lines end with CR LF. Temperatures of the grid and of the files are °C;
// with Imperial units the entries are written in °F.
#include "engine/base/ratingstate.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>
#include <vector>

class QProgressBar;
class QPushButton;
class TfrmPerformance;

// The lines of one coefficient CSV line's pieces (tests, and the window).
// Frequency: the two characters before "Hz" of the supply text.
QString SupplyFrequencyText(const QString& supplyText);
// "50,VD5,Aireacondicionado,CORVANE,<model>,<refrigerant>,,c1,..c10,p1,..p10,"
// with the model and refrigerant names as CsvField writes them.
QString PolyCoeffCsvLine(const QString& supplyText, const QString& model, const QString& refrigerant,
                         const std::array<double, 11>& capacity, const std::array<double, 11>& power);
// A text as one CSV field: a text that begins with a character a
// spreadsheet takes for a formula (= + - @, a tab or a carriage return) is
// preceded by an apostrophe, so it stays text; a text holding a comma, a
// double quote or a line break is enclosed in double quotes, its quotes
// doubled. Any other text is written as it is.
QString CsvField(const QString& text);
// "TE TC v1 v2 ..." with TE, TC "0.00" and the values "0.0000".
QString PointTableLine(double te, double tc, const std::vector<double>& values);

class TfrmAllpolyoutput : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAllpolyoutput(TfrmPerformance* performance, QWidget* parent = nullptr);

    // Enables the buttons of the current series.
    void enableForSeries(int serialNo);

    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();
    void Button7Click();

    // Limits of a run (developers' trial runs and tests): at most this many
    // refrigerants and models; 0 means all.
    int maxRefrigerants = 0;
    int maxModels = 0;

    QPushButton* button(int i) const { return m_buttons[static_cast<size_t>(i)]; }
    // No message boxes until the window closes.
    void silenceWhileOpen() { m_silence.emplace(); }

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    enum class Outer { Supplies, Frequencies, SupplyTable, LoadSteps };
    void coefficientRun(int index, bool economizer);
    void tableRun(int index, bool economizer, Outer outer);
    // Refrigerant and model chosen on the rating form, as the run's frame
    // does; false when the entry does not exist.
    void chooseRefrigerant(int r, QObject* sender, bool runHandler);
    bool chooseModel(int m, QObject* sender, bool economizer);
    void setTemperatureEntries(double te, double tc);
    bool openOutput(const QString& path, class WholeFileWriter& file);

    QPointer<TfrmPerformance> m_performance;
    QProgressBar* ProgressBar1 = nullptr;
    std::array<QPushButton*, 8> m_buttons{};
    std::optional<SilentScope> m_silence;
};

TfrmAllpolyoutput* frmAllpolyoutput();
// The rating form's Button1: a new batch window in the rating form's place.
void OpenAllpolyoutput(TfrmPerformance* performance);
