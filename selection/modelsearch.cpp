#include "selection/modelsearch.h"

#include "engine/appstate.h"
#include "engine/calccommon.h"
#include "engine/datamodule.h"
#include "engine/messages.h"
#include "engine/numbers.h"
#include "engine/ratinginputs.h"
#include "engine/storedpoly.h"
#include "engine/tableerrors.h"
#include "selection/modelperformance.h"
#include "selection/selectionfits.h"
#include "selection/selectionport.h"
#include "selection/selectionstate.h"

#include <cmath>

namespace {

constexpr double kGpmPerM3h = 3.66583333333333;

void showFailure(const RunStatus& status)
{
    showMessage(status.message, MsgKind::Error);
}

double fromFahrenheit(double x) { return (x - 32.0) / 1.8; }

// A number entry of the search; a refused text shows why.
bool readEntry(const QString& text, const QString& what, double& target)
{
    const auto v = StrToFloat(text);
    if (!v) {
        showMessage(QStringLiteral("The %1 \"%2\" is not a number.").arg(what, text), MsgKind::Warning);
        return false;
    }
    target = *v;
    return true;
}

// Positions tbModel on the model whose ModelNo is `modelNo`.
bool locateModel(int modelNo)
{
    return DMAllData().tbModel.Locate(QStringLiteral("ModelNo"), modelNo);
}

// States of the cycle of a chosen model shared by the frequency and
// guide-vane searches.
struct ChosenCycle {
    double hs = 0, vs = 0;  // entered suction
    double hr = 0, vr = 0;  // rating suction
    double hrl = 0;         // rating liquid
    double hu = 0;          // useful suction
    double hl = 0;          // liquid entering the expansion
};

ChosenCycle chosenCycle(CalcGuard& g)
{
    SelectionState& s = selectionState();
    ChosenCycle c;
    s.SelEvapPressure = g.satByT(s.SelTE).ABSPRESS2;
    s.SelSuperheat = s.SelSuctionIsSuperheat ? s.SelSuctionEntry : s.SelSuctionEntry - s.SelTE;
    const TStateResult suction = g.vapourState(s.SelEvapPressure, s.SelTE + s.SelSuperheat);
    c.hs = suction.H;
    c.vs = suction.V;
    const TStateResult rated = g.vapourState(s.SelEvapPressure, s.SelTE + s.SelRatingSH);
    c.hr = rated.H;
    c.vr = rated.V;
    s.SelCondPressure = g.satByT(s.SelTC).ABSPRESS2;
    c.hrl = g.liquidH(s.SelCondPressure, s.SelBubbleTemp - s.SelRatingSC);
    c.hu = g.vapourH(s.SelEvapPressure, s.SelTE + s.SelUsefulSuperheat);
    s.SelSubcooling = s.SelLiquidIsSubcooling ? s.SelLiquidEntry : s.SelBubbleTemp - s.SelLiquidEntry;
    const double tl = s.SelBubbleTemp - s.SelSubcooling;
    c.hl = s.SelTC - s.SelSubcooling < 15 ? g.satByT(tl).H1 : g.liquidH(s.SelCondPressure, tl, s.SelSubcooling <= 0);
    return c;
}

// The cycle of the frequency search from the fitted capacity Q (W).
RunStatus fittedCapacityCycle(double Q)
{
    SelectionState& s = selectionState();
    CalcGuard g;
    const ChosenCycle c = chosenCycle(g);
    if (!g)
        return g.status();
    s.SelMassFlow = g.div(kKcalPerW * Q, c.hs - c.hl, "the refrigerating effect");
    s.SelCapacity = g.div(s.SelMassFlow, c.vr, "the specific volume of the rating suction gas") * c.vs * (c.hr - c.hrl)
                    / kKcalPerW;
    s.SelCoolingCapacity = (c.hs - c.hl) * s.SelMassFlow / kKcalPerW;
    s.SelEvapCapacity = (c.hu - c.hl) * s.SelMassFlow / kKcalPerW;
    s.SelMassFlowHP = s.SelMassFlow;
    s.SelMassFlowInjection = 0;
    return g.status();
}

// The economizer cycle of the guide-vane search from the capacity Q (kW)
// with the model's volume ratio V.
RunStatus economizerCycle(double Q, double V)
{
    SelectionState& s = selectionState();
    const AppState& app = appState();
    CalcGuard g;
    const ChosenCycle c = chosenCycle(g);
    if (!g)
        return g.status();
    s.SelEcoPressure = s.SelEvapPressure * g.pow(V, s.SelK_Value, "the volume ratio")
                       + (s.SelCondPressure - s.SelEvapPressure) * ratingState().ActiveP_Const;
    const TSatByPResult& eco = g.satByP(s.SelEcoPressure);
    const double h1m = eco.H1, h2m = eco.H2;
    if (!g)
        return g.status();
    const double m = g.div(Q * kKcalPerKW, c.hr - c.hrl, "the refrigerating effect of the rating cycle")
                     * g.div(c.vr, c.vs, "the specific volume of the suction gas");
    // Motor heat taken by the injected liquid, in W like the capacity.
    s.SelHeatLoss = s.SelPower * app.ST_LItoMotorCapacity * 1000.0;
    const double net = Q * 1000 - s.SelHeatLoss;
    s.SelMassFlowInjection = m - g.div(kKcalPerW * net, c.hs - c.hl, "the refrigerating effect");
    const double m2 = m - s.SelMassFlowInjection;
    s.SelMassFlowEco = m2 * g.div(c.hl - h1m, h2m - h1m, "the latent heat at the economizer pressure");
    s.SelMassFlow = m2 - s.SelMassFlowEco;
    s.SelMassFlowHP = s.SelMassFlow + s.SelMassFlowEco + s.SelMassFlowInjection;
    s.SelCapacity = g.div(s.SelMassFlowHP, c.vr, "the specific volume of the rating suction gas") * c.vs
                    * (c.hr - c.hrl) / kKcalPerW;
    s.SelCoolingCapacity = (c.hs - c.hl) * s.SelMassFlowHP / kKcalPerW;
    s.SelEvapCapacity = (c.hu - c.hl) * s.SelMassFlowHP / kKcalPerW;
    return g.status();
}

void emptyColumnsWithout(const SelectionBracket& b)
{
    if (b.lower < 0)
        SelClearResultColumn(1);
    if (b.upper < 0)
        SelClearResultColumn(2);
}

SelectionOutcome failed(const RunStatus& status)
{
    SelClearResultColumn(1);
    SelClearResultColumn(2);
    showFailure(status);
    return {SelectionEnd::Failed, -1, -1};
}

SelectionOutcome done(const SelectionBracket& b)
{
    emptyColumnsWithout(b);
    return {SelectionEnd::Done, b.lower, b.upper};
}

// A model the search cannot rate at the entered conditions ends it.
SelectionOutcome notRated(const QString& modelName, const RunStatus& why)
{
    return failed(RunStatus::failure(QStringLiteral("The model ") + modelName
                                     + QStringLiteral(" cannot be rated at these conditions.\n\n") + why.message));
}

SelectionOutcome tablesUnreadable(const DatabaseError& e)
{
    return failed(RunStatus::failure(TableErrorMessage(e)));
}

// Keeps the polynomials just fitted for candidate i and gives its capacity
// (W) at SelTE, SelTC.
double keepFittedModel(int i)
{
    SelectionState& s = selectionState();
    s.SelModelCapacityCoeffs[i] = s.SelCapacityCoeffs;
    s.SelModelPowerCoeffs[i] = s.SelPowerCoeffs;
    return EvalPoly10(s.SelCapacityCoeffs, s.SelTE, s.SelTC);
}

// Rates the chosen models of a search by their candidate index (the lower
// one into result column 1, the upper one into column 2): each is located,
// its name put in SelModelName, rated by rate(index) and written into its
// column. The first model that cannot be rated ends the search.
template <typename Rate>
std::optional<SelectionOutcome> rateChosenModels(const SelectionBracket& b, Rate rate)
{
    SelectionState& s = selectionState();
    for (int column = 1; column <= 2; ++column) {
        const int index = column == 1 ? b.lower : b.upper;
        if (index < 0 || !locateModel(s.SelModelNoList[index]))
            continue;
        s.SelModelName = DMAllData().tbModel.FieldByName(QStringLiteral("ModelName")).AsString();
        const RunStatus rated = rate(index);
        if (!rated)
            return notRated(s.SelModelName, rated);
        SelFormatResultColumn(column, s.SelModelName, false);
    }
    return std::nullopt;
}

// Switches the model table's filter off when the search ends, however it
// ends: the refrigerant change and the other searches walk the table
// through its master link.
struct ModelFilterScope {
    ~ModelFilterScope()
    {
        try {
            DMAllData().tbModel.SetFiltered(false);
        } catch (const DatabaseError&) {
        }
    }
};

} // namespace

