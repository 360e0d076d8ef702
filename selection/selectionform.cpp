#include "selection/selectionform.h"

#include "engine/base/appstate.h"
#include "engine/base/messages.h"
#include "engine/base/numbers.h"
#include "engine/base/units.h"
#include "engine/calculation/calccommon.h"
#include "engine/data/datamodule.h"
#include "engine/point/rangetest.h"
#include "engine/point/ratinginputs.h"
#include "engine/properties/refprops.h"
#include "selection/modelsearch.h"
#include "selection/selectionrange.h"
#include "selection/selectionreport.h"
#include "selection/selectionstate.h"
#include "shell/formwidgets.h"
#include "shell/modalwindow.h"
#include "shell/startmenu.h"
#include "shell/translation.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>

#include <utility>

namespace {

TfrmSelection* g_frmSelection = nullptr;

constexpr int kFormWidth = 666;
constexpr int kFormHeight = 593;

// Rows of the result panel shown, from the top.
constexpr std::array<int, 8> kShownRows{0, 1, 3, 4, 5, 6, 8, 9};

struct ResultRowDef {
    const char* caption;
    const char* captionText;
    const char* unit;  // nullptr: none
    const char* unitText;
};
// Caption and unit labels of the 14 result rows.
constexpr std::array<ResultRowDef, 14> kResultRows{{
    {"lbl_model", "Model", nullptr, ""},
    {"lbl_cooling2", "Cooling capacity", "lbl_Capa_2", "kW"},
    {"lbl_2", "Cooling capacity *", "lbl_Capa_3", "kW"},
    {"lbl_evapC", "Evaporator capacity", "lbl_Capa_4", "kW"},
    {"lbl_PowerInput", "Power input", "lbl_Power", "kW"},
    {"lbl_Current2", "Current", "lbl_Current", "A"},
    {"lbl_COP", "COP/EER", "lbl_EER_1", "BTU/Wh"},
    {"lbl_7", "COP/EER *", "lbl_EER_2", "BTU/Wh"},
    {"lbl_massLP", "Mass flow LP", "lbl_Flow_1", "m3/h"},
    {"lbl_massHP", "Mass flow HP", "lbl_Flow_2", "m3/h"},
    {"lbl_10", "Oil volume flow", "lbl_OilFlow", "m3/h"},
    {"Label4", "Oil cooler out", "lbl_Temp_7", "Deg. C"},
    {"Label12", "Oil cooler load", "lbl_Capa_5", "kW"},
    {"Label15", "DG w/o cooling", "lbl_Temp_8", "Deg. C"},
}};

// The hidden caption carriers. Their texts are the English defaults (the
// language files give the others), so that the window reads well without
// a language file.
struct CarrierDef {
    const char* name;
    const char* text;
};
constexpr std::array<CarrierDef, 13> kCarriers{{
    {"lbl_input1", "INPUT"},
    {"lbl_output1", "OUTPUT"},
    {"lbl_reporttitle", "CORVANE Compressor Selection Report"},
    {"lbl_printreporttitle", "Compressor Selection"},
    {"lbl_version", "Version"},
    {"lbl_date", "Date"},
    {"lbl_Frequency", "Frequency"},
    {"lbl_Actuator", "IGV position"},
    {"lbl_lblRpm_Unit", "%  (guide-vane opening)"},
    {"lbl_ComboTLiquid1", "Liquid subcooling"},
    {"lbl_ComboTLiquid2", "Liquid temperature"},
    {"lbl_ComboTGas1", "Suct. gas superheat"},
    {"lbl_ComboTGas2", "Suct. gas temp."},
}};

bool isFrequencyStepSeries(int serialNo)
{
    return inAny(serialNo, {93, 94, 96, 97});
}

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, int x, int y, int w, int h = 20)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(x, y, w, h);
    return l;
}

QLineEdit* makeEdit(QWidget* parent, const char* name, const QString& text, int x, int y, int w)
{
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setGeometry(x, y, w, 24);
    return e;
}

QComboBox* makeCombo(QWidget* parent, const char* name, int x, int y, int w, bool editable)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(editable);
    c->setGeometry(x, y, w, 24);
    return c;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& text, int x, int y)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(x, y, 100, 30);
    return b;
}

}  // namespace

// ---- SelUpDown ----------------------------------------------------------------

SelUpDown::SelUpDown(QWidget* parent) : QWidget(parent)
{
    m_up = new QToolButton(this);
    m_up->setArrowType(Qt::UpArrow);
    m_up->setObjectName(QStringLiteral("qt_up"));
    m_down = new QToolButton(this);
    m_down->setArrowType(Qt::DownArrow);
    m_down->setObjectName(QStringLiteral("qt_down"));
    connect(m_up, &QToolButton::clicked, this, [this] { click(true); });
    connect(m_down, &QToolButton::clicked, this, [this] { click(false); });
}

void SelUpDown::resizeEvent(QResizeEvent*)
{
    const int h = height() / 2;
    m_up->setGeometry(0, 0, width(), h);
    m_down->setGeometry(0, h, width(), height() - h);
}

void SelUpDown::setPosition(int v)
{
    if (m_min <= m_max)
        v = std::clamp(v, m_min, m_max);
    m_position = v;
    if (m_associate)
        m_associate->setText(IntToStr(v));
}

