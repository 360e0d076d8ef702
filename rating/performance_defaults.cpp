// The rating form's default entries per series (SetPerformanceUnitLabels):
// one table in SI, shown converted where the form shows Imperial.
#include "rating/performance.h"

#include "engine/base/appstate.h"
#include "engine/base/numbers.h"
#include "engine/base/seriesgroup.h"
#include "engine/base/units.h"

#include <optional>

namespace {

// A series' default entries in SI: TE, TC and the discharge temperature in
// deg C, the subcooling and the superheats in K (nullopt: the entry is left
// as it is).
struct SIEntries {
    std::optional<double> te{}, tc{}, subcooling{}, suctionSH{}, usefulSH{}, usefulSH2{}, discharge{};
    // The smallest subcooling the rating accepts (its entry is
    // lowSubcoolingEntry, not a conversion of 0.1 K).
    bool lowestSubcooling = false;
    // TE and TC are the series' own defaults (its record's TE and TC texts).
    bool seriesPoint = false;
};

// Which unit system a rule is for: most defaults are one point shown in
// either; where the two differ a rule is for one of them only.
enum class Shown { Both, SI, Imperial };

struct DefaultRule {
    Shown shown;
    bool (*applies)(int group, int serial, const QString& refNo);
    SIEntries set;
};

// Refrigerant records whose default conditions are those of low-temperature
// service (also "1400": the records compare as texts).
bool lowTemperatureRecord(const QString& refNo)
{
    return refNo == QLatin1String("114") || refNo == QLatin1String("137") || refNo == QLatin1String("138") ||
           (refNo >= QLatin1String("139") && refNo <= QLatin1String("144"));
}

// Applied in order, a later rule overriding what an earlier one set. The KJ
// family starts from the settings' conditions (defaultEntries).
const DefaultRule kDefaultRules[] = {
    {Shown::Both,
     [](int g, int, const QString&) { return !isKJGroup(g); },
     {.te = 5, .subcooling = 5, .suctionSH = 5, .usefulSH = 5}},
    {Shown::Imperial, [](int g, int, const QString&) { return !isKJGroup(g); }, {.tc = 40}},
    {Shown::Both,
     [](int g, int, const QString&) { return g == 8; },
     {.te = -10, .suctionSH = 10, .usefulSH = 10, .lowestSubcooling = true}},
    {Shown::SI,
     [](int g, int, const QString&) {
         return inAny(g, {10, 12, 13, 14, 15});
     },
     {.suctionSH = 10, .usefulSH = 10, .lowestSubcooling = true}},
    {Shown::SI,
     [](int g, int, const QString& ref) { return g == 10 && lowTemperatureRecord(ref); },
     {.te = -30, .tc = 60}},
    {Shown::SI,
     [](int g, int, const QString& ref) { return g == 10 && !lowTemperatureRecord(ref); },
     {.te = -40, .tc = 40}},
    {Shown::Imperial, [](int g, int, const QString&) { return g == 10; }, {.te = -40}},
    {Shown::Imperial, [](int, int s, const QString&) { return s == 103; }, {.te = -30}},
    {Shown::Imperial, [](int, int s, const QString&) { return s == 3; }, {.te = -10}},
    {Shown::Both, [](int, int, const QString&) { return true; }, {.discharge = 80}},
    {Shown::Both, [](int, int s, const QString&) { return s == 102; }, {.te = 5, .tc = 85, .discharge = 95}},
    {Shown::Both, [](int, int s, const QString&) { return s == 9; }, {.te = 50, .tc = 100, .discharge = 130}},
    {Shown::Both, [](int, int s, const QString&) { return s == 8; }, {.te = 30, .tc = 80, .discharge = 95}},
    {Shown::Both, [](int, int s, const QString&) { return s == 81; }, {.te = -30, .tc = 40}},
    {Shown::Both,
     [](int, int s, const QString&) {
         return inAny(s, {14, 15, 121, 122, 131, 132, 141});
     },
     {.seriesPoint = true}},
    // In SI the whole group 15 starts from the series' point; in Imperial
    // only the series listed above do.
    {Shown::SI, [](int g, int, const QString&) { return g == 15; }, {.seriesPoint = true}},
};

void merge(SIEntries& to, const SIEntries& from)
{
    for (auto [mine, theirs] : {std::pair{&to.te, &from.te}, std::pair{&to.tc, &from.tc},
                                std::pair{&to.suctionSH, &from.suctionSH}, std::pair{&to.usefulSH, &from.usefulSH},
                                std::pair{&to.usefulSH2, &from.usefulSH2}, std::pair{&to.discharge, &from.discharge}})
        if (*theirs)
            *mine = *theirs;
    if (from.subcooling) {
        to.subcooling = from.subcooling;
        to.lowestSubcooling = false;
    }
    if (from.lowestSubcooling) {
        to.subcooling.reset();
        to.lowestSubcooling = true;
    }
    if (from.seriesPoint)
        to.seriesPoint = true;
}

}  // namespace

TfrmPerformance::DefaultEntries TfrmPerformance::defaultEntries(int unitSystem, int group, int serial,
                                                                const QString& refNo, const QString& seriesTE,
                                                                const QString& seriesTC)
{
    const bool imperial = unitSystem != 0;
    SIEntries si;
    if (isKJGroup(group)) {
        const AppState& app = appState();
        si = {.te = app.ST_SST,
              .tc = app.ST_SCT,
              .subcooling = app.CT_SubCooling,
              .suctionSH = app.ST_Superheat_Suction,
              .usefulSH = app.ST_Superheat_Useful};
        // The second superheat entry is written in Imperial only.
        if (imperial)
            si.usefulSH2 = isFixedSpeedKJGroup(group) ? 1.0 : app.CT_SubCooling;
    }
    for (const DefaultRule& rule : kDefaultRules)
        if (rule.shown == Shown::Both || (rule.shown == Shown::Imperial) == imperial)
            if (rule.applies(group, serial, refNo))
                merge(si, rule.set);

    auto temperature = [imperial](const std::optional<double>& c) -> std::optional<QString> {
        if (!c)
            return std::nullopt;
        return FloatToStr(imperial ? CelsiusToFahrenheit(*c) : *c);
    };
    auto difference = [imperial](const std::optional<double>& k) -> std::optional<QString> {
        if (!k)
            return std::nullopt;
        return FloatToStr(imperial ? KelvinToFahrenheitDifference(*k) : *k);
    };
    DefaultEntries out;
    out.te = temperature(si.te);
    out.tc = temperature(si.tc);
    out.liquid = si.lowestSubcooling ? std::optional(lowSubcoolingEntry(imperial ? 1 : 0)) : difference(si.subcooling);
    out.suctionSH = difference(si.suctionSH);
    out.usefulSH = difference(si.usefulSH);
    out.usefulSH2 = difference(si.usefulSH2);
    out.discharge = temperature(si.discharge);
    if (si.seriesPoint) {
        if (!imperial) {
            out.te = seriesTE;
            out.tc = seriesTC;
        } else {
            // The series' defaults are whole degrees C; a text with decimals
            // is converted as well, one that is no number leaves the entry.
            if (const auto te = StrToFloat(seriesTE))
                out.te = FloatToStr(CelsiusToFahrenheitNineFifths(*te));
            if (const auto tc = StrToFloat(seriesTC))
                out.tc = FloatToStr(CelsiusToFahrenheitNineFifths(*tc));
        }
    }
    return out;
}
