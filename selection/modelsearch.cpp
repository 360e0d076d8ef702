/*
 * Runs the selection window's model search. A shared prologue reads and checks the entries into
 * selectionState(). One of three walks then rates the series' models one by one and feeds each
 * cooling capacity to a RatedBracket, which keeps the largest model at or below the required
 * capacity and stops at the first one at or above it. The fixed-speed walk rates through
 * CalcModelPerformance on the filtered model table. The frequency and guide-vane walks locate each
 * entry of SelModelNoList, fit or look up its polynomials and run a cycle here
 * (fittedCapacityCycle or economizerCycle) over the states that chosenCycle derives. Figures pass
 * through selectionState() and are formatted into SelResultTexts only when the walk ends.
 */
#include "selection/modelsearch.h"

#include "engine/base/appstate.h"
#include "engine/base/messages.h"
#include "engine/base/numbers.h"
#include "engine/base/units.h"
#include "engine/calculation/calccommon.h"
#include "engine/checks/limitchecks.h"
#include "engine/data/datamodule.h"
#include "engine/data/tableerrors.h"
#include "engine/fitting/storedpoly.h"
#include "engine/point/ratinginputs.h"
#include "selection/modelperformance.h"
#include "selection/modelrow.h"
#include "selection/selectionfits.h"
#include "selection/selectionport.h"
#include "selection/selectionstate.h"

#include <cmath>
#include <optional>

