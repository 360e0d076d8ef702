// The speed entry of the rating form on the demonstration data: on every
// series whose form shows a speed (or guide-vane opening) with a range, an
// entry beyond the range shown is refused by Calculate with the limit named,
// the entry set to the limit, no figures and nothing to print or export; the
// KJ family's envelope judgement leaves such an entry to Calculate instead of
// judging it by an envelope of a speed or opening the model does not run at.
#include "performanceform_fixture.h"

#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QXYSeries>

#include <utility>

using perftest::Form;

namespace {

QChart* chartOf(const Form& w)
{
    return w.c<QChartView>("Chart_Application")->chart();
}

int envelopePoints(const Form& w)
{
    return static_cast<int>(qobject_cast<QLineSeries*>(chartOf(w)->series().at(0))->count());
}

}  // namespace

class SpeedRange : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY2(!perftest::demoDir().isEmpty(), "no demonstration program directory"); }
    void cleanupTestCase() { resetDMAllData(); }

    // One row per series with a speed range and side of the range, and for
    // KJ-V and KJM their guide-vane opening; the range as the label shows it
    // for the series' default model and supply.
    void outsideTheShownRangeIsRefused_data()
    {
        QTest::addColumn<int>("serialNo");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("typed");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("message");
        const struct {
            int serialNo;
            const char* entry;  // the entry, its up-down and its range label
            const char* label;
            int lo, hi;
            const char* name;
            const char* unit;
        } series[] = {
            {41, "EditRPM", "( 20 ~ 50 Hz )", 20, 50, "Frequency", " Hz"},
            {51, "EditRPM", "( 20 ~ 50 Hz )", 20, 50, "Frequency", " Hz"},
            {105, "EditRPM", "( 20 ~ 80 Hz )", 20, 80, "Frequency", " Hz"},
            {122, "EditRPM", "( 20 ~ 80 Hz )", 20, 80, "Frequency", " Hz"},
            {341, "EditRPM", "( 30 ~ 50 Hz )", 30, 50, "Frequency", " Hz"},
            {351, "EditRPM", "( 130 ~ 225 Hz )", 130, 225, "Frequency", " Hz"},
            {31, "EditRPM", "10~100 %", 10, 100, "Igv. Position", " %"},
            {331, "EditRPM", "10~100 %", 10, 100, "Igv. Position", " %"},
            {341, "EditRPM2", "( 10 ~ 100 % )", 10, 100, "Igv. Position", " %"},
            {351, "EditRPM2", "( 20 ~ 100 % )", 20, 100, "Igv. Position", " %"},
        };
        for (const auto& s : series)
            for (const bool high : {true, false}) {
                const int typed = high ? s.hi + 5 : s.lo - 5;
                const int limit = high ? s.hi : s.lo;
                const QString name = QString::fromLatin1(s.name);
                const QString message = name + (high ? " is too high!\r\n" : " is too low!\r\n") + name +
                                        (high ? " high limit : " : " low limit : ") + IntToStr(limit) + s.unit;
                QTest::newRow(qPrintable(QStringLiteral("%1 %2 at %3").arg(s.serialNo).arg(s.entry).arg(typed)))
                    << s.serialNo << QString::fromLatin1(s.entry) << QString::fromLatin1(s.label) << typed << limit
                    << message;
            }
    }
    void outsideTheShownRangeIsRefused()
    {
        QFETCH(int, serialNo);
        QFETCH(QString, entry);
        QFETCH(QString, label);
        QFETCH(int, typed);
        QFETCH(int, limit);
        QFETCH(QString, message);
        const bool opening = entry == QLatin1String("EditRPM2");
        Form w(serialNo);
        QCOMPARE(w.text(opening ? "lblIGV_Range" : "lblRpm_Range"), label);
        auto* upDown = w.c<TUpDown>(opening ? "UpDownRPM2" : "UpDownRPM");
        // A rating at the form's own entries first: figures, Print and Output.
        w.calculate();
        QVERIFY2(StrToFloat(w.text("Edit_1")).has_value(), qPrintable(w.messages.texts().join(" | ")));
        QVERIFY(w.button("bnPrint")->isEnabled());
        const bool kj = isKJGroup(appState().Serial_Type);

        // The user types the entry and leaves the field: no verdict of an
        // envelope on it, Calculate open to say why it is refused.
        w.messages.clear();
        w.type(qPrintable(entry), IntToStr(typed));
        w.f->EditRPMExit(nullptr);
        Form::settle();
        QVERIFY(w.button("bnCalculate")->isEnabled());
        QCOMPARE(chartOf(w)->title(), w.text("lbl_Chart_Application_1"));
        if (kj)
            QCOMPARE(envelopePoints(w), 0);

        w.calculate();
        QCOMPARE(w.messages.texts(), QStringList{message});
        QCOMPARE(w.text(qPrintable(entry)), IntToStr(limit));
        QCOMPARE(upDown->Position(), limit);
        QVERIFY2(w.results().join(QString()).isEmpty(), qPrintable(w.results().join(";")));
        QVERIFY(!w.button("bnPrint")->isEnabled());
        QVERIFY(!w.button("bnExport")->isEnabled());
        // The KJ envelope is judged again at the limit.
        if (kj)
            QVERIFY(envelopePoints(w) > 0);

        // At the top of the range (where the form starts) the default point
        // rates as before.
        if (limit == upDown->Max()) {
            w.messages.clear();
            w.calculate();
            QVERIFY2(w.messages.texts().isEmpty(), qPrintable(w.messages.texts().join(" | ")));
            QVERIFY(StrToFloat(w.text("Edit_1")).has_value());
            QVERIFY(w.button("bnPrint")->isEnabled());
        }
        perftest::saveShot(w.f, QStringLiteral("speedrange_%1_%2_%3").arg(serialNo).arg(entry).arg(typed));
    }

    // The series with two entries that have a range (KJ-V and KJM: the speed
    // and the guide-vane opening), both typed outside it: one Calculate
    // refuses both, the speed first, each with its own message; both entries
    // stand at their limits, the figures are empty, and the chart shows the
    // envelope at the limits with its title, as a judgement of those entries
    // draws it.
    void bothEntriesOutsideTheirRangesAreRefusedAtOnce_data()
    {
        QTest::addColumn<int>("serialNo");
        QTest::addColumn<int>("speed");
        QTest::addColumn<int>("opening");
        QTest::addColumn<int>("speedLimit");
        QTest::addColumn<int>("openingLimit");
        QTest::addColumn<QStringList>("messages");
        const struct {
            int serialNo;
            int lo, hi;        // the speed (Hz)
            int igvLo, igvHi;  // the opening (%)
        } series[] = {{341, 30, 50, 10, 100}, {351, 130, 225, 20, 100}};
        const auto refusal = [](const char* name, bool high, int limit, const char* unit) {
            const QString n = QString::fromLatin1(name);
            return n + (high ? " is too high!\r\n" : " is too low!\r\n") + n +
                   (high ? " high limit : " : " low limit : ") + IntToStr(limit) + QString::fromLatin1(unit);
        };
        for (const auto& s : series)
            for (const auto& [speedHigh, openingHigh] :
                 {std::pair{true, true}, std::pair{false, false}, std::pair{true, false}, std::pair{false, true}}) {
                const int speedLimit = speedHigh ? s.hi : s.lo;
                const int openingLimit = openingHigh ? s.igvHi : s.igvLo;
                const int speed = speedHigh ? s.hi + 5 : s.lo - 5;
                const int opening = openingHigh ? s.igvHi + 5 : s.igvLo - 5;
                QTest::newRow(qPrintable(QStringLiteral("%1 at %2 Hz, %3 %").arg(s.serialNo).arg(speed).arg(opening)))
                    << s.serialNo << speed << opening << speedLimit << openingLimit
                    << QStringList{refusal("Frequency", speedHigh, speedLimit, " Hz"),
                                   refusal("Igv. Position", openingHigh, openingLimit, " %")};
            }
    }
    void bothEntriesOutsideTheirRangesAreRefusedAtOnce()
    {
        QFETCH(int, serialNo);
        QFETCH(int, speed);
        QFETCH(int, opening);
        QFETCH(int, speedLimit);
        QFETCH(int, openingLimit);
        QFETCH(QStringList, messages);
        Form w(serialNo);
        w.calculate();
        QVERIFY2(StrToFloat(w.text("Edit_1")).has_value(), qPrintable(w.messages.texts().join(" | ")));
        QVERIFY(w.button("bnPrint")->isEnabled());

        w.messages.clear();
        w.type("EditRPM2", IntToStr(opening));
        w.type("EditRPM", IntToStr(speed));
        w.f->EditRPMExit(nullptr);
        Form::settle();
        QVERIFY(w.button("bnCalculate")->isEnabled());

        w.calculate();
        QCOMPARE(w.messages.texts(), messages);
        QCOMPARE(w.text("EditRPM"), IntToStr(speedLimit));
        QCOMPARE(w.c<TUpDown>("UpDownRPM")->Position(), speedLimit);
        QCOMPARE(w.text("EditRPM2"), IntToStr(openingLimit));
        QCOMPARE(w.c<TUpDown>("UpDownRPM2")->Position(), openingLimit);
        QVERIFY2(w.results().join(QString()).isEmpty(), qPrintable(w.results().join(";")));
        QVERIFY(!w.button("bnPrint")->isEnabled());
        QVERIFY(!w.button("bnExport")->isEnabled());

        // The chart as the refusal leaves it: an envelope, a title, the
        // entered point; then the same drawing and verdict as a judgement
        // of the entries at their limits gives.
        QChart* chart = chartOf(w);
        const int envelope = envelopePoints(w);
        const QString title = chart->title();
        const bool calculateOpen = w.button("bnCalculate")->isEnabled();
        QVERIFY(envelope > 0);
        QVERIFY(!title.isEmpty());
        const auto* point = qobject_cast<QXYSeries*>(chart->series().at(1));
        QCOMPARE(point->count(), 1);
        QCOMPARE(point->at(0), QPointF(*StrToFloat(w.text("EditTE")), *StrToFloat(w.text("EditTC"))));
        w.messages.clear();
        w.f->EditRPMExit(nullptr);
        Form::settle();
        QVERIFY(w.messages.texts().isEmpty());
        QCOMPARE(envelopePoints(w), envelope);
        QCOMPARE(chart->title(), title);
        QCOMPARE(w.button("bnCalculate")->isEnabled(), calculateOpen);
        QCOMPARE(title, w.text(calculateOpen ? "lbl_Chart_Application_1" : "lbl_Chart_Application_2"));

        // Calculate, where the point lies inside that envelope, rates at the
        // limits without a message.
        if (calculateOpen) {
            w.calculate();
            QVERIFY2(w.messages.texts().isEmpty(), qPrintable(w.messages.texts().join(" | ")));
            QVERIFY(StrToFloat(w.text("Edit_1")).has_value());
            QVERIFY(w.button("bnPrint")->isEnabled());
        }
        perftest::saveShot(w.f, QStringLiteral("speedrange_both_%1_%2_%3").arg(serialNo).arg(speed).arg(opening));
    }
};

QTEST_MAIN(SpeedRange)
#include "form_speedrange.moc"
