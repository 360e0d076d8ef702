// The rating form's components: names, captions and design places.
#include "rating/performance.h"

#include "engine/base/appstate.h"
#include "rating/updown.h"
#include "shell/formwidgets.h"
#include "shell/uifonts.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScatterSeries>
#include <QTableWidget>
#include <QValueAxis>

namespace {

// The form has a fixed size (see buildWindow), so every place below is an absolute pixel rectangle
// inside these bounds. The button row at top 612 and height 32 ends at 644, and the result panel,
// at top 250 and height 356, ends at 606, just above it.
constexpr int FormWidth = 854;
constexpr int FormHeight = 666;

// Input column 1.
constexpr int C1Caption = 8;
// A caption starting at 8 and 92 wide ends at 100, exactly where the column's fields begin.
constexpr int C1CaptionWidth = 92;
constexpr int C1Field = 100;
// Input column 2.
constexpr int C2Caption = 312;
// The caption ends at 312 + 130 = 442, two pixels before the fields at 444.
constexpr int C2CaptionWidth = 130;
constexpr int C2Field = 444;
// The unit column starts at 444 + 56 + 4: the default field width (see c2field) plus a 4-pixel
// gap.
constexpr int C2Unit = 504;
// Input rows (Top of the captions; fields 2 pixels higher).
constexpr int InputRow[] = {8, 37, 66, 95, 124, 153, 182, 211};

// Result panel rows.
constexpr int ResultTop = 6;
// Column 1 has 14 rows, so its last row starts at 6 + 24 * 13 = 318 and ends at 338, inside the
// panel's height of 356.
constexpr int ResultPitch = 24;
// Each column runs caption, value, unit from left to right. In column 1 the caption ends at 158,
// the value runs 160 to 240 and the unit 244 to 308. Column 2 ends its unit at 696, where the
// inverter notes begin.
constexpr int R1Caption = 8, R1CaptionWidth = 150, R1Value = 160, R1Unit = 244;
constexpr int R2Caption = 376, R2CaptionWidth = 170, R2Value = 548, R2Unit = 632;
constexpr int ValueWidth = 80;
constexpr int UnitWidth = 64;

// Maps a result row index to its top within Panel1: row 0 gives 6 and row 3 gives 6 + 72 = 78.
int resultTop(int row)
{
    return ResultTop + ResultPitch * row;
}

// One row of the result panel: caption (and alternative captions at the same
// place), value label and unit label.
struct ResultRowDef {
    // Each entry is split at its first '=': the part before it becomes the label's object name and
    // the rest becomes the caption. Every caption of a row gets the same rectangle.
    QStringList captions;  // name=caption pairs, first the design caption
    const char* value;
    // A null unit name makes addRows create no unit label for the row (Edit_27 and Edit_10).
    const char* unit;
    const char* unitCaption;
};

}  // namespace

// The label is a Qt child of parent and is destroyed with it. Its object name is what
// registerComponents and component() find it by.
QLabel* TfrmPerformance::addLabel(QWidget* parent, const QString& name, const QString& caption, const QRect& geometry)
{
    auto* l = new QLabel(caption, parent);
    l->setObjectName(name);
    l->setGeometry(geometry);
    return l;
}

// Like addLabel, the object name is the key under which the edit is registered later.
QLineEdit* TfrmPerformance::addEdit(QWidget* parent, const QString& name, const QString& text, const QRect& geometry)
{
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(name);
    e->setGeometry(geometry);
    return e;
}

// Items are added before the geometry is set. The view's minimum width only keeps the open list
// from being narrower than the closed box; callers may widen it further (ComboEcoKind).
QComboBox* TfrmPerformance::addCombo(QWidget* parent, const QString& name, const QStringList& items,
                                     const QRect& geometry, bool editable)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->setEditable(editable);
    c->addItems(items);
    c->setGeometry(geometry);
    // At most 20 items are shown before the open list scrolls.
    c->setMaxVisibleItems(20);
    // The list may be wider than the closed box (long cooling-method texts).
    c->view()->setMinimumWidth(geometry.width());
    // The box is sized from a minimum contents length rather than from its longest item, so the
    // fixed design width is kept.
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return c;
}

QCheckBox* TfrmPerformance::addCheck(QWidget* parent, const QString& name, const QString& caption,
                                     const QRect& geometry)
{
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(name);
    c->setGeometry(geometry);
    return c;
}

// Places buttons in one row at top 612: index i starts at 6 + 84 * i, so index 9 (Close) spans 762
// to 842.
QPushButton* TfrmPerformance::addButton(const QString& name, const QString& caption, int index)
{
    auto* b = new QPushButton(caption, this);
    b->setObjectName(name);
    b->setGeometry(6 + index * 84, 612, 80, 32);
    // Auto-default is off, so focusing a button does not make it the one that Return presses.
    b->setAutoDefault(false);
    return b;
}

