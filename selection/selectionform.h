#pragma once
// The selection window TfrmSelection (instance frmSelection()): the user
// states a required cooling capacity and an operating point; "Calculate"
// shows the two models of the current series whose capacities bracket the
// requirement (selection/modelsearch.h), which can then be printed.
//
// The start menu creates a new window for every use and shows it modally;
// the window frees itself when closed. Showing it makes the start menu's
// chosen series current, lays out the speed row for the series group,
// fills the refrigerant and supply lists and sets the default entries and
// unit captions (SI or Imperial display). Every activation translates the
// window.
//
// Every widget's objectName is its component name, so the language files
// (frmSelection.<name>.Caption) and the tests find them. Hidden
// caption-carrier labels (Panel_RPT_label) hold the translatable texts the
// code needs at run time: the items of the two entry-mode lists, the speed
// titles and the report headings.
#include "engine/base/ratingstate.h"
#include "selection/selectionport.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <optional>

class CaptionPanel;
class EntryRefusals;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// The up-down control beside the speed edit: Min, Max, Increment and a
// position that it shows in its associated edit. Setting the position
// writes the edit's text (whose change handler runs); a click steps from
// the number the edit shows.
class SelUpDown : public QWidget {
public:
    explicit SelUpDown(QWidget* parent = nullptr);
    int Min() const { return m_min; }
    int Max() const { return m_max; }
    int Position() const { return m_position; }
    int Increment() const { return m_increment; }
    void setMin(int v) { m_min = v; }
    void setMax(int v) { m_max = v; }
    void setIncrement(int v) { m_increment = v > 0 ? v : 1; }
    // Clamped to Min..Max (when Min <= Max); the edit shows it.
    void setPosition(int v);
    // The position as given, the edit untouched.
    void setPositionOnly(int v) { m_position = v; }
    void setAssociate(QLineEdit* edit) { m_associate = edit; }
    void click(bool up);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    QToolButton* m_up = nullptr;
    QToolButton* m_down = nullptr;
    QLineEdit* m_associate = nullptr;
    int m_min = 0, m_max = 100, m_position = 0, m_increment = 1;
};

class TfrmSelection : public QDialog, public SelectionFormPort {
    Q_OBJECT
public:
    explicit TfrmSelection(QWidget* parent = nullptr);
    ~TfrmSelection() override;

    // ---- Handlers, public so that callers and tests can run them as the
    //      window system would -------------------------------------------------
    void FormShow();
    void FormActivate();
    // The refrigerant change; `bySender`: chosen in the list (shows the
    // dew-point notice for the zeotropic blends).
    RunStatus ComboRefrigerantChange(bool bySender);
    void EditTEChange();
    void EditTEExit();
    void EditTCExit();
    void ComboTLiquidChange();
    void ComboTGasChange();
    void bnCalculateClick();
    void bnPrintClick();
    void bnExportClick();
    void bnTDataClick();
    void bnBackClick();
    void bnCloseClick();

    // Disables Print and Output and empties the 28 result labels.
    void ClearResults();
    // Default entries and unit captions for unit system `unitSystem` (0 SI,
    // any other Imperial).
    void SetUnitLabels(int unitSystem);

    // The result label of column m (1, 2), row r (0..13).
    QLabel* resultLabel(int m, int r) const { return SelResultLabels[m][r]; }