namespace {

// Factor applied to the oil flow in row 10 when the display is Imperial; the metric display shows
// the flow unscaled.
constexpr double kGpmPerM3h = 3.66583333333333;

void showFailure(const RunStatus& status)
{
    // Failures of the prologue and of the searches show as errors, while refused entries show as
    // warnings.
    showMessage(status.message, MsgKind::Error);
}

// A number entry of the search; a refused text shows why.
bool readEntry(const QString& text, const QString& what, double& target)
{
    // StrToFloat gives an empty optional for a text that is not a number; target then stays
    // unchanged, and the caller's || chain stops at the first refused entry, so only one warning
    // shows.
    const auto v = StrToFloat(text);
    if (!v) {
        showMessage(QStringLiteral("The %1 %2 is not a number.").arg(what, quotedText(text, QLatin1Char('"'))),
                    MsgKind::Warning);
        return false;
    }
    target = *v;
    return true;
}

// Positions tbModel on the model whose ModelNo is `modelNo`.
bool locateModel(int modelNo)
{
    // Locate moves the current row of tbModel; a false return means no row matched, and the
    // frequency and guide-vane walks then skip that list entry without a message.
    return DMAllData().tbModel.Locate(QStringLiteral("ModelNo"), modelNo);
}

// States of the cycle of a chosen model shared by the frequency and
// guide-vane searches.
struct ChosenCycle {
    // The s pair is the suction gas at the entered superheat and the r pair is the suction gas at
    // the rating superheat SelRatingSH, so vs/vr converts a mass flow between the two suction
    // densities at one volume flow.
    double hs = 0, vs = 0;  // entered suction
    double hr = 0, vr = 0;  // rating suction
    double hrl = 0;         // rating liquid
    double hu = 0;          // useful suction
    double hl = 0;          // liquid entering the expansion
};

// Also writes SelEvapPressure, SelSuperheat, SelCondPressure and SelSubcooling, and reads
// SelBubbleTemp from the prologue, so SelRatingSH and SelRatingSC must be set before the call. A
// failed property call leaves g false, and both callers return its status before using c.
ChosenCycle chosenCycle(CalcGuard& g)
{
    SelectionState& s = selectionState();
    ChosenCycle c;
    s.SelEvapPressure = g.satByT(s.SelTE).ABSPRESS2;
    // The suction entry is either the superheat itself or a suction temperature from which SelTE
    // is subtracted; e.g. an entry of 5 °C at SelTE = -5 gives 10 K.
    s.SelSuperheat = SelRoundedEntry(s.SelSuctionIsSuperheat ? s.SelSuctionEntry : s.SelSuctionEntry - s.SelTE);
    const TStateResult suction = g.vapourState(s.SelEvapPressure, s.SelTE + s.SelSuperheat);
    c.hs = suction.H;
    c.vs = suction.V;
    const TStateResult rated = g.vapourState(s.SelEvapPressure, s.SelTE + s.SelRatingSH);
    c.hr = rated.H;
    c.vr = rated.V;
    s.SelCondPressure = g.satByT(s.SelTC).ABSPRESS2;
    c.hrl = g.liquidH(s.SelCondPressure, s.SelBubbleTemp - s.SelRatingSC);
    c.hu = g.vapourH(s.SelEvapPressure, s.SelTE + s.SelUsefulSuperheat);
    // A liquid temperature entry is measured down from the bubble temperature; e.g. a bubble
    // temperature of 40 and an entry of 35 give 5 K of subcooling.
    s.SelSubcooling = s.SelLiquidIsSubcooling ? s.SelLiquidEntry : s.SelBubbleTemp - s.SelLiquidEntry;
    const double tl = s.SelBubbleTemp - s.SelSubcooling;
    // When SelTC minus the subcooling is below 15, the liquid takes the saturated-liquid enthalpy
    // H1 at tl. Otherwise liquidH computes it at the condensing pressure, with the last argument
    // true when there is no subcooling.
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
    // The mass flow comes from the fitted capacity: Q in W, converted by kKcalPerW, divided by the
    // refrigerating effect hs - hl at the entered suction. Each g.div is given a text naming its
    // divisor.
    s.SelMassFlow = g.div(kKcalPerW * Q, c.hs - c.hl, "the refrigerating effect");
    // The rating capacity keeps the volume flow (mass flow × vs) and turns it back into rating
    // mass flow by dividing by vr. That flow is multiplied by the rating effect hr - hrl, then
    // converted back to W.
    s.SelCapacity =
        g.div(s.SelMassFlow, c.vr, "the specific volume of the rating suction gas") * c.vs * (c.hr - c.hrl) / kKcalPerW;
    s.SelCoolingCapacity = (c.hs - c.hl) * s.SelMassFlow / kKcalPerW;
    // The evaporator capacity uses hu, the enthalpy at the useful superheat, in place of hs, so it
    // differs from the cooling capacity only by the superheat counted as useful.
    s.SelEvapCapacity = (c.hu - c.hl) * s.SelMassFlow / kKcalPerW;
    // Without economizer or injection, the high-pressure flow (row 9) equals the suction flow and
    // no liquid is injected.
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
    // The economizer pressure is the evaporating pressure times V raised to SelK_Value, plus the
    // lift times the ActiveP_Const set by SelectionCalculate; e.g. V = 1.2, k = 1 and a constant
    // of 0 give 1.2 × the evaporating pressure.
    s.SelEcoPressure = s.SelEvapPressure * g.pow(V, s.SelK_Value, "the volume ratio") +
                       (s.SelCondPressure - s.SelEvapPressure) * ratingState().ActiveP_Const;
    const TSatByPResult& eco = g.satByP(s.SelEcoPressure);
    // h1m and h2m are the saturated liquid and vapour enthalpies at the economizer pressure; the
    // guard check right after stops the cycle before a failed lookup's values are used.
    const double h1m = eco.H1, h2m = eco.H2;
    if (!g)
        return g.status();
    // m is the suction mass flow at the entered suction. It is the rating-cycle flow for Q (kW via
    // kKcalPerKW over hr - hrl), scaled by vr/vs to the entered suction density.
    const double m = g.div(Q * kKcalPerKW, c.hr - c.hrl, "the refrigerating effect of the rating cycle") *
                     g.div(c.vr, c.vs, "the specific volume of the suction gas");
    // Motor heat taken by the injected liquid, in W like the capacity.
    s.SelHeatLoss = s.SelPower * app.ST_LItoMotorCapacity * 1000.0;
    // e.g. Q = 100 kW, SelPower = 20 kW and ST_LItoMotorCapacity = 0.1 give 100000 - 2000 = 98000
    // W.
    const double net = Q * 1000 - s.SelHeatLoss;
    // The injected flow is the part of m that the net capacity does not need at the effect hs -
    // hl.
    s.SelMassFlowInjection = m - g.div(kKcalPerW * net, c.hs - c.hl, "the refrigerating effect");
    const double m2 = m - s.SelMassFlowInjection;
    // The economizer flow flashes the liquid from hl down to h1m, so its share of m2 is (hl -
    // h1m)/(h2m - h1m); e.g. hl 20 above h1m with a latent heat of 100 gives 0.2.
    s.SelMassFlowEco = m2 * g.div(c.hl - h1m, h2m - h1m, "the latent heat at the economizer pressure");
    s.SelMassFlow = m2 - s.SelMassFlowEco;
    // The sum of the three flows equals m, and the capacities below are taken on this
    // high-pressure flow.
    s.SelMassFlowHP = s.SelMassFlow + s.SelMassFlowEco + s.SelMassFlowInjection;
    s.SelCapacity = g.div(s.SelMassFlowHP, c.vr, "the specific volume of the rating suction gas") * c.vs *
                    (c.hr - c.hrl) / kKcalPerW;
    s.SelCoolingCapacity = (c.hs - c.hl) * s.SelMassFlowHP / kKcalPerW;
    s.SelEvapCapacity = (c.hu - c.hl) * s.SelMassFlowHP / kKcalPerW;
    return g.status();
}

// The figures a result column shows, of the model just rated.
struct ColumnFigures {
    QString model;
    double coolingCapacity = 0, capacity = 0, evapCapacity = 0, power = 0;
    double supplyVolt = 0;  // the supply's: the current is the one at the supply
    double powerFactor = 0, massFlow = 0, massFlowHP = 0;
    double oilFlow = 0, oilCoolerOut = 0, oilCoolerLoad = 0, dischargeTemp = 0;
    // The frequency and guide-vane walks pass false, so rows 10 to 13 of their columns stay empty.
    bool withOilFigures = true;
};

// Copies the figures out of selectionState() at once, because the next model's rating overwrites
// them before the walk ends and the columns are written.
ColumnFigures figuresOfRatedModel(const QString& model, bool withOilFigures)
{
    const SelectionState& s = selectionState();
    return {model,
            s.SelCoolingCapacity,
            s.SelCapacity,
            s.SelEvapCapacity,
            s.SelPower,
            static_cast<double>(s.SelSupplyVolt),
            s.SelPowerFactor,
            s.SelMassFlow,
            s.SelMassFlowHP,
            s.SelOilFlow,
            s.SelOilCoolerOut,
            s.SelOilCoolerLoad,
            s.SelDischargeTemp,
            withOilFigures};
}

void formatColumn(int column, const ColumnFigures& f)
{
    // Capacities held in W are shown in kW, or in kBtu/h when the display is Imperial; masses are
    // shown in kg or lb.
    const bool imperial = isImperial();
    auto& col = selectionState().SelResultTexts[column];
    const double kbtu = imperial ? kKWToKBtu : 1.0;
    const double lb = imperial ? kKgToLb : 1.0;
    auto fmt = [](const char* mask, double v) {
        // A non-finite value shows as an empty text rather than a formatted number.
        return std::isfinite(v) ? FormatFloat(QString::fromLatin1(mask), v) : QString();
    };
    auto temp = [imperial](double c) { return imperial ? CelsiusToFahrenheit(c) : c; };

    col[0] = f.model;
    col[1] = fmt("0.0", f.coolingCapacity / 1000 * kbtu);
    col[2] = fmt("0.0", f.capacity / 1000 * kbtu);
    col[3] = fmt("0.0", f.evapCapacity / 1000 * kbtu);
    col[4] = fmt("0.0", f.power);
    // No current without a supply voltage and a power factor, no COP
    // without a power input.
    col[5] = f.supplyVolt > 0 && f.powerFactor > 0
                 ? fmt("0.0", ThreePhaseCurrent(f.power, f.supplyVolt, f.powerFactor, kPowerFactorPercent))
                 : QString();
    // COP is the capacity in kW over the power input; e.g. 350000 W and 70 kW give 5.000 in
    // metric.
    col[6] = f.power != 0 ? fmt("0.000", f.coolingCapacity / 1000 / f.power * kbtu) : QString();
    col[7] = f.power != 0 ? fmt("0.000", f.capacity / 1000 / f.power * kbtu) : QString();
    col[8] = fmt("0.0", f.massFlow * lb);
    col[9] = fmt("0.0", f.massFlowHP * lb);
    if (f.withOilFigures) {
        col[10] = fmt("0.00", f.oilFlow * (imperial ? kGpmPerM3h : 1.0));
        col[11] = fmt("0.0", temp(f.oilCoolerOut));
        col[12] = fmt("0.00", f.oilCoolerLoad * kbtu);
        col[13] = fmt("0.0", temp(f.dischargeTemp));
    } else {
        // Rows 10 to 13 are cleared explicitly, so a column written earlier with oil figures does
        // not keep them.
        for (int r = 10; r <= 13; ++r)
            col[r].clear();
    }
}

// The bracket of a search with the figures of its lower and upper model,
// written into the result columns when the walk is over.
struct RatedBracket : SelectionBracket {
    // Snapshots taken by takeRated at the moment a model becomes the lower or the upper one.
    ColumnFigures lowerFigures, upperFigures;