void SelUpDown::click(bool up)
{
    if (!isEnabled())
        return;
    int from = m_position;
    if (m_associate)
        if (const auto shown = StrToInt(m_associate->text()))
            from = static_cast<int>(*shown);
    setPosition(up ? from + m_increment : from - m_increment);
}

// ---- TfrmSelection ----------------------------------------------------------------

TfrmSelection* frmSelection()
{
    return g_frmSelection;
}

TfrmSelection::TfrmSelection(QWidget* parent) : QDialog(parent)
{
    g_frmSelection = this;
    setObjectName(QStringLiteral("frmSelection"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(kFormWidth, kFormHeight);
    m_refusals = std::make_unique<EntryRefusals>(this, [this](QWidget* left) { return refuseLeaving(left); });
    buildWindow();
    FormCreate();
    centreOnScreen(this);
}

TfrmSelection::~TfrmSelection()
{
    if (g_frmSelection == this)
        g_frmSelection = nullptr;
}

void TfrmSelection::buildWindow()
{
    // Left column: refrigerant, capacity, SST, SCT, speed.
    makeLabel(this, "lbl_ref", QStringLiteral("Refrigerant"), 12, 16, 124);
    ComboRefrigerant = makeCombo(this, "ComboRefrigerant", 140, 14, 120, false);
    makeLabel(this, "lbl_cooling", QStringLiteral("Cooling capacity"), 12, 50, 124);
    EditCoolCapac = makeEdit(this, "EditCoolCapac", QStringLiteral("100"), 140, 48, 80);
    makeLabel(this, "lbl_Capa_1", QStringLiteral("kW"), 226, 50, 60);
    makeLabel(this, "lbl_evap", QStringLiteral("Evaporating SST"), 12, 84, 124);
    EditTE = makeEdit(this, "EditTE", QStringLiteral("0"), 140, 82, 80);
    makeLabel(this, "lbl_Temp_1", QStringLiteral("Deg. C"), 226, 84, 60);
    lblSST_Range = makeLabel(this, "lblSST_Range", QStringLiteral("( -20 ~ 50 Deg. C )"), 140, 108, 190);
    makeLabel(this, "lbl_cond", QStringLiteral("Condensing SCT"), 12, 136, 124);
    EditTC = makeEdit(this, "EditTC", QStringLiteral("40"), 140, 134, 80);
    makeLabel(this, "lbl_Temp_2", QStringLiteral("Deg. C"), 226, 136, 60);
    lblSCT_Range = makeLabel(this, "lblSCT_Range", QStringLiteral("( -20 ~ 50 Deg. C )"), 140, 160, 190);
    lblRpm_Title = makeLabel(this, "lblRpm_Title", QStringLiteral("Rotation speed"), 12, 188, 124);
    EditRPM = makeEdit(this, "EditRPM", QStringLiteral("1800"), 140, 186, 64);
    UpDownRPM = new SelUpDown(this);
    UpDownRPM->setObjectName(QStringLiteral("UpDownRPM"));
    UpDownRPM->setGeometry(204, 186, 17, 24);
    UpDownRPM->setMin(1800);
    UpDownRPM->setMax(5400);
    UpDownRPM->setIncrement(10);
    UpDownRPM->setPositionOnly(1800);
    UpDownRPM->setAssociate(EditRPM);
    lblRpm_Unit = makeLabel(this, "lblRpm_Unit", QStringLiteral("rpm"), 226, 188, 100);
    lblRpm_Range = makeLabel(this, "lblRpm_Range", QStringLiteral("( 1800 ~ 5400 rpm )"), 140, 212, 190);

    // Right column: supply, liquid, suction, useful superheat, discharge.
    makeLabel(this, "lbl_PowerSupply", QStringLiteral("Power supply"), 318, 16, 148);
    ComboPower = makeCombo(this, "ComboPower", 470, 14, 150, true);
    // A supply typed and confirmed with Return is searched on, not added to
    // the model's list.
    ComboPower->setInsertPolicy(QComboBox::NoInsert);
    ComboTLiquid = makeCombo(this, "ComboTLiquid", 318, 48, 148, false);
    ComboTLiquid->addItems({QStringLiteral("Liquid subcooling"), QStringLiteral("Liquid temperature")});
    EditLiquidTemp = makeEdit(this, "EditLiquidTemp", QStringLiteral("5"), 470, 48, 80);
    makeLabel(this, "lbl_Temp_3", QStringLiteral("Deg. C"), 556, 50, 60);
    ComboTGas = makeCombo(this, "ComboTGas", 318, 82, 148, false);
    ComboTGas->addItems({QStringLiteral("Suct. gas superheat"), QStringLiteral("Suct. gas temp.")});
    EditSuctionSH = makeEdit(this, "EditSuctionSH", QStringLiteral("5"), 470, 82, 80);
    makeLabel(this, "lbl_Temp_4", QStringLiteral("Deg. C"), 556, 84, 60);
    makeLabel(this, "lbl_Userful", QStringLiteral("Useful superheat"), 318, 118, 148);
    EditUsefulSH = makeEdit(this, "EditUsefulSH", QStringLiteral("5"), 470, 116, 80);
    makeLabel(this, "lbl_Temp_5", QStringLiteral("Deg. C"), 556, 118, 60);
    makeLabel(this, "lbl_disch", QStringLiteral("Disch. temp. expected"), 318, 152, 148);
    EditDischTemp = makeEdit(this, "EditDischTemp", QStringLiteral("80"), 470, 150, 80);
    makeLabel(this, "lbl_Temp_6", QStringLiteral("Deg. C"), 556, 152, 60);

    // Result panel: two columns of 14 rows; the hidden rows lie below the
    // visible area.
    Panel1 = new CaptionPanel(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(8, 240, 650, 292);
    int shownIndex = 0;
    for (int r = 0; r < 14; ++r) {
        const bool shown = std::find(kShownRows.begin(), kShownRows.end(), r) != kShownRows.end();
        const int y = shown ? 10 + 34 * shownIndex++ : 300 + 24 * r;
        QLabel* caption =
            makeLabel(Panel1, kResultRows[r].caption, QString::fromUtf8(kResultRows[r].captionText), 12, y + 2, 190);
        caption->setVisible(shown);
        for (int m = 1; m <= 2; ++m) {
            const QByteArray name = "Edit_" + QByteArray::number(m) + '_' + QByteArray::number(r);
            QLabel* value = makeLabel(Panel1, name.constData(), QString(), 210 + (m - 1) * 150, y, 140, 24);
            value->setFrameShape(QFrame::Panel);
            value->setFrameShadow(QFrame::Sunken);
            value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            value->setStyleSheet(QStringLiteral("QLabel { background: white; padding-right: 4px; }"));
            value->setVisible(shown);
        }
        if (kResultRows[r].unit) {
            QLabel* unit =
                makeLabel(Panel1, kResultRows[r].unit, QString::fromLatin1(kResultRows[r].unitText), 516, y + 2, 120);
            unit->setVisible(shown);
        }
    }
    lbl_OilFlow = Panel1->findChild<QLabel*>(QStringLiteral("lbl_OilFlow"));

    // Buttons, from the left.
    const int by = 548;
    bnCalculate = makeButton(this, "bnCalculate", QStringLiteral("Calculate"), 12, by);
    bnTData = makeButton(this, "bnTData", QStringLiteral("T. Data"), 120, by);
    bnTData->setVisible(false);
    bnPrint = makeButton(this, "bnPrint", QStringLiteral("Print"), 228, by);
    bnPrint->setEnabled(false);
    bnExport = makeButton(this, "bnExport", QStringLiteral("Output"), 336, by);
    bnExport->setEnabled(false);
    bnBack = makeButton(this, "bnBack", QStringLiteral("Back"), 444, by);
    bnClose = makeButton(this, "bnClose", QStringLiteral("&Close"), 552, by);
    // Enter calculates, wherever the focus is; no other button takes it.
    for (QPushButton* b : {bnCalculate, bnTData, bnPrint, bnExport, bnBack, bnClose})
        b->setAutoDefault(false);
    bnCalculate->setDefault(true);

    // Hidden caption carriers.
    Panel_RPT_label = new CaptionPanel(this);
    Panel_RPT_label->setObjectName(QStringLiteral("Panel_RPT_label"));
    Panel_RPT_label->setGeometry(0, 0, 10, 10);
    Panel_RPT_label->setVisible(false);
    for (const CarrierDef& c : kCarriers)
        makeLabel(Panel_RPT_label, c.name, QString::fromUtf8(c.text), 0, 0, 10);

    // Handlers. A combo's index set from code fires nothing; an edit's text
    // and the lists chosen by the user do.
    // A refrigerant that cannot be prepared is reported, and the search
    // disabled, by the change handler itself (here and below).
    connect(ComboRefrigerant, &QComboBox::activated, this, [this] { static_cast<void>(ComboRefrigerantChange(true)); });
    connect(ComboTLiquid, &QComboBox::activated, this, [this] { ComboTLiquidChange(); });
    connect(ComboTGas, &QComboBox::activated, this, [this] { ComboTGasChange(); });
    connect(ComboPower, &QComboBox::activated, this, [this] { ClearResults(); });
    connect(ComboPower->lineEdit(), &QLineEdit::textEdited, this, [this] { ClearResults(); });
    // Every entry: a result is never shown (or printed) for entries that
    // are not the ones on the window, the suction entry included.
    for (QLineEdit* e : {EditCoolCapac, EditTC, EditLiquidTemp, EditSuctionSH, EditDischTemp, EditUsefulSH})
        connect(e, &QLineEdit::textChanged, this, [this] { ClearResults(); });
    for (QLineEdit* e : {EditTE, EditRPM})
        connect(e, &QLineEdit::textChanged, this, [this] { EditTEChange(); });
    EditTE->installEventFilter(this);
    EditTC->installEventFilter(this);
    ComboPower->installEventFilter(this);
    connect(bnCalculate, &QPushButton::clicked, this, [this] { bnCalculateClick(); });
    connect(bnPrint, &QPushButton::clicked, this, [this] { bnPrintClick(); });
    connect(bnExport, &QPushButton::clicked, this, [this] { bnExportClick(); });
    connect(bnTData, &QPushButton::clicked, this, [this] { bnTDataClick(); });
    connect(bnBack, &QPushButton::clicked, this, [this] { bnBackClick(); });
    connect(bnClose, &QPushButton::clicked, this, [this] { bnCloseClick(); });
}

QLabel* TfrmSelection::hiddenCaption(const char* name) const
{
    return Panel_RPT_label->findChild<QLabel*>(QString::fromLatin1(name));
}

void TfrmSelection::FormCreate()
{
    setWindowTitle(QStringLiteral("Compressor Selection(") + appState().Version + QLatin1Char(')'));
    // The entry modes keep their values between windows of a run; the
    // per-model stores start empty.
    SelectionState& s = selectionState();
    s.SelModelNoList.assign(2, 0);
    s.SelModelCapacityCoeffs.assign(2, std::nullopt);
    s.SelModelPowerCoeffs.assign(2, std::nullopt);
    s.SelCapacityCoeffs = RatingCoeffs{};
    s.SelPowerCoeffs = RatingCoeffs{};
    s.SelSuctionIsSuperheat = true;
    s.SelLiquidIsSubcooling = true;

    for (int m = 1; m <= 2; ++m)
        for (int r = 0; r < 14; ++r)
            SelResultLabels[m][r] = findChild<QLabel*>(QStringLiteral("Edit_%1_%2").arg(m).arg(r));
    for (int i = 1; i <= 8; ++i)
        SelTempUnitLabels[i] = findChild<QLabel*>(QStringLiteral("lbl_Temp_%1").arg(i));
    for (int i = 1; i <= 5; ++i)
        SelCapacityUnitLabels[i] = findChild<QLabel*>(QStringLiteral("lbl_Capa_%1").arg(i));
    for (int i = 1; i <= 2; ++i) {
        SelFlowUnitLabels[i] = findChild<QLabel*>(QStringLiteral("lbl_Flow_%1").arg(i));
        SelEERUnitLabels[i] = findChild<QLabel*>(QStringLiteral("lbl_EER_%1").arg(i));
    }
    ComboTLiquid->setCurrentIndex(0);
    ComboTGas->setCurrentIndex(0);
    appState().VD5V_Type = 1;
}

// ---- Show and activation ----------------------------------------------------

void TfrmSelection::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous() && !m_shown) {
        m_shown = true;
        FormShow();
    }
}

bool TfrmSelection::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate)
        FormActivate();
    return QDialog::event(e);
}

