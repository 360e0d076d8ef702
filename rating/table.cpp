#include "rating/table.h"

#include "engine/base/appstate.h"
#include "engine/base/messages.h"
#include "engine/base/numbers.h"
#include "engine/base/ratingstate.h"
#include "engine/base/units.h"
#include "engine/checks/limitchecks.h"
#include "engine/data/datamodule.h"
#include "rating/clrgrid.h"
#include "rating/performance.h"
#include "rating/ratingentries.h"
#include "rating/updown.h"
#include "shell/modalwindow.h"
#include "shell/translation.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {
QPointer<TfrmTable> g_frmTable;

// While the guard lives a message said again in the same words (not a
// question) is not shown again. "Calculate" of the window runs several of
// the rating form's handlers, and each says a table error it meets (the
// model change says it and keeps it as the model's problem, which the
// window would say next): the user's one click says it once.
class EachMessageOnce {
public:
    EachMessageOnce()
        : m_scope([this](const QString& text, MsgKind kind, const QString& caption) {
              if (!isQuestion(kind) && m_said.contains(text))
                  return MsgAnswer::Ok;
              m_said.insert(text);
              const MessageSinkScope showing(m_scope.previous());
              return showMessage(text, kind, caption);
          })
    {}

private:
    QSet<QString> m_said;
    MessageSinkScope m_scope;
};

}  // namespace

const std::array<const char*, 20> TableRowCaptions = {
    "Qo(kW)",   "P(kW)", "I(A)", "COP", "mLP(kg/h)", "mHP(kg/h)", "tcu(deg. C)", "Qsc(kW)",   "pm(bar)",  "Qac(kW)",
    "Qo(kBTU)", "P(kW)", "I(A)", "EER", "mLP(lb/h)", "mHP(lb/h)", "tcu(deg. F)", "Qsc(kBTU)", "pm(psia)", "Qac(kBTU)"};

TfrmTable* frmTable()
{
    return g_frmTable.data();
}

TfrmTable::TfrmTable(QWidget* parent) : QWidget(parent, Qt::Window)
{
    g_frmTable = this;
    setObjectName(QStringLiteral("frmTable"));
    setAttribute(Qt::WA_DeleteOnClose);
    buildWindow();
    FormCreate();
}

TfrmTable::~TfrmTable()
{
    ratingState().TableRunActive = 0;
}

// ---- Components -------------------------------------------------------------------

void TfrmTable::registerComponent(QWidget* w, const QString& name)
{
    w->setObjectName(name);
    m_components.insert(name, w);
}

QWidget* TfrmTable::component(const QString& name) const
{
    return m_components.value(name);
}

