// The rating export: a copy of the language's template filled with what the
// rating form shows (cell map per series group), the template's formatting
// kept, a workbook of the target's name open in the link closed unsaved
// first, a missing template refused before the target is touched, and a
// failed export that keeps the earlier one.
#include "performanceform_fixture.h"

#include "fixtures/filesizelimit.h"
#include "fixtures/xlsx.h"
#include "rating/performanceexport.h"
#include "rating/performancereport.h"
#include "shell/excelexport.h"
#include "shell/workbook/excel.h"
#include "shell/workbook/excelapplication.h"
#include "shell/workbook/excelworkbook.h"

#include <QFile>
#include <QJsonObject>

using perftest::Form;

namespace {

struct Book {
    std::optional<ExcelWorkbook> wb;
    explicit Book(const QString& path)
    {
        QString error;
        wb = ExcelWorkbook::load(path, &error);
        if (!wb)
            qWarning("%s: %s", qPrintable(path), qPrintable(error));
    }
    QString at(int row, int col) const { return wb ? wb->cellText(wb->activeSheet(), row, col) : QString(); }
};

}  // namespace

class RatingExport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        TSafeTable first;
        QVERIFY2(!perftest::demoDir().isEmpty(), "the demonstration program directory was not built");
    }
    void cleanupTestCase() { resetDMAllData(); }
    void init() { resetExcelApplication(); }

    void exportFillsTheTemplate()
    {
        Form w(4);
        appState().Version = QStringLiteral("9.8");
        appState().BuildDate = QStringLiteral("2026-01-02");
        appState().EffShow = 1;
        w.calculate();
        w.label("Edit_13")->setText(QStringLiteral("12.3"));
        w.label("Edit_13")->hide();
        w.messages.clear();
        QTemporaryDir dir;
        const QString target = dir.filePath("rating.xls");
        QVERIFY(ExportPerformance(*w.f, target));
        // Only the word where the workbook went.
        QCOMPARE(w.messages.texts(),
                 QStringList{"The workbook was saved as " + QDir::toNativeSeparators(target) + "."});

        const Book b(target);
        QVERIFY(b.wb);
        QCOMPARE(b.at(2, 4), w.text("lbl_version") + " 9.8     " + w.text("lbl_date") + " 2026-01-02");
        QCOMPARE(b.at(14, 3), w.text("ComboTLiquid") + " :");
        QCOMPARE(b.at(15, 3), w.text("ComboTGas") + " :");
        // Inputs without a leading blank, results with one.
        QCOMPARE(b.at(9, 5), w.text("ComboRefrigerant") + "  ");
        QCOMPARE(b.at(12, 5), w.text("EditTE") + "  " + w.text("lbl_Temp_1"));
        QCOMPARE(b.at(18, 4), w.text("lbl_partload"));
        QCOMPARE(b.at(18, 5), w.text("EditPartLoad") + "  %");
        QCOMPARE(b.at(23, 4), " " + w.text("Edit_1") + "  " + w.text("lbl_Capa_1"));
        QCOMPARE(b.at(25, 4), " " + w.text("Edit_26") + "  " + w.text("lbl_Capa_9"));
        QCOMPARE(b.at(26, 6), QStringLiteral(" - - - -"));  // the hidden Edit_13
        QCOMPARE(b.at(35, 6), " " + w.text("Edit_19") + "  " + w.text("lbl_Temp_10"));
        QCOMPARE(b.at(34, 2), w.text("lbl_Isentropicefficiency") + " :");
        QCOMPARE(b.at(34, 4), " " + w.text("Edit_24") + "  " + w.text("lbl_Isen_Eff"));
        QCOMPARE(b.at(35, 5), w.text("lbl_DT") + " :");
        // Fixed captions come from the template.
        QCOMPARE(b.at(23, 2), w.text("lbl_Coolingcapacity") + " :");
        QCOMPARE(b.at(9, 3), w.text("lbl_Refrigerant") + " :");
        QCOMPARE(performanceState().InputValueTexts[4], w.text("EditTE"));

        // Read by an independent reader: the template's formatting is kept.
        const QString copy = dir.filePath("rating.xlsx");
        QVERIFY(QFile::copy(target, copy));
        const OpenpyxlResult r = readWithOpenpyxl(copy);
        if (r.status == OpenpyxlResult::Unavailable)
            QSKIP(qPrintable(r.message));
        QVERIFY2(r.status == OpenpyxlResult::Ok, qPrintable(r.message));
        QVERIFY(openpyxlCell(r.workbook, "Performance", "B4").value("bold").toBool());
        QCOMPARE(openpyxlCell(r.workbook, "Performance", "D23").value("v").toString(),
                 " " + w.text("Edit_1") + "  " + w.text("lbl_Capa_1"));
        QVERIFY(r.workbook.value("sheets").toArray().first().toObject().value("merged").toArray().contains("B4:F4"));
    }

    // A figure the form shows without a unit (the COP, Vi in the general
    // map, the speed value of group 35) is written as a number, in a number
    // format that shows the digits the form shows, as a spreadsheet program
    // takes a typed text; figures with a unit, captions and the dashes of a
    // hidden result stay texts. No cell holds a figure as a text.
    void figuresAreWrittenAsNumbers()
    {
        for (const int serial : {4, 351}) {
            Form w(serial);
            appState().EffShow = 1;
            w.calculate();
            QTemporaryDir dir;
            const QString target = dir.filePath("rating.xlsx");
            QVERIFY(ExportPerformance(*w.f, target));
            const PerformanceFormState& st = performanceState();
            QList<QPair<QString, QString>> figures{{"D28", performanceResultText(*w.f, 6)}};
            if (serial == 4)
                figures.append({"D31", performanceResultText(*w.f, 20)});
            else
                figures.append({"E19", st.InputValueTexts[11] + "  " + st.InputUnitTexts[11]});

            const Book b(target);
            for (const auto& [name, text] : figures) {
                QVERIFY2(isPlainNumberText(text), qPrintable(name + ": " + text));
                const auto rc = parseExcelCellName(name);
                QVERIFY(rc);
                const ExcelCell c = b.wb->cell(0, rc->first, rc->second);
                QCOMPARE(c.kind, ExcelCell::Kind::Number);
                QCOMPARE(c.number, StrToFloat(text).value_or(-1e300));
            }

            const OpenpyxlResult r = readWithOpenpyxl(target);
            if (r.status == OpenpyxlResult::Unavailable)
                QSKIP(qPrintable(r.message));
            QVERIFY2(r.status == OpenpyxlResult::Ok, qPrintable(r.message));
            const QString sheet = QStringLiteral("Performance");
            QCOMPARE(openpyxlFiguresStoredAsText(r.workbook, sheet), QStringList());
            for (const auto& [name, text] : figures) {
                const QJsonObject c = openpyxlCell(r.workbook, sheet, name);
                QCOMPARE(c.value("t").toString(), QStringLiteral("n"));
                QCOMPARE(openpyxlShownText(c), text.trimmed());
            }
            QCOMPARE(openpyxlNumberCells(r.workbook, sheet).size(), figures.size());
            QCOMPARE(openpyxlCell(r.workbook, sheet, "D23").value("v").toString(), performanceResultText(*w.f, 1));
            QCOMPARE(openpyxlCell(r.workbook, sheet, "E12").value("v").toString(),
                     w.text("EditTE") + "  " + w.text("lbl_Temp_1"));
        }
    }

    // Efficiency values emptied by the setting; the cells a group's map
    // leaves out keep the template's content.
    void cellMapsPerSeriesGroup()
    {
        QTemporaryDir dir;
        const QString templ = dir.filePath("template.xls");
        {
            Form w(21);  // group 2
            appState().EffShow = 0;
            w.calculate();
            QVERIFY(QFile::copy(performanceTemplatePath(), templ));
            const QString target = dir.filePath("g2.xls");
            QVERIFY(ExportPerformance(*w.f, target));
            const Book b(target);
            const Book t(templ);
            QCOMPARE(b.at(34, 4), QString());
            QCOMPARE(b.at(35, 4), QString());
            QCOMPARE(b.at(34, 2), t.at(34, 2));  // the template's caption
            QCOMPARE(b.at(34, 6), QString());    // not written: the template's empty cell
            QCOMPARE(b.at(33, 6), performanceResultText(*w.f, 19));
            QCOMPARE(b.at(33, 2), w.text("lblPm_Capa") + " :");
            QCOMPARE(b.at(34, 5), QString());
            QCOMPARE(b.at(19, 4), w.text("lbl_Rotation") + " :");
            QCOMPARE(b.at(19, 5), w.text("EditRPM") + "  rpm");
        }
        {
            Form w(351);  // group 35
            appState().EffShow = 1;
            w.calculate();
            const QString target = dir.filePath("g35.xls");
            QVERIFY(ExportPerformance(*w.f, target));
            const Book b(target);
            QCOMPARE(b.at(18, 4), w.text("lbl_IGV1") + " :");
            QCOMPARE(b.at(18, 5), w.text("EditRPM2") + "  %");
            QCOMPARE(b.at(19, 4), w.text("lbl_Frequency"));
            QCOMPARE(b.at(31, 4), performanceResultText(*w.f, 22));
            QCOMPARE(b.at(32, 4), performanceResultText(*w.f, 23));
            QCOMPARE(b.at(32, 6), performanceResultText(*w.f, 19));
            QCOMPARE(b.at(31, 2), w.text("lbl_Ps_Flow") + " :");
            QCOMPARE(b.at(32, 5), w.text("lbl_DG_cooling"));
            for (const auto& [row, col] : {std::pair{33, 2}, {33, 4}, {33, 5}, {33, 6}, {34, 6}, {35, 6}})
                QVERIFY2(b.at(row, col).isEmpty(), qPrintable(QStringLiteral("R%1C%2").arg(row).arg(col)));
        }
    }

    // A workbook of the target's name open in the link is closed without
    // saving, then the template is copied over it and filled.
    void openTargetIsClosedUnsavedFirst()
    {
        Form w(4);
        w.calculate();
        QTemporaryDir dir;
        const QString target = dir.filePath("open.xls");
        QVERIFY(ExportPerformance(*w.f, target));

        TAdvExcel other;
        other.Connect();
        other.Exec(QStringLiteral("[OPEN(") + TExcel::QuoteText(target) + QStringLiteral(")]"));
        other.PutArrayAt(23, 4, {QStringLiteral("stale")}, dirDown);
        other.PutArrayAt(40, 1, {QStringLiteral("unsaved")}, dirDown);

        w.type("EditTE", "0");
        w.calculate();
        QVERIFY(ExportPerformance(*w.f, target));
        other.Disconnect();
        const Book b(target);
        QCOMPARE(b.at(23, 4), " " + w.text("Edit_1") + "  " + w.text("lbl_Capa_1"));
        QCOMPARE(b.at(12, 5), QStringLiteral("0  ") + w.text("lbl_Temp_1"));
        QCOMPARE(b.at(40, 1), QString());
    }

    // An export that fails (the disk fills during the copy, a result the
    // link refuses while filling) says so, never that the workbook was
    // saved, and leaves the earlier export as it was and no other file.
    void aFailedExportKeepsTheEarlierExport()
    {
        Form w(4);
        w.calculate();
        QTemporaryDir dir;
        const QString target = dir.filePath("rating.xlsx");
        QVERIFY(ExportPerformance(*w.f, target));
        QFile f(target);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray earlier = f.readAll();
        f.close();
        const QString result = w.label("Edit_1")->text();

        for (const bool diskFull : {true, false}) {
            w.messages.clear();
            if (diskFull) {
                FileSizeLimit full(64);
                QVERIFY(full.active());
                QVERIFY(!ExportPerformance(*w.f, target));
            } else {
                w.label("Edit_1")->setText(QString(40000, u'9'));
                QVERIFY(!ExportPerformance(*w.f, target));
                w.label("Edit_1")->setText(result);
            }
            QCOMPARE(w.messages.count(), 1);
            QVERIFY2(!w.messages.last().contains("was saved"), qPrintable(w.messages.last()));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY(f.readAll() == earlier);
            f.close();
            QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                     QStringList{"rating.xlsx"});
            QCOMPARE(excelApplication().connectionCount(), 0);
            QVERIFY(excelApplication().openWorkbookPaths().isEmpty());
        }
        QVERIFY(ExportPerformance(*w.f, target));
        QCOMPARE(Book(target).at(23, 4), " " + result + "  " + w.text("lbl_Capa_1"));
    }

    // "Output" asks for the file with ".xlsx" offered first; a name typed
    // without an extension becomes an .xlsx workbook, and the user is told
    // where it went. A cancelled dialog writes nothing and says nothing.
    void outputAsksForAnXlsxWorkbookAndTellsWhereItWent()
    {
        Form w(4);
        w.calculate();
        QTemporaryDir dir;
        QString offered;
        QString answer = dir.filePath("my rating");
        const ExportTargetAsker previous = setExportTargetAsker([&](QWidget*, const QString& filter) {
            offered = filter;
            return answer;
        });
        w.messages.clear();
        w.button("bnExport")->click();
        const QString written = dir.filePath("my rating.xlsx");
        QVERIFY2(offered.startsWith("Excel workbook (*.xlsx)"), qPrintable(offered));
        QVERIFY(QFile::exists(written));
        QCOMPARE(w.messages.texts(),
                 QStringList{"The workbook was saved as " + QDir::toNativeSeparators(written) + "."});
        QCOMPARE(Book(written).at(23, 4), performanceResultText(*w.f, 1));

        answer.clear();
        w.messages.clear();
        w.button("bnExport")->click();
        QVERIFY(w.messages.texts().isEmpty());
        setExportTargetAsker(previous);
    }

    // The shipped template cannot be the target: refused with a message,
    // the template unchanged.
    void templateIsNoTarget()
    {
        Form w(4);
        w.calculate();
        const QString templ = performanceTemplatePath();
        QFile f(templ);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray before = f.readAll();
        f.close();
        w.messages.clear();
        QVERIFY(!ExportPerformance(*w.f, templ));
        QCOMPARE(w.messages.count(), 1);
        QVERIFY2(w.messages.last().contains("export template"), qPrintable(w.messages.last()));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
        QVERIFY(excelApplication().openWorkbookPaths().isEmpty());
    }

    // Without the template nothing is copied, opened or saved.
    void missingTemplateStopsTheExport()
    {
        Form w(4);
        w.calculate();
        appState().LangSuffix = QStringLiteral("_XX");
        QTemporaryDir dir;
        const QString target = dir.filePath("none.xls");
        w.messages.clear();
        QVERIFY(!ExportPerformance(*w.f, target));
        QCOMPARE(w.messages.count(), 1);
        QVERIFY(w.messages.last().contains(QStringLiteral("sourcePerformance_XX.xls")));
        QVERIFY(!QFile::exists(target));
        QVERIFY(excelApplication().openWorkbookPaths().isEmpty());
    }
};

QTEST_MAIN(RatingExport)
#include "form_export.moc"
