// The rating report: every text copied from the rating form as it shows it,
// the speed rows and the moved result rows per series group, the efficiency
// rows hidden by the setting, and the page drawn (image and PDF).
#include "performanceform_fixture.h"

#include "rating/performanceexport.h"
#include "rating/performancereport.h"
#include "shell/workbook/excelworkbook.h"

#include <QFile>
#include <QImage>

using perftest::Form;

namespace {

// The print, with the preview replaced by a recorder of the page.
struct PrintRecorder {
    QList<ReportPage> pages;
    ReportPreviewer previous;
    PrintRecorder()
    {
        previous = setReportPreviewer([this](const ReportPage& p) { pages << p; });
    }
    ~PrintRecorder() { setReportPreviewer(previous); }
    QString text(const char* name) const
    {
        const ReportItem* it = pages.isEmpty() ? nullptr : pages.last().item(QString::fromLatin1(name));
        if (!it)
            qFatal("no report item %s", name);
        return it->text;
    }
};

// Dark pixels of the page image inside a report rectangle.
int inkIn(const QImage& img, const QRectF& r, double scale)
{
    int n = 0;
    const QRect px = QRectF(r.x() * scale, r.y() * scale, r.width() * scale, r.height() * scale).toRect();
    for (int y = px.top(); y <= px.bottom(); ++y)
        for (int x = px.left(); x <= px.right(); ++x)
            if (img.rect().contains(x, y) && qGray(img.pixel(x, y)) < 128)
                ++n;
    return n;
}

}  // namespace

