// The performance table window on the demonstration data: the default grid
// and its shifts, a three-row build in table mode (no message boxes, cells
// equal to a single rating of the same point, points outside the envelope
// marked, refused points left empty rather than stale), and the table
// polynomials against the table.
#include "performanceform_fixture.h"

#include "engine/fitting/polyfit.h"
#include "engine/point/ratinginputs.h"
#include "fixtures/xlsx.h"
#include "rating/clrgrid.h"
#include "rating/performancereport.h"
#include "rating/table.h"
#include "rating/tablereport.h"
#include "shell/workbook/excelworkbook.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QCryptographicHash>
#include <QFile>
#include <QProgressBar>
#include <QTabWidget>
#include <QValueAxis>
#include <QXYSeries>

using perftest::Form;

namespace {

// The rating form of a series with its table window open.
struct TableWindow {
    Form w;
    QPointer<TfrmTable> t;

    // `speed`: the rating form's speed entry (frequency of the inverter
    // screws) before the first rating; empty keeps the form's own.
    explicit TableWindow(int serialNo, int unitSystem = 0, const QString& speed = {}) : w(serialNo, true, unitSystem)
    {
        if (!speed.isEmpty())
            w.type("EditRPM", speed);
        // The Tables button opens once a rating was made.
        w.calculate();
        w.messages.clear();
        w.button("bnTable")->click();
        Form::settle();
        t = frmTable();
        if (!t)
            qFatal("the table window did not open");
    }
    ~TableWindow()
    {
        if (t)
            delete t.data();
    }
    TColorStringGrid* grid(const char* name) const { return t->component<TColorStringGrid>(QString::fromLatin1(name)); }
    QLineEdit* edit(const char* name) const { return t->component<QLineEdit>(QString::fromLatin1(name)); }
    void calculate() const
    {
        t->component<QPushButton>(QStringLiteral("bnCalculate"))->click();
        Form::settle();
    }
    QStringList teEdits() const
    {
        QStringList out;
        for (int i = 1; i <= 7; ++i)
            out << edit(qPrintable(QStringLiteral("edtTE_%1").arg(i)))->text();
        return out;
    }
    // Value cells filled in the three blocks.
    int filledCells() const
    {
        int n = 0;
        for (int r = 0; r < 30; ++r)
            for (int c = 2; c <= 8; ++c)
                n += grid("grdTable")->Cells(c, r).isEmpty() ? 0 : 1;
        return n;
    }
};

// Each axis of a chart as shown: "title min..max/ticks".
QStringList axesShown(QChart* chart)
{
    QStringList shown;
    for (Qt::Orientation o : {Qt::Horizontal, Qt::Vertical}) {
        auto* axis = qobject_cast<QValueAxis*>(chart->axes(o).first());
        shown << QStringLiteral("%1 %2..%3/%4")
                     .arg(axis->titleText(), FloatToStr(axis->min()), FloatToStr(axis->max()),
                          IntToStr(axis->tickCount()));
    }
    return shown;
}

}  // namespace

