// The rating form's developer batch runs on the demonstration data: the
// envelope grid of the current model, the test points of
// output/multiinput.txt (with the Vi change), and the exact line formats.
#include "performanceform_fixture.h"

#include "fixtures/filesizelimit.h"
#include "fixtures/peakmemory.h"
#include "rating/batchruns.h"

#include <QComboBox>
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
    QStringList lines = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void writeFile(const QString& path, const QString& text)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
}

}  // namespace

class BatchRuns : public QObject {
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

    void texts()
    {
        const auto line = ParseMultiInputLine("40 5\t10 5 2.6 500 100 0 VD5 -\t100", 8);
        QVERIFY(line.has_value());
        QCOMPARE(line->numbers, std::vector<double>({40, 5, 10, 5, 2.6, 500, 100, 0}));
        QCOMPARE(line->model, QStringLiteral("VD5-100"));
        QVERIFY(!ParseMultiInputLine("40 5 x 5 2.6 500 100 0 VD5-100", 8));
        QVERIFY(!ParseMultiInputLine("40 5 10 5 2.6 500 100 0", 8));

        QCOMPARE(BatchViText(2.6), QStringLiteral("2.6"));
        QCOMPARE(BatchViText(3), QStringLiteral("3.0"));
        QCOMPARE(BatchViText(0), QStringLiteral("0"));

        QCOMPARE(PartLoadLine(-10, 35, {100.5, 20.25, 1500, 42}),
                 QStringLiteral("-10.00 35.00 100.5000 20.2500 1500.0000 42.0000"));
        QCOMPARE(PartLoadLine(0, 20, {100.5, std::nullopt, 1500, 42}),
                 QStringLiteral("0.00 20.00 100.5000 -1.0000 -1.0000 -1.0000"));

        MultiOutputFields f;
        f.model = "VD5-100";
        f.tc = 40;
        f.te = 5;
        f.superheat = 10;
        f.liquid = 5;
        f.vi = 2.6;
        f.testCapacity = 500;
        f.testPower = 100;
        f.capacity = 510;
        f.power = 98;
        f.massFlowLP = 12345.67;
        f.massFlowHP = 12345.67;
        f.current = 180.04;
        QCOMPARE(MultiOutputLine(f), QStringLiteral("VD5-100 40.00 5.00 10.00 5.00 2.6 500.0 100.0 510.0 98.0 "
                                                    "12345.7 12345.7 180.0 2.0 -2.0"));
        f.speed = 50;
        QVERIFY(MultiOutputLine(f).startsWith("VD5-100 50.00 40.00 "));
        QVERIFY(MultiOutputLine(f).endsWith("2.0 -2.0 "));
        QVERIFY(MultiOutputHeader(false).startsWith(QString::fromUtf8("機型 冷凝溫度 ")));
        QVERIFY(MultiOutputHeader(false).endsWith(QString::fromUtf8("功耗差異")));
        QCOMPARE(MultiOutputHeader(true).count(' '), 16);
    }

