#pragma once
// The first step of every rating run: the rating form's entries into the
// rating state.
#include "engine/base/ratingstate.h"

#include <QString>

#include <optional>

// Reads the operating conditions from the rating form (ratingForm()) into
// ratingState(): WorkTE, WorkTC, SuctionGasEntry, UsefulSuperheat, CurRPM2,
// AutoLiquidFlag, LiquidEntry, DischTempEntry, CurRPM, SupplyHz, SupplyVolt,
// PartLoad, EcoFlag; converts Imperial entries (UnitSystem = 1) to °C and K;
// derives SuctionSuperheat; rounds UsefulSuperheat, SuctionSuperheat and
// LiquidEntry to 0.001 (half to even); clears MotorInjectionFlow; looks up
// CondPressure (dew pressure at WorkTC), CondBubbleTemp (bubble temperature
// at that pressure) in the open property tables and derives Subcooling.
//
// An entry that is not a number stops the step with a failure naming the
// text; the values read before it stay in the rating state. The supply text
// never fails: a part that does not convert gives 50 Hz or 220 V. Without a
// rating form the step fails and changes nothing.
RunStatus ReadPerformanceInputs();

// The condensing pressure (dew pressure at WorkTC) with its bubble
// temperature, and the subcooling the liquid entry gives (AutoLiquidTemp,
// the entry itself, or the bubble temperature less the entered liquid
// temperature), in the rating state. The property tables of the refrigerant
// must be open.
void SetCondensingStateAndSubcooling();

// Supply frequency of a power-supply text: the two characters just before
// the first "Hz", written in either case, as an integer ("380V-3-60Hz" and
// "380v-3-60hz" -> 60); nothing when there is no "Hz" or they do not
// convert.
std::optional<int> supplyHzOf(const QString& powerText);
// The warning for a supply text that gives no frequency.
QString noSupplyFrequencyMessage(const QString& powerText);
// The warning for a supply text that gives no voltage a supply can have.
QString noSupplyVoltageMessage(const QString& powerText);
// Supply voltage of a power-supply text: everything before the first "V",
// written in either case, as an integer ("380V-3-60Hz" -> 380); nothing
// when there is no "V" or it does not convert.
std::optional<int> supplyVoltOf(const QString& powerText);
// The warning for a supply text whose frequency is not one a supply row may
// hold (10 to 99 Hz, written in two digits).
QString supplyFrequencyRangeMessage(const QString& powerText);
// The warning for a supply text that gives a frequency a supply row may hold
// written otherwise than as the two digits right before "Hz" ("50 Hz",
// "050Hz", "60.0Hz"): it says how to write it.
QString supplyFrequencyFormMessage(const QString& powerText);
// The warning for a supply text whose frequency `hz` a series has no
// figures for (only 50 Hz and 60 Hz).
QString supplyFrequencyNotRatedMessage(const QString& powerText, int hz);
// Why a supply text (one typed into a supply list) cannot be rated as it
// stands on the series `serialNo` of group `seriesGroup`, the same in every
// window: it gives no voltage a supply row may hold (1 to 32767 V); no
// frequency, on a series whose rating reads one
// (seriesReadsSupplyFrequency); a frequency ("Hz") not written as two
// digits right before "Hz" ("50 Hz", "050Hz": told how to write it) or not
// one a supply row may hold (10 to 99 Hz: "120Hz" would be read as 20 Hz);
// or another frequency than 50 Hz and 60 Hz, the only ones a series has
// figures for but the frequency-controlled screws (whose speed is entered).
// "V" and "Hz" may be written in either case. The warning naming the text;
// nothing when the rating reads the supply it shows.
std::optional<QString> supplyTextProblem(const QString& powerText, int serialNo, int seriesGroup);

class TSafeTable;

// The voltage and frequency of the supply row the supply table stands on, as
// the supply lists write them. A value no supply can have makes the row
// damaged: RowValueError naming the field and the model the row belongs to,
// so that nothing is rated on it. That is an empty field, a value that is
// no number (a text, a "nan") and one outside the field's range
// (physicalFieldRange: no voltage of 0 or below, a frequency of two
// digits). The fallbacks above are for a supply text typed into a list,
// never for a stored row.
struct SupplyRowTexts {
    QString volt;
    QString hz;
};
SupplyRowTexts ReadSupplyRow(TSafeTable& supplies);

// Text of the failure of a number entry that does not convert.
QString notAFloatMessage(const QString& text);
QString notAnIntegerMessage(const QString& text);