void TfrmTable::buildWindow()
{
    setWindowTitle(QStringLiteral("Performance table"));
    resize(730, 450);
    auto* outer = new QVBoxLayout(this);
    pgeTable = new QTabWidget(this);
    registerComponent(pgeTable, QStringLiteral("pgeTable"));
    outer->addWidget(pgeTable, 1);
    QWidget* input = buildInputPage();
    QWidget* table = buildTablePage();
    QWidget* poly = buildPolynomialPage();
    pgeTable->addTab(input, QStringLiteral("Input value"));
    pgeTable->addTab(table, QStringLiteral("Performance table"));
    pgeTable->addTab(poly, QStringLiteral("Polynomial display"));
    input->setObjectName(QStringLiteral("TabSheet3"));
    table->setObjectName(QStringLiteral("TabSheet1"));
    poly->setObjectName(QStringLiteral("TabSheet2"));
    pgeTable->setCurrentIndex(0);
    connect(pgeTable, &QTabWidget::currentChanged, this, [this] { bnCalculate->setFocus(); });

    auto* buttons = new QHBoxLayout;
    auto button = [&](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        registerComponent(b, QString::fromLatin1(name));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    bnCalculate = button("bnCalculate", "Calculate");
    bnPrint = button("bnPrint", "Print");
    bnExport = button("bnExport", "Output");
    bnBack = button("bnBack", "Back");
    bnClose = button("bnClose", "Close");
    bnExport2 = button("bnExport2", "Output");
    buttons->addStretch(1);
    outer->addLayout(buttons);
    bnPrint->setEnabled(false);
    bnExport->setEnabled(false);
    bnExport2->setEnabled(false);
    bnExport2->hide();

    connect(bnCalculate, &QPushButton::clicked, this, [this] { bnCalculateClick(bnCalculate); });
    connect(bnPrint, &QPushButton::clicked, this, [this] { bnPrintClick(); });
    connect(bnExport, &QPushButton::clicked, this, [this] { bnExportClick(); });
    connect(bnExport2, &QPushButton::clicked, this, [this] { bnExport2Click(); });
    connect(bnBack, &QPushButton::clicked, this, [this] { bnBackClick(); });
    connect(bnClose, &QPushButton::clicked, this, [this] { bnCloseClick(); });
}

QWidget* TfrmTable::buildInputPage()
{
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    auto* top = new QGroupBox(QStringLiteral("    Input values from \"Compressor Performance\" "), page);
    registerComponent(top, QStringLiteral("Panel_Input"));
    auto* topRow = new QHBoxLayout(top);
    auto label = [&](QWidget* parent, const char* name, const char* caption) {
        auto* l = new QLabel(QString::fromUtf8(caption), parent);
        registerComponent(l, QString::fromLatin1(name));
        return l;
    };
    topRow->addWidget(label(top, "lblTable", "Table"));
    ProgressBar_Table = new QProgressBar(top);
    registerComponent(ProgressBar_Table, QStringLiteral("ProgressBar_Table"));
    ProgressBar_Table->setRange(0, 100);
    ProgressBar_Table->setValue(0);
    topRow->addWidget(ProgressBar_Table);
    topRow->addWidget(label(top, "lblPolynomial", "Polynomial"));
    ProgressBar_Poly = new QProgressBar(top);
    registerComponent(ProgressBar_Poly, QStringLiteral("ProgressBar_Poly"));
    ProgressBar_Poly->setRange(0, 100);
    ProgressBar_Poly->setValue(0);
    topRow->addWidget(ProgressBar_Poly);
    v->addWidget(top);

    auto* g = new QGridLayout;
    v->addLayout(g);
    auto combo = [&](const char* name, const QStringList& items, bool editable = false) {
        auto* c = new QComboBox(page);
        registerComponent(c, QString::fromLatin1(name));
        c->addItems(items);
        c->setEditable(editable);
        return c;
    };
    auto edit = [&](const char* name, const char* text) {
        auto* e = new QLineEdit(QString::fromUtf8(text), page);
        registerComponent(e, QString::fromLatin1(name));
        e->setMaximumWidth(80);
        return e;
    };
    int row = 0;
    // The KJ option's caption (kept for the KJ family, hidden otherwise).
    g->addWidget(label(page, "lbl_KJ_option", "Serial"), row++, 0);
    component(QStringLiteral("lbl_KJ_option"))->hide();
    g->addWidget(label(page, "lbl_Refrigerant", "Refrigerant"), row, 0);
    ComboRefrigerant = combo("ComboRefrigerant", {});
    g->addWidget(ComboRefrigerant, row++, 1, 1, 2);
    g->addWidget(label(page, "lbl_model", "Model"), row, 0);
    ComboCompType = combo("ComboCompType", {});
    g->addWidget(ComboCompType, row++, 1, 1, 2);
    g->addWidget(label(page, "lbl_Powersupply", "Power supply"), row, 0);
    ComboPower = combo("ComboPower", {}, true);
    // A supply typed here is rated as typed; Return adds it to no list.
    ComboPower->setInsertPolicy(QComboBox::NoInsert);
    g->addWidget(ComboPower, row++, 1, 1, 2);

    // The part-load row and, in the same place, the speed row.
    g->addWidget(label(page, "lblPartLoad", "Partial capacity load"), row, 0);
    g->addWidget(label(page, "lbl_Frequency", "Frequency"), row, 0);
    auto* loadBox = new QHBoxLayout;
    EditPartLoad = edit("EditPartLoad", "100");
    UpDownPartLoad = new TUpDown(page);
    registerComponent(UpDownPartLoad, QStringLiteral("UpDownPartLoad"));
    UpDownPartLoad->setMin(25);
    UpDownPartLoad->setMax(100);
    UpDownPartLoad->setPosition(100);
    UpDownPartLoad->setAssociate(EditPartLoad);
    UpDownPartLoad->setFixedWidth(18);
    EditRPM = edit("EditRPM", "1800");
    UpDownRPM = new TUpDown(page);
    registerComponent(UpDownRPM, QStringLiteral("UpDownRPM"));
    UpDownRPM->setMin(1800);
    UpDownRPM->setMax(5400);
    UpDownRPM->setPosition(1800);
    UpDownRPM->setAssociate(EditRPM);
    UpDownRPM->setFixedWidth(18);
    loadBox->addWidget(EditPartLoad);
    loadBox->addWidget(UpDownPartLoad);
    loadBox->addWidget(label(page, "lblPartLoad_Unit", "%"));
    loadBox->addWidget(EditRPM);
    loadBox->addWidget(UpDownRPM);
    lblRpm_Unit = label(page, "lblRpm_Unit", "rpm");
    loadBox->addWidget(lblRpm_Unit);
    loadBox->addStretch(1);
    g->addLayout(loadBox, row++, 1, 1, 2);
    for (const char* n : {"lbl_Frequency", "EditRPM", "UpDownRPM", "lblRpm_Unit"})
        component(QString::fromLatin1(n))->hide();

    ComboTLiquid = combo("ComboTLiquid", {QStringLiteral("Liquid subcooling"), QStringLiteral("Liquid temperature")});
    g->addWidget(ComboTLiquid, row, 0);
    EditLiquidTemp = edit("EditLiquidTemp", "5");
    g->addWidget(EditLiquidTemp, row, 1);
    g->addWidget(label(page, "lbl_Temp_3", "Deg. C"), row++, 2);
    ComboTGas = combo("ComboTGas", {QStringLiteral("Suct. gas superheat"), QStringLiteral("Suct. gas temp.")});
    g->addWidget(ComboTGas, row, 0);
    EditSuctionSH = edit("EditSuctionSH", "10");
    g->addWidget(EditSuctionSH, row, 1);
    g->addWidget(label(page, "lbl_Temp_4", "Deg. C"), row++, 2);
    g->addWidget(label(page, "lbl_Usefulsuperheat2", "Useful superheat"), row, 0);
    EditUsefulSH2 = edit("EditUsefulSH2", "1");
    g->addWidget(EditUsefulSH2, row, 1);
    g->addWidget(label(page, "lbl_Temp_5", "Deg. C"), row++, 2);
    for (const char* n : {"lbl_Usefulsuperheat2", "EditUsefulSH2", "lbl_Temp_5"})
        component(QString::fromLatin1(n))->hide();
    ComboEcoMode = combo("ComboEcoMode", {QStringLiteral("Liquid subcooling"), QStringLiteral("Liquid temperature")});
    ComboEcoMode->hide();
    g->addWidget(ComboEcoMode, row++, 0);
    g->setColumnStretch(3, 1);

    grdInput = new TColorStringGrid(page);
    registerComponent(grdInput, QStringLiteral("grdInput"));
    grdInput->setColCount(2);
    grdInput->setRowCount(9);
    grdInput->hide();
    v->addWidget(grdInput);
    v->addStretch(1);
    return page;
}

QWidget* TfrmTable::buildTablePage()
{
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    Label1 = new QLabel(QStringLiteral("Evaporating in columns (deg. C)"), page);
    registerComponent(Label1, QStringLiteral("Label1"));
    Label2 = new QLabel(QStringLiteral("Condensation in rows (deg. C)"), page);
    registerComponent(Label2, QStringLiteral("Label2"));
    auto* heads = new QHBoxLayout;
    heads->addWidget(Label1);
    heads->addStretch(1);
    heads->addWidget(Label2);
    v->addLayout(heads);

    auto* teRow = new QHBoxLayout;
    auto* tcCol = new QVBoxLayout;
    auto* bnDown = new QPushButton(QStringLiteral("◀"), page);
    registerComponent(bnDown, QStringLiteral("bnDown"));
    auto* bnUp = new QPushButton(QStringLiteral("▶"), page);
    registerComponent(bnUp, QStringLiteral("bnUp"));
    bnDown->setFixedWidth(28);
    bnUp->setFixedWidth(28);
    connect(bnDown, &QPushButton::clicked, this, [this] { bnDownClick(); });
    connect(bnUp, &QPushButton::clicked, this, [this] { bnUpClick(); });
    teRow->addSpacing(150);
    teRow->addWidget(bnDown);
    const char* teDefaults[] = {"-15", "-10", "-5", "0", "5", "10", "15", "15", "15", "15"};
    for (int i = 1; i <= 10; ++i) {
        auto* e = new QLineEdit(QString::fromLatin1(teDefaults[i - 1]), page);
        registerComponent(e, QStringLiteral("edtTE_") + IntToStr(i));
        e->setFixedWidth(60);
        TableTEEdits[i] = e;
        if (i <= 7)
            teRow->addWidget(e);
        else
            e->hide();
    }
    teRow->addWidget(bnUp);
    teRow->addStretch(1);
    const char* tcDefaults[] = {"30", "40", "50"};
    for (int j = 1; j <= 11; ++j) {
        auto* e = new QLineEdit(j <= 3 ? QString::fromLatin1(tcDefaults[j - 1]) : QStringLiteral("30"), page);
        registerComponent(e, QStringLiteral("edtTC_") + IntToStr(j));
        e->setFixedWidth(60);
        TableTCEdits[j] = e;
        if (j <= 3)
            tcCol->addWidget(e);
        else
            e->hide();
    }
    auto* entries = new QHBoxLayout;
    entries->addLayout(teRow, 1);
    entries->addLayout(tcCol);
    v->addLayout(entries);

    const QColor fixed = colorFromBgr(12117219);
    grdTitle = new TColorStringGrid(page);
    registerComponent(grdTitle, QStringLiteral("grdTitle"));
    grdTitle->setColCount(9);
    grdTitle->setRowCount(2);
    grdTitle->setFixedCols(2);
    grdTitle->setFixedColor(fixed);
    grdTitle->setDefaultColWidth(72);
    grdTitle->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grdTitle->setFixedHeight(2 * 24 + 4);
    grdTitle->setFrameShape(QFrame::NoFrame);
    v->addWidget(grdTitle);

    grdTable = new TColorStringGrid(page);
    registerComponent(grdTable, QStringLiteral("grdTable"));
    grdTable->setColCount(9);
    grdTable->setRowCount(100);
    grdTable->setFixedCols(2);
    grdTable->setFixedColor(fixed);
    grdTable->setDefaultColWidth(72);
    // The quantity captions in full.
    grdTable->setColumnWidth(1, 92);
    grdTitle->setColumnWidth(1, 92);
    grdTable->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grdTable->setFrameShape(QFrame::NoFrame);
    // Drawn with the default colours.
    grdTable->OnGetCellColor = [](QObject*, int, int, const TGridDrawState&, QBrush&, QFont&) {};
    v->addWidget(grdTable, 1);
    return page;
}

QWidget* TfrmTable::buildPolynomialPage()
{
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    auto* label3 = new QLabel(
        QStringLiteral("Presentation of compressor performance data with polynominals to EN 12900 / ARI 540"), page);
    registerComponent(label3, QStringLiteral("Label3"));
    v->addWidget(label3);
    auto* label4 = new QLabel(QStringLiteral("Polynomial :"), page);
    registerComponent(label4, QStringLiteral("Label4"));
    v->addWidget(label4);
    Edit1 = new QLineEdit(QStringLiteral("y = c1 + c2*to + c3*tc + c4*to^2 + c5*to*tc + c6*tc^2 + c7*to^3 + "
                                         "c8*tc*to^2 + c9*to*tc^2 + c10*tc^3"),
                          page);
    registerComponent(Edit1, QStringLiteral("Edit1"));
    Edit1->setReadOnly(true);
    v->addWidget(Edit1);
    lblCoeff = new QLabel(QStringLiteral("Coefficients :"), page);
    registerComponent(lblCoeff, QStringLiteral("lblCoeff"));
    v->addWidget(lblCoeff);
    grdCoefficients = new TColorStringGrid(page);
    registerComponent(grdCoefficients, QStringLiteral("grdCoefficients"));
    grdCoefficients->setColCount(11);
    grdCoefficients->setRowCount(5);
    grdCoefficients->setFixedCols(1);
    grdCoefficients->setFixedRows(1);
    grdCoefficients->setFixedColor(colorFromBgr(12117219));
    grdCoefficients->setDefaultColWidth(55);
    grdCoefficients->setDefaultRowHeight(24);
    grdCoefficients->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    grdCoefficients->OnGetCellColor = [](QObject*, int, int, const TGridDrawState&, QBrush&, QFont&) {};
    v->addWidget(grdCoefficients, 1);
    return page;
}

// ---- Lifecycle --------------------------------------------------------------------

void TfrmTable::FormCreate()
{
    setWindowTitle(QStringLiteral("Performance table(") + appState().Version + QStringLiteral(")"));
    m_firstTE = isImperial() ? -10 : -15;
    grdCoefficients->setColumnWidth(0, 120);
    for (int c = 1; c <= 10; ++c)
        grdCoefficients->setColumnWidth(c, 55);
}

TfrmPerformance* TfrmTable::rating() const
{
    return frmPerformance();
}

QString TfrmTable::ratingText(RatingEdit e) const
{
    TfrmPerformance* f = rating();
    return f ? f->entryText(e) : QString();
}

QString TfrmTable::ratingText(RatingList l) const
{
    TfrmPerformance* f = rating();
    return f ? f->listText(l) : QString();
}

QString TfrmTable::ratingText(RatingCaption c) const
{
    TfrmPerformance* f = rating();
    return f ? f->captionText(c) : QString();
}

void TfrmTable::writeTEColumns()
{
    const int step = isImperial() ? 10 : 5;
    for (int i = 1; i <= 7; ++i)
        TableTEEdits[i]->setText(IntToStr(m_firstTE + step * (i - 1)));
}

void TfrmTable::setCoeffCaption()
{
    const QString rpm = ratingText(RatingEdit::RPM);
    // "Coefficients ( 50 Hz ):" from the (translated) "Coefficients :".
    QString stem = m_coeffCaption.trimmed();
    if (stem.endsWith(u':'))
        stem.chop(1);
    stem = stem.trimmed();
    switch (appState().Serial_Type) {
    case 0:
    case 1:
    case 2:
    case 8:
    case 9: lblCoeff->setText(m_coeffCaption); break;
    case 3: lblCoeff->setText(stem + QStringLiteral(" ( ") + rpm + QStringLiteral(" % ):")); break;
    case 4:
    case 5: lblCoeff->setText(stem + QStringLiteral(" ( ") + rpm + QStringLiteral(" Hz ):")); break;
    default: break;
    }
}

void TfrmTable::FormShow()
{
    const AppState& app = appState();
    TfrmPerformance* f = rating();
    if (app.InformRec.FullRangeTableOption == 1)
        bnExport2->show();

    // The default grid around the series' rating point. A default that is
    // not a whole number leaves the design grid.
    TDMAllData& dm = DMAllData();
    const auto te = StrToInt(dm.tbSerials.FieldByName(QStringLiteral("TE")).AsString().trimmed());
    const auto tc = StrToInt(dm.tbSerials.FieldByName(QStringLiteral("TC")).AsString().trimmed());
    if (te && tc) {
        if (isImperial()) {
            const long long tcs[] = {*tc - 10, *tc, *tc + 10};
            for (int j = 0; j < 3; ++j)
                TableTCEdits[j + 1]->setText(FloatToStr(TfrmPerformance::RoundF(0, CelsiusToFahrenheit(tcs[j]))));
            m_firstTE = TruncToInt(TfrmPerformance::RoundF(0, CelsiusToFahrenheit(*te - 15))).value_or(m_firstTE);
            Label1->setText(QStringLiteral("Evaporating in columns (deg. F)"));
            Label2->setText(QStringLiteral("Condensation in rows (deg. F)"));
        } else {
            TableTCEdits[1]->setText(IntToStr(*tc - 10));
            TableTCEdits[2]->setText(dm.tbSerials.FieldByName(QStringLiteral("TC")).AsString().trimmed());
            TableTCEdits[3]->setText(IntToStr(*tc + 10));
            m_firstTE = int(*te - 15);
            Label1->setText(QStringLiteral("Evaporating in columns (deg. C)"));
            Label2->setText(QStringLiteral("Condensation in rows (deg. C)"));
        }
        writeTEColumns();
    }

    setCoeffCaption();
    grdInput->setCells(0, 0, ratingText(RatingCaption::Model));
    grdInput->setCells(0, 1, ratingText(RatingCaption::Refrigerant));
    const QString mode = ratingText(RatingCaption::OperatingMode);
    grdInput->setCells(0, 2, mode.isEmpty() ? QStringLiteral("Operating mode") : mode);
    grdInput->setCells(0, 3, ratingText(RatingCaption::PowerSupply));
    FillInputGrid();

    // The speed row in place of the part-load row.
    const int group = app.Serial_Type;
    const bool speedSeries =
        ((group == 0 || group == 1 || group == 8 || group == 9) && app.SerialNo >= 93 && app.SerialNo <= 97) ||
        isFrequencyScrewGroup(group);
    if (speedSeries && f) {
        if ((group == 0 || group == 1 || group == 8 || group == 9)) {
            grdInput->setCells(0, 7, ratingText(RatingCaption::Frequency));
            grdInput->setCells(1, 7, ratingText(RatingEdit::RPM) + QStringLiteral(" Hz"));
        }
        ratingState().CurRPM = StrToIntDef(ratingText(RatingEdit::RPM), ratingState().CurRPM);
        EditRPM->setText(IntToStr(ratingState().CurRPM));
        UpDownRPM->setMax(f->UpDownRPMMax());
        UpDownRPM->setMin(f->UpDownRPMMin());
        lblRpm_Unit->setText(ratingText(RatingCaption::RpmUnit));
        for (const char* n : {"lblPartLoad", "EditPartLoad", "UpDownPartLoad", "lblPartLoad_Unit"})
            component(QString::fromLatin1(n))->hide();
        for (const char* n : {"lbl_Frequency", "EditRPM", "UpDownRPM", "lblRpm_Unit"})
            component(QString::fromLatin1(n))->show();
    }

    const int base = isImperial() ? 10 : 0;
    const int captionRows = app.InformRec.FullRangeTableOption == 1 ? 100 : 30;
    for (int r = 0; r < grdTable->RowCount(); ++r)
        grdTable->setCells(1, r, r < captionRows ? QString::fromLatin1(TableRowCaptions[base + r % 10]) : QString());
    grdTitle->setCells(0, 0, isImperial() ? QStringLiteral("tc(deg. F)") : QStringLiteral("tc(deg. C)"));
    grdTitle->setCells(1, 0, isImperial() ? QStringLiteral("to(deg. F)") : QStringLiteral("to(deg. C)"));
    grdCoefficients->setCells(0, 1, isImperial() ? QStringLiteral("Qo(BTU/h)") : QStringLiteral("Qo(W)"));
    grdCoefficients->setCells(0, 2, QStringLiteral("P(W)"));
    grdCoefficients->setCells(0, 3, isImperial() ? QStringLiteral("F(lb/h)") : QStringLiteral("F(kg/h)"));
    grdCoefficients->setCells(0, 4, QStringLiteral("I(A)"));
    for (int k = 1; k <= 10; ++k)
        grdCoefficients->setCells(k, 0, QStringLiteral("c") + IntToStr(k));
}

void TfrmTable::FormActivate()
{
    const AppState& app = appState();
    TfrmPerformance* f = rating();
    // The design caption, translated, then the version; the coefficients'
    // caption likewise, then their speed.
    setWindowTitle(QStringLiteral("Performance table"));
    lblCoeff->setText(QStringLiteral("Coefficients :"));
    TranslateActiveForm(app.Language, this);
    setWindowTitle(windowTitle() + QStringLiteral("(") + app.Version + QStringLiteral(")"));
    m_coeffCaption = lblCoeff->text();
    setCoeffCaption();

    if (!f)
        return;
    // The lists are those the rating form shows for its series, refrigerant
    // and model (read from the same tables; copying them leaves the data
    // module's cursors, and with them the rating form's choices, where they
    // are).
    // The entry-mode lists take the rating form's (translated) items too.
    for (auto [mine, theirs] :
         {std::pair{ComboCompType, RatingList::CompType}, std::pair{ComboRefrigerant, RatingList::Refrigerant},
          std::pair{ComboTLiquid, RatingList::TLiquid}, std::pair{ComboTGas, RatingList::TGas}}) {
        const QSignalBlocker block(mine);
        mine->clear();
        for (int i = 0; i < f->listCount(theirs); ++i)
            mine->addItem(f->listItem(theirs, i));
    }
    showRatingSupply(*f);
    auto same = [&](QComboBox* mine, RatingList theirs) { mine->setCurrentIndex(f->listIndex(theirs)); };
    same(ComboCompType, RatingList::CompType);
    same(ComboRefrigerant, RatingList::Refrigerant);
    same(ComboTLiquid, RatingList::TLiquid);
    same(ComboTGas, RatingList::TGas);
    const int ecoMode = f->listIndex(RatingList::EcoMode);
    ComboEcoMode->setCurrentIndex(ecoMode >= 0 ? ecoMode : 0);

    EditPartLoad->setText(ratingText(RatingEdit::PartLoad));
    EditLiquidTemp->setText(ratingText(RatingEdit::LiquidTemp));
    EditSuctionSH->setText(ratingText(RatingEdit::SuctionSH));
    EditUsefulSH2->setText(ratingText(RatingEdit::UsefulSH));
    component<QLabel>(QStringLiteral("lbl_Usefulsuperheat2"))->setText(ratingText(RatingCaption::UsefulSuperheat));
    // This window's captions of the same names as the rating form's.
    for (auto [n, theirs] :
         {std::pair{"lbl_Temp_3", RatingCaption::Temp3}, std::pair{"lbl_Temp_4", RatingCaption::Temp4},
          std::pair{"lbl_Temp_5", RatingCaption::Temp5}, std::pair{"lbl_KJ_option", RatingCaption::KJOption},
          std::pair{"lbl_model", RatingCaption::Model}, std::pair{"lbl_Powersupply", RatingCaption::PowerSupply},
          std::pair{"lblPartLoad", RatingCaption::PartLoad},
          std::pair{"lbl_Refrigerant", RatingCaption::Refrigerant}}) {
        const QString text = ratingText(theirs);
        if (!text.isEmpty())
            component<QLabel>(QString::fromLatin1(n))->setText(text);
    }
    // The unit after the (translated) caption, without a unit it already
    // carries.
    const QString unit = isImperial() ? QStringLiteral(" (Deg. F)") : QStringLiteral(" (Deg. C)");
    auto stripUnit = [](QString s) {
        for (const char* u : {" (deg. C)", " (deg. F)", "(deg. C)", "(deg. F)"})
            if (s.endsWith(QLatin1String(u), Qt::CaseInsensitive))
                return s.left(s.size() - int(qstrlen(u)));
        return s;
    };
    Label1->setText(stripUnit(Label1->text()) + unit);
    Label2->setText(stripUnit(Label2->text()) + unit);
}

void TfrmTable::showRatingSupply(const TfrmPerformance& f)
{
    const QSignalBlocker block(ComboPower);
    ComboPower->clear();
    for (int i = 0; i < f.listCount(RatingList::Power); ++i)
        ComboPower->addItem(f.listItem(RatingList::Power, i));
    ComboPower->setCurrentIndex(f.listIndex(RatingList::Power));
    // A supply typed there has no entry of the list.
    ComboPower->setEditText(f.listText(RatingList::Power));
}

void TfrmTable::takeSupply(TfrmPerformance& f, bool newModel, QObject* sender)
{
    QString supply = ComboPower->currentText();
    // A supply the rating cannot read is refused once and set back to a
    // listed one, on which the table is built (as the rating form does).
    bool refused = false;
    if (const auto problem = f.supplyProblem(supply); problem && ComboPower->count() > 0) {
        showMessage(*problem, MsgKind::Warning);
        supply = ComboPower->itemText(0);
        refused = true;
    }
    // A model chosen here lists supplies of its own: the supply stays when
    // the model lists it, else the first of them is taken.
    const QString speed = f.EditRPMText();
    if (f.choosePowerText(supply, !newModel)) {
        f.ComboPowerChange(sender);
        // Where the speed follows the supply, the supply set back brings its
        // own speed, as on the rating form: the speed shown for the refused
        // text may lie outside its range.
        if (refused && !EditRPM->isHidden() && f.EditRPMText() != speed)
            EditRPM->setText(f.EditRPMText());
    }
    // The entry shows the supply the table is built on, in the list of the
    // model it is built for.
    showRatingSupply(f);
}

void TfrmTable::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (m_shown)
        return;
    m_shown = true;
    centreOnScreen(this);
    FormShow();
    FormActivate();
}