    // Takes candidate i by the cooling capacity it was just rated at (the
    // figure its column shows); true when the walk ends here.
    bool takeRated(int i, const QString& name, bool withOilFigures)
    {
        const int lowerBefore = lower;
        const bool stop = take(i, selectionState().SelCoolingCapacity);
        // The snapshot is taken only when this call made i the lower model, so a model that fails
        // the below test leaves the earlier lower model's figures in place.
        if (lower == i && lowerBefore != i)
            lowerFigures = figuresOfRatedModel(name, withOilFigures);
        // upper is set only by a take that returns true, so upperFigures is written once, by the
        // model that ends the walk.
        if (upper == i)
            upperFigures = figuresOfRatedModel(name, withOilFigures);
        return stop;
    }
};

// Column 1 shows the lower model, column 2 the upper one; a column without
// a model is empty.
void writeColumns(const RatedBracket& b)
{
    // A side stays at -1 when no model fell on it; e.g. when every model is larger than the
    // target, column 1 is cleared.
    if (b.lower < 0)
        SelClearResultColumn(1);
    else
        formatColumn(1, b.lowerFigures);
    if (b.upper < 0)
        SelClearResultColumn(2);
    else
        formatColumn(2, b.upperFigures);
}

SelectionOutcome failed(const RunStatus& status)
{
    // Both columns are emptied and the outcome carries no model positions, matching
    // SelectionEnd::Failed.
    SelClearResultColumn(1);
    SelClearResultColumn(2);
    showFailure(status);
    return {SelectionEnd::Failed, -1, -1};
}

SelectionOutcome done(const RatedBracket& b)
{
    writeColumns(b);
    return {SelectionEnd::Done, b.lower, b.upper};
}

// A model the search cannot rate at the entered conditions ends it.
SelectionOutcome notRated(const QString& modelName, const RunStatus& why)
{
    // The message names the model and then gives the rating's own reason after a blank line.
    return failed(RunStatus::failure(QStringLiteral("The model ") + quotedText(modelName, QChar()) +
                                     QStringLiteral(" cannot be rated at these conditions.\n\n") + why.message));
}

SelectionOutcome tablesUnreadable(const DatabaseError& e)
{
    // TableErrorMessage turns the database error into the text shown, and the search ends like any
    // other failure.
    return failed(RunStatus::failure(TableErrorMessage(e)));
}

// A model whose own row cannot be read is left out of the search, which goes
// on with the other models: one message, the tables' message and then that
// the model was left out.
void leaveOut(const QString& modelName, const ModelRowDamage& damage)
{
    // The tables' message comes first as given; only the sentence about the left-out model follows
    // MessageLangID through SelCheckText.
    const QString name = quotedText(modelName, QChar());
    showMessage(TableErrorMessage(damage) + QStringLiteral("\n\n") +
                    SelCheckText(QStringLiteral("The model ") + name + QStringLiteral(" was left out of the search."),
                                 QStringLiteral("型號 ") + name + QStringLiteral(" 已排除於選型之外。")),
                MsgKind::Warning);
}

// Keeps the polynomials just fitted for candidate i and gives its capacity
// (W) at SelTE, SelTC.
double keepFittedModel(int i)
{
    SelectionState& s = selectionState();
    // Stores the fit in slot i of the per-model arrays, indexed like SelModelNoList from 1.
    // SelCapacityCoeffs and SelPowerCoeffs stay set, so the caller can evaluate the power
    // polynomial next.
    s.SelModelCapacityCoeffs[i] = s.SelCapacityCoeffs;
    s.SelModelPowerCoeffs[i] = s.SelPowerCoeffs;
    // The capacity polynomial is evaluated at the entered SST and SCT, in W.
    return EvalPoly10(s.SelCapacityCoeffs, s.SelTE, s.SelTC);
}

// Switches the model table's filter off when the search ends, however it
// ends: the refrigerant change and the other searches walk the table
// through its master link.
struct ModelFilterScope {
    ~ModelFilterScope()
    {
        // This runs on every return and on exceptions leaving SelectFixedSpeed. A DatabaseError is
        // swallowed here, because a throw from a destructor during unwinding would end the
        // program.
        try {
            DMAllData().tbModel.SetFiltered(false);
        } catch (const DatabaseError&) {
        }
    }
};

}  // namespace

