#pragma once
// The data module: the one way to the maker's tables. It owns one TSafeTable
// per table, linked as master and detail, and the SQL queries.
//
// Master/detail chain (moving a master re-scopes its details at once):
//   tbSerials -> tbRef_Kind (SerialNo)
//             -> tbModel (REFNO;ModelSerial, by Ref_No), tbRef_Range,
//                tbRef_Range_2, _3, _7, _8 (Ref_No;Sequence, by Ref_No)
//   tbModel   -> tbHz_Volt (ModelNo), tbKJ_Range_000 .. tbKJ_Range_100
//                (Ref_No;ModelName;Sequence, by RefNo;ModelName)
// tbData, tbParam, tbDataNEW and tbSerials2 stand alone.
//
// Start-up: the main window sets appState().AppDir, then calls
// DMAllData().DMAllDataCreate(hooks). Tests use tests/fixtures/fixturedb.h.
#include "engine/data/safetable.h"
#include "engine/data/sqlitefile.h"

#include <QString>
#include <array>

// What the data module's creation does to the main window. The main window
// implements it; the defaults do nothing (tests, tools).
class MainWindowHooks {
public:
    virtual ~MainWindowHooks() = default;
    // Ticks of the unit menu items SI1 and Imperial1.
    virtual void setUnitMenuTicks(bool SI1, bool Imperial1) {}
    // Ticks of the language menu items English1 and Chinese1.
    virtual void setLanguageMenuTicks(bool English1, bool Chinese1) {}
    // Runs the main window's Chinese1Click (translates, stores int_Lang 1).
    virtual void Chinese1Click() {}
    // The main window's caption.
    virtual void setCaption(const QString& caption) {}
};

// The data-maintenance window's range panels, driven by the series table's
// after-scroll handler while that window is the active one.
class RangePanelsView {
public:
    virtual ~RangePanelsView() = default;
    virtual bool isActiveForm() const = 0;
    // threeEnvelopes: panels pnl_Ref_Range_Title, pnl_Ref_Range_7 and
    // pnl_Ref_Range_8 shown, pnl_Ref_Range_7's left edge at the width of
    // pnl_Ref_Range minus 10. Otherwise pnl_Ref_Range_Title shown and
    // pnl_Ref_Range_7, pnl_Ref_Range_8 hidden.
    virtual void showRangePanels(bool threeEnvelopes) = 0;
};

// Simple stand-in for the refrigerant property tables' components
// (tbSatur, tbSpftr, tbSuphr): names and state only; the property lookups
// read the files themselves.
struct TPropertyTableRef {
    QString TableName;  // e.g. "Satur5.dbf", resolved in the program directory
    QString IndexName;  // "AA"
    bool Active = false;
    // Throws DatabaseError when the file is missing in the program directory.
    void Open();
    void Close() { Active = false; }
};

class TDMAllData {
public:
    TDMAllData();
    ~TDMAllData();
    TDMAllData(const TDMAllData&) = delete;
    TDMAllData& operator=(const TDMAllData&) = delete;

    TSafeTable tbSerials;    // Serial
    TSafeTable tbRef_Kind;   // Ref_Kind, detail of tbSerials
    TSafeTable tbModel;      // Model, detail of tbRef_Kind
    TSafeTable tbHz_Volt;    // Power, detail of tbModel
    TSafeTable tbData;       // Data
    TSafeTable tbParam;      // Param
    TSafeTable tbRef_Range;  // Ref_Range, detail of tbRef_Kind
    TSafeTable tbRef_Range_2;
    TSafeTable tbRef_Range_3;
    TSafeTable tbRef_Range_7;
    TSafeTable tbRef_Range_8;
    TSafeTable tbKJ_Range_000;  // KJ_Range_00, detail of tbModel
    TSafeTable tbKJ_Range_010;  // KJ_Range_10
    TSafeTable tbKJ_Range_020;
    TSafeTable tbKJ_Range_030;
    TSafeTable tbKJ_Range_040;
    TSafeTable tbKJ_Range_050;
    TSafeTable tbKJ_Range_060;
    TSafeTable tbKJ_Range_070;
    TSafeTable tbKJ_Range_080;
    TSafeTable tbKJ_Range_090;
    TSafeTable tbKJ_Range_100;
    TSafeTable tbDataNEW;   // DataNEW
    TSafeTable tbSerials2;  // Serial (used by no operation)
    TPropertyTableRef tbSatur, tbSpftr, tbSuphr;
    TQuery Query1, Query2, Query3;

    // The eleven KJ envelope tables by load step 0..10 (0 %, 10 %, .. 100 %);
    // nullptr outside 0..10.
    TSafeTable* KJRangeTable(int step);
    std::array<TSafeTable*, 11> KJRangeTables();
    // The 23 tables opened at creation, in their opening order.
    std::array<TSafeTable*, 23> OpenedTables();

    // Creation: opens the database "Tables.sqlite" in appState().AppDir and
    // the 23 tables (each reads its rows when first used, so a table whose
    // rows are damaged is reported by the step that uses it, through the
    // table-error messages), then reads Param's first row: UnitSystem (and the
    // settings record's unit system) := Set_Unit; the unit ticks (1: Imperial,
    // any other: SI); Language := int_Lang with its ticks (0: English; 1:
    // Chinese, then hooks->Chinese1Click(); other values touch nothing);
    // Version, Version2, BuildDate; the caption "Corvane(" + Version + ")".
    // An empty Param gives empty texts and 0 for unit and language.
    // False (and `error` says why; the data module stays closed) when the
    // database or one of the tables cannot be opened (missing, or a missing
    // index field), or Param cannot be read. The database opens at any path
    // this system opens a file at (sqlitefile.h); a longer one is refused
    // with its length and the longest path allowed.
    bool DMAllDataCreate(MainWindowHooks* hooks = nullptr, QString* error = nullptr);
    bool IsOpen() const { return m_open; }
    // Closes every table and query and the database connection. The program
    // calls it before it ends (after the last use of a table).
    void CloseAll();

    // CloseAll, then every table and query back to its state at construction
    // (no filter, no SQL, no connections to its signals, no range panels).
    void ResetToDefaults();

    // QSqlDatabase connection name of the data module ("DMAllData").
    static QString ConnectionName();
    // Full path of the open database file ("" when closed).
    QString DatabasePath() const { return m_path; }

    // After-scroll handler of tbSerials and tbSerials2.
    void tbSerialsAfterScroll(TSafeTable& dataSet);
    // True for the series names that edit three envelopes (A, B, C).
    static bool SeriesHasThreeEnvelopes(const QString& serialName);
    // The maintenance window registers itself here (nullptr to leave).
    void SetRangePanelsView(RangePanelsView* view) { m_rangePanels = view; }

private:
    void wire();

    bool m_open = false;
    QString m_path;
    // The name the connection opens the database by (kept until the
    // connection is closed).
    SqliteFileName m_file;
    RangePanelsView* m_rangePanels = nullptr;
};

// The one instance.
TDMAllData& DMAllData();
// Closes the data module and resets it to its state at construction (tests);
// the instance stays the same object, so references to it stay valid.
void resetDMAllData();
