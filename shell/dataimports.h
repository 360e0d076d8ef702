#pragma once
// The workbook imports of the data-maintenance window, as the window sees
// them: what an import may use of the window (DataInputImportPort) and the
// registry through which the import code plugs its actions into the window's
// menu items.
//
// The window (TfrmDataInput, shell/datainput.h) implements the port over its
// widgets; a test may implement it over plain members. The import code
// registers its actions once at start-up (app/main.cpp), for example:
//
//     DataInputImports imports;
//     imports.loadPerformanceData = [](DataInputImportPort& w, int group) { ... };
//     imports.loadPolySets = [](DataInputImportPort& w) { ... };
//     imports.loadPowerFactors = [](DataInputImportPort& w) { ... };
//     setDataInputImports(std::move(imports));
//
// Menu items and what they run:
//   muLoad_CST, muLoad_VFD, muLoad_JZ, muLoad_KJ, muLoad_5AV, muLoad_5AVI,
//   muLoad_WY, muLoad_ZF  -> loadPerformanceData with the series group
//                            0, 1, 2, 3, 4, 5, 8, 9 (the window's
//                            LoadPerformanceData(group) runs it, too)
//   muLoad_KJHP           -> loadPolySets
//   muLoadPF              -> loadPowerFactors
// An action that is not registered makes its menu item show
// dataImportUnavailableMessage() and change nothing.
//
// The import walks and writes the tables through DMAllData() as usual; the
// window's grids follow the tables' changes by themselves (around a long run
// of appends, tb.DisableControls() / tb.EnableControls() keep them from
// re-reading after every row).
#include <QString>
#include <functional>

class QTableWidget;
class QWidget;
class TAdvExcel;

// The three progress lines of the message panel.
enum class ImportProgress { Serial, Ref_Kind, Model };

class DataInputImportPort {
public:
    virtual ~DataInputImportPort() = default;

    // The window's spreadsheet link (AdvExcel1).
    virtual TAdvExcel& AdvExcel1() = 0;

    // The message panel pnlMessage: shown (true) or hidden (false) and
    // repainted at once.
    virtual void setMessagePanelVisible(bool visible) = 0;
    virtual bool messagePanelVisible() const = 0;
    // The first line of the panel (lblMsg); its design text is
    // "載入性能資料中....，約需數分鐘之時間".
    virtual void setMessageText(const QString& text) = 0;
    virtual QString messageText() const = 0;

    // Progress labels lbl_Serial, lbl_Ref_Kind, lbl_Model and bars
    // bar_Serial, bar_Ref_Kind, bar_Model of the panel.
    virtual void setProgressText(ImportProgress which, const QString& text) = 0;
    virtual void setProgressMaximum(ImportProgress which, int maximum) = 0;
    virtual void setProgressPosition(ImportProgress which, int position) = 0;
    virtual int progressPosition(ImportProgress which) const = 0;
    // Advances the bar by one.
    void stepProgress(ImportProgress which) { setProgressPosition(which, progressPosition(which) + 1); }

    // The hidden two-column string grid grdInputData (x in column 0, y in
    // column 1, row 0 holds no point); nine rows at design time.
    virtual QTableWidget* grdInputData() = 0;

    // The window itself (parent of dialogs the import shows).
    virtual QWidget* form() = 0;
};

struct DataInputImports {
    // Replaces the rating points (Data) of one series group from its workbook.
    std::function<void(DataInputImportPort& window, int seriesGroup)> loadPerformanceData;
    // Replaces the stored polynomial sets of the heat-pump series (DataNEW).
    std::function<void(DataInputImportPort& window)> loadPolySets;
    // Fits and stores the power-factor curves of the models.
    std::function<void(DataInputImportPort& window)> loadPowerFactors;
};

// Installs the import actions (a member left empty is not available);
// returns the previous set.
DataInputImports setDataInputImports(DataInputImports imports);
const DataInputImports& dataInputImports();

// Shown by a menu item whose import action is not registered.
QString dataImportUnavailableMessage();
