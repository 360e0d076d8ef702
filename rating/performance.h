#pragma once
// The rating form TfrmPerformance (instance frmPerformance()): the user picks
// a refrigerant, a model and a power supply of the current series, enters the
// operating point and presses "Calculate"; the engine (engine/run/calculate.h)
// rates the point and writes the result labels Edit_1 .. Edit_27.
//
// Every component carries its name as objectName (translation keys, tests).
// The per-series layout is a table of rules (rating/performancelayout.h)
// applied by FormShow and FormActivate.
//
// Handlers follow the form's events:
//   - combo boxes run their OnChange handler when the user picks an entry
//     (`activated`); setting an index from code fires nothing;
//   - edits run theirs whenever the text changes, also from code;
//   - check boxes run their click handler whenever the tick changes, also
//     from code;
//   - leaving an edit (focus moved to another control) runs its exit check;
//     the click or key that left an entry the check refuses does nothing
//     but that (the refusal is said, the focus goes back).
// A handler's `sender` is the control that fired it, or nullptr when another
// routine runs it ("no sender").
//
// The form is the engine's rating form while it exists (RatingFormPort,
// registered with setRatingForm). The start menu creates it (registered in
// app/main.cpp) and shows it modally; it frees itself when closed.
#include "engine/base/ratingformport.h"
#include "engine/base/ratingstate.h"
#include "engine/run/calculate.h"
#include "rating/performancecontrols.h"
#include "rating/ratingentries.h"

#include <QColor>
#include <QDialog>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CaptionPanel;
class DatabaseError;
class EntryRefusals;
class PictureBox;
class QChart;
class QChartView;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QLineSeries;
class QPlainTextEdit;
class QPushButton;
class QScatterSeries;
class QTableWidget;
class TSafeTable;
class TUpDown;

namespace perflayout {
struct Rule;
struct Action;
}  // namespace perflayout

// State of the rating form's unit that the engine does not hold (the rest is
// in ratingState() and appState()).
struct PerformanceFormState {
    // ModelName of the chosen model (set by the model change).
    QString CurModelName;
    // Envelope table of the data module chosen for the current series, speed
    // or load, refrigerant and model; nullptr before the first choice.
    TSafeTable* ActiveRangeTable = nullptr;
    // Recommended Vi of the last rating (the Vi change starts from it).
    double RecommendedVi = 0;
    // Texts of the last print or export (index 0 unused): the 11 input
    // values, their units, and the unit of each of the 26 result labels.
    std::array<QString, 12> InputValueTexts;
    std::array<QString, 12> InputUnitTexts;
    std::array<QString, 27> ResultUnitTexts;
};
PerformanceFormState& performanceState();
void resetPerformanceState();

class TfrmPerformance : public QDialog, public RatingFormPort {
    Q_OBJECT
public:
    explicit TfrmPerformance(QWidget* parent = nullptr);
    ~TfrmPerformance() override;

    // ---- Lifecycle -----------------------------------------------------------
    void FormCreate();
    void FormShow();
    void FormActivate();
    // Unit captions and default entries for the unit system (from FormShow).
    void SetPerformanceUnitLabels(int unitSystem);
    // The smallest default liquid subcooling entry (0.1 K) in the entry's
    // unit: "0.1" in SI; in Imperial the least tenth of a degree F that
    // the subcooling check (at least 0.1 K) accepts, "0.2".
    static QString lowSubcoolingEntry(int unitSystem);
    // The default entries SetPerformanceUnitLabels writes for the unit system
    // (0 SI, else Imperial), the series and the refrigerant record, from
    // one table in SI (rating/performance_defaults.cpp); nullopt leaves the
    // entry as it is. `seriesTE`, `seriesTC`: the series record's texts.
    struct DefaultEntries {
        std::optional<QString> te, tc, liquid, suctionSH, usefulSH, usefulSH2, discharge;
    };
    static DefaultEntries defaultEntries(int unitSystem, int group, int serial, const QString& refNo,
                                         const QString& seriesTE, const QString& seriesTC);
    // Shows a window of this form modally. When it closes the form comes
    // back as the user left it: choices, entries and results stay (the
    // re-initialisation of the activation runs only when the form is opened
    // for a series).
    void showChildModal(QWidget* window);