// ============================================================================

bool SelectionBracket::take(int i, double cap)
{
    if (below <= cap && cap <= target) {
        below = cap;
        lower = i;
    }
    if (cap <= above && cap >= target) {
        above = cap;
        upper = i;
        return true;
    }
    return false;
}

QString SelCheckText(const QString& english, const QString& chinese)
{
    return textByMessageLangID(chinese, english, chinese).value_or(english);
}

void SelClearResultColumn(int column)
{
    for (QString& t : selectionState().SelResultTexts[column])
        t.clear();
}

void SelFormatResultColumn(int column, const QString& modelName, bool withOilFigures)
{
    const SelectionState& s = selectionState();
    const bool imperial = appState().UnitSystem == 1;
    auto& col = selectionState().SelResultTexts[column];
    const double kbtu = imperial ? kKWToKBtu : 1.0;
    const double lb = imperial ? kKgToLb : 1.0;
    auto fmt = [](const char* mask, double v) {
        return std::isfinite(v) ? FormatFloat(QString::fromLatin1(mask), v) : QString();
    };
    auto temp = [imperial](double c) { return imperial ? c * 1.8 + 32 : c; };

    col[0] = modelName;
    col[1] = fmt("0.0", s.SelCoolingCapacity / 1000 * kbtu);
    col[2] = fmt("0.0", s.SelCapacity / 1000 * kbtu);
    col[3] = fmt("0.0", s.SelEvapCapacity / 1000 * kbtu);
    col[4] = fmt("0.0", s.SelPower);
    // No current without a supply voltage and a power factor, no COP
    // without a power input.
    col[5] = s.SelSupplyVolt > 0 && s.SelPowerFactor > 0
                 ? fmt("0.0", s.SelPower * 1000 / s.SelSupplyVolt / s.SelPowerFactor * 100 / 1.732)
                 : QString();
    col[6] = s.SelPower != 0 ? fmt("0.000", s.SelCoolingCapacity / 1000 / s.SelPower * kbtu) : QString();
    col[7] = s.SelPower != 0 ? fmt("0.000", s.SelCapacity / 1000 / s.SelPower * kbtu) : QString();
    col[8] = fmt("0.0", s.SelMassFlow * lb);
    col[9] = fmt("0.0", s.SelMassFlowHP * lb);
    if (withOilFigures) {
        col[10] = fmt("0.00", s.SelOilFlow * (imperial ? kGpmPerM3h : 1.0));
        col[11] = fmt("0.0", temp(s.SelOilCoolerOut));
        col[12] = fmt("0.00", s.SelOilCoolerLoad * kbtu);
        col[13] = fmt("0.0", temp(s.SelDischargeTemp));
    } else {
        for (int r = 10; r <= 13; ++r)
            col[r].clear();
    }
}

