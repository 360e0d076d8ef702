/*
 * Drives the rating form as a user would in order to produce batch files. For each refrigerant and
 * model in the form's lists it sets the supply, speed or load, writes the TE and TC entries over a
 * 5-degree grid and rates each point. coefficientRun then fits capacity and power polynomials and
 * writes one CSV line per supply, while tableRun writes one line per rated point into a table for
 * each refrigerant. Both runs save the form's entries first and restore them afterwards, collect
 * the ratings' messages in a BatchMessageLog, and write through a WholeFileWriter. That writer is
 * committed at the end, or discarded when a table error stops the run.
 */
#include "rating/allpolyoutput.h"

#include "engine/base/appstate.h"
#include "engine/base/messages.h"
#include "engine/base/numbers.h"
#include "engine/base/ratingstate.h"
#include "engine/base/units.h"
#include "engine/base/wholefile.h"
#include "engine/calculation/calcperformance.h"
#include "engine/data/tableerrors.h"
#include "engine/fitting/polyfit.h"
#include "engine/fitting/ratingfits.h"
#include "engine/point/rangetest.h"
#include "engine/point/ratinginputs.h"
#include "rating/batchruns.h"
#include "rating/performance.h"
#include "rating/ratingentries.h"
#include "rating/updown.h"
#include "shell/modalwindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace {

// Set by the constructor. As a QPointer it reads null once the window is deleted, and the window
// deletes itself on close, so frmAllpolyoutput never returns a dangling window.
QPointer<TfrmAllpolyoutput> g_form;

// The supply texts that each coefficient line and the supply table step through.
// SupplyFrequencyText takes the two characters before "Hz", which gives 50 for the first text.
const char* const kSupplies[] = {"380V-3-50Hz", "440V-3-60Hz"};
const char* const kCrLf = "\r\n";

// Series numbers whose buttons are offered.
bool enabledFor(int button, int serialNo)
{
    auto in = [serialNo](std::initializer_list<int> list) {
        for (int v : list)
            if (v == serialNo)
                return true;
        return false;
    };
    // Buttons 1 and 2 share one list, as do 3 and 4, and 5 and 6. A button number outside 1..7 is
    // never enabled.
    switch (button) {
    case 1:
    case 2: return in({4, 5, 6, 7, 21, 81});
    case 3:
    case 4: return in({41, 51});
    case 5:
    case 6: return in({81});
    case 7: return in({31});
    default: return false;
    }
}

// Grid values from lo to hi (inclusive) in steps of 5, at most `count`.
std::vector<double> gridValues(double lo, double hi, int count)
{
    std::vector<double> v;
    // A NaN or infinite bound gives an empty grid, so the caller's loops over it rate nothing.
    if (!std::isfinite(lo) || !std::isfinite(hi))
        return v;
    for (int i = 0; i < count; ++i) {
        const double x = lo + 5.0 * i;
        // Example: lo -40, hi -27 and count 21 give -40, -35 and -30; -25 passes hi and ends the
        // grid. A hi below lo gives an empty grid.
        if (x > hi)
            break;
        v.push_back(x);
    }
    return v;
}

}  // namespace

TfrmAllpolyoutput* frmAllpolyoutput()
{
    return g_form.data();
}

QString SupplyFrequencyText(const QString& supplyText)
{
    // Only the first "Hz" counts, in any letter case, and it needs two characters before it. In
    // "380V-3-50Hz" it is found at 9 and gives "50", while "5Hz" gives an empty text.
    const int at = supplyText.indexOf(QLatin1String("Hz"), 0, Qt::CaseInsensitive);
    return at >= 2 ? supplyText.mid(at - 2, 2) : QString();
}