    // ---- Choices ---------------------------------------------------------------
    void ComboRefrigerantChange(QObject* sender);
    void ComboCompTypeChange(QObject* sender);
    void ComboPowerChange(QObject* sender);
    // The envelope table, range box and range texts for the current series
    // at the entered speed or load.
    void UpdatePerformanceRanges();
    // The envelope chart (rating/performance_chart.cpp): chooses the
    // envelope table, draws it (Series1) and the entered point (Series2),
    // then runs the judgement of the KJ family through EditTEExit.
    void PlotApplication(QObject* sender);
    // Envelope judgement of the KJ family: the maximum pressure ratio, the
    // envelope it gives on a TE grid drawn in place of the polygon, and the
    // verdict on the point (chart title, its colour, Calculate enabled or
    // not; OnRangeBorder for a point on a line).
    void Judge_KJ();
    void Judge_KJ_VFD();
    // The envelope chart is drawn into a pair of series kept off the chart
    // (Series1, Series2) and into the axes' ranges as their fits leave
    // them; the chart takes over only what changed. While a batch is open
    // (a Calculate click, the table window rating a grid through this form)
    // it takes it over once, when the batch ends, so the chart is laid out
    // again at most once per batch; the result labels likewise take their
    // last texts then (the form's accessors read those texts meanwhile).
    // Nested batches end with the outermost.
    void beginChartBatch();
    void endChartBatch();
    class ChartBatch {
    public:
        explicit ChartBatch(TfrmPerformance& form) : m_form(form) { m_form.beginChartBatch(); }
        ~ChartBatch() { m_form.endChartBatch(); }
        ChartBatch(const ChartBatch&) = delete;
        ChartBatch& operator=(const ChartBatch&) = delete;

    private:
        TfrmPerformance& m_form;
    };
    // After a table run: when ratings ran the model change for their
    // points only, it runs once in full, so that the chart and the texts
    // show the last point as a rating of it would.
    void finishPointRun();
    // The KJ series variants: heat-pump box and series-variant combo switch
    // the series and rebuild the form.
    void chkIsHeatPumpClick(QObject* sender);
    void ComboKJ_optionChange(QObject* sender);

    // ---- Entries -----------------------------------------------------------------
    void EditLiquidTempChange(QObject* sender);
    void EditDischTempChange(QObject* sender);
    void EditUsefulSHChange(QObject* sender);
    void EditSuctionSHChange(QObject* sender);
    void EditSuctionSH2_KJMChange(QObject* sender);
    void ComboEcoKindChange(QObject* sender);
    void EditPartLoadChange(QObject* sender);
    void EditTEChange(QObject* sender);
    void EditTCChange(QObject* sender);
    void EditTEExit(QObject* sender);
    void EditTCExit(QObject* sender);
    void EditRPMExit(QObject* sender);
    void UpDownRPMClick(QObject* sender);
    void UpDownRPM2Click(QObject* sender);
    void EditRPMChange(QObject* sender);
    void UpdateLoadPercent();
    void ComboTGasChange(QObject* sender);
    void ComboTLiquidChange(QObject* sender);
    void ComboEcoModeChange(QObject* sender);
    void chkIsEconomiserClick(QObject* sender);
    // Minimum checks on leaving a field; false (message shown, focus put
    // back) when the entry is refused.
    bool EditLiquidTempExit(QObject* sender);
    bool EditSuctionSHExit(QObject* sender);
    bool EditUsefulSHExit(QObject* sender);
    bool EditUsefulSH2Exit(QObject* sender);
    bool EditSuctionSH2_KJMExit(QObject* sender);
    // X rounded half away from zero to `digits` decimals.
    static double RoundF(int digits, double x);

    // ---- Rating and buttons ------------------------------------------------------
    void bnCalculateClick(QObject* sender);
    // How the last rating of bnCalculateClick ended (the batch runs stop on
    // a table error it met).
    const CalculateResult& lastCalculate() const { return m_lastCalculate; }
    void clearLastCalculate() { m_lastCalculate = CalculateResult{}; }
    // Why the chosen model cannot be rated; "" when it can.
    const QString& modelProblem() const { return m_modelProblem; }
    void bnCloseClick();
    void bnBackClick();
    void bnTableClick();
    void bnTDataClick();
    void OutlineClick();
    void bnPerformanceNoteClick();
    void bnPrintClick();
    void bnExportClick();
    // The unit texts of the input rows and of the result labels as the form
    // shows them now (InputUnitTexts, ResultUnitTexts; rating/performancereport.cpp).
    void CollectPerformanceCaptions();
    void bnViSelectionClick();
    // Recomputes the point just rated for the Vi chosen in ComboSelectionVi
    // (rating/performance_vichange.cpp).
    void VI_change_calc();
    // Shows the form again after a window that took its place (the Vi
    // change): show and activation run with ViCorrectionActive set, so the
    // layout, the entries and the results stay as they are.
    void showKeepingState();
    // Developer batch tools: the coefficient batch window
    // (rating/performance_batch.cpp).
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();

