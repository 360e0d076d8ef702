#pragma once
// Refrigerant property tables and their lookups.
//
// Three dBase tables per refrigerant number N (1..19) in the program
// directory: "Satur" + N + ".dbf" (saturation keyed by pressure),
// "Spftr" + N + ".dbf" (saturation keyed by temperature) and
// "Suphr" + N + ".dbf" (subcooled liquid and superheated vapour states).
// OpenPropertyTables reads them into sorted in-memory arrays; the four
// lookups search those arrays and write their result records in
// propertyResults(), one record per lookup, overwritten by every call.
//
// Units: pressure kgf/cm2 absolute, temperature deg C, specific volume m3/kg,
// enthalpy kcal/kg, entropy kcal/(kg K).
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

// ---- Stored column offsets -------------------------------------------------
// Every column except the Suphr keys KEY1 and KEY2 is stored shifted by a
// whole-number constant of its own. "Raised" columns are stored as
// true + offset, "lowered" columns as true - offset:
//   Satur: raised ABSPRESS (Key), STC, V1, H1, S1; lowered STC2, V2, H2, S2
//   Spftr: raised STC (Key), ABSPRESS1, V1, H1, S1; lowered ABSPRESS2, V2, H2, S2
//   Suphr: raised ABSPRESS (Key), V2, S2; lowered TC, H2
// The members below are the constants themselves (all >= 0); the sense is
// fixed by the column.
struct PropertyColumnOffsets {
    // Key column of Satur (ABSPRESS) and Spftr (STC), and Suphr's ABSPRESS.
    double Key = 0;
    struct SaturCols {
        double STC = 0, STC2 = 0, V1 = 0, V2 = 0, H1 = 0, H2 = 0, S1 = 0, S2 = 0;
    } Satur;
    struct SpftrCols {
        double ABSPRESS1 = 0, ABSPRESS2 = 0, V1 = 0, V2 = 0, H1 = 0, H2 = 0, S1 = 0, S2 = 0;
    } Spftr;
    struct SuphrCols {
        double TC = 0, V2 = 0, H2 = 0, S2 = 0;
    } Suphr;
};

// The project's own constants: written into the shipped tables by the
// program-directory builder and removed by the lookups.
inline constexpr PropertyColumnOffsets PropertyColumnOffset{
    10,                                // Key
    {100, 100, 1, 3, 200, 300, 2, 3},  // Satur STC, STC2, V1, V2, H1, H2, S1, S2
    {20, 30, 2, 5, 150, 250, 3, 4},    // Spftr ABSPRESS1, ABSPRESS2, V1, V2, H1, H2, S1, S2
    {100, 7, 400, 5},                  // Suphr TC, V2, H2, S2
};

// The three tables and their columns in file order (fields "AA", "BB", ...).
enum class PropertyTableKind { Satur, Spftr, Suphr };
// Column names: Satur ABSPRESS, STC, STC2, V1, V2, H1, H2, S1, S2;
// Spftr STC, ABSPRESS1, ABSPRESS2, V1, V2, H1, H2, S1, S2;
// Suphr KEY1, KEY2, ABSPRESS, TC, V2, H2, S2.
QStringList propertyTableColumns(PropertyTableKind kind);
// dBase field name of column i: "AA", "BB", ...
QString propertyFieldName(int column);
// Shift of column i as stored: stored value = true value + shift (a raised
// column gives +offset, a lowered one -offset, the Suphr keys 0).
double propertyColumnShift(PropertyTableKind kind, int column, const PropertyColumnOffsets& offsets);
// File name of table `kind` of number n: "Satur" + n + ".dbf", ...
QString propertyTableFileName(PropertyTableKind kind, int n);

// The most records a table may claim. The shipped tables hold at most about
// 25,000 (Suphr6, R717), and a grid of the same ranges several times finer
// would not need ten times that. A table that claims more than forty times
// as many (a file of 80 MB or more; its columns would take 50 MB or more in
// memory) is no property table and is refused before a record is read or
// room for its records is reserved, as is a table whose header claims more
// records than its file holds.
inline constexpr int kMaxPropertyTableRecords = 1'000'000;

// ---- Result records --------------------------------------------------------
// Fields in index order; operator[] gives the same fields by index.

struct TSatByPResult {
    double STC = 0;   // 0 bubble temperature
    double STC2 = 0;  // 1 dew temperature
    double H1 = 0;    // 2 saturated liquid enthalpy
    double H2 = 0;    // 3 saturated vapour enthalpy
    double V1 = 0;    // 4 saturated liquid specific volume
    double V2 = 0;    // 5 saturated vapour specific volume
    double S1 = 0;    // 6 saturated liquid entropy
    double S2 = 0;    // 7 saturated vapour entropy
    static constexpr int Count = 8;
    double& operator[](int i);
    double operator[](int i) const;
};

struct TSatByTResult {
    double ABSPRESS1 = 0;  // 0 bubble pressure
    double ABSPRESS2 = 0;  // 1 dew pressure
    double H1 = 0;         // 2
    double H2 = 0;         // 3
    double V1 = 0;         // 4
    double V2 = 0;         // 5
    double S1 = 0;         // 6
    double S2 = 0;         // 7
    static constexpr int Count = 8;
    double& operator[](int i);
    double operator[](int i) const;
};

