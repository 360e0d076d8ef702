#pragma once
// The data-maintenance window TfrmDataInput ("機型資料輸入"), reached from the
// about box after the maintenance password. It edits the maker's tables in
// data-aware grids (shell/dbgrid.h), the tuning constants and display
// switches of the settings record (shell/tuningconstants.h), the version
// texts of the parameter table, the part-load coefficients, and opens the
// password change and the workbook imports (shell/dataimports.h).
//
// Grids and their tables (every grid but DBGrid8 has a navigator):
//   DBGrid1 + DBNavigator1     Serial
//   DBGrid7 + DBNavigator7     Ref_Kind      (detail of the series)
//   grdModel + DBNavigator4    Model         (detail of the refrigerant)
//   DBGrid3 + DBNavigator5     Power         (detail of the model)
//   DBGrid4 + DBNavigator2     Ref_Range     (envelope A)
//   DBGrid5 + DBNavigator6     Ref_Range_7   (envelope B)
//   DBGrid6 + DBNavigator8     Ref_Range_8   (envelope C)
//   DBGrid_KJ + DBNavigator9   KJ_Range_00 .. KJ_Range_100 by ComboBox_KJHP;
//                              the navigator works on the table shown
//   DBGrid2 + DBNavigator3     Data          (filtered by rdoSerial_Type)
//   DBGrid8                    DataNEW
//
// Activation removes the refrigerant filter (the refrigerant grid follows
// the series grid alone) and loads the 18 part-load edits from the settings
// record; deactivation (and closing) puts the filter of the current series
// back and stores the edits into the record, in their order, up to the first
// text that is not a number (which is said, naming it and the changes not
// stored).
//
// The window frees itself when closed. installDataInputWindow() makes the
// about box open it after the right password.
#include "engine/base/appstate.h"
#include "engine/data/datamodule.h"
#include "shell/dataimports.h"

#include <QHash>
#include <QMainWindow>
#include <QString>
#include <functional>

class CaptionPanel;
class QAction;
class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableWidget;
class TAdvExcel;
class TDBGrid;
class TDBNavigator;

// State of the window's unit that outlives the window: the copy source
// chosen by a double click on the model grid.
struct DataInputUnitState {
    int CopySerialNo = 0;
    int CopyRefNo = 0;
    int CopyModelNo = 0;
    bool CopySourceChosen = false;
};
DataInputUnitState& dataInputUnitState();
void resetDataInputUnitState();

// One part-load edit: edit name, record field, working variable, and
// whether deactivation also sets the working variable (the motor-efficiency
// and heat-loss values reach the calculations at the next start, when the
// saved record is read again).
struct PartLoadEdit {
    QString edit;
    double TInformRec::*field;
    double InformWorking::*working;
    bool workingAtOnce;
};
// The 18 edits in the order deactivation stores them.
const QList<PartLoadEdit>& partLoadEdits();

class TfrmDataInput : public QMainWindow, public RangePanelsView, public DataInputImportPort {
    Q_OBJECT
public:
    explicit TfrmDataInput(QWidget* parent = nullptr);
    ~TfrmDataInput() override;

    // ---- Handlers (public so that callers and tests run them as the window
    // system would) ----
    void FormShow();
    void FormActivate();
    void FormDeactivate();
    void rdoSerial_TypeClick();
    void ComboBox_KJHPChange();
    void grdModelDblClick();
    void bnCopyClick();
    void muInfo_VersionClick();
    void muInfo_BuildDateClick();
    void mu_Info_version_innerClick();
    void muViShowClick();
    void muViNotShowClick();
    void muEffShowClick();
    void muEffNotShowClick();
    void muPmCorrClick();
    void muPmNotCorrClick();
    void muViModifyShowClick();
    void muViModifyNotShowClick();
    void muVD5V_Type_AClick();
    void muVD5V_Type_BClick();
    void muVD5V_Type_CClick();
    void muPF_StdClick();
    void muPF_RealClick();
    void mu_Table1Click();
    // The editor of a tuning constant behind its menu item.
    void tuningConstantClick(const QString& menuItem);
    void muNewPasswordClick();
    // Imports (through the registered actions, shell/dataimports.h).
    void LoadPerformanceData(int SeriesGroup);
    void muLoad_KJHPClick();
    void muLoadPFClick();

    // A menu item (or a top-level menu's own item) by its name.
    QAction* menuItem(const QString& name) const;
    // Posts the pending changes of every grid; false when one refused.
    bool postAllGrids();
    // Re-reads every grid from its table.
    void refreshAllGrids();

    // ---- The range panels, driven by the series table's after-scroll ----
    bool isActiveForm() const override;
    void showRangePanels(bool threeEnvelopes) override;