void TfrmSelection::rebuildEntryLists()
{
    // The lists show what the edits hold (the entry modes), so that the
    // list and the figure never disagree.
    const SelectionState& s = selectionState();
    const QSignalBlocker b1(ComboTLiquid), b2(ComboTGas);
    ComboTLiquid->clear();
    ComboTLiquid->addItems({hiddenCaption("lbl_ComboTLiquid1")->text(), hiddenCaption("lbl_ComboTLiquid2")->text()});
    ComboTLiquid->setCurrentIndex(s.SelLiquidIsSubcooling ? 0 : 1);
    ComboTGas->clear();
    ComboTGas->addItems({hiddenCaption("lbl_ComboTGas1")->text(), hiddenCaption("lbl_ComboTGas2")->text()});
    ComboTGas->setCurrentIndex(s.SelSuctionIsSuperheat ? 0 : 1);
}

void TfrmSelection::layoutSpeedRowHidden(bool readOnly)
{
    lblRpm_Title->move(lblRpm_Title->x(), 188);
    lblRpm_Title->setVisible(false);
    lblRpm_Range->setVisible(false);
    EditRPM->setVisible(false);
    if (readOnly)
        EditRPM->setReadOnly(true);
    UpDownRPM->setVisible(false);
    lblRpm_Unit->setVisible(false);
}