    // ---- RatingFormPort ------------------------------------------------------------
    QString EditTEText() const override;
    QString EditTCText() const override;
    QString EditSuctionSHText() const override;
    QString EditUsefulSHText() const override;
    QString EditLiquidTempText() const override;
    QString EditDischTempText() const override;
    QString EditRPMText() const override;
    void setEditRPMText(const QString& text) override;
    QString EditRPM2Text() const override;
    void setEditRPM2Text(const QString& text) override;
    QString EditPartLoadText() const override;
    void setEditPartLoadText(const QString& text) override;
    QString EditUsefulSH2Text() const override;
    QString EditSuctionSH2_KJMText() const override;
    void setEditSuctionSH2_KJMText(const QString& text) override;
    QString ComboPowerText() const override;
    QString ComboRefrigerantText() const override;
    QString ComboCompTypeText() const override;
    int ComboTGasItemIndex() const override;
    int ComboTLiquidItemIndex() const override;
    int ComboEcoKindItemIndex() const override;
    int ComboEcoModeItemIndex() const override;
    bool chkIsEconomiserChecked() const override;
    int UpDownPartLoadMin() const override;
    int UpDownRPMMin() const override;
    int UpDownRPMMax() const override;
    int UpDownRPMPosition() const override;
    void setUpDownRPMPosition(int position) override;
    int UpDownRPM2Min() const override;
    int UpDownRPM2Max() const override;
    QString lbl_Cal_OperateCaption(int i) const override;
    bool hasResultLabel(int i) const override;
    QString resultLabelCaption(int i) const override;
    void setResultLabelCaption(int i, const QString& text) override;
    QString Edit_27Caption() const override;
    void setEdit_27Caption(const QString& text) override;
    void setGrdPowerRowCount(int rows) override;
    void setGrdPowerCell(int col, int row, const QString& text) override;
    void setGrdCapacRowCount(int rows) override;
    void setGrdCapacCell(int col, int row, const QString& text) override;
    void setGrdShowRowCount(int rows) override;
    void setEdit1Text(const QString& text) override;
    bool isControlVisible(const QString& name) const override;
    void setControlVisible(const QString& name, bool visible) override;
    void setControlEnabled(const QString& name, bool enabled) override;
    // Run by the rating itself. In table mode (the table window drives the
    // form point by point) only what the next rating reads is brought up to
    // date: the model's figures, the range box and envelope table, the speed
    // and part-load limits and the guide-vane envelope judgement. The chart,
    // the range and speed texts and the supply list wait for
    // finishPointRun(). A table error of the model's rows is thrown to the
    // rating, which stops and says it (the form keeps it as the model's
    // problem and shows no figures).
    void ComboCompTypeChange() override;
    void ComboRefrigerantChange() override { ComboRefrigerantChange(nullptr); }
    // Empties the 26 result labels and Edit_27 and hides the motor-current
    // notes (labels only; the engine's ClearPerformanceResults also empties
    // ResultTexts and calls this).
    void ClearPerformanceResults() override;
    bool KJcheckMotor(int modelNo, int hz, int volt, double current) override;

