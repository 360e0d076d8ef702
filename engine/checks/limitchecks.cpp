/*
 * Checks a rating's entries and state against the series' limits, builds refusals with English and
 * Chinese texts, and checks the speed and guide-vane entries against their ranges.
 * checkApplicationLimits tests in a fixed order and returns at the first refusal. Its notices are
 * shown but let the run go on, and along the way it rounds the two superheats in the rating state
 * and may set VD5V_Type. The public checks wrap their routine in GuardTableErrors.
 * ShowCheckFailure then shows a failed status's messages, or keeps them in SilentMode. The speed
 * helpers share one path: RatingSpeedEntryRange gives the range, SpeedRefusalOf tests one value
 * and refuseSpeed turns refusals into a status, optionally setting entries to their limits.
 */
#include "engine/checks/limitchecks.h"

#include "engine/base/appstate.h"
#include "engine/base/messages.h"
#include "engine/base/numbers.h"
#include "engine/base/ratingformport.h"
#include "engine/base/ratingstate.h"
#include "engine/base/units.h"
#include "engine/data/datamodule.h"
#include "engine/data/tableerrors.h"
#include "engine/point/rangetest.h"
#include "engine/point/ratinginputs.h"

#include <cmath>

namespace {

// A refused rating, with its message.
RunStatus refuse(const std::optional<QString>& text)
{
    // A missing text gives a refusal with an empty message, which ShowCheckFailure does not show.
    return RunStatus::refusal(text.value_or(QString()));
}

// A refused rating, with its message in the user's language (English where
// there is no text of that language).
RunStatus refuseBySuffix(const QString& english, const QString& traditional)
{
    return RunStatus::refusal(refusalTextBySuffix(english, traditional));
}

void notice(const std::optional<QString>& text)
{
    // Shown as information only; nothing is returned, so the check that calls it goes on.
    showMessageIf(text, MsgKind::Information);
}

QString degreesPair(const QString& celsius, const QString& fahrenheit)
{
    return celsius + QStringLiteral(" deg.C / ") + fahrenheit + QStringLiteral(" deg.F");
}

// Model numbers whose application range is the economizer envelope (key 4).
bool modelUsesKey4(int modelNo)
{
    // Inclusive bounds: for example 2435 lies in 2431..2439 and uses key 4, while 2440 does not.
    static const int ranges[][2] = {{2431, 2439}, {2451, 2459}, {2471, 2479}, {2491, 2499}, {2883, 2891}, {2903, 2911}};
    for (const auto& r : ranges)
        if (modelNo >= r[0] && modelNo <= r[1])
            return true;
    return false;
}

// Key of the application range for the current series into `key`; the
// conversion message when an entry it needs does not convert.
RunStatus rangeKey(RatingFormPort& form, int& key)
{
    AppState& app = appState();
    const RatingState& s = ratingState();
    const int group = app.Serial_Type;
    const int serial = app.SerialNo;
    const bool eco = form.chkIsEconomiserChecked();

    // These groups and series use VD5V_Type as the key. For series 105 and 106 it is first derived
    // from the speed entry.
    if (inAny(group, {4, 5, 33}) || inAny(serial, {93, 94, 96, 97, 105, 106})) {
        if (serial == 105 || serial == 106) {
            const QString text = form.EditRPMText();
            const auto n = StrToInt(text);
            if (!n)
                return RunStatus::failure(notAnIntegerMessage(text));
            // The bands are below 61 → 1, 61–70 → 2 and 71–80 → 3. At 81 and above VD5V_Type is
            // left as it was, so an earlier run's value is used.
            if (*n < 61)
                app.VD5V_Type = 1;
            else if (*n < 71)
                app.VD5V_Type = 2;
            else if (*n < 81)
                app.VD5V_Type = 3;
        }
        key = app.VD5V_Type;
        return RunStatus::success();
    }

    // CurModelNoInt has to be current before this call, since the model ranges are tested on it.
    bool key4 = (group == 9 && eco) || (serial == 9 && eco) || (group == 13 && eco) || modelUsesKey4(s.CurModelNoInt);
    // The part-load entry is converted only when no other rule has chosen key 4, so a bad entry is
    // reported only then.
    if (!key4 && group == 10) {
        const QString text = form.EditPartLoadText();
        const auto partLoad = StrToFloat(text);
        if (!partLoad)
            return RunStatus::failure(notAFloatMessage(text));
        // The boundary is inclusive: 50 gives key 4, 50.5 gives key 1.
        key4 = *partLoad <= 50;
    }
    key = key4 ? 4 : 1;
    return RunStatus::success();
}

}  // namespace

