// The coefficient batch window on the demonstration data: which runs a
// series offers, the exact line formats of the coefficient CSV and of the
// point tables, and what the files hold after a (shortened) run.
#include "performanceform_fixture.h"

#include "engine/calculation/calcperformance.h"
#include "engine/fitting/polyfit.h"
#include "engine/fitting/ratingfits.h"
#include "engine/point/ratinginputs.h"
#include "fixtures/filesizelimit.h"
#include "rating/allpolyoutput.h"

#include <QDir>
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
    void init()
    {
        setSystemLangIdProvider([] { return 0x0409; });
    }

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
        // Names with a comma, a quote or a leading formula character stay one
        // text field each.
        const QString odd = PolyCoeffCsvLine("440V-3-60Hz", "=HYPERLINK(\"x\",\"y\")", "R134a,b", q, p);
        QVERIFY2(odd.startsWith("60,VD5,Aireacondicionado,CORVANE,\"'=HYPERLINK(\"\"x\"\",\"\"y\"\")\",\"R134a,b\",,"
                                "1.000500E+03,"),
                 qPrintable(odd));
        QCOMPARE(odd.mid(odd.indexOf(",,")).count(QLatin1Char(',')), 2 + 20);
        const struct {
            const char* text;
            const char* field;
        } fields[] = {
            {"VD5-100", "VD5-100"},
            {"", ""},
            {"=1+2", "'=1+2"},
            {"+1", "'+1"},
            {"-1", "'-1"},
            {"@SUM(A1)", "'@SUM(A1)"},
            {"a,b", "\"a,b\""},
            {"say \"hi\"", "\"say \"\"hi\"\"\""},
            {"two\nlines", "\"two\nlines\""},
            {"=a,b", "\"'=a,b\""},
            {"R-22", "R-22"},
        };
        for (const auto& f : fields)
            QCOMPARE(CsvField(QString::fromUtf8(f.text)), QString::fromUtf8(f.field));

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
        // The run's first refrigerant and model (the form shows the user's
        // own choice again afterwards).
        const QString model = w.items("ComboCompType").value(0), refrigerant = w.items("ComboRefrigerant").value(0);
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

        // The rating of that refrigerant and model at 5/40 °C, 50 Hz, against the fitted
        // polynomial.
        w.pick("ComboRefrigerant", 0);
        w.pick("ComboCompType", 0);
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
        const QString refrigerant = w.items("ComboRefrigerant").value(0), model = w.items("ComboCompType").value(0);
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

    // The runs are silent: what the ratings report (points near or beyond a
    // limit) is kept and counted in one summary at the end; and the rating
    // form shows the user's own entries again afterwards, not the last
    // point of the run.
    void runsEndWithOneSummaryAndTheUsersEntries_data()
    {
        QTest::addColumn<int>("serialNo");
        QTest::addColumn<QString>("shortName");
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("file");
        QTest::newRow("coefficients") << 4 << "VD5" << 1 << "VD5-STD.csv";
        QTest::newRow("coefficients, economizer") << 4 << "VD5" << 2 << "VD5-ECO.csv";
        QTest::newRow("per frequency") << 41 << "VD5-AV" << 3 << "VD5-AV-";
        QTest::newRow("per frequency, economizer") << 41 << "VD5-AV" << 4 << "VD5-AV-";
        QTest::newRow("per supply") << 81 << "WYII-PLUS" << 5 << "WYII-PLUS-";
        QTest::newRow("per load step") << 31 << "KJ" << 7 << "KJ-";
    }
    void runsEndWithOneSummaryAndTheUsersEntries()
    {
        QFETCH(int, serialNo);
        QFETCH(QString, shortName);
        QFETCH(int, button);
        QFETCH(QString, file);
        Form w(serialNo);
        appState().SerialShortName = shortName;
        // The user's own point, rated.
        w.pick("ComboCompType", w.items("ComboCompType").size() - 1);
        w.messages.clear();
        w.calculate();
        const QStringList said = w.messages.texts();
        const QStringList results = w.results();
        QVERIFY(!results[1].isEmpty());
        const char* entries[] = {"ComboRefrigerant", "ComboCompType", "ComboPower",     "EditTE",       "EditTC",
                                 "EditPartLoad",     "EditRPM",       "EditLiquidTemp", "EditSuctionSH"};
        QStringList before;
        for (const char* name : entries)
            before << w.text(name);
        const bool eco = w.c<QCheckBox>("chkIsEconomiser")->isChecked();

        TfrmAllpolyoutput batch(w.f);
        batch.enableForSeries(serialNo);
        batch.maxRefrigerants = 1;
        batch.maxModels = 1;
        w.messages.clear();
        batch.button(button)->click();
        QCOMPARE(w.messages.count(), 1);
        QVERIFY2(w.messages.last().contains("/output/" + file), qPrintable(w.messages.last()));
        QVERIFY(batch.button(button)->isEnabled());

        QStringList after;
        for (const char* name : entries)
            after << w.text(name);
        QCOMPARE(after, before);
        QCOMPARE(w.c<QCheckBox>("chkIsEconomiser")->isChecked(), eco);
        // The next Calculate rates the user's point again: the same figures,
        // the same words.
        w.messages.clear();
        w.calculate();
        QCOMPARE(w.messages.texts(), said);
        QCOMPARE(w.results(), results);
    }

    // An output that cannot be written whole (a full disk) is told, naming
    // the file, and the file of an earlier run stays as it was; the point
    // tables likewise.
    void anEarlierOutputStaysWholeWhenTheDiskIsFull_data()
    {
        QTest::addColumn<int>("serialNo");
        QTest::addColumn<QString>("shortName");
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("file");
        QTest::newRow("coefficients") << 4 << "VD5" << 1 << "VD5-STD.csv";
        QTest::newRow("per frequency") << 41 << "VD5-AV" << 3 << "VD5-AV-%1-STD.txt";
    }
    void anEarlierOutputStaysWholeWhenTheDiskIsFull()
    {
        QFETCH(int, serialNo);
        QFETCH(QString, shortName);
        QFETCH(int, button);
        QFETCH(QString, file);
        Form w(serialNo);
        appState().SerialShortName = shortName;
        const QString path = "output/" + file.arg(w.items("ComboRefrigerant").value(0));
        {
            QFile earlier(path);
            QVERIFY(earlier.open(QIODevice::WriteOnly | QIODevice::Truncate));
            earlier.write("an earlier run\r\n");
        }
        TfrmAllpolyoutput batch(w.f);
        batch.enableForSeries(serialNo);
        batch.maxRefrigerants = 1;
        batch.maxModels = 1;
        w.messages.clear();
        {
            FileSizeLimit full(64);
            QVERIFY(full.active());
            batch.button(button)->click();
        }
        QCOMPARE(w.messages.count(), 1);
        QVERIFY2(w.messages.last().contains(QFileInfo(path).fileName() + "\" could not be written completely"),
                 qPrintable(w.messages.last()));
        QCOMPARE(fileLines(path), QStringList{"an earlier run"});
        QCOMPARE(QDir("output").entryList({QFileInfo(path).fileName() + "*"}, QDir::Files | QDir::Hidden),
                 QStringList{QFileInfo(path).fileName()});
        QVERIFY(batch.button(button)->isEnabled());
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