QString PolyCoeffCsvLine(const QString& supplyText, const QString& model, const QString& refrigerant,
                         const std::array<double, 11>& capacity, const std::array<double, 11>& power)
{
    QString line = SupplyFrequencyText(supplyText) + QLatin1Char(',');
    line += QStringLiteral("VD5,Aireacondicionado,CORVANE,");
    line += CsvField(model) + QLatin1Char(',') + CsvField(refrigerant) + QStringLiteral(",,");
    const QString mask = QStringLiteral("0.000000E+00");
    // Indices 1 to 10 are written and element 0 of each array is not. Every value, the last
    // included, is followed by a comma, so the line ends with one.
    for (int k = 1; k <= 10; ++k)
        line += FormatFloat(mask, capacity[static_cast<size_t>(k)]) + QLatin1Char(',');
    for (int k = 1; k <= 10; ++k)
        line += FormatFloat(mask, power[static_cast<size_t>(k)]) + QLatin1Char(',');
    return line;
}

QString CsvField(const QString& text)
{
    QString field = text;
    static const QString formulaStart = QStringLiteral("=+-@\t\r");
    // The apostrophe is added before the quoting test, so =a,b becomes '=a,b and then, because it
    // holds a comma, is quoted as "'=a,b".
    if (!field.isEmpty() && formulaStart.contains(field.front()))
        field.prepend(QLatin1Char('\''));
    static const QString special = QStringLiteral(",\"\r\n");
    if (std::any_of(field.cbegin(), field.cend(), [](QChar c) { return special.contains(c); }))
        field = QLatin1Char('"') + field.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    return field;
}

QString PointTableLine(double te, double tc, const std::vector<double>& values)
{
    // With no values the line holds only TE and TC.
    QStringList parts{FormatFloat(QStringLiteral("0.00"), te), FormatFloat(QStringLiteral("0.00"), tc)};
    for (double v : values)
        parts << FormatFloat(QStringLiteral("0.0000"), v);
    return parts.join(QLatin1Char(' '));
}

// ---- The window ----------------------------------------------------------------

