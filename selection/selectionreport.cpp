/*
 * Builds the selection report page and fills the workbook export from what the selection window
 * shows at that moment, then composes and opens the series' technical manual. Small helpers find
 * labels, line edits and combo boxes by object name, and a missing widget gives empty text rather
 * than failing. They also gather the unit captions, the input texts in report order and the speed
 * row for the current series group. BuildSelectionReport places these as named items at fixed
 * report positions, and ExportSelection writes the same texts into cells of a copied template.
 * Both walk the same printed result rows for both model columns.
 */
#include "selection/selectionreport.h"

#include "engine/base/appstate.h"
#include "engine/base/messages.h"
#include "selection/selectionform.h"
#include "selection/selectionstate.h"
#include "shell/excelexport.h"
#include "shell/mainwindow.h"
#include "shell/programfiles.h"
#include "shell/workbook/excel.h"

#include <QComboBox>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace {

// Height of every label made by label(); heading() raises it to 28 and the title is raised to 40
// afterwards.
constexpr int kLabelHeight = 22;

// Result rows that are printed and exported, in this order; rows 2, 7 and 10..13 are skipped. The
// report therefore has eight result lines, and the export fills rows 23..30.
const std::array<int, 8> kPrintedRows{0, 1, 3, 4, 5, 6, 8, 9};

// findChild searches the whole widget tree below `form`; no label of that name gives an empty
// string.
QString labelText(const QWidget& form, const char* name)
{
    const auto* l = form.findChild<QLabel*>(QString::fromLatin1(name));
    return l ? l->text() : QString();
}

// Tries a line edit first, then a combo box of the same name (its current text), so one name may
// stand for either kind; neither gives an empty string.
QString editText(const QWidget& form, const char* name)
{
    if (const auto* e = form.findChild<QLineEdit*>(QString::fromLatin1(name)))
        return e->text();
    if (const auto* c = form.findChild<QComboBox*>(QString::fromLatin1(name)))
        return c->currentText();
    return QString();
}

// Every report label shares the standard height; the default is left-aligned text in Times 16.
ReportItem label(const QString& name, double left, double top, double width, const QString& text,
                 Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter, const QFont& font = reportTimesFont(16))
{
    return reportLabel(name, QRectF(left, top, width, kLabelHeight), text, align, font);
}

// A section heading spans 32..713 across the page, centred, bold 21, blue and 28 high.
ReportItem heading(const QString& name, double top, const QString& text)
{
    ReportItem it = label(name, 32, top, 681, text, Qt::AlignCenter, reportTimesFont(21, true));
    it.rect.setHeight(28);
    it.color = Qt::blue;
    return it;
}

// Units of the input rows 1..9 and of the result rows 0..13: the captions
// the unit labels show now.
struct UnitCaptions {
    std::array<QString, 10> input;
    std::array<QString, 14> output;
};

// Index 0 of `input` stays empty so index i matches input row i. Rows with a null name, such as
// the refrigerant and the power supply, get no unit, and neither does result row 0 (the model).
UnitCaptions CollectUnitCaptions(const QWidget& form)
{
    UnitCaptions u;
    const char* inputUnits[10] = {nullptr,      nullptr,      "lbl_Capa_1", nullptr,      "lbl_Temp_1",
                                  "lbl_Temp_2", "lbl_Temp_3", "lbl_Temp_4", "lbl_Temp_5", "lbl_Temp_6"};
    for (int i = 1; i <= 9; ++i)
        u.input[i] = inputUnits[i] ? labelText(form, inputUnits[i]) : QString();
    const char* outputUnits[14] = {nullptr,       "lbl_Capa_2", "lbl_Capa_3", "lbl_Capa_4", "lbl_Power",
                                   "lbl_Current", "lbl_EER_1",  "lbl_EER_2",  "lbl_Flow_1", "lbl_Flow_2",
                                   "lbl_OilFlow", "lbl_Temp_7", "lbl_Capa_5", "lbl_Temp_8"};
    for (int r = 0; r < 14; ++r)
        u.output[r] = outputUnits[r] ? labelText(form, outputUnits[r]) : QString();
    return u;
}