    // ---- What the imports use of the window ----
    TAdvExcel& AdvExcel1() override;
    void setMessagePanelVisible(bool visible) override;
    bool messagePanelVisible() const override;
    void setMessageText(const QString& text) override;
    QString messageText() const override;
    void setProgressText(ImportProgress which, const QString& text) override;
    void setProgressMaximum(ImportProgress which, int maximum) override;
    void setProgressPosition(ImportProgress which, int position) override;
    int progressPosition(ImportProgress which) const override;
    QTableWidget* grdInputData() override;
    QWidget* form() override { return this; }

    // ---- Components ----
    TDBGrid* DBGrid1 = nullptr;
    TDBGrid* DBGrid7 = nullptr;
    TDBGrid* grdModel = nullptr;
    TDBGrid* DBGrid3 = nullptr;
    TDBGrid* DBGrid4 = nullptr;
    TDBGrid* DBGrid5 = nullptr;
    TDBGrid* DBGrid6 = nullptr;
    TDBGrid* DBGrid_KJ = nullptr;
    TDBGrid* DBGrid2 = nullptr;
    TDBGrid* DBGrid8 = nullptr;
    TDBNavigator* DBNavigator1 = nullptr;
    TDBNavigator* DBNavigator2 = nullptr;
    TDBNavigator* DBNavigator3 = nullptr;
    TDBNavigator* DBNavigator4 = nullptr;
    TDBNavigator* DBNavigator5 = nullptr;
    TDBNavigator* DBNavigator6 = nullptr;
    TDBNavigator* DBNavigator7 = nullptr;
    TDBNavigator* DBNavigator8 = nullptr;
    TDBNavigator* DBNavigator9 = nullptr;
    QComboBox* ComboBox_KJHP = nullptr;
    QGroupBox* rdoSerial_Type = nullptr;
    QButtonGroup* rdoSerial_TypeItems = nullptr;
    QLineEdit* edtCopy_Source = nullptr;
    QPushButton* bnCopy = nullptr;
    QTabWidget* pages = nullptr;
    CaptionPanel* pnl_Ref_Range_Title = nullptr;
    CaptionPanel* pnl_Ref_Range = nullptr;
    CaptionPanel* pnl_Ref_Range_7 = nullptr;
    CaptionPanel* pnl_Ref_Range_8 = nullptr;
    CaptionPanel* pnl_KJ_Range = nullptr;
    CaptionPanel* pnlMessage = nullptr;
    QLabel* lblMsg = nullptr;
    QLabel* lbl_Serial = nullptr;
    QLabel* lbl_Ref_Kind = nullptr;
    QLabel* lbl_Model = nullptr;
    QProgressBar* bar_Serial = nullptr;
    QProgressBar* bar_Ref_Kind = nullptr;
    QProgressBar* bar_Model = nullptr;

    // Item index of rdoSerial_Type (0 "All" .. 10 "GQ"); setting it from code
    // fires the click handler, as choosing the item does.
    int rdoSerial_TypeItemIndex() const;
    void setRdoSerial_TypeItemIndex(int index);
    // The filter of an item of rdoSerial_Type ("" for "All").
    static QString serialTypeFilter(int itemIndex);
    // A part-load edit by name.
    QLineEdit* partLoadEdit(const QString& name) const;

protected:
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void buildMenus();
    void buildWindow();
    QWidget* buildModelArea();
    QWidget* buildSuppliesPage();
    QWidget* buildRangePage();
    QWidget* buildDataPage();
    QWidget* buildPolynomialPage();
    QWidget* buildPartLoadPage();
    void buildMessagePanel();
    void bindGrids();
    QList<TDBGrid*> grids() const;
    QAction* addItem(QMenu* menu, const char* name, const QString& caption, void (TfrmDataInput::*handler)() = nullptr,
                     bool checkable = false);
    void setPairTicks(const char* on, const char* off);
    void toggleSetting(int InformWorking::*working, int32_t TInformRec::*field, int value, const char* on,
                       const char* off);
    void setVD5VType(int type);
    void updateVD5VCaption(int type);
    void editParamText(const QString& title, const QString& prompt, QString AppState::*global, const QString& field,
                       const char* item, const QString& prefix);
    void setRefKindFiltered(bool filtered);
    // Says that the storing of the part-load edits ended at `stop`, a text
    // that is not a number, naming what was typed and not stored.
    void tellPartLoadNotStored(const PartLoadEdit& stop);
    void applyDataFilter();
    void runImport(const std::function<void()>& action, bool available);
    QLabel* progressLabel(ImportProgress which) const;
    QProgressBar* progressBar(ImportProgress which) const;

    QHash<QString, QAction*> m_items;
    QHash<QString, QLineEdit*> m_partLoad;
    QTableWidget* m_grdInputData = nullptr;
    TAdvExcel* m_excel = nullptr;
    bool m_shown = false;
    bool m_active = false;
    bool m_closing = false;
};

// The open data-maintenance window (frmDataInput), nullptr while none is open.
TfrmDataInput* frmDataInput();

// The data-maintenance window the about box opens (created, shown modally,
// freed on close).
void runDataInputWindow(QWidget* about);
// Makes the about box open the window after the right password.
void installDataInputWindow();
