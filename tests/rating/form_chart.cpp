// The rating form's envelope chart on the demonstration data: the stored
// polygon and the operating point, the envelope of the guide-vane series
// worked out from the maximum pressure ratio, the verdict on the point and
// the series variants of that family.
#include "performanceform_fixture.h"

#include "engine/point/rangetest.h"
#include "rating/envelopejudge.h"

#include <QChart>
#include <QChartView>
#include <QImage>
#include <QLineSeries>
#include <QScatterSeries>
#include <QValueAxis>

#include <cmath>

using perftest::Form;

namespace {

QChart* chartOf(const Form& w)
{
    return w.c<QChartView>("Chart_Application")->chart();
}
QList<QPointF> envelopePoints(const Form& w)
{
    return qobject_cast<QLineSeries*>(chartOf(w)->series().at(0))->points();
}
QList<QPointF> pointPoints(const Form& w)
{
    return qobject_cast<QScatterSeries*>(chartOf(w)->series().at(1))->points();
}
QString axisTitle(const Form& w, Qt::Orientation o)
{
    return qobject_cast<QValueAxis*>(chartOf(w)->axes(o).first())->titleText();
}
// The points of a range table in its order, in °C or °F.
QList<QPointF> tablePoints(TSafeTable& t, bool imperial)
{
    QList<QPointF> out;
    t.First();
    for (int i = 0; i < t.RecordCount(); ++i) {
        double te = t.FieldByName("TE").AsFloat(), tc = t.FieldByName("TC").AsFloat();
        if (imperial) {
            te = te * 1.8 + 32;
            tc = tc * 1.8 + 32;
        }
        out << QPointF(te, tc);
        t.Next();
    }
    return out;
}
bool near(double a, double b, double tol = 1e-6)
{
    return std::abs(a - b) <= tol;
}
// The user leaves the TE field after typing a point.
void enterPoint(const Form& w, const QString& te, const QString& tc)
{
    w.type("EditTC", tc);
    w.type("EditTE", te);
    w.f->EditTEExit(nullptr);
}
bool outsideShown(const Form& w)
{
    const bool outside = chartOf(w)->title() == w.text("lbl_Chart_Application_2");
    const bool red = chartOf(w)->titleBrush().color() == QColor(Qt::red);
    const bool off = !w.button("bnCalculate")->isEnabled();
    if (outside != red || outside != off)
        qWarning("title, colour and Calculate disagree");
    return outside && red && off;
}
double dewTemperatureAtRatio(double ratio, double te)
{
    CalcSaturationByT(te);
    CalcSaturationByP(ratio * propertyResults().SatByT.ABSPRESS2);
    return propertyResults().SatByP.STC2;
}

}  // namespace

class ChartForm : public QObject {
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

    // ---- Point test ---------------------------------------------------------------------------