// ============================================================================

bool SelectionBracket::take(int i, double cap)
{
    // A capacity between the best lower one so far and the target raises below, so the lower model
    // is the largest at or below the target, and the later one on ties; e.g. a target of 100 kW
    // and capacities of 80, 95, 95 make the third model lower.
    if (below <= cap && cap <= target) {
        below = cap;
        lower = i;
    }
    // The first capacity at or above the target becomes upper and ends the walk. A capacity
    // exactly equal to the target makes that model both lower and upper, and one above 1.0e8 W
    // never qualifies.
    if (cap <= above && cap >= target) {
        above = cap;
        upper = i;
        return true;
    }
    return false;
}

QString SelCheckText(const QString& english, const QString& chinese)
{
    // When textByMessageLangID gives no text, the English one is used, so a refusal is never shown
    // without a reason.
    return textByMessageLangID(chinese, english, chinese).value_or(english);
}

QString SelCheckText(const RefusalText& text)
{
    return SelCheckText(text.english, text.chinese);
}

void SelClearResultColumn(int column)
{
    for (QString& t : selectionState().SelResultTexts[column])
        t.clear();
}

void SelFormatResultColumn(int column, const QString& modelName, bool withOilFigures)
{
    // For the window, this formats a column from whatever selectionState() holds at the moment of
    // the call.
    formatColumn(column, figuresOfRatedModel(modelName, withOilFigures));
}

