// The export templates the program directory ships: every template the
// exports can open exists in the built program directory, in every language
// the program offers, with that language's captions; and a table and a
// selection export through them write the figures their windows show, read
// back with openpyxl (a reader independent of ours). Every template, and
// every export written from one, prints scaled to the page's width: the
// rating and the selection on one page, the tables on as many pages as
// their rows need.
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
#include "shell/workbook/xlsxpackage.h"

#include <QFile>
#include <QJsonArray>
#include <QTextStream>
#include <QXmlStreamReader>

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

// How the one worksheet of a workbook asks to be printed, as its XML says.
struct PageFit {
    QString error;              // why the worksheet could not be read
    QStringList children;       // the worksheet's elements, in order
    QStringList sheetPr;        // the elements of its sheetPr, in order
    bool fitToPage = false;     // sheetPr/pageSetUpPr fitToPage
    QString fitToWidth = "1";   // pageSetup's, with the schema's defaults
    QString fitToHeight = "1";  // ("0": as many pages as needed)
    bool operator==(const PageFit&) const = default;
};

PageFit pageFitOf(const QString& path)
{
    PageFit fit;
    const auto parts = unpackXlsxPackage(bytesOf(path), &fit.error);
    if (!parts)
        return fit;
    QList<QByteArray> sheets;
    for (const auto& [name, bytes] : *parts)
        if (name.startsWith(QLatin1String("xl/worksheets/")) && name.endsWith(QLatin1String(".xml")))
            sheets << bytes;
    if (sheets.size() != 1) {
        fit.error = QStringLiteral("%1 worksheets").arg(sheets.size());
        return fit;
    }
    QXmlStreamReader rd(sheets.first());
    QStringList open;  // the elements the reader is in
    while (!rd.atEnd()) {
        const auto token = rd.readNext();
        if (token == QXmlStreamReader::EndElement) {
            open.removeLast();
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QString name = rd.name().toString();
        const QString parent = open.isEmpty() ? QString() : open.last();
        open << name;
        auto attribute = [&rd](const char* a) { return rd.attributes().value(QLatin1String(a)).toString(); };
        if (parent == QLatin1String("worksheet"))
            fit.children << name;
        if (parent == QLatin1String("sheetPr"))
            fit.sheetPr << name;
        if (parent == QLatin1String("sheetPr") && name == QLatin1String("pageSetUpPr"))
            fit.fitToPage = attribute("fitToPage") == QLatin1String("1") || attribute("fitToPage") == "true";
        if (parent == QLatin1String("worksheet") && name == QLatin1String("pageSetup")) {
            if (rd.attributes().hasAttribute(QLatin1String("fitToWidth")))
                fit.fitToWidth = attribute("fitToWidth");
            if (rd.attributes().hasAttribute(QLatin1String("fitToHeight")))
                fit.fitToHeight = attribute("fitToHeight");
        }
    }
    if (rd.hasError())
        fit.error = rd.errorString();
    return fit;
}

// The first of `elements` that stands out of the order `order` gives (or
// is not in it); "" when they keep it. Elements may repeat.
QString outOfOrder(const QStringList& elements, const QStringList& order)
{
    qsizetype at = 0;
    for (const QString& e : elements) {
        const qsizetype i = order.indexOf(e);
        if (i < at)
            return e;
        at = i;
    }
    return QString();
}

// The order of a worksheet's elements and of its sheetPr's, as the
// spreadsheet schema has them (a spreadsheet program refuses a sheet out of
// it).
const QStringList kWorksheetOrder = QStringLiteral(
                                        "sheetPr dimension sheetViews sheetFormatPr cols sheetData sheetCalcPr "
                                        "sheetProtection protectedRanges scenarios autoFilter sortState "
                                        "dataConsolidate customSheetViews mergeCells phoneticPr conditionalFormatting "
                                        "dataValidations hyperlinks printOptions pageMargins pageSetup headerFooter "
                                        "rowBreaks colBreaks customProperties cellWatches ignoredErrors smartTags "
                                        "drawing legacyDrawing legacyDrawingHF drawingHF picture oleObjects controls "
                                        "webPublishItems tableParts extLst")
                                        .split(u' ');
const QStringList kSheetPrOrder{"tabColor", "outlinePr", "pageSetUpPr"};

// "" when the workbook's sheet switches fitting to pages on, one page wide
// and `pagesTall` pages tall ("0": as many as its rows need), its elements in
// the schema's order; otherwise what is wrong.
QString pageFitFault(const PageFit& fit, const QString& pagesTall)
{
    if (!fit.error.isEmpty())
        return fit.error;
    QStringList faults;
    if (fit.children.value(0) != QLatin1String("sheetPr"))
        faults << QStringLiteral("the sheet does not begin with sheetPr");
    if (!fit.fitToPage)
        faults << QStringLiteral("fitting to pages is off");
    if (fit.fitToWidth != QLatin1String("1") || fit.fitToHeight != pagesTall)
        faults << QStringLiteral("fits to %1 x %2 pages").arg(fit.fitToWidth, fit.fitToHeight);
    if (const QString e = outOfOrder(fit.children, kWorksheetOrder); !e.isEmpty())
        faults << e + QStringLiteral(" out of the worksheet's order: ") + fit.children.join(u' ');
    if (const QString e = outOfOrder(fit.sheetPr, kSheetPrOrder); !e.isEmpty())
        faults << e + QStringLiteral(" out of sheetPr's order");
    return faults.join(QStringLiteral("; "));
}

// The selection window of the demonstration series 41 after a search for
// 200 kW, both result columns filled.
std::unique_ptr<TfrmSelection> selectionWithResults()
{
    resetSelectionLayerState();
    if (!perftest::openDemoData())
        return nullptr;
    appState().MessageLangID = 1033;
    if (!makeSeriesCurrent(41))
        return nullptr;
    std::unique_ptr<TfrmSelection> f(new TfrmSelection);
    f->setAttribute(Qt::WA_DeleteOnClose, false);
    f->show();
    f->FormActivate();
    f->findChild<QLineEdit*>(QStringLiteral("EditCoolCapac"))->setText(QStringLiteral("200"));
    f->bnCalculateClick();
    return f;
}

enum class ExportKind { Rating, Table, FullRangeTable, Selection };

// Writes one export of the kind into `target` through the demonstration
// directory's template; the template's path, or "" when the export failed.
QString exportOfKind(ExportKind kind, const QString& target)
{
    if (kind == ExportKind::Selection) {
        const auto f = selectionWithResults();
        return f && ExportSelection(f.get(), target) ? SelectionExportTemplate() : QString();
    }
    struct Restore {
        ~Restore() { appState().InformRec.FullRangeTableOption = 0; }
    } restore;
    perftest::Form w(4);
    if (kind == ExportKind::Rating) {
        w.calculate();
        return ExportPerformance(*w.f, target) ? performanceTemplatePath() : QString();
    }
    const bool fullRange = kind == ExportKind::FullRangeTable;
    appState().InformRec.FullRangeTableOption = fullRange ? 1 : 0;
    QPointer<TfrmTable> t = perftest::openTableWindow(w);
    const bool written = t && ExportPerformanceTable(t, fullRange, target);
    delete t.data();
    return written ? TableExportTemplate(fullRange) : QString();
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

    // Every template the program directory ships switches fitting to pages
    // on: the rating and the selection print on one page, the tables one
    // page wide and as many pages tall as their rows need.
    void everyTemplatePrintsToItsPages_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("pagesTall");
        for (const char* suffix : {"_eng", "_TR", "_GB", "_RUS"}) {
            for (const char* name : {"sourcePerformance", "sourceSelection"})
                QTest::newRow(qPrintable(QString::fromLatin1(name) + QLatin1String(suffix)))
                    << QString::fromLatin1(name) + QLatin1String(suffix) + ".xls" << QStringLiteral("1");
            QTest::newRow(qPrintable(QStringLiteral("sourceTable") + QLatin1String(suffix)))
                << QStringLiteral("sourceTable") + QLatin1String(suffix) + ".xls" << QStringLiteral("0");
        }
        QTest::newRow("sourceTable1_eng_emp") << QStringLiteral("sourceTable1_eng_emp.xls") << QStringLiteral("0");
    }
    void everyTemplatePrintsToItsPages()
    {
        QFETCH(QString, file);
        QFETCH(QString, pagesTall);
        const QString path = QStringLiteral(CS_PROGDIR_OUT) + QLatin1Char('/') + file;
        QVERIFY2(QFileInfo(path).isFile(), qPrintable(path));
        const QString fault = pageFitFault(pageFitOf(path), pagesTall);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    // An export keeps its template's page fitting: the link rewrites the
    // cells of the sheet and leaves its sheetPr and page setup as they were.
    void exportsKeepTheirTemplatesPageFitting_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("pagesTall");
        QTest::newRow("rating") << int(ExportKind::Rating) << QStringLiteral("1");
        QTest::newRow("table") << int(ExportKind::Table) << QStringLiteral("0");
        QTest::newRow("full-range table") << int(ExportKind::FullRangeTable) << QStringLiteral("0");
        QTest::newRow("selection") << int(ExportKind::Selection) << QStringLiteral("1");
    }
    void exportsKeepTheirTemplatesPageFitting()
    {
        QFETCH(int, kind);
        QFETCH(QString, pagesTall);
        MessageCapture msgs;
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("export.xlsx"));
        const QString templatePath = exportOfKind(ExportKind(kind), target);
        QVERIFY2(!templatePath.isEmpty(), qPrintable(msgs.texts().join(" | ")));
        const PageFit written = pageFitOf(target);
        const QString fault = pageFitFault(written, pagesTall);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QVERIFY(written == pageFitOf(templatePath));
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
        const std::unique_ptr<TfrmSelection> f = selectionWithResults();
        QVERIFY(f);
        auto text = [&f](const char* name) {
            if (auto* e = f->findChild<QLineEdit*>(QString::fromLatin1(name)))
                return e->text();
            if (auto* c = f->findChild<QComboBox*>(QString::fromLatin1(name)))
                return c->currentText();
            if (auto* l = f->findChild<QLabel*>(QString::fromLatin1(name)))
                return l->text();
            return QStringLiteral("<none>");
        };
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
