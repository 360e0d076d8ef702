// The export templates the program directory ships: every template the
// exports can open exists in the built program directory, in every language
// the program offers, with that language's captions; and a table and a
// selection export through them write the figures their windows show, read
// back with openpyxl (a reader independent of ours).
#include "rating/performanceform_fixture.h"
#include "support_selection.h"

#include "fixtures/xlsx.h"
#include "rating/clrgrid.h"
#include "rating/performanceexport.h"
#include "rating/table.h"
#include "rating/tablereport.h"
#include "selection/selectionform.h"
#include "selection/selectionreport.h"
#include "shell/translation.h"
#include "shell/workbook/excelworkbook.h"

#include <QFile>
#include <QJsonArray>
#include <QTextStream>

namespace {

QString cellName(int row, int col)
{
    QString letters;
    for (int c = col; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(row);
}

// A caption of a language file: the value of "<key>.Caption".
QString captionOf(const QString& lngPath, const QString& key)
{
    QFile f(lngPath);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    const QString prefix = key + QStringLiteral(".Caption=");
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.startsWith(prefix))
            return line.mid(prefix.size());
    }
    return QString();
}

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Text of a cell as openpyxl read it ("" for an empty cell).
QString cellValue(const QJsonObject& book, const QString& sheet, int row, int col)
{
    const QJsonValue v = openpyxlCell(book, sheet, cellName(row, col)).value(QStringLiteral("v"));
    return v.isString() ? v.toString() : QString();
}

// "" when the cell holds the written text as a spreadsheet program takes it
// typed: a figure as a number that shows the digits written (without the
// blanks around them), any other text as it is. Otherwise what is wrong.
QString cellMismatch(const QJsonObject& book, const QString& sheet, int row, int col, const QString& written)
{
    const QJsonObject cell = openpyxlCell(book, sheet, cellName(row, col));
    const bool figure = isPlainNumberText(written);
    const QString want = figure ? written.trimmed() : written;
    const QString shown = openpyxlShownText(cell);
    const bool isNumber = cell.value(QStringLiteral("v")).isDouble();
    if (shown == want && isNumber == figure)
        return QString();
    return QStringLiteral("%1: written \"%2\", holds %3 \"%4\" (format %5)")
        .arg(cellName(row, col), written, isNumber ? QStringLiteral("the number") : QStringLiteral("the text"), shown,
             cell.value(QStringLiteral("fmt")).toString());
}

// True when a cell of the sheet "Table" holds the written text as a
// spreadsheet program takes it typed (cellMismatch); otherwise the mismatch
// is told.
bool holds(const OpenpyxlResult& book, int row, int col, const QString& written)
{
    const QString m = cellMismatch(book.workbook, QStringLiteral("Table"), row, col, written);
    if (!m.isEmpty())
        qWarning("%s", qPrintable(m));
    return m.isEmpty();
}

// The templates the exports open for the current LangSuffix and AppDir.
QStringList templatePaths()
{
    return {performanceTemplatePath(), TableExportTemplate(false), TableExportTemplate(true),
            SelectionExportTemplate()};
}

}  // namespace

class ExportTemplates : public QObject {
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