// The nine input texts in report order.
std::array<QString, 10> inputTexts(const QWidget& form)
{
    // Both combo boxes here (refrigerant and power) are read through editText's combo-box
    // fallback.
    const char* names[10] = {nullptr,  "ComboRefrigerant", "EditCoolCapac", "ComboPower",   "EditTE",
                             "EditTC", "EditLiquidTemp",   "EditSuctionSH", "EditUsefulSH", "EditDischTemp"};
    std::array<QString, 10> t;
    for (int i = 1; i <= 9; ++i)
        t[i] = editText(form, names[i]);
    return t;
}

// Caption and value of the speed row by series group; both empty for the
// groups that rate at no entered speed.
QPair<QString, QString> speedRow(const QWidget& form, bool forExport)
{
    // Group 2 always shows the fixed text "2950 RPM", and its " :" suffix is added only for the
    // report, not for the export. KJ groups show the entered opening with "%" even when EditRPM is
    // absent, giving just " %".
    const int group = appState().Serial_Type;
    const auto* rpm = form.findChild<QLineEdit*>(QStringLiteral("EditRPM"));
    const QString speed = rpm ? rpm->text() : QString();
    const bool shown = rpm && !rpm->isHidden();
    if (group == 2)
        return {labelText(form, "lblRpm_Title") + (forExport ? QString() : QStringLiteral(" :")),
                QStringLiteral("2950 RPM")};
    if (isKJGroup(group))
        return {labelText(form, "lbl_Actuator"), speed + QStringLiteral(" %")};
    // A frequency only where the window shows one.
    if ((group == 4 || group == 5 || group == 9 || group == 10) && shown)
        return {labelText(form, "lbl_Frequency"), speed + QStringLiteral(" Hz")};
    return {};
}

}  // namespace