    // ---- SelectionFormPort -------------------------------------------------
    QString ComboRefrigerantText() const override;
    QString EditCoolCapacText() const override;
    QString ComboPowerText() const override;
    QString EditTEText() const override;
    QString EditTCText() const override;
    QString EditLiquidTempText() const override;
    QString EditSuctionSHText() const override;
    QString EditUsefulSHText() const override;
    QString EditDischTempText() const override;
    QString EditRPMText() const override;
    int ComboTGasItemIndex() const override;
    int ComboTLiquidItemIndex() const override;
    void setSpeedEntry(int value) override;
    // (The search shows a failure itself.)
    RunStatus ComboRefrigerantChange() override { return refrigerantChange(false, false); }

signals:
    void formClosed();

protected:
    void showEvent(QShowEvent* e) override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void FormCreate();
    RunStatus refrigerantChange(bool bySender, bool reportFailure);
    void buildWindow();
    void rebuildEntryLists();
    void layoutSpeedRowHidden(bool readOnly);
    void layoutSpeedRowFrequency(const QString& unit);
    void layoutSpeedRowIgv();
    void updateRangeLabels();
    void showResults();
    // The supply list shows each supply's frequency (else its voltage
    // alone).
    bool supplyListShowsFrequency() const;
    // A typed supply the search cannot read as the rating form reads it is
    // refused when the entry is left (the click or key that left it is
    // answered by the refusal alone) or Calculate runs (which then searches
    // on the supply set back): the entry is set back to the first listed
    // supply, and the refusal waits in m_supplyRefusal until
    // sayRefusedSupply says it. True when refused.
    bool refuseUnratableSupply();
    // Says the waiting refusal once (nothing when none waits).
    void sayRefusedSupply();
    // Decides the refusal of leaving `left` (the SST, SCT or supply entry)
    // and has it said once the focus change has finished, the user's input
    // on the window held back until then: the click, key or wheel that left
    // the entry (or Return, a shortcut, run from it) gets the refusal
    // alone. True when it is refused.
    bool refuseLeaving(QWidget* left);
    // Why the SST (`te`) or SCT entry is refused when it is left: no number,
    // or outside the application range; none when it stands.
    std::optional<QString> temperatureEntryRefusal(bool te) const;
    // Says the refusal of the SST (`te`) or SCT entry, if any, and puts the
    // focus back into it (the focus change checks no other entry).
    void checkTemperatureEntry(bool te);
    QLabel* hiddenCaption(const char* name) const;

    // Inputs.
    QComboBox* ComboRefrigerant = nullptr;
    QLineEdit* EditCoolCapac = nullptr;
    QComboBox* ComboPower = nullptr;
    QLineEdit* EditTE = nullptr;
    QLineEdit* EditTC = nullptr;
    QComboBox* ComboTLiquid = nullptr;
    QLineEdit* EditLiquidTemp = nullptr;
    QComboBox* ComboTGas = nullptr;
    QLineEdit* EditSuctionSH = nullptr;
    QLineEdit* EditUsefulSH = nullptr;
    QLineEdit* EditDischTemp = nullptr;
    QLineEdit* EditRPM = nullptr;
    SelUpDown* UpDownRPM = nullptr;
    QLabel* lblRpm_Title = nullptr;
    QLabel* lblRpm_Range = nullptr;
    QLabel* lblRpm_Unit = nullptr;
    QLabel* lblSST_Range = nullptr;
    QLabel* lblSCT_Range = nullptr;
    QLabel* lbl_OilFlow = nullptr;

    // Buttons.
    QPushButton* bnCalculate = nullptr;
    QPushButton* bnTData = nullptr;
    QPushButton* bnPrint = nullptr;
    QPushButton* bnExport = nullptr;
    QPushButton* bnBack = nullptr;
    QPushButton* bnClose = nullptr;

    CaptionPanel* Panel1 = nullptr;
    CaptionPanel* Panel_RPT_label = nullptr;

    // Label tables built by FormCreate (index 0 unused where 1-based).
    std::array<std::array<QLabel*, 14>, 3> SelResultLabels{};
    std::array<QLabel*, 9> SelTempUnitLabels{};
    std::array<QLabel*, 6> SelCapacityUnitLabels{};
    std::array<QLabel*, 3> SelFlowUnitLabels{};
    std::array<QLabel*, 3> SelEERUnitLabels{};

    bool m_shown = false;
    bool m_activatedOnce = false;
    // Why the supply list is empty when every supply row of its model is
    // damaged (the first damage); empty otherwise.
    QString m_noSupplyProblem;
    bool m_exitCheckRunning = false;
    std::optional<QString> m_supplyRefusal;
    // The refusals on leaving an entry, said with the input held back.
    std::unique_ptr<EntryRefusals> m_refusals;
};

// The open selection window (nullptr while none is open).
TfrmSelection* frmSelection();