    // Every language the program offers (the language choice of the main
    // window with the system locales that matter): each template the
    // exports can open is in the built program directory, opens as a
    // workbook, carries that language's captions, and is what the builder
    // makes.
    void everyTemplateShipsInEveryLanguage_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("systemLangId");
        QTest::newRow("English") << 0 << 0x0409;
        QTest::newRow("traditional Chinese") << 1 << 0x0404;
        QTest::newRow("simplified Chinese") << 1 << 0x0804;
        QTest::newRow("Russian") << 2 << 0x0409;
    }
    void everyTemplateShipsInEveryLanguage()
    {
        QFETCH(int, language);
        QFETCH(int, systemLangId);
        const LanguageChoice choice = chooseLanguage(language, systemLangId);
        QVERIFY(choice.suffixChanges);
        const QString shipped = QStringLiteral(CS_PROGDIR_OUT) + QLatin1Char('/');
        appState().LangSuffix = choice.langSuffix;

        appState().AppDir = perftest::demoDir();
        const QStringList built = templatePaths();
        appState().AppDir = shipped;
        const QStringList paths = templatePaths();
        QCOMPARE(paths.size(), 4);
        for (int i = 0; i < paths.size(); ++i) {
            QVERIFY2(QFileInfo(paths[i]).isFile(), qPrintable(paths[i]));
            QVERIFY2(bytesOf(paths[i]) == bytesOf(built[i]), qPrintable(paths[i]));
            QVERIFY2(ExcelWorkbook::load(paths[i]).has_value(), qPrintable(paths[i]));
        }
        QVERIFY(paths[1].endsWith("sourceTable" + choice.langSuffix + ".xls"));
        QVERIFY(paths[2].endsWith(QStringLiteral("sourceTable1_eng_emp.xls")));

        // The captions of the language (the full-range template is English).
        const QString lng = shipped + choice.langName + QStringLiteral(".lng");
        const QString title = "CORVANE " + captionOf(lng, "frmPerformance.lbl_reporttitle");
        const auto rating = ExcelWorkbook::load(paths[0]);
        const auto table = ExcelWorkbook::load(paths[1]);
        const auto selection = ExcelWorkbook::load(paths[3]);
        QCOMPARE(rating->cellText(0, 4, 2), title);
        QCOMPARE(table->cellText(0, 4, 2), title);
        QCOMPARE(table->cellText(0, 6, 2), captionOf(lng, "frmPerformance.lbl_input1"));
        QCOMPARE(table->cellText(0, 52, 2), captionOf(lng, "frmPerformance.lbl_Cofficients") + " :");
        QCOMPARE(selection->cellText(0, 4, 2), captionOf(lng, "frmSelection.lbl_reporttitle"));
        QCOMPARE(selection->cellText(0, 9, 3), captionOf(lng, "frmSelection.lbl_ref") + " :");
        QCOMPARE(selection->cellText(0, 23, 2), captionOf(lng, "frmSelection.lbl_model") + " 1 :");
        QCOMPARE(selection->cellText(0, 30, 5), captionOf(lng, "frmSelection.lbl_massHP") + " :");
        QVERIFY(!captionOf(lng, "frmSelection.lbl_massHP").isEmpty());
        appState().LangSuffix = QStringLiteral("_eng");
    }

    // The three-row table export through the shipped template: every cell
    // of the grids lands where the export puts it, as the window shows it,
    // its figures as numbers.
    void tableExportsHoldTheWindowsFigures()
    {
        perftest::Form w(4);
        QPointer<TfrmTable> t = perftest::openTableWindow(w);
        QVERIFY(t);
        auto grid = [&t](const char* name) { return t->component<TColorStringGrid>(QString::fromLatin1(name)); };
        QVERIFY(!grid("grdTable")->Cells(2, 10).isEmpty());

        QTemporaryDir dir;
        const QString threeRow = dir.filePath(QStringLiteral("table.xlsx"));
        QVERIFY(ExportPerformanceTable(t, false, threeRow));

        const OpenpyxlResult r = readWithOpenpyxl(threeRow);
        if (r.status == OpenpyxlResult::Unavailable)
            QSKIP(qPrintable(r.message));
        QVERIFY2(r.status == OpenpyxlResult::Ok, qPrintable(r.message));
        const QString sheet = QStringLiteral("Table");
        int filled = 0;
        int figures = 0;
        for (int c = 0; c <= 8; ++c) {
            QVERIFY(holds(r, 20, 5 * c + 2, grid("grdTitle")->Cells(c, 0)));
            for (int row = 0; row <= 29; ++row) {
                const QString text = grid("grdTable")->Cells(c, row);
                QVERIFY(holds(r, row + 21, 5 * c + 3, text));
                filled += text.isEmpty() ? 0 : 1;
                figures += isPlainNumberText(text) ? 1 : 0;
            }
        }
        QVERIFY(filled > 100);
        QVERIFY(figures > 100);
        for (int c = 0; c <= 10; ++c)
            for (int row = 0; row <= 4; ++row)
                QVERIFY(holds(r, row + 54, 4 * c + 3, grid("grdCoefficients")->Cells(c, row)));
        for (int row = 0; row <= 6; ++row) {
            QVERIFY(holds(r, row + 8, 6, grid("grdInput")->Cells(0, row) + " :"));
            QVERIFY(holds(r, row + 8, 25, grid("grdInput")->Cells(1, row)));
        }
        QCOMPARE(cellValue(r.workbook, sheet, 15, 6), TableSpeedLinesFor(*t, 0).first);
        // Every figure is a number, so a chart or a formula over the cells takes it.
        QCOMPARE(openpyxlFiguresStoredAsText(r.workbook, sheet), QStringList());
        QVERIFY(openpyxlNumberCells(r.workbook, sheet).size() >= figures + 50);  // with the coefficients
        // The template's own layout stays: its title, bold, across the sheet.
        QCOMPARE(cellValue(r.workbook, sheet, 4, 2), "CORVANE " + w.text("lbl_reporttitle"));
        QVERIFY(openpyxlCell(r.workbook, sheet, "B4").value("bold").toBool());
        QVERIFY(r.workbook.value("sheets").toArray().first().toObject().value("merged").toArray().contains("B4:AT4"));
        delete t.data();
    }

    // The full-range export (the window built over the whole envelope)
    // through the shipped template: all 13 grid columns of 100 rows and the
    // coefficients as the window shows them, its figures as numbers.
    void fullRangeExportHoldsTheWindowsFigures()
    {
        struct Restore {
            ~Restore() { appState().InformRec.FullRangeTableOption = 0; }
        } restore;
        perftest::Form w(4);
        appState().InformRec.FullRangeTableOption = 1;
        QPointer<TfrmTable> t = perftest::openTableWindow(w);
        QVERIFY(t);
        auto grid = [&t](const char* name) { return t->component<TColorStringGrid>(QString::fromLatin1(name)); };
        QVERIFY(!t->component<QPushButton>(QStringLiteral("bnExport2"))->isHidden());

        QTemporaryDir dir;
        const QString fullRange = dir.filePath(QStringLiteral("full range.xlsx"));
        QVERIFY(ExportPerformanceTable(t, true, fullRange));
        const OpenpyxlResult f = readWithOpenpyxl(fullRange);
        if (f.status == OpenpyxlResult::Unavailable)
            QSKIP(qPrintable(f.message));
        QVERIFY2(f.status == OpenpyxlResult::Ok, qPrintable(f.message));
        const QString sheet = QStringLiteral("Table");
        int figures = 0;
        for (int c = 0; c <= 12; ++c) {
            QVERIFY(holds(f, 20, c + 3, grid("grdTitle")->Cells(c, 0)));
            for (int row = 0; row <= 99; ++row) {
                const QString text = grid("grdTable")->Cells(c, row);
                QVERIFY(holds(f, row + 21, c + 3, text));
                figures += isPlainNumberText(text) ? 1 : 0;
            }
        }
        QVERIFY(figures > 200);
        for (int c = 0; c <= 10; ++c)
            for (int row = 0; row <= 4; ++row)
                QVERIFY(holds(f, row + 124, c + 3, grid("grdCoefficients")->Cells(c, row)));
        for (int row = 0; row <= 6; ++row)
            QVERIFY(holds(f, row + 8, 15, grid("grdInput")->Cells(1, row)));
        QCOMPARE(openpyxlFiguresStoredAsText(f.workbook, sheet), QStringList());
        QVERIFY(openpyxlNumberCells(f.workbook, sheet).size() >= figures + 40);  // with the coefficients
        delete t.data();
    }

    // The selection export through the shipped template: inputs, speed row
    // and both models' results as the window shows them, under the
    // template's captions.
    void selectionExportHoldsTheWindowsFigures()
    {
        MessageCapture msgs;
        resetSelectionLayerState();
        QVERIFY(perftest::openDemoData());
        appState().MessageLangID = 1033;
        QVERIFY(makeSeriesCurrent(41));
        std::unique_ptr<TfrmSelection> f(new TfrmSelection);
        f->setAttribute(Qt::WA_DeleteOnClose, false);
        f->show();
        f->FormActivate();
        auto text = [&f](const char* name) {
            if (auto* e = f->findChild<QLineEdit*>(QString::fromLatin1(name)))
                return e->text();
            if (auto* c = f->findChild<QComboBox*>(QString::fromLatin1(name)))
                return c->currentText();
            if (auto* l = f->findChild<QLabel*>(QString::fromLatin1(name)))
                return l->text();
            return QStringLiteral("<none>");
        };
        f->findChild<QLineEdit*>(QStringLiteral("EditCoolCapac"))->setText(QStringLiteral("200"));
        f->bnCalculateClick();
        QVERIFY(!f->resultLabel(1, 0)->text().isEmpty());
        QVERIFY(!f->resultLabel(2, 0)->text().isEmpty());

        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("selection.xlsx"));
        QVERIFY2(ExportSelection(f.get(), target), qPrintable(msgs.texts().join(" | ")));
        const OpenpyxlResult r = readWithOpenpyxl(target);
        if (r.status == OpenpyxlResult::Unavailable)
            QSKIP(qPrintable(r.message));
        QVERIFY2(r.status == OpenpyxlResult::Ok, qPrintable(r.message));
        const QString sheet = QStringLiteral("Selection");
        // Figures are numbers: none is left as a text.
        QCOMPARE(openpyxlFiguresStoredAsText(r.workbook, sheet), QStringList());
        QCOMPARE(cellValue(r.workbook, sheet, 9, 5), text("ComboRefrigerant") + "  ");
        QCOMPARE(cellValue(r.workbook, sheet, 10, 5), text("EditCoolCapac") + "  " + text("lbl_Capa_1"));
        QCOMPARE(cellValue(r.workbook, sheet, 12, 5), text("EditTE") + "  " + text("lbl_Temp_1"));
        QCOMPARE(cellValue(r.workbook, sheet, 14, 3), text("ComboTLiquid") + " :");
        QCOMPARE(cellValue(r.workbook, sheet, 18, 3), text("lbl_Frequency"));
        QCOMPARE(cellValue(r.workbook, sheet, 18, 5), text("EditRPM") + " Hz");
        const int rows[] = {0, 1, 3, 4, 5, 6, 8, 9};
        const char* units[] = {nullptr,       "lbl_Capa_2", nullptr, "lbl_Capa_4", "lbl_Power",
                               "lbl_Current", "lbl_EER_1",  nullptr, "lbl_Flow_1", "lbl_Flow_2"};
        int figures = 0;
        for (int k = 0; k < 8; ++k)
            for (int m = 1; m <= 2; ++m) {
                const int r0 = rows[k];
                const QString value = f->resultLabel(m, r0)->text();
                const QString unit = units[r0] ? text(units[r0]) : QString();
                const QString written = " " + value + "  " + unit;
                const QString wrong = cellMismatch(r.workbook, sheet, 23 + k, m == 1 ? 4 : 6, written);
                QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
                figures += isPlainNumberText(written) ? 1 : 0;
            }
        // The first result row has no unit: its figures are numbers.
        QCOMPARE(figures, 2);
        QCOMPARE(openpyxlNumberCells(r.workbook, sheet).size(), figures);
        // The template's captions beside them.
        QCOMPARE(cellValue(r.workbook, sheet, 9, 3), text("lbl_ref") + " :");
        QCOMPARE(cellValue(r.workbook, sheet, 24, 2), text("lbl_cooling2") + " :");
        QCOMPARE(cellValue(r.workbook, sheet, 24, 5), text("lbl_cooling2") + " :");
        QVERIFY(cellValue(r.workbook, sheet, 2, 4).startsWith(text("lbl_version") + " "));
    }
};

QTEST_MAIN(ExportTemplates)
#include "form_exporttemplates.moc"
