// The rating form: creation, show and activation, the layout rules, the
// rating run and the buttons, and the form as the engine sees it.
#include "rating/performance.h"

#include "engine/base/appstate.h"
#include "engine/base/messages.h"
#include "engine/base/numbers.h"
#include "engine/base/ratingstate.h"
#include "engine/base/units.h"
#include "engine/checks/formatresults.h"
#include "engine/data/datamodule.h"
#include "engine/data/tableerrors.h"
#include "engine/properties/refprops.h"
#include "engine/run/calculate.h"
#include "rating/notes.h"
#include "rating/performanceexport.h"
#include "rating/performancelayout.h"
#include "rating/performancereport.h"
#include "rating/table.h"
#include "rating/updown.h"
#include "shell/documents.h"
#include "shell/formwidgets.h"
#include "shell/modalwindow.h"
#include "shell/translation.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QTableWidget>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

QPointer<TfrmPerformance>& instance()
{
    static QPointer<TfrmPerformance> p;
    return p;
}

const QString DesignCaption = QStringLiteral("Compressor Performance");

// Counts the chains during which a tick set by code starts no rating.
class ChainScope {
public:
    explicit ChainScope(int& depth) : m_depth(depth) { ++m_depth; }
    ~ChainScope() { --m_depth; }

private:
    int& m_depth;
};

}  // namespace

// ---- Unit state ----------------------------------------------------------------

PerformanceFormState& performanceState()
{
    static PerformanceFormState s;
    return s;
}

void resetPerformanceState()
{
    performanceState() = PerformanceFormState();
}

TfrmPerformance* frmPerformance()
{
    return instance().data();
}

// ---- Creation ------------------------------------------------------------------

TfrmPerformance::TfrmPerformance(QWidget* parent) : QDialog(parent)
{
    instance() = this;
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_QuitOnClose, false);
    m_refusals = std::make_unique<EntryRefusals>(this, [this](QWidget* left) { return refuseLeaving(left); });
    buildWindow();
    connectHandlers();
    setRatingForm(this);
    FormCreate();
}

TfrmPerformance::~TfrmPerformance()
{
    if (ratingForm() == this)
        setRatingForm(nullptr);
    if (instance() == this)
        instance() = nullptr;
}

void TfrmPerformance::connectHandlers()
{
    // Every handler that an event starts runs as a step of its own.
    auto step = [this](const std::function<void()>& handler) { return [this, handler] { runStep(handler); }; };
    auto onActivated = [this, step](QComboBox* c, void (TfrmPerformance::*handler)(QObject*)) {
        connect(c, &QComboBox::activated, this, step([this, c, handler] { (this->*handler)(c); }));
    };
    onActivated(ComboRefrigerant, &TfrmPerformance::ComboRefrigerantChange);
    onActivated(ComboCompType, &TfrmPerformance::ComboCompTypeChange);
    onActivated(ComboPower, &TfrmPerformance::ComboPowerChange);
    // The supply list is editable: typing is a change as well.
    connect(ComboPower, &QComboBox::editTextChanged, this, [this](const QString&) {
        if (ComboPower->lineEdit() && ComboPower->lineEdit()->hasFocus())
            runStep([this] { ComboPowerChange(ComboPower); });
    });
    onActivated(ComboEcoKind, &TfrmPerformance::ComboEcoKindChange);
    onActivated(ComboApplication, &TfrmPerformance::ComboEcoKindChange);
    onActivated(ComboTGas, &TfrmPerformance::ComboTGasChange);
    onActivated(ComboTLiquid, &TfrmPerformance::ComboTLiquidChange);
    onActivated(ComboEcoMode2, &TfrmPerformance::ComboTLiquidChange);
    onActivated(ComboEcoMode, &TfrmPerformance::ComboEcoModeChange);

    auto onText = [this, step](QLineEdit* e, void (TfrmPerformance::*handler)(QObject*)) {
        connect(e, &QLineEdit::textChanged, this, step([this, e, handler] { (this->*handler)(e); }));
    };
    onText(EditLiquidTemp, &TfrmPerformance::EditLiquidTempChange);
    onText(EditDischTemp, &TfrmPerformance::EditDischTempChange);
    onText(EditUsefulSH, &TfrmPerformance::EditUsefulSHChange);
    onText(EditUsefulSH2, &TfrmPerformance::EditUsefulSHChange);
    onText(EditSuctionSH2, &TfrmPerformance::EditUsefulSHChange);
    onText(EditSuctionSH, &TfrmPerformance::EditSuctionSHChange);
    onText(EditSuctionSH2_KJM, &TfrmPerformance::EditSuctionSH2_KJMChange);
    onText(EditPartLoad, &TfrmPerformance::EditPartLoadChange);
    onText(EditTE, &TfrmPerformance::EditTEChange);
    onText(EditTC, &TfrmPerformance::EditTCChange);
    onText(EditRPM, &TfrmPerformance::EditRPMChange);
    onText(EditRPM2, &TfrmPerformance::EditRPMChange);
    // The hidden masked TE entry: a withdrawal like the TE entry's.
    onText(EditTE3, &TfrmPerformance::EditTEChange);

    for (QLineEdit* e : {EditTE, EditTC, EditRPM, EditLiquidTemp, EditSuctionSH, EditUsefulSH, EditUsefulSH2,
                         EditSuctionSH2, EditSuctionSH2_KJM, EditTE3})
        e->installEventFilter(this);
    // Leaving the supply entry refuses a typed supply the rating cannot
    // read (the list holds the focus for its entry).
    ComboPower->installEventFilter(this);

    connect(UpDownRPM, &TUpDown::clicked, this, step([this] { UpDownRPMClick(UpDownRPM); }));
    connect(UpDownRPM2, &TUpDown::clicked, this, step([this] { UpDownRPM2Click(UpDownRPM2); }));
    connect(chkIsEconomiser, &QCheckBox::toggled, this, step([this] { chkIsEconomiserClick(chkIsEconomiser); }));
    connect(chkIsVFD, &QCheckBox::toggled, this, step([this] { chkIsEconomiserClick(chkIsVFD); }));
    // The KJ variant controls answer the user only (the layouts set them).
    connect(chkIsHeatPump, &QCheckBox::clicked, this, step([this] { chkIsHeatPumpClick(chkIsHeatPump); }));
    onActivated(ComboKJ_option, &TfrmPerformance::ComboKJ_optionChange);

    connect(bnCalculate, &QPushButton::clicked, this, step([this] { bnCalculateClick(bnCalculate); }));
    connect(bnTable, &QPushButton::clicked, this, step([this] { bnTableClick(); }));
    connect(bnTData, &QPushButton::clicked, this, step([this] { bnTDataClick(); }));
    connect(Outline, &QPushButton::clicked, this, step([this] { OutlineClick(); }));
    connect(bnPerformanceNote, &QPushButton::clicked, this, step([this] { bnPerformanceNoteClick(); }));
    connect(bnPrint, &QPushButton::clicked, this, step([this] { bnPrintClick(); }));
    connect(bnExport, &QPushButton::clicked, this, step([this] { bnExportClick(); }));
    connect(bnViSelection, &QPushButton::clicked, this, step([this] { bnViSelectionClick(); }));
    connect(bnBack, &QPushButton::clicked, this, step([this] { bnBackClick(); }));
    connect(bnClose, &QPushButton::clicked, this, step([this] { bnCloseClick(); }));
    // Developer batch tools (hidden and disabled in the design).
    connect(component<QPushButton>(QStringLiteral("Button1")), &QPushButton::clicked, this,
            step([this] { Button1Click(); }));
    connect(component<QPushButton>(QStringLiteral("Button2")), &QPushButton::clicked, this,
            step([this] { Button2Click(); }));
    connect(component<QPushButton>(QStringLiteral("Button3")), &QPushButton::clicked, this,
            step([this] { Button3Click(); }));
    connect(component<QPushButton>(QStringLiteral("Button4")), &QPushButton::clicked, this,
            step([this] { Button4Click(); }));
}

