#pragma once
// The model search behind the selection window's "Calculate": among the
// models of the current series and the chosen refrigerant, the two whose
// cooling capacities at the entered operating point bracket the required
// capacity, each rated for the two result columns.
//
// SelectionCalculate dispatches by series group:
//  - 0, 1, 2, 8, 9, 10: SelectFixedSpeed (each model rated by
//    CalcModelPerformance);
//  - 4, 5: SelectVariableFrequency at the frequency entered (models whose
//    speed range excludes it are passed over);
//  - 3, 33, 34, 35: SelectIgvPosition at the guide-vane opening entered
//    (the economizer cycle);
// after refusing a speed outside the group's rated speeds (the entry is then
// set to the limit).
//
// Every search first runs the window's refrigerant change, reads and checks
// the entries (required capacity, temperatures, superheat and subcooling
// limits, and the rating form's checks of the useful superheat and the
// expected discharge temperature; differences and the liquid entry taken
// to 0.001 K), then walks the models in table order, rating each as its
// column would show it: a model whose cooling capacity is at or below the
// requirement becomes the lower one (a later equal one replaces it), the
// first at or above it becomes the upper one and ends the walk. Column 1
// shows the lower model, column 2 the upper; a column without a model is
// empty. The texts go to selectionState().SelResultTexts. Within a search
// the fits of the rating points are read once and scaled per model
// (SelFitReuse).
//
// A model whose own row cannot be read (selection/modelrow.h: a field of its
// row, its power-factor curve, its stored polynomials, its polynomials
// scaled by its P_Times and Q_Times) is left out: the walk says so when it
// meets the model, in one warning (the tables' message, then that the model
// was left out, by MessageLangID as the input checks), and goes on with the
// next model, so that every other model is rated as on whole tables and
// neither column shows the damaged one. Each search that meets the model
// says it again. Damage the models share (the refrigerant's row, the
// rating points and their fit, the range tables) ends the search as before.
//
// Messages (refused entries, failures of the fits and the cycle) are shown
// through showMessage; the window reads the outcome to set its buttons.
#include "engine/base/ratingstate.h"
#include "engine/checks/limitchecks.h"

#include <QString>

class SelectionFormPort;

enum class SelectionEnd {
    NoSearch,      // a series group without a search
    SpeedRefused,  // the speed lies outside the rated speeds: the entry was set to the limit
    InputRefused,  // an entry was refused with a message; the result columns are as they were
    Failed,        // a fit or a rating failed with a message; the result columns are empty
    Done,          // both columns written (either may be empty when no model fits)
};

struct SelectionOutcome {
    SelectionEnd end = SelectionEnd::NoSearch;
    int lower = -1;  // 1-based position of the model in column 1, -1 none
    int upper = -1;  // of the model in column 2
    bool resultsWritten() const { return end == SelectionEnd::Done; }
};

// The series groups with a search: 0, 1, 2, 8, 9, 10 (fixed speed), 4, 5
// (frequency), 3, 33, 34, 35 (guide vanes). The others (12 to 15, ...) are
// rated with the rating form only.
bool SelectionSearchCovers(int serialType);
// "The model selection does not cover the series <name>; ..." for the
// current series.
QString SelectionNotCoveredMessage();

// "Calculate": speed entry, ActiveP_Const, speed test, dispatch.
SelectionOutcome SelectionCalculate(SelectionFormPort& form);

SelectionOutcome SelectFixedSpeed(SelectionFormPort& form);
SelectionOutcome SelectVariableFrequency(SelectionFormPort& form);
SelectionOutcome SelectIgvPosition(SelectionFormPort& form);

// ---- Pieces, public for the window and the tests ----------------------------

// The bracketing walk: below starts at 0, above at 1.0E8 W.
struct SelectionBracket {
    double target = 0;  // W
    double below = 0.0;
    double above = 1.0e8;
    int lower = -1;
    int upper = -1;
    // Takes model i with capacity `cap` (W); true when the walk ends here.
    bool take(int i, double cap);
};

// The search prologue: the refrigerant change, the required capacity (W,
// returned), the entries into selectionState() (converted from Imperial
// display), the condensing state and the superheat and subcooling checks.
// Empty after a refused entry (its message shown).
std::optional<double> SelectionPrologue(SelectionFormPort& form);

// Writes result column `column` (1 or 2) from the figures in
// selectionState() with `modelName` in row 0; rows 10..13 only when
// `withOilFigures` (else empty).
void SelFormatResultColumn(int column, const QString& modelName, bool withOilFigures = true);
void SelClearResultColumn(int column);

// Texts of the input checks, by MessageLangID (English when the setting
// names no language: a refused entry always says why).
// (MessageLangID 1028/2052 the Chinese text, 1033 English, any other
// value the language the user chose.)
QString SelCheckText(const QString& english, const QString& chinese);
QString SelCheckText(const RefusalText& text);
