/*
 * Turns the rating form's text entries into the rating state, and judges power-supply texts.
 * supplyVoltOf and supplyHzOf read a supply text by position, and supplyTextProblem checks the
 * same text against the ranges a supply row may hold before picking one of the message builders.
 * readPerformanceInputs reads the entries in a fixed order and stops at the first that is no
 * number. It then converts Imperial units, derives and rounds, and ends with
 * SetCondensingStateAndSubcooling, which reads the open property tables.
 */
#include "engine/point/ratinginputs.h"

#include "engine/base/appstate.h"
#include "engine/base/messages.h"
#include "engine/base/numbers.h"
#include "engine/base/ratingformport.h"
#include "engine/base/seriesgroup.h"
#include "engine/base/units.h"
#include "engine/data/schema.h"
#include "engine/data/tableerrors.h"
#include "engine/properties/refprops.h"

#include <climits>
#include <cmath>
#include <utility>

QString notAFloatMessage(const QString& text)
{
    return quotedText(text) + QStringLiteral(" is not a valid floating point value");
}

QString notAnIntegerMessage(const QString& text)
{
    return quotedText(text) + QStringLiteral(" is not a valid integer value");
}

QString noSupplyFrequencyMessage(const QString& powerText)
{
    return QStringLiteral("The power supply ") + quotedText(powerText, QLatin1Char('"')) +
           QStringLiteral(" gives no frequency (such as \"400V-3-50Hz\").");
}

QString noSupplyVoltageMessage(const QString& powerText)
{
    // The limits quoted are the same "Power"/"Volt" range that supplyTextProblem tests against, so
    // the message always names the bounds that were failed.
    const auto range = physicalFieldRange(QStringLiteral("Power"), QStringLiteral("Volt"));
    return QStringLiteral("The power supply ") + quotedText(powerText, QLatin1Char('"')) +
           QStringLiteral(" gives no voltage from %1 to %2 V (such as \"400V-3-50Hz\").")
               .arg(FloatToStr(range->low), FloatToStr(range->high));
}

QString supplyFrequencyRangeMessage(const QString& powerText)
{
    const auto range = physicalFieldRange(QStringLiteral("Power"), QStringLiteral("Hz"));
    return QStringLiteral("The power supply ") + quotedText(powerText, QLatin1Char('"')) +
           QStringLiteral(" gives no frequency from %1 to %2 Hz (such as \"400V-3-50Hz\").")
               .arg(FloatToStr(range->low), FloatToStr(range->high));
}

QString supplyFrequencyFormMessage(const QString& powerText)
{
    return QStringLiteral("The power supply ") + quotedText(powerText, QLatin1Char('"')) +
           QStringLiteral(" does not give its frequency as two digits right before \"Hz\" (such as \"400V-3-50Hz\").");
}

QString supplyFrequencyNotRatedMessage(const QString& powerText, int hz)
{
    return QStringLiteral("The power supply ") + quotedText(powerText, QLatin1Char('"')) +
           QStringLiteral(" gives %1 Hz: the figures of this series are for 50 Hz and 60 Hz only.").arg(hz);
}

namespace {

// Where the first "Hz" of a supply text stands, written in either case; -1
// when there is none.
qsizetype hertzAt(const QString& powerText)
{
    return powerText.indexOf(QLatin1String("Hz"), 0, Qt::CaseInsensitive);
}

// The number a supply text writes before its "Hz" at `at`, however it is
// written ("50 Hz", "050Hz", "60.0Hz"); nothing when there is none.
std::optional<double> numberBeforeHertz(const QString& powerText, qsizetype at)
{
    // Walks back from "Hz" over spaces, then over digits and dots: in "400V-3-60.0 Hz" end skips
    // the space, start backs over "60.0", and the result is 60.
    qsizetype end = at;
    while (end > 0 && powerText.at(end - 1).isSpace())
        --end;
    qsizetype start = end;
    while (start > 0 && (powerText.at(start - 1).isDigit() || powerText.at(start - 1) == QLatin1Char('.')))
        --start;
    return StrToFloat(powerText.mid(start, end - start));
}

}  // namespace