void TfrmPerformance::FormCreate()
{
    const AppState& app = appState();
    RatingState& s = ratingState();
    s.ViSelectionUsed = 0;
    setWindowTitle(DesignCaption + QLatin1Char('(') + app.Version + QLatin1Char(')'));
    s.SubcoolingMode = true;
    s.SuperheatMode = true;
    s.CapacityCoeffs.fill(0);
    s.PowerCoeffs.fill(0);
    s.FitCoeffs3.fill(0);

    auto labelOf = [this](const QString& name) { return qobject_cast<QLabel*>(component(name)); };
    for (int i = 1; i <= 26; ++i)
        ResultLabels[static_cast<size_t>(i)] = labelOf(QStringLiteral("Edit_") + IntToStr(i));
    for (int i = 1; i <= 11; ++i)
        TempUnitLabels[static_cast<size_t>(i)] = labelOf(QStringLiteral("lbl_Temp_") + IntToStr(i));
    for (int i = 1; i <= 9; ++i)
        CapacityUnitLabels[static_cast<size_t>(i)] = labelOf(QStringLiteral("lbl_Capa_") + IntToStr(i));
    for (int i = 1; i <= 5; ++i)
        FlowUnitLabels[static_cast<size_t>(i)] = labelOf(QStringLiteral("lbl_Flow_") + IntToStr(i));
    for (int i = 1; i <= 2; ++i)
        EerUnitLabels[static_cast<size_t>(i)] = labelOf(QStringLiteral("lbl_EER_") + IntToStr(i));

    appState().VD5V_Type = 1;
    setComboIndex(ComboTLiquid, 0);
    setComboIndex(ComboTGas, 0);
    setComboIndex(ComboEcoKind, 1);

    bnViSelection->setVisible(app.ViShow == 1);
    for (const char* name :
         {"Edit_24", "Edit_25", "lbl_Isentropicefficiency", "lbl_Volumetricefficiency", "lbl_Isen_Eff", "lbl_Volu_Eff"})
        setControlVisible(QString::fromLatin1(name), app.EffShow == 1);
    for (const char* name : {"chkViModify", "lblViModify", "edtVi_Ini"})
        setControlVisible(QString::fromLatin1(name), app.ViModifyShow == 1);
    {
        const QSignalBlocker block(chkViModify);
        chkViModify->setChecked(app.ViModifyShow == 1);
    }
    setComboIndex(ComboKJ_option, 0);
}

// ---- Show and activation ------------------------------------------------------------

void TfrmPerformance::showEvent(QShowEvent* e)
{
    if (!m_placed) {
        m_placed = true;
        centreOnScreen(this);
    }
    QDialog::showEvent(e);
    if (e->spontaneous())
        return;
    // Back from the table window: the user's choices, entries and results
    // come back; the flags of the table mode end (also when the restore
    // stops on an error).
    if (m_keptForTable) {
        const RatingFormEntries kept = *m_keptForTable;
        m_keptForTable.reset();
        m_tableSilence.reset();
        const auto tableModeEnds = qScopeGuard([] { ratingState().TableMode = false; });
        runStep([&] { restoreEntries(kept, true); });
        return;
    }
    // Opened for a series: show and activation lay the form out before it
    // is first drawn; their message boxes and notes windows wait until the
    // form is on screen. The deferring sink and the flag hold only while
    // the two run, whichever way they end; a message said more than once
    // while they run waits once.
    auto previous = std::make_shared<MessageSink>();
    {
        const MessageSinkScope deferring([this, previous](const QString& text, MsgKind kind, const QString& caption) {
            if (isQuestion(kind) || !m_deferOpening) {
                const MessageSinkScope showing(*previous);
                return showMessage(text, kind, caption);
            }
            const QString key = QString::number(int(kind)) + caption + QLatin1Char('\n') + text;
            if (!m_openingSaid.contains(key)) {
                m_openingSaid.insert(key);
                m_openingQueue.append([text, kind, caption] { showMessage(text, kind, caption); });
            }
            return MsgAnswer::Ok;
        });
        *previous = deferring.previous();
        const QScopedValueRollback defer(m_deferOpening, true);
        const auto forget = qScopeGuard([this] { m_openingSaid.clear(); });
        runStep([this] { FormShow(); });
        m_openedForSeries = !appState().ViCorrectionActive;
        runStep([this] { FormActivate(); });
    }
    if (!m_openingQueue.isEmpty())
        QTimer::singleShot(0, this, [this] { showOpeningMessages(); });
}

// Table errors met by a step are said in the words of the table-error
// messages; the steps nested in one show each once.
void TfrmPerformance::runStep(const std::function<void()>& body)
{
    const bool outermost = m_stepDepth == 0;
    const QScopedValueRollback depth(m_stepDepth, m_stepDepth + 1);
    const auto forget = qScopeGuard([this, outermost] {
        if (outermost)
            m_tableErrorsShown.clear();
    });
    try {
        // A supply refused when its entry was left is said before any other
        // handler runs (the leaving click itself is held back).
        if (outermost)
            sayRefusedSupply();
        body();
    } catch (const DatabaseError& e) {
        showTableError(e);
    }
}

void TfrmPerformance::showTableError(const DatabaseError& e)
{
    const QString text = TableErrorMessage(e);
    if (m_stepDepth > 0) {
        if (m_tableErrorsShown.contains(text))
            return;
        m_tableErrorsShown << text;
    }
    showMessage(text, MsgKind::Error);
}

void TfrmPerformance::paintEvent(QPaintEvent* e)
{
    QDialog::paintEvent(e);
    if (m_waitingForExpose) {
        m_waitingForExpose = false;
        QTimer::singleShot(0, this, [this] { showOpeningMessages(); });
    }
}

void TfrmPerformance::openingWindow(std::function<void()> open)
{
    if (m_deferOpening)
        m_openingQueue.append(std::move(open));
    else
        open();
}

void TfrmPerformance::showOpeningMessages()
{
    if (!isVisible())
        return;
    // Not yet mapped: the first drawing of the form shows them.
    if (windowHandle() && !windowHandle()->isExposed()) {
        m_waitingForExpose = true;
        return;
    }
    const QList<std::function<void()>> queue = std::exchange(m_openingQueue, {});
    const QPointer<TfrmPerformance> guard(this);
    for (const auto& open : queue) {
        if (!guard)
            return;
        open();
    }
}

void TfrmPerformance::showChildModal(QWidget* window)
{
    showModal(window);
}

void TfrmPerformance::closeEvent(QCloseEvent* e)
{
    QDialog::closeEvent(e);
    e->accept();
    emit formClosed();
}