struct TStateResult {
    double STC = 0;                    // 0 bubble temperature at the pressure
    double H = 0;                      // 1 enthalpy of the state
    double S = 0;                      // 2 entropy of the state (StatePT); temperature of the state (StatePS), see T()
    double V = 0;                      // 3 specific volume of the state
    double H1 = 0;                     // 4 saturated liquid enthalpy at the pressure
    double H2 = 0;                     // 5 saturated vapour enthalpy at the pressure
    double STC2 = 0;                   // 6 dew temperature at the pressure
    double V1 = 0;                     // 7
    double V2 = 0;                     // 8
    double S1 = 0;                     // 9
    double S2 = 0;                     // 10
    double F11 = 0, F12 = 0, F13 = 0;  // 11..13 always 0
    double TwoPhase = 0;               // 14: 1.0 when the state lies in the two-phase zone
    static constexpr int Count = 15;
    // Field 2 read as the state's temperature (StatePS).
    double T() const { return S; }
    bool isTwoPhase() const { return TwoPhase == 1.0; }
    double& operator[](int i);
    double operator[](int i) const;
};

// ---- State ---------------------------------------------------------------
struct PropertyTableSet;  // the open tables (engine/properties/refprops.cpp)

struct PropertyResults {
    TSatByPResult SatByP;
    TSatByTResult SatByT;
    TStateResult StatePT;
    TStateResult StatePS;
    // The refrigerant's table number: set by OpenPropertyTables on success;
    // the rating form's refrigerant change also stores SelectRefTableNo's
    // result here (0 for a name without tables, the open tables staying).
    int RefTableNo = 0;
    // Number of the open tables (0: none). Set by OpenPropertyTables.
    int OpenTableNo = 0;
    // Offsets the tables to be opened were written with. The shipped tables
    // use PropertyColumnOffset; tests may open tables written with others.
    PropertyColumnOffsets Offsets = PropertyColumnOffset;
    // Directory OpenPropertyTables reads from; when empty, appState().AppDir,
    // and when that is empty too, the current directory (the program runs in
    // its own directory).
    QString TableDir;
    // The open tables (nullptr: none).
    std::shared_ptr<const PropertyTableSet> Tables;
};

PropertyResults& propertyResults();
// Closes the tables and clears every record (tests).
void resetPropertyResults();

// ---- Tables ----------------------------------------------------------------

// The table number of a refrigerant name: the first of the codes
// "134", "22", "404", "407", "410", "717", "1234ze", "1234yf", "513A", "450A",
// "R448A", "R449A", "R245fa", "R1233zd", "R744", "R290", "507", "600", "515"
// that the name contains (case-sensitive) gives 1..19; 0 when none does
// (then nothing should be opened: the open tables stay as they are).
int SelectRefTableNo(const QString& refName);

// Reads the three tables of number n (1..19) from the directory given by
// propertyResults().TableDir (see there) with propertyResults().Offsets.
// File names are matched without regard to case. Tables read before are
// kept in a small cache, so opening them again costs little. On success the
// new tables replace the open ones and RefTableNo = OpenTableNo = n. On failure (number
// out of range, file missing, no regular file, malformed, or claiming more
// records than its file holds or than kMaxPropertyTableRecords) the open
// tables and OpenTableNo stay, false is returned and `error` (when given)
// says why.
bool OpenPropertyTables(int n, QString* error = nullptr);
// True when tables are open.
bool propertyTablesOpen();

// ---- Ranges of the open tables --------------------------------------------
// The lookups answer from the rows of the open tables; beyond the first or
// last row they only extrapolate, and the figures mean nothing. A caller
// that takes a pressure or temperature from the user checks it against the
// range of the lookup it calls first. Each gives nothing when no tables are
// open; both ends belong to the range.
struct PropertyRange {
    double low = 0, high = 0;
    // False for a value that is not a number.
    bool contains(double x) const { return x >= low && x <= high; }
};
// Pressures of the saturation table by pressure (CalcSaturationByP).
std::optional<PropertyRange> saturationPressureRange();
// Temperatures of the saturation table by temperature (CalcSaturationByT).
std::optional<PropertyRange> saturationTemperatureRange();
// Pressures CalcStatePT answers: those of the saturation table by pressure
// within the lookup's own bounds 0.02..60 (nothing when none is left).
std::optional<PropertyRange> statePressureRange();
// Temperatures CalcStatePT answers from the tables at pressure P: those
// that the state rows of the tabulated pressure P, or of both tabulated
// pressures around it, cover, and the two-phase temperatures from the
// bubble to the dew temperature at P. Nothing when P lies outside
// statePressureRange().
std::optional<PropertyRange> stateTemperatureRange(double P);

// ---- Lookups -------------------------------------------------------------
// Without open tables every lookup leaves its record all zero.
// A key equal to a tabulated one gives that row exactly; between rows the
// values are interpolated linearly; beyond the first or last row they follow
// the straight line through the two end rows (nothing divides by zero, and
// no search runs unbounded).

// Saturation at absolute pressure P -> SatByP.
void CalcSaturationByP(double P);
// Saturation at temperature T -> SatByT.
void CalcSaturationByT(double T);
// State at pressure P and temperature T -> StatePT (all zero unless
// 0.02 <= P <= 60). Between bubble and dew temperature at P: TwoPhase = 1
// and fields 1..3 zero. Otherwise the states at T on the liquid or vapour
// rows of the two tabulated pressures around P, interpolated in pressure;
// where T lies across the saturation line at one of those pressures, that
// end moves onto the bubble or dew line at T. May also overwrite SatByT
// (when a row at exactly T lies across the saturation line).
void CalcStatePT(double P, double T);
// State at pressure P and entropy S -> StatePS (field 2 = temperature; all
// zero unless 0.7 <= P <= 50). S1 < S < S2 at P: TwoPhase = 1 and the lever
// rule between saturated liquid and vapour; S <= S1 liquid, S >= S2 vapour,
// interpolated in entropy on that side's rows and then in pressure.
void CalcStatePS(double P, double S);