class TableForm : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        TSafeTable first;  // table registry before the data module's tables
        QVERIFY2(!perftest::demoDir().isEmpty(), "the demonstration program directory was not built");
    }
    void cleanupTestCase() { resetDMAllData(); }
    void init()
    {
        setSystemLangIdProvider([] { return 0x0409; });
    }

    // The Tables button: table mode on, the rating form hidden; closing
    // the window shows the rating form again, whose show ends table mode.
    void opensAndClosesInTableMode()
    {
        TableWindow tw(4);
        QVERIFY(tw.t->isVisible());
        QVERIFY(!tw.w.f->isVisible());
        QVERIFY(ratingState().TableMode);
        QCOMPARE(ratingState().SilentMode, 1);
        QVERIFY(!tw.t->component<QPushButton>(QStringLiteral("bnPrint"))->isEnabled());
        QCOMPARE(tw.t->component<QComboBox>(QStringLiteral("ComboCompType"))->currentText(),
                 tw.w.text("ComboCompType"));
        tw.t->component<QPushButton>(QStringLiteral("bnBack"))->click();
        Form::settle();
        QVERIFY(tw.t.isNull());  // freed on close
        QVERIFY(tw.w.f->isVisible());
        QVERIFY(!ratingState().TableMode);
        QCOMPARE(ratingState().SilentMode, 0);
        QVERIFY(!appState().CloseAllRequested);
    }

    // Defaults around the series' rating point (TE 5, TC 40) and the
    // column shifts with their limits.
    void defaultGridAndShifts()
    {
        TableWindow tw(4);
        QCOMPARE(tw.teEdits(), (QStringList{"-10", "-5", "0", "5", "10", "15", "20"}));
        QCOMPARE(tw.edit("edtTC_1")->text(), QStringLiteral("30"));
        QCOMPARE(tw.edit("edtTC_2")->text(), QStringLiteral("40"));
        QCOMPARE(tw.edit("edtTC_3")->text(), QStringLiteral("50"));
        QCOMPARE(tw.t->component<QLabel>(QStringLiteral("Label1"))->text(),
                 QStringLiteral("Evaporating in columns (Deg. C)"));
        QCOMPARE(tw.t->windowTitle(), QStringLiteral("Performance table(") + appState().Version + ")");
        tw.t->bnUpClick();  // -10 is the highest first column
        QCOMPARE(tw.t->TableFirstTE(), -10);
        for (int i = 0; i < 12; ++i)
            tw.t->bnDownClick();
        QCOMPARE(tw.t->TableFirstTE(), -50);
        QCOMPARE(tw.teEdits().last(), QStringLiteral("-20"));

        TableWindow imperial(4, 1);
        QCOMPARE(imperial.teEdits(), (QStringList{"14", "24", "34", "44", "54", "64", "74"}));
        QCOMPARE(imperial.edit("edtTC_1")->text(), QStringLiteral("86"));
        QCOMPARE(imperial.t->component<QLabel>(QStringLiteral("Label2"))->text(),
                 QStringLiteral("Condensation in rows (Deg. F)"));
        QCOMPARE(imperial.grid("grdTable")->Cells(1, 3), QStringLiteral("EER"));
    }

    // A three-row build: no message box, every point inside the envelope
    // rated, points outside marked "- -" with the rest of their block empty,
    // and each cell equal to a single rating of the rating form there.
    void buildEqualsSingleRatings()
    {
        TableWindow tw(4);
        tw.calculate();
        QVERIFY2(tw.w.messages.texts().isEmpty(), qPrintable(tw.w.messages.texts().join(" | ")));
        QVERIFY(tw.t->component<QPushButton>(QStringLiteral("bnPrint"))->isEnabled());
        QCOMPARE(tw.t->component<QTabWidget>(QStringLiteral("pgeTable"))->currentIndex(), 1);
        QCOMPARE(ratingState().TableRunActive, 0);
        TColorStringGrid* g = tw.grid("grdTable");
        QCOMPARE(tw.grid("grdTitle")->Cells(2, 0), QStringLiteral("-10"));
        QCOMPARE(g->Cells(0, 10), QStringLiteral("40"));
        QCOMPARE(g->Cells(1, 0), QStringLiteral("Qo(kW)"));

        int inside = 0, outside = 0;
        for (int b = 0; b < 3; ++b)
            for (int c = 2; c <= 8; ++c) {
                if (g->Cells(c, 10 * b) == QLatin1String("- -")) {
                    ++outside;
                    for (int k = 1; k < 10; ++k)
                        QVERIFY(g->Cells(c, 10 * b + k).isEmpty());
                } else {
                    ++inside;
                    QVERIFY2(StrToFloat(g->Cells(c, 10 * b)).has_value(), qPrintable(g->Cells(c, 10 * b)));
                    QVERIFY(StrToFloat(g->Cells(c, 10 * b + 1)).has_value());
                }
            }
        QVERIFY(inside >= 10);
        QVERIFY(outside >= 1);  // TE 20 at TC 30 lies below the minimum lift
        QCOMPARE(g->Cells(8, 0), QStringLiteral("- -"));

        // The cell at TE 0, TC 50 against a rating of that point.
        QStringList cell;
        for (int k = 0; k < 10; ++k)
            cell << g->Cells(4, 20 + k);
        tw.t->close();
        Form::settle();
        tw.w.type("EditTE", "0");
        tw.w.type("EditTC", "50");
        tw.w.messages.clear();
        tw.w.calculate();
        QVERIFY2(StrToFloat(tw.w.text("Edit_1")).has_value(), qPrintable(tw.w.messages.texts().join(" | ")));
        QStringList single;
        for (int k = 1; k <= 10; ++k)
            single << ratingState().TableCellResults[k];
        QCOMPARE(cell, single);
    }

    // A build in which the rating refuses every point (an entry that is not
    // a number) leaves the cells of the previous build empty, not stale,
    // and shows no message; the coefficients go with them.
    void refusedPointsAreEmptyNotStale()
    {
        TableWindow tw(4);
        tw.calculate();
        QVERIFY(tw.filledCells() > 20);
        QVERIFY(!tw.grid("grdCoefficients")->Cells(1, 1).isEmpty());
        tw.edit("EditLiquidTemp")->setText(QStringLiteral("x5"));
        tw.w.messages.clear();
        tw.calculate();
        QVERIFY2(tw.w.messages.texts().isEmpty(), qPrintable(tw.w.messages.texts().join(" | ")));
        TColorStringGrid* g = tw.grid("grdTable");
        for (int r = 0; r < 30; ++r)
            for (int c = 2; c <= 8; ++c)
                QVERIFY2(g->Cells(c, r).isEmpty() || g->Cells(c, r) == QLatin1String("- -"),
                         qPrintable(QStringLiteral("(%1,%2) = %3").arg(c).arg(r).arg(g->Cells(c, r))));
        QVERIFY(tw.grid("grdCoefficients")->Cells(1, 1).isEmpty());
    }

    // The inverter screws: a table cell shows the current the rating form
    // shows at the same point and frequency (the inverter's input current),
    // from the lower frequencies up to the supply's.
    void inverterCellCurrentIsTheRatingFormsCurrent_data()
    {
        QTest::addColumn<int>("serialNo");
        QTest::addColumn<QString>("speed");
        for (int serialNo : {41, 51})
            for (const char* speed : {"30", "40", "50"})
                QTest::newRow(qPrintable(QStringLiteral("%1 at %2 Hz").arg(serialNo).arg(speed)))
                    << serialNo << QString::fromLatin1(speed);
    }
    void inverterCellCurrentIsTheRatingFormsCurrent()
    {
        QFETCH(int, serialNo);
        QFETCH(QString, speed);
        TableWindow tw(serialNo, 0, speed);
        QCOMPARE(tw.t->component<QLineEdit>(QStringLiteral("EditRPM"))->text(), speed);
        tw.calculate();
        QVERIFY2(tw.w.messages.texts().isEmpty(), qPrintable(tw.w.messages.texts().join(" | ")));
        TColorStringGrid* g = tw.grid("grdTable");
        TColorStringGrid* title = tw.grid("grdTitle");
        // Each rated cell of the middle block against a rating of its point.
        QList<std::pair<QString, QStringList>> cells;  // TE, {power, current}
        const QString tc = g->Cells(0, 10);
        for (int c = 2; c <= 8; ++c)
            if (StrToFloat(g->Cells(c, 10)))
                cells.append({title->Cells(c, 0), {g->Cells(c, 11), g->Cells(c, 12)}});
        QVERIFY(cells.size() >= 3);
        tw.t->close();
        Form::settle();
        tw.w.type("EditRPM", speed);
        for (const auto& [te, cell] : cells) {
            tw.w.type("EditTE", te);
            tw.w.type("EditTC", tc);
            tw.w.messages.clear();
            tw.w.calculate();
            const QStringList r = tw.w.results();
            QVERIFY2(StrToFloat(r[5]).has_value(), qPrintable(tw.w.messages.texts().join(" | ")));
            QCOMPARE(cell, (QStringList{r[4], r[5]}));
        }
    }

    // A build at a speed the rating form refuses: the refusal once, this
    // window's entry and the rating form's at the limit, no table (the
    // figures of an earlier build emptied), nothing to print or export. At
    // the limit the table builds.
    void refusedSpeedBuildsNoTable_data()
    {
        QTest::addColumn<int>("serialNo");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("limit");
        QTest::addColumn<QString>("message");
        for (int serialNo : {41, 51}) {
            QTest::newRow(qPrintable(QStringLiteral("%1 at 55 Hz").arg(serialNo)))
                << serialNo << "55"
                << "50"
                << "Frequency is too high!\r\nFrequency high limit : 50 Hz";
            QTest::newRow(qPrintable(QStringLiteral("%1 at 15 Hz").arg(serialNo)))
                << serialNo << "15"
                << "20"
                << "Frequency is too low!\r\nFrequency low limit : 20 Hz";
        }
    }
    void refusedSpeedBuildsNoTable()
    {
        QFETCH(int, serialNo);
        QFETCH(QString, typed);
        QFETCH(QString, limit);
        QFETCH(QString, message);
        TableWindow tw(serialNo);
        auto* print = tw.t->component<QPushButton>(QStringLiteral("bnPrint"));
        auto* output = tw.t->component<QPushButton>(QStringLiteral("bnExport"));
        tw.calculate();
        QVERIFY(tw.filledCells() > 0);
        QVERIFY(print->isEnabled());

        tw.edit("EditRPM")->setText(typed);
        tw.w.messages.clear();
        tw.calculate();
        QCOMPARE(tw.w.messages.texts(), QStringList{message});
        QCOMPARE(tw.filledCells(), 0);
        for (int k = 1; k <= 10; ++k)
            QVERIFY(tw.grid("grdCoefficients")->Cells(k, 1).isEmpty());
        QVERIFY(!print->isEnabled());
        QVERIFY(!output->isEnabled());
        QCOMPARE(tw.edit("EditRPM")->text(), limit);
        QCOMPARE(tw.w.text("EditRPM"), limit);
        QCOMPARE(tw.grid("grdInput")->Cells(1, 7), limit + " Hz");

        tw.w.messages.clear();
        tw.calculate();
        QVERIFY2(tw.w.messages.texts().isEmpty(), qPrintable(tw.w.messages.texts().join(" | ")));
        QVERIFY(tw.filledCells() > 0);
        QVERIFY(print->isEnabled());
    }

    // Entries the rating cannot read: no point is rated and none is marked
    // outside the envelope (its test would read the speed of the run before),
    // with no message box; the table stays empty.
    void unreadableEntriesLeaveTheTableEmpty()
    {
        TableWindow tw(4);
        tw.calculate();
        TColorStringGrid* g = tw.grid("grdTable");
        QCOMPARE(g->Cells(8, 0), QStringLiteral("- -"));
        tw.edit("EditLiquidTemp")->setText(QStringLiteral("x5"));
        tw.w.messages.clear();
        tw.calculate();
        QVERIFY2(tw.w.messages.texts().isEmpty(), qPrintable(tw.w.messages.texts().join(" | ")));
        for (int r = 0; r < 30; ++r)
            for (int c = 2; c <= 8; ++c)
                QVERIFY2(g->Cells(c, r).isEmpty(),
                         qPrintable(QStringLiteral("(%1,%2) = %3").arg(c).arg(r).arg(g->Cells(c, r))));
        QCOMPARE(tw.grid("grdTitle")->Cells(2, 0), QStringLiteral("-10"));
        QVERIFY(tw.grid("grdCoefficients")->Cells(1, 1).isEmpty());
    }

    // The points of a build run the model change for their figures only;
    // every rated cell of the middle block still equals a rating of its
    // point, and the rating form's range texts and chart end as a full
    // model change for the entries leaves them.
    void cellsEqualRatingsOfTheirPoints_data()
    {
        QTest::addColumn<int>("serialNo");
        for (int serialNo : {4, 91, 41, 51})
            QTest::newRow(qPrintable(IntToStr(serialNo))) << serialNo;
    }
    void cellsEqualRatingsOfTheirPoints()
    {
        QFETCH(int, serialNo);
        TableWindow tw(serialNo);
        tw.calculate();
        QVERIFY2(tw.w.messages.texts().isEmpty(), qPrintable(tw.w.messages.texts().join(" | ")));
        auto screen = [&] {
            QStringList out;
            for (const char* n : {"lblSST_Range", "lblSCT_Range", "lblRpm_Range", "ComboPower"})
                out << tw.w.text(n);
            for (QAbstractSeries* series : tw.w.c<QChartView>("Chart_Application")->chart()->series())
                if (auto* xy = qobject_cast<QXYSeries*>(series))
                    out << QString::number(xy->count());
            return out;
        };
        const QStringList afterBuild = screen();
        tw.w.f->ComboCompTypeChange(nullptr);
        QCOMPARE(afterBuild, screen());

        TColorStringGrid* g = tw.grid("grdTable");
        TColorStringGrid* title = tw.grid("grdTitle");
        const QString tc = g->Cells(0, 10);
        QList<std::pair<QString, QStringList>> cells;
        for (int c = 2; c <= 8; ++c)
            if (StrToFloat(g->Cells(c, 10))) {
                QStringList cell;
                for (int k = 0; k < 10; ++k)
                    cell << g->Cells(c, 10 + k);
                cells.append({title->Cells(c, 0), cell});
            }
        QVERIFY(!cells.isEmpty());
        tw.t->close();
        Form::settle();
        for (const auto& [te, cell] : cells) {
            tw.w.type("EditTE", te);
            tw.w.type("EditTC", tc);
            tw.w.messages.clear();
            tw.w.calculate();
            QStringList single;
            for (int k = 1; k <= 10; ++k)
                single << ratingState().TableCellResults[k];
            QCOMPARE(cell, single);
        }
    }

    // A TE edit that is not a number ends each row at the column before it.
    void nonNumberTEEndsTheRows()
    {
        TableWindow tw(4);
        tw.edit("edtTE_4")->clear();
        tw.calculate();
        TColorStringGrid* g = tw.grid("grdTable");
        for (int b = 0; b < 3; ++b)
            for (int c = 5; c <= 8; ++c)
                QVERIFY(g->Cells(c, 10 * b).isEmpty());
        QVERIFY(!g->Cells(3, 10).isEmpty());
    }

    // The polynomials are fitted to the series' rating points and reproduce
    // the table's capacity, power and current within a few per cent.
    void polynomialReproducesTheTable()
    {
        TableWindow tw(4);
        tw.calculate();
        const TablePolynomials& p = tw.t->polynomials();
        QVERIFY(p.Points >= 10);
        QVERIFY(p.Capacity && p.Power && p.Current && p.MassFlow);
        TColorStringGrid* coeffs = tw.grid("grdCoefficients");
        QCOMPARE(coeffs->Cells(0, 1), QStringLiteral("Qo(W)"));
        QCOMPARE(coeffs->Cells(1, 0), QStringLiteral("c1"));
        QCOMPARE(coeffs->Cells(1, 1), FormatFloat(QStringLiteral("0.0000000"), (*p.Capacity)[1]));
        QCOMPARE(coeffs->Cells(10, 2), FormatFloat(QStringLiteral("0.0000000"), (*p.Power)[10]));

        TColorStringGrid* g = tw.grid("grdTable");
        TColorStringGrid* title = tw.grid("grdTitle");
        int compared = 0;
        for (int b = 0; b < 3; ++b)
            for (int c = 2; c <= 8; ++c) {
                const auto q = StrToFloat(g->Cells(c, 10 * b));
                if (!q)
                    continue;
                const double te = *StrToFloat(title->Cells(c, 0));
                const double tc = *StrToFloat(g->Cells(0, 10 * b));
                const double power = *StrToFloat(g->Cells(c, 10 * b + 1));
                const double fitQ = Calc_Result(*p.Capacity, te, tc) / 1000;
                const double fitP = Calc_Result(*p.Power, te, tc) / 1000;
                QVERIFY2(
                    std::abs(fitQ - *q) <= 0.03 * *q + 0.2,
                    qPrintable(
                        QStringLiteral("Qo at (%1, %2): table %3, polynomial %4").arg(te).arg(tc).arg(*q).arg(fitQ)));
                QVERIFY2(
                    std::abs(fitP - power) <= 0.03 * power + 0.2,
                    qPrintable(
                        QStringLiteral("P at (%1, %2): table %3, polynomial %4").arg(te).arg(tc).arg(power).arg(fitP)));
                ++compared;
            }
        QVERIFY(compared >= 10);
    }
    // The window's captions come from the language file where it has them;
    // the coefficients' caption keeps the speed after its translated text.
    void captionsFromTheLanguageFile()
    {
        Form w(41);
        perftest::LanguageLines lines(QStringLiteral("English"),
                                      {"frmTable.Caption=Tabelle", "frmTable.lblCoeff.Caption=Koeffizienten :",
                                       "frmTable.bnCalculate.Caption=Rechnen", "frmTable.TabSheet1.Caption=Tafel",
                                       "frmTable.Label1.Caption=Verdampfung"});
        QPointer<TfrmTable> t = perftest::openTableWindow(w, false);
        QVERIFY(t);
        QCOMPARE(t->windowTitle(), "Tabelle(" + appState().Version + ")");
        QCOMPARE(t->component<QPushButton>(QStringLiteral("bnCalculate"))->text(), QStringLiteral("Rechnen"));
        QCOMPARE(t->component<QTabWidget>(QStringLiteral("pgeTable"))->tabText(1), QStringLiteral("Tafel"));
        QCOMPARE(t->component<QLabel>(QStringLiteral("Label1"))->text(), QStringLiteral("Verdampfung (Deg. C)"));
        const QString coeff = "Koeffizienten ( " + w.text("EditRPM") + " Hz ):";
        QCOMPARE(t->component<QLabel>(QStringLiteral("lblCoeff"))->text(), coeff);
        t->component<QPushButton>(QStringLiteral("bnCalculate"))->click();
        Form::settle();
        QCOMPARE(t->component<QLabel>(QStringLiteral("lblCoeff"))->text(), coeff);
        delete t.data();
    }

    // The exports through the templates the program directory ships: a
    // missing template is named and nothing is written; the three-row and
    // the full-range export put the grids into their cells of a copy, under
    // the template's own captions.
    void exportFillsACopyOfTheTemplate()
    {
        TableWindow tw(4);
        tw.calculate();
        QTemporaryDir out;
        const QString target = out.filePath(QStringLiteral("my table.xlsx"));
        appState().LangSuffix = QStringLiteral("_XX");
        tw.w.messages.clear();
        QVERIFY(!ExportPerformanceTable(tw.t, false, target));
        QVERIFY(tw.w.messages.last().contains(QStringLiteral("sourceTable_XX.xls")));
        QVERIFY(!QFile::exists(target));
        appState().LangSuffix = QStringLiteral("_eng");

        tw.w.messages.clear();
        QVERIFY2(ExportPerformanceTable(tw.t, false, target), qPrintable(tw.w.messages.texts().join(" | ")));
        QCOMPARE(tw.w.messages.texts(),
                 QStringList{"The workbook was saved as " + QDir::toNativeSeparators(target) + "."});
        const auto book = ExcelWorkbook::load(target);
        QVERIFY(book);
        TColorStringGrid* g = tw.grid("grdTable");
        QCOMPARE(book->cellText(0, 4, 2), "CORVANE " + tw.w.text("lbl_reporttitle"));  // the template's title
        // Figures are numbers (a reader of the file sees their values).
        const auto figure = [](const std::optional<ExcelWorkbook>& b, int row, int col, const QString& text) {
            const ExcelCell c = b->cell(0, row, col);
            return c.kind == ExcelCell::Kind::Number && StrToFloat(text) == c.number;
        };
        QVERIFY(figure(book, 20, 12, QStringLiteral("-10")));                   // TE of the first table column
        QVERIFY(figure(book, 21, 13, g->Cells(2, 0)));                          // its capacity at the first TC
        QVERIFY(figure(book, 55, 7, tw.grid("grdCoefficients")->Cells(1, 1)));  // capacity c1
        QCOMPARE(book->cellText(0, 8, 6), tw.grid("grdInput")->Cells(0, 0) + QStringLiteral(" :"));
        QCOMPARE(book->cellText(0, 15, 6), TableSpeedLinesFor(*tw.t, 0).first);
        QVERIFY(book->cellText(0, 2, 15).startsWith(QStringLiteral("Version ")));

        // The full-range template: one file for every language.
        const QString full = out.filePath(QStringLiteral("full range.xlsx"));
        appState().LangSuffix = QStringLiteral("_RUS");
        QVERIFY2(ExportPerformanceTable(tw.t, true, full), qPrintable(tw.w.messages.texts().join(" | ")));
        appState().LangSuffix = QStringLiteral("_eng");
        const auto fullBook = ExcelWorkbook::load(full);
        QVERIFY(fullBook);
        QVERIFY(figure(fullBook, 20, 5, tw.grid("grdTitle")->Cells(2, 0)));
        QVERIFY(figure(fullBook, 21, 5, g->Cells(2, 0)));
        QCOMPARE(fullBook->cellText(0, 124, 4), QStringLiteral("c1"));
        QVERIFY(figure(fullBook, 125, 4, tw.grid("grdCoefficients")->Cells(1, 1)));
        QCOMPARE(fullBook->cellText(0, 8, 15), tw.grid("grdInput")->Cells(1, 0));
    }

    // After the build the rating form holds the entries it had before (those
    // this window copied in), not the last point the build rated, with and
    // without the economizer.
    void buildLeavesTheRatingFormsEntries_data()
    {
        QTest::addColumn<int>("serialNo");
        QTest::addColumn<bool>("economizer");
        QTest::newRow("VD5") << 4 << false;
        QTest::newRow("VD5, economizer") << 4 << true;
        QTest::newRow("ZF-A") << 91 << false;
    }
    void buildLeavesTheRatingFormsEntries()
    {
        QFETCH(int, serialNo);
        QFETCH(bool, economizer);
        Form w(serialNo);
        if (economizer)
            w.c<QCheckBox>("chkIsEconomiser")->setChecked(true);  // the liquid entry "Auto"
        else
            w.type("EditLiquidTemp", "4");
        QPointer<TfrmTable> t = perftest::openTableWindow(w, false);
        QVERIFY(t);
        const char* names[] = {"ComboRefrigerant", "ComboCompType",  "ComboPower",    "EditTE",       "EditTC",
                               "EditPartLoad",     "EditLiquidTemp", "EditSuctionSH", "EditUsefulSH", "EditRPM",
                               "ComboTLiquid",     "ComboTGas",      "ComboEcoMode"};
        QStringList before;
        for (const char* n : names)
            before << w.text(n);
        t->component<QPushButton>(QStringLiteral("bnCalculate"))->click();
        Form::settle();
        QVERIFY(!t->component<TColorStringGrid>(QStringLiteral("grdTable"))->Cells(2, 10).isEmpty());
        QStringList after;
        for (const char* n : names)
            after << w.text(n);
        QCOMPARE(after, before);
        QCOMPARE(w.c<QCheckBox>("chkIsEconomiser")->isChecked(), economizer);
        delete t.data();
    }

    // The economizer screws rated from stored polynomials (GQ): the build
    // rates every point at the subcooling and superheats the economizer's
    // handler writes into the entries (the refrigerant's rating subcooling,
    // 10), whatever was typed. The window's entries (also when it is active
    // again), the print and the export state those, words and values, in
    // either unit system and language, and the rating form at the stated
    // entries rates a point as the table does.
    void economizerTableStatesItsConditions_data()
    {
        QTest::addColumn<int>("unitSystem");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("liquid");  // typed into the window ("" keeps its entry)
        QTest::addColumn<QString>("suction");
        QTest::addColumn<int>("gasItem");  // the gas list's entry picked in the window
        QTest::newRow("SI, defaults") << 0 << 0 << QString() << QString() << 0;
        QTest::newRow("SI, superheat 5 typed") << 0 << 0 << QString() << "5" << 0;
        QTest::newRow("SI, subcooling 2 typed") << 0 << 0 << "2" << QString() << 0;
        QTest::newRow("Imperial, defaults") << 1 << 0 << QString() << QString() << 0;
        QTest::newRow("SI, Russian") << 0 << 2 << QString() << QString() << 0;
        QTest::newRow("SI, gas temperature") << 0 << 0 << QString() << "-25" << 1;
        QTest::newRow("Imperial, gas temperature") << 1 << 0 << QString() << QString() << 1;
    }
    void economizerTableStatesItsConditions()
    {
        QFETCH(int, unitSystem);
        QFETCH(int, language);
        QFETCH(QString, liquid);
        QFETCH(QString, suction);
        QFETCH(int, gasItem);
        Form w(101, true, unitSystem, language);
        w.pick("ComboCompType", QStringLiteral("GQ-300"));
        QPointer<TfrmTable> t = perftest::openTableWindow(w, false);
        QVERIFY(t);
        auto typeInto = [&](const char* name, const QString& text) {
            QLineEdit* e = t->component<QLineEdit>(QString::fromLatin1(name));
            e->setFocus(Qt::MouseFocusReason);
            e->selectAll();
            QTest::keyClicks(e, text);
        };
        if (!liquid.isEmpty())
            typeInto("EditLiquidTemp", liquid);
        if (gasItem != 0) {
            auto* gas = t->component<QComboBox>(QStringLiteral("ComboTGas"));
            gas->setCurrentIndex(gasItem);
            emit gas->activated(gasItem);
        }
        if (!suction.isEmpty())
            typeInto("EditSuctionSH", suction);
        w.messages.clear();
        t->component<QPushButton>(QStringLiteral("bnCalculate"))->click();
        Form::settle();
        QCOMPARE(w.messages.texts(), QStringList());

        // The economizer's conditions: the numbers it writes, read in the
        // unit system's degrees.
        const QString sc = DMAllData().tbRef_Kind.FieldByName(QStringLiteral("SC")).AsString();
        const QString unit = unitSystem == 1 ? QStringLiteral(" deg. F)") : QStringLiteral(" deg. C)");
        // Caption and value of the liquid, suction gas and useful superheat rows.
        QStringList stated;
        stated << w.items("ComboTLiquid").first() + "(Only " + sc + unit << sc;
        stated << w.items("ComboTGas").first() + "(Only 10" + unit << QStringLiteral("10");
        stated << w.text("lbl_Usefulsuperheat") + "(Only 10" + unit << QStringLiteral("10");
        TColorStringGrid* input = t->component<TColorStringGrid>(QStringLiteral("grdInput"));
        QStringList summary;
        for (int r = 4; r <= 6; ++r)
            summary << input->Cells(0, r) << input->Cells(1, r);
        QCOMPARE(summary, stated);
        QCOMPARE(t->component<QComboBox>(QStringLiteral("ComboTLiquid"))->currentIndex(), 0);
        QCOMPARE(t->component<QLineEdit>(QStringLiteral("EditLiquidTemp"))->text(), sc);
        QCOMPARE(t->component<QComboBox>(QStringLiteral("ComboTGas"))->currentIndex(), 0);
        QCOMPARE(t->component<QLineEdit>(QStringLiteral("EditSuctionSH"))->text(), QStringLiteral("10"));

        ReportPage printed;
        const ReportPreviewer previous = setReportPreviewer([&printed](const ReportPage& page) { printed = page; });
        t->component<QPushButton>(QStringLiteral("bnPrint"))->click();
        setReportPreviewer(previous);
        // The window active again after the preview: its entries still.
        QCOMPARE(t->component<QLineEdit>(QStringLiteral("EditLiquidTemp"))->text(), sc);
        QCOMPARE(t->component<QLineEdit>(QStringLiteral("EditSuctionSH"))->text(), QStringLiteral("10"));
        QTemporaryDir out;
        const QString target = out.filePath(QStringLiteral("table.xlsx"));
        QVERIFY2(ExportPerformanceTable(t, false, target), qPrintable(w.messages.texts().join(" | ")));
        const auto book = ExcelWorkbook::load(target);
        QVERIFY(book);
        for (int r = 4; r <= 6; ++r) {
            const ReportItem* caption = printed.item(QStringLiteral("lbl_Input_%1").arg(r + 1));
            const ReportItem* value = printed.item(QStringLiteral("lbl_Input_%1").arg(r + 11));
            QVERIFY(caption && value);
            QCOMPARE(caption->text, stated[2 * (r - 4)] + " :");
            QCOMPARE(value->text, stated[2 * (r - 4) + 1]);
            QCOMPARE(book->cellText(0, r + 8, 6), stated[2 * (r - 4)] + " :");
            QCOMPARE(book->cellText(0, r + 8, 25), stated[2 * (r - 4) + 1]);
        }

        // The rating form at the stated entries and a point of the middle
        // block.
        TColorStringGrid* g = t->component<TColorStringGrid>(QStringLiteral("grdTable"));
        const QString te = t->component<TColorStringGrid>(QStringLiteral("grdTitle"))->Cells(5, 0);
        const QString tc = g->Cells(0, 10);
        QStringList cell;
        for (int k = 0; k < 10; ++k)
            cell << g->Cells(5, 10 + k);
        QVERIFY2(StrToFloat(cell.first()).has_value(), qPrintable(cell.first()));
        t->close();
        Form::settle();
        w.type("EditTE", te);
        w.type("EditTC", tc);
        w.type("EditLiquidTemp", sc);
        w.type("EditSuctionSH", QStringLiteral("10"));
        w.type("EditUsefulSH", QStringLiteral("10"));
        w.messages.clear();
        w.calculate();
        QCOMPARE(w.messages.texts(), QStringList());
        QStringList single;
        for (int k = 1; k <= 10; ++k)
            single << ratingState().TableCellResults[k];
        QCOMPARE(cell, single);
    }

    // The full-range mode: the envelope's box in steps of 5, at most ten
    // columns (those beyond the seventh kept in hidden grid columns), the
    // second export button shown.
    void fullRangeCoversTheEnvelope()
    {
        struct Restore {
            ~Restore() { appState().InformRec.FullRangeTableOption = 0; }
        } restore;
        TableWindow tw(4);
        appState().InformRec.FullRangeTableOption = 1;
        delete tw.t.data();
        tw.w.f->show();
        Form::settle();
        tw.w.calculate();
        tw.w.button("bnTable")->click();
        Form::settle();
        tw.t = frmTable();
        QVERIFY(tw.t);
        QVERIFY(!tw.t->component<QPushButton>(QStringLiteral("bnExport2"))->isHidden());
        tw.w.messages.clear();
        tw.calculate();
        const RatingState& s = ratingState();
        TColorStringGrid* title = tw.grid("grdTitle");
        TColorStringGrid* g = tw.grid("grdTable");
        QCOMPARE(title->Cells(2, 0), FloatToStr(s.RangeTEMin));
        QCOMPARE(g->Cells(0, 0), FloatToStr(s.RangeTCMin));
        int cols = 0;
        while (cols < 10 && !title->Cells(cols + 2, 0).isEmpty())
            ++cols;
        const int expected = qMin(10, int(std::trunc((s.RangeTEMax - s.RangeTEMin) / 5)) + 1);
        QCOMPARE(cols, expected);
        for (int c = 1; c < cols; ++c)
            QCOMPARE(*StrToFloat(title->Cells(c + 2, 0)) - *StrToFloat(title->Cells(c + 1, 0)), 5.0);
        QVERIFY(g->isColumnHidden(9));
        QCOMPARE(g->Cells(1, 98), QStringLiteral("pm(bar)"));
        QVERIFY2(tw.w.messages.texts().isEmpty(), qPrintable(tw.w.messages.texts().join(" | ")));
    }

    // Imperial units: the grid in deg F is tested against the envelope in
    // deg C (a cell at 41 deg F is the point at 5 deg C), so the points of
    // the envelope are rated.
    void imperialBuildMatchesTheEnvelope()
    {
        TableWindow tw(4, 1);
        tw.calculate();
        QVERIFY2(tw.w.messages.texts().isEmpty(), qPrintable(tw.w.messages.texts().join(" | ")));
        TColorStringGrid* g = tw.grid("grdTable");
        QCOMPARE(g->Cells(1, 0), QStringLiteral("Qo(kBTU)"));
        QCOMPARE(tw.grid("grdCoefficients")->Cells(0, 1), QStringLiteral("Qo(BTU/h)"));
        int rated = 0;
        for (int b = 0; b < 3; ++b)
            for (int c = 2; c <= 8; ++c)
                rated += StrToFloat(g->Cells(c, 10 * b)).has_value() ? 1 : 0;
        QVERIFY(rated >= 10);
    }
    // The rating form's envelope chart after a build (drawn once at its
    // end) shows what it showed when every point of the build redrew it:
    // the axes' ranges and tick counts, their titles, the envelope and the
    // point.
    void chartAfterABuild_data()
    {
        QTest::addColumn<int>("serialNo");
        QTest::addColumn<bool>("fullRange");
        QTest::addColumn<QString>("expected");
        QTest::newRow("4") << 4 << false
                           << QStringLiteral(
                                  "Deg.C -30..20/6 | Deg.C 20..70/6 | 17 points | -20,48.8 | 1 points | 5,40");
        QTest::newRow("4 full range")
            << 4 << true << QStringLiteral("Deg.C -30..20/6 | Deg.C 20..70/6 | 17 points | -20,48.8 | 1 points | 5,40");
        QTest::newRow("41") << 41 << false
                            << QStringLiteral(
                                   "Deg.C -30..20/6 | Deg.C 20..70/6 | 17 points | -20,46.1 | 1 points | 5,40");
        QTest::newRow("101") << 101 << false
                             << QStringLiteral(
                                    "Deg.C -60..0/4 | Deg.C 10..60/6 | 19 points | -45,55 | 1 points | -40,40");
        QTest::newRow("91 full range")
            << 91 << true << QStringLiteral("Deg.C -50..50/3 | Deg.C 20..70/6 | 21 points | -30,37 | 1 points | 5,40");
    }
    void chartAfterABuild()
    {
        QFETCH(int, serialNo);
        QFETCH(bool, fullRange);
        QFETCH(QString, expected);
        struct Restore {
            ~Restore() { appState().InformRec.FullRangeTableOption = 0; }
        } restore;
        appState().InformRec.FullRangeTableOption = fullRange ? 1 : 0;
        TableWindow tw(serialNo);
        tw.calculate();
        QVERIFY2(tw.w.messages.texts().isEmpty(), qPrintable(tw.w.messages.texts().join(" | ")));
        QChart* chart = tw.w.c<QChartView>("Chart_Application")->chart();
        QStringList shown = axesShown(chart);
        for (QAbstractSeries* series : chart->series()) {
            const QList<QPointF> points = qobject_cast<QXYSeries*>(series)->points();
            shown << IntToStr(points.size()) + QStringLiteral(" points");
            if (!points.isEmpty())
                shown << FloatToStr(points.last().x()) + QLatin1Char(',') + FloatToStr(points.last().y());
        }
        QCOMPARE(shown.join(QStringLiteral(" | ")), expected);
    }
    // A full-range build as the user sees it afterwards: the rating form's
    // chart (axes, titles, envelope, point) and entries, and the digest of
    // every cell of the window's grids. The build redraws the chart and
    // rewrites the entries for every point; what it leaves must not depend
    // on how much of that work each point repeats. A second build after the
    // window's refrigerant changed reads the other refrigerant's envelope.
    // (Expected figures from the build that redrew everything per point; the
    // input grid of 101 states the economizer's conditions.)
    void fullRangeBuildShows_data()
    {
        QTest::addColumn<int>("serialNo");
        QTest::addColumn<int>("unitSystem");
        QTest::addColumn<bool>("otherRefrigerant");
        QTest::addColumn<QString>("chart");
        QTest::addColumn<QString>("cells");
        QTest::newRow("91")
            << 91 << 0 << false
            << QStringLiteral(
                   "Deg.C -50..50/3 | Deg.C 20..70/6 | -30,37 -25,45.7 -20,54.4 -15,60 -10,60 -5,60 0,60 5,60 10,60 "
                   "15,60 15,30 10,25 5,25 0,25 -5,25 -10,25 -15,25 -20,25 -25,25 -30,25 -30,37 | 5,40")
            << QStringLiteral("259 543c8e354c128d77");
        QTest::newRow("101")
            << 101 << 0 << false
            << QStringLiteral(
                   "Deg.C -60..0/4 | Deg.C 10..60/6 | -45,55 -40,55 -35,55 -30,55 -25,55 -20,55 -15,55 -10,55 -5,55 "
                   "-5,20 -10,20 -15,20 -20,20 -25,20 -30,20 -35,20 -40,20 -45,20 -45,55 | -40,40")
            << QStringLiteral("266 03b97d9cf02d9d6f");
        QTest::newRow("4 imperial")
            << 4 << 1 << false
            << QStringLiteral(
                   "Deg.F -20..80/6 | Deg.F 50..150/3 | -4,119.84 5,134.96 14,140 23,140 32,140 41,140 50,140 59,140 "
                   "59,86 50,77 41,77 32,77 23,77 14,77 5,77 -4,77 -4,119.84 | 41,104")
            << QStringLiteral("238 ef4debdca7d8d113");
        QTest::newRow("4, then another refrigerant")
            << 4 << 0 << true
            << QStringLiteral(
                   "Deg.C -30..20/6 | Deg.C 20..70/6 | -20,46.1 -15,54.5 -10,60 -5,60 0,60 5,60 10,60 15,60 15,30 "
                   "10,25 5,25 0,25 -5,25 -10,25 -15,25 -20,25 -20,46.1 | 5,40")
            << QStringLiteral("259 fa9a71044be11c1f");
    }
    void fullRangeBuildShows()
    {
        QFETCH(int, serialNo);
        QFETCH(int, unitSystem);
        QFETCH(bool, otherRefrigerant);
        QFETCH(QString, chart);
        QFETCH(QString, cells);
        struct Restore {
            ~Restore() { appState().InformRec.FullRangeTableOption = 0; }
        } restore;
        appState().InformRec.FullRangeTableOption = 1;
        TableWindow tw(serialNo, unitSystem);
        const char* entries[] = {"EditTE", "EditTC", "EditRPM", "EditPartLoad", "EditLiquidTemp"};
        QStringList before;
        for (const char* n : entries)
            before << tw.w.text(n);
        tw.calculate();
        // The economizer's subcooling of GQ stays in the entry, as the
        // window states it.
        if (serialNo == 101)
            before[4] = DMAllData().tbRef_Kind.FieldByName(QStringLiteral("SC")).AsString();
        if (otherRefrigerant) {
            auto* refrigerant = tw.t->component<QComboBox>(QStringLiteral("ComboRefrigerant"));
            QVERIFY(refrigerant->count() > 1);
            refrigerant->setCurrentIndex(refrigerant->currentIndex() == 0 ? 1 : 0);
            tw.calculate();
            before.clear();
            for (const char* n : entries)
                before << tw.w.text(n);
            tw.calculate();
        }
        QVERIFY2(tw.w.messages.texts().isEmpty(), qPrintable(tw.w.messages.texts().join(" | ")));
        QStringList after;
        for (const char* n : entries)
            after << tw.w.text(n);
        QCOMPARE(after, before);

        QChart* c = tw.w.c<QChartView>("Chart_Application")->chart();
        QStringList shown = axesShown(c);
        for (QAbstractSeries* series : c->series()) {
            QStringList points;
            for (const QPointF& p : qobject_cast<QXYSeries*>(series)->points())
                points << FloatToStr(p.x()) + QLatin1Char(',') + FloatToStr(p.y());
            shown << points.join(QLatin1Char(' '));
        }
        QCOMPARE(shown.join(QStringLiteral(" | ")), chart);

        QCryptographicHash digest(QCryptographicHash::Sha1);
        int filled = 0;
        for (const char* name : {"grdTitle", "grdTable", "grdCoefficients", "grdInput"}) {
            TColorStringGrid* g = tw.grid(name);
            for (int r = 0; r < g->RowCount(); ++r)
                for (int col = 0; col < g->ColCount(); ++col) {
                    digest.addData(g->Cells(col, r).toUtf8());
                    digest.addData(QByteArrayView("\t"));
                    filled += g->Cells(col, r).isEmpty() ? 0 : 1;
                }
            digest.addData(QByteArrayView("\n"));
        }
        QCOMPARE(IntToStr(filled) + QLatin1Char(' ') + QString::fromLatin1(digest.result().toHex().left(16)), cells);
        for (const char* bar : {"ProgressBar_Table", "ProgressBar_Poly"}) {
            auto* b = tw.t->component<QProgressBar>(QString::fromLatin1(bar));
            QCOMPARE(b->value(), b->maximum());
        }
    }
    // Every series whose rating form offers the table builds one: points
    // rated, the coefficients fitted, no message box.
    void everyTableSeriesBuilds_data()
    {
        QTest::addColumn<int>("serialNo");
        for (int serialNo : {4, 41, 51, 91, 92, 21, 22, 101, 81})
            QTest::newRow(qPrintable(IntToStr(serialNo))) << serialNo;
    }
    void everyTableSeriesBuilds()
    {
        QFETCH(int, serialNo);
        Form w(serialNo);
        w.calculate();
        QVERIFY2(w.button("bnTable")->isEnabled(), "the rating form offers no table for this series");
        w.messages.clear();
        w.button("bnTable")->click();
        Form::settle();
        QPointer<TfrmTable> t = frmTable();
        QVERIFY(t);
        t->component<QPushButton>(QStringLiteral("bnCalculate"))->click();
        Form::settle();
        QVERIFY2(w.messages.texts().isEmpty(), qPrintable(w.messages.texts().join(" | ")));
        auto* g = t->component<TColorStringGrid>(QStringLiteral("grdTable"));
        int rated = 0;
        for (int b = 0; b < 3; ++b)
            for (int c = 2; c <= 8; ++c)
                rated += StrToFloat(g->Cells(c, 10 * b)).has_value() ? 1 : 0;
        QVERIFY2(rated > 0, qPrintable(QStringLiteral("no point rated")));
        QVERIFY2(t->polynomials().Capacity.has_value(),
                 qPrintable(QStringLiteral("%1 points").arg(t->polynomials().Points)));
        delete t.data();
    }
    // A supply typed into this window's entry (Calculate clicked, with or
    // without Return first) builds the table on that supply: Return adds
    // nothing to the list, the input grid, the print and the export show
    // the typed supply, the rating form's entry holds it, and a cell equals
    // a rating of the rating form at its point on that supply. A text the
    // rating cannot read is refused once and the table is built on the
    // first listed supply, which the entry then shows.
    void tableIsBuiltOnTheSupplyItsEntryShows_data()
    {
        QTest::addColumn<int>("serialNo");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("withReturn");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("VD5") << 4 << "575V-3-60Hz" << false << QString();
        QTest::newRow("VD5, Return") << 4 << "575V-3-60Hz" << true << QString();
        QTest::newRow("VD5-AV, Return") << 41 << "575V-3-60Hz" << true << QString();
        QTest::newRow("ZF-A") << 91 << "575V-3-60Hz" << false << QString();
        QTest::newRow("VD5, no voltage, Return")
            << 4 << "abc" << true
            << "The power supply \"abc\" gives no voltage from 1 to 32767 V (such as \"400V-3-50Hz\").";
        QTest::newRow("VD5-AV, three digits before Hz")
            << 41 << "575V-3-120Hz" << false
            << "The power supply \"575V-3-120Hz\" gives no frequency from 10 to 99 Hz (such as \"400V-3-50Hz\").";
        QTest::newRow("VD5, a frequency without figures")
            << 4 << "575V-3-20Hz" << false
            << "The power supply \"575V-3-20Hz\" gives 20 Hz: the figures of this series are for 50 Hz and 60 Hz "
               "only.";
    }
    void tableIsBuiltOnTheSupplyItsEntryShows()
    {
        QFETCH(int, serialNo);
        QFETCH(QString, typed);
        QFETCH(bool, withReturn);
        QFETCH(QString, refusal);
        TableWindow tw(serialNo);
        auto* supply = tw.t->component<QComboBox>(QStringLiteral("ComboPower"));
        const QStringList listed = tw.w.items("ComboPower");
        QCOMPARE(supply->count(), listed.size());
        QVERIFY(!listed.contains(typed));
        QLineEdit* entry = supply->lineEdit();
        entry->setFocus(Qt::MouseFocusReason);
        entry->selectAll();
        QTest::keyClicks(entry, typed);
        QTest::keyClick(entry, Qt::Key_Delete);  // the list's inline completion
        if (withReturn)
            QTest::keyClick(entry, Qt::Key_Return);
        Form::settle();
        QCOMPARE(supply->count(), listed.size());
        QCOMPARE(supply->currentText(), typed);

        tw.w.messages.clear();
        tw.calculate();
        const QString built = refusal.isEmpty() ? typed : listed.first();
        QCOMPARE(tw.w.messages.texts(), refusal.isEmpty() ? QStringList() : QStringList{refusal});
        QCOMPARE(tw.grid("grdInput")->Cells(1, 3), built);
        QCOMPARE(supply->currentText(), built);
        QCOMPARE(tw.w.text("ComboPower"), built);
        QCOMPARE(tw.w.items("ComboPower"), listed);

        ReportPage printed;
        const ReportPreviewer previous = setReportPreviewer([&printed](const ReportPage& page) { printed = page; });
        tw.t->component<QPushButton>(QStringLiteral("bnPrint"))->click();
        setReportPreviewer(previous);
        QVERIFY(printed.item(QStringLiteral("lbl_Input_14")));
        QCOMPARE(printed.item(QStringLiteral("lbl_Input_14"))->text, built);
        QTemporaryDir out;
        const QString target = out.filePath(QStringLiteral("table.xlsx"));
        QVERIFY2(ExportPerformanceTable(tw.t, false, target), qPrintable(tw.w.messages.texts().join(" | ")));
        const auto book = ExcelWorkbook::load(target);
        QVERIFY(book);
        QCOMPARE(book->cellText(0, 11, 25), built);

        // A cell of the middle block against a rating of its point.
        TColorStringGrid* g = tw.grid("grdTable");
        const QString te = tw.grid("grdTitle")->Cells(4, 0), tc = g->Cells(0, 10);
        QStringList cell;
        for (int k = 0; k < 10; ++k)
            cell << g->Cells(4, 10 + k);
        QVERIFY2(StrToFloat(cell.first()).has_value(), qPrintable(cell.first()));
        const QString speed = tw.edit("EditRPM")->isHidden() ? QString() : tw.edit("EditRPM")->text();
        // The rating form comes back with its own entries; the supply and
        // the speed of the table typed into it.
        tw.t->close();
        Form::settle();
        QLineEdit* ratingEntry = perftest::focusSupplyEntry(tw.w);
        QVERIFY(ratingEntry);
        perftest::typeKeys(ratingEntry, built);
        if (!speed.isEmpty())
            tw.w.type("EditRPM", speed);
        tw.w.type("EditTE", te);
        tw.w.type("EditTC", tc);
        tw.w.calculate();
        QCOMPARE(ratingState().SupplyVolt, supplyVoltOf(built).value_or(0));
        QStringList single;
        for (int k = 1; k <= 10; ++k)
            single << ratingState().TableCellResults[k];
        QCOMPARE(cell, single);
    }

    // On a series whose speed follows the supply, a typed supply refused
    // and set back to a listed one of another frequency brings that
    // supply's speed, as on the rating form: the refusal is the one
    // message, and the table is built on the supply set back.
    void supplySetBackBringsItsSpeed()
    {
        TableWindow tw(41);
        auto* supply = tw.t->component<QComboBox>(QStringLiteral("ComboPower"));
        supply->setCurrentIndex(supply->findText(QStringLiteral("460V-3-60Hz")));
        tw.edit("EditRPM")->setText(QStringLiteral("60"));
        tw.calculate();
        QCOMPARE(tw.w.messages.texts(), QStringList());
        QCOMPARE(tw.w.text("ComboPower"), QStringLiteral("460V-3-60Hz"));
        QVERIFY(tw.filledCells() > 0);

        QLineEdit* entry = supply->lineEdit();
        entry->setFocus(Qt::MouseFocusReason);
        entry->selectAll();
        QTest::keyClicks(entry, QStringLiteral("575V"));
        QTest::keyClick(entry, Qt::Key_Delete);  // the list's inline completion
        tw.calculate();
        QCOMPARE(
            tw.w.messages.texts(),
            QStringList{QStringLiteral("The power supply \"575V\" gives no frequency (such as \"400V-3-50Hz\").")});
        QCOMPARE(supply->currentText(), QStringLiteral("380V-3-50Hz"));
        QCOMPARE(tw.edit("EditRPM")->text(), QStringLiteral("50"));
        QCOMPARE(tw.w.text("EditRPM"), QStringLiteral("50"));
        QVERIFY(tw.filledCells() > 0);
        QCOMPARE(tw.grid("grdInput")->Cells(1, 3), QStringLiteral("380V-3-50Hz"));
    }

    // A model chosen in this window lists supplies of its own: a listed
    // supply it also lists stays, a typed one gives way to its first.
    void modelChosenHereTakesASupplyItLists_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("stays");
        QTest::newRow("listed") << "460V-3-60Hz" << true;
        QTest::newRow("typed") << "575V-3-60Hz" << false;
    }
    void modelChosenHereTakesASupplyItLists()
    {
        QFETCH(QString, shown);
        QFETCH(bool, stays);
        TableWindow tw(4);
        auto* model = tw.t->component<QComboBox>(QStringLiteral("ComboCompType"));
        auto* supply = tw.t->component<QComboBox>(QStringLiteral("ComboPower"));
        QVERIFY(model->count() >= 2);
        model->setCurrentIndex(model->currentIndex() == 0 ? 1 : 0);
        supply->setEditText(shown);
        tw.calculate();
        QCOMPARE(tw.w.text("ComboCompType"), model->currentText());
        const QString built = stays ? shown : tw.w.items("ComboPower").first();
        QCOMPARE(tw.w.text("ComboPower"), built);
        QCOMPARE(supply->currentText(), built);
        QCOMPARE(tw.grid("grdInput")->Cells(1, 3), built);
    }

    // The colour grid asks its owner for each cell's brush and font (row
    // before column) and draws the cell with them; fixed cells start from
    // the fixed colour.
    void colorGridDrawsWithTheOwnersBrush()
    {
        TColorStringGrid g;
        g.setColCount(3);
        g.setRowCount(2);
        g.setFixedCols(1);
        g.setDefaultColWidth(40);
        g.setCells(2, 1, QStringLiteral("x"));
        QCOMPARE(g.Cells(2, 1), QStringLiteral("x"));
        QCOMPARE(g.Cells(1, 1), QString());
        QList<QPair<int, int>> asked;
        QColor fixedSeen;
        g.OnGetCellColor = [&](QObject* sender, int row, int col, const TGridDrawState& st, QBrush& brush, QFont&) {
            QCOMPARE(sender, &g);
            asked << qMakePair(row, col);
            if (st.fixed)
                fixedSeen = brush.color();
            if (row == 1 && col == 2)
                brush = QBrush(Qt::red);
        };
        g.resize(200, 100);
        const QImage img = g.grab().toImage();
        QVERIFY(asked.contains(qMakePair(1, 2)));
        QCOMPARE(fixedSeen, colorFromBgr(12117219));
        const QRect cell = g.visualRect(g.model()->index(1, 2)).translated(g.viewport()->pos());
        QCOMPARE(img.pixelColor(cell.left() + 2, cell.top() + 2), QColor(Qt::red));
    }
};

QTEST_MAIN(TableForm)
#include "form_table.moc"