void TfrmPerformance::rememberPositions()
{
    m_remembered.clear();
    for (auto it = m_components.cbegin(); it != m_components.cend(); ++it)
        m_remembered.insert(it.key(), it.value()->geometry());
}

void TfrmPerformance::saveSpeedRowPositions()
{
    m_savedRotation = lbl_Rotation->geometry();
    m_savedRpmRange = lblRpm_Range->geometry();
}

void TfrmPerformance::FormShow()
{
    ChainScope chain(m_chainDepth);
    AppState& app = appState();
    RatingState& s = ratingState();
    TDMAllData& dm = DMAllData();
    const int group = app.Serial_Type;

    if (!app.ViCorrectionActive) {
        rememberPositions();
        lbl_Liquidtemp->setText(component<QLabel>("lbl_Liquidtemp1")->text());
        const bool unitStep =
            inAny(group, {3, 4, 5, 33, 34, 35}) || inAny(app.SerialNo, {93, 94, 95, 105, 106, 107, 132});
        UpDownRPM->setIncrement(unitStep ? 1 : 10);

        applyLayoutRules(perflayout::formShowLayoutRules(), false);

        // Common part.
        QFont f = chkIsEconomiser->font();
        f.setPointSize(10);
        chkIsEconomiser->setFont(f);
        ComboPower->clear();
        ComboRefrigerant->clear();
        int refrigerants = 0;
        try {
            TSafeTable& rk = dm.tbRef_Kind;
            if (!rk.Active())
                rk.Open();
            rk.First();
            const int count = rk.RecordCount();
            for (int i = 0; i < count; ++i) {
                ComboRefrigerant->addItem(rk.FieldByName(QStringLiteral("Ref_Kind")).AsString());
                rk.Next();
            }
            refrigerants = count;
        } catch (const DatabaseError& e) {
            showTableError(e);
        }
        if (refrigerants == 0) {
            showMessage(QStringLiteral("The refrigerant table lists no refrigerant for series %1: no rating can be "
                                       "made.")
                            .arg(IntToStr(app.SerialNo)),
                        MsgKind::Warning);
            bnCalculate->setEnabled(false);
        } else {
            setComboIndex(ComboRefrigerant, 0);
            ComboRefrigerantChange(ComboRefrigerant);
            // The model list's text emptied: the model change keeps the
            // model the refrigerant change chose, and the list shows it.
            {
                const QSignalBlocker block(ComboCompType);
                ComboCompType->setCurrentIndex(-1);
            }
            ComboCompTypeChange(ComboCompType);
        }
        SetPerformanceUnitLabels(app.UnitSystem);
        setComboIndex(ComboPower, 0);
        if (group == 2)
            ComboPowerChange(ComboPower);
        // The performance notes once a run, at the first show; the second
        // notes for the refrigerants they concern.
        if (app.FirstPerformanceShow) {
            app.FirstPerformanceShow = false;
            openingWindow([this] { showModal(new TfrmPerformanceNote(this)); });
        }
        if (opensSecondPerformanceNotes(s.CurRefNo))
            openingWindow([this] { showModal(new TfrmPerformanceNote2(this)); });

        // The Vi choice.
        {
            const QSignalBlocker block(ComboSelectionVi);
            ComboSelectionVi->clear();
            ComboSelectionVi->addItems(viSelectionItems());
            setComboIndex(ComboSelectionVi, 0);
        }
        const QString recommended = resultLabelCaption(20);
        if (!recommended.isEmpty())
            performanceState().RecommendedVi = StrToFloatDef(recommended, performanceState().RecommendedVi);

        s.TableMode = false;
        s.CurRefNo = dm.tbRef_Kind.FieldByName(QStringLiteral("Ref_No")).AsString();
        if (isFixedSpeedKJGroup(group))
            Judge_KJ();
        else if (isVariableSpeedKJGroup(group))
            Judge_KJ_VFD();
        else
            PlotApplication(this);
        if (isKJGroup(group)) {
            setControlVisible(QStringLiteral("Edit_7"), false);
            setControlVisible(QStringLiteral("lbl_Capa_6"), false);
        }
    }

    if (app.Language == 2)
        applyRussianWidths();
    fitLayout();
    if (app.SerialNo == 15)
        setControlVisible(QStringLiteral("lblPm_Capa"), false);
}

void TfrmPerformance::applyRussianWidths()
{
    // Only what stands in column 2 now (a row that took the place of a row
    // of column 1 stays there).
    constexpr int Column2 = 360;
    auto inColumn2 = [this](const char* name) {
        QWidget* w = component(QString::fromLatin1(name));
        return w && w->x() >= Column2 ? w : nullptr;
    };
    for (const char* name :
         {"lbl_Operatingmode", "lbl_Liquidtemp", "lbl_MassflowECO", "lbl_Subcoolerload", "lbl_satECOTemp",
          "lbl_ECOpressure", "lbl_Oil_volume_flow", "lbl_Oilcoolerout", "lbl_Oil_cooler_capacity", "lbl_Oilcoolerin",
          "lblPm_Capa", "lbl_Motor_Load", "lbl_DT", "lbl_Additonal_power_input"})
        if (QWidget* w = inColumn2(name))
            w->resize(221, w->height());
    for (const char* name : {"Edit_10", "Edit_11", "Edit_12", "Edit_13", "Edit_14", "Edit_15", "Edit_16", "Edit_17",
                             "Edit_18", "Edit_19", "Edit_7", "Edit_21", "Edit_23"})
        if (QWidget* w = inColumn2(name))
            w->move(600, w->y());
    for (const char* name : {"lbl_Temp_7", "lbl_Flow_3", "lbl_Capa_4", "lbl_Temp_8", "lbl_Pressure", "lbl_OilFlow",
                             "lbl_Temp_9", "lbl_Capa_5", "lbl_Capa_6", "lbl_Capa_7", "lbl_Capa_8", "lbl_Temp_10"})
        if (QWidget* w = inColumn2(name))
            w->setGeometry(692, w->y(), 60, w->height());
}