void TfrmSelection::layoutSpeedRowFrequency(const QString& unit)
{
    lblRpm_Title->move(lblRpm_Title->x(), 188);
    lblRpm_Title->setText(hiddenCaption("lbl_Frequency")->text());
    lblRpm_Title->setVisible(true);
    lblRpm_Range->setVisible(true);
    EditRPM->setVisible(true);
    EditRPM->setReadOnly(false);
    UpDownRPM->setVisible(true);
    UpDownRPM->setEnabled(true);
    lblRpm_Unit->setVisible(true);
    if (!unit.isEmpty())
        lblRpm_Unit->setText(unit);
}

void TfrmSelection::layoutSpeedRowIgv()
{
    // The opening runs over the group's rated openings (10 % at the least).
    const SelectionState& s = selectionState();
    const int lo = std::max(10, s.SelSpeedMin);
    const int hi = s.SelSpeedMax > lo ? s.SelSpeedMax : 100;
    lblRpm_Title->move(lblRpm_Title->x(), 188);
    lblRpm_Title->setText(hiddenCaption("lbl_Actuator")->text());
    lblRpm_Title->setVisible(true);
    lblRpm_Range->setText(QStringLiteral("( ") + IntToStr(lo) + QStringLiteral(" ~ ") + IntToStr(hi) +
                          QStringLiteral(" % )"));
    lblRpm_Range->setVisible(true);
    EditRPM->setVisible(true);
    EditRPM->setReadOnly(true);
    UpDownRPM->setVisible(true);
    UpDownRPM->setEnabled(true);
    UpDownRPM->setMin(lo);
    UpDownRPM->setMax(hi);
    lblRpm_Unit->setText(hiddenCaption("lbl_lblRpm_Unit")->text());
    lblRpm_Unit->resize(170, lblRpm_Unit->height());
    lblRpm_Unit->setVisible(true);
}