std::optional<double> SelectionPrologue(SelectionFormPort& form)
{
    SelectionState& s = selectionState();
    const AppState& app = appState();

    // 1. The chosen refrigerant: property tables, model list, limits.
    const RunStatus changed = form.ComboRefrigerantChange();
    if (!changed) {
        showFailure(changed);
        return std::nullopt;
    }

    // 2, 3. The required capacity.
    const auto capacity = StrToFloat(form.EditCoolCapacText());
    if (!capacity || *capacity <= 0) {
        showMessage(app.MessageLangID == 1033 ? QStringLiteral("Wrong or umcomplete input!")
                                              : QStringLiteral("冷卻能力輸入錯誤!"),
                    MsgKind::Warning);
        return std::nullopt;
    }
    double target = *capacity * 1000;

    // 4. The other entries; a text that is not a number is refused.
    double te = 0, tc = 0, suction = 0, liquid = 0, useful = 0, disch = 0;
    if (!readEntry(form.EditTEText(), QStringLiteral("evaporating temperature (SST)"), te)
        || !readEntry(form.EditTCText(), QStringLiteral("condensing temperature (SCT)"), tc)
        || !readEntry(form.EditSuctionSHText(), QStringLiteral("suction gas entry"), suction)
        || !readEntry(form.EditLiquidTempText(), QStringLiteral("liquid entry"), liquid)
        || !readEntry(form.EditUsefulSHText(), QStringLiteral("useful superheat"), useful)
        || !readEntry(form.EditDischTempText(), QStringLiteral("expected discharge temperature"), disch))
        return std::nullopt;
    const QString power = form.ComboPowerText();
    if (!power.contains(QLatin1String("Hz")))
        s.SelSupplyHz = 50;
    else if (const auto hz = supplyHzOf(power))
        s.SelSupplyHz = *hz;
    s.SelSupplyVolt = s.SelSupplyHz == 50 ? 400 : 460;

    // 5. Imperial display: °F and °F differences, kBtu/h.
    if (app.UnitSystem == 1) {
        te = fromFahrenheit(te);
        tc = fromFahrenheit(tc);
        disch = fromFahrenheit(disch);
        suction = s.SelSuctionIsSuperheat ? suction / 1.8 : fromFahrenheit(suction);
        liquid = s.SelLiquidIsSubcooling ? liquid / 1.8 : fromFahrenheit(liquid);
        useful = useful / 1.8;
        target = target / kKWToKBtu;
    }
    s.SelTE = te;
    s.SelTC = tc;
    s.SelSuctionEntry = suction;
    s.SelLiquidEntry = liquid;
    s.SelLiquidAuto = false;
    s.SelUsefulSuperheat = useful;
    s.SelDischEntry = disch;

    // 6, 7. Subcooling, superheat, condensing state.
    s.SelSubcooling = s.SelLiquidIsSubcooling ? s.SelLiquidEntry : s.SelTC - s.SelLiquidEntry;
    s.SelSuperheat = s.SelSuctionIsSuperheat ? s.SelSuctionEntry : s.SelSuctionEntry - s.SelTE;
    CalcGuard g;
    s.SelCondPressure = g.satByT(s.SelTC).ABSPRESS2;
    s.SelBubbleTemp = g.satByP(s.SelCondPressure).STC;
    if (!g) {
        showFailure(g.status());
        return std::nullopt;
    }

    // 8. Checks.
    const double span = s.SelTC - s.SelTE;
    const QString a = FormatFloat(QStringLiteral("0"), span);
    const QString b = FormatFloat(QStringLiteral("0"), 1.8 * span);
    QString refused;
    if (s.SelBubbleTemp - s.SelTE < s.SelSubcooling)
        refused = SelCheckText(QStringLiteral("Liquid subcooling is too high!\r\nMax. subcooling : ") + a
                                   + QStringLiteral(" deg.C / ") + b + QStringLiteral(" deg.F"),
                               QStringLiteral("液態過冷溫度過高!\r\n最大過冷溫度 : ") + a + QStringLiteral(" deg.C / ") + b
                                   + QStringLiteral(" deg.F"));
    else if (s.SelSubcooling < 0.1)
        refused = SelCheckText(QStringLiteral("Liquid subcooling is too low!\r\nMin. subcooling : 0.1 deg.C / 0.1 deg.F"),
                               QStringLiteral("液態過冷溫度過低!\r\n最小過冷溫度 : 0.1 deg.C / 0.1 deg.F"));
    else if (s.SelSuperheat > 20)
        refused = SelCheckText(QStringLiteral("Suction gas superheat is too high!\r\nMax. superheat : 20 deg.C / 36 deg.F"),
                               QStringLiteral("氣態過熱溫度過高!\r\n最大過熱溫度 : 20 deg.C / 36 deg.F"));
    else if (s.SelSuperheat < 0.1)
        refused = SelCheckText(QStringLiteral("Suction gas superheat is too low!\r\nMin. superheat : 0.1 deg.C / 0.1 deg.F"),
                               QStringLiteral("氣態過熱溫度過低!\r\n最小過熱溫度 : 0.1 deg.C / 0.1 deg.F"));
    if (!refused.isEmpty()) {
        showMessage(refused, MsgKind::Warning);
        return std::nullopt;
    }
    return target;
}