void TfrmPerformance::fitLayout()
{
    const int group = appState().Serial_Type;
    auto shown = [this](const char* name) {
        QWidget* w = component(QString::fromLatin1(name));
        return w && !w->isHidden() ? w : nullptr;
    };
    // A caption shown in place of another covers it: the covered one goes.
    static const std::pair<const char*, const char*> covers[] = {
        {"lbl_Powerinput_AV", "lbl_Powerinput"},
        {"lbl_Powerinput_JZII", "lbl_Powerinput"},
        {"lbl_Current_AV", "lbl_Current2"},
        {"lbl_Current_AV_2", "lbl_Current2"},
        {"lbl_Current_AV_2", "lbl_Current_AV"},
        {"lbl_Powersupply_AV", "lbl_Powersupply"},
        {"lbl_Vi2", "lbl_Coolingcapacity"},
        {"lbl_KJM_condsubcool", "lbl_Usefulsuperheat2"},
        {"lbl_COP2", "lbl_COP"},
        {"lbl_Oilcoolerin", "lbl_Additonal_power_input"},
        {"lbl_AVI_note2_2", "lbl_AVI_note2"},
    };
    for (const auto& [top, covered] : covers) {
        QWidget* a = shown(top);
        QWidget* b = shown(covered);
        if (a && b && a->geometry().intersects(b->geometry()))
            b->hide();
    }
    // A caption, unit or note label of the results that reaches under a
    // neighbour of its row gives way: up to the neighbour on its right, or
    // (a note aligned right) from the neighbour on its left.
    {
        QList<QLabel*> labels = Panel1->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
        // The notes first: they move over, the row's own labels keep their room.
        std::stable_partition(labels.begin(), labels.end(),
                              [](const QLabel* l) { return bool(l->alignment() & Qt::AlignRight); });
        for (QLabel* l : labels) {
            if (l->isHidden() || l->objectName().startsWith(QLatin1String("Edit_")))
                continue;
            for (QObject* o : Panel1->children()) {
                auto* w = qobject_cast<QWidget*>(o);
                if (!w || w == l || w->isHidden() || !w->geometry().intersects(l->geometry()))
                    continue;
                const QRect g = l->geometry();
                if (w->x() > g.x())
                    l->resize(std::max(w->x() - 2 - g.x(), 1), g.height());
                else if (l->alignment() & Qt::AlignRight)
                    l->setGeometry(w->geometry().right() + 3, g.y(), g.right() - w->geometry().right() - 2, g.height());
            }
        }
    }

    // A unit or range text runs up to the next control of its row, not
    // under it.
    auto fitWidth = [this](QLabel* l) {
        if (!l || l->isHidden())
            return;
        const int need = l->fontMetrics().horizontalAdvance(l->text()) + 4;
        int room = l->width();
        if (need > room || l->width() > 200) {
            int right = width() - 4;
            for (QObject* o : l->parentWidget()->children()) {
                auto* w = qobject_cast<QWidget*>(o);
                if (!w || w == l || w->isHidden() || w->isWindow())
                    continue;
                const QRect g = w->geometry();
                if (g.left() >= l->x() + 8 && g.top() < l->geometry().bottom() && g.bottom() > l->y())
                    right = std::min(right, g.left() - 2);
            }
            room = right - l->x();
            l->resize(std::max(std::min(need, room), 10), l->height());
        }
    };
    for (const char* name : {"lblRpm_Unit", "lblSST_Range", "lblSCT_Range", "lblRpm_Range", "lbl_IGV2_note"})
        fitWidth(component<QLabel>(QString::fromLatin1(name)));

    // The guide-vane series with two vane entries: the "IGV1" and "IGV2"
    // tags stand before the entries; the caption (on two lines when
    // needed) and the range text keep to the room left of the tags.
    if (isFixedSpeedKJGroup(group) && !lbl_IGV1->isHidden()) {
        const int left = lbl_Rotation->x();
        const int room = lbl_IGV1->x() - left - 2;
        lbl_Rotation->setWordWrap(true);
        lbl_Rotation->setGeometry(left, EditRPM->y(), room, EditRPM2->geometry().bottom() - EditRPM->y());
        lblRpm_Range->setGeometry(left, EditRPM2->geometry().bottom() + 2, EditRPM->x() - left - 2, 16);
    }

    // The guide-vane entries of the variable-speed KJ series: each entry
    // with its caption on the left and its range below the caption.
    if (isVariableSpeedKJGroup(group)) {
        const int left = lbl_Rotation->x();
        const int captionWidth = EditRPM->x() - left - 4;
        auto place = [&](QWidget* w, int top) {
            if (w)
                w->setGeometry(left, top, captionWidth, 16);
        };
        place(lbl_IGV1, EditRPM2->y() - 6);
        place(lblIGV_Range, EditRPM2->y() + 10);
        place(lbl_Rotation, EditRPM->y() - 6);
        place(lblRpm_Range, EditRPM->y() + 10);
        lbl_IGV1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // The inverter note in full.
        if (group == 34) {
            int top = 278;
            for (const char* name : {"lbl_AVI_note", "lbl_AVI_note2", "lbl_AVI_note3"}) {
                QWidget* w = component(QString::fromLatin1(name));
                w->move(w->x(), top);
                w->show();
                top += 16;
            }
        }
    }
}

QStringList TfrmPerformance::viSelectionItems() const
{
    const AppState& app = appState();
    QStringList items;
    bool skipRecommended = true;
    if (app.Serial_Type == 5) {
        items = {"Auto", "1.6", "2.0", "2.4", "3.0", "3.5"};
    } else if (app.Serial_Type == 9) {
        items = {"Auto", "2.2", "2.6", "3.0", "3.5"};
    } else if (app.Serial_Type == 2) {
        items = {"Auto", "2.6", "3.0", "3.5", "4.4"};
    } else if (app.SerialNo == 3) {
        items = {"Auto", "2.2", "2.6", "3.0", "3.5"};
        skipRecommended = false;
    } else if (app.SerialNo == 8 || app.SerialNo == 9) {
        items = {"Auto", "2.2", "3.0"};
        skipRecommended = false;
    } else {
        items = {"Auto", "2.2", "2.6", "3.0", "3.5", "4.8"};
        if (propertyResults().RefTableNo == 3)
            items.removeFirst();
    }
    const QString recommended = resultLabelCaption(20);
    if (skipRecommended && !recommended.isEmpty())
        items.removeAll(recommended);
    return items;
}

void TfrmPerformance::FormActivate()
{
    ChainScope chain(m_chainDepth);
    const AppState& app = appState();
    const int group = app.Serial_Type;

    // Once after the form was opened for a series the layout and choices
    // are set up again; a later activation (after a window of this form)
    // keeps what the user chose, entered and rated.
    const bool openedForSeries = std::exchange(m_openedForSeries, false);

    // The translated caption (from the design caption, so the version is not
    // appended twice when the language file has no caption). Translating
    // again in the same language would only put back captions that the
    // layout has replaced.
    if (openedForSeries || m_translatedLanguage != app.Language) {
        m_translatedLanguage = app.Language;
        setWindowTitle(DesignCaption);
        TranslateActiveForm(app.Language, this);
        setWindowTitle(windowTitle() + QLatin1Char('(') + app.Version + QLatin1Char(')'));
    }

    // The two entry-mode lists get their translated texts. The chosen entry
    // stays: the entry beside it keeps its meaning.
    auto refill = [this](QComboBox* c, const char* first, const char* second) {
        const int index = c->currentIndex();
        const QSignalBlocker block(c);
        c->clear();
        c->addItem(component<QLabel>(QString::fromLatin1(first))->text());
        c->addItem(component<QLabel>(QString::fromLatin1(second))->text());
        c->setCurrentIndex(index < 0 ? 0 : index);
    };
    refill(ComboTLiquid, "lbl_ComboTLiquid1", "lbl_ComboTLiquid2");
    refill(ComboTGas, "lbl_ComboTGas1", "lbl_ComboTGas2");
    // The economizer kinds of the guide-vane series read in the language
    // too (their own caption carriers).
    refill(ComboEcoMode, "lbl_ComboEcoMode1", "lbl_ComboEcoMode2");
    refill(ComboEcoMode2, "lbl_ComboEcoMode1", "lbl_ComboEcoMode2");

    if (isKJGroup(group))
        bnViSelection->setEnabled(false);

    if (!app.ViCorrectionActive && openedForSeries) {
        rememberPositions();
        lbl_Liquidtemp->setText(component<QLabel>("lbl_Liquidtemp1")->text());
        const bool unitStep = inAny(group, {3, 4, 5, 33, 34, 35}) || (app.SerialNo >= 93 && app.SerialNo <= 97) ||
                              (app.SerialNo >= 105 && app.SerialNo <= 107);
        UpDownRPM->setIncrement(unitStep ? 1 : 10);
        applyLayoutRules(perflayout::formActivateLayoutRules(), true);
        // The guide-vane verdict again, so the chart title comes from the
        // translated caption.
        if (isFixedSpeedKJGroup(group))
            Judge_KJ();
        else if (isVariableSpeedKJGroup(group))
            Judge_KJ_VFD();
        if (app.Language == 2)
            applyRussianWidths();
        fitLayout();
    }

    if ((app.SerialNo >= 3 && app.SerialNo <= 7) || app.SerialNo == 16) {
        setControlVisible(QStringLiteral("lbl_selectvi"), true);
        ComboSelectionVi->show();
    }
    if (app.SerialNo == 15)
        setControlVisible(QStringLiteral("lblPm_Capa"), false);
}

