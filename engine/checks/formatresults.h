#pragma once
// The last step of a rating: the rating state's results as the 26 texts of
// ResultTexts, shown in the rating form's result labels Edit_1 .. Edit_26.
//
// Slots (SI units; Imperial in brackets):
//   1 cooling capacity kW [kBtu/h]        14 saturated economizer temperature °C [°F]
//   2 liquid injection to chamber, kg/h   15 economizer pressure bar(a) [psia]
//   3 evaporator capacity                 16 oil volume flow m³/h [×3.66583333333333]
//   4 power input kW                      17 oil cooler outlet temperature
//   5 current A                           18 oil cooler capacity
//   6 COP [EER]                           19 discharge temperature without cooling
//   7 additional power of the injection   20 Vi (KJ family: pressure ratio)
//   8 suction mass flow kg/h [lb/h]       21 liquid injection to chamber capacity
//   9 discharge-side mass flow            22 liquid injection to motor, kg/h
//  10 operating-mode text                 23 liquid injection to motor capacity
//  11 liquid temperature                  24 isentropic efficiency %
//  12 economizer mass flow                25 volumetric efficiency %
//  13 subcooler load                      26 condenser capacity
// The standard branch (groups 0, 1, 2, 4, 5, 8, 9, 10, 12, 13, 14, 15) fills
// slots by the economizer box and the economizer kind (ComboEcoKind: 0
// injection to motor and chamber, 1 injection to motor and oil cooling, 2 the
// third kind; any other index leaves the kind-dependent slots as they were);
// the KJ branch (3, 33, 34, 35) fills every slot, shows the maximum allowed
// pressure ratio in Edit_27 and warns (in English for every language) when
// the pressure ratio exceeds it. Other groups only show the texts as they
// stand. A slot a branch does not set keeps its previous text.
//
// A slot whose figure cannot be worked out (a zero supply voltage, power
// factor, power input or up-down maximum in the current or COP) shows "--".
#include "engine/base/ratingstate.h"

// Formats the results into ResultTexts and the rating form's labels.
// Fails, writing nothing, without a rating form or when the KJ branch of
// groups 3 and 33 cannot convert the EditRPM entry (the text is returned for
// the caller to show).
RunStatus FormatPerformanceResults();

// Empties ResultTexts [1..26] and the form's 26 result labels (through the
// form's RatingFormPort::ClearPerformanceResults, which must only empty its
// labels and hide the notes that judge them), so that no earlier rating's
// figures are shown, printed or exported as the current one's.
void ClearPerformanceResults();

// The Vi of the series rated in steps (slot 20 of SerialNo 93, 94, 96, 97
// and 131): "Low", "Medium", "High" in the user's language (textOfLanguage).
enum class ViLevel { Low, Medium, High };
QString ViLevelText(ViLevel level);
