/*
 * Builds and runs the model-data maintenance window. It has menus of settings, tuning constants
 * and imports, master/detail grids for series, refrigerants, models and their supplies, grids for
 * ranges, rating points and polynomial sets, and the part-load coefficient edits. Construction
 * builds the menus, then the widgets, then binds the grids to the tables of DMAllData() when that
 * module is open; it also registers the window as the range-panel view and as the instance
 * frmDataInput() returns. Activation lifts the refrigerant filter and fills the part-load edits
 * from appState().InformRec. Deactivation filters the refrigerants to the current series again and
 * stores the edits back, stopping at the first unusable entry. Imports and the supply copy post
 * every grid first and refresh all grids afterwards; closing only posts.
 */
#include "shell/datainput.h"

#include "engine/base/messages.h"
#include "engine/base/numbers.h"
#include "engine/data/safetable.h"
#include "engine/point/ratinginputs.h"
#include "shell/about.h"
#include "shell/dbgrid.h"
#include "shell/formwidgets.h"
#include "shell/inputbox.h"
#include "shell/modalwindow.h"
#include "shell/password.h"
#include "shell/tuningconstants.h"
#include "shell/workbook/excel.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Decodes a UTF-8 literal; every caption and heading in this file goes through here.
QString S(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

using Columns = QList<DBGridColumn>;

// Column lists for the grids: each entry pairs a table field with its grid heading. The PF_X
// columns add a third text, a pattern with thirteen decimals.
Columns serialColumns()
{
    return {{S("SerialName"), S("壓縮機系列")}, {S("SerialNo"), S("序號")}};
}

Columns refKindColumns()
{
    return {{S("Ref_Kind"), S("冷媒種類")}, {S("K_Value"), S("特性常數")}, {S("SH"), {}}, {S("SC"), {}}};
}

Columns modelColumns()
{
    Columns c = {
        {S("ModelSerial"), S("排序")},
        {S("ModelName"), S("機型")},
        {S("V_Ratio"), S("Economiser容積比")},
        {S("M_Ratio"), S("Injection容積比")},
        {S("Q_Times"), S("能力倍數")},
        {S("P_Times"), S("入力倍數")},
        {S("KJ_Pr1"), S("KJ Pr1")},
        {S("JZ_Vi_Lo"), S("JZ Vi 下限")},
        {S("JZ_Vi_Hi"), S("JZ Vi 上限")},
        {S("Std_50Hz_Volume"), S("理論變位量(50Hz)")},
        {S("RPM_Limit_Lo"), S("轉速下限")},
        {S("RPM_Limit_Hi"), S("轉速上限")},
        {S("Part_Q_RATIO"), S("部分負載能力修正係數")},
        {S("Part_P_RATIO"), S("部分負載入力修正係數")},
        {S("Part_Limit"), S("部分負載下限")},
        {S("Part_Limit_Eco"), S("ECO部分負載下限")},
    };
    // Appends ten columns PF_X9 down to PF_X0, highest index first, so the grid shows them in that
    // order after the sixteen fixed columns.
    for (int i = 9; i >= 0; --i)
        c.append(DBGridColumn(QStringLiteral("PF_X%1").arg(i), S("功因函數(X%1)").arg(i), S("0.0000000000000")));
    c.append(DBGridColumn(S("Pm_A"), S("中壓函數(A)")));
    c.append(DBGridColumn(S("Pm_B"), S("中壓函數(B)")));
    c.append(DBGridColumn(S("Pm_C"), S("中壓函數(C)")));
    // Five trailing fields that get no heading text.
    for (const char* f : {"ECOPower_A", "ECOPower_B", "ECOPower_C", "PF_m", "PF_s"})
        c.append(DBGridColumn(S(f), {}));
    return c;
}

Columns powerColumns()
{
    return {{S("Hz"), {}}, {S("Volt"), {}}};
}

Columns rangeColumns()
{
    return {{S("Sequence"), S("排序")}, {S("TE"), {}}, {S("TC"), {}}};
}

// Columns of the KJ-HP range grid, whose table is swapped by ComboBox_KJHPChange for each step of
// the combo box.
Columns kjRangeColumns()
{
    return {{S("Sequence"), {}}, {S("ModelName"), {}}, {S("Ref_No"), {}}, {S("TE"), {}}, {S("TC"), {}}};
}

Columns dataColumns()
{
    return {{S("REFRI"), S("冷媒")},    {S("TE"), S("TE(oC)")},         {S("TC"), S("TC(oC)")},
            {S("RPM"), S("Hz/Degree")}, {S("CAPACITY"), S("能力(kW)")}, {S("POWER"), S("入力(kW)")}};
}

// Four key columns, then fifteen coefficient columns C0 to C14, then the four Tem/Tes/Tcm/Tcs
// fields: 23 columns in all.
Columns dataNewColumns()
{
    Columns c = {{S("Ref_No"), {}}, {S("ModelNo"), {}}, {S("Performance"), {}}, {S("RPMIGV"), {}}};
    for (int i = 0; i <= 14; ++i)
        c.append(DBGridColumn(QStringLiteral("C%1").arg(i), {}));
    for (const char* f : {"Tem", "Tes", "Tcm", "Tcs"})
        c.append(DBGridColumn(S(f), {}));
    return c;
}

// Items of rdoSerial_Type and the series group each filters on.
struct SerialTypeItem {
    const char* caption;
    int group;  // -1: no filter
};
// The array index is the radio button id given in buildDataPage. Item 0 ('All') sets no filter,
// and item 5 ('KJ-HP') filters on group 33. serialTypeFilter and the primeInsert handler in
// bindGrids both index this array by the checked id, so reordering it changes what each button
// filters.
const SerialTypeItem SerialTypeItems[] = {
    {"All", -1},
    {"定頻", 0},
    {"變頻MW", 1},
    {"JZ", 2},
    {"KJ", 3},
    {"KJ-HP", 33},
    {"VD5AV", 4},
    {"VD5AVI", 5},
    {"WY", 8},
    {"ZF", 9},
    // GQ series are numbered 101.., so their rating points carry group 10.
    {"GQ", 10},
};

QGroupBox* groupBox(const QString& title, QWidget* parent)
{
    auto* g = new QGroupBox(title, parent);
    return g;
}

// A framed white note: the lines are joined with newlines into one label, aligned top-left so it
// fills its grid cell from the corner.
QLabel* memo(const QStringList& lines, QWidget* parent)
{
    auto* l = new QLabel(lines.join(QLatin1Char('\n')), parent);
    l->setFrameShape(QFrame::StyledPanel);
    l->setStyleSheet(QStringLiteral("QLabel { background: white; padding: 3px; }"));
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return l;
}

}  // namespace

// ---------------------------------------------------------------------------
// Unit state and the part-load table

namespace {
// QPointer clears itself when the window is destroyed, and the window deletes itself on close.
// After that frmDataInput() returns null instead of a dangling pointer.
QPointer<TfrmDataInput>& instanceSlot()
{
    static QPointer<TfrmDataInput> instance;
    return instance;
}
}  // namespace

TfrmDataInput* frmDataInput()
{
    return instanceSlot().data();
}

// A function-local static, so the copy-source choice and other unit state outlive any one window
// for the whole run. resetDataInputUnitState overwrites it with a default-constructed state.
DataInputUnitState& dataInputUnitState()
{
    static DataInputUnitState state;
    return state;
}

void resetDataInputUnitState()
{
    dataInputUnitState() = DataInputUnitState{};
}

