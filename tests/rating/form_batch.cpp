// The coefficient batch window on the demonstration data: which runs a
// series offers, the exact line formats of the coefficient CSV and of the
// point tables, and what the files hold after a (shortened) run.
#include "performanceform_fixture.h"

#include "engine/calcperformance.h"
#include "engine/polyfit.h"
#include "engine/ratingfits.h"
#include "engine/ratinginputs.h"
#include "rating/allpolyoutput.h"

#include <QFile>
#include <QRegularExpression>

using perftest::Form;

namespace {

QStringList fileLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(f.readAll());
    QStringList lines = text.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

}  // namespace

class BatchOutput : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        TSafeTable first;
        QVERIFY2(!perftest::demoDir().isEmpty(), "the demonstration program directory was not built");
    }
    void cleanupTestCase() { resetDMAllData(); }
    void init() { setSystemLangIdProvider([] { return 0x0409; }); }

    void lineFormats()
    {
        std::array<double, 11> q{}, p{};
        for (int k = 1; k <= 10; ++k) {
            q[static_cast<size_t>(k)] = k * 1000.5;
            p[static_cast<size_t>(k)] = -k / 8.0;
        }
        const QString line = PolyCoeffCsvLine("440V-3-60Hz", "VD5-100", "R134a", q, p);
        QVERIFY2(line.startsWith("60,VD5,Aireacondicionado,CORVANE,VD5-100,R134a,,1.000500E+03,2.001000E+03,"),
                 qPrintable(line));
        QVERIFY2(line.endsWith(",-1.250000E+00,"), qPrintable(line));
        QCOMPARE(line.count(QLatin1Char(',')), 7 + 20);
        QCOMPARE(SupplyFrequencyText("380V-3-50Hz"), QStringLiteral("50"));

        QCOMPARE(PointTableLine(-10, 35, {123.45678, 20.1, 1500, 42}),
                 QStringLiteral("-10.00 35.00 123.4568 20.1000 1500.0000 42.0000"));
    }

    void buttonsPerSeries_data()
    {
        QTest::addColumn<int>("serialNo");
        QTest::addColumn<QString>("enabled");
        QTest::newRow("VD5") << 4 << "12";
        QTest::newRow("WYII-PLUS") << 81 << "1256";
        QTest::newRow("VD5-AV") << 41 << "34";
        QTest::newRow("KJ") << 31 << "7";
        QTest::newRow("ZF-A: none") << 91 << "";
    }
    void buttonsPerSeries()
    {
        QFETCH(int, serialNo);
        QFETCH(QString, enabled);
        TfrmAllpolyoutput w(nullptr);
        w.enableForSeries(serialNo);
        QString got;
        for (int i = 1; i <= 7; ++i)
            if (w.button(i)->isEnabled())
                got += QString::number(i);
        QCOMPARE(got, enabled);
    }

    // One refrigerant and model of the first screw series: a line per
    // supply, 20 coefficients, and the fitted capacity reproduces the
    // model's rating inside its envelope.
    void coefficientCsv()
    {
        Form w(4);
        appState().SerialShortName = "VD5";
        QFile::remove("output/VD5-STD.csv");
        TfrmAllpolyoutput batch(w.f);
        batch.enableForSeries(4);
        batch.maxRefrigerants = 1;
        batch.maxModels = 1;
        batch.Button1Click();
        QVERIFY(batch.button(1)->isEnabled());
        const QString model = w.text("ComboCompType"), refrigerant = w.text("ComboRefrigerant");
        const QStringList lines = fileLines("output/VD5-STD.csv");
        QCOMPARE(lines.size(), 2);
        const QRegularExpression number(QStringLiteral("^-?\\d\\.\\d{6}E[+-]\\d\\d$"));
        std::array<double, 11> capacity{};
        for (int i = 0; i < 2; ++i) {
            const QStringList f = lines[i].split(QLatin1Char(','));
            QCOMPARE(f.size(), 28);
            QVERIFY(f[27].isEmpty());  // the last coefficient's comma
            QCOMPARE(f[0], i == 0 ? QStringLiteral("50") : QStringLiteral("60"));
            QCOMPARE(f.mid(1, 6), QStringList({"VD5", "Aireacondicionado", "CORVANE", model, refrigerant, ""}));
            for (int k = 7; k < 27; ++k)
                QVERIFY2(number.match(f[k]).hasMatch(), qPrintable(f[k]));
            if (i == 0)
                for (int k = 1; k <= 10; ++k)
                    capacity[static_cast<size_t>(k)] = *StrToFloat(f[6 + k]);
        }
        QVERIFY(lines[0].endsWith(QLatin1Char(',')));

        // The rating at 5/40 °C, 50 Hz, against the fitted polynomial.
        w.c<QComboBox>("ComboPower")->setEditText("380V-3-50Hz");
        w.type("EditTE", "5");
        w.type("EditTC", "40");
        QVERIFY(ReadPerformanceInputs() && FitPolynomialsFixedSpeed() && CalcPerformance());
        const double rated = appState().PointCapacity;
        const double fitted = Calc_Result(capacity, 5, 40);
        QVERIFY2(std::fabs(fitted / rated - 1) < 0.01, qPrintable(FloatToStr(fitted) + " vs " + FloatToStr(rated)));
    }

    // Point tables of the variable-frequency series: a heading per
    // frequency, then one line per envelope point with TC - TE >= 5.
    void pointTablePerFrequency()
    {
        Form w(41);
        appState().SerialShortName = "VD5-AV";
        TfrmAllpolyoutput batch(w.f);
        batch.maxRefrigerants = 1;
        batch.maxModels = 1;
        batch.Button3Click();
        const QString refrigerant = w.text("ComboRefrigerant"), model = w.text("ComboCompType");
        const QStringList lines = fileLines("output/VD5-AV-" + refrigerant + "-STD.txt");
        QVERIFY(!lines.isEmpty());
        QCOMPARE(lines.first(), model + "-20Hz");
        const QRegularExpression point(QStringLiteral("^-?\\d+\\.\\d\\d -?\\d+\\.\\d\\d( -?\\d+\\.\\d{4}){4}$"));
        QStringList headings;
        int points = 0;
        for (const QString& l : lines) {
            if (l.startsWith(model + "-")) {
                headings << l;
                continue;
            }
            QVERIFY2(point.match(l).hasMatch(), qPrintable(l));
            const QStringList f = l.split(' ');
            QVERIFY(*StrToFloat(f[1]) - *StrToFloat(f[0]) >= 5);
            QVERIFY(*StrToFloat(f[2]) > 0);
            ++points;
        }
        QCOMPARE(headings.size(), 7);
        QCOMPARE(headings.last(), model + "-80Hz");
        QVERIFY(points > 7);
    }

    // Without the "output" directory: a message naming the file, nothing
    // written, the button usable again.
    void missingOutputDirectory()
    {
        Form w(4);
        appState().SerialShortName = "VD5";
        QVERIFY(QDir().rename("output", "output.away"));
        TfrmAllpolyoutput batch(w.f);
        batch.enableForSeries(4);
        w.messages.clear();
        batch.Button2Click();
        QDir().rename("output.away", "output");
        QCOMPARE(w.messages.count(), 1);
        QVERIFY2(w.messages.last().contains("VD5-ECO.csv"), qPrintable(w.messages.last()));
        QVERIFY(batch.button(2)->isEnabled());
    }
};

QTEST_MAIN(BatchOutput)
#include "form_batch.moc"