    // File names of the batch outputs are made of safe characters only: a
    // supply text such as "../../x/" cannot put a file outside "output/".
    void outputFileNamesStayInTheOutputDirectory_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("part");
        QTest::newRow("as it is") << "380V-3-50Hz"
                                  << "380V-3-50Hz";
        QTest::newRow("parent directories") << "../../x/"
                                            << ".._.._x_";
        QTest::newRow("absolute, backslashes, drive") << "C:\\tmp\\/etc/x"
                                                      << "C__tmp__etc_x";
        QTest::newRow("wildcards and controls") << "a*?\"<>|\t\nb"
                                                << "a________b";
        QTest::newRow("letters of other scripts")
            << QString::fromUtf8("冷媒 R134a (x)") << QString::fromUtf8("冷媒 R134a (x)");
        QTest::newRow("long") << QString(300, 'a') << QString(80, 'a');
    }
    void outputFileNamesStayInTheOutputDirectory()
    {
        QFETCH(QString, text);
        QFETCH(QString, part);
        QCOMPARE(BatchFileNamePart(text), part);
    }
    void envelopeGridOfAHostileSupplyTextIsWrittenInsideOutput()
    {
        Form w(4);
        w.calculate();
        auto* supply = w.c<QComboBox>("ComboPower");
        const QString model = w.text("ComboCompType"), refrigerant = w.text("ComboRefrigerant");
        QDir().mkpath("x");  // would receive "x/-<model>..." if the text were a path
        supply->setEditText("../../x/");
        w.messages.clear();
        w.f->Button2Click();
        supply->setCurrentIndex(0);
        const QString path =
            "output/.._.._x_-" + model + "-" + refrigerant + "-" + w.text("EditPartLoad") + "pLoading-STD.txt";
        QCOMPARE(w.messages.count(), 1);
        QVERIFY2(w.messages.last().contains(QDir::current().absoluteFilePath(path)), qPrintable(w.messages.last()));
        QVERIFY(QFile::exists(path));
        QVERIFY(QFile::remove(path));
        QVERIFY(QDir("x").isEmpty());
        QVERIFY(QDir().rmdir("x"));
        QVERIFY(QDir("../x").isEmpty() || !QDir("../x").exists());
    }

    // The current model over its envelope: one line per point inside it
    // with TC - TE >= 5; the figures are those of the rating at that point.
    void envelopeGrid()
    {
        Form w(4);
        w.calculate();
        const QString path = "output/" + w.text("ComboPower") + "-" + w.text("ComboCompType") + "-" +
                             w.text("ComboRefrigerant") + "-" + w.text("EditPartLoad") + "pLoading-STD.txt";
        QFile::remove(path);
        w.messages.clear();
        w.f->Button2Click();
        QCOMPARE(ratingState().SilentMode, 0);
        // Silent while it runs, one summary at the end.
        QCOMPARE(w.messages.count(), 1);
        QVERIFY2(w.messages.last().contains("points written to " + QDir::current().absoluteFilePath(path)),
                 qPrintable(w.messages.last()));
        const QStringList lines = fileLines(path);
        QVERIFY2(lines.size() > 10, qPrintable(path));
        const QRegularExpression format(QStringLiteral("^-?\\d+\\.\\d\\d -?\\d+\\.\\d\\d( -?\\d+\\.\\d{4}){4}$"));
        QString at540;
        for (const QString& l : lines) {
            QVERIFY2(format.match(l).hasMatch(), qPrintable(l));
            const QStringList f = l.split(' ');
            const double te = *StrToFloat(f[0]), tc = *StrToFloat(f[1]);
            QVERIFY(tc - te >= 5);
            QVERIFY2(*StrToFloat(f[2]) > 0, qPrintable(l));  // rated, not refused
            if (te == 5 && tc == 40)
                at540 = l;
        }
        QVERIFY(!at540.isEmpty());
        w.type("EditTE", "5");
        w.type("EditTC", "40");
        w.calculate();
        QCOMPARE(at540.split(' ')[2], FormatFloat("0.0000", *StrToFloat(w.text("Edit_1"))));
    }

    // A point the limit checks refuse is no message box in the silent run:
    // the summary at the end lists its refusal, once for each point.
    void envelopeGridListsTheRefusalsOfTheChecks()
    {
        Form w(4);
        w.type("EditSuctionSH", "45");
        w.type("EditUsefulSH", "45");
        w.messages.clear();
        w.f->Button2Click();
        QCOMPARE(ratingState().SilentMode, 0);
        QCOMPARE(w.messages.count(), 1);
        const QString summary = w.messages.last();
        const QRegularExpression refused(QStringLiteral("\n(\\d+) x Suction gas superheat is too high! "));
        const QRegularExpressionMatch m = refused.match(summary);
        QVERIFY2(m.hasMatch(), qPrintable(summary));
        QVERIFY2(m.captured(1).toInt() > 10, qPrintable(summary));
    }

    // Test points: a good line is rated and compared with its test values;
    // a line with a field that is no number and one of an unknown model are
    // reported; the Vi of the point is applied through the Vi window.
    void testPoints()
    {
        Form w(91);
        appState().SuperComp = 0.1;
        appState().LessComp = 0.1;
        const QString model = w.items("ComboCompType").value(1);
        writeFile("output/multiinput.txt", "40 5 10 5 3.5 500 100 0 " + model + "\r\n" + "40 5 ten 5 3.5 500 100 0 " +
                                               model + "\r\n" + "40 5 10 5 0 500 100 0 NoSuchModel\r\n" +
                                               "0 0 0 0 0 0 0 0 x\r\n");
        w.messages.clear();
        w.f->Button3Click();
        const QStringList lines = fileLines("output/multioutput.txt");
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0], MultiOutputHeader(false));
        const QStringList f = lines[1].split(' ');
        QCOMPARE(f.size(), 15);
        QCOMPARE(f.mid(0, 5), QStringList({model, "40.00", "5.00", "10.00", "5.00"}));
        QCOMPARE(f.mid(6, 2), QStringList({"500.0", "100.0"}));
        QCOMPARE(w.text("ComboCompType"), model);
        // The form shows the point as rated (at Vi 3.5 unless that is the
        // recommended Vi).
        QCOMPARE(f[5], FormatFloat("0.0", *StrToFloat(w.text("Edit_20"))));
        QCOMPARE(f[5], QStringLiteral("3.5"));
        const double capacity = *StrToFloat(w.text("Edit_1"));
        QCOMPARE(f[8], FormatFloat("##0.0", capacity));
        QCOMPARE(f[13], FormatFloat("#0.0", (capacity / 500 - 1) * 100));
        QCOMPARE(w.messages.count(), 1);  // the summary of the lines not rated
        QVERIFY(w.messages.last().contains("line 2") && w.messages.last().contains("NoSuchModel"));
        QCOMPARE(ratingState().SilentMode, 0);
    }

    // A test point's superheat is a superheat whatever the gas list shows:
    // with the list on the temperature the point is rated at the gas
    // temperature it gives at its SST, so the line's figures stay.
    void testPointsWithTheGasListOnTheTemperature()
    {
        Form w(91);
        appState().SuperComp = 0.1;
        appState().LessComp = 0.1;
        const QString model = w.items("ComboCompType").value(1);
        writeFile("output/multiinput.txt", "40 5 10 5 3.5 500 100 0 " + model + "\r\n");
        w.messages.clear();
        w.f->Button3Click();
        const QStringList said = w.messages.texts();  // where the points went
        const QStringList asSuperheat = fileLines("output/multioutput.txt");
        QCOMPARE(asSuperheat.size(), 2);
        w.pick("ComboTGas", 1);
        w.messages.clear();
        w.f->Button3Click();
        QCOMPARE(w.messages.texts(), said);
        QCOMPARE(fileLines("output/multioutput.txt"), asSuperheat);
        QCOMPARE(w.text("EditSuctionSH"), QStringLiteral("15"));
    }

    // An input beyond the bounds of a list of test points (a file longer
    // than kMaxMultiInputBytes, whatever it holds, or a line longer than
    // kMaxMultiInputLineBytes) is refused at once with one message naming
    // the file and the bound: nothing of it is rated, the output of an
    // earlier run stays, and the memory is not filled with it (a file of
    // 1 GB was read whole and took 4 GB). One at the bounds is rated.
    void inputBeyondItsBounds_data()
    {
        QTest::addColumn<QByteArray>("text");  // the file's text ("%model": a model of the series) ...
        QTest::addColumn<qint64>("size");      // ... made this long after it
        QTest::addColumn<bool>("blankLines");  // by blank lines as long as a line may be, else by zeros (sparse)
        QTest::addColumn<QString>("why");      // the reason in the message; empty: the file is rated
        const QString tooLong = QStringLiteral("the file is longer than %1 bytes").arg(kMaxMultiInputBytes);
        const QByteArray point = "40 5 10 5 3.5 500 100 0 %model\r\n";
        QTest::newRow("1 GB of zeros") << QByteArray() << (qint64(1) << 30) << false << tooLong;
        QTest::newRow("one byte over the bound") << point << kMaxMultiInputBytes + 1 << true << tooLong;
        QTest::newRow("a line over the line bound")
            << point + QByteArray(kMaxMultiInputLineBytes + 1, '7') + "\r\n" + point << qint64(0) << false
            << QStringLiteral("line 2 is longer than %1 bytes").arg(kMaxMultiInputLineBytes);
        QTest::newRow("a last line over the line bound, no line end")
            << point + "\n" + QByteArray(kMaxMultiInputLineBytes + 1, ' ') << qint64(0) << false
            << QStringLiteral("line 3 is longer than %1 bytes").arg(kMaxMultiInputLineBytes);
        QTest::newRow("at the bounds") << point << kMaxMultiInputBytes << true << QString();
    }
    void inputBeyondItsBounds()
    {
        QFETCH(QByteArray, text);
        QFETCH(qint64, size);
        QFETCH(bool, blankLines);
        QFETCH(QString, why);
        Form w(91);
        const QString input = QStringLiteral("output/multiinput.txt");
        {
            QFile f(input);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            text.replace("%model", w.items("ComboCompType").value(1).toUtf8());
            QCOMPARE(f.write(text), text.size());
            while (blankLines && f.size() < size) {
                const qint64 blanks = qMin(kMaxMultiInputLineBytes, size - f.size() - 1);
                QVERIFY(f.write(QByteArray(blanks, ' ') + "\n") == blanks + 1);
            }
            QVERIFY(blankLines || size == 0 || f.resize(size));
            QCOMPARE(f.size(), qMax(size, text.size()));
        }
        // Both runs read it; the list at the bounds has no speeds.
        for (auto run : {&TfrmPerformance::Button3Click, &TfrmPerformance::Button4Click}) {
            if (why.isEmpty() && run == &TfrmPerformance::Button4Click)
                break;
            writeFile("output/multioutput.txt", "an earlier run\r\n");
            w.messages.clear();
            const PeakMemoryGrowth memory;
            (w.f->*run)();
            if (memory.measured())
                QVERIFY2(memory.grownMb() < 400, qPrintable(QStringLiteral("%1 MB").arg(memory.grownMb())));
            QCOMPARE(w.messages.count(), 1);
            QCOMPARE(ratingState().SilentMode, 0);
            const QString message = w.messages.last();
            if (why.isEmpty()) {
                QVERIFY2(message.startsWith("1 test points written to "), qPrintable(message.left(300)));
                QCOMPARE(fileLines("output/multioutput.txt").size(), 2);
                continue;
            }
            QCOMPARE(message.left(300),
                     "The file \"" + QDir::current().absoluteFilePath(input) + "\" cannot be read (" + why + ").");
            QCOMPARE(w.messages.entries().last().kind, MsgKind::Error);
            QCOMPARE(fileLines("output/multioutput.txt"), QStringList{"an earlier run"});
            QCOMPARE(QDir("output").entryList({"multioutput.txt*"}, QDir::Files | QDir::Hidden),
                     QStringList{"multioutput.txt"});
        }
        QVERIFY(QFile::remove(input));
    }

    void missingInputFile()
    {
        Form w(4);
        QFile::remove("output/multiinput.txt");
        w.messages.clear();
        w.f->Button3Click();
        QCOMPARE(w.messages.count(), 1);
        QVERIFY(w.messages.last().contains("multiinput.txt"));
        QCOMPARE(ratingState().SilentMode, 0);
    }

    // An output/ that is no folder, and an output that cannot be written
    // whole (a full disk): each is told, naming the file, and the output of
    // an earlier run stays as it was.
    void unwritableOutput()
    {
        Form w(91);
        const QString model = w.items("ComboCompType").value(1);
        writeFile("output/multiinput.txt", "40 5 10 5 3.5 500 100 0 " + model + "\r\n");
        writeFile("output/multioutput.txt", "an earlier run\r\n");
        {
            FileSizeLimit full(64);
            QVERIFY(full.active());
            w.messages.clear();
            w.f->Button3Click();
        }
        QCOMPARE(w.messages.count(), 1);
        QVERIFY2(w.messages.last().contains("multioutput.txt\" could not be written completely"),
                 qPrintable(w.messages.last()));
        QCOMPARE(w.messages.entries().last().kind, MsgKind::Error);
        QCOMPARE(fileLines("output/multioutput.txt"), QStringList{"an earlier run"});
        QCOMPARE(QDir("output").entryList({"multioutput.txt*"}, QDir::Files | QDir::Hidden),
                 QStringList{"multioutput.txt"});
        // With room on the disk the run's output replaces it.
        w.messages.clear();
        w.f->Button3Click();
        QCOMPARE(fileLines("output/multioutput.txt").size(), 2);
        QCOMPARE(fileLines("output/multioutput.txt").first(), MultiOutputHeader(false));
        QVERIFY(QDir("output").removeRecursively());
        writeFile("output", "not a folder");
        w.messages.clear();
        w.f->Button3Click();
        w.f->Button2Click();
        QVERIFY(QFile::remove("output"));
        QVERIFY(QDir().mkdir("output"));
        QCOMPARE(w.messages.count(), 2);
        QVERIFY2(w.messages.texts().join('\n').contains("cannot be"), qPrintable(w.messages.texts().join('\n')));
        QCOMPARE(ratingState().SilentMode, 0);
    }
};

QTEST_MAIN(BatchRuns)
#include "form_batchruns.moc"