// Maps each part-load edit to its TInformRec field and its InformWorking field. The order matters
// because FormDeactivate stores the entries in this order and stops at the first one it cannot
// use. The flag says whether deactivation also copies the stored value into the working value at
// once.
const QList<PartLoadEdit>& partLoadEdits()
{
// PL(x, f) expands to {"edtx", &TInformRec::x, &InformWorking::x, f}. Each edit name is therefore
// 'edt' plus the field name, which FormDeactivate and tellPartLoadNotStored get back with mid(3).
#define PL(name, atOnce)                                                             \
    {                                                                                \
        QStringLiteral("edt" #name), &TInformRec::name, &InformWorking::name, atOnce \
    }
    static const QList<PartLoadEdit> edits = {
        PL(PartLoad_Capa_Percent_A, true),
        PL(PartLoad_Capa_Percent_B, true),
        PL(PartLoad_Capa_Percent_C, true),
        PL(PartLoad_Power_Percent_A, true),
        PL(PartLoad_Power_Percent_B, true),
        PL(PartLoad_Power_Percent_C, true),
        PL(PartLoad_Power_Comp_A, true),
        PL(PartLoad_Power_Comp_Limit, true),
        PL(PartLoad_PF_A, true),
        PL(PartLoad_PF_B, true),
        PL(PartLoad_PF_C, true),
        PL(PartLoad_Motor_Effect_A, false),
        PL(PartLoad_Motor_Effect_B, false),
        PL(PartLoad_Motor_Effect_C, false),
        PL(HeatLoss_TempStart, false),
        PL(HeatLoss_TempEnd, false),
        PL(HeatLoss_PercentStart, false),
        PL(HeatLoss_PercentEnd, false),
    };
#undef PL
    return edits;
}

// ---------------------------------------------------------------------------
// Construction

TfrmDataInput::TfrmDataInput(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmDataInput"));
    setWindowTitle(S("機型資料輸入"));
    setWindowFlag(Qt::Window, true);
    // Closing destroys the window, which in turn clears instanceSlot through its QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1280, 800);

    // The spreadsheet link the imports reach through AdvExcel1(); it is parented to the window and
    // goes with it.
    m_excel = new TAdvExcel(this);
    m_excel->setObjectName(QStringLiteral("AdvExcel1"));

    // The order matters: bindGrids and ComboBox_KJHPChange use the grids, navigators and combo box
    // that buildWindow creates, and the menu items must exist before FormShow retitles them.
    buildMenus();
    buildWindow();
    bindGrids();
    // Makes this window the data module's range-panel view; the destructor hands the view back as
    // null before the widgets go.
    DMAllData().SetRangePanelsView(this);
    instanceSlot() = this;
}

TfrmDataInput::~TfrmDataInput()
{
    DMAllData().SetRangePanelsView(nullptr);
    // Every grid is detached from its data set while the widgets still exist.
    for (TDBGrid* g : grids())
        g->setDataSet(nullptr, {});
}

// Creates a named action in the given menu, or directly on the menu bar when menu is null. It
// registers the action in m_items under its object name so menuItem() can find it, and connects
// the handler when one is given.
QAction* TfrmDataInput::addItem(QMenu* menu, const char* name, const QString& caption, void (TfrmDataInput::*handler)(),
                                bool checkable)
{
    auto* a = new QAction(caption, this);
    a->setObjectName(QString::fromLatin1(name));
    a->setCheckable(checkable);
    if (menu)
        menu->addAction(a);
    else
        menuBar()->addAction(a);
    // A checkable action has already flipped its own check state when triggered fires, so the
    // lambda flips it back before calling the handler. For example, clicking a ticked muViShow
    // leaves it ticked, and setPairTicks then settles the pair.
    if (handler)
        connect(a, &QAction::triggered, this, [this, handler, a, checkable] {
            // The handlers set the ticks themselves.
            if (checkable)
                a->setChecked(!a->isChecked());
            (this->*handler)();
        });
    // The map is keyed by name, so a second item with the same name would replace the first here.
    m_items.insert(a->objectName(), a);
    return a;
}

void TfrmDataInput::buildMenus()
{
    // Registers the submenu's own action under the menu's name as well; this is how
    // updateVD5VCaption can retitle 'muVD5V_Type' through menuItem().
    auto menu = [this](const char* name, const QString& title) {
        QMenu* m = menuBar()->addMenu(title);
        m->setObjectName(QString::fromLatin1(name));
        m->menuAction()->setObjectName(QString::fromLatin1(name));
        m_items.insert(QString::fromLatin1(name), m->menuAction());
        return m;
    };
    // A constant item opens the tuning-constant editor for its own object name, and the editor's
    // returned caption becomes the item text.
    auto constant = [this](QMenu* m, const char* name, const char* caption) {
        QAction* a = addItem(m, name, S(caption));
        const QString item = QString::fromLatin1(name);
        connect(a, &QAction::triggered, this, [this, item] { tuningConstantClick(item); });
    };
    // Items with no handler at all.
    auto nothing = [this](QMenu* m, const char* name, const char* caption) { addItem(m, name, S(caption)); };

    QMenu* m = menu("muSetup", S("設定常數"));
    constant(m, "muSetupP_Const", "P_Const");
    constant(m, "muSetupP_Const_WQ", "P_Const(WQ)");
    constant(m, "muSetupP_Const_JZ", "P_Const(JZ)");
    constant(m, "muSetupP_Const_MW", "P_Const(MW)");
    constant(m, "muSetupP_Const_VD5V", "P_Const(VD5V)");
    constant(m, "muSetupP_Const_KJ", "P_Const(KJ)");
    constant(m, "muSetupP_Const_WY", "P_Const(WY)");
    constant(m, "muSetupP_Const_ZF", "P_Const(ZF)");
    constant(m, "muSetupOil_Heat", "油比熱");
    constant(m, "muSetupOil_Const", "油係數");
    constant(m, "muSetupOil_Ratio", "油比重");
    constant(m, "muSetupECO_SH", "ECO過熱");
    constant(m, "muSetupStage_1", "Stage_1修正係數");
    constant(m, "muSetupStage_2", "Stage_2修正係數");
    constant(m, "muSetupVi_Power", "Vi_入力修正係數");
    constant(m, "muSetupSuperComp", "過度壓縮能力修正係數");
    constant(m, "muSetupLessComp", "壓縮不足能力修正係數");
    constant(m, "muSetupAddIn_Power", "Additional Input Power修正係數");
    constant(m, "muSetupInj_Stage_2", "Liquid Injection Stage_2修正係數");
    constant(m, "muSetupSH_Hi", "過熱度上限");
    constant(m, "muSetup60HzConst", "60Hz倍數設定");
    constant(m, "muSetupECO_Isentropic_Factor", "ECO等謪計算修正係數");
    constant(m, "muSetupECO_Load_Sucool", "ECO Load過冷度設定");
    constant(m, "muSetupECO_SC", "ECO計算飽和過冷度");
    // mu_Table1 sits among the constants but runs its own handler instead of tuningConstantClick.
    addItem(m, "mu_Table1", S("Table產出"), &TfrmDataInput::mu_Table1Click);
    constant(m, "muSetupECO_SH_GQ", "ECO過熱_GQ");

    m = menu("muSetupST", S("KJ系列參數"));
    constant(m, "muSetupST_SST", "Evaporating SST(℃)");
    constant(m, "muSetupST_SCT", "Condensing SCT(℃)");
    constant(m, "muSetupCT_SubCooling", "Liquid Subcooling(℃)");
    constant(m, "muSetupST_Superheat_Suction", "Suction gas superheat(℃)");
    constant(m, "muSetupST_Superheat_Useful", "Useful superheat(℃)");
    constant(m, "muSetupST_OilVolumeFlow", "Oil volume flow(m3/h)");
    constant(m, "muSetupST_OilCoolerOut", "Oil cooler out(℃)");
    constant(m, "muSetupST_OilCoolerCapacity", "Oil cooler capacity(kW)");
    constant(m, "muSetupST_LItoMotorCapacity", "L.I to motor capacity(kw)");
    constant(m, "muSetupST_PDrop_Igv0", "Igv 0% 壓降(kg/cm2)");
    constant(m, "muSetupST_PDrop_Igv10", "Igv 10% 壓降(kg/cm2)");
    nothing(m, "muSetupST_KJM_Default_subcooling", "KJM_VFD_Default_subcooling(℃)");

    m = menu("muSetupJZ", S("JZ系列參數"));
    nothing(m, "muSetupJZ_Vi_Lo", "Vi 下限");
    nothing(m, "muSetupJZ_Vi_Hi", "Vi 上限");

    // N1, and N2 below, are bare menu-bar actions with no handler.
    addItem(nullptr, "N1", S("計算係數"));

    m = menu("muTimes", S("計算倍數"));
    nothing(m, "muTimes_Q", "能力");
    nothing(m, "muTimes_P", "入力");

    addItem(nullptr, "N2", S("備註管理"));

    m = menu("muPFSetup", S("功因設定"));
    // muPF_Std starts ticked; FormShow then sets the pair from InformRec.UseStdPF.
    addItem(m, "muPF_Std", S("使用標準功因... "), &TfrmDataInput::muPF_StdClick, true)->setChecked(true);
    addItem(m, "muPF_Real", S("使用實際功因"), &TfrmDataInput::muPF_RealClick, true);

    m = menu("muInfo", S("版次、日期設定"));
    addItem(m, "muInfo_Version", S("版次..."), &TfrmDataInput::muInfo_VersionClick);
    addItem(m, "muInfo_BuildDate", S("日期..."), &TfrmDataInput::muInfo_BuildDateClick);
    addItem(m, "mu_Info_version_inner", S("內部版次.."), &TfrmDataInput::mu_Info_version_innerClick);

    m = menu("muViSetup", S("Vi 顯示設定"));
    addItem(m, "muViShow", S("顯示"), &TfrmDataInput::muViShowClick, true);
    addItem(m, "muViNotShow", S("不顯示"), &TfrmDataInput::muViNotShowClick, true);

    m = menu("muEffSetup", S("等熵、容積效率顯示設定"));
    addItem(m, "muEffShow", S("顯示"), &TfrmDataInput::muEffShowClick, true);
    addItem(m, "muEffNotShow", S("不顯示"), &TfrmDataInput::muEffNotShowClick, true);

    addItem(nullptr, "muNewPassword", S("變更密碼"), &TfrmDataInput::muNewPasswordClick);

    m = menu("muLoad", S("載入性能資料"));
    struct Load {
        const char* name;
        const char* caption;
        int group;
    };
    // Each series load captures its group number; for example muLoad_WY runs
    // LoadPerformanceData(8).
    static const Load loads[] = {
        {"muLoad_CST", "定頻系列(Data_CST.xls)", 0},       {"muLoad_VFD", "變頻MW系列(Data_VFD.xls)", 1},
        {"muLoad_5AV", "變頻VD5-AV系列(Data_5AV.xls)", 4}, {"muLoad_5AVI", "變頻VD5-AVI系列(Data_5AVI.xls)", 5},
        {"muLoad_JZ", "JZ系列(Data_JZ.xls)", 2},           {"muLoad_KJ", "離心機系列(Data_KJ.xls)", 3},
        {"muLoad_WY", "WY系列(Data_WY.xls)", 8},           {"muLoad_ZF", "ZF系列(Data_ZF.xls)", 9},
    };
    for (const Load& l : loads) {
        QAction* a = addItem(m, l.name, S(l.caption));
        const int group = l.group;
        connect(a, &QAction::triggered, this, [this, group] { LoadPerformanceData(group); });
    }
    // The heat-pump polynomial sets and the power factors have import actions of their own in
    // DataInputImports.
    addItem(m, "muLoad_KJHP", S("離心機熱泵(Data_KJ-HP.xls)"), &TfrmDataInput::muLoad_KJHPClick);

    addItem(nullptr, "muLoadPF", S("載入功因資料"), &TfrmDataInput::muLoadPFClick);

    // The submenu's title is later rewritten by updateVD5VCaption to show the chosen letter.
    m = menu("muVD5V_Type", S("&VD5-V工況選擇"));
    addItem(m, "muVD5V_Type_A", S("A"), &TfrmDataInput::muVD5V_Type_AClick, true);
    addItem(m, "muVD5V_Type_B", S("B"), &TfrmDataInput::muVD5V_Type_BClick, true);
    addItem(m, "muVD5V_Type_C", S("C"), &TfrmDataInput::muVD5V_Type_CClick, true);

    m = menu("muPmSetup", S("中壓修正設定"));
    addItem(m, "muPmCorr", S("修正"), &TfrmDataInput::muPmCorrClick, true);
    addItem(m, "muPmNotCorr", S("不修正"), &TfrmDataInput::muPmNotCorrClick, true);

    m = menu("muViModify", S("Vi 修正設定"));
    addItem(m, "muViModifyShow", S("顯示"), &TfrmDataInput::muViModifyShowClick, true);
    addItem(m, "muViModifyNotShow", S("不顯示"), &TfrmDataInput::muViModifyNotShowClick, true);

    m = menu("N3", S("關於"));
    nothing(m, "N4", "版本說明");
}

void TfrmDataInput::buildWindow()
{
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("pnlMain"));
    setCentralWidget(central);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(4, 4, 4, 4);
    // The model area above the tab pages; the stretch factors share the height 5:4 between them.
    layout->addWidget(buildModelArea(), 5);

    pages = new QTabWidget(central);
    pages->setObjectName(QStringLiteral("pages"));
    pages->addTab(buildSuppliesPage(), S("電源"));
    pages->addTab(buildRangePage(), S("工況範圍"));
    pages->addTab(buildDataPage(), S("性能資料"));
    pages->addTab(buildPolynomialPage(), S("性能係數"));
    pages->addTab(buildPartLoadPage(), S("部分負載"));
    layout->addWidget(pages, 4);

    // A hidden 9-row, 2-column scratch grid that only the imports use, through grdInputData().
    m_grdInputData = new QTableWidget(9, 2, central);
    m_grdInputData->setObjectName(QStringLiteral("grdInputData"));
    m_grdInputData->hide();

    // Built last, as a child of the central widget, so the panel can be placed over the grids and
    // tabs.
    buildMessagePanel();
}

