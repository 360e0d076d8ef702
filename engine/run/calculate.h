#pragma once
// The road of one rating: what the rating form's "Calculate" runs, as one
// engine entry. For the current series group (appState().Serial_Type) it
// reads the entries of the rating form (ratingForm()) into the rating state,
// fits or loads the series' polynomials, computes the operating point, checks
// it against the application range and the limits, and formats the results
// into the form's result labels:
//
//   group               sequence
//   0, 1, 8, 9, 13, 14  Read, the speed limits (series 93 to 97),
//                       FitPolynomialsFixedSpeed, then
//                       CalcPerformanceEcoPartLoad (series 2, 8, 9, 14, 15,
//                       refrigerant record "212", group 13): Check, Format or
//                       Clear; else CalcPerformance: Check, Format
//   2                   Read, FitPolynomialsFixedSpeed, CurModelNoInt,
//                       CalcPerformanceEcoPartLoad (series 22) or
//                       CalcPerformanceGroup2, Check, Format
//   3, 33, 34, 35       the speed limits, ComboCompTypeChange, Read,
//                       CalcPerformanceKJ, CheckEcoLiquidTempAndMotorCurrent,
//                       Format, the motor current labels (3, 33, 34), the
//                       approaching-limits message
//   4, 5                Read, the speed limits, FitPolynomialsPerSpeed,
//                       CalcPerformance, Check, Format
//   10, 12              Read, the speed limits (series 105 to 107, 122),
//                       FitPolynomialsFixedSpeed, CalcPerformanceGroup10,
//                       Check, Format
//   15                  Read, CalcPerformanceGroup15, Check, Format or Clear,
//                       then bnTable, bnTData, Outline and bnPerformanceNote
//                       disabled
//   others              nothing
//
// The speed limits (RatingSpeedEntryRefusals, engine/checks/limitchecks.h):
// a speed entry (or guide-vane opening) outside the range the form shows
// stops the run before anything is rated (speedRefused); every such entry is
// refused by the one run.
//
// Before the dispatch: when EditUsefulSH is visible a useful superheat above
// the suction superheat stops the run; ActiveP_Const is taken from the
// series' economizer constant; groups 0, 1, 8, 9, 13, 14 set SpecialModel and
// clear OnRangeBorder.
//
// While ratingState().TableMode is set (the table form computes a grid) the
// run only reads, fits and calculates (group 15 excepted, which runs as
// usual); the calculation writes TableCellResults itself. While SilentMode is
// 1 the run shows no message box for a failed step or a refused check; the
// failure is returned instead, and a refused check is also handed to
// keepMessage (ShowCheckFailure, engine/checks/limitchecks.h).
//
// A table error (engine/data/tableerrors.h) is the failure of the step that met
// it: its message, the run stopped, tableError set.
//
// A step that fails stops the run: nothing after it runs, so a refused
// calculation is never followed by the checks or by formatting of the
// figures of an earlier run. On the economizer and part-load path and for
// group 15 a refused calculation clears the results, as a refused check does
// there.
//
// What stays with the rating form: the repeated silent run after the Vi
// change (ViSelectionUsed), emptying edtVi_Ini, the Vi recalculation
// (VI_change_calc, when viStepDue) and the buttons' states afterwards,
// including the approaching-limits message of the other groups.
#include <QString>

#include <functional>

struct CalculateResult {
    // False when a step stopped the run (its message shown, or silent); the
    // rating form then leaves its buttons as they are.
    bool completed = false;
    // The results were formatted into the result labels.
    bool formatted = false;
    // Groups 0, 1, 8, 9, 13, 14 after CalcPerformance (not in table mode):
    // the form's Vi step may recompute for the chosen Vi.
    bool viStepDue = false;
    // Text of the failed step, or of the limit check that refused the point
    // (the run then counts as completed, unformatted); "" when its language
    // rule gives no text.
    QString message;
    // The run stopped on a table error (a value of the tables that cannot be
    // read): every other point of a table would stop on it too.
    bool tableError = false;
    // The speed entry lay outside the range its form shows: nothing was
    // rated (and, outside a table build, the entry now holds the limit).
    bool speedRefused = false;
};

// Receives the name of each engine step as it starts ("ReadPerformanceInputs",
// "FitPolynomialsFixedSpeed", "CalcPerformance", "CheckApplicationLimits",
// "FormatPerformanceResults", "ClearPerformanceResults", ...). Handlers run
// on the form (ComboCompTypeChange, KJcheckMotor) are the form's to record.
using CalculateTrace = std::function<void(const QString& step)>;

// Runs the sequence for the current series group on the current rating
// form. Without a rating form nothing runs (completed false, message set).
CalculateResult Calculate(const CalculateTrace& trace = {});

// True when the series group has its calculation on the economizer and
// part-load road: series 2, 8, 9, 14, 15, refrigerant record "212" or
// group 13.
bool UsesEcoPartLoadCalculation(int serialNo, int serialType, const QString& curRefNo);