SelectionOutcome SelectFixedSpeed(SelectionFormPort& form)
{
    const auto target = SelectionPrologue(form);
    if (!target)
        return {SelectionEnd::InputRefused, -1, -1};
    RatingState& rs = ratingState();
    TDMAllData& dm = DMAllData();
    TSafeTable& model = dm.tbModel;
    SelectionBracket b;
    b.target = *target;
    ModelFilterScope restoreFilter;
    try {
        rs.CurRefNo = dm.tbRef_Kind.FieldByName(QStringLiteral("Ref_No")).AsString();
        model.SetFiltered(false);
        model.SetFilter(QStringLiteral("refno=") + rs.CurRefNo);
        model.SetFiltered(true);
        model.First();
        const int n = model.RecordCount();
        for (int i = 1; i <= n; ++i) {
            rs.CurModelNo = model.FieldByName(QStringLiteral("ModelNo")).AsString();
            rs.CurModelNoInt = model.FieldByName(QStringLiteral("ModelNo")).AsInteger();
            const QString name = model.FieldByName(QStringLiteral("ModelName")).AsString();
            const RunStatus rated = CalcModelPerformance(form);
            if (!rated)
                return notRated(name, rated);
            const int lowerBefore = b.lower;
            const bool stop = b.take(i, selectionState().SelCoolingCapacity);
            if (b.lower == i && lowerBefore != i)
                SelFormatResultColumn(1, name);
            if (b.upper == i)
                SelFormatResultColumn(2, name);
            if (stop)
                break;
            model.Next();
        }
    } catch (const DatabaseError& e) {
        return tablesUnreadable(e);
    }
    return done(b);
}