    // ---- Driven by other windows (rating/performance_controls.cpp) ---------------------
    // What the table window, the batch tools and the Vi change do with the
    // form: set an entry, choose from a list, tick, read a caption or a
    // result (resultLabelCaption), calculate (bnCalculateClick).
    // An entry's text; setting it runs the entry's change handler, as typing
    // does.
    QString entryText(RatingEdit e) const;
    void setEntryText(RatingEdit e, const QString& text);
    // setEntryText only where the entry's text differs (the same text would
    // change nothing but run the edit's text layout); true when written.
    bool changeEntryText(RatingEdit e, const QString& text);
    // A list's items and choice. Choosing from code fires nothing: the caller
    // runs the change handler it needs. true when the choice changed.
    int listCount(RatingList l) const;
    QString listItem(RatingList l, int i) const;
    int listIndex(RatingList l) const;
    QString listText(RatingList l) const;
    bool setListIndex(RatingList l, int index);
    // The text of the (editable) supply list; fires nothing.
    void setPowerText(const QString& text);
    // The supply `text` chosen as chooseSupply chooses it (the listed entry
    // of that text; else, with `keepTyped`, the text typed into the entry,
    // or the first entry); fires nothing. True when the supply shown
    // changed.
    bool choosePowerText(const QString& text, bool keepTyped);
    // Why a supply text cannot be rated on this series: the warning naming
    // it when it gives no voltage a supply can have, no frequency where the
    // list's entries carry one or the speed range follows it, a frequency
    // no supply can have, or one the series has no figures for.
    std::optional<QString> supplyProblem(const QString& text) const;
    bool isTicked(RatingTick t) const;
    // A change of the tick runs its click handler, unless `quiet`.
    void setTicked(RatingTick t, bool on, bool quiet = false);
    int UpDownPartLoadPosition() const;
    void setUpDownPartLoadPosition(int position);
    void setButtonEnabled(RatingButton b, bool enabled);
    // The caption as the form shows it now ("" when the layout has none).
    QString captionText(RatingCaption c) const;

    // ---- Components by name ----------------------------------------------------------
    // The component of that objectName (nullptr when the form has none).
    QWidget* component(const QString& name) const;
    template <typename T>
    T* component(const QString& name) const
    {
        return qobject_cast<T*>(component(name));
    }
    // Geometry of each component as it was built (the design places).
    QRect designGeometry(const QString& name) const { return m_design.value(name); }
    // Geometry of each component as FormShow or FormActivate began.
    QRect rememberedGeometry(const QString& name) const { return m_remembered.value(name); }

    // Keeps the speed row's places for the KJ option handler.
    void saveSpeedRowPositions();

    // Applies rules of the layout table (rating/performancelayout.h).
    void applyLayoutRules(const QList<perflayout::Rule>& rules, bool activation);

