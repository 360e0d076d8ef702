/*
 * Builds the rating report page and fills it from the rating form. FormCreate places every label
 * at a fixed position on QuickRep1, and FillPerformanceReport then writes texts into those labels
 * by name, read from the form through performanceText. Only one report object exists at a time:
 * reportInstance holds it, and frmRptPerformance creates it and lays it out on first use, so later
 * prints only overwrite texts. CollectPerformanceCaptions must run before any value is written,
 * because the input and result texts add the unit strings it stores in performanceState().
 * performanceSpeedRows picks the speed rows by series group and is also used by the export.
 */
#include "rating/performancereport.h"

#include "engine/base/appstate.h"
#include "rating/performance.h"
#include "shell/programfiles.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <memory>

namespace {

// Input row i sits at kInputTop + kRowPitch * (i - 1), so row 1 is at 156 and row 11 at 436.
// Output row r (0..12) sits at kOutputTop + kRowPitch * r, so the last row is at 870.
constexpr double kRowHeight = 22;
constexpr double kRowPitch = 28;
constexpr double kInputTop = 156;
constexpr double kOutputTop = 534;

// Widths of the efficiency rows when they are shown.
constexpr double kEffValueWidth = 150;
// Width of every left output caption, not only the efficiency captions, so the left values line up
// at x 188 (184 plus a 4 px gap).
constexpr double kEffCaptionWidth = 184;

// Every label gets the fixed height kRowHeight. The default is a left-aligned 15 pt Times font;
// callers pass another alignment or font for titles and right-aligned captions.
ReportItem label(const QString& name, double left, double top, double width, const QString& text,
                 Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter, const QFont& font = reportTimesFont(15))
{
    return reportLabel(name, QRectF(left, top, width, kRowHeight), text, align, font);
}

// Right alignment for the caption labels, so each caption ends just before its value.
constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;

// Input rows: caption label of row i (1..11).
const char* const kInputCaptionNames[12] = {nullptr,       "lbl_refri", "lbl_Model",     "lbl_PowerSupply",
                                            "lbl_evap",    "lbl_Cond",  "lbl_liquid",    "lbl_gas",
                                            "lbl_Userful", "lbl_disch", "lbl_Rotation1", "lbl_Rotation2"};

// Output rows: left caption label, its rating-form caption, left value; the
// same for the right column. The caption suffix is " :" unless noted.
struct OutputRow {
    // Index 0 is empty so that entry i names input row i; the loops run from 1 to 11.
    const char* leftName;
    const char* leftCaption;
    const char* leftSuffix;
    int leftValue;
    const char* rightName;
    const char* rightCaption;
    int rightValue;
};
// The leftValue and rightValue numbers together cover 1..26 exactly once, so every lbl_Output_n
// that the fill writes exists on the page. Row r of this table is drawn at output row r.
const OutputRow kOutputRows[13] = {
    {"lbl_output_cooling", "lbl_Coolingcapacity", " :", 1, "lbl_output_operating", "lbl_Operatingmode", 10},
    {"lbl_output_evap", "lbl_Evaporatorcapacity", " :", 3, "lbl_output_liquid", "lbl_Liquidtemp", 11},
    {"lbl_output_cond", "lbl_Condensercapacity", " :", 26, "lbl_output_massECO", "lbl_MassflowECO", 12},
    {"lbl_output_Power", "lbl_Powerinput", " :", 4, "lbl_output_subCooler", "lbl_Subcoolerload", 13},
    {"lbl_output_Current", "lbl_Current2", " :", 5, "lbl_output_satECO", "lbl_satECOTemp", 14},
    {"lbl_output_cop", "lbl_COP", " :", 6, "lbl_output_ECOpress", "lbl_ECOpressure", 15},
    {"lbl_output_massLP", "lbl_Mass_flow_LP", " :", 8, "lbl_output_OilVo", "lbl_Oil_volume_flow", 16},
    {"lbl_output_massHP", "lbl_MassflowHP", " :", 9, "lbl_output_Oilcooler", "lbl_Oilcoolerout", 17},
    {"lbl_output_Vi", "lbl_Vi", " :", 20, "lbl_output_Oilcooleradd", "lbl_Oil_cooler_capacity", 18},
    {"lbl_output_Li_chamber", "lbl_Pm_Flow", ":", 2, "lbl_output_addPowerinput", "lbl_Additonal_power_input", 7},
    {"lbl_output_Li_motor", "lbl_Ps_Flow", ":", 22, "lbl_output_Lichamber", "lblPm_Capa", 21},
    {"lbl_output_issentropic", "lbl_Isentropicefficiency", " :", 24, "lbl_output_LimotorCa", "lbl_Motor_Load", 23},
    {"lbl_output_volumetric", "lbl_Volumetricefficiency", " :", 25, "lbl_output_DG", "lbl_DG_cooling", 19},
};

// Unit label beside result label i (nullptr: no unit).
const char* const kResultUnitNames[27] = {
    nullptr,      "lbl_Capa_1",   "lbl_Flow_4",  "lbl_Capa_3",   "lbl_Power",    "lbl_Current", "lbl_EER_1",
    "lbl_Capa_6", "lbl_Flow_1",   "lbl_Flow_2",  nullptr,        "lbl_Temp_7",   "lbl_Flow_3",  "lbl_Capa_4",
    "lbl_Temp_8", "lbl_Pressure", "lbl_OilFlow", "lbl_Temp_9",   "lbl_Capa_5",   "lbl_Temp_10", nullptr,
    "lbl_Capa_7", "lbl_Flow_5",   "lbl_Capa_8",  "lbl_Isen_Eff", "lbl_Volu_Eff", "lbl_Capa_9"};

// A function-local static, so the report lives until resetRptPerformance clears it or the program
// ends.
std::unique_ptr<TfrmRptPerformance>& reportInstance()
{
    static std::unique_ptr<TfrmRptPerformance> r;
    return r;
}

// A name that the page lacks is ignored, so the fill can write any name without checking first.
void setText(ReportPage& page, const QString& name, const QString& text)
{
    if (ReportItem* it = page.item(name))
        it->text = text;
}

// Returns an empty text for a missing item, so copying from an absent label clears the target.
QString textOf(const ReportPage& page, const QString& name)
{
    const ReportItem* it = page.item(name);
    return it ? it->text : QString();
}

}  // namespace