// CheckApplicationLimits without the guard against table errors.
static RunStatus checkApplicationLimits()
{
    RatingFormPort* form = ratingForm();
    if (!form)
        return RunStatus::failure(noRatingFormMessage());
    const AppState& app = appState();
    RatingState& s = ratingState();
    const int serial = app.SerialNo;
    const int group = app.Serial_Type;
    const QString& ref = s.CurRefNo;
    const bool eco = form->chkIsEconomiserChecked();

    // Economizer evaporating limit.
    if ((serial == 14 || serial == 15 || ref == QLatin1String("212")) && eco && s.WorkTE > -15)
        return refuseBySuffix(QStringLiteral("The economizer is not recommended at this condition!\r\n"
                                             "Higher limit of SST with economizer : -15 deg.C / 5 deg.F"),
                              QStringLiteral("此工況不建議使用ECO模式!"));

    // Application range.
    int key = 0;
    // A conversion failure from rangeKey is passed up as it stands; it is a failure, not a
    // refusal.
    if (RunStatus st = rangeKey(*form, key); !st)
        return st;
    if (!InApplicationRange(key, s.WorkTE, s.WorkTC))
        return refuseBySuffix(QStringLiteral("Refer to suggestion in Application Limits !"),
                              QStringLiteral("超出應用範圍 (參見各冷媒應用範圍)!"));

    // Liquid subcooling.
    if (!s.AutoLiquidFlag) {
        // The maximum quoted in the message is WorkTC − WorkTE in whole degrees, with the matching
        // Fahrenheit difference.
        if (s.CondBubbleTemp - s.WorkTE < s.Subcooling) {
            const double d = s.WorkTC - s.WorkTE;
            const QString tail = degreesPair(FormatFloat(QStringLiteral("0"), d),
                                             FormatFloat(QStringLiteral("0"), KelvinToFahrenheitDifference(d)));
            return refuseBySuffix(QStringLiteral("Liquid subcooling is too high!\r\nMax. subcooling : ") + tail,
                                  QStringLiteral("液態過冷溫度過高!\r\n最大過冷溫度 : ") + tail);
        }
        // The 5 K minimum holds only with the economizer box checked and outside groups 3, 10, 12,
        // 34 and 35.
        if (!inAny(group, {3, 10, 12, 34, 35}) && eco && s.Subcooling < 5.0)
            return refuseBySuffix(
                QStringLiteral("Liquid subcooling is too low!\r\nMin. subcooling : 5 deg.C / 9 deg.F"),
                QStringLiteral("液態過冷溫度過低!\r\n最小過冷溫度 : 5 deg.C / 9 deg.F"));
        if (!eco && s.Subcooling < 0.1) {
            // Said in the language of the message setting, then in the
            // user's language when that is another text (the simplified
            // text has the same characters as the traditional one).
            const QString english =
                QStringLiteral("Liquid subcooling is too low!\r\nMin. subcooling : 0.1 deg.C / 0.1 deg.F");
            const QString chinese = QStringLiteral("液態過冷溫度過低!\r\n最小過冷溫度 : 0.1 deg.C / 0.1 deg.F");
            // The first text goes out as the refusal's message and the optional second one as
            // secondMessage, so ShowCheckFailure shows both in turn.
            const QStringList texts = refusalTextsByMessageLangIDThenSuffix(chinese, english, chinese);
            return RunStatus::refusal(texts.first(), texts.value(1));
        }
    }

    // The superheats once more to 0.001.
    s.UsefulSuperheat = RoundTo(s.UsefulSuperheat, 3);
    s.SuctionSuperheat = RoundTo(s.SuctionSuperheat, 3);

    // Superheats.
    if (s.SuctionSuperheat > app.SH_Hi) {
        const QString tail = degreesPair(FormatFloat(QStringLiteral("0.0"), app.SH_Hi),
                                         FormatFloat(QStringLiteral("0.0"), KelvinToFahrenheitDifference(app.SH_Hi)));
        return refuseBySuffix(QStringLiteral("Suction gas superheat is too high!\r\nMax. superheat : ") + tail,
                              QStringLiteral("氣態過熱溫度過高!\r\n最大過熱溫度 : ") + tail);
    }
    if (s.SuctionSuperheat < 0.0999)
        return refuseBySuffix(
            QStringLiteral("Suction gas superheat is too low!\r\nMin. superheat : 0.1 deg.C / 0.1 deg.F"),
            QStringLiteral("氣態過熱溫度過低!\r\n最小過熱溫度 : 0.1 deg.C / 0.1 deg.F"));
    if (const auto r = UsefulSuperheatRefusal(s.UsefulSuperheat, s.SuctionSuperheat))
        return refuseBySuffix(r->english, r->chinese);

    // Upper discharge temperature.
    if (const auto r = DischargeTooHighRefusal(s.DischTempEntry, serial))
        return refuseBySuffix(r->english, r->chinese);

    // Notice at very high condensing temperatures.
    if (s.WorkTC > 125 && (ref == QLatin1String("100") || ref == QLatin1String("186")))
        notice(
            textBySuffix(QStringLiteral("Working condition is out of application limit, result is for reference only."),
                         QStringLiteral("應用超過邊界，數據僅供參考。")));

    // Lower discharge temperature.
    if (const auto r = DischargeTooLowRefusal(s.DischTempEntry, s.WorkTC))
        return refuseBySuffix(r->english, r->chinese);

    // Part load.
    if (s.PartLoad > 1.0) {
        // The entry is reset to 100 before the refusal, so a retry starts from the maximum.
        form->setEditPartLoadText(QStringLiteral("100"));
        return refuseBySuffix(QStringLiteral("Partial capacity load is too high!\r\nMax. Partial capacity load : 100%"),
                              QStringLiteral("部分負載百分比過高!\r\n部分負載百分比上限 : 100%"));
    }
    // The entry is reset to the up-down control's minimum, and the message quotes that minimum.
    if (s.PartLoad < s.PartLoadPosition) {
        const QString minimum = IntToStr(form->UpDownPartLoadMin());
        form->setEditPartLoadText(minimum);
        return refuseBySuffix(
            QStringLiteral("Partial capacity load is too low!\r\nMin. Partial capacity load : ") + minimum +
                QLatin1Char('%'),
            QStringLiteral("部分負載百分比過低!\r\n部分負載百分比下限 : ") + minimum + QLatin1Char('%'));
    }

    // Frequency limits of the variable-frequency groups.
    if (isFrequencyScrewGroup(group))
        if (RunStatus st = CheckSpeedLimits(*form, s.CurRPM, true); !st)
            return st;

    // Parts that need special customizing.
    if ((s.WorkTC > 85 && (ref == QLatin1String("139") || ref == QLatin1String("141"))) ||
        (s.WorkTC > 90 && (ref == QLatin1String("140") || ref == QLatin1String("221"))))
        notice(textBySuffix(QStringLiteral("These parts need to be specially customized by contacting Corvane."),
                            QStringLiteral("部份需聯系corvane 特殊定制。")));
    // Reaching here means no refusal; any notices have already been shown.
    return RunStatus::success();
}