std::optional<QString> supplyTextProblem(const QString& powerText, int serialNo, int seriesGroup)
{
    // The ranges a supply row of the tables may hold.
    auto within = [](double v, const char* field) {
        const auto range = physicalFieldRange(QStringLiteral("Power"), QString::fromLatin1(field));
        return v >= range->low && v <= range->high;
    };
    // Voltage is judged first, so a text wrong in both voltage and frequency gets only the voltage
    // message.
    const auto volt = supplyVoltOf(powerText);
    if (!volt || !within(*volt, "Volt"))
        return noSupplyVoltageMessage(powerText);
    const qsizetype at = hertzAt(powerText);
    // A text with no "Hz" at all is a problem only on series whose rating reads the frequency.
    if (at < 0)
        return seriesReadsSupplyFrequency(serialNo, seriesGroup)
                   ? std::optional<QString>(noSupplyFrequencyMessage(powerText))
                   : std::nullopt;
    // The frequency is read from the two characters before "Hz": written
    // otherwise ("50 Hz", "050Hz", "60.0Hz", "120Hz") it would be misread.
    const auto hz = supplyHzOf(powerText);
    // The `hz &&` test guards the index: supplyHzOf gives nothing when fewer than two characters
    // precede "Hz", so at - 2 is never negative here. A third digit or dot before the pair rejects
    // it. "120Hz" fails this test, reads 120 through numberBeforeHertz, falls outside the range
    // and gets the range message. "050Hz" reads 50, inside the range, and gets the form message.
    const bool twoDigits = hz && powerText.at(at - 2).isDigit() && powerText.at(at - 1).isDigit() &&
                           !(at >= 3 && (powerText.at(at - 3).isDigit() || powerText.at(at - 3) == QLatin1Char('.')));
    if (!twoDigits || !within(*hz, "Hz")) {
        // A frequency a supply may have, written another way, is told how
        // to write it; any other, that there is no such frequency.
        const auto written = numberBeforeHertz(powerText, at);
        return written && within(*written, "Hz") ? supplyFrequencyFormMessage(powerText)
                                                 : supplyFrequencyRangeMessage(powerText);
    }
    // Frequency-screw groups accept any frequency that passed the range test; every other group
    // accepts only 50 or 60.
    if (!isFrequencyScrewGroup(seriesGroup) && *hz != 50 && *hz != 60)
        return supplyFrequencyNotRatedMessage(powerText, *hz);
    return std::nullopt;
}

std::optional<int> supplyHzOf(const QString& powerText)
{
    const qsizetype pos = hertzAt(powerText);
    // pos < 2 also covers -1, when there is no "Hz".
    if (pos < 2)
        return std::nullopt;
    const auto v = StrToInt(powerText.mid(pos - 2, 2));
    if (!v)
        return std::nullopt;
    return static_cast<int>(*v);
}

std::optional<int> supplyVoltOf(const QString& powerText)
{
    const qsizetype pos = powerText.indexOf(QLatin1Char('V'), 0, Qt::CaseInsensitive);
    if (pos < 0)
        return std::nullopt;
    // Everything before the first "V": "380V-3-60Hz" gives "380". A value beyond int is treated
    // like text that does not convert.
    const auto v = StrToInt(powerText.left(pos));
    if (!v || *v < INT_MIN || *v > INT_MAX)
        return std::nullopt;
    return static_cast<int>(*v);
}

SupplyRowTexts ReadSupplyRow(TSafeTable& supplies)
{
    SupplyRowTexts out;
    // Each pass writes through the pointer into out, first volt and then hz, and throws at the
    // first damaged field.
    for (auto [name, text] : {std::pair{"Volt", &out.volt}, std::pair{"Hz", &out.hz}}) {
        const QString fieldName = QString::fromLatin1(name);
        const TField field = supplies.FieldByName(fieldName);
        const QString stored = field.AsString().trimmed();
        // A blank field is rejected before conversion so that it gets its own text rather than
        // AsInteger's.
        if (stored.isEmpty())
            throw field.ValueError(QStringLiteral("an empty value is not accepted"));
        const int value = field.AsInteger();  // throws for a value that is no number
        if (const auto outside = outsidePhysicalRange(supplies.TableName(), fieldName, value, stored))
            throw field.ValueError(*outside);
        // (The number as the rating reads it back from the list.)
        *text = IntToStr(value);
    }
    return out;
}

namespace {

// Reads a number entry into `target`; false (with the failure text) when the
// text is not a number.
bool readFloat(const QString& text, double& target, RunStatus& status)
{
    const auto v = StrToFloat(text);
    if (!v) {
        status = RunStatus::failure(notAFloatMessage(text));
        return false;
    }
    target = *v;
    return true;
}

}  // namespace