void TfrmSelection::FormShow()
{
    AppState& app = appState();
    SelectionState& s = selectionState();
    TDMAllData& dm = DMAllData();

    // The series chosen on the start menu.
    if (TfrmTitle* title = frmTitle())
        title->SetSerial();
    const int group = app.Serial_Type;
    const int serialNo = app.SerialNo;

    // The entry-mode lists.
    rebuildEntryLists();

    // The speed row of the group.
    if (inAny(group, {0, 8, 9})) {
        if (isFrequencyStepSeries(serialNo)) {
            layoutSpeedRowFrequency(QString());
            EditRPM->setText(QStringLiteral("60"));
        } else {
            layoutSpeedRowHidden(true);
        }
    } else if (group == 1 || isFrequencyScrewGroup(group)) {
        layoutSpeedRowFrequency(QStringLiteral("Hz"));
    } else if (group == 2 || group == 10 || !SelectionSearchCovers(group)) {
        // (A series without a search has no speed to enter either.)
        layoutSpeedRowHidden(false);
    }

    // The refrigerant list is filled below.
    ComboRefrigerant->clear();

    try {
        // The speed range of the group's rating points.
        if (inAny(group, {1, 3, 4, 5, 9, 33, 34, 35}) && LoadSelectionSpeedLimits(group)) {
            UpDownRPM->setMin(s.SelSpeedMin);
            UpDownRPM->setMax(s.SelSpeedMax);
            const QString mask = QStringLiteral("0");
            if (s.SelSpeedMin == 0 && s.SelSpeedMax == 0) {
                // No rating points: the model's own speed range.
                UpDownRPM->setMin(dm.tbModel.FieldByName(QStringLiteral("RPM_Limit_Lo")).AsInteger());
                UpDownRPM->setMax(dm.tbModel.FieldByName(QStringLiteral("RPM_Limit_Hi")).AsInteger());
            }
            if (group == 1) {
                lblRpm_Range->setText(QStringLiteral("( ") + FormatFloat(mask, s.SelSpeedMin) + QStringLiteral(" ~ ") +
                                      FormatFloat(mask, s.SelSpeedMax) + QStringLiteral(" Hz )"));
                UpDownRPM->setPosition(3600);
            } else if (isFrequencyScrewGroup(group) || isFrequencyStepSeries(serialNo)) {
                lblRpm_Range->setText(
                    QStringLiteral("( ") +
                    FormatFloat(mask, dm.tbModel.FieldByName(QStringLiteral("RPM_Limit_Lo")).AsFloat()) +
                    QStringLiteral(" ~ ") +
                    FormatFloat(mask, dm.tbModel.FieldByName(QStringLiteral("RPM_Limit_Hi")).AsFloat()) +
                    QStringLiteral(" Hz )"));
                UpDownRPM->setPosition(60);
            }
        }
        if (isKJGroup(group)) {
            layoutSpeedRowIgv();
            UpDownRPM->setPosition(UpDownRPM->Max());
        }

        // 6, 7. The refrigerants of the series; the first one chosen.
        TSafeTable& ref = dm.tbRef_Kind;
        ref.First();
        while (!ref.Eof()) {
            ComboRefrigerant->addItem(ref.FieldByName(QStringLiteral("Ref_Kind")).AsString());
            ref.Next();
        }
    } catch (const DatabaseError& e) {
        showMessage(QStringLiteral("The tables of the series cannot be read: ") + e.message(), MsgKind::Error);
    }
    ComboRefrigerant->setCurrentIndex(0);
    static_cast<void>(ComboRefrigerantChange(true));

    // The supplies of the refrigerant's first model.
    ComboPower->clear();
    m_noSupplyProblem.clear();
    try {
        TSafeTable& hz = dm.tbHz_Volt;
        const bool voltOnly = !supplyListShowsFrequency();
        QStringList said;
        hz.First();
        for (; !hz.Eof(); hz.Next()) {
            // A supply row no supply can have is named (once, however many
            // rows are damaged alike) and left out: nothing is rated on it.
            SupplyRowTexts row;
            try {
                row = ReadSupplyRow(hz);
            } catch (const RowValueError& e) {
                const QString text = QStringLiteral("The supplies of the model cannot be read: ") + e.message();
                if (!said.contains(text))
                    showMessage(text, MsgKind::Error);
                said << text;
                continue;
            }
            ComboPower->addItem(voltOnly ? row.volt + QStringLiteral("V")
                                         : row.volt + QStringLiteral("V-3-") + row.hz + QStringLiteral("Hz"));
        }
        if (ComboPower->count() == 0 && !said.isEmpty())
            m_noSupplyProblem = said.first();
    } catch (const DatabaseError& e) {
        showMessage(QStringLiteral("The supplies of the model cannot be read: ") + e.message(), MsgKind::Error);
    }

    // 9, 10. Defaults and units; the first supply.
    SetUnitLabels(app.UnitSystem);
    ComboPower->setCurrentIndex(0);

    // A series the search does not cover says so now, not after the user
    // has typed a requirement; Calculate stays disabled.
    if (!SelectionSearchCovers(group)) {
        bnCalculate->setEnabled(false);
        showMessage(SelectionNotCoveredMessage(), MsgKind::Information);
    }
}