// CheckEcoLiquidTempAndMotorCurrent without the guard against table errors.
static RunStatus checkEcoLiquidTempAndMotorCurrent()
{
    // Only the variable-speed KJ groups are checked. The others succeed without needing a rating
    // form.
    const AppState& app = appState();
    const int group = app.Serial_Type;
    if (!isVariableSpeedKJGroup(group))
        return RunStatus::success();
    RatingFormPort* form = ratingForm();
    if (!form)
        return RunStatus::failure(noRatingFormMessage());
    RatingState& s = ratingState();
    const bool imperial = isImperial();

    // Economizer liquid of the "Subcooler" mode.
    if (s.CondBubbleTemp - s.Subcooling < s.SatEcoTemp && form->ComboEcoModeItemIndex() == 1) {
        const double L = s.WorkTC - s.Subcooling;
        const double S = s.SatEcoTemp;
        const QString f1 = QStringLiteral("0.0");
        QString english, chinese;
        if (imperial) {
            const QString l = FormatFloat(f1, CelsiusToFahrenheit(L));
            const QString t = FormatFloat(f1, CelsiusToFahrenheit(S));
            english = QStringLiteral("Out of application limits!\r\nLiquid temperature(") + l +
                      QStringLiteral(" Degree F)") + QStringLiteral(" can not less than sat ECO Temp.(") + t +
                      QStringLiteral(" Degree F).");
            chinese = QStringLiteral("超出應用範圍 (參見各冷媒應用範圍)!\r\n系統供液溫度(") + l +
                      QStringLiteral(" Degree F)") + QStringLiteral("不能低於節能器飽和溫度(") + t +
                      QStringLiteral(" Degree F).");
        } else {
            const QString t = FormatFloat(f1, S);
            english = QStringLiteral("Out of application limits!\r\nLiquid temperature(") + FormatFloat(f1, L) +
                      QStringLiteral(" Deg.C)") + QStringLiteral(" can not less than sat ECO Temp(") + t +
                      QStringLiteral(" Deg.C).");
            chinese = QStringLiteral("超出應用範圍 (參見各冷媒應用範圍)!\r\n系統供液溫度(") + FloatToStr(L) +
                      QStringLiteral(" Deg.C)") + QStringLiteral("不能低於節能器飽和溫度(") + t +
                      QStringLiteral(" Deg.C).");
        }
        return refuse(textBySuffixElseChinese(english, chinese));
    }

    // Motor current of group 35 against the model's continuous maximum.
    if (group == 35) {
        // CurModelNoInt is refreshed from the current tbModel row so that the motor check gets
        // this model's number.
        s.CurModelNoInt = DMAllData().tbModel.FieldByName(QStringLiteral("ModelNo")).AsInteger();
        // Tested before the current is worked out, so ThreePhaseCurrent is never called with a
        // zero voltage or power factor.
        if (s.SupplyVolt == 0 || s.PowerFactor == 0)
            return RunStatus::failure(QStringLiteral(
                "The motor current cannot be worked out: the supply voltage or the power factor is zero."));
        s.MotorCurrent = ThreePhaseCurrent(s.PowerInput, s.SupplyVolt, s.PowerFactor, kPowerFactorFraction);
        // An excess current is only a notice; the status stays success.
        if (form->KJcheckMotor(s.CurModelNoInt, 0, s.SupplyVolt, s.MotorCurrent))
            notice(textBySuffixElseChinese(QStringLiteral("Motor current is out of maximum continuous current."),
                                           QStringLiteral("電流超出應用範圍 (參見電機最大運行電流)")));
    }
    return RunStatus::success();
}