SelectionOutcome SelectVariableFrequency(SelectionFormPort& form)
{
    const auto target = SelectionPrologue(form);
    if (!target)
        return {SelectionEnd::InputRefused, -1, -1};
    SelectionState& s = selectionState();
    TDMAllData& dm = DMAllData();
    TSafeTable& model = dm.tbModel;
    SelectionBracket b;
    b.target = *target;
    try {
        const int n = static_cast<int>(s.SelModelNoList.size()) - 1;
        for (int i = 1; i <= n; ++i) {
            if (!locateModel(s.SelModelNoList[i]))
                continue;
            if (model.FieldByName(QStringLiteral("RPM_Limit_Lo")).AsInteger() > s.SelSpeed
                || model.FieldByName(QStringLiteral("RPM_Limit_Hi")).AsInteger() < s.SelSpeed)
                continue;
            const QString name = model.FieldByName(QStringLiteral("ModelName")).AsString();
            const RunStatus fit = FitDataAtSpeed(form);
            if (!fit)
                return failed(fit);
            if (b.take(i, keepFittedModel(i)))
                break;
        }

        // The chosen models.
        const auto end = rateChosenModels(b, [&](int index) {
            s.SelRatingSH = dm.tbRef_Kind.FieldByName(QStringLiteral("SH")).AsFloat();
            s.SelRatingSC = dm.tbRef_Kind.FieldByName(QStringLiteral("SC")).AsFloat();
            s.SelPower = EvalPoly10(*s.SelModelPowerCoeffs[index], s.SelTE, s.SelTC) / 1000;
            s.SelPowerFactor = StdPowerFactorPercent(appState().StdPF);
            return fittedCapacityCycle(EvalPoly10(*s.SelModelCapacityCoeffs[index], s.SelTE, s.SelTC));
        });
        if (end)
            return *end;
    } catch (const DatabaseError& e) {
        return tablesUnreadable(e);
    }
    return done(b);
}

SelectionOutcome SelectIgvPosition(SelectionFormPort& form)
{
    const auto target = SelectionPrologue(form);
    if (!target)
        return {SelectionEnd::InputRefused, -1, -1};
    SelectionState& s = selectionState();
    RatingState& rs = ratingState();
    const AppState& app = appState();
    TDMAllData& dm = DMAllData();
    TSafeTable& model = dm.tbModel;
    // The heat-pump series carries stored polynomials per opening; the
    // other series are fitted from their rating points at the opening.
    const bool stored = app.SerialNo == 331;
    const QString opening = form.EditRPMText();
    auto storedValue = [&](const char* code) {
        return EvalPoly15(rs.CurRefNo, rs.CurModelNo, QString::fromLatin1(code), opening, PartLoadText(rs.PartLoad),
                          rs.EcoFlag, s.SelTE, s.SelTC);
    };
    SelectionBracket b;
    b.target = *target;
    try {
        rs.CurRefNo = dm.tbRef_Kind.FieldByName(QStringLiteral("Ref_No")).AsString();
        const int n = static_cast<int>(s.SelModelNoList.size()) - 1;
        for (int i = 1; i <= n; ++i) {
            if (!locateModel(s.SelModelNoList[i]))
                continue;
            s.SelModelName = model.FieldByName(QStringLiteral("ModelName")).AsString();
            rs.CurModelNo = model.FieldByName(QStringLiteral("ModelNo")).AsString();
            double cap = 0;
            if (stored) {
                bool evaluated = false;
                cap = EvalPoly15(rs.CurRefNo, rs.CurModelNo, QStringLiteral("Q"), opening, PartLoadText(rs.PartLoad),
                                 rs.EcoFlag, s.SelTE, s.SelTC, &evaluated)
                      * 1000;
                if (!evaluated)
                    return failed(RunStatus::failure(QStringLiteral("There is no stored capacity polynomial of the model ")
                                                     + s.SelModelName + QStringLiteral(" at the opening ") + opening
                                                     + QStringLiteral(" %.")));
            } else {
                const RunStatus fit = FitDataAtRpm(form, s.SelSpeed);
                if (!fit)
                    return failed(fit);
                cap = keepFittedModel(i);
            }
            if (b.take(i, cap))
                break;
        }

        // The chosen models.
        const auto end = rateChosenModels(b, [&](int index) {
            rs.CurModelNo = model.FieldByName(QStringLiteral("ModelNo")).AsString();
            s.SelK_Value = dm.tbRef_Kind.FieldByName(QStringLiteral("K_Value")).AsFloat();
            const TField vField = model.FieldByName(QStringLiteral("V_Ratio"));
            const double V = vField.IsNull() ? 1.2 : vField.AsFloat();
            s.SelRatingSH = app.ST_Superheat_Suction;
            s.SelRatingSC = app.CT_SubCooling;
            s.SelPowerFactor = StdPowerFactorPercent(app.StdPF);
            double Q = 0;
            if (stored) {
                s.SelPower = storedValue("P");
                Q = storedValue("Q");
            } else {
                s.SelPower = EvalPoly10(*s.SelModelPowerCoeffs[index], s.SelTE, s.SelTC) / 1000;
                Q = EvalPoly10(*s.SelModelCapacityCoeffs[index], s.SelTE, s.SelTC) / 1000;
            }
            return economizerCycle(Q, V);
        });
        if (end)
            return *end;
    } catch (const DatabaseError& e) {
        return tablesUnreadable(e);
    }
    return done(b);
}