QWidget* TfrmDataInput::buildModelArea()
{
    auto* area = new QWidget(this);
    auto* grid = new QGridLayout(area);
    grid->setContentsMargins(0, 0, 0, 0);

    // Builds a navigator above a grid in one box and writes the new widgets into the member
    // pointers passed by reference.
    auto gridWithNavigator = [area](TDBGrid*& g, const char* gridName, TDBNavigator*& nav, const char* navName) {
        auto* box = new QWidget(area);
        auto* v = new QVBoxLayout(box);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(2);
        nav = new TDBNavigator(box);
        nav->setObjectName(QString::fromLatin1(navName));
        g = new TDBGrid(box);
        g->setObjectName(QString::fromLatin1(gridName));
        nav->setGrid(g);
        v->addWidget(nav);
        v->addWidget(g, 1);
        return box;
    };
    grid->addWidget(gridWithNavigator(DBGrid1, "DBGrid1", DBNavigator1, "DBNavigator1"), 0, 0);
    grid->addWidget(gridWithNavigator(DBGrid7, "DBGrid7", DBNavigator7, "DBNavigator7"), 0, 1);
    grid->addWidget(gridWithNavigator(grdModel, "grdModel", DBNavigator4, "DBNavigator4"), 0, 2);
    // The series, refrigerant and model columns share the width 2:3:9.
    grid->setColumnStretch(0, 2);
    grid->setColumnStretch(1, 3);
    grid->setColumnStretch(2, 9);
    // A double click picks the current model as the copy source.
    connect(grdModel, &QAbstractItemView::doubleClicked, this, [this] { grdModelDblClick(); });
    return area;
}

// On the left is the supply grid of the current model. On the right is the copy panel, whose
// read-only edit shows the source model picked by double-click.
QWidget* TfrmDataInput::buildSuppliesPage()
{
    auto* page = new QWidget(this);
    auto* h = new QHBoxLayout(page);
    auto* left = new QVBoxLayout;
    DBNavigator5 = new TDBNavigator(page);
    DBNavigator5->setObjectName(QStringLiteral("DBNavigator5"));
    DBGrid3 = new TDBGrid(page);
    DBGrid3->setObjectName(QStringLiteral("DBGrid3"));
    DBNavigator5->setGrid(DBGrid3);
    left->addWidget(DBNavigator5);
    left->addWidget(DBGrid3, 1);
    h->addLayout(left, 1);

    auto* copy = new CaptionPanel(page);
    copy->setObjectName(QStringLiteral("pnlCopy"));
    auto* c = new QHBoxLayout(copy);
    auto* label = new QLabel(S(" 來源:"), copy);
    label->setObjectName(QStringLiteral("lblCopy_Source"));
    edtCopy_Source = new QLineEdit(copy);
    edtCopy_Source->setObjectName(QStringLiteral("edtCopy_Source"));
    edtCopy_Source->setReadOnly(true);
    bnCopy = new QPushButton(S("複製"), copy);
    bnCopy->setObjectName(QStringLiteral("bnCopy"));
    connect(bnCopy, &QPushButton::clicked, this, [this] { bnCopyClick(); });
    c->addWidget(label);
    c->addWidget(edtCopy_Source, 1);
    c->addWidget(bnCopy);
    auto* right = new QVBoxLayout;
    right->addWidget(copy);
    right->addStretch(1);
    h->addLayout(right, 2);
    return page;
}

QWidget* TfrmDataInput::buildRangePage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("pnlRanges"));
    // The panels are placed by fixed geometry, not by a layout. A sits at x=0, B at 240 and C at
    // 480, each 250 wide and overlapping the previous one by 10. The title spans 730, and the
    // KJ-HP panel sits at 750.
    constexpr int PanelWidth = 250, PanelHeight = 330, Top = 30;

    pnl_Ref_Range_Title = new CaptionPanel(page);
    pnl_Ref_Range_Title->setObjectName(QStringLiteral("pnl_Ref_Range_Title"));
    pnl_Ref_Range_Title->setCaption(S("冷媒範圍端點輸入(由左下角順時針)"));
    pnl_Ref_Range_Title->setGeometry(0, 0, 3 * PanelWidth - 20, 26);

    auto rangePanel = [page](CaptionPanel*& panel, const char* name, const QString& title, TDBGrid*& g,
                             const char* gridName, TDBNavigator*& nav, const char* navName, int left) {
        panel = new CaptionPanel(page);
        panel->setObjectName(QString::fromLatin1(name));
        panel->setGeometry(left, Top, PanelWidth, PanelHeight);
        auto* v = new QVBoxLayout(panel);
        v->setContentsMargins(3, 3, 3, 3);
        v->setSpacing(2);
        auto* heading = new QLabel(title, panel);
        heading->setObjectName(QString::fromLatin1(name) + QStringLiteral("_Caption"));
        heading->setAlignment(Qt::AlignCenter);
        nav = new TDBNavigator(panel);
        nav->setObjectName(QString::fromLatin1(navName));
        g = new TDBGrid(panel);
        g->setObjectName(QString::fromLatin1(gridName));
        nav->setGrid(g);
        v->addWidget(heading);
        v->addWidget(nav);
        v->addWidget(g, 1);
    };
    rangePanel(pnl_Ref_Range, "pnl_Ref_Range", S("工況範圍(A), 30~60Hz"), DBGrid4, "DBGrid4", DBNavigator2,
               "DBNavigator2", 0);
    rangePanel(pnl_Ref_Range_7, "pnl_Ref_Range_7", S("工況範圍(B), 30~70Hz"), DBGrid5, "DBGrid5", DBNavigator6,
               "DBNavigator6", PanelWidth - 10);
    rangePanel(pnl_Ref_Range_8, "pnl_Ref_Range_8", S("工況範圍(C), 30~80Hz"), DBGrid6, "DBGrid6", DBNavigator8,
               "DBNavigator8", 2 * PanelWidth - 20);

    pnl_KJ_Range = new CaptionPanel(page);
    pnl_KJ_Range->setObjectName(QStringLiteral("pnl_KJ_Range"));
    pnl_KJ_Range->setGeometry(3 * PanelWidth, 0, 360, Top + PanelHeight);
    auto* v = new QVBoxLayout(pnl_KJ_Range);
    v->setContentsMargins(3, 3, 3, 3);
    v->setSpacing(2);
    auto* top = new QHBoxLayout;
    auto* heading = new QLabel(S("工況範圍KJ-HP"), pnl_KJ_Range);
    heading->setObjectName(QStringLiteral("lblKJ_Range"));
    ComboBox_KJHP = new QComboBox(pnl_KJ_Range);
    ComboBox_KJHP->setObjectName(QStringLiteral("ComboBox_KJHP"));
    // Eleven items, 0, 10, …, 100. The item index, not its text, is the step passed to
    // KJRangeTable.
    for (int i = 0; i <= 10; ++i)
        ComboBox_KJHP->addItem(IntToStr(10LL * i));
    // Starts at step 10, shown as 100.
    ComboBox_KJHP->setCurrentIndex(10);
    // activated fires only on a user's choice, so setting the index above does not run the
    // handler; bindGrids calls ComboBox_KJHPChange itself.
    connect(ComboBox_KJHP, &QComboBox::activated, this, [this] { ComboBox_KJHPChange(); });
    top->addWidget(heading, 1);
    top->addWidget(ComboBox_KJHP);
    DBNavigator9 = new TDBNavigator(pnl_KJ_Range);
    DBNavigator9->setObjectName(QStringLiteral("DBNavigator9"));
    DBGrid_KJ = new TDBGrid(pnl_KJ_Range);
    DBGrid_KJ->setObjectName(QStringLiteral("DBGrid_KJ"));
    DBNavigator9->setGrid(DBGrid_KJ);
    v->addLayout(top);
    v->addWidget(DBNavigator9);
    v->addWidget(DBGrid_KJ, 1);
    // A minimum of 3*250+360 = 1110 by 30+330 = 360 keeps all four fixed-position panels visible.
    page->setMinimumSize(3 * PanelWidth + 360, Top + PanelHeight);
    return page;
}

