// The rating form's developer batch buttons (hidden and disabled in the
// form's design; offered only where a developer enables them). They drive
// the rating through the form's own entries and handlers and write text
// files under "output/" below the current directory; lines end with CR LF.
// Each output replaces the file of its name only when it is complete
// (StartBatchOutput, FinishBatchOutput).
//   Button1: the coefficient batch window (rating/allpolyoutput.h);
//   Button2: the current model over the envelope grid, one line per point;
//   Button3: the test points of "output/multiinput.txt", with the Vi change,
//            into "output/multioutput.txt";
//   Button4: the same for variable-speed compressors (speed column first).
#include "rating/performance.h"

#include "engine/base/appstate.h"
#include "engine/base/messages.h"
#include "engine/base/numbers.h"
#include "engine/base/ratingstate.h"
#include "engine/base/units.h"
#include "engine/base/wholefile.h"
#include "engine/checks/formatresults.h"
#include "engine/data/tableerrors.h"
#include "engine/point/rangetest.h"
#include "rating/allpolyoutput.h"
#include "rating/batchruns.h"
#include "rating/changevi.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextStream>

#include <algorithm>

namespace {

const char* const kCrLf = "\r\n";

QString temperatureEntry(double celsius)
{
    return FloatToStr(isImperial() ? CelsiusToFahrenheit(celsius) : celsius);
}

QString differenceEntry(double kelvin)
{
    return FloatToStr(isImperial() ? KelvinToFahrenheitDifference(kelvin) : kelvin);
}

void writeLine(WholeFileWriter& file, const QString& line)
{
    file.write((line + QString::fromLatin1(kCrLf)).toUtf8());
}

// SilentMode 1 and the button disabled for the run.
struct BatchScope {
    QPushButton* button;
    SilentScope silent;
    explicit BatchScope(QPushButton* b) : button(b) { button->setEnabled(false); }
    ~BatchScope() { button->setEnabled(true); }
    BatchScope(const BatchScope&) = delete;
    BatchScope& operator=(const BatchScope&) = delete;
};

}  // namespace

void TfrmPerformance::Button1Click()
{
    OpenAllpolyoutput(this);
}

void TfrmPerformance::Button2Click()
{
    auto* button = component<QPushButton>(QStringLiteral("Button2"));
    BatchScope scope(button);
    const QString path =
        QStringLiteral("output/") + BatchFileNamePart(ComboPower->currentText()) + QLatin1Char('-') +
        BatchFileNamePart(ComboCompType->currentText()) + QLatin1Char('-') +
        BatchFileNamePart(ComboRefrigerant->currentText()) + QLatin1Char('-') +
        BatchFileNamePart(EditPartLoad->text()) +
        (chkIsEconomiser->isChecked() ? QStringLiteral("pLoading-ECO.txt") : QStringLiteral("pLoading-STD.txt"));
    WholeFileWriter file;
    if (!StartBatchOutput(file, path))
        return;
    BatchMessageLog log;
    int written = 0, refused = 0;
    const RatingState& rs = ratingState();
    // The envelope box as the model change left it (°C).
    const double teMin = rs.RangeTEMin, teMax = rs.RangeTEMax, tcMin = rs.RangeTCMin, tcMax = rs.RangeTCMax;
    try {
        for (int i = 1; i <= 21; ++i) {
            const double te = teMin + 5.0 * (i - 1);
            if (te > teMax)
                break;
            for (int j = 1; j <= 100; ++j) {
                const double tc = tcMin + 5.0 * (j - 1);
                if (tc > tcMax)
                    break;
                EditTE->setText(temperatureEntry(te));
                EditTC->setText(temperatureEntry(tc));
                if (!InApplicationRange(1, te, tc) || tc - te < 5)
                    continue;
                // A refused rating leaves no earlier point's figures behind.
                ::ClearPerformanceResults();
                clearLastCalculate();
                bnCalculateClick(button);
                if (lastCalculate().tableError)
                    return log.abandon(file, lastCalculate().message);
                std::vector<std::optional<double>> values;
                for (int label : {1, 4, 8, 5})
                    values.push_back(StrToFloat(resultLabelCaption(label)));
                refused +=
                    std::all_of(values.begin(), values.end(), [](const auto& v) { return v.has_value(); }) ? 0 : 1;
                writeLine(file, PartLoadLine(te, tc, values));
                ++written;
            }
        }
    } catch (const DatabaseError& e) {
        return log.abandon(file, TableErrorMessage(e));
    }
    if (!log.finishOutput(file))
        return;
    log.showSummary(IntToStr(written) + QStringLiteral(" points written to ") + QDir::current().absoluteFilePath(path) +
                    QStringLiteral(" (") + IntToStr(refused) + QStringLiteral(" refused, written as -1)."));
}