// ---- Units and defaults -------------------------------------------------------------

QString TfrmPerformance::lowSubcoolingEntry(int unitSystem)
{
    // 0.1 deg F would be 0.056 K, and 0.18 deg F converts back to just
    // under 0.1 K: both are refused by the rating's own subcooling check.
    return unitSystem == 1 ? QStringLiteral("0.2") : QStringLiteral("0.1");
}

void TfrmPerformance::SetPerformanceUnitLabels(int unitSystem)
{
    const AppState& app = appState();
    const int group = app.Serial_Type;
    const int serial = app.SerialNo;
    TSafeTable& serials = DMAllData().tbSerials;
    const QString seriesTE = serials.FieldByName(QStringLiteral("TE")).AsString();
    const QString seriesTC = serials.FieldByName(QStringLiteral("TC")).AsString();
    const QString refNo = ratingState().CurRefNo;

    auto setUnits = [&](const QString& temp, const QString& capa, const QString& flow, const QString& eer,
                        const QString& pressure, const QString& oil) {
        for (QLabel* l : TempUnitLabels)
            if (l)
                l->setText(temp);
        for (QLabel* l : CapacityUnitLabels)
            if (l)
                l->setText(capa);
        for (QLabel* l : FlowUnitLabels)
            if (l)
                l->setText(flow);
        for (QLabel* l : EerUnitLabels)
            if (l)
                l->setText(eer);
        // The motor-injection flow (not among the flow labels of the unit
        // arrays) is shown in the same unit as the other flows.
        component<QLabel>("lbl_Flow_5")->setText(flow);
        component<QLabel>("lbl_Pressure")->setText(pressure);
        component<QLabel>("lbl_OilFlow")->setText(oil);
    };

    const DefaultEntries defaults = defaultEntries(unitSystem, group, serial, refNo, seriesTE, seriesTC);
    for (auto [entry, text] :
         {std::pair{EditTE, &defaults.te}, std::pair{EditTC, &defaults.tc}, std::pair{EditLiquidTemp, &defaults.liquid},
          std::pair{EditSuctionSH, &defaults.suctionSH}, std::pair{EditUsefulSH, &defaults.usefulSH},
          std::pair{EditUsefulSH2, &defaults.usefulSH2}, std::pair{EditDischTemp, &defaults.discharge}})
        if (*text)
            entry->setText(**text);
    if (unitSystem == 0) {
        setUnits(QStringLiteral("Deg. C"), QStringLiteral("kW"), QStringLiteral("kg/h"), QString(),
                 QStringLiteral("bar(a)"), QStringLiteral("m3/h"));
    } else {
        setUnits(QStringLiteral("Deg. F"), QStringLiteral("kBTU"), QStringLiteral("lb/h"), QStringLiteral("kBTU/kWh"),
                 QStringLiteral("psia"), QStringLiteral("GPM"));
    }
    component<QLabel>("lbl_Capa_6")->setText(QStringLiteral("kW"));
}

// ---- Layout rules -------------------------------------------------------------------

void TfrmPerformance::applyLayoutRules(const QList<perflayout::Rule>& rules, bool activation)
{
    perflayout::Context ctx;
    for (const perflayout::Rule& rule : rules) {
        // The series and the refrigerant record as they stand when the rule
        // comes (an earlier rule may have changed the refrigerant).
        ctx.serialType = appState().Serial_Type;
        ctx.serialNo = appState().SerialNo;
        ctx.curRefNo = ratingState().CurRefNo;
        ctx.form = this;
        if (!rule.when(ctx))
            continue;
        runStep([&] {
            for (const perflayout::Action& a : rule.actions)
                applyAction(a);
        });
    }
    Q_UNUSED(activation);
}

void TfrmPerformance::applyAction(const perflayout::Action& a)
{
    using perflayout::Op;
    auto each = [&](auto f) {
        for (const QString& name : a.names)
            if (QWidget* w = component(name))
                f(w);
    };
    auto carrierText = [&](const QString& carrier) {
        auto* l = component<QLabel>(carrier);
        return l ? l->text() : QString();
    };
    // Moves a row to the remembered places of another (position by position).
    auto moveRow = [&](bool moveLeft, bool moveTop) {
        const int n = std::min(a.names.size(), a.other.size());
        for (int i = 0; i < n; ++i) {
            QWidget* w = component(a.names[i]);
            if (!w || !m_remembered.contains(a.other[i]))
                continue;
            const QRect r = m_remembered.value(a.other[i]);
            w->move(moveLeft ? r.left() : w->x(), moveTop ? r.top() : w->y());
            w->raise();
        }
        // Alternative captions of a row go with its first caption.
        for (int i = n; i < a.names.size(); ++i) {
            QWidget* w = component(a.names[i]);
            if (!w || a.other.isEmpty() || !m_remembered.contains(a.other[0]))
                continue;
            const QRect r = m_remembered.value(a.other[0]);
            w->move(moveLeft ? r.left() : w->x(), moveTop ? r.top() : w->y());
            w->raise();
        }
    };

    switch (a.op) {
    case Op::Show: each([](QWidget* w) { w->setVisible(true); }); break;
    case Op::Hide: each([](QWidget* w) { w->setVisible(false); }); break;
    case Op::Enable: each([](QWidget* w) { w->setEnabled(true); }); break;
    case Op::Disable: each([](QWidget* w) { w->setEnabled(false); }); break;
    case Op::ReadOnly:
        each([this](QWidget* w) {
            if (auto* e = qobject_cast<QLineEdit*>(w))
                setReadOnlyLook(e, true);
        });
        break;
    case Op::Editable:
        each([this](QWidget* w) {
            if (auto* e = qobject_cast<QLineEdit*>(w))
                setReadOnlyLook(e, false);
        });
        break;
    case Op::Caption:
    case Op::CaptionOf: {
        const QString t = a.op == Op::Caption ? a.text : carrierText(a.text);
        each([&t](QWidget* w) {
            if (auto* l = qobject_cast<QLabel*>(w))
                l->setText(t);
            else if (auto* c = qobject_cast<QCheckBox*>(w))
                c->setText(t);
        });
        break;
    }
    case Op::Text:
        each([&](QWidget* w) {
            if (auto* e = qobject_cast<QLineEdit*>(w))
                e->setText(a.text);
        });
        break;
    case Op::Items:
    case Op::AddItems:
    case Op::ClearItems:
        each([&](QWidget* w) {
            auto* c = qobject_cast<QComboBox*>(w);
            if (!c)
                return;
            const QSignalBlocker block(c);
            if (a.op != Op::AddItems)
                c->clear();
            for (const QString& carrier : a.other)
                c->addItem(carrierText(carrier));
        });
        break;
    case Op::ItemIndex:
        each([&](QWidget* w) {
            if (auto* c = qobject_cast<QComboBox*>(w))
                setComboIndex(c, a.value);
        });
        break;
    case Op::Check:
        each([&](QWidget* w) {
            if (auto* c = qobject_cast<QCheckBox*>(w))
                c->setChecked(a.value != 0);
        });
        break;
    case Op::Left: each([&](QWidget* w) { w->move(a.value, w->y()); }); break;
    case Op::Top: each([&](QWidget* w) { w->move(w->x(), a.value); }); break;
    case Op::Width: each([&](QWidget* w) { w->resize(a.value, w->height()); }); break;
    case Op::Height: each([&](QWidget* w) { w->resize(w->width(), a.value); }); break;
    case Op::AlignLeft:
        each([](QWidget* w) {
            if (auto* l = qobject_cast<QLabel*>(w))
                l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        });
        break;
    case Op::PlaceOf: moveRow(true, true); break;
    case Op::TopOf: moveRow(false, true); break;
    case Op::LeftOf: moveRow(true, false); break;
    case Op::DesignPlace:
        each([this](QWidget* w) {
            const QRect r = m_design.value(w->objectName(), w->geometry());
            w->move(r.topLeft());
        });
        break;
    case Op::RememberedTop:
        each([this](QWidget* w) {
            if (m_remembered.contains(w->objectName()))
                w->move(w->x(), m_remembered.value(w->objectName()).top());
        });
        break;
    case Op::RememberedLeft:
        each([this](QWidget* w) {
            if (m_remembered.contains(w->objectName()))
                w->move(m_remembered.value(w->objectName()).left(), w->y());
        });
        break;
    case Op::UpDownMin:
    case Op::UpDownMax:
    case Op::UpDownPosition:
    case Op::UpDownIncrement:
        each([&](QWidget* w) {
            auto* u = qobject_cast<TUpDown*>(w);
            if (!u)
                return;
            if (a.op == Op::UpDownMin)
                u->setMin(a.value);
            else if (a.op == Op::UpDownMax)
                u->setMax(a.value);
            else if (a.op == Op::UpDownPosition)
                u->setPosition(a.value);
            else
                u->setIncrement(a.value);
        });
        break;
    case Op::Call:
        if (a.call)
            a.call(*this);
        break;
    }
}