QWidget* TfrmDataInput::buildDataPage()
{
    auto* page = new QWidget(this);
    auto* v = new QVBoxLayout(page);
    rdoSerial_Type = new QGroupBox(page);
    rdoSerial_Type->setObjectName(QStringLiteral("rdoSerial_Type"));
    auto* g = new QGridLayout(rdoSerial_Type);
    g->setContentsMargins(4, 2, 4, 2);
    rdoSerial_TypeItems = new QButtonGroup(rdoSerial_Type);
    int i = 0;
    // Each button's id is its SerialTypeItems index, laid out eight per row: the eleven items fill
    // one row of eight and a second row of three.
    for (const SerialTypeItem& item : SerialTypeItems) {
        auto* b = new QRadioButton(S(item.caption), rdoSerial_Type);
        b->setObjectName(QStringLiteral("rdoSerial_Type_%1").arg(i));
        rdoSerial_TypeItems->addButton(b, i);
        g->addWidget(b, i / 8, i % 8);
        ++i;
    }
    // 'All' is checked first, so the rating points start unfiltered.
    rdoSerial_TypeItems->button(0)->setChecked(true);
    connect(rdoSerial_TypeItems, &QButtonGroup::idClicked, this, [this] { rdoSerial_TypeClick(); });
    v->addWidget(rdoSerial_Type);

    DBNavigator3 = new TDBNavigator(page);
    DBNavigator3->setObjectName(QStringLiteral("DBNavigator3"));
    DBGrid2 = new TDBGrid(page);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBNavigator3->setGrid(DBGrid2);
    v->addWidget(DBNavigator3);
    v->addWidget(DBGrid2, 1);
    return page;
}

QWidget* TfrmDataInput::buildPolynomialPage()
{
    auto* page = new QWidget(this);
    auto* v = new QVBoxLayout(page);
    DBGrid8 = new TDBGrid(page);
    DBGrid8->setObjectName(QStringLiteral("DBGrid8"));
    v->addWidget(DBGrid8);
    return page;
}

QWidget* TfrmDataInput::buildPartLoadPage()
{
    auto* page = new QWidget(this);
    auto* grid = new QGridLayout(page);
    // Each edit is registered in m_partLoad under its name. The names must match partLoadEdits().
    // FormActivate skips a name that has no edit, and FormDeactivate treats it as not a number and
    // stops storing there.
    auto edit = [this](const QString& name, QWidget* parent) {
        auto* e = new QLineEdit(parent);
        e->setObjectName(name);
        e->setMaximumWidth(110);
        m_partLoad.insert(name, e);
        return e;
    };
    // The coefficient groups of the form Y = AX2+BX+C.
    auto abcGroup = [&](const char* title, const char* stem, const QStringList& lines) {
        QGroupBox* box = groupBox(S(title), page);
        auto* g = new QGridLayout(box);
        int r = 0;
        for (const char* letter : {"A", "B", "C"}) {
            g->addWidget(new QLabel(QString::fromLatin1(letter) + QLatin1Char(':'), box), r, 0);
            // The name is built from the stem and the letter, for example 'edt' + 'PartLoad_PF' +
            // '_' + 'B' = 'edtPartLoad_PF_B'.
            g->addWidget(
                edit(QStringLiteral("edt%1_%2").arg(QString::fromLatin1(stem), QString::fromLatin1(letter)), box), r,
                1);
            ++r;
        }
        g->addWidget(memo(lines, box), 0, 2, 3, 1);
        g->setColumnStretch(2, 1);
        return box;
    };
    const QString quadratic = QStringLiteral("Y = AX2+BX+C");
    grid->addWidget(abcGroup("設定部分負載能力百分比係數", "PartLoad_Capa_Percent",
                             {S("能力百分比描述方程式"), S("Y : 實際能力百分比"), S("X : 輸入百分比"), quadratic}),
                    0, 0);
    grid->addWidget(abcGroup("設定部分負載入力百分比係數", "PartLoad_Power_Percent",
                             {S("入力百分比描述方程式"), S("Y : 實際入力百分比"), S("X : 輸入百分比"), quadratic}),
                    0, 1);
    {
        QGroupBox* box = groupBox(S("設定部分負載入力壓縮比係數"), page);
        auto* g = new QGridLayout(box);
        g->addWidget(new QLabel(S("A:"), box), 0, 0);
        // This group has two edits instead of three: the coefficient A and the limit of the
        // compression ratio.
        g->addWidget(edit(QStringLiteral("edtPartLoad_Power_Comp_A"), box), 0, 1);
        g->addWidget(new QLabel(S("(Vnow/Vstd)上限"), box), 1, 0);
        g->addWidget(edit(QStringLiteral("edtPartLoad_Power_Comp_Limit"), box), 1, 1);
        auto* m = new QLabel(box);
        m->setTextFormat(Qt::RichText);
        // Rich text so the exponent (k-1) can be drawn as a superscript.
        m->setText(
            S("入力壓縮比描述方程式<br>U : 入力壓縮比係數<br>Vnow : 實際冷媒壓縮比<br>"
              "Vstd : 標準冷媒壓縮比(Te:0 ; Tc:40)<br>W : 百分比修正係數((100-百分比)/(100-25))<br>"
              "k : 冷媒特性常數<br>U = A*W*(Vnow/Vstd)<sup>(k-1)</sup>"));
        m->setFrameShape(QFrame::StyledPanel);
        m->setStyleSheet(QStringLiteral("QLabel { background: white; padding: 3px; }"));
        g->addWidget(m, 0, 2, 3, 1);
        g->setColumnStretch(2, 1);
        grid->addWidget(box, 0, 2);
    }
    grid->addWidget(
        abcGroup("設定部分負載馬達效率係數", "PartLoad_Motor_Effect",
                 {S("馬達效率描述方程式"), S("Y : 實際馬達效率百分比"), S("X : 輸入部分負載百分比"), quadratic}),
        1, 0);
    grid->addWidget(abcGroup("設定部分負載功因百分比係數", "PartLoad_PF",
                             {S("功因百分比描述方程式"), S("Y : 實際功因百分比"), S("X : 輸入百分比"), quadratic}),
                    1, 1);
    {
        QGroupBox* box = groupBox(S("定義熱損失百分比"), page);
        auto* g = new QGridLayout(box);
        g->addWidget(new QLabel(S("起始點"), box), 0, 1);
        g->addWidget(new QLabel(S("結束點"), box), 0, 2);
        g->addWidget(new QLabel(S("溫    度"), box), 1, 0);
        // The heat-loss ramp is four edits: a start and an end, each with a temperature and a
        // percentage.
        g->addWidget(edit(QStringLiteral("edtHeatLoss_TempStart"), box), 1, 1);
        g->addWidget(edit(QStringLiteral("edtHeatLoss_TempEnd"), box), 1, 2);
        g->addWidget(new QLabel(S("oC"), box), 1, 3);
        g->addWidget(new QLabel(S("百分比"), box), 2, 0);
        g->addWidget(edit(QStringLiteral("edtHeatLoss_PercentStart"), box), 2, 1);
        g->addWidget(edit(QStringLiteral("edtHeatLoss_PercentEnd"), box), 2, 2);
        g->addWidget(new QLabel(S("%"), box), 2, 3);
        g->addWidget(new QLabel(S("(超過溫度結束點則為100%)"), box), 3, 0, 1, 4);
        grid->addWidget(box, 1, 2);
    }
    {
        // This group holds only an explanatory note and no edits.
        QGroupBox* box = groupBox(S("設定過冷度與中壓係數"), page);
        auto* g = new QVBoxLayout(box);
        g->addWidget(memo({S("中壓依據過冷度修正方程式"), S("Pm : 中壓"), S("Y  : 中壓修正係數"), S("X  : 過冷度(oC)"),
                           S("Y  = AX2+BX+C"), S("Pm = Pm*Y")},
                          box));
        grid->addWidget(box, 2, 0);
    }
    // A one-line caption panel that shows a formula under the groups.
    auto formula = [page](const QString& text) {
        auto* p = new CaptionPanel(page);
        p->setCaption(text);
        p->setMinimumHeight(28);
        return p;
    };
    grid->addWidget(formula(S("部分負載能(入)力 = 部分負載能(入)力 * Y * U * 部分負載能(入)力修正係數")), 2, 1);
    grid->addWidget(formula(S("V(冷媒壓縮比) = 冷媒高壓(kg/cm2) / 冷媒低壓(kg/cm2)")), 2, 2);
    return page;
}

