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
};

QTEST_MAIN(SpeedRange)
#include "form_speedrange.moc"