// Tries a label, then an edit, then a combo box. Any other widget kind, or a name the form lacks
// (qobject_cast of null gives null), yields "".
QString performanceText(const TfrmPerformance& form, const QString& name)
{
    QWidget* w = form.component(name);
    if (const auto* l = qobject_cast<QLabel*>(w))
        return l->text();
    if (const auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    if (const auto* c = qobject_cast<QComboBox*>(w))
        return c->currentText();
    return QString();
}

// Example: Edit_4 showing "12.3" with unit "kW" gives " 12.3  kW". The unit comes from
// ResultUnitTexts, so CollectPerformanceCaptions must have run first.
QString performanceResultText(const TfrmPerformance& form, int i)
{
    const auto* l = form.component<QLabel>(QStringLiteral("Edit_%1").arg(i));
    if (!l || l->isHidden() || l->text().isEmpty())
        return QStringLiteral(" - - - -");
    return QLatin1Char(' ') + l->text() + QStringLiteral("  ") + performanceState().ResultUnitTexts[i];
}

// The series is read from appState(), not from the form. The branches are tested in order, so a
// group that matches an earlier list never reaches isFixedSpeedKJGroup or isStoredPolyGroup.
PerformanceSpeedRows performanceSpeedRows(const TfrmPerformance& form, bool forExport)
{
    const AppState& app = appState();
    const int group = app.Serial_Type;
    const int serial = app.SerialNo;
    auto t = [&form](const char* name) { return performanceText(form, QString::fromLatin1(name)); };
    // The colon matters only for the captions built here (KJ, IGV and the group 2 export caption).
    // Captions read from the form unchanged get no colon.
    const QString colon = forExport ? QStringLiteral(" :") : QStringLiteral(":");
    PerformanceSpeedRows r;
    // Only the final else clears listed. Group 15 stays listed with empty rows, so the report
    // blanks its rotation captions.
    r.listed = true;
    auto partLoad = [&] {
        r.caption10 = t("lbl_partload");
        r.value10 = t("EditPartLoad");
        r.unit10 = QStringLiteral("%");
    };
    auto frequency = [&] {
        r.caption10 = t("lbl_Frequency");
        r.value10 = t("EditRPM");
        r.unit10 = QStringLiteral("Hz");
    };
    // Groups 8, 13 and 14 rate at a part load, group 12 like group 10.
    if (inAny(group, {0, 8, 9, 13, 14})) {
        partLoad();
    } else if (group == 15) {
        // The form of this group has neither a speed nor a part load: both
        // rows stay empty.
    } else if (inAny(group, {1, 4, 5, 34})) {
        frequency();
    } else if (group == 2) {
        partLoad();
        // The report writes a fixed English caption here, whatever the form's language; only the
        // export takes the form's caption.
        r.caption11 = forExport ? t("lbl_Rotation") + colon : QStringLiteral("Rotation speed:");
        r.value11 = t("EditRPM");
        r.unit11 = QStringLiteral("rpm");
    } else if (isFixedSpeedKJGroup(group)) {
        r.caption10 = t("lbl_KJ1") + colon;
        r.value10 = t("EditRPM");
        r.unit10 = QStringLiteral("%");
    } else if (group == 35) {
        r.caption10 = t("lbl_IGV1") + colon;
        r.value10 = t("EditRPM2");
        r.unit10 = QStringLiteral("%");
        // Group 35 fills row 11 with the frequency caption and value but leaves unit11 empty.
        r.caption11 = t("lbl_Frequency");
        r.value11 = t("EditRPM");
    } else if (isStoredPolyGroup(group)) {
        // Within these groups, serials 105–107 and 122 take the frequency row; every other serial
        // takes the part load.
        if ((serial >= 105 && serial <= 107) || serial == 122)
            frequency();
        else
            partLoad();
    } else {
        r.listed = false;
    }
    return r;
}

// Refreshes the unit arrays that performanceResultText and the input rows append to values. Inputs
// 1–3 have no unit. Inputs 4–9 take lbl_Temp_1 to lbl_Temp_6 (index i − 3, so input 4 uses
// lbl_Temp_1).
void TfrmPerformance::CollectPerformanceCaptions()
{
    PerformanceFormState& st = performanceState();
    for (int i = 1; i <= 3; ++i)
        st.InputUnitTexts[i].clear();
    for (int i = 4; i <= 9; ++i)
        st.InputUnitTexts[i] = performanceText(*this, QStringLiteral("lbl_Temp_%1").arg(i - 3));
    // A group without speed rows shows none (no unit left from another
    // series).
    const PerformanceSpeedRows speed = performanceSpeedRows(*this, false);
    // Units 10 and 11 are always overwritten, so a series whose speed rows are empty keeps no unit
    // from the last series.
    st.InputUnitTexts[10] = speed.unit10;
    st.InputUnitTexts[11] = speed.unit11;
    // Indexes 10 and 20 have no unit label and get "".
    for (int i = 1; i <= 26; ++i)
        st.ResultUnitTexts[i] =
            kResultUnitNames[i] ? performanceText(*this, QString::fromLatin1(kResultUnitNames[i])) : QString();
}

// ---- The report form ---------------------------------------------------------------

TfrmRptPerformance& frmRptPerformance()
{
    // FormCreate runs only when the object is created, so the layout and its EffShow check hold
    // until resetRptPerformance.
    std::unique_ptr<TfrmRptPerformance>& r = reportInstance();
    if (!r) {
        r = std::make_unique<TfrmRptPerformance>();
        r->FormCreate();
    }
    return *r;
}

void resetRptPerformance()
{
    reportInstance().reset();
}

void TfrmRptPerformance::FormCreate()
{
    ReportPage& page = QuickRep1;
    // Clears the item list so that calling FormCreate again does not add duplicate items.
    page.items.clear();
    page.title = Caption;

    ReportItem logo;
    logo.kind = ReportItem::Kind::Image;
    logo.name = QStringLiteral("imgLogo");
    logo.rect = QRectF(0, 0, 300, 36);
    logo.text = programFile(QStringLiteral("Img\\Logo.jpg"));
    page.items << logo;

    page.items << label(QStringLiteral("qlblVersion"), 360, 8, 358, QString(), kRight, reportTimesFont(13));
    ReportItem title =
        label(QStringLiteral("lbl_reporttitle"), 0, 60, kReportPageWidthPx,
              QStringLiteral("CORVANE Compressor Performance Report"), Qt::AlignCenter, reportTimesFont(30, true));
    // A 40 px height fits the 30 pt title; other labels keep kRowHeight (22).
    title.rect.setHeight(40);
    page.items << title;

    page.items << label(QStringLiteral("lbl_input_title"), 24, 120, 300, QStringLiteral("INPUT"),
                        Qt::AlignLeft | Qt::AlignVCenter, reportTimesFont(19, true));
    // Each row has a right-aligned caption at x 40 (width 300) and a value at x 344. The captions
    // and values are left empty until the fill.
    for (int i = 1; i <= 11; ++i) {
        const double top = kInputTop + kRowPitch * (i - 1);
        page.items << label(QString::fromLatin1(kInputCaptionNames[i]), 40, top, 300, QString(), kRight);
        page.items << label(QStringLiteral("lbl_Input_%1").arg(i), 344, top, 340, QString());
    }

    ReportItem line;
    line.kind = ReportItem::Kind::Line;
    line.name = QStringLiteral("QRShape1");
    // A zero-height line at y 482, between the last input row (ending at 458) and the OUTPUT title
    // at 496.
    line.rect = QRectF(0, 482, kReportPageWidthPx, 0);
    page.items << line;

    page.items << label(QStringLiteral("lbl_output_title"), 24, 496, 300, QStringLiteral("OUTPUT"),
                        Qt::AlignLeft | Qt::AlignVCenter, reportTimesFont(19, true));
    // Each of the 13 rows adds four items: left caption, left value, right caption and right
    // value.
    for (int r = 0; r < 13; ++r) {
        const OutputRow& row = kOutputRows[r];
        const double top = kOutputTop + kRowPitch * r;
        page.items << label(QString::fromLatin1(row.leftName), 0, top, kEffCaptionWidth, QString(), kRight);
        page.items << label(QStringLiteral("lbl_Output_%1").arg(row.leftValue), 188, top, kEffValueWidth, QString());
        page.items << label(QString::fromLatin1(row.rightName), 342, top, 220, QString(), kRight);
        page.items << label(QStringLiteral("lbl_Output_%1").arg(row.rightValue), 566, top, 152, QString());
    }

    // The efficiency rows have a width only when they are to be shown.
    const bool effShown = appState().EffShow == 1;
    // These items were added in the loop above. A width of 0 keeps the efficiency captions and
    // values from showing while EffShow is not 1.
    for (const char* name : {"lbl_Output_24", "lbl_Output_25"})
        page.item(QString::fromLatin1(name))->rect.setWidth(effShown ? kEffValueWidth : 0);
    for (const char* name : {"lbl_output_issentropic", "lbl_output_volumetric"})
        page.item(QString::fromLatin1(name))->rect.setWidth(effShown ? kEffCaptionWidth : 0);
}

// The order matters. Units are collected first, then captions, titles and input values are
// written, then result values, and only then the per-group moves. The moves copy values that are
// already on the page through textOf, so they must come after the result loop.
void FillPerformanceReport(TfrmPerformance& form)
{
    const AppState& app = appState();
    PerformanceFormState& st = performanceState();
    TfrmRptPerformance& rpt = frmRptPerformance();
    ReportPage& page = rpt.QuickRep1;
    auto t = [&form](const char* name) { return performanceText(form, QString::fromLatin1(name)); };

    // Must run before the input and output loops below, which append InputUnitTexts and
    // ResultUnitTexts.
    form.CollectPerformanceCaptions();
    setText(page, QStringLiteral("qlblVersion"),
            t("lbl_version") + QLatin1Char(' ') + app.Version + QStringLiteral("     ") + t("lbl_date") +
                QLatin1Char(' ') + app.BuildDate);

    // Entry i is the form component whose text becomes input value i; rows 10 and 11 come from
    // performanceSpeedRows.
    const char* inputNames[10] = {nullptr,  "ComboRefrigerant", "ComboCompType", "ComboPower",   "EditTE",
                                  "EditTC", "EditLiquidTemp",   "EditSuctionSH", "EditUsefulSH", "EditDischTemp"};
    for (int i = 1; i <= 9; ++i)
        st.InputValueTexts[i] = t(inputNames[i]);

    // Input captions and the output captions of the first pass.
    const QString inputCaptions[10] = {QString(),
                                       t("lbl_Refrigerant") + QStringLiteral(" :"),
                                       t("lbl_model") + QStringLiteral(" :"),
                                       t("lbl_Powersupply") + QStringLiteral(" :"),
                                       t("lbl_Evaporating") + QStringLiteral(" :"),
                                       t("lbl_Condensing") + QStringLiteral(" :"),
                                       t("ComboTLiquid") + QStringLiteral(" :"),
                                       t("ComboTGas") + QStringLiteral(" :"),
                                       t("lbl_Usefulsuperheat") + QStringLiteral(" :"),
                                       t("lblDischTemp") + QStringLiteral(":")};
    for (int i = 1; i <= 9; ++i)
        setText(page, QString::fromLatin1(kInputCaptionNames[i]), inputCaptions[i]);
    setText(page, QStringLiteral("lbl_Rotation1"), t("lbl_Rotation") + QStringLiteral(":"));
    setText(page, QStringLiteral("lbl_Rotation2"), t("lbl_Rotation") + QStringLiteral(":"));
    auto firstPassCaptions = [&] {
        for (const OutputRow& row : kOutputRows) {
            setText(page, QString::fromLatin1(row.leftName), t(row.leftCaption) + QString::fromLatin1(row.leftSuffix));
            setText(page, QString::fromLatin1(row.rightName), t(row.rightCaption) + QStringLiteral(" :"));
        }
    };
    // Writes every output caption from the table. Groups 0, 1, 4 and 5 run it again after the
    // results and then drop the " :" from the DG caption.
    firstPassCaptions();

    rpt.Caption = t("lbl_formtitle");
    setText(page, QStringLiteral("lbl_reporttitle"), t("lbl_reporttitle"));
    setText(page, QStringLiteral("lbl_input_title"), t("lbl_input1"));
    setText(page, QStringLiteral("lbl_output_title"), t("lbl_output1"));

    // Speed rows. A group without speed rows keeps the rotation captions
    // and shows no value (none left from an earlier print).
    const PerformanceSpeedRows speed = performanceSpeedRows(form, false);
    // Always written, so an unlisted group shows an empty value after its rotation caption, not
    // the speed of an earlier print.
    st.InputValueTexts[10] = speed.value10;
    st.InputValueTexts[11] = speed.value11;
    if (speed.listed) {
        setText(page, QStringLiteral("lbl_Rotation1"), speed.caption10);
        setText(page, QStringLiteral("lbl_Rotation2"), speed.caption11);
    }

    // Each input value is " " + value + "  " + unit, matching the layout of the result texts.
    for (int i = 1; i <= 11; ++i)
        setText(page, QStringLiteral("lbl_Input_%1").arg(i),
                QLatin1Char(' ') + st.InputValueTexts[i] + QStringLiteral("  ") + st.InputUnitTexts[i]);
    // Each value n shows result label Edit_n, or " - - - -" when that label is hidden or empty.
    for (int i = 1; i <= 26; ++i)
        setText(page, QStringLiteral("lbl_Output_%1").arg(i), performanceResultText(form, i));

    // Rows moved by series group.
    const int group = appState().Serial_Type;
    auto set = [&page](const char* name, const QString& text) { setText(page, QString::fromLatin1(name), text); };
    auto of = [&page](const char* name) { return textOf(page, QString::fromLatin1(name)); };
    // Groups not named here keep the first-pass captions and values unchanged.
    if (inAny(group, {0, 1, 4, 5})) {
        firstPassCaptions();
        set("lbl_output_DG", t("lbl_DG_cooling"));
    } else if (group == 2) {
        set("lbl_output_Vi", t("lbl_Vi") + QStringLiteral(" :"));
        set("lbl_output_Li_chamber", t("lbl_Pm_Flow") + QStringLiteral(" :"));
        set("lbl_output_Li_motor", t("lblPm_Capa") + QStringLiteral(" :"));
        set("lbl_Output_22", of("lbl_Output_21"));
        set("lbl_output_addPowerinput", t("lbl_Additonal_power_input") + QStringLiteral(" :"));
        set("lbl_output_Lichamber", t("lbl_DG_cooling"));
        set("lbl_Output_21", of("lbl_Output_19"));
        // Clears the rows whose content moved up, so no caption or value shows twice.
        for (const char* name : {"lbl_output_LimotorCa", "lbl_Output_23", "lbl_output_DG", "lbl_Output_19"})
            set(name, QString());
    } else if (isKJGroup(group)) {
        set("lbl_output_Vi", t("lbl_Ps_Flow") + QStringLiteral(" :"));
        set("lbl_output_Li_chamber", t("lbl_Motor_Load") + QStringLiteral(" :"));
        set("lbl_output_addPowerinput", t("lbl_DG_cooling"));
        set("lbl_Output_20", of("lbl_Output_22"));
        set("lbl_Output_2", of("lbl_Output_23"));
        set("lbl_Output_7", of("lbl_Output_19"));
        // Blanks every row the KJ moves emptied, including the value labels that were copied from.
        for (const char* name : {"lbl_output_Lichamber", "lbl_output_Li_motor", "lbl_output_LimotorCa", "lbl_output_DG",
                                 "lbl_Output_21", "lbl_Output_22", "lbl_Output_23", "lbl_Output_19"})
            set(name, QString());
    }

    // Replaces the title that FormCreate set from Caption; the preview takes its title from here.
    page.title = t("lbl_printreporttitle");
}

void PrintPerformanceReport(TfrmPerformance& form)
{
    // The report is filled on every print, so the preview always shows the form's current texts.
    FillPerformanceReport(form);
    // The preview shows the report; closing it closes the report form.
    PreviewReportPage(frmRptPerformance().QuickRep1, &form);
}
