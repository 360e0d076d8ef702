#pragma once
#include "engine/base/runstatus.h"

#include <QString>

#include <optional>
#include <vector>
// The checks that decide, after the operating point of a rating has been
// computed, whether its results may be shown.
//
// A failed check shows nothing: it returns its message in the status (a
// refusal, shown as a warning, or an error), and its caller shows it once
// (ShowCheckFailure); the rating run then formats nothing. A notice shows a
// message at once and lets the run go on. Messages follow the house language
// rules (messages.h): unless said otherwise the traditional-Chinese text for
// "_TR" and English for every other suffix (refusalTextBySuffix: a refused
// point always says why); a notice is English for "_eng" and "_GB" and
// nothing for a suffix other than these and "_TR" (the point passes).

// Every series, in this order (the first failure ends the check):
//  1. economizer on series 14, 15 or refrigerant record "212" above
//     -15 °C SST;
//  2. the application-range polygon (InApplicationRange; the key by series:
//     VD5V_Type for the envelope-set series, which series 105 and 106 first
//     set from the EditRPM entry; else 4 for the economizer / part-load /
//     model cases, else 1);
//  3./4. liquid subcooling upper and lower bounds (not with an "Auto" liquid
//     entry; the lower bound without economizer is said by MessageLangID,
//     then by the language suffix when that gives another text, in English
//     when neither does: the status carries the second text,
//     refusalTextsByMessageLangIDThenSuffix);
//  5. UsefulSuperheat and SuctionSuperheat rounded again to 0.001;
//  6.-9. suction superheat within 0.1 K .. SH_Hi, useful superheat within
//     0.1 K .. suction superheat;
//  10./11. expected discharge temperature at most 110 °C (140 °C for series
//     102, 9 and 8);
//  12. notice above 125 °C SCT for refrigerant records "100" and "186";
//  13./14. expected discharge temperature at least 45 °C and SCT + 5 K;
//  15./16. part load within the form's lower bound .. 100 % (a refused entry
//     is written back as the bound);
//  17. groups 4 and 5: CheckSpeedLimits at CurRPM;
//  18. notice of specially customized parts at high SCT for refrigerant
//     records "139", "141" (above 85 °C), "140", "221" (above 90 °C).
// Entries the check must read from the rating form but cannot convert (the
// speed entry of series 105 and 106, the part-load entry of group 10) fail
// the rating with the conversion message (an error). A table error (a range
// table that cannot be read) fails it with tableError set
// (engine/data/tableerrors.h).
RunStatus CheckApplicationLimits();

// How the caller of a check shows its failure: once, with its kind, unless
// the run is silent; a silent run hands it to keepMessage instead (a batch
// run lists it in its summary), a table error excepted (the batch stops on
// it). A refusal with a second text shows (or keeps) that one after the
// first. A failure without a text shows nothing.
void ShowCheckFailure(const RunStatus& st);

class RatingFormPort;

// ---- The speed entry and its range -----------------------------------------
// What a speed entry holds: a frequency (Hz, or a rotation speed in rpm) or
// a guide-vane opening. The refusals name it.
enum class SpeedEntryKind { Frequency, IgvPosition };

// The range a speed entry offers, as its range label shows it, and the unit
// its limits are named with (" Hz", " rpm", " %", ...).
struct SpeedEntryRange {
    int lo = 0;
    int hi = 0;
    SpeedEntryKind kind = SpeedEntryKind::Frequency;
    QString unit;
};

// A speed outside its range: the limit it passed and the message naming it,
// English in every language: "Frequency is too high!\r\nFrequency high
// limit : " + limit + unit (and "... too low!" / "... low limit"), for an
// opening "Igv. Position is too high!\r\nIgv. Position high limit : " +
// limit + unit (and low).
struct SpeedRefusal {
    int limit = 0;
    QString message;
    // The refused entry is the rating form's second one, the guide-vane
    // opening of groups 34 and 35 (EditRPM2), not the speed (EditRPM).
    bool opening = false;
};
std::optional<SpeedRefusal> SpeedRefusalOf(double speed, const SpeedEntryRange& range);

