// The performance table report: the page is filled from the table window's
// grids (titles, the first three TC blocks, coefficients, inputs) and the
// speed line of the series group, and fits on the page.
#include "performanceform_fixture.h"

#include "rating/clrgrid.h"
#include "rating/table.h"
#include "rating/tableprint.h"
#include "shell/reportpage.h"

#include <QFontMetricsF>
#include <QTabWidget>

class TablePrint : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        TSafeTable first;  // table registry before the data module's tables
        QVERIFY2(!perftest::demoDir().isEmpty(), "the demonstration program directory was not built");
    }
    void cleanupTestCase()
    {
        setReportPreviewer({});
        resetDMAllData();
    }

    void printShowsTheGrids()
    {
        setSystemLangIdProvider([] { return 0x0409; });
        perftest::Form w(4);
        QPointer<TfrmTable> t = perftest::openTableWindow(w);
        QVERIFY(t);
        ReportPage shown;
        int previews = 0;
        setReportPreviewer([&](const ReportPage& page) {
            shown = page;
            ++previews;
        });
        t->component<QPushButton>(QStringLiteral("bnPrint"))->click();
        QCOMPARE(previews, 1);
        auto text = [&](const QString& name) {
            const ReportItem* it = shown.item(name);
            return it ? it->text : QStringLiteral("<none>");
        };
        auto grid = [&](const char* name) { return t->component<TColorStringGrid>(QString::fromLatin1(name)); };
        QCOMPARE(text("lbl_Output_2_0"), grid("grdTitle")->Cells(2, 0));
        QCOMPARE(text("lbl_Output_1_1"), QStringLiteral("Qo(kW)"));
        QCOMPARE(text("lbl_Output_3_12"), grid("grdTable")->Cells(3, 11));
        QCOMPARE(text("lbl_Output_0_21"), grid("grdTable")->Cells(0, 20));
        QVERIFY(!shown.item(QStringLiteral("lbl_Output_0_2")));  // the TC only in the first row of a block
        QCOMPARE(text("lbl_Coff_1_1"), grid("grdCoefficients")->Cells(1, 1));
        QVERIFY(!text("lbl_Coff_1_1").isEmpty());
        QCOMPARE(text("lbl_Input_1"), grid("grdInput")->Cells(0, 0) + QStringLiteral(" :"));
        QCOMPARE(text("lbl_Input_11"), w.text("ComboCompType"));
        // A fixed-speed series: the part load the table holds, not a bare
        // "Speed".
        QCOMPARE(text("lblRPM"), grid("grdInput")->Cells(0, 7) + " : " + w.text("EditPartLoad") + " %");
        QCOMPARE(text("lblPartLoad"), QString());
        // The coefficients in a readable face, each one whole inside its
        // label, the quantity captions beside both blocks.
        for (int c = 0; c <= 10; ++c)
            for (int r = 0; r <= 4; ++r) {
                const ReportItem* it = shown.item(QStringLiteral("lbl_Coff_%1_%2").arg(c).arg(r));
                QVERIFY(it);
                QCOMPARE(it->text, grid("grdCoefficients")->Cells(c, r));
                QVERIFY2(it->font.pixelSize() >= 12, qPrintable(it->name));
                QVERIFY2(QFontMetricsF(it->font).horizontalAdvance(it->text) <= it->rect.width(),
                         qPrintable(it->name + " " + it->text));
            }
        QCOMPARE(text("lbl_Coff_0_1_2"), grid("grdCoefficients")->Cells(0, 1));
        QVERIFY(shown.item("lbl_Coff_6_1")->rect.top() > shown.item("lbl_Coff_1_4")->rect.bottom());
        QCOMPARE(shown.item("lbl_Coff_6_1")->rect.left(), shown.item("lbl_Coff_1_1")->rect.left());
        QVERIFY(text("qlblVersion").contains(appState().Version));
        for (const ReportItem& it : shown.items)
            QVERIFY2(it.rect.bottom() <= kReportPageHeightPx && it.rect.right() <= kReportPageWidthPx + 1,
                     qPrintable(it.name));
        // Pictures of the page and the window on request (CS_TABLE_SHOTS = a folder).
        if (const QString dir = qEnvironmentVariable("CS_TABLE_SHOTS"); !dir.isEmpty()) {
            RenderReportImage(shown, 1.5).save(dir + QStringLiteral("/table_report.png"));
            t->component<QTabWidget>(QStringLiteral("pgeTable"))->setCurrentIndex(0);
            t->grab().save(dir + QStringLiteral("/table_input.png"));
            t->component<QTabWidget>(QStringLiteral("pgeTable"))->setCurrentIndex(1);
            t->grab().save(dir + QStringLiteral("/table_window.png"));
            t->component<QTabWidget>(QStringLiteral("pgeTable"))->setCurrentIndex(2);
            t->grab().save(dir + QStringLiteral("/table_poly.png"));
        }
        delete t.data();
    }

    // The speed lines of the print (and of the exports) by series group:
    // the fixed-speed groups name the part load the table holds, group 2
    // adds its rotation speed, the frequency series their frequency. The
    // "Base " caption keeps its space before the speed also where the
    // language file lacks it.
    void speedLinesPerSeriesGroup_data()
    {
        QTest::addColumn<int>("serialNo");
        QTest::addColumn<bool>("withoutBaseCaption");  // the language file lacks "Base "
        QTest::addColumn<QString>("first");            // %1 part-load caption, %2 EditPartLoad, %3 EditRPM
        QTest::addColumn<QString>("second");
        QTest::newRow("VD5, group 0") << 4 << false << "%1 : %2 %"
                                      << "";
        QTest::newRow("ZF-A, group 9") << 91 << false << "%1 : %2 %"
                                       << "";
        QTest::newRow("JZ, group 2") << 21 << false << "Speed"
                                     << "Base %3 rpm";
        QTest::newRow("VD5-AV, group 4") << 41 << false << "Base %3 Hz"
                                         << "";
        QTest::newRow("JZ, group 2, no Base caption") << 21 << true << "Speed"
                                                      << "Base %3 rpm";
        QTest::newRow("VD5-AV, group 4, no Base caption") << 41 << true << "Base %3 Hz"
                                                          << "";
    }
    void speedLinesPerSeriesGroup()
    {
        QFETCH(int, serialNo);
        QFETCH(bool, withoutBaseCaption);
        QFETCH(QString, first);
        QFETCH(QString, second);
        setSystemLangIdProvider([] { return 0x0409; });
        const QStringList removed =
            withoutBaseCaption ? QStringList{QStringLiteral("frmPerformance.lbl_Base.Caption")} : QStringList();
        const perftest::LanguageWithout language(QStringLiteral("English"), removed);
        perftest::Form w(serialNo);
        QPointer<TfrmTable> t = perftest::openTableWindow(w);
        QVERIFY(t);
        const QString load = t->component<TColorStringGrid>(QStringLiteral("grdInput"))->Cells(0, 7);
        auto fill = [&](QString s) {
            return s.replace("%1", load).replace("%2", w.text("EditPartLoad")).replace("%3", w.text("EditRPM"));
        };
        ReportPage shown;
        const ReportPreviewer previous = setReportPreviewer([&](const ReportPage& page) { shown = page; });
        t->component<QPushButton>(QStringLiteral("bnPrint"))->click();
        setReportPreviewer(previous);
        QCOMPARE(shown.item("lblRPM")->text, fill(first));
        QCOMPARE(shown.item("lblPartLoad")->text, fill(second));
        delete t.data();
    }
};

QTEST_MAIN(TablePrint)
#include "form_tableprint.moc"