void TfrmDataInput::buildMessagePanel()
{
    // A hidden overlay with a headline, a fixed warning in red, and three label-and-bar pairs, one
    // per ImportProgress value.
    pnlMessage = new CaptionPanel(centralWidget());
    pnlMessage->setObjectName(QStringLiteral("pnlMessage"));
    pnlMessage->setAutoFillBackground(true);
    pnlMessage->resize(460, 230);
    auto* v = new QVBoxLayout(pnlMessage);
    // The panel's labels show the names of the series, refrigerants and
    // models of the tables as they are imported: as plain text.
    lblMsg = new QLabel(S("載入性能資料中....，約需數分鐘之時間"), pnlMessage);
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    lblMsg->setTextFormat(Qt::PlainText);
    auto* warn = new QLabel(S("請勿按任何其他按鈕以免造成程式錯誤"), pnlMessage);
    warn->setObjectName(QStringLiteral("lblMsg2"));
    warn->setStyleSheet(QStringLiteral("QLabel { color: red; }"));
    v->addWidget(lblMsg);
    v->addWidget(warn);
    // Each bar starts at 0 of 100 until an import sets its maximum through the port.
    auto line = [this, v](QLabel*& label, const char* labelName, QProgressBar*& bar, const char* barName) {
        label = new QLabel(pnlMessage);
        label->setObjectName(QString::fromLatin1(labelName));
        label->setTextFormat(Qt::PlainText);
        bar = new QProgressBar(pnlMessage);
        bar->setObjectName(QString::fromLatin1(barName));
        bar->setRange(0, 100);
        bar->setValue(0);
        v->addWidget(label);
        v->addWidget(bar);
    };
    line(lbl_Serial, "lbl_Serial", bar_Serial, "bar_Serial");
    line(lbl_Ref_Kind, "lbl_Ref_Kind", bar_Ref_Kind, "bar_Ref_Kind");
    line(lbl_Model, "lbl_Model", bar_Model, "bar_Model");
    pnlMessage->hide();
}

void TfrmDataInput::bindGrids()
{
    TDMAllData& dm = DMAllData();
    // With the data module closed, every grid stays without a data set. postAllGrids skips such
    // grids, and the handlers check IsOpen themselves.
    if (!dm.IsOpen())
        return;
    DBGrid1->setDataSet(&dm.tbSerials, serialColumns());
    DBGrid7->setDataSet(&dm.tbRef_Kind, refKindColumns(), {QStringLiteral("SerialNo")});
    grdModel->setDataSet(&dm.tbModel, modelColumns(), {QStringLiteral("Ref_No")});
    DBGrid3->setDataSet(&dm.tbHz_Volt, powerColumns(), {QStringLiteral("ModelNo")});
    DBGrid4->setDataSet(&dm.tbRef_Range, rangeColumns(), {QStringLiteral("Ref_No")});
    DBGrid5->setDataSet(&dm.tbRef_Range_7, rangeColumns(), {QStringLiteral("Ref_No")});
    DBGrid6->setDataSet(&dm.tbRef_Range_8, rangeColumns(), {QStringLiteral("Ref_No")});
    // Binds DBGrid_KJ to the KJ range table for the combo's current step, which is 100 at start.
    ComboBox_KJHPChange();
    DBGrid2->setDataSet(&dm.tbData, dataColumns());
    DBGrid8->setDataSet(&dm.tbDataNEW, dataNewColumns());
    for (TDBGrid* g : {DBGrid1, DBGrid7, DBGrid3, DBGrid4, DBGrid5, DBGrid6, DBGrid_KJ})
        g->setStretchColumns(true);
    // A new rating point belongs to the series group the grid is filtered on.
    connect(DBGrid2->tableModel(), &QSqlTableModel::primeInsert, this, [this](int, QSqlRecord& record) {
        // If 'All' is checked (0) or no button is (-1), Serial_Type stays as the model primed it.
        // Otherwise the group of the checked item is written; for example item 9 ('ZF') writes 9
        // and item 5 ('KJ-HP') writes 33.
        const int item = rdoSerial_TypeItemIndex();
        if (item <= 0 || item >= static_cast<int>(std::size(SerialTypeItems)))
            return;
        const int col = record.indexOf(QStringLiteral("Serial_Type"));
        if (col >= 0) {
            record.setValue(col, SerialTypeItems[item].group);
            // setGenerated marks the field for inclusion in the INSERT the model builds; without
            // it a set value could be left out.
            record.setGenerated(col, true);
        }
    });
    // A post or delete may move the keys the details follow.
    for (TDBGrid* g : grids())
        connect(g, &TDBGrid::written, this, [this, g] {
            // Every grid except the one that wrote is re-read; the writing grid keeps its own
            // state.
            for (TDBGrid* other : grids())
                if (other != g)
                    other->refresh();
        });
}

// The fixed order in which postAllGrids posts and refreshAllGrids refreshes: series, refrigerants,
// models, supplies, the three ranges, KJ ranges, rating points, polynomial sets.
QList<TDBGrid*> TfrmDataInput::grids() const
{
    return {DBGrid1, DBGrid7, grdModel, DBGrid3, DBGrid4, DBGrid5, DBGrid6, DBGrid_KJ, DBGrid2, DBGrid8};
}

QAction* TfrmDataInput::menuItem(const QString& name) const
{
    // Returns null for a name that no item was registered under.
    return m_items.value(name, nullptr);
}

QLineEdit* TfrmDataInput::partLoadEdit(const QString& name) const
{
    return m_partLoad.value(name, nullptr);
}

// Posts every grid that has a data set and keeps going after a failure, so each pending edit gets
// its chance. The result is false if any post failed.
bool TfrmDataInput::postAllGrids()
{
    bool ok = true;
    for (TDBGrid* g : grids())
        if (g->dataSet() && !g->post())
            ok = false;
    return ok;
}

void TfrmDataInput::refreshAllGrids()
{
    for (TDBGrid* g : grids())
        g->refresh();
}

// ---------------------------------------------------------------------------
// Window events

void TfrmDataInput::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    // FormShow runs only on the first show. FormActivate runs on any show while the window is not
    // already active.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
    if (!m_active)
        FormActivate();
}

void TfrmDataInput::changeEvent(QEvent* e)
{
    QMainWindow::changeEvent(e);
    // A closing window is past its deactivation: the activation the window
    // system gives it back when a message of its closing has gone wakes
    // nothing.
    if (e->type() != QEvent::ActivationChange || m_closing)
        return;
    // Repeated activation events do not reload the edits or refresh the grids again while m_active
    // is set.
    if (isActiveWindow()) {
        if (!m_active)
            FormActivate();
        return;
    }
    // The window's own message boxes and input boxes do not count as leaving
    // it (the edits stay as typed, the grids as they are, and nothing is
    // posted again when the box has gone); another window of the program
    // does. A message box is the window's own whatever window owns it (it
    // belongs to a window that outlives this one, which frees itself on
    // close).
    QWidget* next = QApplication::activeWindow();
    // Walks the parent chain of the newly active window: a dialog with this window among its
    // parents counts as own, and any QMessageBox counts whatever its parent.
    bool own = qobject_cast<QMessageBox*>(next) != nullptr;
    for (QWidget* p = next; p && !own; p = p->parentWidget())
        own = p == this;
    // next is null when another application takes the focus; that does not deactivate the window,
    // and neither does one of its own boxes.
    if (m_active && next && !own)
        FormDeactivate();
}

void TfrmDataInput::closeEvent(QCloseEvent* e)
{
    // Pending grid changes are written before the window goes; a row that
    // cannot be written, or a text a cell refuses, keeps the window open
    // (with its one message).
    if (!postAllGrids()) {
        e->ignore();
        return;
    }
    // Set before the deactivation, so changeEvent ignores every activation change from here on.
    m_closing = true;
    // Deactivating stores the part-load edits and restores the refrigerant filter before the
    // window is destroyed.
    if (m_active)
        FormDeactivate();
    QMainWindow::closeEvent(e);
}