class RatingReport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        TSafeTable first;
        QVERIFY2(!perftest::demoDir().isEmpty(), "the demonstration program directory was not built");
    }
    void cleanupTestCase() { resetDMAllData(); }
    void init() { resetRptPerformance(); }

    void reportShowsWhatTheFormShows()
    {
        Form w(4);
        appState().Version = QStringLiteral("9.8");
        appState().BuildDate = QStringLiteral("2026-01-02");
        w.messages.clear();
        w.calculate();
        QVERIFY(w.messages.texts().isEmpty());
        // A hidden result prints dashes whatever its text; so does an empty one.
        w.label("Edit_13")->setText(QStringLiteral("12.3"));
        w.label("Edit_13")->hide();
        w.label("Edit_16")->clear();
        PrintRecorder rec;
        w.button("bnPrint")->click();
        Form::settle();
        QCOMPARE(rec.pages.size(), 1);
        QVERIFY(w.messages.texts().isEmpty());

        QCOMPARE(rec.text("qlblVersion"), w.text("lbl_version") + " 9.8     " + w.text("lbl_date") + " 2026-01-02");
        QCOMPARE(rec.text("lbl_reporttitle"), w.text("lbl_reporttitle"));
        QCOMPARE(rec.text("lbl_input_title"), w.text("lbl_input1"));
        QCOMPARE(rec.pages.last().title, w.text("lbl_printreporttitle"));
        QCOMPARE(frmRptPerformance().Caption, w.text("lbl_formtitle"));

        QCOMPARE(rec.text("lbl_refri"), w.text("lbl_Refrigerant") + " :");
        QCOMPARE(rec.text("lbl_liquid"), w.text("ComboTLiquid") + " :");
        QCOMPARE(rec.text("lbl_disch"), w.text("lblDischTemp") + ":");
        QCOMPARE(rec.text("lbl_Input_1"), " " + w.text("ComboRefrigerant") + "  ");
        QCOMPARE(rec.text("lbl_Input_2"), " " + w.text("ComboCompType") + "  ");
        QCOMPARE(rec.text("lbl_Input_4"), " " + w.text("EditTE") + "  " + w.text("lbl_Temp_1"));
        QCOMPARE(rec.text("lbl_Input_9"), " " + w.text("EditDischTemp") + "  " + w.text("lbl_Temp_6"));
        // Series group 0: the part load in row 10, nothing in row 11.
        QCOMPARE(rec.text("lbl_Rotation1"), w.text("lbl_partload"));
        QCOMPARE(rec.text("lbl_Input_10"), " " + w.text("EditPartLoad") + "  %");
        QCOMPARE(rec.text("lbl_Rotation2"), QString());
        QCOMPARE(rec.text("lbl_Input_11"), QStringLiteral("   "));

        QCOMPARE(rec.text("lbl_output_cooling"), w.text("lbl_Coolingcapacity") + " :");
        QCOMPARE(rec.text("lbl_Output_1"), " " + w.text("Edit_1") + "  " + w.text("lbl_Capa_1"));
        QCOMPARE(rec.text("lbl_Output_26"), " " + w.text("Edit_26") + "  " + w.text("lbl_Capa_9"));
        QCOMPARE(rec.text("lbl_Output_10"), " " + w.text("Edit_10") + "  ");
        QCOMPARE(rec.text("lbl_Output_13"), QStringLiteral(" - - - -"));
        QCOMPARE(rec.text("lbl_Output_16"), QStringLiteral(" - - - -"));
        QCOMPARE(rec.text("lbl_output_Li_chamber"), w.text("lbl_Pm_Flow") + ":");
        QCOMPARE(rec.text("lbl_output_DG"), w.text("lbl_DG_cooling"));
        QCOMPARE(performanceState().ResultUnitTexts[4], w.text("lbl_Power"));
        QCOMPARE(performanceState().InputValueTexts[5], w.text("EditTC"));

        // The page as printed: the logo and the texts are drawn.
        const ReportPage& page = rec.pages.last();
        const QImage img = RenderReportImage(page, 2.0);
        img.save(QStringLiteral("/tmp/rrep_report.png"));
        QVERIFY(inkIn(img, page.item("imgLogo")->rect, 2.0) > 50);
        QVERIFY(inkIn(img, page.item("lbl_Output_1")->rect, 2.0) > 20);
        QVERIFY(inkIn(img, page.item("lbl_reporttitle")->rect, 2.0) > 50);
        QTemporaryDir dir;
        const QString pdf = dir.filePath("report.pdf");
        QVERIFY(WriteReportPdf(page, pdf));
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY(bytes.startsWith("%PDF"));
        QVERIFY(bytes.contains("/MediaBox [0 0 595"));  // A4
    }

    // The efficiency rows are laid out once, by the setting at creation.
    void efficiencyRowsFollowTheSettingAtCreation()
    {
        Form w(4);
        w.calculate();
        appState().EffShow = 0;
        PrintRecorder rec;
        w.f->bnPrintClick();
        const ReportPage hidden = rec.pages.last();
        for (const char* name : {"lbl_Output_24", "lbl_Output_25", "lbl_output_issentropic", "lbl_output_volumetric"})
            QCOMPARE(hidden.item(QString::fromLatin1(name))->rect.width(), 0.0);
        // Their texts are written all the same, but nothing of them is drawn.
        QCOMPARE(rec.text("lbl_Output_24"), " " + w.text("Edit_24") + "  " + w.text("lbl_Isen_Eff"));
        QRectF row = hidden.item("lbl_Output_24")->rect;
        row.setLeft(0);
        row.setWidth(340);
        QCOMPARE(inkIn(RenderReportImage(hidden, 1.0), row, 1.0), 0);

        // A change of the setting reaches the report at the next start only.
        appState().EffShow = 1;
        w.f->bnPrintClick();
        QCOMPARE(rec.pages.last().item("lbl_Output_24")->rect.width(), 0.0);
        resetRptPerformance();
        w.f->bnPrintClick();
        QVERIFY(rec.pages.last().item("lbl_Output_24")->rect.width() > 0);
        QVERIFY(inkIn(RenderReportImage(rec.pages.last(), 1.0), row, 1.0) > 20);
    }

    // Speed rows and moved result rows per series group.
    void seriesGroupRows()
    {
        {
            Form w(21);  // group 2: part load and rotation speed
            w.calculate();
            PrintRecorder rec;
            w.f->bnPrintClick();
            QCOMPARE(rec.text("lbl_Input_10"), " " + w.text("EditPartLoad") + "  %");
            QCOMPARE(rec.text("lbl_Rotation2"), QStringLiteral("Rotation speed:"));
            QCOMPARE(rec.text("lbl_Input_11"), " " + w.text("EditRPM") + "  rpm");
            QCOMPARE(rec.text("lbl_output_Li_motor"), w.text("lblPm_Capa") + " :");
            QCOMPARE(rec.text("lbl_Output_22"), performanceResultText(*w.f, 21));
            QCOMPARE(rec.text("lbl_output_Lichamber"), w.text("lbl_DG_cooling"));
            QCOMPARE(rec.text("lbl_Output_21"), performanceResultText(*w.f, 19));
            for (const char* name : {"lbl_output_LimotorCa", "lbl_Output_23", "lbl_output_DG", "lbl_Output_19"})
                QVERIFY2(rec.text(name).isEmpty(), name);
        }
        {
            Form w(351);  // group 35: guide-vane opening and frequency
            w.calculate();
            PrintRecorder rec;
            w.f->bnPrintClick();
            QCOMPARE(rec.text("lbl_Rotation1"), w.text("lbl_IGV1") + ":");
            QCOMPARE(rec.text("lbl_Input_10"), " " + w.text("EditRPM2") + "  %");
            QCOMPARE(rec.text("lbl_Rotation2"), w.text("lbl_Frequency"));
            QCOMPARE(rec.text("lbl_Input_11"), " " + w.text("EditRPM") + "  ");
            QCOMPARE(rec.text("lbl_output_Vi"), w.text("lbl_Ps_Flow") + " :");
            QCOMPARE(rec.text("lbl_Output_20"), performanceResultText(*w.f, 22));
            QCOMPARE(rec.text("lbl_Output_2"), performanceResultText(*w.f, 23));
            QCOMPARE(rec.text("lbl_Output_7"), performanceResultText(*w.f, 19));
            QCOMPARE(rec.text("lbl_output_addPowerinput"), w.text("lbl_DG_cooling"));
            for (const char* name :
                 {"lbl_output_Lichamber", "lbl_output_Li_motor", "lbl_output_LimotorCa", "lbl_output_DG",
                  "lbl_Output_21", "lbl_Output_22", "lbl_Output_23", "lbl_Output_19"})
                QVERIFY2(rec.text(name).isEmpty(), name);
        }
        {
            Form w(41);  // group 4: the frequency
            w.calculate();
            PrintRecorder rec;
            w.f->bnPrintClick();
            QCOMPARE(rec.text("lbl_Rotation1"), w.text("lbl_Frequency"));
            QCOMPARE(rec.text("lbl_Input_10"), " " + w.text("EditRPM") + "  Hz");
        }
    }

    // A frequency above what the entry keeps (the supply's 50 Hz, the range
    // label's top) is refused before anything is rated: the high-limit
    // message with that limit, the entry at the limit, no figures and no
    // report of them; a Calculate at the limit then rates it, and the entry,
    // the figures and the report agree on the frequency.
    void frequencyAboveTheEntrysTopIsRefused_data()
    {
        QTest::addColumn<int>("serialNo");
        QTest::addColumn<QString>("typed");
        for (int serialNo : {41, 51})
            for (const char* typed : {"60", "80", "90"})
                QTest::newRow(qPrintable(QStringLiteral("%1 at %2 Hz").arg(serialNo).arg(typed)))
                    << serialNo << QString::fromLatin1(typed);
    }
    void frequencyAboveTheEntrysTopIsRefused()
    {
        QFETCH(int, serialNo);
        QFETCH(QString, typed);
        Form w(serialNo);
        QVERIFY2(w.text("lblRpm_Range").contains(QStringLiteral("~ 50 Hz")), qPrintable(w.text("lblRpm_Range")));
        // The figures at 50 Hz, for comparison.
        w.type("EditRPM", QStringLiteral("50"));
        w.calculate();
        const QStringList at50 = w.results();
        QVERIFY(StrToFloat(at50[1]).has_value());

        w.type("EditRPM", typed);
        w.messages.clear();
        w.calculate();
        QCOMPARE(w.messages.texts(),
                 QStringList{QStringLiteral("Frequency is too high!\r\nFrequency high limit : 50 Hz")});
        QCOMPARE(w.text("EditRPM"), QStringLiteral("50"));
        for (int i = 1; i <= 26; ++i)
            QVERIFY2(w.results()[i].isEmpty(), qPrintable(QString::number(i) + ": " + w.results()[i]));
        QVERIFY(!w.button("bnPrint")->isEnabled());
        QVERIFY(!w.button("bnExport")->isEnabled());

        w.messages.clear();
        w.calculate();
        QVERIFY2(w.messages.texts().isEmpty(), qPrintable(w.messages.texts().join(" | ")));
        QCOMPARE(w.results(), at50);
        PrintRecorder rec;
        w.f->bnPrintClick();
        QCOMPARE(rec.text("lbl_Input_10"), QStringLiteral(" 50  Hz"));
        QCOMPARE(rec.text("lbl_Output_1"), " " + at50[1] + "  " + w.text("lbl_Capa_1"));
    }

    // The speed rows of the series whose form shows a part load only (GW) or
    // neither a part load nor a speed (YD), beside a series with a part load
    // (VD5): the report and the workbook show what the form shows, no bare
    // "Rotation speed:" rows, and nothing left from an earlier print.
    void speedRowsOfSeriesWithoutASpeed_data()
    {
        QTest::addColumn<int>("serialNo");
        QTest::addColumn<bool>("partLoad");
        QTest::newRow("VD5") << 4 << true;
        QTest::newRow("GW") << 141 << true;
        QTest::newRow("YD") << 151 << false;
    }
    void speedRowsOfSeriesWithoutASpeed()
    {
        QFETCH(int, serialNo);
        QFETCH(bool, partLoad);
        Form w(serialNo);
        QCOMPARE(w.shown("EditPartLoad"), partLoad);
        QVERIFY(!w.shown("EditRPM"));
        w.calculate();
        performanceState().InputValueTexts[10] = QStringLiteral("77");
        performanceState().InputUnitTexts[10] = QStringLiteral("Hz");
        PrintRecorder rec;
        w.f->bnPrintClick();
        const QString caption = partLoad ? w.text("lbl_partload") : QString();
        const QString value = partLoad ? w.text("EditPartLoad") + "  %" : QStringLiteral("  ");
        QCOMPARE(rec.text("lbl_Rotation1"), caption);
        QCOMPARE(rec.text("lbl_Input_10"), " " + value);
        QCOMPARE(rec.text("lbl_Rotation2"), QString());
        QCOMPARE(rec.text("lbl_Input_11"), QStringLiteral("   "));

        QTemporaryDir dir;
        const QString target = dir.filePath("speed.xlsx");
        QVERIFY(ExportPerformance(*w.f, target));
        const auto book = ExcelWorkbook::load(target);
        QVERIFY(book);
        QCOMPARE(book->cellText(book->activeSheet(), 18, 4), caption);
        QCOMPARE(book->cellText(book->activeSheet(), 18, 5), value);
        QCOMPARE(book->cellText(book->activeSheet(), 19, 4), QString());
    }

    // Every result is printed and exported with the unit its label shows on
    // the form, in both unit systems (the motor-injection flow included).
    void resultUnitsFollowTheUnitSystem_data()
    {
        QTest::addColumn<int>("unitSystem");
        QTest::addColumn<QString>("flow");
        QTest::newRow("SI") << 0 << "kg/h";
        QTest::newRow("Imperial") << 1 << "lb/h";
    }
    void resultUnitsFollowTheUnitSystem()
    {
        QFETCH(int, unitSystem);
        QFETCH(QString, flow);
        Form w(4, true, unitSystem);
        w.calculate();
        QVERIFY(w.shown("Edit_22") && !w.text("Edit_22").isEmpty());
        for (const char* unit : {"lbl_Flow_1", "lbl_Flow_2", "lbl_Flow_3", "lbl_Flow_4", "lbl_Flow_5"})
            QCOMPARE(w.text(unit), flow);
        PrintRecorder rec;
        w.f->bnPrintClick();
        QCOMPARE(rec.text("lbl_Output_22"), " " + w.text("Edit_22") + "  " + flow);

        QTemporaryDir dir;
        const QString target = dir.filePath("units.xlsx");
        QVERIFY(ExportPerformance(*w.f, target));
        const auto book = ExcelWorkbook::load(target);
        QVERIFY(book);
        QCOMPARE(book->cellText(book->activeSheet(), 33, 4), " " + w.text("Edit_22") + "  " + flow);
    }

    // The report follows the form's language.
    void translatedReport()
    {
        setSystemLangIdProvider([] { return 0x0404; });
        Form w(4, true, 0, 1);
        setSystemLangIdProvider([] { return 0x0409; });
        w.calculate();
        PrintRecorder rec;
        w.f->bnPrintClick();
        QCOMPARE(appState().LangSuffix, QStringLiteral("_TR"));
        QVERIFY(rec.text("lbl_reporttitle") != QStringLiteral("Performance Report"));
        QCOMPARE(rec.text("lbl_reporttitle"), w.text("lbl_reporttitle"));
        QCOMPARE(rec.text("lbl_output_cooling"), w.text("lbl_Coolingcapacity") + " :");
    }
};

QTEST_MAIN(RatingReport)
#include "form_report.moc"