    // Items of the Vi choice for the current series (FormShow).
    QStringList viSelectionItems() const;

signals:
    void formClosed();

protected:
    void showEvent(QShowEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // Construction of the components (performance_build.cpp).
    void buildWindow();
    void buildInputs();
    void buildResults();
    void buildButtons();
    void buildHidden();
    QLabel* addLabel(QWidget* parent, const QString& name, const QString& caption, const QRect& geometry);
    QLineEdit* addEdit(QWidget* parent, const QString& name, const QString& text, const QRect& geometry);
    QComboBox* addCombo(QWidget* parent, const QString& name, const QStringList& items, const QRect& geometry,
                        bool editable = false);
    QCheckBox* addCheck(QWidget* parent, const QString& name, const QString& caption, const QRect& geometry);
    QPushButton* addButton(const QString& name, const QString& caption, int index);
    void connectHandlers();
    void registerComponents();

    // Layout helpers.
    void rememberPositions();
    // Russian captions are longer: column 2 of the results gets wider
    // captions and moves right.
    void applyRussianWidths();
    // The last touches of a layout (rating/performance.cpp): a caption that
    // another row's caption covers is hidden, labels that carry longer texts
    // than their design width get the room up to their neighbour, the
    // guide-vane captions line up.
    void fitLayout();
    void applyAction(const perflayout::Action& a);

    // The user's choices and entries (rating/ratingentries.h), kept while
    // the table window or the technical-data notes re-apply the choices and
    // put back afterwards: `reapplyChoices` runs the refrigerant, model and
    // supply changes for the kept choices first; the table mode ends, the
    // chart and judgement are brought up to date, and a point that was
    // rated is rated again, so the results and what print and export use
    // agree (rating/performance.cpp).
    void restoreEntries(const RatingFormEntries& kept, bool reapplyChoices);
    std::optional<RatingFormEntries> m_keptForTable;
    // No message boxes while the table window drives the form (from "Table"
    // until the form is shown again).
    std::optional<SilentScope> m_tableSilence;

    // Message boxes and notes windows that opening the form asks for wait
    // until the form is on screen (showOpeningMessages).
    void openingWindow(std::function<void()> open);
    void showOpeningMessages();
    bool m_deferOpening = false;
    QSet<QString> m_openingSaid;
    bool m_waitingForExpose = false;
    QList<std::function<void()>> m_openingQueue;

    // One step that an event starts (a handler the user sets off, the
    // opening, a layout rule): a table error it meets is the table-error
    // message and ends that step only. Nested steps of one outermost step
    // show the same table error once.
    void runStep(const std::function<void()>& body);
    void showTableError(const DatabaseError& e);
    int m_stepDepth = 0;
    QStringList m_tableErrorsShown;

    // Shared steps of the handlers.
    void withdraw();
    void disableResultButtons();
    void setComboIndex(QComboBox* combo, int index);
    void setReadOnlyLook(QLineEdit* edit, bool readOnly);
    void refreshRangeLabels(bool sstOnly = false);
    void scanRangeTable(TSafeTable& table);
    void narrowRange(const QString& sql, const QVariantList& params);
    void replaceRange(const QString& sql, const QVariantList& params);
    QString supplyEntryText(const QString& volt, const QString& hz) const;
    // Whether the supply list's entries carry the frequency ("380V-3-50Hz")
    // or only the voltage ("380V").
    bool supplyListShowsFrequency() const;
    // Lists the supplies of the model the model table stands on; `remembered`
    // stays chosen when the model has it, and stays typed in the entry when
    // the list is made again for the model it was made for. A damaged supply
    // row is named once while the model stays chosen and left out; when
    // every row is damaged, m_noSupplyProblem keeps the first damage.
    void listSupplies(const QString& remembered);
    // Chooses the listed supply whose entry is `remembered` (the last of
    // equal entries), else the first; with `keepTyped`, a `remembered` text
    // the list does not hold stays in the entry instead. Its callers block
    // the list's signals: a supply chosen so is no pick of the user's.
    void chooseSupply(const QString& remembered, bool keepTyped = false);
    // A typed supply the rating cannot read (supplyProblem) is refused when
    // the entry is left or Calculate runs: the entry is set back to a
    // listed supply as a model change sets back a supply the new model does
    // not list, and the refusal waits in m_supplyRefusal until
    // sayRefusedSupply says it. True when the entry was refused.
    bool refuseUnratableSupply();
    // Says the waiting refusal once (nothing when none waits); the supply
    // set back in its place takes effect as a picked one does when its
    // frequency is not the one in effect.
    void sayRefusedSupply();
    std::optional<QString> m_supplyRefusal;
    // The model the supply list was last made for, and the damaged supply
    // rows named since (each is named once while its model stays chosen).
    QString m_suppliesListedFor;
    QStringList m_supplyDamageSaid;
    // The model change runs for a rating (ComboCompTypeChange()).
    bool m_modelChangeThrows = false;
    bool convertsTEandTC() const;
    void runButtonTail(QObject* sender);
    // Re-runs a check when focus leaves an edit (not when a message box or
    // another window takes it).
    void editExited(QLineEdit* edit);

    // ---- Entries refused when they are left -----------------------------------
    // The refusal (of a minimum check, or of the supply entry) is decided as
    // the focus leaves the entry and said once the focus change has
    // finished; from the one to the other, and until the focus is back in
    // the entry, the user's clicks and keys on the form are held back
    // (holdInput), so that the click that left the entry is answered by the
    // refusal alone, however soon its button comes up.

    // The entry whose minimum leaving `left` checks; nullptr for the others.
    QLineEdit* checkedEntry(QLineEdit* left) const;
    // Why `edit` (a checked entry) is refused; none when it is accepted.
    std::optional<QString> entryRefusal(const QLineEdit* edit) const;
    // Says the refusal of `edit` and puts the focus back into it; true when
    // it is accepted.
    bool acceptEntry(QLineEdit* edit);
    // Decides the refusal of leaving `left` (the supply entry, a checked
    // entry) and has it said (holdInput); true when it is refused.
    bool refuseLeaving(QWidget* left);
    // Says the refusals left waiting (the supply's, an entry's) once.
    void sayLeavingRefusals();
    // Holds the input back and says the refusals once the focus change
    // has finished; the hold ends once they are said and the focus is
    // back.
    void holdInput();
    struct EntryRefusal {
        QPointer<QLineEdit> edit;
        QString text;
    };
    std::optional<EntryRefusal> m_entryRefusal;
    std::unique_ptr<EntryRefusals> m_refusals;

    // The control behind each value of rating/performancecontrols.h.
    QLineEdit* edit(RatingEdit e) const;
    QComboBox* list(RatingList l) const;
    QCheckBox* tick(RatingTick t) const;

    // ---- Components -------------------------------------------------------------
    QHash<QString, QWidget*> m_components;
    QHash<QString, QRect> m_design;
    QHash<QString, QRect> m_remembered;

    QComboBox* ComboRefrigerant = nullptr;
    QComboBox* ComboKJ_option = nullptr;
    QComboBox* ComboCompType = nullptr;
    QComboBox* ComboPower = nullptr;
    QComboBox* ComboSelectionVi = nullptr;
    QComboBox* ComboEcoKind = nullptr;
    QComboBox* ComboApplication = nullptr;
    QComboBox* ComboEcoMode = nullptr;
    QComboBox* ComboEcoMode2 = nullptr;
    QComboBox* ComboTLiquid = nullptr;
    QComboBox* ComboTGas = nullptr;
    QLineEdit* EditTE = nullptr;
    QLineEdit* EditTC = nullptr;
    QLineEdit* EditRPM = nullptr;
    QLineEdit* EditRPM2 = nullptr;
    QLineEdit* EditPartLoad = nullptr;
    QLineEdit* EditSuctionSH2_KJM = nullptr;
    QLineEdit* EditLiquidTemp = nullptr;
    QLineEdit* EditSuctionSH = nullptr;
    QLineEdit* EditUsefulSH = nullptr;
    QLineEdit* EditUsefulSH2 = nullptr;
    QLineEdit* EditDischTemp = nullptr;
    QLineEdit* EditTE3 = nullptr;
    QLineEdit* EditSuctionSH2 = nullptr;
    QLineEdit* edtVi_Ini = nullptr;
    QLineEdit* Edit1 = nullptr;
    TUpDown* UpDownRPM = nullptr;
    TUpDown* UpDownRPM2 = nullptr;
    TUpDown* UpDownPartLoad = nullptr;
    QCheckBox* chkIsEconomiser = nullptr;
    QCheckBox* chkIsVFD = nullptr;
    QCheckBox* chkIsHeatPump = nullptr;
    QCheckBox* chkViModify = nullptr;
    QLabel* lbl_Liquidtemp = nullptr;
    QLabel* lblSST_Range = nullptr;
    QLabel* lblSCT_Range = nullptr;
    QLabel* lblRpm_Range = nullptr;
    QLabel* lbl_Rotation = nullptr;
    QLabel* lblRpm_Unit = nullptr;
    QLabel* lbl_IGV1 = nullptr;
    QLabel* lblIGV_Range = nullptr;
    QLabel* Edit_27 = nullptr;
    CaptionPanel* Panel1 = nullptr;
    CaptionPanel* Panel_RPT_label = nullptr;
    PictureBox* Image_YD = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* bnCalculate = nullptr;
    QPushButton* bnTable = nullptr;
    QPushButton* bnTData = nullptr;
    QPushButton* Outline = nullptr;
    QPushButton* bnPerformanceNote = nullptr;
    QPushButton* bnPrint = nullptr;
    QPushButton* bnExport = nullptr;
    QPushButton* bnViSelection = nullptr;
    QPushButton* bnBack = nullptr;
    QPushButton* bnClose = nullptr;
    QChartView* Chart_Application = nullptr;
    // The drawing (off the chart), the chart's own series, the axes' ranges
    // and tick counts as the drawing's fits left them, whether the drawing
    // waits for the end of a batch, and the nesting depth of the batches.
    QLineSeries* Series1 = nullptr;
    QScatterSeries* Series2 = nullptr;
    QLineSeries* m_chartSeries1 = nullptr;
    QScatterSeries* m_chartSeries2 = nullptr;
    struct AxisFit {
        double min = 0;
        double max = 0;
        int ticks = 0;
    };
    AxisFit m_fitX, m_fitY;
    // The last fit of each axis: the fit it started from, the range asked
    // and the fit it ended in. A fit depends on nothing else, so the same
    // request ends the same way without fitting again.
    struct AxisFitStep {
        AxisFit from, to;
        double lo = 0;
        double hi = 0;
        bool done = false;
    };
    AxisFitStep m_lastFitX, m_lastFitY;
    // The TE/TC rows (deg C, in stored order) of the range tables read
    // through one table build, for the refrigerant they were read for: the
    // build redraws the envelope and sets its box for every point.
    struct RangeRows {
        const TSafeTable* table = nullptr;
        QString refNo;
        QList<QPointF> rows;
    };
    std::vector<RangeRows> m_rangeRowsKept;
    QList<QPointF> rangeTableRows(TSafeTable& table);
    QList<QPointF> envelopePolygon(TSafeTable& table, bool imperial);
    bool m_chartPending = false;
    int m_chartBatch = 0;
    // Puts what the drawing changed onto the chart (at the end of the
    // batch while one is open).
    void showChart();
    // The result labels 1..26 and Edit_27 (27): their texts as the form
    // holds them (in a batch, the texts they take when it ends).
    QLabel* resultLabel(int i) const;
    QString resultText(int i) const;
    void setResultText(int i, const QString& text);
    void showHeldResults();
    std::array<QString, 28> m_heldResults;
    bool m_resultsHeld = false;
    // Fits both axes' ranges to the drawing, on round steps.
    void fitAxes();
    // Adds the operating point as entered (in the unit shown) to the chart,
    // fits the axes and shows the chart.
    void drawEnteredPoint();
    // Titles of the axes, and of the chart with its colour, as drawn (shown
    // as the rest of the drawing; a title not drawn since the chart last
    // took the drawing over stays as it is, a translated one for example).
    void drawAxisTitles(const QString& bottom, const QString& left);
    void drawChartTitle(const QString& title, const QColor& colour);
    // Start of a KJ envelope judgement: no point on the border yet,
    // Calculate enabled, and (when the chart is drawn) its normal title.
    void judgementStart();
    // A speed entry outside the range the form shows has no envelope to be
    // judged by: the chart shows the point alone and Calculate, enabled,
    // refuses the speed. True in that case.
    bool speedOutsideItsRange();
    // The text of the label `name` of the form ("" when there is none).
    QString labelText(const char* name) const;
    struct DrawnTitles {
        bool axes = false;
        QString bottom, left;
        bool chart = false;
        QString title;
        QColor colour;
    };
    DrawnTitles m_drawnTitles;
    // Set while the model change runs for a table point (no chart, texts or
    // supply list); m_pointRunPending while such runs wait for
    // finishPointRun().
    bool m_pointOnly = false;
    bool m_pointRunPending = false;
    QTableWidget* grdCapac = nullptr;
    QTableWidget* grdPower = nullptr;
    QTableWidget* grdShow = nullptr;
    QTableWidget* grdShow_2 = nullptr;

    // Unit arrays (index 0 unused; a missing component leaves nullptr).
    std::array<QLabel*, 27> ResultLabels{};
    std::array<QLabel*, 12> TempUnitLabels{};
    std::array<QLabel*, 10> CapacityUnitLabels{};
    // lbl_Flow_1 .. lbl_Flow_5 (the motor-injection flow's unit too, so it
    // follows the unit system like the other flows).
    std::array<QLabel*, 6> FlowUnitLabels{};
    std::array<QLabel*, 3> EerUnitLabels{};

    // Speed-row positions saved for the KJ option handler.
    QRect m_savedRotation;
    QRect m_savedRpmRange;

    // The activation re-initialises the layout and the choices once after
    // the form was opened for a series; it translates again only when the
    // language changed since the last translation.
    bool m_openedForSeries = false;
    int m_translatedLanguage = -1;
    // Depth of the chains (show, activation, refrigerant and model changes)
    // during which a tick set by code does not start a rating.
    int m_chainDepth = 0;
    bool m_placed = false;
    CalculateResult m_lastCalculate;
    // Why the chosen model cannot be rated ("" when it can): its record
    // cannot be read (a table error), or the refrigerant has no model. Set by
    // the model change; "Calculate" then shows it instead of rating, and the
    // envelope judgement (which needs the model's coefficients) is skipped.
    QString m_modelProblem;
    bool m_modelProblemIsTableError = false;
    // The table error of the listed model's supplies when none of them can
    // be rated on (every row damaged); empty otherwise.
    QString m_noSupplyProblem;
};

// The open rating form (nullptr while none is open).
TfrmPerformance* frmPerformance();