void TfrmTable::closeEvent(QCloseEvent* e)
{
    QWidget::closeEvent(e);
    e->accept();
    ratingState().TableRunActive = 0;
    if (TfrmPerformance* f = rating())
        f->show();
    emit formClosed();
}

// ---- Buttons ------------------------------------------------------------------------

void TfrmTable::bnDownClick()
{
    if (m_firstTE > -50)
        m_firstTE -= isImperial() ? 10 : 5;
    writeTEColumns();
}

void TfrmTable::bnUpClick()
{
    if (isImperial()) {
        if (m_firstTE < 0)
            m_firstTE += 10;
    } else if (m_firstTE < -10) {
        m_firstTE += 5;
    }
    writeTEColumns();
}

void TfrmTable::bnBackClick()
{
    appState().CloseAllRequested = false;
    close();
}

void TfrmTable::bnCloseClick()
{
    appState().CloseAllRequested = true;
    close();
}

void TfrmTable::bnCalculateClick(QObject* sender)
{
    TfrmPerformance* f = rating();
    if (!f)
        return;
    const EachMessageOnce once;
    const bool eco = f->isTicked(RatingTick::Economiser);
    auto restoreEco = [&] {
        if (f->isTicked(RatingTick::Economiser) != eco)
            f->setTicked(RatingTick::Economiser, eco);
    };
    f->ComboCompTypeChange(sender);
    restoreEco();

    // The rating form's list takes this window's choice (which fires
    // nothing); true when it changed.
    auto differs = [&](QComboBox* mine, RatingList theirs) { return f->setListIndex(theirs, mine->currentIndex()); };
    // The rating form's change handler runs on the text change.
    auto copyEdit = [&](QLineEdit* mine, RatingEdit theirs) { return f->changeEntryText(theirs, mine->text()); };
    const bool newRefrigerant = differs(ComboRefrigerant, RatingList::Refrigerant);
    if (newRefrigerant)
        f->ComboRefrigerantChange(sender);
    const bool newModel = differs(ComboCompType, RatingList::CompType);
    if (newModel) {
        f->ComboCompTypeChange(sender);
        restoreEco();
    }
    // The supply by its text: one typed here has no place in the list.
    takeSupply(*f, newRefrigerant || newModel, sender);
    if (differs(ComboEcoMode, RatingList::EcoMode))
        f->ComboTLiquidChange(sender);
    copyEdit(EditPartLoad, RatingEdit::PartLoad);
    if (differs(ComboTLiquid, RatingList::TLiquid))
        f->ComboTLiquidChange(sender);
    copyEdit(EditLiquidTemp, RatingEdit::LiquidTemp);
    if (differs(ComboTGas, RatingList::TGas))
        f->ComboTGasChange(sender);
    if (copyEdit(EditSuctionSH, RatingEdit::SuctionSH)) {
        f->setEntryText(RatingEdit::UsefulSH, EditSuctionSH->text());
        EditUsefulSH2->setText(EditSuctionSH->text());
    }
    // The speed only where this window shows it (elsewhere its edit holds a
    // design text that is no speed of the series).
    if (!EditRPM->isHidden())
        copyEdit(EditRPM, RatingEdit::RPM);
    // A speed the rating form refuses builds no table: the refusal once,
    // both entries at the limit, no figures and nothing to print or export.
    const RunStatus speed = CheckSpeedEntry(*f, true);
    if (!speed && !EditRPM->isHidden())
        EditRPM->setText(f->EditRPMText());
    FillInputGrid();
    if (!speed) {
        emptyTable();
        showMessage(speed.message, speed.kind);
        return;
    }
    // A model that cannot be rated gives no table.
    if (!f->modelProblem().isEmpty()) {
        showMessage(f->modelProblem(), MsgKind::Error);
        return;
    }

    // The build drives the rating form point by point; afterwards the form
    // shows the entries it had before (those copied from this window), not
    // the last point rated. Its liquid and suction gas entries stay as the
    // build rated the points at them (the economizer's run may set them):
    // this window shows those and copies them again whenever it becomes
    // active.
    RatingFormEntries entries(*f);
    m_rated.reset();
    {
        // The run ends here, before the messages below, and also when the
        // build stops on an exception.
        ratingState().TableRunActive = 1;
        const auto runEnds = qScopeGuard([] { ratingState().TableRunActive = 0; });
        // (The page of the progress bars is shown once a build lasts long
        // enough for them to be painted.)
        ProgressBar_Table->setValue(0);
        ProgressBar_Poly->setValue(0);
        m_tableError.clear();
        {
            // The rating form's chart shows the last point once, at the end.
            const TfrmPerformance::ChartBatch batch(*f);
            BuildPerformanceTable(sender);
            BuildPolynomial(sender);
            // The points ran the model change for their figures only; the
            // chart and the texts follow the last point once.
            f->finishPointRun();
        }
        if (m_rated)
            m_rated->keepIn(entries);
        if (TfrmPerformance* back = rating())
            entries.restore(*back, sender);
        pgeTable->setCurrentIndex(1);
        bnCalculate->setFocus();
    }
    // A table error stopped the build: its message once, and nothing of the
    // unfinished table to print or export.
    const bool complete = m_tableError.isEmpty();
    bnPrint->setEnabled(complete);
    bnExport->setEnabled(complete);
    bnExport2->setEnabled(complete);
    if (!complete)
        showMessage(m_tableError, MsgKind::Error);
}