RunStatus TypedSuctionSuperheat(const QString& suctionText, const QString& teText, bool superheatMode,
                                double& superheat)
{
    // The suction entry is converted first, so a bad suction text is reported even when the
    // evaporating entry is also bad.
    const auto entry = StrToFloat(suctionText);
    if (!entry)
        return RunStatus::failure(notAFloatMessage(suctionText));
    // In superheat mode the entry already is the superheat and teText is not read.
    if (superheatMode) {
        superheat = *entry;
        return RunStatus::success();
    }
    const auto te = StrToFloat(teText);
    if (!te)
        return RunStatus::failure(notAFloatMessage(teText));
    // Otherwise the entry is a suction temperature. For example 5.2 with an evaporating
    // temperature of −10 gives 15.2 K, rounded to three decimals.
    superheat = RoundTo(*entry - *te, 3);
    return RunStatus::success();
}

std::optional<RefusalText> UsefulSuperheatRefusal(double useful, double suction)
{
    // Tested before the minimum, so a useful superheat above the suction superheat always gets the
    // "too high" text.
    if (useful > suction)
        return RefusalText{QStringLiteral("Useful superheat is too high!\r\nCan not higher than Suction gas superheat"),
                           QStringLiteral("實際使用過熱溫度過高!\r\n不能大於氣態過熱溫度")};
    if (useful < 0.1)
        return RefusalText{QStringLiteral("Useful superheat is too low!\r\nMin. superheat : 0.1 deg.C / 0.1 deg.F"),
                           QStringLiteral("實際使用過熱溫度過低!\r\n最小過熱溫度 : 0.1 deg.C / 0.1 deg.F")};
    return std::nullopt;
}