    void pointTest_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<bool>("outside");
        QTest::addColumn<bool>("onLine");
        // Grid TE 0, 1, 2; upper 30, 40, 40; lower 20, 20, 25.
        QTest::newRow("inside") << 0.5 << 25.0 << false << false;
        QTest::newRow("above the upper piece") << 0.5 << 36.0 << true << false;
        QTest::newRow("on the upper piece") << 0.5 << 35.0 << false << true;
        QTest::newRow("below the lower piece") << 1.5 << 22.0 << true << false;
        QTest::newRow("on the lower piece") << 1.5 << 22.5 << false << true;
        QTest::newRow("on a grid TE, inside") << 1.0 << 30.0 << false << false;
        QTest::newRow("first TE: left end line") << 0.0 << 25.0 << false << true;
        QTest::newRow("left of the grid") << -0.1 << 25.0 << true << false;
        QTest::newRow("last TE: right end line") << 2.0 << 30.0 << false << true;
        QTest::newRow("last TE above") << 2.0 << 40.5 << true << false;
        QTest::newRow("last TE below") << 2.0 << 24.5 << true << false;
        QTest::newRow("beyond the last TE") << 2.1 << 30.0 << true << false;
        QTest::newRow("on the line, then outside") << -0.5 << 20.0 << true << true;
    }
    void pointTest()
    {
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(bool, outside);
        QFETCH(bool, onLine);
        const QList<EnvelopeGridRow> grid{{0, 30, 20}, {1, 40, 20}, {2, 40, 25}};
        const EnvelopeVerdict v = JudgeEnvelopePoint(grid, 0, 1, x, y);
        QCOMPARE(v.Outside, outside);
        QCOMPARE(v.OnLine, onLine);
    }

    // A first row whose two limits are equal is a line of no height: every
    // point not found outside lies on it. Steps that do not add up exactly
    // in binary still find a point on a grid TE.
    void pointTestEdges()
    {
        const QList<EnvelopeGridRow> flat{{0, 20, 20}, {1, 40, 20}, {2, 40, 25}};
        const EnvelopeVerdict v = JudgeEnvelopePoint(flat, 0, 1, 1.5, 30);
        QVERIFY(!v.Outside && v.OnLine);

        QList<EnvelopeGridRow> fine;
        for (int i = 0; i <= 140; ++i)
            fine << EnvelopeGridRow{0.2 * i - 8, 50, 20};
        QVERIFY(!JudgeEnvelopePoint(fine, -8, 0.2, 20.0, 30).Outside);
        QVERIFY(JudgeEnvelopePoint(fine, -8, 0.2, 20.0, 30).OnLine);
        QVERIFY(!JudgeEnvelopePoint(fine, -8, 0.2, 12.2, 50).Outside);
        QVERIFY(JudgeEnvelopePoint(fine, -8, 0.2, 12.2, 50).OnLine);
        QVERIFY(JudgeEnvelopePoint(fine, -8, 0.2, 12.2, 50.001).Outside);
    }

    // ---- Stored envelope ----------------------------------------------------------------------

    // The chart draws the chosen table's polygon in its stored order, closed
    // on its first point, and the entered point; a new entry moves the point.
    void screwChartShowsTheStoredPolygonAndThePoint()
    {
        Form w(4);
        TSafeTable* table = performanceState().ActiveRangeTable;
        QVERIFY(table);
        QList<QPointF> expected = tablePoints(*table, false);
        QVERIFY(expected.size() >= 3);
        expected << expected.first();
        QCOMPARE(envelopePoints(w), expected);
        QCOMPARE(pointPoints(w), (QList<QPointF>{QPointF(5, 40)}));
        QCOMPARE(axisTitle(w, Qt::Horizontal), QStringLiteral("Deg.C"));

        w.type("EditTE", "-2.5");
        QCOMPARE(pointPoints(w), (QList<QPointF>{QPointF(-2.5, 40)}));
        // Half-typed entries leave the point where it was.
        w.type("EditTC", "-");
        QCOMPARE(pointPoints(w), (QList<QPointF>{QPointF(-2.5, 40)}));
        QCOMPARE(envelopePoints(w), expected);

        // The axes cover the envelope.
        auto* ax = qobject_cast<QValueAxis*>(chartOf(w)->axes(Qt::Horizontal).first());
        auto* ay = qobject_cast<QValueAxis*>(chartOf(w)->axes(Qt::Vertical).first());
        for (const QPointF& p : expected)
            QVERIFY(p.x() >= ax->min() && p.x() <= ax->max() && p.y() >= ay->min() && p.y() <= ay->max());
    }

    void imperialChartIsInFahrenheit()
    {
        Form w(4, true, 1);
        QList<QPointF> expected = tablePoints(*performanceState().ActiveRangeTable, true);
        expected << expected.first();
        const QList<QPointF> drawn = envelopePoints(w);
        QCOMPARE(drawn.size(), expected.size());
        for (int i = 0; i < drawn.size(); ++i)
            QVERIFY(near(drawn[i].x(), expected[i].x()) && near(drawn[i].y(), expected[i].y()));
        QCOMPARE(axisTitle(w, Qt::Vertical), QStringLiteral("Deg.F"));
        QCOMPARE(pointPoints(w).size(), 1);
        QCOMPARE(pointPoints(w).first().x(), StrToFloat(w.text("EditTE")).value());
    }

    // A screw series with an economizer draws the economizer's envelope.
    void economizerDrawsItsOwnEnvelope()
    {
        Form w(91);
        w.c<QCheckBox>("chkIsEconomiser")->setChecked(true);
        Form::settle();
        w.f->PlotApplication(nullptr);
        QCOMPARE(performanceState().ActiveRangeTable, &DMAllData().tbRef_Range_2);
        QList<QPointF> expected = tablePoints(DMAllData().tbRef_Range_2, false);
        expected << expected.first();
        QCOMPARE(envelopePoints(w), expected);
    }

    // ---- Guide-vane envelope ------------------------------------------------------------------

    // The fixed-speed guide-vane series: the upper limit is the dew
    // temperature at the maximum pressure ratio times the dew pressure at TE,
    // the lower one TE + 10, both within 20 .. 50 °C, drawn as one closed line.
    void kjEnvelopeFollowsThePressureRatio()
    {
        Form w(31);
        const RatingState& s = ratingState();
        QVERIFY(s.MaxPressureRatio > 1);
        const QList<QPointF> pts = envelopePoints(w);
        QCOMPARE(pts.size(), 2 * 141 + 1);
        QCOMPARE(pts.first(), pts.last());
        QCOMPARE(axisTitle(w, Qt::Horizontal), QStringLiteral("Te(deg.C)"));
        QCOMPARE(axisTitle(w, Qt::Vertical), QStringLiteral("Tc (deg.C)"));
        for (int i : {0, 70, 140}) {
            const double te = 0.2 * i - 8;
            QVERIFY(near(pts[i].x(), te, 1e-9));
            const double upper = std::clamp(dewTemperatureAtRatio(s.MaxPressureRatio, te), 20.0, 50.0);
            QVERIFY2(near(pts[i].y(), upper), qPrintable(QString::number(pts[i].y()) + " " + QString::number(upper)));
            const QPointF lower = pts[2 * 141 - 1 - i];
            QVERIFY(near(lower.x(), te, 1e-9));
            QVERIFY(near(lower.y(), std::clamp(te + 10, 20.0, 50.0)));
        }
        QCOMPARE(pointPoints(w), (QList<QPointF>{QPointF(6, 38)}));
        QVERIFY(!outsideShown(w));
        QCOMPARE(chartOf(w)->title(), w.text("lbl_Chart_Application_1"));
    }

    // A Calculate click changes the chart at most once, and only what it
    // shows differently: a click at the point shown changes nothing; a
    // click after the point was entered without its handler (nothing
    // redrawn yet) moves the point once and leaves the envelope, where the
    // rating redraws the chart (the stored-polynomial groups 10 and 13 redraw
    // it on their entries' changes only).
    void clickRedrawsTheChartAtMostOnce_data()
    {
        QTest::addColumn<int>("serialNo");
        QTest::addColumn<bool>("pointFollows");
        QTest::newRow("4") << 4 << true;
        QTest::newRow("101") << 101 << false;
        QTest::newRow("131") << 131 << false;
        QTest::newRow("31") << 31 << true;
        QTest::newRow("341") << 341 << true;
    }
    void clickRedrawsTheChartAtMostOnce()
    {
        QFETCH(int, serialNo);
        QFETCH(bool, pointFollows);
        Form w(serialNo);
        w.calculate();
        QVERIFY(!w.results()[1].isEmpty());
        QChart* chart = chartOf(w);
        auto* envelope = qobject_cast<QXYSeries*>(chart->series().at(0));
        auto* point = qobject_cast<QXYSeries*>(chart->series().at(1));
        int envelopeChanges = 0, pointChanges = 0, axisChanges = 0;
        for (QXYSeries* series : {envelope, point}) {
            int& n = series == envelope ? envelopeChanges : pointChanges;
            connect(series, &QXYSeries::pointsReplaced, this, [&n] { ++n; });
            connect(series, &QXYSeries::pointAdded, this, [&n] { ++n; });
            connect(series, &QXYSeries::pointsRemoved, this, [&n] { ++n; });
            connect(series, &QXYSeries::penChanged, this, [&n] { ++n; });
            connect(series, &QXYSeries::colorChanged, this, [&n] { ++n; });
        }
        for (QAbstractAxis* axis : chart->axes()) {
            auto* valueAxis = qobject_cast<QValueAxis*>(axis);
            connect(valueAxis, &QValueAxis::rangeChanged, this, [&axisChanges] { ++axisChanges; });
            connect(valueAxis, &QValueAxis::tickCountChanged, this, [&axisChanges] { ++axisChanges; });
            connect(valueAxis, &QAbstractAxis::titleTextChanged, this, [&axisChanges] { ++axisChanges; });
        }
        const QStringList results = w.results();
        w.calculate();
        QCOMPARE(w.results(), results);
        QCOMPARE(envelopeChanges, 0);
        QCOMPARE(pointChanges, 0);
        QCOMPARE(axisChanges, 0);

        const QPointF before = point->points().value(0);
        {
            const QSignalBlocker quiet(w.edit("EditTE"));
            w.edit("EditTE")->setText(FloatToStr(before.x() - 1));
        }
        w.calculate();
        QCOMPARE(envelopeChanges, 0);
        QCOMPARE(pointChanges, pointFollows ? 1 : 0);
        const QPointF after = pointFollows ? QPointF(before.x() - 1, before.y()) : before;
        QCOMPARE(point->points(), (QList<QPointF>{after}));
        QVERIFY(axisChanges <= 4);  // each axis's range and tick count once at most
    }

    // The verdict: outside disables Calculate and turns the title red until
    // a point inside is entered; a point on the left end line is inside and
    // marked as on the border.
    void kjVerdictOnThePoint()
    {
        Form w(31);
        const double upperAtMinus8 = envelopePoints(w).first().y();
        QVERIFY(upperAtMinus8 > 21);
        const QString between = FloatToStr((upperAtMinus8 + 20) / 2);

        enterPoint(w, "-8", between);
        QVERIFY(!outsideShown(w));
        QCOMPARE(ratingState().OnRangeBorder, 1);

        enterPoint(w, "-8.1", between);
        QVERIFY(outsideShown(w));

        enterPoint(w, "6", "38");
        QVERIFY(!outsideShown(w));
        QCOMPARE(ratingState().OnRangeBorder, 0);

        enterPoint(w, "20.1", "38");
        QVERIFY(outsideShown(w));
        enterPoint(w, "20", "35");
        QVERIFY(!outsideShown(w));

        enterPoint(w, "6", "15");  // below the lower limit
        QVERIFY(outsideShown(w));
        // Calculate stays off while the point is outside.
        w.calculate();
        QVERIFY(w.results().join("").isEmpty());
        enterPoint(w, "6", "38");
        QVERIFY(w.button("bnCalculate")->isEnabled());
        w.calculate();
        QVERIFY2(StrToFloat(w.text("Edit_1")).has_value(), qPrintable(w.messages.texts().join(" | ")));
    }

    // The heat-pump series: the lower limit lies 25 K under the upper one,
    // both within 20 .. 60 °C; Imperial units convert the whole drawing.
    void kjHeatPumpEnvelope()
    {
        Form w(331, true, 1);
        const QList<QPointF> pts = envelopePoints(w);
        QCOMPARE(pts.size(), 2 * 141 + 1);
        QCOMPARE(axisTitle(w, Qt::Horizontal), QStringLiteral("Te(deg.F)"));
        for (int i = 0; i <= 140; ++i) {
            const QPointF up = pts[i];
            const QPointF lo = pts[2 * 141 - 1 - i];
            QVERIFY(near(up.x(), (0.2 * i - 8) * 1.8 + 32, 1e-9));
            // The lower limit is taken from the upper one before clamping.
            const double raw = dewTemperatureAtRatio(ratingState().MaxPressureRatio, 0.2 * i - 8);
            QVERIFY(near((up.y() - 32) / 1.8, std::clamp(raw, 20.0, 60.0), 1e-6));
            QVERIFY(near((lo.y() - 32) / 1.8, std::clamp(raw - 25, 20.0, 60.0), 1e-6));
        }
        // 20 °C = 68 °F is the last grid TE; beyond it the point is outside.
        enterPoint(w, "68", FloatToStr((pts[140].y() + pts[141].y()) / 2));
        QVERIFY(!outsideShown(w));
        enterPoint(w, "68.2", FloatToStr((pts[140].y() + pts[141].y()) / 2));
        QVERIFY(outsideShown(w));
    }

    // Variable-speed guide-vane series: the full-speed entry "100" is 50 Hz,
    // the grid runs from -8 to 20 °C; the KJM series from 2 °C.
    void kjVariableSpeedEnvelope()
    {
        {
            Form w(341);
            w.type("EditRPM", "100");
            w.f->EditTEExit(nullptr);
            QCOMPARE(w.text("EditRPM"), QStringLiteral("50"));
            const QList<QPointF> pts = envelopePoints(w);
            QVERIFY(pts.size() >= 3 && pts.size() <= 2 * 51 + 1);
            QCOMPARE(pts.first(), pts.last());
            QVERIFY(near(pts.first().x(), -8) || pts.first().x() > -8);
            QVERIFY(ratingState().MaxPressureRatio > 1);
            QVERIFY(!outsideShown(w));
            enterPoint(w, "20.5", "38");
            QVERIFY(outsideShown(w));
            // A load of 0 lies below the opening's range (10 %): no envelope
            // judges it, and Calculate, left open, refuses it.
            enterPoint(w, "6", "38");
            QVERIFY(!outsideShown(w));
            w.type("EditRPM2", "0");
            w.f->EditTEExit(nullptr);
            QVERIFY(!outsideShown(w));
            QVERIFY(envelopePoints(w).isEmpty());
            // Where the range admits it, the general form of the curve has
            // no ratio at a load of 0: no envelope, so no point is inside one.
            w.c<TUpDown>("UpDownRPM2")->setMin(0);
            w.f->EditTEExit(nullptr);
            QVERIFY(outsideShown(w));
            QVERIFY(envelopePoints(w).isEmpty());
        }
        {
            Form w(351);
            const QList<QPointF> pts = envelopePoints(w);
            QVERIFY(pts.size() >= 3);
            double lo = 1e9, hi = -1e9;
            for (const QPointF& p : pts) {
                lo = std::min(lo, p.x());
                hi = std::max(hi, p.x());
                QVERIFY(p.y() >= 21 - 1e-9 && p.y() <= 58 + 1e-9);
            }
            QVERIFY(lo >= 2 - 1e-9 && hi <= 22 + 1e-9);
            enterPoint(w, "1.5", "35");
            QVERIFY(outsideShown(w));
            enterPoint(w, "6", "38");
            QVERIFY(!outsideShown(w));
        }
    }

    // ---- Series variants ----------------------------------------------------------------------

    void heatPumpBoxSwitchesTheSeries()
    {
        Form w(31);
        w.c<QCheckBox>("chkIsHeatPump")->click();
        Form::settle();
        QCOMPARE(appState().SerialNo, 331);
        QCOMPARE(appState().Serial_Type, 33);
        QCOMPARE(appState().VD5V_Type, 20);
        QCOMPARE(w.c<TUpDown>("UpDownRPM")->Min(), 0);
        QCOMPARE(w.items("ComboRefrigerant"), (QStringList{"R134a", "R513A"}));
        QVERIFY(!w.button("bnTable")->isEnabled());
    }

    // A variant the program's tables do not hold says so and keeps the series.
    void variantComboKeepsASeriesItCannotFind()
    {
        Form w(31);
        QCOMPARE(w.combo("ComboKJ_option")->count(), 5);
        w.messages.clear();
        w.pick("ComboKJ_option", 2);  // no series 32 in the demonstration data
        QCOMPARE(appState().SerialNo, 31);
        QCOMPARE(w.messages.count(), 1);
        w.pick("ComboKJ_option", 3);
        QCOMPARE(appState().SerialNo, 331);
        QCOMPARE(w.combo("ComboKJ_option")->currentIndex(), 3);
        QCOMPARE(w.text("lblRpm_Range"), QStringLiteral("( 10 ~ 100 % )"));
    }

    // ---- Screenshot ----------------------------------------------------------------------------

    void screenshots()
    {
        {
            Form w(4);
            perftest::saveShot(w.f, QStringLiteral("rchart_form_screw"));
        }
        {
            Form w(31);
            enterPoint(w, "15", "53");
            QVERIFY(outsideShown(w));
            Form::settle();  // the chart lays its new title out
            perftest::saveShot(w.f, QStringLiteral("rchart_form_kj_outside"));
            enterPoint(w, "6", "38");
            Form::settle();
            perftest::saveShot(w.c<QChartView>("Chart_Application"), QStringLiteral("rchart_chart_kj"));
        }
    }
};

QTEST_MAIN(ChartForm)
#include "form_chart.moc"
