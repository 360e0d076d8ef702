#pragma once
// The tuning constants of the calculations as the data-maintenance window
// edits them: one input-box editor per Double field of the settings record
// (appState().InformRec) and its working variable of the same name, the
// standard power factor, and the integer switch of the table form.
//
// An editor:
//  1. default text := the record field formatted with the editor's mask;
//  2. input box (title, prompt, default text);
//  3. a confirmed text that converts (optional leading blanks, optional sign,
//     digits with an optional '.', optional exponent; nothing may follow)
//     goes into the working variable and the record field; a text that does
//     not convert changes nothing, and Cancel changes nothing either (the
//     value is not rounded to the mask); any number a calculation can use is
//     taken, negative ones and zero included; one it cannot use (a zero the
//     calculations divide by, see informFieldProblem) is refused with a
//     message saying why and changes nothing, so no saved setting is reset
//     at the next start;
//  4. the menu caption becomes the prefix + the record field formatted with
//     the mask (whatever happened in step 3).
// The record reaches the settings file when the main window closes.
#include "engine/base/informrec.h"

#include <QList>
#include <QString>
#include <optional>

struct TuningConstant {
    QString menuItem;                // objectName of the menu item
    double TInformRec::*field;       // record field
    double InformWorking::*working;  // working variable of the same name
    QString fieldName;               // the field's name (what it accepts)
    QString title;                   // input box title
    QString prompt;                  // input box prompt ("請輸入" + label + four blanks)
    QString mask;                    // mask of the editor (default text and caption)
    QString showMask;                // mask the window's show uses; empty: the item
                                     // keeps its design caption there
    QString captionPrefix;           // label + "...  "
};

// Every editor of the input-box family, standard power factor included
// (muPF_Std, field StdPF).
const QList<TuningConstant>& tuningConstants();
// The editor of a menu item; nullptr when the item has none.
const TuningConstant* findTuningConstant(const QString& menuItem);

// The conversion of step 3: nothing when the text does not convert.
std::optional<double> parseConstantText(const QString& text);
// The integer conversion of the table switch (optional leading blanks,
// optional sign, decimal digits, nothing after them).
std::optional<int> parseIntegerText(const QString& text);

// Prefix + the record field formatted with `mask`.
QString tuningConstantCaption(const TuningConstant& c, const QString& mask);
// The caption the window's show gives the item; nothing for the items that
// keep their design caption.
std::optional<QString> tuningConstantShowCaption(const TuningConstant& c);

// Runs the editor (steps 1 to 4) on appState(); returns the new caption.
QString editTuningConstant(const TuningConstant& c);

// The standard power factor (muPF_Std): UseStdPF := true in the working
// variable and the record first (also when the box is then cancelled), then
// the editor of StdPF. Returns the new caption of muPF_Std.
QString editStandardPowerFactor();

// The table switch (mu_Table1): default text := FullRangeTableOption
// formatted with "0.0"; a confirmed text that converts as an integer (any
// integer) goes into the record's FullRangeTableOption; the caption becomes
// "Table輸出客製...  " + the record value formatted with "0.0", which it
// returns. The table form reads the record field itself.
QString editFullRangeTableOption();
QString fullRangeTableCaption();