// Positions are report pixels from the top-left of the printable area. Items are appended top to
// bottom: logo and version line, title, nine input rows plus the speed row, a rule, then the
// result rows.
ReportPage BuildSelectionReport(const TfrmSelection& form)
{
    const AppState& app = appState();
    const UnitCaptions units = CollectUnitCaptions(form);
    const std::array<QString, 10> inputs = inputTexts(form);
    ReportPage page;
    page.title = labelText(form, "lbl_printreporttitle");

    ReportItem logo;
    logo.kind = ReportItem::Kind::Image;
    logo.name = QStringLiteral("imgLogo");
    logo.rect = QRectF(8, 8, 281, 56);
    logo.text = programFile(QStringLiteral("Img\\Logo.jpg"));
    page.items << logo;

    page.items << label(QStringLiteral("qlblVersion"), 312, 19, 393,
                        labelText(form, "lbl_version") + QLatin1Char(' ') + app.Version + QStringLiteral("     ") +
                            labelText(form, "lbl_date") + QLatin1Char(' ') + app.BuildDate,
                        Qt::AlignRight | Qt::AlignVCenter);
    ReportItem title = label(QStringLiteral("lbl21"), 37, 72, 644, labelText(form, "lbl_reporttitle"), Qt::AlignCenter,
                             reportTimesFont(32));
    title.rect.setHeight(40);
    page.items << title;

    // Inputs.
    page.items << heading(QStringLiteral("QRLabel1"), 131, labelText(form, "lbl_input1"));
    const auto* liquidMode = form.findChild<QComboBox*>(QStringLiteral("ComboTLiquid"));
    const auto* gasMode = form.findChild<QComboBox*>(QStringLiteral("ComboTGas"));
    // Captions 6 and 7 come from the current texts of ComboTLiquid and ComboTGas, so they follow
    // what those combo boxes show.
    const QString captions[10] = {
        QString(),
        labelText(form, "lbl_ref") + QStringLiteral(" :"),
        labelText(form, "lbl_cooling") + QStringLiteral(" :"),
        labelText(form, "lbl_PowerSupply") + QStringLiteral(" :"),
        labelText(form, "lbl_evap") + QStringLiteral(" :"),
        labelText(form, "lbl_cond") + QStringLiteral(" :"),
        (liquidMode ? liquidMode->currentText() : QString()) + QStringLiteral(" :"),
        (gasMode ? gasMode->currentText() : QString()) + QStringLiteral(" :"),
        labelText(form, "lbl_Userful") + QStringLiteral(" :"),
        labelText(form, "lbl_disch") + QStringLiteral(" :"),
    };
    const char* captionNames[10] = {nullptr, "lbl1", "lbl2",      "lbl3",      "lbl4",
                                    "lbl5",  "lbl6", "QRLabel17", "QRLabel18", "QRLabel19"};
    for (int i = 1; i <= 9; ++i) {
        // Input rows are 32 apart from 171: row 1 at 171, row 4 at 267, row 9 at 427.
        const double top = 171 + 32 * (i - 1);
        page.items << label(QString::fromLatin1(captionNames[i]), 168, top, 200, captions[i],
                            Qt::AlignRight | Qt::AlignVCenter);
        page.items << label(QStringLiteral("lbl_Input_%1").arg(i), 373, top, 128,
                            QLatin1Char(' ') + inputs[i] + QStringLiteral("  ") + units.input[i]);
    }
    const auto [speedCaption, speedValue] = speedRow(form, false);
    // The speed row takes the next slot after row 9 (171 + 32 × 9 = 459) and is emitted even when
    // both texts are empty.
    page.items << label(QStringLiteral("clbl_Input_10"), 168, 459, 200, speedCaption,
                        Qt::AlignRight | Qt::AlignVCenter);
    page.items << label(QStringLiteral("lbl_Input_10"), 373, 459, 128, speedValue);

    ReportItem line;
    line.kind = ReportItem::Kind::Line;
    line.name = QStringLiteral("QRShape1");
    line.rect = QRectF(32, 501, 681, 0);
    page.items << line;

    // Results: the rows the window shows, model 1 and model 2.
    page.items << heading(QStringLiteral("QRLabel2"), 523, labelText(form, "lbl_output1"));
    // Only the first ten entries of these 14-element arrays are given; the rest are null. Every
    // row in kPrintedRows has non-null entries, including row 0, whose caption is built separately
    // with the model number.
    const char* rowCaptions[14] = {"lbl_model",    "lbl_cooling2", nullptr, "lbl_evapC",  "lbl_PowerInput",
                                   "lbl_Current2", "lbl_COP",      nullptr, "lbl_massLP", "lbl_massHP"};
    const char* names1[14] = {"lbl7",  "lbl8",  nullptr, "lbl10",    "lbl11",
                              "lbl12", "lbl13", nullptr, "QRLabel6", "QRLabel7"};
    const char* names2[14] = {"lbl14", "lbl15", nullptr, "lbl17",     "lbl18",
                              "lbl19", "lbl20", nullptr, "QRLabel10", "QRLabel11"};
    int k = 0;
    for (int r : kPrintedRows) {
        // Result rows are 32 apart from 571: the first printed row (0) is at 571, the eighth (row
        // 9) at 795.
        const double top = 571 + 32 * k++;
        for (int m = 1; m <= 2; ++m) {
            const QString caption = r == 0 ? labelText(form, "lbl_model") + QStringLiteral(" %1 :").arg(m)
                                           : labelText(form, rowCaptions[r]) + QStringLiteral(" :");
            // The model 2 column is shifted 339 pixels to the right of model 1 (26→365, 224→563).
            const double captionLeft = m == 1 ? 26 : 365;
            const double valueLeft = m == 1 ? 224 : 563;
            page.items << label(QString::fromLatin1(m == 1 ? names1[r] : names2[r]), captionLeft, top, 192, caption,
                                Qt::AlignRight | Qt::AlignVCenter);
            // A null result label leaves the value empty, but the unit caption is still appended,
            // unlike the export's placeholder.
            const QLabel* result = form.resultLabel(m, r);
            page.items << label(
                QStringLiteral("lbl_Output_%1_%2").arg(m).arg(r), valueLeft, top, 128,
                QLatin1Char(' ') + (result ? result->text() : QString()) + QStringLiteral("  ") + units.output[r]);
        }
    }
    return page;
}

void PreviewSelectionReport(TfrmSelection* form)
{
    // `form` is dereferenced, so it must not be null.
    PreviewReportPage(BuildSelectionReport(*form), form);
}

QString SelectionExportTemplate()
{
    const AppState& app = appState();
    return programFile(app.AppDir + QStringLiteral("sourceSelection") + app.LangSuffix + QStringLiteral(".xls"));
}