void TfrmDataInput::FormShow()
{
    // Retitles the tuning-constant items that tuningConstantShowCaption gives a caption for; the
    // other items keep the text they were built with.
    for (const TuningConstant& c : tuningConstants())
        if (const std::optional<QString> caption = tuningConstantShowCaption(c))
            if (QAction* a = menuItem(c.menuItem))
                a->setText(*caption);
    const AppState& s = appState();
    // Each on/off pair is ticked from appState(). A value of 1 ticks the show item and any other
    // value ticks its partner, so a PmCorr of 0 or of 2 both tick muPmNotCorr.
    setPairTicks(s.ViShow == 1 ? "muViShow" : "muViNotShow", s.ViShow == 1 ? "muViNotShow" : "muViShow");
    setPairTicks(s.ViModifyShow == 1 ? "muViModifyShow" : "muViModifyNotShow",
                 s.ViModifyShow == 1 ? "muViModifyNotShow" : "muViModifyShow");
    setPairTicks(s.PmCorr == 1 ? "muPmCorr" : "muPmNotCorr", s.PmCorr == 1 ? "muPmNotCorr" : "muPmCorr");
    setPairTicks(s.EffShow == 1 ? "muEffShow" : "muEffNotShow", s.EffShow == 1 ? "muEffNotShow" : "muEffShow");
    // A VD5V_Type outside 1 to 3 leaves all three items unticked and the submenu title as built.
    if (s.VD5V_Type >= 1 && s.VD5V_Type <= 3) {
        const char* items[] = {"muVD5V_Type_A", "muVD5V_Type_B", "muVD5V_Type_C"};
        menuItem(QString::fromLatin1(items[s.VD5V_Type - 1]))->setChecked(true);
        updateVD5VCaption(s.VD5V_Type);
    }
    menuItem(QStringLiteral("muInfo_Version"))->setText(S("版次...  ") + s.Version);
    menuItem(QStringLiteral("muInfo_BuildDate"))->setText(S("日期...  ") + s.BuildDate);
    menuItem(QStringLiteral("muPF_Std"))
        ->setText(S("使用標準功因...  ") + FormatFloat(QStringLiteral("0.0"), s.InformRec.StdPF));
    if (s.InformRec.UseStdPF)
        setPairTicks("muPF_Std", "muPF_Real");
    else
        setPairTicks("muPF_Real", "muPF_Std");

    // The range panels as the current series needs them.
    TDMAllData& dm = DMAllData();
    // The range panels are arranged only when the series table is open and has a current row;
    // otherwise they keep the layout they were built with.
    if (dm.IsOpen() && dm.tbSerials.Active() && !dm.tbSerials.IsEmpty())
        showRangePanels(
            TDMAllData::SeriesHasThreeEnvelopes(dm.tbSerials.FieldByName(QStringLiteral("SerialName")).AsString()));
}

// Closes, refilters and reopens the refrigerant table. true limits it to appState().SerialNo and
// false shows every refrigerant. A database error is shown, and the table stays as the failing
// step left it.
void TfrmDataInput::setRefKindFiltered(bool filtered)
{
    TDMAllData& dm = DMAllData();
    if (!dm.IsOpen())
        return;
    TSafeTable& rk = dm.tbRef_Kind;
    // The refrigerant row stays chosen when it is still in the new scope.
    const bool had = rk.Active() && !rk.IsEmpty();
    // The key is read before Close so the row can be sought again afterwards.
    const QVariant refNo = had ? rk.FieldByName(QStringLiteral("Ref_No")).Value() : QVariant();
    try {
        rk.Close();
        if (filtered)
            rk.SetFilter(QStringLiteral("SerialNo = ") + IntToStr(appState().SerialNo));
        rk.SetFiltered(filtered);
        rk.Open();
        // The Locate result is not checked; if the old row is outside the new scope, the position
        // Open gave stays.
        if (had)
            rk.Locate(QStringLiteral("Ref_No"), refNo);
    } catch (const DatabaseError& e) {
        showMessage(e.message(), MsgKind::Error);
    }
}

void TfrmDataInput::FormActivate()
{
    m_active = true;
    // While the window is active, the refrigerant grid shows the rows of every series, not only
    // those of appState().SerialNo.
    setRefKindFiltered(false);
    applyDataFilter();
    const TInformRec& rec = appState().InformRec;
    for (const PartLoadEdit& p : partLoadEdits())
        if (QLineEdit* e = partLoadEdit(p.edit))
            e->setText(FloatToStr(rec.*p.field));
    refreshAllGrids();
}

void TfrmDataInput::FormDeactivate()
{
    m_active = false;
    // The refrigerant table is filtered back to the current series before anything is stored.
    setRefKindFiltered(true);
    AppState& s = appState();
    // The numbers up to the first text that is not one, checked together
    // (the start and end of the heat-loss ramp are a pair).
    TInformRec candidate = s.InformRec;
    // The entries are parsed in table order. For example, if edtPartLoad_PF_A holds 'abc', the
    // eight entries before it become candidates, while it and the nine after it are neither
    // checked nor stored.
    QList<const PartLoadEdit*> numbers;
    const PartLoadEdit* notANumber = nullptr;
    for (const PartLoadEdit& p : partLoadEdits()) {
        QLineEdit* e = partLoadEdit(p.edit);
        // A missing edit counts as not a number, the same as text that will not parse.
        const std::optional<double> v = e ? StrToFloat(e->text()) : std::nullopt;
        if (!v) {
            notANumber = &p;
            break;  // the first text that is not a number ends the storing
        }
        candidate.*p.field = *v;
        numbers.append(&p);
    }
    // All parsed numbers are checked together in one candidate record, so a pair such as the
    // heat-loss start and end is judged with both new values. Fields after the stop keep their
    // stored values in the candidate.
    const QList<InformProblem> problems = informRecProblems(candidate);
    bool told = false;
    for (const PartLoadEdit* p : numbers) {
        // So does a number no calculation can use (the settings file would
        // reset it at the next start); that one is told.
        const QString field = p->edit.mid(3);  // "edt" + field name
        // The problem list is matched by field name, which is the edit name without its 'edt'
        // prefix.
        if (const QString why = informFieldProblem(problems, field); !why.isEmpty()) {
            showMessage(QStringLiteral("%1：「%2」不能使用，此欄及其後的欄位未儲存。\n"
                                       "%1: %2 cannot be used: %3. It and the fields after it were not stored.")
                            .arg(field, partLoadEdit(p->edit)->text().trimmed(), why),
                        MsgKind::Warning);
            told = true;
            break;
        }
        // A field is stored only after it has passed. A problem at the fourth number therefore
        // keeps the first three stored and none of the later ones.
        s.InformRec.*p->field = candidate.*p->field;
    }
    // At most one warning per deactivation: the not-a-number message is skipped when an unusable
    // number was already reported.
    if (notANumber && !told)
        tellPartLoadNotStored(*notANumber);
    // Entries flagged workingAtOnce copy the stored value into the working value, including values
    // that were not replaced this time. The motor-efficiency and heat-loss entries leave their
    // working values as they were.
    for (const PartLoadEdit& p : partLoadEdits())
        if (p.workingAtOnce)
            s.*p.working = s.InformRec.*p.field;
}

void TfrmDataInput::tellPartLoadNotStored(const PartLoadEdit& stop)
{
    // The entry that ended the storing, and the entries after it whose text
    // says something other than the record holds: what the user typed that
    // was not stored.
    const TInformRec& rec = appState().InformRec;
    QStringList zh, en;
    bool after = false;
    for (const PartLoadEdit& p : partLoadEdits()) {
        if (&p == &stop) {
            after = true;
            continue;
        }
        const QLineEdit* e = partLoadEdit(p.edit);
        if (!after || !e)
            continue;
        const std::optional<double> v = StrToFloat(e->text());
        // An entry after the stop whose text parses to the stored value is left out; for example
        // '0.50' is left out when the record holds 0.5.
        if (v && *v == rec.*p.field)
            continue;
        // Names drop the 'edt' prefix, and each language's list uses that language's quoting
        // helper.
        zh << p.edit.mid(3) + quotedTextZh(e->text());
        en << p.edit.mid(3) + QLatin1Char(' ') + quotedText(e->text());
    }
    const QLineEdit* e = partLoadEdit(stop.edit);
    const QString text = e ? e->text() : QString();
    // One message holds both languages: the Chinese sentence first, then the English one after a
    // newline, each listing the changed fields when there are any.
    QString message =
        QStringLiteral("%1：%2不是數字，此欄及其後的欄位未儲存").arg(stop.edit.mid(3), quotedTextZh(text));
    if (!zh.isEmpty())
        message += QStringLiteral("；其中已變更的欄位：") + zh.join(QStringLiteral("、"));
    message += QStringLiteral("。\n%1: %2 is not a number. It and the fields after it were not stored")
                   .arg(stop.edit.mid(3), quotedText(text));
    if (!en.isEmpty())
        message += QStringLiteral("; changed among them: ") + en.join(QStringLiteral(", "));
    message += QLatin1Char('.');
    showMessage(message, MsgKind::Warning);
}

// ---------------------------------------------------------------------------
// Grids

int TfrmDataInput::rdoSerial_TypeItemIndex() const
{
    // checkedId is -1 when no button is checked; serialTypeFilter and primeInsert treat that like
    // 'All'.
    return rdoSerial_TypeItems->checkedId();
}

void TfrmDataInput::setRdoSerial_TypeItemIndex(int index)
{
    // An index with no button is ignored. Otherwise the handler is called directly, because
    // setChecked does not emit idClicked.
    if (QAbstractButton* b = rdoSerial_TypeItems->button(index)) {
        b->setChecked(true);
        rdoSerial_TypeClick();
    }
}

QString TfrmDataInput::serialTypeFilter(int itemIndex)
{
    // For example, item 6 ('VD5AV') gives 'Serial_Type = 4' and item 10 ('GQ') gives 'Serial_Type
    // = 10'. Item 0, -1 or an index past the end gives an empty filter.
    if (itemIndex <= 0 || itemIndex >= static_cast<int>(std::size(SerialTypeItems)))
        return QString();
    return QStringLiteral("Serial_Type = ") + IntToStr(SerialTypeItems[itemIndex].group);
}