void TfrmSelection::FormActivate()
{
    AppState& app = appState();
    // The design caption translated, then the version.
    setWindowTitle(QStringLiteral("Compressor Selection"));
    TranslateActiveForm(app.Language, this);
    setWindowTitle(windowTitle() + QLatin1Char('(') + app.Version + QLatin1Char(')'));
    rebuildEntryLists();
    const bool first = !m_activatedOnce;
    m_activatedOnce = true;
    const int group = app.Serial_Type;
    const int serialNo = app.SerialNo;

    if (inAny(group, {0, 1, 8, 9})) {
        // The maker's preferred refrigerant of some series, chosen when the
        // window first opens (later activations keep the user's choice).
        if (first) {
            int preferred = -1;
            if (inAny(serialNo, {4, 6, 91, 93, 94, 96, 97}))
                preferred = 2;
            else if (inAny(serialNo, {5, 7, 92}))
                preferred = 1;
            if (preferred >= 0 && preferred < ComboRefrigerant->count() &&
                ComboRefrigerant->currentIndex() != preferred) {
                ComboRefrigerant->setCurrentIndex(preferred);
                static_cast<void>(ComboRefrigerantChange(false));
            }
        }
        if (inAny(serialNo, {93, 94, 95, 96, 97})) {
            layoutSpeedRowFrequency(QString());
            lblRpm_Range->setVisible(true);
            UpDownRPM->setIncrement(1);
            if (first)
                EditRPM->setText(inAny(serialNo, {96, 97}) ? QStringLiteral("3600") : QStringLiteral("60"));
        } else {
            layoutSpeedRowHidden(true);
        }
    } else if (group == 2) {
        layoutSpeedRowHidden(false);
    } else if (isKJGroup(group)) {
        layoutSpeedRowIgv();
        if (first)
            UpDownRPM->setPosition(UpDownRPM->Max());
    } else if (isFrequencyScrewGroup(group)) {
        layoutSpeedRowFrequency(QStringLiteral("Hz"));
    }
}

void TfrmSelection::closeEvent(QCloseEvent* e)
{
    emit formClosed();
    QDialog::closeEvent(e);
}

// ---- Units and defaults ----------------------------------------------------------

void TfrmSelection::SetUnitLabels(int unitSystem)
{
    const AppState& app = appState();
    const bool si = unitSystem == 0;
    const bool kj = isKJGroup(app.Serial_Type);
    const double f = si ? 1.0 : kFahrenheitPerKelvin;
    if (kj) {
        EditLiquidTemp->setText(FloatToStr(f * app.CT_SubCooling));
        EditSuctionSH->setText(FloatToStr(f * app.ST_Superheat_Suction));
        EditUsefulSH->setText(FloatToStr(f * app.ST_Superheat_Useful));
    } else {
        EditSuctionSH->setText(si ? QStringLiteral("5") : QStringLiteral("9"));
        EditUsefulSH->setText(si ? QStringLiteral("5") : QStringLiteral("9"));
    }
    EditDischTemp->setText(si ? QStringLiteral("80") : QStringLiteral("176"));
    for (int i = 1; i <= 8; ++i)
        if (SelTempUnitLabels[i])
            SelTempUnitLabels[i]->setText(si ? QStringLiteral("Deg. C") : QStringLiteral("Deg. F"));
    for (int i = 1; i <= 5; ++i)
        if (SelCapacityUnitLabels[i])
            SelCapacityUnitLabels[i]->setText(si ? QStringLiteral("kW") : QStringLiteral("kBTU"));
    for (int i = 1; i <= 2; ++i) {
        if (SelFlowUnitLabels[i])
            SelFlowUnitLabels[i]->setText(si ? QStringLiteral("kg/h") : QStringLiteral("lb/h"));
        if (SelEERUnitLabels[i])
            SelEERUnitLabels[i]->setText(si ? QString() : QStringLiteral("kBTU/kWh"));
    }
    if (lbl_OilFlow)
        lbl_OilFlow->setText(si ? QStringLiteral("m3/h") : QStringLiteral("GPM"));

    // The series' default SST and SCT (a text that is not a number stays as
    // it is stored).
    TSafeTable& serials = DMAllData().tbSerials;
    try {
        for (auto [edit, field] : {std::pair{EditTC, "TC"}, std::pair{EditTE, "TE"}}) {
            const QString text = serials.FieldByName(QString::fromLatin1(field)).AsString();
            if (si) {
                edit->setText(text);
            } else if (const auto v = StrToFloat(text)) {
                edit->setText(FloatToStr(CelsiusToFahrenheit(*v)));
            }
        }
    } catch (const DatabaseError&) {
    }
    updateRangeLabels();
}

void TfrmSelection::updateRangeLabels()
{
    lblSST_Range->setText(SelectionSSTRangeLabel());
    lblSCT_Range->setText(SelectionSCTRangeLabel());
}

// ---- Refrigerant, inputs, conversions ------------------------------------------------

RunStatus TfrmSelection::ComboRefrigerantChange(bool bySender)
{
    return refrigerantChange(bySender, true);
}

RunStatus TfrmSelection::refrigerantChange(bool bySender, bool reportFailure)
{
    bnCalculate->setEnabled(false);
    const QString text = ComboRefrigerant->currentText();
    if (bySender) {
        for (const char* code : {"404", "407", "507", "448", "449"})
            if (text.contains(QLatin1String(code))) {
                showMessage(QStringLiteral("Calculation Based on Dew Point!"), MsgKind::Information);
                break;
            }
    }
    const RunStatus r = PrepareSelectionRefrigerant(text, EditRPM->text(), ComboPower->currentText());
    if (!r) {
        // The search cannot run on a refrigerant it could not prepare.
        if (reportFailure)
            showMessage(r.message, MsgKind::Error);
        return r;
    }
    updateRangeLabels();
    ClearResults();
    bnCalculate->setEnabled(SelectionSearchCovers(appState().Serial_Type));
    return r;
}

void TfrmSelection::ClearResults()
{
    bnPrint->setEnabled(false);
    bnExport->setEnabled(false);
    for (int m = 1; m <= 2; ++m)
        for (QLabel* l : SelResultLabels[m])
            if (l)
                l->clear();
}