// Nothing is opened until a target exists: an empty target (dialog cancelled or chooseExportTarget
// declining) returns false at once. Any ExcelError from begin() through finish() is shown and
// yields false; reportExportWritten runs only after finish() returned normally.
bool ExportSelection(TfrmSelection* form, const QString& givenTarget)
{
    const AppState& app = appState();
    const UnitCaptions units = CollectUnitCaptions(*form);
    // The template of the language; without it there is nothing to fill.
    const QString templatePath = SelectionExportTemplate();
    const QString target =
        chooseExportTarget(form, templatePath,
                           textOfLanguage(QStringLiteral("the selection"), QStringLiteral("選型結果"),
                                          QStringLiteral("选型结果"), QStringLiteral("результаты подбора")),
                           givenTarget);
    if (target.isEmpty())
        return false;

    TAdvExcel excel;
    WorkbookExport file(excel, templatePath, target);
    try {
        if (!file.begin())
            return false;

        const std::array<QString, 10> inputs = inputTexts(*form);
        // Writes one text into one cell; row and column are narrowed to quint16 for PutArrayAt.
        auto put = [&excel](int row, int col, const QString& text) {
            excel.PutArrayAt(static_cast<quint16>(row), static_cast<quint16>(col), {text}, dirDown);
        };
        // Same version and date line as the report header.
        put(2, 4,
            labelText(*form, "lbl_version") + QLatin1Char(' ') + app.Version + QStringLiteral("     ") +
                labelText(*form, "lbl_date") + QLatin1Char(' ') + app.BuildDate);
        put(14, 3, editText(*form, "ComboTLiquid") + QStringLiteral(" :"));
        put(15, 3, editText(*form, "ComboTGas") + QStringLiteral(" :"));
        // Inputs go to column 5, rows 9..17: input 1 at row 9, input 9 at row 17.
        for (int i = 1; i <= 9; ++i)
            put(8 + i, 5, inputs[i] + QStringLiteral("  ") + units.input[i]);
        const int group = app.Serial_Type;
        // Row 18 is written only for groups that can have a speed row; for the others the
        // template's cells stay as they are.
        if (group == 2 || isKJGroup(group) || isFrequencyScrewGroup(group)) {
            const auto [caption, value] = speedRow(*form, true);
            put(18, 3, caption);
            put(18, 5, value);
        }
        int k = 0;
        for (int r : kPrintedRows) {
            // k is raised before use, so the first printed row lands in sheet row 23 and the
            // eighth in row 30.
            ++k;
            for (int m = 1; m <= 2; ++m) {
                const QLabel* result = form->resultLabel(m, r);
                const QString text = result ? result->text() : QString();
                // Model 1 goes to column 4 and model 2 to column 6; an empty result is written as
                // " - - - -" instead of a bare unit.
                put(22 + k, m == 1 ? 4 : 6,
                    text.isEmpty() ? QStringLiteral(" - - - -")
                                   : QLatin1Char(' ') + text + QStringLiteral("  ") + units.output[r]);
            }
        }
        file.finish();
    } catch (const ExcelError& e) {
        showExcelExportError(e);
        return false;
    }
    reportExportWritten(target);
    return true;
}

// Only the KJ series appends LangSuffix. For example, short name "KJ" gives AppDir +
// "Tdata\KJ\KJ-Technical Manual" + LangSuffix + ".pdf", with backslash separators.
QString SelectionTechnicalManualPath()
{
    const AppState& app = appState();
    const QString name = app.SerialShortName;
    const QString suffix = name == QLatin1String("KJ") ? app.LangSuffix : QString();
    return app.AppDir + QStringLiteral("Tdata\\") + name + QLatin1Char('\\') + name +
           QStringLiteral("-Technical Manual") + suffix + QStringLiteral(".pdf");
}

void OpenSelectionTechnicalManual()
{
    const QString path = SelectionTechnicalManualPath();
    // When frmMain() returns null, a message containing the path is shown instead of opening the
    // document.
    if (TfrmMain* main = frmMain())
        main->OpenDocument(path);
    else
        showMessage(QStringLiteral("This file(") + path + QStringLiteral(") is not exist, please contact Corvane!"),
                    MsgKind::Information);
}