void TfrmDataInput::applyDataFilter()
{
    TDMAllData& dm = DMAllData();
    if (!dm.IsOpen())
        return;
    TSafeTable& points = dm.tbData;
    const QString filter = serialTypeFilter(rdoSerial_TypeItemIndex());
    try {
        // Unfiltering comes first, so switching to 'All' also clears the previous filter; a new
        // filter text is set only when there is one.
        points.SetFiltered(false);
        if (!filter.isEmpty()) {
            points.SetFilter(filter);
            points.SetFiltered(true);
        }
    } catch (const DatabaseError& e) {
        showMessage(e.message(), MsgKind::Error);
    }
}

void TfrmDataInput::rdoSerial_TypeClick()
{
    // The pending rating point is posted before the filter changes which rows the grid shows.
    DBGrid2->post();
    applyDataFilter();
}

void TfrmDataInput::ComboBox_KJHPChange()
{
    TDMAllData& dm = DMAllData();
    // clamp keeps an index of -1 (no selection) at step 0.
    const int step = std::clamp(ComboBox_KJHP->currentIndex(), 0, 10);
    // A pending KJ range row must post before the grid moves to another step's table.
    if (!DBGrid_KJ->post())
        return;
    DBGrid_KJ->setDataSet(dm.IsOpen() ? dm.KJRangeTable(step) : nullptr, kjRangeColumns(),
                          {QStringLiteral("RefNo"), QStringLiteral("ModelName")});
    DBGrid_KJ->setStretchColumns(true);
    // The navigator works on the table the grid shows.
    DBNavigator9->setGrid(DBGrid_KJ);
}

void TfrmDataInput::grdModelDblClick()
{
    TDMAllData& dm = DMAllData();
    // Nothing happens when the data module is closed or there are no models.
    if (!dm.IsOpen() || dm.tbModel.IsEmpty())
        return;
    // The choice lives in dataInputUnitState, so it outlives this window and is used by
    // bnCopyClick of any later one.
    DataInputUnitState& u = dataInputUnitState();
    edtCopy_Source->setText(dm.tbModel.FieldByName(QStringLiteral("ModelName")).AsString());
    u.CopySerialNo = dm.tbSerials.FieldByName(QStringLiteral("SerialNo")).AsInteger();
    u.CopyRefNo = dm.tbRef_Kind.FieldByName(QStringLiteral("Ref_No")).AsInteger();
    u.CopyModelNo = dm.tbModel.FieldByName(QStringLiteral("ModelNo")).AsInteger();
    u.CopySourceChosen = true;
}

// Copies the supply (Hz, Volt) rows of the model chosen by double-click onto the current model.
void TfrmDataInput::bnCopyClick()
{
    TDMAllData& dm = DMAllData();
    if (!dm.IsOpen())
        return;
    const DataInputUnitState& u = dataInputUnitState();
    if (!u.CopySourceChosen) {
        showMessage(S("請先在機型表上雙擊選擇複製的來源機型。"), MsgKind::Warning);
        return;
    }
    // Pending edits are posted first; a failed post cancels the copy.
    if (!postAllGrids())
        return;
    TSafeTable& serials = dm.tbSerials;
    TSafeTable& refKind = dm.tbRef_Kind;
    TSafeTable& model = dm.tbModel;
    TSafeTable& power = dm.tbHz_Volt;
    if (model.IsEmpty()) {
        showMessage(S("沒有選擇要複製到的機型。"), MsgKind::Warning);
        return;
    }
    try {
        // The target: the current model.
        const int targetSerial = serials.FieldByName(QStringLiteral("SerialNo")).AsInteger();
        const int targetRef = refKind.FieldByName(QStringLiteral("Ref_No")).AsInteger();
        const int targetModel = model.FieldByName(QStringLiteral("ModelNo")).AsInteger();
        // Locates master before detail: series, then the refrigerant within it, then the model. &&
        // stops at the first key it cannot find.
        auto locate = [&](int serialNo, int refNo, int modelNo) {
            return serials.Locate(QStringLiteral("SerialNo"), serialNo) &&
                   refKind.Locate(QStringLiteral("Ref_No"), refNo) && model.Locate(QStringLiteral("ModelNo"), modelNo);
        };
        // The source; its supplies show through the master/detail links.
        if (!locate(u.CopySerialNo, u.CopyRefNo, u.CopyModelNo)) {
            locate(targetSerial, targetRef, targetModel);
            showMessage(S("找不到複製的來源機型。"), MsgKind::Warning);
            return;
        }
        // 3, 4. Every supply of the source, however many. A supply the
        // program could not rate on (no voltage, a frequency of 0, ...) is
        // not copied, and then nothing is: the copy names it and stops.
        QList<QPair<QVariant, QVariant>> supplies;
        // Every source row is checked by ReadSupplyRow before anything is appended, so a single
        // rejected row leaves the target unchanged.
        for (power.First(); !power.Eof(); power.Next()) {
            try {
                static_cast<void>(ReadSupplyRow(power));
            } catch (const RowValueError& e) {
                locate(targetSerial, targetRef, targetModel);
                showMessage(e.message() + QLatin1Char('\n') + S("沒有複製任何電源資料。"), MsgKind::Error);
                refreshAllGrids();
                return;
            }
            supplies.append(
                {power.FieldByName(QStringLiteral("Hz")).Value(), power.FieldByName(QStringLiteral("Volt")).Value()});
        }
        if (supplies.isEmpty())
            return;
        // Back to the target.
        locate(targetSerial, targetRef, targetModel);
        // Append what the target does not have yet (copying a model onto
        //    itself, or twice, adds nothing).
        auto sameValue = [](const QVariant& a, const QVariant& b) {
            if (a.isNull() || b.isNull())
                return a.isNull() && b.isNull();
            return a.toLongLong() == b.toLongLong();
        };
        // The target's rows are read once, and each appended supply joins the list, so a supply
        // repeated in the source is appended only once.
        QList<QPair<QVariant, QVariant>> existing;
        for (power.First(); !power.Eof(); power.Next())
            existing.append(
                {power.FieldByName(QStringLiteral("Hz")).Value(), power.FieldByName(QStringLiteral("Volt")).Value()});
        for (const auto& s : supplies) {
            bool have = false;
            for (const auto& e : existing)
                if (sameValue(e.first, s.first) && sameValue(e.second, s.second))
                    have = true;
            if (have)
                continue;
            power.Append();
            power.FieldByName(QStringLiteral("Hz")).SetValue(s.first);
            power.FieldByName(QStringLiteral("Volt")).SetValue(s.second);
            power.Post();
            existing.append(s);
            // Lets the grids and window repaint between appends.
            QCoreApplication::processEvents();
        }
    } catch (const DatabaseError& e) {
        // A failing Append or Post would leave the row being inserted; Cancel discards it, while
        // rows posted before stay.
        if (power.State() == DataSetState::Insert || power.State() == DataSetState::Edit)
            power.Cancel();
        showMessage(e.message(), MsgKind::Error);
    }
    refreshAllGrids();
}

// ---------------------------------------------------------------------------
// Version texts

void TfrmDataInput::editParamText(const QString& title, const QString& prompt, QString AppState::*global,
                                  const QString& field, const char* item, const QString& prefix)
{
    // Shows an input box prefilled with the current global value.
    AppState& s = appState();
    const std::optional<QString> text = InputQuery(title, prompt, s.*global);
    // Cancel keeps the value; nothing is written.
    if (text && *text != s.*global) {
        TSafeTable& param = DMAllData().tbParam;
        try {
            // tbParam holds the parameters in one row: an empty table gets that row appended,
            // otherwise the first row is edited.
            if (param.IsEmpty())
                param.Append();
            else
                param.Edit();
            param.FieldByName(field).SetAsString(*text);
            param.Post();
            // The global changes only after Post succeeds, so a failed write leaves the global and
            // the table agreeing.
            s.*global = *text;
        } catch (const DatabaseError& e) {
            if (param.State() == DataSetState::Insert || param.State() == DataSetState::Edit)
                param.Cancel();
            showMessage(e.message(), MsgKind::Error);
        }
    }
    // The caption is rewritten in every case, as the prefix plus the global; for example version
    // 'B2' shows as the prefix followed by 'B2'.
    menuItem(QString::fromLatin1(item))->setText(prefix + s.*global);
}

void TfrmDataInput::muInfo_VersionClick()
{
    editParamText(S("版次設定"), S("請輸入版次    "), &AppState::Version, QStringLiteral("Version"), "muInfo_Version",
                  S("版次...  "));
}

void TfrmDataInput::muInfo_BuildDateClick()
{
    editParamText(S("日期設定"), S("請輸入日期    "), &AppState::BuildDate, QStringLiteral("BuildDate"),
                  "muInfo_BuildDate", S("日期...  "));
}

void TfrmDataInput::mu_Info_version_innerClick()
{
    editParamText(S("版次設定"), S("請輸入版次    "), &AppState::Version2, QStringLiteral("Version2"),
                  "mu_Info_version_inner", S("版次...  "));
}

// ---------------------------------------------------------------------------
// Switches and constants

void TfrmDataInput::setPairTicks(const char* on, const char* off)
{
    // Ticks one item of a pair and unticks its partner.
    menuItem(QString::fromLatin1(on))->setChecked(true);
    menuItem(QString::fromLatin1(off))->setChecked(false);
}

void TfrmDataInput::toggleSetting(int InformWorking::*working, int32_t TInformRec::*field, int value, const char* on,
                                  const char* off)
{
    AppState& s = appState();
    // The value goes both to appState()'s working member and to its InformRec field.
    s.*working = value;
    s.InformRec.*field = value;
    setPairTicks(on, off);
}