// ---- Shared steps --------------------------------------------------------------------

void TfrmPerformance::setComboIndex(QComboBox* combo, int index)
{
    // An index beyond the list leaves the choice as it is.
    if (index >= combo->count())
        return;
    const QSignalBlocker block(combo);
    combo->setCurrentIndex(index);
}

void TfrmPerformance::setReadOnlyLook(QLineEdit* edit, bool readOnly)
{
    edit->setReadOnly(readOnly);
    QPalette p = edit->palette();
    p.setColor(QPalette::Base, readOnly ? palette().color(QPalette::Button) : palette().color(QPalette::Base));
    edit->setPalette(p);
}

void TfrmPerformance::disableResultButtons()
{
    bnPrint->setEnabled(false);
    bnExport->setEnabled(false);
    bnViSelection->setEnabled(false);
}

void TfrmPerformance::withdraw()
{
    disableResultButtons();
    ::ClearPerformanceResults();
}

// ---- The rating run -------------------------------------------------------------------

void TfrmPerformance::bnCalculateClick(QObject* sender)
{
    // The chart shows the drawing of the click once, at its end.
    const ChartBatch chartOnce(*this);
    RatingState& s = ratingState();
    const AppState& app = appState();
    // A typed supply the rating cannot read (no voltage, or no frequency
    // where one is needed) is refused once and set back; the rating runs on
    // the supply set back in its place.
    refuseUnratableSupply();
    sayRefusedSupply();
    // After the Vi change the next rating first runs once on its own.
    if (s.ViSelectionUsed == 1) {
        s.ViSelectionUsed = 0;
        bnCalculateClick(nullptr);
    }
    edtVi_Ini->clear();

    if (!m_modelProblem.isEmpty()) {
        m_lastCalculate = CalculateResult{};
        m_lastCalculate.message = m_modelProblem;
        m_lastCalculate.tableError = m_modelProblemIsTableError;
        if (s.SilentMode != 1)
            showMessage(m_modelProblem, MsgKind::Error);
        return;
    }
    const CalculateResult result = Calculate();
    m_lastCalculate = result;
    // A refused speed now stands at its limit: the KJ envelope is judged
    // again at it (the other series' charts follow the entry by themselves).
    if (result.speedRefused && !s.TableMode)
        EditRPMExit(nullptr);
    if (!result.completed) {
        // A rating the tables stopped leaves no figures, not even those of
        // the rating before it.
        if (result.tableError && !s.TableMode)
            withdraw();
        return;
    }

    // The chosen Vi in place of the recommended one (only for a point that
    // passed its checks: Edit_20 then holds this point's recommended Vi).
    if (result.viStepDue && result.formatted && !s.TableMode) {
        const QString chosen = ComboSelectionVi->currentText();
        const bool viSeries = (app.SerialNo >= 3 && app.SerialNo <= 7) || app.SerialNo == 16;
        if (viSeries && !chosen.isEmpty() && chosen != QLatin1String("Auto") &&
            StrToFloat(chosen) != StrToFloat(resultLabelCaption(20)))
            VI_change_calc();
    }
    runButtonTail(sender);
}

void TfrmPerformance::runButtonTail(QObject* sender)
{
    const AppState& app = appState();
    const RatingState& s = ratingState();
    const int group = app.Serial_Type;
    const int serial = app.SerialNo;

    bnPrint->setEnabled(true);
    bnExport->setEnabled(true);
    if (isKJGroup(group)) {
        bnTable->setEnabled(false);
        bnViSelection->setEnabled(false);
    } else {
        bnTable->setEnabled(true);
        const bool fullLoad = !EditPartLoad->isHidden() && s.PartLoad == 1.0;
        if ((group == 4 || group == 5 || fullLoad) && group != 10 && serial != 3) {
            bnViSelection->setEnabled(true);
        } else {
            bnViSelection->setEnabled(false);
            if (serial >= 105 && serial <= 107)
                bnTable->setEnabled(false);
        }
    }
    if (serial >= 93 && serial <= 97) {
        bnViSelection->setEnabled(false);
        bnTable->setEnabled(false);
    }
    if (!isKJGroup(group) && s.OnRangeBorder == 1 && s.TableRunActive == 0 && sender)
        showMessageIf(textBySuffix(QStringLiteral("Working condition is approaching to limits, please contact Corvane "
                                                  "for more information."),
                                   QStringLiteral("運轉條件接近極限，請諮詢Corvane")),
                      MsgKind::Information);
    if (inAny(serial, {2, 8, 14, 15}) || s.CurRefNo == QLatin1String("100"))
        bnViSelection->setEnabled(false);
    if (serial == 3)
        bnViSelection->setEnabled(true);
    if ((serial >= 3 && serial <= 7) || serial == 16 || group == 12 || group == 13)
        bnViSelection->setEnabled(false);
    if (serial == 121 || serial == 122 || group == 13 || group == 15)
        bnTable->setEnabled(false);
    if (group == 9)
        bnTable->setEnabled(true);
}