std::optional<RefusalText> DischargeTooHighRefusal(double disch, int serialNo)
{
    // Series 102, 9 and 8 have a limit of 140 °C, the others 110 °C. A value exactly at the limit
    // passes.
    const bool hotSeries = inAny(serialNo, {102, 9, 8});
    if (disch > 110 && !hotSeries)
        return RefusalText{QStringLiteral("Max. disch. gas temp. is too high!\r\n"
                                          "Higher limit of Disch. Gas Temp. : 110 deg.C / 230 deg.F"),
                           QStringLiteral("最大吐出氣體溫度過高!\r\n最大吐出氣體溫度上限 : 110 deg.C / 230 deg.F")};
    if (disch > 140 && hotSeries)
        return RefusalText{QStringLiteral("Max. disch. gas temp. is too high!\r\n"
                                          "Higher limit of Disch. Gas Temp. : 140 deg.C / 284 deg.F"),
                           QStringLiteral("最大吐出氣體溫度過高!\r\n最大吐出氣體溫度上限 : 140 deg.C / 284 deg.F")};
    return std::nullopt;
}

std::optional<RefusalText> DischargeTooLowRefusal(double disch, double tc)
{
    // The fixed 45 °C floor is tested first. For example, with TC = 45 a value of 48 passes it but
    // fails TC + 5 = 50, and the message quotes 50.0 / 122.0.
    if (disch < 45) {
        const QString tail = degreesPair(QStringLiteral("45.0"), QStringLiteral("113.0"));
        return RefusalText{
            QStringLiteral("Max. disch. gas temp. is too low!\r\nLower limit of Disch. Gas Temp. : ") + tail,
            QStringLiteral("最大吐出氣體溫度過低!\r\n最大吐出氣體溫度下限 : ") + tail};
    }
    if (disch < tc + 5) {
        const double t = tc + 5;
        const QString tail = degreesPair(FormatFloat(QStringLiteral("0.0"), t),
                                         FormatFloat(QStringLiteral("0.0"), CelsiusToFahrenheit(t)));
        return RefusalText{
            QStringLiteral("Max. disch. gas temp. is too low!\r\nMax. disch. gas temp. low limit : ") + tail,
            QStringLiteral("最大吐出氣體溫度過低!\r\n最大吐出氣體溫度下限 : ") + tail};
    }
    return std::nullopt;
}

RunStatus CheckApplicationLimits()
{
    return GuardTableErrors(checkApplicationLimits);
}

RunStatus CheckEcoLiquidTempAndMotorCurrent()
{
    return GuardTableErrors(checkEcoLiquidTempAndMotorCurrent);
}

void ShowCheckFailure(const RunStatus& st)
{
    // A success, or a status whose first message is empty, shows nothing, even when a second
    // message is set.
    if (st.ok || st.message.isEmpty())
        return;
    for (const QString& text : {st.message, st.secondMessage}) {
        if (text.isEmpty())
            continue;
        // Outside SilentMode 1 each text is shown; in SilentMode 1 it is kept, except that
        // table-error texts are dropped.
        if (ratingState().SilentMode != 1)
            showMessage(text, st.kind);
        else if (!st.tableError)
            keepMessage(text, st.kind);
    }
}

std::optional<SpeedRefusal> SpeedRefusalOf(double speed, const SpeedEntryRange& range)
{
    const bool igv = range.kind == SpeedEntryKind::IgvPosition;
    const QString name = igv ? QStringLiteral("Igv. Position") : QStringLiteral("Frequency");
    SpeedRefusal r;
    QString text;
    // The high bound is tested first, and a value equal to either bound is accepted. For example,
    // a range of 30..60 Hz with 65 gives "Frequency is too high!\r\nFrequency high limit : 60 Hz".
    if (speed > range.hi) {
        r.limit = range.hi;
        text = QStringLiteral(" is too high!\r\n") + name + QStringLiteral(" high limit : ");
    } else if (speed < range.lo) {
        r.limit = range.lo;
        text = QStringLiteral(" is too low!\r\n") + name + QStringLiteral(" low limit : ");
    } else {
        return std::nullopt;
    }
    r.message = name + text + IntToStr(r.limit) + range.unit;
    return r;
}

int FrequencyHighLimit(const RatingFormPort& form)
{
    const int hi = ratingState().RpmLimitHi;
    const int entryTop = form.UpDownRPMMax();
    // The up-down maximum wins only when it is positive and below RpmLimitHi. For example, a limit
    // of 70 with 60 gives 60, and with 0 gives 70.
    return entryTop > 0 && entryTop < hi ? entryTop : hi;
}