void TfrmDataInput::muViShowClick()
{
    // 1 means show and 0 means hide; the clicked item is ticked and its partner unticked.
    toggleSetting(&InformWorking::ViShow, &TInformRec::ViShow, 1, "muViShow", "muViNotShow");
}

void TfrmDataInput::muViNotShowClick()
{
    toggleSetting(&InformWorking::ViShow, &TInformRec::ViShow, 0, "muViNotShow", "muViShow");
}

void TfrmDataInput::muEffShowClick()
{
    toggleSetting(&InformWorking::EffShow, &TInformRec::EffShow, 1, "muEffShow", "muEffNotShow");
}

void TfrmDataInput::muEffNotShowClick()
{
    toggleSetting(&InformWorking::EffShow, &TInformRec::EffShow, 0, "muEffNotShow", "muEffShow");
}

void TfrmDataInput::muPmCorrClick()
{
    toggleSetting(&InformWorking::PmCorr, &TInformRec::PmCorr, 1, "muPmCorr", "muPmNotCorr");
}

void TfrmDataInput::muPmNotCorrClick()
{
    toggleSetting(&InformWorking::PmCorr, &TInformRec::PmCorr, 0, "muPmNotCorr", "muPmCorr");
}

void TfrmDataInput::muViModifyShowClick()
{
    toggleSetting(&InformWorking::ViModifyShow, &TInformRec::ViModifyShow, 1, "muViModifyShow", "muViModifyNotShow");
}

void TfrmDataInput::muViModifyNotShowClick()
{
    toggleSetting(&InformWorking::ViModifyShow, &TInformRec::ViModifyShow, 0, "muViModifyNotShow", "muViModifyShow");
}

void TfrmDataInput::updateVD5VCaption(int type)
{
    // Types 1 to 3 map to A to C; for example 2 gives '…(B)'. Both callers pass only values from 1
    // to 3.
    const char* letters[] = {"A", "B", "C"};
    menuItem(QStringLiteral("muVD5V_Type"))
        ->setText(S("VD5-V工況選擇...(") + QString::fromLatin1(letters[type - 1]) + QLatin1Char(')'));
}

void TfrmDataInput::setVD5VType(int type)
{
    const char* items[] = {"muVD5V_Type_A", "muVD5V_Type_B", "muVD5V_Type_C"};
    // Exactly one of the three items ends up ticked.
    for (int i = 0; i < 3; ++i)
        menuItem(QString::fromLatin1(items[i]))->setChecked(i == type - 1);
    // The type is stored both in the working state and in InformRec, then the submenu is retitled.
    appState().VD5V_Type = type;
    appState().InformRec.VD5V_Type = type;
    updateVD5VCaption(type);
}

void TfrmDataInput::muVD5V_Type_AClick()
{
    setVD5VType(1);
}

void TfrmDataInput::muVD5V_Type_BClick()
{
    setVD5VType(2);
}

void TfrmDataInput::muVD5V_Type_CClick()
{
    setVD5VType(3);
}

void TfrmDataInput::muPF_StdClick()
{
    // editStandardPowerFactor returns the new caption for the item.
    menuItem(QStringLiteral("muPF_Std"))->setText(editStandardPowerFactor());
    setPairTicks("muPF_Std", "muPF_Real");
}

void TfrmDataInput::muPF_RealClick()
{
    // The working flag is a bool and the record field an integer, so false is written as 0.
    appState().UseStdPF = false;
    appState().InformRec.UseStdPF = 0;
    setPairTicks("muPF_Real", "muPF_Std");
}

void TfrmDataInput::mu_Table1Click()
{
    menuItem(QStringLiteral("mu_Table1"))->setText(editFullRangeTableOption());
}

void TfrmDataInput::tuningConstantClick(const QString& item)
{
    // Items with no tuning-constant entry do nothing.
    const TuningConstant* c = findTuningConstant(item);
    if (!c)
        return;
    // muPF_Std, when it has a tuning-constant entry, goes to the power-factor dialog instead of
    // the generic editor.
    if (item == QLatin1String("muPF_Std")) {
        muPF_StdClick();
        return;
    }
    const QString caption = editTuningConstant(*c);
    if (QAction* a = menuItem(item))
        a->setText(caption);
}

void TfrmDataInput::muNewPasswordClick()
{
    TfrmPasswordChange& dialog = frmPasswordChange();
    // The password dialog is shown modally over the application.
    showModal(&dialog);
}

// ---------------------------------------------------------------------------
// Imports

void TfrmDataInput::runImport(const std::function<void()>& action, bool available)
{
    // An unregistered action only shows the information message; nothing is posted.
    if (!available) {
        showMessage(dataImportUnavailableMessage(), MsgKind::Information);
        return;
    }
    // Pending grid edits must post first so the import works on written tables; a failed post
    // cancels the import.
    if (!postAllGrids())
        return;
    action();
    // The grids are re-read after the import, whatever it changed.
    refreshAllGrids();
}

void TfrmDataInput::LoadPerformanceData(int SeriesGroup)
{
    const auto& imports = dataInputImports();
    // bool(std::function) is false for an empty member. The lambda runs before runImport returns,
    // so capturing by reference is enough.
    runImport([&] { imports.loadPerformanceData(*this, SeriesGroup); }, bool(imports.loadPerformanceData));
}

void TfrmDataInput::muLoad_KJHPClick()
{
    const auto& imports = dataInputImports();
    runImport([&] { imports.loadPolySets(*this); }, bool(imports.loadPolySets));
}

void TfrmDataInput::muLoadPFClick()
{
    const auto& imports = dataInputImports();
    runImport([&] { imports.loadPowerFactors(*this); }, bool(imports.loadPowerFactors));
}

TAdvExcel& TfrmDataInput::AdvExcel1()
{
    return *m_excel;
}

void TfrmDataInput::setMessagePanelVisible(bool visible)
{
    if (visible) {
        QWidget* c = centralWidget();
        // Centres the panel over the central widget and raises it above the grids before showing
        // it.
        pnlMessage->move((c->width() - pnlMessage->width()) / 2, (c->height() - pnlMessage->height()) / 2);
        pnlMessage->raise();
    }
    pnlMessage->setVisible(visible);
    // repaint paints at once instead of at the next pass of the event loop, so the panel appears
    // while the import is still running.
    pnlMessage->repaint();
}

bool TfrmDataInput::messagePanelVisible() const
{
    // isHidden reports the panel's own flag, even while the window itself is not shown.
    return !pnlMessage->isHidden();
}

void TfrmDataInput::setMessageText(const QString& text)
{
    lblMsg->setText(text);
    lblMsg->repaint();
}

QString TfrmDataInput::messageText() const
{
    return lblMsg->text();
}

QLabel* TfrmDataInput::progressLabel(ImportProgress which) const
{
    switch (which) {
    case ImportProgress::Serial: return lbl_Serial;
    case ImportProgress::Ref_Kind: return lbl_Ref_Kind;
    // Model breaks out to the shared return below, so every path returns a label; progressBar does
    // the same.
    case ImportProgress::Model: break;
    }
    return lbl_Model;
}

QProgressBar* TfrmDataInput::progressBar(ImportProgress which) const
{
    switch (which) {
    case ImportProgress::Serial: return bar_Serial;
    case ImportProgress::Ref_Kind: return bar_Ref_Kind;
    case ImportProgress::Model: break;
    }
    return bar_Model;
}

void TfrmDataInput::setProgressText(ImportProgress which, const QString& text)
{
    QLabel* l = progressLabel(which);
    l->setText(text);
    l->repaint();
}

void TfrmDataInput::setProgressMaximum(ImportProgress which, int maximum)
{
    // A negative maximum becomes 0.
    progressBar(which)->setMaximum(std::max(0, maximum));
}

void TfrmDataInput::setProgressPosition(ImportProgress which, int position)
{
    QProgressBar* b = progressBar(which);
    // The position is clamped to the bar's range; for example 120 on a bar with maximum 100 shows
    // 100, so stepping past the end stays at the maximum.
    b->setValue(std::clamp(position, b->minimum(), b->maximum()));
    b->repaint();
}

int TfrmDataInput::progressPosition(ImportProgress which) const
{
    return progressBar(which)->value();
}

QTableWidget* TfrmDataInput::grdInputData()
{
    return m_grdInputData;
}

// ---------------------------------------------------------------------------
// Range panels

bool TfrmDataInput::isActiveForm() const
{
    // True while the window has the focus, and also between FormActivate and FormDeactivate, such
    // as while one of its own message boxes is up.
    return isActiveWindow() || m_active;
}

void TfrmDataInput::showRangePanels(bool threeEnvelopes)
{
    pnl_Ref_Range_Title->setVisible(true);
    // Panels B and C show only for a series with three envelopes.
    pnl_Ref_Range_7->setVisible(threeEnvelopes);
    pnl_Ref_Range_8->setVisible(threeEnvelopes);
    // B is moved to 10 pixels left of A's right edge, which is 240 for A's width of 250.
    if (threeEnvelopes)
        pnl_Ref_Range_7->move(pnl_Ref_Range->width() - 10, pnl_Ref_Range_7->y());
}

// ---------------------------------------------------------------------------

void runDataInputWindow(QWidget* about)
{
    // Creates a new window each time, parented to about; it deletes itself on close.
    auto* window = new TfrmDataInput(about);
    centreOnScreen(window);
    showModal(window);
}

void installDataInputWindow()
{
    // Installs runDataInputWindow as the runner setDataInputRunner keeps.
    setDataInputRunner(&runDataInputWindow);
}