// The build steps must come before registerComponents, because registration collects only the
// widgets that already exist. The lbl_Liquidtemp lookup must come after it, because component()
// returns null for any name not yet registered.
void TfrmPerformance::buildWindow()
{
    setObjectName(QStringLiteral("frmPerformance"));
    setWindowTitle(QStringLiteral("Compressor Performance"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // Fixed size: the absolute layout below does not follow a resize.
    setFixedSize(FormWidth, FormHeight);
    // The form font must be set before the build steps, because they copy font() to derive their
    // smaller variants.
    setFont(formFont(QStringLiteral("Times New Roman"), 9));

    buildInputs();
    buildResults();
    buildButtons();
    buildHidden();
    registerComponents();
    lbl_Liquidtemp = component<QLabel>(QStringLiteral("lbl_Liquidtemp"));
}

void TfrmPerformance::buildInputs()
{
    // Maps a row index to its caption top; fields sit 2 pixels higher and 24 high against the
    // captions' 20, so they are centred on them.
    auto row = [](int i) { return InputRow[i]; };
    auto c1caption = [&](int i) { return QRect(C1Caption, row(i), C1CaptionWidth, 20); };
    auto c1field = [&](int i, int w) { return QRect(C1Field, row(i) - 2, w, 24); };
    auto c2caption = [&](int i) { return QRect(C2Caption, row(i), C2CaptionWidth, 20); };
    // Column-2 fields default to 56 wide, which ends at 500, four pixels before the unit column.
    auto c2field = [&](int i, int w = 56) { return QRect(C2Field, row(i) - 2, w, 24); };
    auto c2unit = [&](int i) { return QRect(C2Unit, row(i), 40, 20); };
    // An 8-point copy of the form font, shared by the range and note labels of this column.
    QFont small = font();
    small.setPointSize(8);

    // ---- Column 1 ----
    addLabel(this, "lbl_Refrigerant", "Refrigerant", c1caption(0));
    ComboRefrigerant = addCombo(this, "ComboRefrigerant", {}, c1field(0, 150));
    // This caption and combo are created hidden; the combo takes the same rectangle as
    // ComboRefrigerant.
    addLabel(this, "lbl_KJ_option", "Serial", c1caption(5))->hide();
    ComboKJ_option = addCombo(this, "ComboKJ_option", {}, c1field(0, 150));
    ComboKJ_option->hide();
    addLabel(this, "lbl_model", "Model", c1caption(1));
    ComboCompType = addCombo(this, "ComboCompType", {}, c1field(1, 150));
    addLabel(this, "lbl_Powersupply", "Power supply", c1caption(2));
    // Occupies the same rectangle as the design caption "Power supply". Because it fills its
    // background, it hides that caption whenever it is shown.
    auto* supplyAV = addLabel(this, "lbl_Powersupply_AV", "Inverter supply", c1caption(2));
    supplyAV->setAutoFillBackground(true);
    supplyAV->hide();
    // Editable, but NoInsert keeps typed text out of the item list.
    ComboPower = addCombo(this, "ComboPower", {}, c1field(2, 150), true);
    ComboPower->setInsertPolicy(QComboBox::NoInsert);

    addLabel(this, "lbl_Evaporating", "Evaporating SST", c1caption(3));
    EditTE = addEdit(this, "EditTE", "0", c1field(3, 56));
    addLabel(this, "lbl_Temp_1", "Deg. C", QRect(160, row(3), 38, 20));
    // The range labels get the 8-point font here and are set to 7 points just below; the later
    // setting is the one that stays.
    lblSST_Range = addLabel(this, "lblSST_Range", "( -20 ~ 50 Deg. C )", QRect(202, row(3), 108, 20));
    lblSST_Range->setFont(small);
    addLabel(this, "lbl_Condensing", "Condensing SCT", c1caption(4));
    EditTC = addEdit(this, "EditTC", "40", c1field(4, 56));
    addLabel(this, "lbl_Temp_2", "Deg. C", QRect(160, row(4), 38, 20));
    lblSCT_Range = addLabel(this, "lblSCT_Range", "( -20 ~ 50 Deg. C )", QRect(202, row(4), 108, 20));
    lblSCT_Range->setFont(small);
    // The range texts are the longest of their rows (up to "( 104.0 ~ 185.0
    // Deg. F )" in Imperial units): a point smaller, so they end before the
    // second column.
    for (QLabel* l : {lblSST_Range, lblSCT_Range}) {
        // A label's font is changed by copying, modifying and setting it back; setting the point
        // size on the copy alone would have no effect.
        QFont f = l->font();
        f.setPointSize(7);
        l->setFont(f);
    }

    addLabel(this, "lbl_selectvi", "Vi Selection", c1caption(5))->hide();
    // Starts with the single item "Auto".
    ComboSelectionVi = addCombo(this, "ComboSelectionVi", {"Auto"}, c1field(5, 70));
    ComboSelectionVi->hide();
    chkIsHeatPump = addCheck(this, "chkIsHeatPump", "Heat Pump", QRect(180, row(5), 100, 20));
    chkIsHeatPump->hide();

    // Speed group: caption and range text on the left, the entry, its
    // up-down and its unit to the right; the second (IGV2) entry below.
    lbl_Rotation = addLabel(this, "lbl_Rotation", "Rotation speed", QRect(C1Caption, 190, C1CaptionWidth, 20));
    // The speed group does not use the InputRow grid: its caption is at 190 and its field at 186,
    // four pixels higher rather than two.
    EditRPM = addEdit(this, "EditRPM", "1800", QRect(C1Field, 186, 60, 24));
    // The up-down starts at 160, right after the 60-pixel edit, and its range 1800 to 5400 starts
    // at the edit's initial text "1800".
    UpDownRPM = new TUpDown(this);
    UpDownRPM->setObjectName(QStringLiteral("UpDownRPM"));
    UpDownRPM->setGeometry(160, 186, 16, 24);
    UpDownRPM->setMin(1800);
    UpDownRPM->setMax(5400);
    UpDownRPM->setPosition(1800);
    UpDownRPM->setAssociate(EditRPM);
    lblRpm_Unit = addLabel(this, "lblRpm_Unit", "rpm", QRect(180, 190, 50, 20));
    // The speed range text and lblIGV_Range (below) share the left point 8 and top 212 under the
    // caption.
    lblRpm_Range = addLabel(this, "lblRpm_Range", "( 1800 ~ 5400 rpm )", QRect(C1Caption, 212, C1CaptionWidth, 18));
    lblRpm_Range->setFont(small);
    // The second entry, at top 219, and its up-down start hidden. Its text "100" matches the
    // up-down's position in the range 0 to 100.
    EditRPM2 = addEdit(this, "EditRPM2", "100", QRect(C1Field, 219, 60, 24));
    EditRPM2->hide();
    UpDownRPM2 = new TUpDown(this);
    UpDownRPM2->setObjectName(QStringLiteral("UpDownRPM2"));
    UpDownRPM2->setGeometry(160, 219, 16, 24);
    UpDownRPM2->setMin(0);
    UpDownRPM2->setMax(100);
    UpDownRPM2->setPosition(100);
    UpDownRPM2->setAssociate(EditRPM2);
    UpDownRPM2->hide();
    // Tags of the two guide-vane entries, at the right of the caption column.
    lbl_IGV1 = addLabel(this, "lbl_IGV1", "IGV1", QRect(70, 190, 28, 18));
    auto* igv2 = addLabel(this, "lbl_IGV2", "IGV2", QRect(70, 223, 28, 18));
    for (QLabel* l : {lbl_IGV1, igv2}) {
        l->setFont(small);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->hide();
    }
    // Starts at 180, the same left as the rpm unit label above it.
    auto* igvNote = addLabel(this, "lbl_IGV2_note", "(IGV2 following IGV1)", QRect(180, 223, 130, 18));
    igvNote->setFont(small);
    igvNote->hide();
    lblIGV_Range = addLabel(this, "lblIGV_Range", "( 20 ~ 100 % )", QRect(C1Caption, 212, C1CaptionWidth, 14));
    lblIGV_Range->setFont(small);
    lblIGV_Range->hide();
    // Motor-current notes of the KJ family.
    auto* motorOk = addLabel(this, "lbl_TE_M1", "Motor current within the maximum continuous current",
                             QRect(C2Caption, 230, 270, 16));
    auto* motorOver = addLabel(this, "lbl_TE_M2", "Motor current above the maximum continuous current!",
                               QRect(C2Caption, 230, 270, 16));
    motorOver->setStyleSheet(QStringLiteral("color: #c00000"));
    for (QLabel* l : {motorOk, motorOver}) {
        l->setFont(small);
        l->hide();
    }

    // ---- Column 2 ----
    chkIsEconomiser = addCheck(this, "chkIsEconomiser", "With Economizer", QRect(C2Caption, row(0), 150, 20));
    chkIsVFD = addCheck(this, "chkIsVFD", "With VFD", QRect(470, row(0), 100, 20));
    chkIsVFD->hide();
    // Row 1 of column 2 stacks three captions (Cooling Method, Application, ECO type) and four
    // combos at the same places; all but the cooling-method pair start hidden.
    addLabel(this, "lblCoolingMethod", "Cooling Method", QRect(C2Caption, row(1), 88, 20));
    ComboEcoKind = addCombo(this, "ComboEcoKind",
                            {"Liquid Injection to Motor & Chamber", "Liquid Injection to Motor and Oil Cooling", ""},
                            QRect(400, row(1) - 2, 178, 24));
    // Its list opens 260 wide, wider than the 178-pixel box, replacing the minimum set by
    // addCombo.
    ComboEcoKind->view()->setMinimumWidth(260);
    addLabel(this, "lbl_application", "Application", QRect(C2Caption, row(1), 88, 20))->hide();
    ComboApplication = addCombo(this, "ComboApplication", {}, QRect(400, row(1) - 2, 178, 24));
    ComboApplication->hide();
    addLabel(this, "lbl_ECO_type", "ECO type", QRect(C2Caption, row(1), 88, 20))->hide();
    ComboEcoMode = addCombo(this, "ComboEcoMode", {"Flash tank", "Subcooler"}, QRect(400, row(1) - 2, 178, 24));
    ComboEcoMode->hide();
    ComboEcoMode2 = addCombo(this, "ComboEcoMode2", {"Flash tank", "Subcooler"}, QRect(400, row(1) - 2, 178, 24));
    ComboEcoMode2->hide();

    addLabel(this, "lblPartLoad", "Partial capacity load", c2caption(2));
    // The part-load edit is 40 wide, and its up-down follows at C2Field + 40. The up-down's range
    // 25 to 100 starts at the edit's initial "100".
    EditPartLoad = addEdit(this, "EditPartLoad", "100", c2field(2, 40));
    UpDownPartLoad = new TUpDown(this);
    UpDownPartLoad->setObjectName(QStringLiteral("UpDownPartLoad"));
    UpDownPartLoad->setGeometry(C2Field + 40, row(2) - 2, 16, 24);
    UpDownPartLoad->setMin(25);
    UpDownPartLoad->setMax(100);
    UpDownPartLoad->setPosition(100);
    UpDownPartLoad->setAssociate(EditPartLoad);
    addLabel(this, "lblPartLoad_Unit", "%", c2unit(2));
    // Covers the part-load caption when shown, because it fills its background.
    auto* ecoOut = addLabel(this, "lbl_KJM_ECOoutSub", "ECO outlet Subcooling", c2caption(2));
    ecoOut->setAutoFillBackground(true);
    ecoOut->hide();
    // The 56-pixel default width equals the 40-pixel part-load edit plus its 16-pixel up-down, so
    // when shown it covers both.
    EditSuctionSH2_KJM = addEdit(this, "EditSuctionSH2_KJM", "5", c2field(2));
    EditSuctionSH2_KJM->hide();
    addLabel(this, "lbl_Temp_11", "Deg. C", c2unit(2))->hide();

    // The combo stands in the caption column as row 3's caption. Its width of 128 keeps it inside
    // the 130-pixel column; row 4 uses ComboTGas the same way.
    ComboTLiquid = addCombo(this, "ComboTLiquid", {"Liquid subcooling", "Liquid temperature"},
                            QRect(C2Caption, row(3) - 2, 128, 24));
    EditLiquidTemp = addEdit(this, "EditLiquidTemp", "5", c2field(3));
    addLabel(this, "lbl_Temp_3", "Deg. C", c2unit(3));
    ComboTGas =
        addCombo(this, "ComboTGas", {"Suct. gas superheat", "Suct. gas temp."}, QRect(C2Caption, row(4) - 2, 128, 24));
    EditSuctionSH = addEdit(this, "EditSuctionSH", "10", c2field(4));
    addLabel(this, "lbl_Temp_4", "Deg. C", c2unit(4));
    addLabel(this, "lbl_Usefulsuperheat", "Useful superheat", c2caption(5));
    EditUsefulSH = addEdit(this, "EditUsefulSH", "10", c2field(5));
    addLabel(this, "lbl_Temp_5", "Deg. C", c2unit(5));
    // Both labels share the useful-superheat caption's place and cover it when shown.
    auto* useful2 = addLabel(this, "lbl_Usefulsuperheat2", "Useful superheat", c2caption(5));
    useful2->setAutoFillBackground(true);
    useful2->hide();
    auto* condSub = addLabel(this, "lbl_KJM_condsubcool", "Cond. outlet Subcooling", c2caption(5));
    condSub->setAutoFillBackground(true);
    condSub->hide();
    // Hidden edit in the same place as EditUsefulSH.
    EditUsefulSH2 = addEdit(this, "EditUsefulSH2", "1", c2field(5));
    EditUsefulSH2->hide();
    addLabel(this, "lblDischTemp", "Disch. temp. expected", c2caption(6));
    EditDischTemp = addEdit(this, "EditDischTemp", "90", c2field(6));
    addLabel(this, "lbl_Temp_6", "Deg. C", c2unit(6));
    // Limited to 5 characters and 40 wide, in row 7 of column 2.
    EditTE3 = addEdit(this, "EditTE3", QString(), QRect(C2Field, row(7) - 2, 40, 24));
    EditTE3->setMaxLength(5);
    EditTE3->hide();
    // A 10-pixel marker just left of the row-5 caption, paired with the footnote in row 7.
    addLabel(this, "lbl_KJ_VFD_demo1", "*", QRect(C2Caption - 10, row(5), 10, 20))->hide();
    addLabel(this, "lbl_KJ_VFD_demo2", "*:condenser subcooling is fixed to 1K", QRect(C2Caption, row(7), 260, 20))
        ->hide();

    // Vi modification (settings) and other hidden entries.
    chkViModify = addCheck(this, "chkViModify", QStringLiteral("Vi 修正套用"), QRect(C2Caption, row(7) + 20, 110, 20));
    chkViModify->hide();
    addLabel(this, "lblViModify", QStringLiteral("原始Vi"), QRect(C2Caption + 112, row(7) + 20, 50, 20))->hide();
    // Read-only: it displays a value and takes no typing.
    edtVi_Ini = addEdit(this, "edtVi_Ini", QString(), QRect(C2Caption + 162, row(7) + 18, 50, 24));
    edtVi_Ini->setReadOnly(true);
    edtVi_Ini->hide();
    // It is kept in no member, so it is reachable only through component("Edit_VFD_Hz") once
    // registered.
    addEdit(this, "Edit_VFD_Hz", QString(), QRect(C2Caption + 214, row(7) + 18, 40, 24))->hide();

    // ---- Envelope chart ----
    Chart_Application = new QChartView(this);
    Chart_Application->setObjectName(QStringLiteral("Chart_Application"));
    Chart_Application->setGeometry(584, 4, 262, 240);
    Chart_Application->setRenderHint(QPainter::Antialiasing);
    QChart* chart = Chart_Application->chart();
    chart->setTitle(QStringLiteral("Application Limits"));
    chart->legend()->hide();
    chart->setMargins(QMargins(2, 2, 2, 2));
    // Both series are parented to the chart and added to it, so the chart owns and draws them.
    m_chartSeries1 = new QLineSeries(chart);
    m_chartSeries1->setObjectName(QStringLiteral("Series1"));
    m_chartSeries2 = new QScatterSeries(chart);
    m_chartSeries2->setObjectName(QStringLiteral("Series2"));
    m_chartSeries2->setMarkerSize(8);
    chart->addSeries(m_chartSeries1);
    chart->addSeries(m_chartSeries2);
    // The drawing, off the chart, starts as the chart shows.
    Series1 = new QLineSeries(this);
    Series2 = new QScatterSeries(this);
    Series1->setPen(m_chartSeries1->pen());
    Series2->setColor(m_chartSeries2->color());
    Series2->setBorderColor(m_chartSeries2->borderColor());
    Series2->setMarkerShape(m_chartSeries2->markerShape());
    Series2->setMarkerSize(m_chartSeries2->markerSize());
    // Both axes are added to the chart before the series attach to them, as attachAxis requires.
    auto* ax = new QValueAxis(chart);
    auto* ay = new QValueAxis(chart);
    ax->setTitleText(QStringLiteral("Te(deg.C)"));
    ay->setTitleText(QStringLiteral("Tc (deg.C)"));
    // Both axes span 60 degrees: Te from -40 to 20 and Tc from 10 to 70.
    ax->setRange(-40, 20);
    ay->setRange(10, 70);
    for (QValueAxis* a : {ax, ay}) {
        // Title and tick labels share one 7-point font, again set through a copy.
        QFont f = a->titleFont();
        f.setPointSize(7);
        a->setTitleFont(f);
        a->setLabelsFont(f);
    }
    chart->addAxis(ax, Qt::AlignBottom);
    chart->addAxis(ay, Qt::AlignLeft);
    for (QAbstractSeries* s :
         {static_cast<QAbstractSeries*>(m_chartSeries1), static_cast<QAbstractSeries*>(m_chartSeries2)}) {
        s->attachAxis(ax);
        s->attachAxis(ay);
    }
    // Records each axis's design minimum, maximum and tick count as the axis stands after setup.
    m_fitX = {ax->min(), ax->max(), ax->tickCount()};
    m_fitY = {ay->min(), ay->max(), ay->tickCount()};
}

void TfrmPerformance::buildResults()
{
    // The result panel starts at 250, below the chart (which ends at 244) and the input rows.
    Panel1 = new CaptionPanel(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(4, 250, 846, 356);

    // Column 1, then column 2; the alternative captions of a row lie on the
    // first one and cover it when shown.
    const QList<ResultRowDef> col1 = {
        {{"lbl_Coolingcapacity=Cooling capacity"}, "Edit_1", "lbl_Capa_1", "kW"},
        {{"lbl_Evaporatorcapacity=Evaporator capacity"}, "Edit_3", "lbl_Capa_3", "kW"},
        {{"lbl_Condensercapacity=Condenser capacity"}, "Edit_26", "lbl_Capa_9", "kW"},
        {{"lbl_Powerinput=Power input", "lbl_Powerinput_AV=Power input (*)", "lbl_Powerinput_JZII=Power input (JZII)"},
         "Edit_4",
         "lbl_Power",
         "kW"},
        {{"lbl_Current2=Current", "lbl_Current_AV=Current (*)", "lbl_Current_AV_2=Motor current (*)"},
         "Edit_5",
         "lbl_Current",
         "A"},
        {{"lbl_COP=COP", "lbl_COP2=COP"}, "Edit_6", "lbl_EER_1", ""},
        {{"lbl_Mass_flow_LP=Mass flow LP"}, "Edit_8", "lbl_Flow_1", "kg/h"},
        {{"lbl_MassflowHP=Mass flow HP"}, "Edit_9", "lbl_Flow_2", "kg/h"},
        {{"lbl_Vi=Vi", "lbl_Vi2=Pressure ratio"}, "Edit_20", "Label3", ""},
        {{"lbl_Pm_Flow=L.I. to chamber mass flow"}, "Edit_2", "lbl_Flow_4", "kg/h"},
        {{"lbl_Ps_Flow=L.I. to motor mass flow"}, "Edit_22", "lbl_Flow_5", "kg/h"},
        {{"lbl_Isentropicefficiency=Isentropic efficiency"}, "Edit_24", "lbl_Isen_Eff", "%"},
        {{"lbl_Volumetricefficiency=Volumetric efficiency"}, "Edit_25", "lbl_Volu_Eff", "%"},
        {{"lbl_max_vi=Max. allowed pressure ratio"}, "Edit_27", nullptr, nullptr},
    };
    // Column 2 has 13 rows, one fewer than column 1.
    const QList<ResultRowDef> col2 = {
        {{"lbl_Operatingmode=Operating mode"}, "Edit_10", nullptr, nullptr},
        {{"lbl_Liquidtemp=Liquid temp."}, "Edit_11", "lbl_Temp_7", "Deg. C"},
        {{"lbl_MassflowECO=Mass flow ECO"}, "Edit_12", "lbl_Flow_3", "kg/h"},
        {{"lbl_Subcoolerload=Subcooler load"}, "Edit_13", "lbl_Capa_4", "kW"},
        {{"lbl_satECOTemp=Sat. ECO temp."}, "Edit_14", "lbl_Temp_8", "Deg. C"},
        {{"lbl_ECOpressure=ECO pressure"}, "Edit_15", "lbl_Pressure", "bar(a)"},
        {{"lbl_Oil_volume_flow=Oil volume flow"}, "Edit_16", "lbl_OilFlow", "m3/h"},
        {{"lbl_Oilcoolerout=Oil cooler out"}, "Edit_17", "lbl_Temp_9", "Deg. C"},
        {{"lbl_Oil_cooler_capacity=Oil cooler capacity"}, "Edit_18", "lbl_Capa_5", "kW"},
        {{"lbl_Additonal_power_input=Additional power input for L.I.", "lbl_Oilcoolerin=Oil cooler in"},
         "Edit_7",
         "lbl_Capa_6",
         "kW"},
        {{"lblPm_Capa=L.I. to chamber capacity"}, "Edit_21", "lbl_Capa_7", "kW"},
        {{"lbl_Motor_Load=L.I. to motor capacity"}, "Edit_23", "lbl_Capa_8", "kW"},
        {{"lbl_DT=DT w/o cooling"}, "Edit_19", "lbl_Temp_10", "Deg. C"},
    };
    // Alternative captions hidden at design time.
    const QStringList hiddenCaptions{
        "lbl_Powerinput_AV", "lbl_Powerinput_JZII", "lbl_Current_AV", "lbl_Current_AV_2", "lbl_COP2",
        "lbl_Vi2",           "lbl_Oilcoolerin",     "lbl_max_vi"};

    // For row i at top resultTop(i), every caption is placed at the same rectangle, followed by
    // the value and, if present, the unit. For example, column 1 row 3 (Power input) gets three
    // captions at (8, 78), Edit_4 at (160, 77) and lbl_Power at (244, 78).
    auto addRows = [&](const QList<ResultRowDef>& defs, int captionLeft, int captionWidth, int valueLeft,
                       int unitLeft) {
        for (int i = 0; i < defs.size(); ++i) {
            const ResultRowDef& d = defs[i];
            const int top = resultTop(i);
            for (const QString& pair : d.captions) {
                // The name is the text before the first '='. The caption, section 1 onward, keeps
                // any further '=' characters.
                const QString name = pair.section(QLatin1Char('='), 0, 0);
                auto* l = addLabel(Panel1, name, pair.section(QLatin1Char('='), 1),
                                   QRect(captionLeft, top, captionWidth, 20));
                // Filling the background is what lets a later-shown alternative caption cover the
                // one below it.
                l->setAutoFillBackground(true);
                if (hiddenCaptions.contains(name))
                    l->hide();
            }
            // Value labels start one pixel higher and are 21 high, so the sunken frame lines up
            // with the 20-pixel captions. They are white and right-aligned for numbers.
            auto* v =
                addLabel(Panel1, QString::fromLatin1(d.value), QString(), QRect(valueLeft, top - 1, ValueWidth, 21));
            v->setAutoFillBackground(true);
            QPalette p = v->palette();
            p.setColor(QPalette::Window, Qt::white);
            v->setPalette(p);
            v->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            v->setMargin(2);
            // Rows whose unit name is null get no unit label.
            if (d.unit) {
                auto* u = addLabel(Panel1, QString::fromLatin1(d.unit), QString::fromLatin1(d.unitCaption),
                                   QRect(unitLeft, top, UnitWidth, 20));
                u->setAutoFillBackground(true);
            }
        }
    };
    addRows(col1, R1Caption, R1CaptionWidth, R1Value, R1Unit);
    addRows(col2, R2Caption, R2CaptionWidth, R2Value, R2Unit);
    // The lookup uses findChild rather than component(), because buildResults runs before
    // registerComponents and the registry is still empty here.
    Edit_27 = Panel1->findChild<QLabel*>(QStringLiteral("Edit_27"));
    // Its caption lbl_max_vi is hidden through hiddenCaptions, so the whole row starts invisible.
    Edit_27->hide();
    // The operating mode is a text and has no unit beside it.
    auto* mode = Panel1->findChild<QLabel*>(QStringLiteral("Edit_10"));
    mode->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Widened to 137 pixels (548 to 685), it covers the unit column, which this row leaves empty.
    mode->resize(137, mode->height());

    // Notes of the inverter series, at the right of the panel.
    QFont small = font();
    small.setPointSize(8);
    // The four notes are right-aligned in 696 to 842, near the panel's right edge. lbl_AVI_note2
    // and lbl_AVI_note2_2 share caption and top.
    const struct {
        const char* name;
        const char* caption;
        int top;
    } notes[] = {
        {"lbl_AVI_note", "(*): power input and current", 300},
        {"lbl_AVI_note2", "at the motor, without", 320},
        {"lbl_AVI_note3", "the inverter", 340},
        {"lbl_AVI_note2_2", "at the motor, without", 320},
    };
    for (const auto& n : notes) {
        auto* l = addLabel(Panel1, n.name, n.caption, QRect(696, n.top, 146, 16));
        l->setFont(small);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->hide();
    }

    // The picture and the memo both sit at column 2's caption left and first row top, over the
    // column-2 results, and both start hidden.
    Image_YD = new PictureBox(Panel1);
    Image_YD->setObjectName(QStringLiteral("Image_YD"));
    Image_YD->setGeometry(R2Caption, resultTop(0), 300, 280);
    Image_YD->setStretch(false);
    Image_YD->hide();
    Memo1 = new QPlainTextEdit(Panel1);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(R2Caption, resultTop(0), 300, 100);
    Memo1->hide();
}

// Indices 0 to 9 give the buttons their slots from left to right; Tables starts disabled.
void TfrmPerformance::buildButtons()
{
    bnCalculate = addButton("bnCalculate", "Calculate", 0);
    bnTable = addButton("bnTable", "Tables", 1);
    bnTable->setEnabled(false);
    bnTData = addButton("bnTData", "T. Data", 2);
    Outline = addButton("Outline", "Outline", 3);
    bnPerformanceNote = addButton("bnPerformanceNote", "ReMark", 4);
    bnPrint = addButton("bnPrint", "Print", 5);
    bnExport = addButton("bnExport", "Output", 6);
    bnViSelection = addButton("bnViSelection", "Vi Selection", 7);
    bnBack = addButton("bnBack", "Back", 8);
    bnClose = addButton("bnClose", "Close", 9);
    QFont f = bnCalculate->font();
    f.setBold(true);
    bnCalculate->setFont(f);

    // Developer batch outputs: hidden and disabled.
    const char* batch[][2] = {
        {"Button1", "全掃輸出"}, {"Button2", "本頁輸出"}, {"Button3", "特定輸出"}, {"Button4", "AVI輸出"}};
    // The batch buttons take slots 0 to 3, the same places as Calculate to Outline. Their names
    // are read as Latin-1 and their captions as UTF-8.
    for (int i = 0; i < 4; ++i) {
        auto* b = addButton(QString::fromLatin1(batch[i][0]), QString::fromUtf8(batch[i][1]), i);
        b->hide();
        b->setEnabled(false);
    }
}

// Everything here is hidden. It is created only so that it can be found by name through
// component().
void TfrmPerformance::buildHidden()
{
    // Work grids of the engine's per-speed fit and of the table build.
    auto grid = [this](const char* name) {
        auto* g = new QTableWidget(this);
        g->setObjectName(QString::fromLatin1(name));
        g->setColumnCount(5);
        g->setGeometry(0, 0, 100, 100);
        g->hide();
        return g;
    };
    grdCapac = grid("grdCapac");
    grdPower = grid("grdPower");
    grdShow = grid("grdShow");
    grdShow_2 = grid("grdShow_2");
    Edit1 = addEdit(this, "Edit1", QString(), QRect(0, 0, 60, 24));
    Edit1->hide();

    // Caption carriers: translated with the form, copied into visible
    // controls at run time.
    Panel_RPT_label = new CaptionPanel(this);
    Panel_RPT_label->setObjectName(QStringLiteral("Panel_RPT_label"));
    Panel_RPT_label->setCaption(QStringLiteral("存RPT label用(勿刪)"));
    Panel_RPT_label->setGeometry(0, 0, 200, 200);
    Panel_RPT_label->hide();
    const char* carriers[][2] = {
        {"lbl_Liquidtemp1", "Liquid temp."},
        {"lbl_Liquidtemp2", "ECO liquid temp."},
        {"lbl_ComboTLiquid1", "Liquid subcooling"},
        {"lbl_ComboTLiquid2", "Liquid temperature"},
        {"lbl_ComboTGas1", "Suct. gas superheat"},
        {"lbl_ComboTGas2", "Suct. gas temp."},
        {"lbl_ComboEcoMode1", "Flash tank"},
        {"lbl_ComboEcoMode2", "Subcooler"},
        {"lbl_ComboEcoKind1", "Liquid Injection to Motor & Chamber"},
        {"lbl_ComboEcoKind2", "Liquid Injection to Motor and Oil Cooling"},
        {"lbl_ComboEcoKind3", "External Oil Cooler"},
        {"lbl_ComboEcoKind4", "Liquid Injection to Chamber"},
        {"lbl_ComboEcoKind5", "Oil Cooler"},
        {"lbl_KJ1", "IGV opening"},
        {"lbl_KJ2", "%   (inlet guide vane opening)"},
        {"lbl_KJ3", "Flash tank liquid temp."},
        {"lbl_KJ4", "Heating capacity"},
        {"lbl_KJ5", "COP (heating)"},
        {"lbl_KJ_option1", "Standard"},
        {"lbl_KJ_option2", "High efficiency"},
        {"lbl_KJ_option3", "Heat pump"},
        {"lbl_KJ_option4", "Variable speed"},
        {"lbl_KJ_option5", "Oil-free"},
        {"lbl_Frequency", "Frequency"},
        {"lbl_Frequency2", "Rotation speed"},
        {"lbl_Usefulsuperheat2_option", "Condenser subcooling"},
        {"lbl_Comboapple1", "Air conditioning"},
        {"lbl_Comboapple2", "Refrigeration"},
        {"lbl_Chart_Application_1", "Application Limits"},
        {"lbl_Chart_Application_2", "Out of Application Limits!"},
        {"lbl_Cal_Operate1", "With Economizer"},
        {"lbl_Cal_Operate2", "Without Economizer"},
        {"lbl_Cal_Operate3", "Flash tank"},
        {"lbl_Cal_Operate4", "Subcooler"},
        {"lbl_version", "Version"},
        {"lbl_date", "Date"},
        {"lbl_formtitle", "Compressor Performance"},
        {"lbl_reporttitle", "Performance Report"},
        {"lbl_printreporttitle", "Compressor Performance Data"},
        {"lbl_input1", "Input"},
        {"lbl_output1", "Output"},
        {"lbl_partload", "Part load"},
        {"lbl_Cofficients", "Coefficients"},
        {"lbl_DG_cooling", "Discharge gas cooling"},
        {"lbl_RPM", "Speed"},
        {"lbl_Base", "Base "},  // the speed follows it directly
    };
    // Names are read as Latin-1 and captions as UTF-8.
    for (const auto& c : carriers)
        addLabel(Panel_RPT_label, QString::fromLatin1(c[0]), QString::fromUtf8(c[1]), QRect(0, 0, 150, 16));
    // The edit is a child of the hidden carrier panel, so it is never visible.
    EditSuctionSH2 = addEdit(Panel_RPT_label, "EditSuctionSH2", QString(), QRect(0, 20, 50, 24));
}

// findChildren searches recursively, so widgets inside Panel1 and the carrier panel are registered
// too. Unnamed widgets and names starting with "qt_" are skipped. The registry is cleared first,
// so a repeat call rebuilds it, and a later widget with a name already seen replaces the earlier
// entry.
void TfrmPerformance::registerComponents()
{
    m_components.clear();
    for (QWidget* w : findChildren<QWidget*>()) {
        const QString name = w->objectName();
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")))
            continue;
        m_components.insert(name, w);
    }
    // The design places, for the rows that return to them.
    m_design.clear();
    // The geometry stored for each name is the one it has at this call, relative to its parent
    // widget.
    for (auto it = m_components.cbegin(); it != m_components.cend(); ++it)
        m_design.insert(it.key(), it.value()->geometry());
}

// Returns null for a name that is not registered, including any lookup made before
// registerComponents has run.
QWidget* TfrmPerformance::component(const QString& name) const
{
    return m_components.value(name, nullptr);
}