bool TfrmPerformance::KJcheckMotor(int modelNo, int hz, int volt, double current)
{
    try {
        TQuery& q = DMAllData().Query1;
        q.Close();
        q.SQL().clear();
        q.SQL() << QStringLiteral("select Current1 from KJ_motor where ModelNo=? and Hz=? and Volt=?");
        q.SetParams({modelNo, hz, volt});
        q.Open();
        return current >= q.Fields(0).AsFloat();
    } catch (const DatabaseError& e) {
        showMessage(QStringLiteral("The motor currents cannot be read from the tables: ") + e.message(),
                    MsgKind::Error);
        return true;
    }
}

// ---- Keeping the user's entries ----------------------------------------------------------

void TfrmPerformance::restoreEntries(const RatingFormEntries& k, bool reapplyChoices)
{
    ChainScope chain(m_chainDepth);
    AppState& app = appState();
    RatingState& s = ratingState();
    // The series variant of the KJ family stays as it was chosen.
    if (app.SerialNo != k.serialNo)
        return;
    // The choices and entries come back quietly; the judgement and the
    // rating again after them are heard as ever.
    std::optional<SilentScope> quiet(std::in_place);
    if (reapplyChoices) {
        setComboIndex(ComboRefrigerant, k.index(RatingList::Refrigerant));
        ComboRefrigerantChange(nullptr);
        setComboIndex(ComboCompType, k.index(RatingList::CompType));
        ComboCompTypeChange(nullptr);
        setComboIndex(ComboPower, k.index(RatingList::Power));
        if (ComboPower->isEditable())
            ComboPower->setEditText(k.powerText);
        ComboPowerChange(nullptr);
    }
    if (chkIsEconomiser->isChecked() != k.economiser)
        chkIsEconomiser->setChecked(k.economiser);
    if (chkIsVFD->isChecked() != k.vfd) {
        const QSignalBlocker block(chkIsVFD);
        chkIsVFD->setChecked(k.vfd);
    }
    for (RatingList l : {RatingList::TLiquid, RatingList::TGas, RatingList::EcoKind, RatingList::EcoMode,
                         RatingList::EcoMode2, RatingList::Application, RatingList::SelectionVi})
        setComboIndex(list(l), k.index(l));
    s.SubcoolingMode = k.subcoolingMode;
    s.SuperheatMode = k.superheatMode;
    for (const auto& [e, text] : k.edits)
        if (edit(e)->text() != text)
            edit(e)->setText(text);
    s.TableMode = false;
    quiet.reset();
    if (isFixedSpeedKJGroup(k.serialType))
        Judge_KJ();
    else if (isVariableSpeedKJGroup(k.serialType))
        Judge_KJ_VFD();
    else
        PlotApplication(this);
    if (k.rated && bnCalculate->isEnabled())
        bnCalculateClick(nullptr);
}

// ---- Buttons -------------------------------------------------------------------------------

void TfrmPerformance::bnCloseClick()
{
    appState().CloseAllRequested = true;
    close();
    DMAllData().tbModel.SetFiltered(false);
}

void TfrmPerformance::bnBackClick()
{
    appState().CloseAllRequested = false;
    close();
    DMAllData().tbModel.SetFiltered(false);
}

void TfrmPerformance::bnTableClick()
{
    // The table window drives this form: no checks, formatting or message
    // boxes until this form is shown again (its FormShow clears both).
    RatingState& s = ratingState();
    m_keptForTable.emplace(*this);
    s.TableMode = true;
    m_tableSilence.emplace();
    auto* table = new TfrmTable();
    table->setWindowModality(Qt::ApplicationModal);
    hide();
    table->show();
    table->raise();
    table->activateWindow();
}

void TfrmPerformance::bnTDataClick()
{
    // The current refrigerant and model applied again first (quietly: it is
    // no new choice of the user's); the entries and results stay.
    const RatingFormEntries kept(*this);
    {
        const SilentScope silent;
        setComboIndex(ComboRefrigerant, ComboRefrigerant->currentIndex());
        setComboIndex(ComboCompType, ComboCompType->currentIndex());
        ComboRefrigerantChange(nullptr);
        ComboCompTypeChange(nullptr);
    }
    restoreEntries(kept, false);
    showChildModal(new TfrmTDataNote(this));
    openUrl(QUrl(technicalDataUrl(ComboCompType->currentText())));
}

void TfrmPerformance::OutlineClick()
{
    openUrl(QUrl(outlineUrl(ComboCompType->currentText())));
}

void TfrmPerformance::bnPerformanceNoteClick()
{
    showChildModal(new TfrmPerformanceNote(this));
}

void TfrmPerformance::bnPrintClick()
{
    PrintPerformanceReport(*this);
}

void TfrmPerformance::bnExportClick()
{
    ExportPerformance(*this);
}

// ---- Leaving an edit --------------------------------------------------------------------

bool TfrmPerformance::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::FocusOut) {
        auto* edit = qobject_cast<QLineEdit*>(watched);
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
        // Focus taken by a message box, a menu or another window is no exit,
        // nor is focus that a refusal puts back into its entry.
        const bool exit =
            reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && !m_refusals->focusingBack();
        if (exit && !refuseLeaving(static_cast<QWidget*>(watched)) && edit && !checkedEntry(edit)) {
            QTimer::singleShot(0, this, [this, guard = QPointer<QLineEdit>(edit)] {
                if (guard)
                    editExited(guard);
            });
        }
    }
    return QDialog::eventFilter(watched, e);
}

void TfrmPerformance::editExited(QLineEdit* edit)
{
    if (edit == EditTE)
        EditTEExit(edit);
    else if (edit == EditTC)
        EditTCExit(edit);
    else if (edit == EditRPM)
        EditRPMExit(edit);
    else if (edit == EditTE3 && isFixedSpeedKJGroup(appState().Serial_Type))
        Judge_KJ();
}

bool TfrmPerformance::refuseLeaving(QWidget* left)
{
    // A refused supply is set back at once, before the widget taking the
    // focus acts (a rating reads the supply set back); it is said once the
    // focus change has finished, or by the next handler that runs before
    // that.
    if (left == ComboPower && refuseUnratableSupply()) {
        holdInput();
        return true;
    }
    auto* edit = qobject_cast<QLineEdit*>(left);
    QLineEdit* checked = edit ? checkedEntry(edit) : nullptr;
    if (const auto refusal = checked ? entryRefusal(checked) : std::nullopt) {
        m_entryRefusal = EntryRefusal{checked, *refusal};
        holdInput();
        return true;
    }
    return false;
}

void TfrmPerformance::holdInput()
{
    m_refusals->sayLater([this] { runStep([this] { sayLeavingRefusals(); }); });
}

void TfrmPerformance::sayLeavingRefusals()
{
    sayRefusedSupply();
    if (const auto refusal = std::exchange(m_entryRefusal, std::nullopt)) {
        showMessage(refusal->text, MsgKind::Warning);
        // The hold ends once the focus is back in the entry.
        if (refusal->edit)
            m_refusals->focusBack(refusal->edit);
    }
}

// ---- RatingFormPort ----------------------------------------------------------------------