TfrmAllpolyoutput::TfrmAllpolyoutput(TfrmPerformance* performance, QWidget* parent)
    : QDialog(parent), m_performance(performance)
{
    setObjectName(QStringLiteral("frmAllpolyoutput"));
    setWindowTitle(QStringLiteral("frmAllpolyoutput"));
    // Deleting on close also clears g_form and ends the m_silence member.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(360, 330);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(20, 16, 320, 22);
    // Entry 0 is a placeholder so that a caption's index is its button's number. m_buttons[0]
    // stays null.
    const char* captions[] = {
        "",  "VD5-A/B/AF/BF/JZ-STD", "VD5-A/B/AF/BF/JZ-ECO", "VD5-AV/AVI-STD", "VD5-AV/AVI-ECO", "WY-STD", "WY-ECO",
        "KJ"};
    for (int i = 1; i <= 7; ++i) {
        auto* b = new QPushButton(QString::fromLatin1(captions[i]), this);
        b->setObjectName(QStringLiteral("Button") + IntToStr(i));
        // Buttons stack 38 pixels apart from y 48. Button 7 ends at 306, inside the fixed height
        // of 330.
        b->setGeometry(20, 48 + (i - 1) * 38, 320, 30);
        // All buttons start disabled, and enableForSeries turns on those of the series.
        b->setEnabled(false);
        m_buttons[static_cast<size_t>(i)] = b;
    }
    connect(m_buttons[1], &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(m_buttons[2], &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(m_buttons[3], &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(m_buttons[4], &QPushButton::clicked, this, [this] { Button4Click(); });
    connect(m_buttons[5], &QPushButton::clicked, this, [this] { Button5Click(); });
    connect(m_buttons[6], &QPushButton::clicked, this, [this] { Button6Click(); });
    connect(m_buttons[7], &QPushButton::clicked, this, [this] { Button7Click(); });
    g_form = this;
}

void TfrmAllpolyoutput::enableForSeries(int serialNo)
{
    // Each of buttons 1..7 is set, so a button enabled for an earlier series is turned off again.
    for (int i = 1; i <= 7; ++i)
        m_buttons[static_cast<size_t>(i)]->setEnabled(enabledFor(i, serialNo));
}

// Buttons 1 and 2 fit coefficients without and with the economizer. Buttons 3 to 7 write point
// tables over frequencies, supplies or load steps.
void TfrmAllpolyoutput::Button1Click()
{
    coefficientRun(1, false);
}
void TfrmAllpolyoutput::Button2Click()
{
    coefficientRun(2, true);
}
void TfrmAllpolyoutput::Button3Click()
{
    tableRun(3, false, Outer::Frequencies);
}
void TfrmAllpolyoutput::Button4Click()
{
    tableRun(4, true, Outer::Frequencies);
}
void TfrmAllpolyoutput::Button5Click()
{
    tableRun(5, false, Outer::SupplyTable);
}
void TfrmAllpolyoutput::Button6Click()
{
    tableRun(6, true, Outer::SupplyTable);
}
void TfrmAllpolyoutput::Button7Click()
{
    tableRun(7, false, Outer::LoadSteps);
}

void TfrmAllpolyoutput::closeEvent(QCloseEvent* e)
{
    QDialog::closeEvent(e);
    e->accept();
    // Ends the silence that silenceWhileOpen began, so message boxes show again once the window is
    // gone.
    m_silence.reset();
    // The rating form is shown again here as well as in OpenAllpolyoutput. The QPointer is null if
    // the form was already destroyed.
    if (m_performance && m_performance->isHidden())
        m_performance->show();
}

bool TfrmAllpolyoutput::openOutput(const QString& path, WholeFileWriter& file)
{
    // StartBatchOutput shows the error itself, with this note appended.
    return StartBatchOutput(file, path,
                            QStringLiteral(" The directory \"output\" must exist in the program directory."));
}

void TfrmAllpolyoutput::chooseRefrigerant(int r, QObject* sender, bool runHandler)
{
    m_performance->setListIndex(RatingList::Refrigerant, r);
    // Both runs pass true, so the refrigerant change handler runs and loads that refrigerant's
    // models and data.
    if (runHandler)
        m_performance->ComboRefrigerantChange(sender);
}

bool TfrmAllpolyoutput::chooseModel(int m, QObject* sender, bool economizer)
{
    // An index past the current refrigerant's model list is not set; the caller skips it.
    if (m >= m_performance->listCount(RatingList::CompType))
        return false;
    m_performance->setListIndex(RatingList::CompType, m);
    m_performance->ComboCompTypeChange(sender);
    if (economizer) {
        // If the box is already ticked, the click handler is called directly; otherwise ticking
        // the box runs it. Either way the handler runs for the newly chosen model.
        if (m_performance->isTicked(RatingTick::Economiser))
            m_performance->chkIsEconomiserClick(sender);
        else
            m_performance->setTicked(RatingTick::Economiser, true);  // its click handler runs
    }
    return true;
}

void TfrmAllpolyoutput::setTemperatureEntries(double te, double tc)
{
    const bool imperial = isImperial();
    // The grid is in °C. With Imperial units the entry holds the °F value instead, for example 14
    // for -10 °C.
    auto entry = [imperial](double c) { return FloatToStr(imperial ? CelsiusToFahrenheit(c) : c); };
    m_performance->setEntryText(RatingEdit::TE, entry(te));
    m_performance->setEntryText(RatingEdit::TC, entry(tc));
}

void TfrmAllpolyoutput::coefficientRun(int index, bool economizer)
{
    // The rating form may already have been destroyed, and then nothing runs.
    if (!m_performance)
        return;
    QPushButton* pressed = m_buttons[static_cast<size_t>(index)];
    // The button stays disabled for the run, so it cannot be clicked again while processEvents
    // delivers events. Every return below enables it again.
    pressed->setEnabled(false);
    SilentScope silent;
    const AppState& app = appState();
    WholeFileWriter file;
    const QString path =
        QStringLiteral("output/") + BatchFileNamePart(app.SerialShortName) + (economizer ? "-ECO.csv" : "-STD.csv");
    // StartBatchOutput has already shown the error, and the form's entries have not been touched
    // yet.
    if (!openOutput(path, file)) {
        pressed->setEnabled(true);
        return;
    }
    // The user's entries come back after the run; the ratings' messages are
    // kept for the summary at the end.
    const RatingFormEntries entries(*m_performance);
    BatchMessageLog log;
    int written = 0;
    TfrmPerformance& form = *m_performance;
    // The counts are taken once, from the lists as they stand when the run begins. chooseModel
    // skips any model index that a later refrigerant lacks.
    int nR = form.listCount(RatingList::Refrigerant), nM = form.listCount(RatingList::CompType);
    if (maxRefrigerants > 0)
        nR = std::min(nR, maxRefrigerants);
    if (maxModels > 0)
        nM = std::min(nM, maxModels);
    // The bar advances once per refrigerant and model, skipped models included, so it ends at nR *
    // nM. The 1 keeps the range valid when a list is empty.
    ProgressBar1->setRange(0, std::max(1, nR * nM));
    ProgressBar1->setValue(0);
    QStringList unfitted;

    for (int r = 0; r < nR; ++r) {
        chooseRefrigerant(r, pressed, true);
        for (int m = 0; m < nM; ++m) {
            ProgressBar1->setValue(ProgressBar1->value() + 1);
            if (!chooseModel(m, pressed, economizer))
                continue;  // this refrigerant has fewer models
            const QString model = form.listText(RatingList::CompType);
            const QString refrigerant = form.listText(RatingList::Refrigerant);
            const RatingState& rs = ratingState();
            const std::vector<double> tes = gridValues(rs.RangeTEMin, rs.RangeTEMax, 21);
            const double tcLo = rs.RangeTCMin, tcHi = rs.RangeTCMax;
            for (const char* supply : kSupplies) {
                form.setPowerText(QString::fromLatin1(supply));
                // Full load, or the model's lowest load when that is higher;
                // the up-down shows it in its entry (whose handler runs).
                form.setUpDownPartLoadPosition(std::max(100, form.UpDownPartLoadMin()));
                // The entry text is read back from the up-down, not taken from the value that was
                // asked for.
                form.setEntryText(RatingEdit::PartLoad, IntToStr(form.UpDownPartLoadPosition()));
                std::vector<double> te, tc, capacity, powerW;
                for (double x : tes)
                    for (double y : gridValues(tcLo, tcHi, 100)) {
                        // The entries are set before the TC - TE test, so points that are skipped
                        // still pass through the form.
                        setTemperatureEntries(x, y);
                        // Only the run of button 1 processes pending events at each point.
                        if (index == 1)
                            QCoreApplication::processEvents();
                        // Points where TC is less than 5 K above TE are not rated. TE -10 with TC
                        // -5 is kept, while TE -10 with TC -7 is skipped.
                        if (y - x < 5)
                            continue;
                        // A point whose rating fails is left out of the fit;
                        // a table error stops the run.
                        RunStatus st = ReadPerformanceInputs();
                        // Each step runs only if the one before succeeded, so st carries the first
                        // failure.
                        if (st)
                            st = FitPolynomialsFixedSpeed();
                        if (st)
                            st = CalcPerformance();
                        if (st.tableError) {
                            pressed->setEnabled(true);
                            // abandon discards the file and shows the message together with the
                            // messages kept so far, so no file is written for the series.
                            return log.abandon(file, st.message);
                        }
                        if (!st)
                            continue;
                        te.push_back(x);
                        tc.push_back(y);
                        capacity.push_back(appState().PointCapacity);
                        powerW.push_back(appState().PointPower);
                    }
                // Both fits use the same points, because a point enters all four vectors or none
                // of them.
                const auto cq = FitRatingPoly(te, tc, capacity, 1e-12);
                const auto cp = FitRatingPoly(te, tc, powerW, 1e-12);
                if (!cq || !cp) {
                    // A supply whose points cannot be fitted gives no line. It is named in the
                    // summary along with its point count.
                    unfitted << model + QStringLiteral(" / ") + refrigerant + QStringLiteral(" / ") +
                                    QString::fromLatin1(supply) + QStringLiteral(" (") + IntToStr(te.size()) +
                                    QStringLiteral(" points)");
                    continue;
                }
                file.write((PolyCoeffCsvLine(QString::fromLatin1(supply), model, refrigerant, *cq, *cp) +
                            QString::fromLatin1(kCrLf))
                               .toUtf8());
                ++written;
            }
        }
    }
    // Commits the file. If the commit fails, its error has already been shown and the summary is
    // skipped.
    const bool complete = log.finishOutput(file);
    // The entries are restored before the completeness test, so the form gets them back whether or
    // not the commit succeeded.
    entries.restore(*m_performance, pressed);
    pressed->setEnabled(true);
    if (!complete)
        return;
    QStringList notes;
    if (!unfitted.isEmpty())
        notes << QStringLiteral("No polynomial could be fitted (too few rated points) for:") << unfitted
              << QStringLiteral("These lines are not in the file.");
    log.showSummary(QStringLiteral("The coefficient batch wrote ") + IntToStr(written) + QStringLiteral(" lines to ") +
                        QDir::current().absoluteFilePath(path) + QLatin1Char('.'),
                    notes);
}

void TfrmAllpolyoutput::tableRun(int index, bool economizer, Outer outer)
{
    if (!m_performance)
        return;
    QPushButton* pressed = m_buttons[static_cast<size_t>(index)];
    pressed->setEnabled(false);
    SilentScope silent;
    const AppState& app = appState();
    TfrmPerformance& form = *m_performance;
    int nR = form.listCount(RatingList::Refrigerant), nM = form.listCount(RatingList::CompType);
    if (maxRefrigerants > 0)
        nR = std::min(nR, maxRefrigerants);
    if (maxModels > 0)
        nM = std::min(nM, maxModels);
    ProgressBar1->setRange(0, std::max(1, nR * nM));
    ProgressBar1->setValue(0);

    struct Step {
        QString supply;
        int position = 0;
    };
    std::vector<Step> steps;
    // Frequencies gives 20, 30 .. 80 (7 steps) and LoadSteps gives 100, 90 .. 10 (10 steps), both
    // as up-down positions. SupplyTable gives the two supply texts.
    switch (outer) {
    case Outer::Frequencies:
        for (int hz = 20; hz <= 80; hz += 10)
            steps.push_back({QString(), hz});
        break;
    case Outer::SupplyTable:
        for (const char* s : kSupplies)
            steps.push_back({QString::fromLatin1(s), 0});
        break;
    case Outer::LoadSteps:
        for (int p = 100; p >= 10; p -= 10)
            steps.push_back({QString(), p});
        break;
    case Outer::Supplies: break;
    }
    // The result labels read for each point, in the file's column order. Without the economizer
    // only the first four are read.
    const int labels[] = {1, 4, 8, 5, 9, 13};
    const int nValues = economizer ? 6 : 4;
    // The user's entries come back after the run; the ratings' messages are
    // kept for the summary at the end.
    const RatingFormEntries entries(*m_performance);
    BatchMessageLog log;
    QStringList files;
    int points = 0;
    bool stopped = false;

    // stopped ends the loop when an output file cannot be opened.
    for (int r = 0; r < nR && !stopped; ++r) {
        // Each refrigerant's own models and data are loaded (the refrigerant
        // change runs for every run).
        chooseRefrigerant(r, pressed, true);
        // Each refrigerant gets its own file, committed when its models are done. A later abandon
        // therefore discards only the current refrigerant's file.
        WholeFileWriter file;
        const QString path = QStringLiteral("output/") + BatchFileNamePart(app.SerialShortName) + QLatin1Char('-') +
                             BatchFileNamePart(form.listText(RatingList::Refrigerant)) +
                             (economizer ? "-ECO.txt" : "-STD.txt");
        if (!openOutput(path, file)) {
            // The summary then says the tables stopped early and lists the files written before
            // this one.
            stopped = true;
            break;
        }
        files << QDir::current().absoluteFilePath(path);
        for (int m = 0; m < nM; ++m) {
            ProgressBar1->setValue(ProgressBar1->value() + 1);
            if (!chooseModel(m, pressed, economizer))
                continue;
            const QString model = form.listText(RatingList::CompType);
            for (const Step& step : steps) {
                QString heading;
                if (outer == Outer::SupplyTable) {
                    form.setPowerText(step.supply);
                    // Heading example: model M with the first supply gives "M-50Hz".
                    heading = model + QLatin1Char('-') + SupplyFrequencyText(step.supply) + QStringLiteral("Hz");
                } else {
                    form.setUpDownRPMPosition(step.position);
                    form.setEntryText(RatingEdit::RPM, IntToStr(step.position));
                    // The heading reads the RPM entry back as the form holds it, followed by
                    // "Actuator" for load steps and "Hz" otherwise.
                    heading = model + QLatin1Char('-') + form.entryText(RatingEdit::RPM) +
                              (outer == Outer::LoadSteps ? QStringLiteral("Actuator") : QStringLiteral("Hz"));
                }
                file.write((heading + QString::fromLatin1(kCrLf)).toUtf8());
                const RatingState& rs = ratingState();
                const bool fixedBox = outer == Outer::SupplyTable;
                const std::vector<double> tes =
                    fixedBox ? gridValues(-50, -10, 21) : gridValues(rs.RangeTEMin, rs.RangeTEMax, 21);
                const double tcLo = fixedBox ? 30 : rs.RangeTCMin, tcHi = fixedBox ? 50 : rs.RangeTCMax;
                for (double x : tes)
                    for (double y : gridValues(tcLo, tcHi, 100)) {
                        setTemperatureEntries(x, y);
                        bool inside = false;
                        try {
                            // A table error thrown by the range test abandons the current file and
                            // ends the run.
                            inside = InApplicationRange(1, x, y);
                        } catch (const DatabaseError& e) {
                            pressed->setEnabled(true);
                            return log.abandon(file, TableErrorMessage(e));
                        }
                        // As in the coefficient run, TC must be at least 5 K above TE, and points
                        // outside the application range are skipped as well.
                        if (y - x < 5 || !inside)
                            continue;
                        // Cleared first so that lastCalculate reports this point's calculation and
                        // not the previous one.
                        m_performance->clearLastCalculate();
                        m_performance->bnCalculateClick(pressed);
                        if (m_performance->lastCalculate().tableError) {
                            pressed->setEnabled(true);
                            return log.abandon(file, m_performance->lastCalculate().message);
                        }
                        // A point whose results are not all numbers (a refused
                        // rating) gives no line.
                        std::vector<double> values;
                        for (int i = 0; i < nValues; ++i) {
                            const auto v = StrToFloat(m_performance->resultLabelCaption(labels[i]));
                            // Parsing stops at the first caption that is not a number. The count
                            // then falls short and the point gives no line.
                            if (!v)
                                break;
                            values.push_back(*v);
                        }
                        if (static_cast<int>(values.size()) == nValues) {
                            file.write((PointTableLine(x, y, values) + QString::fromLatin1(kCrLf)).toUtf8());
                            ++points;
                        }
                    }
            }
        }
        // A failed commit ends the run without a summary, and the files of earlier refrigerants
        // stay written.
        if (!log.finishOutput(file)) {
            entries.restore(*m_performance, pressed);
            pressed->setEnabled(true);
            return;
        }
    }
    entries.restore(*m_performance, pressed);
    pressed->setEnabled(true);
    // The point count covers all the files of the run.
    log.showSummary(
        (stopped ? QStringLiteral("The point tables stopped early: ") : QStringLiteral("The point tables: ")) +
        IntToStr(points) + QStringLiteral(" rated points written") +
        (files.isEmpty() ? QStringLiteral(".") : QStringLiteral(" to:\n") + files.join(QLatin1Char('\n'))));
}

// ---- Opening ---------------------------------------------------------------------------

void OpenAllpolyoutput(TfrmPerformance* performance)
{
    // Without a rating form there is nothing to drive.
    if (!performance)
        return;
    auto* w = new TfrmAllpolyoutput(performance);
    // If the rating form is destroyed, the window is deleted after it, since every run works
    // through the form.
    QObject::connect(performance, &QObject::destroyed, w, &QObject::deleteLater);
    // Message boxes are silenced from before the buttons are enabled until the window closes.
    w->silenceWhileOpen();
    w->enableForSeries(appState().SerialNo);
    // The form is hidden while the modal window runs. closeEvent shows it again, and so does the
    // check after showModal if the form is still hidden.
    performance->hide();
    showModal(w);
    if (performance->isHidden())
        performance->show();
}