void TfrmSelection::EditTEChange()
{
    ClearResults();
    // A speed or SST that is being typed may not be a number yet: the
    // limits then stay as they were.
    if (DMAllData().IsOpen() && UpdateSelectionTempRanges(EditRPM->text()))
        updateRangeLabels();
}

bool TfrmSelection::supplyListShowsFrequency() const
{
    // The voltage alone on inverter-driven series whose rating reads no
    // supply frequency; every other list gives it, the frequency screws'
    // too (their rating's speed range follows it), so that no listed supply
    // is one a typed text would be refused as.
    return !inAny(appState().SerialNo, {93, 94, 96, 97, 105, 106, 107, 122});
}

bool TfrmSelection::refuseUnratableSupply()
{
    // The rating form's rule. (A list without a supply to set back to is
    // said by Calculate.)
    const QString typed = ComboPower->currentText();
    const auto problem = supplyTextProblem(typed, appState().SerialNo, appState().Serial_Type);
    if (!problem || ComboPower->count() == 0)
        return false;
    {
        const QSignalBlocker block(ComboPower);
        ComboPower->setCurrentIndex(0);
        ComboPower->setEditText(ComboPower->itemText(0));
    }
    ClearResults();
    m_supplyRefusal = problem;
    return true;
}

void TfrmSelection::sayRefusedSupply()
{
    // Taken before it is said, so that a handler the message box lets run
    // finds nothing left to say.
    if (const auto text = std::exchange(m_supplyRefusal, std::nullopt))
        showMessage(*text, MsgKind::Warning);
}

bool TfrmSelection::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::FocusOut && (watched == ComboPower || watched == EditTE || watched == EditTC)) {
        // Leaving the entry for another control of the window (not a
        // message box or another window taking the focus).
        const auto reason = static_cast<QFocusEvent*>(e)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && !m_exitCheckRunning)
            refuseLeaving(static_cast<QWidget*>(watched));
    }
    return QDialog::eventFilter(watched, e);
}

bool TfrmSelection::refuseLeaving(QWidget* left)
{
    // A supply is set back at once; a refusal is said once the focus change
    // has finished.
    if (left == ComboPower && refuseUnratableSupply()) {
        m_refusals->sayLater([this] { sayRefusedSupply(); });
        return true;
    }
    if ((left == EditTE || left == EditTC) && temperatureEntryRefusal(left == EditTE)) {
        m_refusals->sayLater([this, te = left == EditTE] { checkTemperatureEntry(te); });
        return true;
    }
    return false;
}

std::optional<QString> TfrmSelection::temperatureEntryRefusal(bool te) const
{
    const SelectionLimits& l = selectionLimits();
    const QLineEdit* edit = te ? EditTE : EditTC;
    const double minimum = te ? l.SelTEMin : l.SelTCMin;
    const double maximum = te ? l.SelTEMax : l.SelTCMax;
    const auto v = StrToFloat(edit->text());
    if (!v)
        return QStringLiteral("The %1 \"%2\" is not a number.")
            .arg(te ? QLatin1String("evaporating temperature (SST)") : QLatin1String("condensing temperature (SCT)"),
                 edit->text());
    // The limits are in °C; an Imperial entry is compared in °C too.
    const double c = isImperial() ? FahrenheitToCelsius(*v) : *v;
    if (!(c < minimum || c > maximum))
        return std::nullopt;
    // Said in every language (refusalTextBySuffix): the focus goes back
    // into the edit, and the user must know why.
    return refusalTextBySuffix(QStringLiteral("Refer to suggestion in Application Limits !"),
                               QStringLiteral("超出應用範圍 (參見各冷媒應用範圍)!"));
}

void TfrmSelection::checkTemperatureEntry(bool te)
{
    const QScopedValueRollback running(m_exitCheckRunning, true);
    if (const auto refusal = temperatureEntryRefusal(te)) {
        showMessage(*refusal, MsgKind::Warning);
        (te ? EditTE : EditTC)->setFocus(Qt::OtherFocusReason);
    }
}

void TfrmSelection::EditTEExit()
{
    checkTemperatureEntry(true);
}

void TfrmSelection::EditTCExit()
{
    checkTemperatureEntry(false);
}

void TfrmSelection::ComboTLiquidChange()
{
    SelectionState& s = selectionState();
    const bool toTemperature = ComboTLiquid->currentIndex() == 1;
    if (toTemperature == !s.SelLiquidIsSubcooling)
        return;  // the edit already holds what the list shows
    const QString text = EditLiquidTemp->text();
    if (!text.isEmpty()) {
        // Liquid temperature = bubble temperature - subcooling, and back,
        // at the condensing temperature entered now (°C inside; in °F
        // display the same rule holds in °F).
        const bool imperial = isImperial();
        const auto value = StrToFloat(text);
        const auto tcEntry = StrToFloat(EditTC->text());
        QString problem;
        if (!value)
            problem = QStringLiteral("The liquid entry \"") + text + QStringLiteral("\" is not a number.");
        else if (!propertyTablesOpen())
            problem = QStringLiteral("Choose a refrigerant first: its property tables are not open.");
        if (problem.isEmpty()) {
            const double tc = tcEntry ? (imperial ? FahrenheitToCelsius(*tcEntry) : *tcEntry) : s.SelTC;
            CalcGuard g;
            s.SelCondPressure = g.satByT(tc).ABSPRESS2;
            s.SelBubbleTemp = g.satByP(s.SelCondPressure).STC;
            if (!g)
                problem = g.message();
        }
        if (!problem.isEmpty()) {
            showMessage(problem, MsgKind::Warning);
            const QSignalBlocker block(ComboTLiquid);
            ComboTLiquid->setCurrentIndex(s.SelLiquidIsSubcooling ? 0 : 1);
            return;
        }
        const double bubble = imperial ? CelsiusToFahrenheit(s.SelBubbleTemp) : s.SelBubbleTemp;
        EditLiquidTemp->setText(FormatFloat(QStringLiteral("0.0"), bubble - *value));
    }
    s.SelLiquidIsSubcooling = !toTemperature;
}