// ReadPerformanceInputs without the guard against table errors.
static RunStatus readPerformanceInputs()
{
    RatingFormPort* form = ratingForm();
    if (!form)
        return RunStatus::failure(noRatingFormMessage());
    RatingState& s = ratingState();
    RunStatus status;

    // The || chain stops at the first entry that fails. status then holds that entry's message,
    // and the entries read before it stay in the rating state.
    if (!readFloat(form->EditTEText(), s.WorkTE, status) || !readFloat(form->EditTCText(), s.WorkTC, status) ||
        !readFloat(form->EditSuctionSHText(), s.SuctionGasEntry, status) ||
        !readFloat(form->EditUsefulSHText(), s.UsefulSuperheat, status) ||
        !readFloat(form->EditRPM2Text(), s.CurRPM2, status))
        return status;

    const QString liquid = form->EditLiquidTempText();
    // With "Auto", LiquidEntry gets 5.0, but AutoLiquidFlag makes SetCondensingStateAndSubcooling
    // take the subcooling from AutoLiquidTemp instead of that entry.
    if (liquid == QLatin1String("Auto")) {
        s.AutoLiquidFlag = true;
        s.LiquidEntry = 5.0;
    } else {
        s.AutoLiquidFlag = false;
        if (!readFloat(liquid, s.LiquidEntry, status))
            return status;
    }

    if (!readFloat(form->EditDischTempText(), s.DischTempEntry, status))
        return status;
    const QString rpmText = form->EditRPMText();
    const auto rpm = StrToFloat(rpmText);
    if (!rpm)
        return RunStatus::failure(notAFloatMessage(rpmText));
    // The speed is truncated toward zero; a figure beyond the integer range
    // is no speed at all.
    if (!(std::fabs(*rpm) < 2147483648.0))
        return RunStatus::failure(notAnIntegerMessage(rpmText));
    s.CurRPM = static_cast<int>(Trunc(*rpm));

    const QString power = form->ComboPowerText();
    // A power text that does not convert falls back to 50 Hz and 220 V instead of failing the
    // step.
    s.SupplyHz = supplyHzOf(power).value_or(50);
    s.SupplyVolt = supplyVoltOf(power).value_or(220);

    double partLoadEntry = 0;
    if (!readFloat(form->EditPartLoadText(), partLoadEntry, status))
        return status;
    // The part load is entered in percent: 75 gives 0.75.
    s.PartLoad = partLoadEntry / 100.0;

    s.EcoFlag = form->chkIsEconomiserChecked() ? QStringLiteral("1") : QStringLiteral("0");

    if (isImperial()) {
        s.WorkTE = FahrenheitToCelsius(s.WorkTE);
        s.WorkTC = FahrenheitToCelsius(s.WorkTC);
        s.DischTempEntry = FahrenheitToCelsius(s.DischTempEntry);
        // Combo index 0 means the entry is a difference, so it is converted as a kelvin
        // difference; any other index converts it as a temperature.
        s.SuctionGasEntry = form->ComboTGasItemIndex() != 0 ? FahrenheitToCelsius(s.SuctionGasEntry)
                                                            : FahrenheitToKelvinDifference(s.SuctionGasEntry);
        s.LiquidEntry = form->ComboTLiquidItemIndex() != 0 ? FahrenheitToCelsius(s.LiquidEntry)
                                                           : FahrenheitToKelvinDifference(s.LiquidEntry);
        s.UsefulSuperheat = FahrenheitToKelvinDifference(s.UsefulSuperheat);
    }

    // Derived only after the unit conversion, so it works in °C and K.
    s.SuctionSuperheat = EnteredSuctionSuperheat(s);

    s.UsefulSuperheat = RoundTo(s.UsefulSuperheat, 3);
    s.SuctionSuperheat = RoundTo(s.SuctionSuperheat, 3);
    s.LiquidEntry = RoundTo(s.LiquidEntry, 3);

    s.MotorInjectionFlow = 0;

    // This runs last because it needs the final WorkTC, LiquidEntry and AutoLiquidFlag.
    SetCondensingStateAndSubcooling();
    return RunStatus::success();
}

void SetCondensingStateAndSubcooling()
{
    RatingState& s = ratingState();
    PropertyResults& props = propertyResults();
    // Dew pressure at WorkTC, then the bubble temperature at that pressure. When the tables give
    // equal bubble and dew temperatures, CondBubbleTemp comes back as WorkTC.
    CalcSaturationByT(s.WorkTC);
    s.CondPressure = props.SatByT.ABSPRESS2;
    CalcSaturationByP(s.CondPressure);
    s.CondBubbleTemp = props.SatByP.STC;

    // In SubcoolingMode the liquid entry already is the subcooling. Otherwise it is a temperature
    // taken from the bubble point, e.g. 40 − 35 gives 5 K.
    if (s.AutoLiquidFlag)
        s.Subcooling = s.CondBubbleTemp - s.AutoLiquidTemp;
    else if (s.SubcoolingMode)
        s.Subcooling = s.LiquidEntry;
    else
        s.Subcooling = s.CondBubbleTemp - s.LiquidEntry;
}

RunStatus ReadPerformanceInputs()
{
    return GuardTableErrors(readPerformanceInputs);
}