SelectionOutcome SelectionCalculate(SelectionFormPort& form)
{
    SelectionState& s = selectionState();
    const AppState& app = appState();
    const int group = app.Serial_Type;
    const bool frequency = group == 4 || group == 5;
    const bool igv = group == 3 || group == 33 || group == 34 || group == 35;

    // 1. The speed entry, for the groups that rate at it.
    if (const auto speed = StrToInt(form.EditRPMText())) {
        s.SelSpeed = static_cast<int>(*speed);
    } else if (frequency || igv) {
        showMessage(QStringLiteral("The %1 \"%2\" is not a whole number.")
                        .arg(frequency ? QStringLiteral("frequency") : QStringLiteral("guide-vane opening"),
                             form.EditRPMText()),
                    MsgKind::Warning);
        return {SelectionEnd::InputRefused, -1, -1};
    }

    // 2. The economizer-pressure constant of the series.
    RatingState& rs = ratingState();
    switch (group) {
    case 0: case 1: case 8: case 10: rs.ActiveP_Const = app.P_Const; break;
    case 2: rs.ActiveP_Const = app.P_Const_JZ; break;
    case 3: case 4: case 5: case 33: case 34: case 35: rs.ActiveP_Const = app.P_Const_KJ; break;
    case 9: rs.ActiveP_Const = app.P_Const_ZF; break;
    default: break;
    }

    // 3. Dispatch.
    switch (group) {
    case 0: case 1: case 2: case 8: case 9: case 10:
        return SelectFixedSpeed(form);
    default:
        break;
    }
    if (!frequency && !igv)
        return {SelectionEnd::NoSearch, -1, -1};

    int limit = 0;
    QString text;
    if (s.SelSpeed > s.SelSpeedMax) {
        limit = s.SelSpeedMax;
        text = frequency ? QStringLiteral("Frequency is too high!\r\nFrequency high limit : ") + IntToStr(limit)
                               + QStringLiteral(" Hz")
                         : QStringLiteral("Igv. Position is too high!\r\nIgv. Position high limit : ") + IntToStr(limit)
                               + QStringLiteral(" Deg.");
    } else if (s.SelSpeed < s.SelSpeedMin) {
        limit = s.SelSpeedMin;
        text = frequency ? QStringLiteral("Frequency is too low!\r\nFrequency low limit : ") + IntToStr(limit)
                               + QStringLiteral(" Hz")
                         : QStringLiteral("Igv. Position is too low!\r\nIgv. Position low limit : ") + IntToStr(limit)
                               + QStringLiteral(" Deg.");
    }
    if (!text.isEmpty()) {
        showMessage(text, MsgKind::Warning);
        form.setSpeedEntry(limit);
        return {SelectionEnd::SpeedRefused, -1, -1};
    }
    return frequency ? SelectVariableFrequency(form) : SelectIgvPosition(form);
}