void TfrmSelection::ComboTGasChange()
{
    SelectionState& s = selectionState();
    const bool toTemperature = ComboTGas->currentIndex() == 1;
    if (toTemperature == !s.SelSuctionIsSuperheat)
        return;
    const QString text = EditSuctionSH->text();
    if (!text.isEmpty()) {
        const auto value = StrToFloat(text);
        const auto te = StrToFloat(EditTE->text());
        if (!value || !te) {
            showMessage(!value ? QStringLiteral("The suction gas entry ") + quotedText(text, QLatin1Char('"')) +
                                     QStringLiteral(" is not a number.")
                               : QStringLiteral("The evaporating temperature (SST) ") +
                                     quotedText(EditTE->text(), QLatin1Char('"')) + QStringLiteral(" is not a number."),
                        MsgKind::Warning);
            const QSignalBlocker block(ComboTGas);
            ComboTGas->setCurrentIndex(s.SelSuctionIsSuperheat ? 0 : 1);
            return;
        }
        EditSuctionSH->setText(FloatToStr(toTemperature ? *value + *te : *value - *te));
    }
    s.SelSuctionIsSuperheat = !toTemperature;
}

// ---- Calculate, results, leaving ------------------------------------------------

void TfrmSelection::showResults()
{
    const SelectionState& s = selectionState();
    for (int m = 1; m <= 2; ++m)
        for (int r = 0; r < 14; ++r)
            if (SelResultLabels[m][r])
                SelResultLabels[m][r]->setText(s.SelResultTexts[m][r]);
}

void TfrmSelection::bnCalculateClick()
{
    // A typed supply the search cannot read is refused once and set back;
    // the search runs on the supply set back in its place.
    refuseUnratableSupply();
    sayRefusedSupply();
    // Every listed supply was damaged and none is typed: there is none to
    // search on (an empty supply text would take the default voltage).
    if (!m_noSupplyProblem.isEmpty() && ComboPower->currentText().trimmed().isEmpty()) {
        ClearResults();
        showMessage(m_noSupplyProblem, MsgKind::Error);
        return;
    }
    const SelectionOutcome o = SelectionCalculate(*this);
    if (o.end == SelectionEnd::NoSearch)
        showMessage(SelectionNotCoveredMessage(), MsgKind::Information);
    if (o.end == SelectionEnd::Done || o.end == SelectionEnd::Failed)
        showResults();
    // Print and Output only for a result to print.
    bnPrint->setEnabled(o.resultsWritten());
    bnExport->setEnabled(o.resultsWritten());
    // Calculate keeps the focus (the search's refrigerant change disables it
    // for a moment, which would hand the focus on to Back), so that Enter or
    // Space calculates again rather than closing the window.
    if (bnCalculate->isEnabled())
        bnCalculate->setFocus(Qt::OtherFocusReason);
}

void TfrmSelection::bnPrintClick()
{
    PreviewSelectionReport(this);
}

void TfrmSelection::bnExportClick()
{
    ExportSelection(this);
}

void TfrmSelection::bnTDataClick()
{
    OpenSelectionTechnicalManual();
}

void TfrmSelection::bnBackClick()
{
    appState().CloseAllRequested = false;
    close();
}

void TfrmSelection::bnCloseClick()
{
    appState().CloseAllRequested = true;
    close();
}

// ---- SelectionFormPort ------------------------------------------------------------

QString TfrmSelection::ComboRefrigerantText() const
{
    return ComboRefrigerant->currentText();
}
QString TfrmSelection::EditCoolCapacText() const
{
    return EditCoolCapac->text();
}
QString TfrmSelection::ComboPowerText() const
{
    return ComboPower->currentText();
}
QString TfrmSelection::EditTEText() const
{
    return EditTE->text();
}
QString TfrmSelection::EditTCText() const
{
    return EditTC->text();
}
QString TfrmSelection::EditLiquidTempText() const
{
    return EditLiquidTemp->text();
}
QString TfrmSelection::EditSuctionSHText() const
{
    return EditSuctionSH->text();
}
QString TfrmSelection::EditUsefulSHText() const
{
    return EditUsefulSH->text();
}
QString TfrmSelection::EditDischTempText() const
{
    return EditDischTemp->text();
}
QString TfrmSelection::EditRPMText() const
{
    return EditRPM->text();
}
int TfrmSelection::ComboTGasItemIndex() const
{
    return ComboTGas->currentIndex();
}
int TfrmSelection::ComboTLiquidItemIndex() const
{
    return ComboTLiquid->currentIndex();
}

void TfrmSelection::setSpeedEntry(int value)
{
    UpDownRPM->setPositionOnly(value);
    EditRPM->setText(IntToStr(value));
}