// The highest frequency (Hz) a frequency-controlled screw (groups 4 and 5)
// is rated at: the model's upper limit RpmLimitHi, but no more than the top
// of the rating form's frequency entry (which follows the supply's
// frequency and is the limit its range label shows).
int FrequencyHighLimit(const RatingFormPort& form);

// The range of the rating form's speed entry for the current series, for
// every series whose form shows the entry with a range label:
//  - groups 4, 5: RpmLimitLo .. FrequencyHighLimit, in Hz;
//  - series 93 to 95, 105 to 107, 122 and groups 34, 35 (Hz), series 96 and
//    97 (rpm), groups 3 and 33 (guide-vane opening, %): the limits of the
//    entry's up-down control, which the range label shows.
// Nothing for a series whose entry has no range (a fixed speed, a hidden or
// read-only entry).
std::optional<SpeedEntryRange> RatingSpeedEntryRange(const RatingFormPort& form);

// Every entry of the rating form outside its range, in this order: the speed
// entry, its text as a number, outside that range; then, for groups 34 and
// 35, their guide-vane opening (EditRPM2) outside the limits of its up-down
// control, which its range label shows (in %). Empty for a series without a
// range, entries within it, or an entry that is no number (the reading of
// the entries reports that).
std::vector<SpeedRefusal> RatingSpeedEntryRefusals(const RatingFormPort& form);
// The first of them, if any.
std::optional<SpeedRefusal> RatingSpeedEntryRefusal(const RatingFormPort& form);

// `speed` outside the rating form's speed range: a refusal with its message
// and, with `setEntries`, the speed entry and its up-down control set to the
// limit.
RunStatus CheckSpeedLimits(RatingFormPort& form, double speed, bool setEntries);
// The same for the entries as typed (RatingSpeedEntryRefusals): every entry
// outside its range is refused at once, the speed's message first and the
// opening's as the second text (ShowCheckFailure shows both); with
// `setEntries` each refused entry is set to its limit.
RunStatus CheckSpeedEntry(RatingFormPort& form, bool setEntries);

// After the KJ family's calculation; acts only for groups 34 and 35:
//  - with the "Subcooler" economizer mode, a liquid temperature below the
//    saturated economizer temperature is refused (English for "_eng" and
//    "_GB", the Chinese text for every other suffix);
//  - group 35: MotorCurrent from PowerInput, SupplyVolt and PowerFactor, and
//    a notice (shown at once) when it reaches the model's maximum continuous
//    current (KJcheckMotor of the rating form, frequency 0). A zero supply
//    voltage or power factor gives no current: an error.
// Success otherwise; a table error fails with tableError set.
RunStatus CheckEcoLiquidTempAndMotorCurrent();

// ---- Single checks, shared with the selection's entry checks --------------
// Each gives the message of a refused entry (English and traditional
// Chinese), or nothing when the entry passes.
struct RefusalText {
    QString english;
    QString chinese;
};
// The suction superheat that the rating form's suction entry stands for, in
// the unit it is typed in (K, or a °F difference): the entry when it is a
// superheat, else the suction gas temperature over the SST entry (rounded to
// 0.001, as the rating rounds it). Fails with the conversion message of the
// text that is not a number.
RunStatus TypedSuctionSuperheat(const QString& suctionText, const QString& teText, bool superheatMode,
                                double& superheat);
// The useful superheat check: the useful superheat above the suction superheat, or
// below 0.1 K (both K).
std::optional<RefusalText> UsefulSuperheatRefusal(double useful, double suction);
// The upper discharge check: the expected discharge temperature (°C) above 110 °C, or
// 140 °C for series 102, 9 and 8.
std::optional<RefusalText> DischargeTooHighRefusal(double disch, int serialNo);
// The lower discharge check: the expected discharge temperature (°C) below 45 °C or
// below SCT + 5 K.
std::optional<RefusalText> DischargeTooLowRefusal(double disch, double tc);