QString TfrmPerformance::EditTEText() const
{
    return EditTE->text();
}
QString TfrmPerformance::EditTCText() const
{
    return EditTC->text();
}
QString TfrmPerformance::EditSuctionSHText() const
{
    return EditSuctionSH->text();
}
QString TfrmPerformance::EditUsefulSHText() const
{
    return EditUsefulSH->text();
}
QString TfrmPerformance::EditLiquidTempText() const
{
    return EditLiquidTemp->text();
}
QString TfrmPerformance::EditDischTempText() const
{
    return EditDischTemp->text();
}
QString TfrmPerformance::EditRPMText() const
{
    return EditRPM->text();
}
void TfrmPerformance::setEditRPMText(const QString& text)
{
    EditRPM->setText(text);
}
QString TfrmPerformance::EditRPM2Text() const
{
    return EditRPM2->text();
}
void TfrmPerformance::setEditRPM2Text(const QString& text)
{
    EditRPM2->setText(text);
}
QString TfrmPerformance::EditPartLoadText() const
{
    return EditPartLoad->text();
}
void TfrmPerformance::setEditPartLoadText(const QString& text)
{
    EditPartLoad->setText(text);
}
QString TfrmPerformance::EditUsefulSH2Text() const
{
    return EditUsefulSH2->text();
}
QString TfrmPerformance::EditSuctionSH2_KJMText() const
{
    return EditSuctionSH2_KJM->text();
}
void TfrmPerformance::setEditSuctionSH2_KJMText(const QString& text)
{
    EditSuctionSH2_KJM->setText(text);
}
QString TfrmPerformance::ComboPowerText() const
{
    return ComboPower->currentText();
}
QString TfrmPerformance::ComboRefrigerantText() const
{
    return ComboRefrigerant->currentText();
}
QString TfrmPerformance::ComboCompTypeText() const
{
    return ComboCompType->currentText();
}
int TfrmPerformance::ComboTGasItemIndex() const
{
    return ComboTGas->currentIndex();
}
int TfrmPerformance::ComboTLiquidItemIndex() const
{
    return ComboTLiquid->currentIndex();
}
int TfrmPerformance::ComboEcoKindItemIndex() const
{
    return ComboEcoKind->currentIndex();
}
int TfrmPerformance::ComboEcoModeItemIndex() const
{
    return ComboEcoMode->currentIndex();
}
bool TfrmPerformance::chkIsEconomiserChecked() const
{
    return chkIsEconomiser->isChecked();
}
int TfrmPerformance::UpDownPartLoadMin() const
{
    return UpDownPartLoad->Min();
}
int TfrmPerformance::UpDownRPMMax() const
{
    return UpDownRPM->Max();
}
int TfrmPerformance::UpDownRPMPosition() const
{
    return UpDownRPM->Position();
}
void TfrmPerformance::setUpDownRPMPosition(int position)
{
    UpDownRPM->setPosition(position);
}
int TfrmPerformance::UpDownRPM2Min() const
{
    return UpDownRPM2->Min();
}
int TfrmPerformance::UpDownRPM2Max() const
{
    return UpDownRPM2->Max();
}

QString TfrmPerformance::lbl_Cal_OperateCaption(int i) const
{
    auto* l = component<QLabel>(QStringLiteral("lbl_Cal_Operate") + IntToStr(i));
    return l ? l->text() : QString();
}

bool TfrmPerformance::hasResultLabel(int i) const
{
    return i >= 1 && i <= 26 && ResultLabels[static_cast<size_t>(i)] != nullptr;
}

QLabel* TfrmPerformance::resultLabel(int i) const
{
    return i == 27 ? Edit_27 : hasResultLabel(i) ? ResultLabels[static_cast<size_t>(i)] : nullptr;
}

QString TfrmPerformance::resultText(int i) const
{
    if (m_resultsHeld)
        return m_heldResults[static_cast<size_t>(i)];
    const QLabel* l = resultLabel(i);
    return l ? l->text() : QString();
}

void TfrmPerformance::setResultText(int i, const QString& text)
{
    QLabel* l = resultLabel(i);
    if (!l)
        return;
    if (m_chartBatch == 0) {
        // (Shown with the next paint of the form, all labels at once.)
        l->setText(text);
        return;
    }
    // In a batch the labels take their last texts when it ends: a label
    // cleared and given its text again is not drawn again.
    if (!m_resultsHeld) {
        for (int k = 1; k <= 27; ++k)
            m_heldResults[static_cast<size_t>(k)] = resultText(k);
        m_resultsHeld = true;
    }
    m_heldResults[static_cast<size_t>(i)] = text;
}

void TfrmPerformance::showHeldResults()
{
    if (!std::exchange(m_resultsHeld, false))
        return;
    for (int k = 1; k <= 27; ++k)
        if (QLabel* l = resultLabel(k))
            l->setText(m_heldResults[static_cast<size_t>(k)]);
}

QString TfrmPerformance::resultLabelCaption(int i) const
{
    return hasResultLabel(i) ? resultText(i) : QString();
}

void TfrmPerformance::setResultLabelCaption(int i, const QString& text)
{
    if (hasResultLabel(i))
        setResultText(i, text);
}

QString TfrmPerformance::Edit_27Caption() const
{
    return resultText(27);
}
void TfrmPerformance::setEdit_27Caption(const QString& text)
{
    setResultText(27, text);
}

void TfrmPerformance::setGrdPowerRowCount(int rows)
{
    grdPower->setRowCount(rows);
}
void TfrmPerformance::setGrdCapacRowCount(int rows)
{
    grdCapac->setRowCount(rows);
}
void TfrmPerformance::setGrdShowRowCount(int rows)
{
    grdShow->setRowCount(rows);
}

namespace {
void setCell(QTableWidget* g, int col, int row, const QString& text)
{
    if (row < 0 || col < 0)
        return;
    if (row >= g->rowCount())
        g->setRowCount(row + 1);
    if (col >= g->columnCount())
        g->setColumnCount(col + 1);
    g->setItem(row, col, new QTableWidgetItem(text));
}
}  // namespace

void TfrmPerformance::setGrdPowerCell(int col, int row, const QString& text)
{
    setCell(grdPower, col, row, text);
}
void TfrmPerformance::setGrdCapacCell(int col, int row, const QString& text)
{
    setCell(grdCapac, col, row, text);
}
void TfrmPerformance::setEdit1Text(const QString& text)
{
    Edit1->setText(text);
}

bool TfrmPerformance::isControlVisible(const QString& name) const
{
    QWidget* w = component(name);
    return w && !w->isHidden();
}

void TfrmPerformance::setControlVisible(const QString& name, bool visible)
{
    if (QWidget* w = component(name))
        w->setVisible(visible);
}

void TfrmPerformance::setControlEnabled(const QString& name, bool enabled)
{
    if (QWidget* w = component(name))
        w->setEnabled(enabled);
}

void TfrmPerformance::ClearPerformanceResults()
{
    // (A label already empty is left alone: clearing it lays it out again.)
    for (int i = 1; i <= 27; ++i)
        if (!resultText(i).isEmpty())
            setResultText(i, QString());
    // The motor-current notes judge the figures shown: they go with them.
    setControlVisible(QStringLiteral("lbl_TE_M1"), false);
    setControlVisible(QStringLiteral("lbl_TE_M2"), false);
}