std::optional<double> SelectionPrologue(SelectionFormPort& form)
{
    SelectionState& s = selectionState();
    const AppState& app = appState();

    // The chosen refrigerant: property tables, model list, limits.
    const RunStatus changed = form.ComboRefrigerantChange();
    // A failed refrigerant change ends the prologue before any entry is read, and shows as an
    // error rather than a warning.
    if (!changed) {
        showFailure(changed);
        return std::nullopt;
    }

    // 2, 3. The required capacity.
    const auto capacity = StrToFloat(form.EditCoolCapacText());
    if (!capacity || *capacity <= 0) {
        showMessage(SelCheckText(QStringLiteral("Wrong or umcomplete input!"), QStringLiteral("冷卻能力輸入錯誤!")),
                    MsgKind::Warning);
        return std::nullopt;
    }
    // kW to W; e.g. 350 entered gives 350000. On an Imperial display the entry is kBtu/h and is
    // brought back to W below by dividing by kKWToKBtu.
    double target = *capacity * 1000;

    // The other entries; a text that is not a number is refused.
    double te = 0, tc = 0, suction = 0, liquid = 0, useful = 0, disch = 0;
    // The entries are read in form order, and the first one refused stops the rest, so only one
    // warning shows.
    if (!readEntry(form.EditTEText(), QStringLiteral("evaporating temperature (SST)"), te) ||
        !readEntry(form.EditTCText(), QStringLiteral("condensing temperature (SCT)"), tc) ||
        !readEntry(form.EditSuctionSHText(), QStringLiteral("suction gas entry"), suction) ||
        !readEntry(form.EditLiquidTempText(), QStringLiteral("liquid entry"), liquid) ||
        !readEntry(form.EditUsefulSHText(), QStringLiteral("useful superheat"), useful) ||
        !readEntry(form.EditDischTempText(), QStringLiteral("expected discharge temperature"), disch))
        return std::nullopt;
    SelReadSupplyHz(form.ComboPowerText());
    // The supply voltage follows the frequency read from the power combo: 400 V at 50 Hz and 460 V
    // otherwise. Column 5 derives the current from it.
    s.SelSupplyVolt = s.SelSupplyHz == 50 ? 400 : 460;

    // Imperial display: °F and °F differences, kBtu/h.
    if (isImperial()) {
        te = FahrenheitToCelsius(te);
        tc = FahrenheitToCelsius(tc);
        disch = FahrenheitToCelsius(disch);
        // Suction and liquid entries are converted as kelvin differences when the flags mark them
        // as differences, and as temperatures otherwise.
        suction = s.SelSuctionIsSuperheat ? FahrenheitToKelvinDifference(suction) : FahrenheitToCelsius(suction);
        liquid = s.SelLiquidIsSubcooling ? FahrenheitToKelvinDifference(liquid) : FahrenheitToCelsius(liquid);
        useful = FahrenheitToKelvinDifference(useful);
        target = target / kKWToKBtu;
    }
    s.SelTE = te;
    s.SelTC = tc;
    // The differences and the liquid entry to 0.001, as the rating form
    // takes them: a default of 0.1 K shown as 0.18 °F comes back as 0.1 K,
    // not as a hair below the 0.1 K the checks ask for.
    s.SelSuctionEntry = SelRoundedEntry(suction);
    s.SelLiquidEntry = SelRoundedEntry(liquid);
    s.SelLiquidAuto = false;
    s.SelUsefulSuperheat = SelRoundedEntry(useful);
    s.SelDischEntry = disch;

    // 6, 7. Subcooling, superheat, condensing state.
    s.SelSubcooling = s.SelLiquidIsSubcooling ? s.SelLiquidEntry : s.SelTC - s.SelLiquidEntry;
    s.SelSuperheat = SelRoundedEntry(s.SelSuctionIsSuperheat ? s.SelSuctionEntry : s.SelSuctionEntry - s.SelTE);
    CalcGuard g;
    s.SelCondPressure = g.satByT(s.SelTC).ABSPRESS2;
    // The bubble temperature at the condensing pressure; the first subcooling check and
    // chosenCycle measure from it.
    s.SelBubbleTemp = g.satByP(s.SelCondPressure).STC;
    // One guard check covers both property calls; the guard keeps the first failure as its status.
    if (!g) {
        showFailure(g.status());
        return std::nullopt;
    }

    // Checks.
    const double span = s.SelTC - s.SelTE;
    // The span is shown as the maximum subcooling, in °C and as a °F difference; e.g. 45 K shows
    // as 45 / 81.
    const QString a = FormatFloat(QStringLiteral("0"), span);
    const QString b = FormatFloat(QStringLiteral("0"), KelvinToFahrenheitDifference(span));
    QString refused;
    // The checks run in this order, and only the first one that fails sets the message.
    if (s.SelBubbleTemp - s.SelTE < s.SelSubcooling)
        refused = SelCheckText(QStringLiteral("Liquid subcooling is too high!\r\nMax. subcooling : ") + a +
                                   QStringLiteral(" deg.C / ") + b + QStringLiteral(" deg.F"),
                               QStringLiteral("液態過冷溫度過高!\r\n最大過冷溫度 : ") + a +
                                   QStringLiteral(" deg.C / ") + b + QStringLiteral(" deg.F"));
    else if (s.SelSubcooling < 0.1)
        refused =
            SelCheckText(QStringLiteral("Liquid subcooling is too low!\r\nMin. subcooling : 0.1 deg.C / 0.1 deg.F"),
                         QStringLiteral("液態過冷溫度過低!\r\n最小過冷溫度 : 0.1 deg.C / 0.1 deg.F"));
    else if (s.SelSuperheat > 20)
        refused =
            SelCheckText(QStringLiteral("Suction gas superheat is too high!\r\nMax. superheat : 20 deg.C / 36 deg.F"),
                         QStringLiteral("氣態過熱溫度過高!\r\n最大過熱溫度 : 20 deg.C / 36 deg.F"));
    else if (s.SelSuperheat < 0.1)
        refused =
            SelCheckText(QStringLiteral("Suction gas superheat is too low!\r\nMin. superheat : 0.1 deg.C / 0.1 deg.F"),
                         QStringLiteral("氣態過熱溫度過低!\r\n最小過熱溫度 : 0.1 deg.C / 0.1 deg.F"));
    // The rating form's checks of the useful superheat and the expected
    // discharge temperature.
    else if (const auto usefulRefusal = UsefulSuperheatRefusal(s.SelUsefulSuperheat, s.SelSuperheat))
        refused = SelCheckText(*usefulRefusal);
    else if (const auto high = DischargeTooHighRefusal(s.SelDischEntry, app.SerialNo))
        refused = SelCheckText(*high);
    else if (const auto low = DischargeTooLowRefusal(s.SelDischEntry, s.SelTC))
        refused = SelCheckText(*low);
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
    RatedBracket b;
    b.target = *target;
    // Declared before the try so the filter is switched off on every return below, including the
    // notRated and table-error returns.
    ModelFilterScope restoreFilter;
    // Lives for the whole walk, so the rating-point fits are read once and scaled per model.
    SelFitReuse reuse;
    try {
        rs.CurRefNo = dm.tbRef_Kind.FieldByName(QStringLiteral("Ref_No")).AsString();
        // The filter is switched off while it is changed and then on again. RecordCount is read
        // after First on the filtered table, so n counts only this refrigerant's models.
        model.SetFiltered(false);
        model.SetFilter(QStringLiteral("refno=") + rs.CurRefNo);
        model.SetFiltered(true);
        model.First();
        const int n = model.RecordCount();
        // i counts from 1, like the bracket's positions. model.Next() runs even after a left-out
        // model, because continue still executes the loop's increment.
        for (int i = 1; i <= n; ++i, model.Next()) {
            rs.CurModelNo = model.FieldByName(QStringLiteral("ModelNo")).AsString();
            rs.CurModelNoInt = model.FieldByName(QStringLiteral("ModelNo")).AsInteger();
            const QString name = model.FieldByName(QStringLiteral("ModelName")).AsString();
            try {
                // A failed rating ends the whole search. Only ModelRowDamage skips the model; any
                // other DatabaseError reaches the outer catch.
                const RunStatus rated = CalcModelPerformance(form);
                if (!rated)
                    return notRated(name, rated);
            } catch (const ModelRowDamage& damage) {
                leaveOut(name, damage);
                continue;
            }
            if (b.takeRated(i, name, true))
                break;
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
    RatedBracket b;
    b.target = *target;
    SelFitReuse reuse;
    try {
        // SelModelNoList is read from index 1, and index 0 is not visited. An empty list gives n =
        // -1, and the loop does not run.
        const int n = static_cast<int>(s.SelModelNoList.size()) - 1;
        for (int i = 1; i <= n; ++i) {
            if (!locateModel(s.SelModelNoList[i]))
                continue;
            s.SelModelName = model.FieldByName(QStringLiteral("ModelName")).AsString();
            try {
                // A model whose speed range excludes the entry is passed over.
                if (ReadModelRow([&] {
                        // Inside ReadModelRow, an unreadable limit leaves only this model out. A
                        // range that excludes SelSpeed skips it silently; e.g. limits of 30 to 60
                        // with an entry of 70.
                        return model.FieldByName(QStringLiteral("RPM_Limit_Lo")).AsInteger() > s.SelSpeed ||
                               model.FieldByName(QStringLiteral("RPM_Limit_Hi")).AsInteger() < s.SelSpeed;
                    }))
                    continue;
                // Fills the coefficients that keepFittedModel reads next; a failure ends the
                // search instead of skipping the model.
                const RunStatus fit = FitDataAtSpeed(form);
                if (!fit)
                    return failed(fit);
            } catch (const ModelRowDamage& damage) {
                leaveOut(s.SelModelName, damage);
                continue;
            }
            // The model rated as its column shows it; the bracket takes that
            // capacity.
            const double Q = keepFittedModel(i);
            // The rating superheat and subcooling come from the refrigerant's row, read outside
            // ReadModelRow, so damage there ends the search.
            s.SelRatingSH = dm.tbRef_Kind.FieldByName(QStringLiteral("SH")).AsFloat();
            s.SelRatingSC = dm.tbRef_Kind.FieldByName(QStringLiteral("SC")).AsFloat();
            // W to kW, the unit that column 4 and the COP rows take.
            s.SelPower = EvalPoly10(s.SelPowerCoeffs, s.SelTE, s.SelTC) / 1000;
            s.SelPowerFactor = StdPowerFactorPercent(appState().StdPF);
            const RunStatus rated = fittedCapacityCycle(Q);
            if (!rated)
                return notRated(s.SelModelName, rated);
            if (b.takeRated(i, s.SelModelName, false))
                break;
        }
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
    // The opening is passed as text, not as the parsed SelSpeed, to the stored-polynomial lookup
    // and to its message.
    const QString opening = form.EditRPMText();
    RatedBracket b;
    b.target = *target;
    SelFitReuse reuse;
    try {
        rs.CurRefNo = dm.tbRef_Kind.FieldByName(QStringLiteral("Ref_No")).AsString();
        const int n = static_cast<int>(s.SelModelNoList.size()) - 1;
        for (int i = 1; i <= n; ++i) {
            if (!locateModel(s.SelModelNoList[i]))
                continue;
            s.SelModelName = model.FieldByName(QStringLiteral("ModelName")).AsString();
            rs.CurModelNo = model.FieldByName(QStringLiteral("ModelNo")).AsString();
            double Q = 0;    // kW
            double V = 1.2;  // the volume ratio of the economizer port
            try {
                // A null V_Ratio keeps the 1.2 default; an unreadable value leaves the model out.
                ReadModelRow([&] {
                    const TField vField = model.FieldByName(QStringLiteral("V_Ratio"));
                    if (!vField.IsNull())
                        V = vField.AsFloat();
                });
                if (stored) {
                    bool evaluated = false;
                    auto storedValue = [&](const char* code) {
                        return SelModelPoly15(rs.CurRefNo, rs.CurModelNo, QString::fromLatin1(code), opening,
                                              PartLoadText(rs.PartLoad), rs.EcoFlag, s.SelTE, s.SelTC, &evaluated);
                    };
                    Q = storedValue("Q");
                    // The P polynomial is looked up only after the Q one was found, and evaluated
                    // is set by SelModelPoly15 through its last argument.
                    if (evaluated)
                        s.SelPower = storedValue("P");
                    // A missing stored polynomial at this opening ends the whole search rather
                    // than skipping the model.
                    if (!evaluated)
                        return failed(RunStatus::failure(QStringLiteral("There is no stored polynomial of the model ") +
                                                         s.SelModelName + QStringLiteral(" at the opening ") + opening +
                                                         QStringLiteral(" %.")));
                } else {
                    const RunStatus fit = FitDataAtRpm(form, s.SelSpeed);
                    if (!fit)
                        return failed(fit);
                    // The fitted capacity comes back in W and is turned to kW, the unit that
                    // economizerCycle takes for Q.
                    Q = keepFittedModel(i) / 1000;
                    s.SelPower = EvalPoly10(s.SelPowerCoeffs, s.SelTE, s.SelTC) / 1000;
                }
            } catch (const ModelRowDamage& damage) {
                leaveOut(s.SelModelName, damage);
                continue;
            }
            // The model rated through the economizer cycle, as its column
            // shows it; the bracket takes that capacity.
            s.SelK_Value = dm.tbRef_Kind.FieldByName(QStringLiteral("K_Value")).AsFloat();
            s.SelRatingSH = app.ST_Superheat_Suction;
            s.SelRatingSC = app.CT_SubCooling;
            s.SelPowerFactor = StdPowerFactorPercent(app.StdPF);
            const RunStatus rated = economizerCycle(Q, V);
            if (!rated)
                return notRated(s.SelModelName, rated);
            if (b.takeRated(i, s.SelModelName, false))
                break;
        }
    } catch (const DatabaseError& e) {
        return tablesUnreadable(e);
    }
    return done(b);
}

bool SelectionSearchCovers(int serialType)
{
    // The groups that have a walk, listed in the header's grouping: fixed speed, then frequency,
    // then guide vanes.
    switch (serialType) {
    case 0:
    case 1:
    case 2:
    case 8:
    case 9:
    case 10:
    case 4:
    case 5:
    case 3:
    case 33:
    case 34:
    case 35: return true;
    default: return false;
    }
}

QString SelectionNotCoveredMessage()
{
    const AppState& app = appState();
    // When the series has no name, its number is shown instead.
    return QStringLiteral("The model selection does not cover the series ") +
           (app.SerialName.isEmpty() ? IntToStr(app.SerialNo) : app.SerialName) +
           QStringLiteral("; please rate its models with PERFORMANCE.");
}

SelectionOutcome SelectionCalculate(SelectionFormPort& form)
{
    SelectionState& s = selectionState();
    const AppState& app = appState();
    const int group = app.Serial_Type;
    const bool frequency = isFrequencyScrewGroup(group);
    const bool igv = isKJGroup(group);

    // The speed entry, for the groups that rate at it.
    if (const auto speed = StrToInt(form.EditRPMText())) {
        s.SelSpeed = static_cast<int>(*speed);
    } else if (frequency || igv) {
        showMessage(QStringLiteral("The %1 \"%2\" is not a whole number.")
                        .arg(frequency ? QStringLiteral("frequency") : QStringLiteral("guide-vane opening"),
                             form.EditRPMText()),
                    MsgKind::Warning);
        return {SelectionEnd::InputRefused, -1, -1};
    }

    // The economizer-pressure constant of the series.
    RatingState& rs = ratingState();
    // Sets the constant that economizerCycle reads. A group not listed here keeps the value left
    // by the previous search.
    switch (group) {
    case 0:
    case 1:
    case 8:
    case 10: rs.ActiveP_Const = app.P_Const; break;
    case 2: rs.ActiveP_Const = app.P_Const_JZ; break;
    case 3:
    case 4:
    case 5:
    case 33:
    case 34:
    case 35: rs.ActiveP_Const = app.P_Const_KJ; break;
    case 9: rs.ActiveP_Const = app.P_Const_ZF; break;
    default: break;
    }

    // Dispatch.
    switch (group) {
    case 0:
    case 1:
    case 2:
    case 8:
    case 9:
    // The fixed-speed groups go straight to their walk, without the speed range test.
    case 10: return SelectFixedSpeed(form);
    default: break;
    }
    // A group that is neither a frequency group nor a guide-vane group gets no search, and nothing
    // is shown.
    if (!frequency && !igv)
        return {SelectionEnd::NoSearch, -1, -1};

    // The speed within the group's rated speeds (English in every language).
    const SpeedEntryRange range{s.SelSpeedMin, s.SelSpeedMax,
                                frequency ? SpeedEntryKind::Frequency : SpeedEntryKind::IgvPosition,
                                frequency ? QStringLiteral(" Hz") : QStringLiteral(" Deg.")};
    // A speed outside SelSpeedMin to SelSpeedMax is refused, and the entry is replaced by the
    // refusal's limit, so the next Calculate runs at that limit.
    if (const std::optional<SpeedRefusal> refused = SpeedRefusalOf(s.SelSpeed, range)) {
        showMessage(refused->message, MsgKind::Warning);
        form.setSpeedEntry(refused->limit);
        return {SelectionEnd::SpeedRefused, -1, -1};
    }
    return frequency ? SelectVariableFrequency(form) : SelectIgvPosition(form);
}