namespace {

// Test-point runs (Button3: without a speed column; Button4: with one).
void runTestPoints(TfrmPerformance& form, QPushButton* button, bool withSpeed)
{
    BatchScope scope(button);
    // The whole input is read and its bounds checked before the output is
    // started and the first point rated.
    const std::optional<QByteArray> input = ReadMultiInput(QStringLiteral("output/multiinput.txt"));
    if (!input)
        return;
    WholeFileWriter out;
    if (!StartBatchOutput(out, QStringLiteral("output/multioutput.txt")))
        return;
    writeLine(out, MultiOutputHeader(withSpeed));
    BatchMessageLog log;
    int written = 0;

    auto* models = form.component<QComboBox>(QStringLiteral("ComboCompType"));
    auto* eco = form.component<QCheckBox>(QStringLiteral("chkIsEconomiser"));
    auto* editRPM = form.component<QLineEdit>(QStringLiteral("EditRPM"));
    auto edit = [&form](const char* name) { return form.component<QLineEdit>(QString::fromLatin1(name)); };
    auto result = [&form](int i) { return StrToFloat(form.resultLabelCaption(i)); };
    QStringList skipped;
    QString previousModel;
    const int count = 8;  // numbers before the model name
    QTextStream lines(*input, QIODevice::ReadOnly | QIODevice::Text);
    lines.setEncoding(QStringConverter::Utf8);
    int lineNo = 0;
    while (!lines.atEnd()) {
        const QString text = lines.readLine();
        ++lineNo;
        if (text.trimmed().isEmpty())
            continue;
        const auto parsed = ParseMultiInputLine(text, count);
        if (!parsed) {
            skipped << QStringLiteral("line ") + IntToStr(lineNo) + QStringLiteral(" (not ") + IntToStr(count) +
                           QStringLiteral(" numbers and a model name)");
            continue;
        }
        const std::vector<double>& n = parsed->numbers;
        // Columns: [speed,] TC, TE, superheat, liquid, Vi, test capacity,
        // test power[, economizer flag].
        const int o = withSpeed ? 1 : 0;
        const double tc = n[o + 0], te = n[o + 1], sh = n[o + 2], liquid = n[o + 3], vi = n[o + 4];
        const double testCapacity = n[o + 5], testPower = n[o + 6];
        const bool withEconomizer = !withSpeed && n[7] == 1;
        if (tc == 0 && te == 0) {
            if (withSpeed)
                break;
            continue;
        }
        const QString model = parsed->model;
        const int index = models->findText(model);
        if (index < 0) {
            skipped << QStringLiteral("line ") + IntToStr(lineNo) + QStringLiteral(" (no model ") +
                           quotedText(model, QChar()) + QStringLiteral(")");
            continue;
        }
        if (model != previousModel || models->currentIndex() != index) {
            const QSignalBlocker block(models);
            models->setCurrentIndex(index);
        }
        form.ComboCompTypeChange(button);
        previousModel = model;

        if (withSpeed)
            editRPM->setText(FloatToStr(n[0]));  // its change handler runs
        edit("EditTE")->setText(temperatureEntry(te));
        edit("EditTC")->setText(temperatureEntry(tc));
        // The line's superheat; a gas list on the temperature takes the
        // gas temperature it gives at the line's SST.
        edit("EditSuctionSH")->setText(ratingState().SuperheatMode ? differenceEntry(sh) : temperatureEntry(te + sh));
        edit("EditUsefulSH")->setText(differenceEntry(sh));
        edit("EditLiquidTemp")
            ->setText(ratingState().SubcoolingMode ? differenceEntry(liquid) : temperatureEntry(liquid));

        ::ClearPerformanceResults();
        form.clearLastCalculate();
        if (withEconomizer) {
            if (eco->isChecked())
                form.chkIsEconomiserClick(button);
            else
                eco->setChecked(true);  // its click handler rates the point
        } else {
            if (!withSpeed && eco->isChecked()) {
                const QSignalBlocker block(eco);
                eco->setChecked(false);
            }
            form.bnCalculateClick(button);
        }
        if (form.lastCalculate().tableError)
            return log.abandon(out, form.lastCalculate().message);

        // The test point's Vi through the Vi window.
        const QString viText = BatchViText(vi);
        if (form.component(QStringLiteral("bnViSelection"))->isEnabled() && viText != QLatin1String("0") &&
            viText != form.resultLabelCaption(20)) {
            auto* window = new TfrmChangeVi(&form);
            window->show();
            window->setSelectedViText(viText);
            window->ComboSelectionVi_CChange();
            window->bnUpdateClick();
            if (window->isVisible())  // the Vi is not offered for this point
                window->close();      // frees it
            else
                window->deleteLater();
        }

        MultiOutputFields f;
        f.model = model;
        if (withSpeed)
            f.speed = n[0];
        f.tc = tc;
        f.te = te;
        f.superheat = sh;
        f.liquid = liquid;
        f.vi = result(20);
        f.testCapacity = testCapacity;
        f.testPower = testPower;
        f.capacity = result(1);
        f.power = result(4);
        f.massFlowLP = result(8);
        f.massFlowHP = result(9);
        f.current = result(5);
        writeLine(out, MultiOutputLine(f));
        ++written;
    }
    if (!log.finishOutput(out))
        return;
    QStringList notes;
    if (!skipped.isEmpty())
        notes << QStringLiteral("Test points not rated:") << skipped;
    log.showSummary(IntToStr(written) + QStringLiteral(" test points written to ") +
                        QDir::current().absoluteFilePath(QStringLiteral("output/multioutput.txt")) + QLatin1Char('.'),
                    notes);
}

}  // namespace

void TfrmPerformance::Button3Click()
{
    runTestPoints(*this, component<QPushButton>(QStringLiteral("Button3")), false);
}

void TfrmPerformance::Button4Click()
{
    runTestPoints(*this, component<QPushButton>(QStringLiteral("Button4")), true);
}