std::optional<SpeedEntryRange> RatingSpeedEntryRange(const RatingFormPort& form)
{
    const AppState& app = appState();
    const int group = app.Serial_Type;
    const int serial = app.SerialNo;
    if (isFrequencyScrewGroup(group))
        return SpeedEntryRange{ratingState().RpmLimitLo, FrequencyHighLimit(form), SpeedEntryKind::Frequency,
                               QStringLiteral(" Hz")};
    // The other entries with a range label: the label shows the limits of
    // the entry's up-down control (the model's speed limits, or those of the
    // supply for group 34, or the guide vanes' opening).
    SpeedEntryRange r{form.UpDownRPMMin(), form.UpDownRPMMax(), SpeedEntryKind::Frequency, QStringLiteral(" Hz")};
    // Series 96 and 97 keep the Frequency kind, so their message says "Frequency" but with an rpm
    // unit.
    if (serial == 96 || serial == 97)
        r.unit = QStringLiteral(" rpm");
    else if (isFixedSpeedKJGroup(group)) {
        r.kind = SpeedEntryKind::IgvPosition;
        r.unit = QStringLiteral(" %");
    } else if (!((serial >= 93 && serial <= 95) || (serial >= 105 && serial <= 107) || serial == 122 ||
                 isVariableSpeedKJGroup(group)))
        return std::nullopt;
    return r;
}

std::vector<SpeedRefusal> RatingSpeedEntryRefusals(const RatingFormPort& form)
{
    std::vector<SpeedRefusal> refused;
    const std::optional<SpeedEntryRange> range = RatingSpeedEntryRange(form);
    if (!range)
        return refused;
    // An entry that does not convert gives no refusal here; the speed is skipped rather than
    // reported.
    if (const auto speed = StrToFloat(form.EditRPMText()))
        if (std::optional<SpeedRefusal> r = SpeedRefusalOf(*speed, *range))
            refused.push_back(*r);
    // Only the variable-speed KJ groups have the second entry, the guide-vane opening, with its
    // own up-down range.
    if (!isVariableSpeedKJGroup(appState().Serial_Type))
        return refused;
    const SpeedEntryRange opening{form.UpDownRPM2Min(), form.UpDownRPM2Max(), SpeedEntryKind::IgvPosition,
                                  QStringLiteral(" %")};
    if (const auto value = StrToFloat(form.EditRPM2Text()))
        if (std::optional<SpeedRefusal> r = SpeedRefusalOf(*value, opening)) {
            // Marks the refusal as belonging to the opening so that refuseSpeed resets EditRPM2
            // instead of the speed entry.
            r->opening = true;
            refused.push_back(*r);
        }
    return refused;
}

std::optional<SpeedRefusal> RatingSpeedEntryRefusal(const RatingFormPort& form)
{
    const std::vector<SpeedRefusal> refused = RatingSpeedEntryRefusals(form);
    if (refused.empty())
        return std::nullopt;
    return refused.front();
}

namespace {

// The refusal of every entry in `refused` (at most the speed and the
// opening): the first message, the second one after it; with `setEntries`
// each refused entry set to its limit.
RunStatus refuseSpeed(RatingFormPort& form, const std::vector<SpeedRefusal>& refused, bool setEntries)
{
    if (refused.empty())
        return RunStatus::success();
    if (setEntries)
        for (const SpeedRefusal& r : refused) {
            if (r.opening) {
                form.setEditRPM2Text(IntToStr(r.limit));
            } else {
                // The speed entry is reset through both its up-down position and its text; the
                // opening only through its text.
                form.setUpDownRPMPosition(r.limit);
                form.setEditRPMText(IntToStr(r.limit));
            }
        }
    // At most two refusals exist: the first becomes the message and the second, if any, the
    // secondMessage.
    return RunStatus::refusal(refused.front().message, refused.size() > 1 ? refused[1].message : QString());
}

}  // namespace

RunStatus CheckSpeedLimits(RatingFormPort& form, double speed, bool setEntries)
{
    // Tests only the given speed; the guide-vane opening is not checked on this path.
    const std::optional<SpeedEntryRange> range = RatingSpeedEntryRange(form);
    std::vector<SpeedRefusal> refused;
    if (range)
        if (std::optional<SpeedRefusal> r = SpeedRefusalOf(speed, *range))
            refused.push_back(*r);
    return refuseSpeed(form, refused, setEntries);
}

RunStatus CheckSpeedEntry(RatingFormPort& form, bool setEntries)
{
    // Reads both entries from the form, so the opening of the variable-speed KJ groups is checked
    // as well.
    return refuseSpeed(form, RatingSpeedEntryRefusals(form), setEntries);
}
