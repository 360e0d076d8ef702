/*
 * Rates one model at the selection operating point and writes the results into the selection and
 * rating state. CalcModelPerformance may first fit the model's polynomials. It then takes power
 * and capacity from stored 15-term DataNEW rows, from frequency steps or from the fitted 10-term
 * polynomials. Next it runs the refrigerant cycle through a CalcGuard whose status ends the run
 * after each group of steps, corrects for motor heat on hot discharge, and finishes with oil
 * cooling and the power factor. Stored-row errors that belong to the current model become
 * ModelRowDamage, so the caller can drop just that model.
 */
#include "selection/modelperformance.h"

#include "engine/base/appstate.h"
#include "engine/base/numbers.h"
#include "engine/base/units.h"
#include "engine/calculation/calccommon.h"
#include "engine/calculation/dischargesearch.h"
#include "engine/data/datamodule.h"
#include "engine/data/tableerrors.h"
#include "engine/fitting/storedpoly.h"
#include "selection/modelrow.h"
#include "selection/selectionfits.h"
#include "selection/selectionport.h"
#include "selection/selectionstate.h"

#include <cmath>

namespace {

// Each listed record number is compared exactly, so "063" does not match "63".
bool oneOf(const QString& text, std::initializer_list<const char*> list)
{
    for (const char* item : list)
        if (text == QLatin1String(item))
            return true;
    return false;
}

// Records of the refrigerants whose rating superheat and subcooling are
// those of their stored polynomials (the others are rated at the entered
// ones).
bool keepsRatingConditions(const QString& refNo)
{
    // All ten of these records are also in SelRatedFromStoredPolys. The other four of that list
    // ("68", "69", "98", "221") take the entered superheat and subcooling.
    return oneOf(refNo, {"63", "64", "80", "81", "82", "86", "91", "92", "95", "219"});
}

double modelFloat(const char* field, double whenEmpty)
{
    const TField f = DMAllData().tbModel.FieldByName(QString::fromLatin1(field));
    return f.IsNull() ? whenEmpty : f.AsFloat();
}

// Power or capacity (kW) of a frequency-step series at frequency f, from the
// stored polynomials of the neighbouring steps.
double frequencyStepValue(const QString& code, int f, const QString& speedText)
{
    const RatingState& rs = ratingState();
    const SelectionState& s = selectionState();
    const QString partLoad = PartLoadText(rs.PartLoad);
    auto v = [&](const QString& step) {
        return SelModelPoly15(rs.CurRefNo, rs.CurModelNo, code, step, partLoad, rs.EcoFlag, s.SelTE, s.SelTC);
    };
    // Interpolates linearly between the steps that enclose f. For example, f = 40 lies in (35,
    // 45), giving v("35") + (v("45") - v("35")) x 5 / 10.
    const FrequencyBand band = SelFrequencyBand(f);
    // At a band's upper step (for example 35 in (26, 35)) the entry text itself is the speed key
    // and no interpolation is done.
    if (f == band.hi)
        return v(speedText);
    const double lo = v(IntToStr(band.lo));
    const double hi = v(IntToStr(band.hi));
    return lo + (hi - lo) * (f - band.lo) / double(band.hi - band.lo);
}

}  // namespace

double SelModelPoly15(const QString& RefNo, const QString& ModelNo, const QString& Performance, const QString& RPMIGV,
                      const QString& PartLoad, const QString& ECO, double TE, double TC, bool* evaluated)
{
    TSafeTable& model = DMAllData().tbModel;
    // The model's factors first, so that a damaged value met below lies in
    // the stored row.
    ReadModelRow([&] {
        static_cast<void>(model.FieldByName(QStringLiteral("P_Times")).AsFloat());
        static_cast<void>(model.FieldByName(QStringLiteral("Q_Times")).AsFloat());
    });
    try {
        return EvalPoly15(RefNo, ModelNo, Performance, RPMIGV, PartLoad, ECO, TE, TC, evaluated);
    } catch (const RowValueError& e) {
        // The DataNEW row the evaluation stood on decides the outcome. For example, model "12"
        // with a row of ModelNo 12 throws ModelRowDamage, while a series row (ModelNo 0) or
        // another model's row rethrows the original error. A non-numeric ModelNo converts to 0 and
        // never matches.
        const qlonglong rowModel = DMAllData().tbDataNEW.FieldByName(QStringLiteral("ModelNo")).Value().toLongLong();
        if (rowModel != 0 && rowModel == ModelNo.toLongLong())
            throw ModelRowDamage(e);
        throw;
    }
}

bool SelRatedFromStoredPolys(const QString& RefNo)
{
    // "68", "69", "98" and "221" are rated from stored polynomials only, because
    // SelFittedFromRatingPoints excludes them; the other ten are both fitted and rated from stored
    // rows.
    return oneOf(RefNo, {"63", "64", "80", "81", "82", "86", "91", "92", "95", "68", "69", "98", "221", "219"});
}

bool SelFittedFromRatingPoints(const QString& RefNo)
{
    return !oneOf(RefNo, {"68", "69", "98", "221"});
}

FrequencyBand SelFrequencyBand(int f)
{
    // Each upper bound belongs to its own band: f = 20 gives (0, 20) and f = 21 gives (20, 26).
    if (f <= 20)
        return {0, 20};
    if (f <= 26)
        return {20, 26};
    if (f <= 35)
        return {26, 35};
    if (f <= 45)
        return {35, 45};
    if (f <= 60)
        return {45, 60};
    return {60, 0};
}

double SelMotorEfficiency()
{
    const AppState& a = appState();
    // Evaluates the quadratic A·x² + B·x + C at x = 100 and divides by 100. For example, A = 0, B
    // = 0.5, C = 40 gives 90 / 100 = 0.9.
    return (a.PartLoad_Motor_Effect_A * 10000 + a.PartLoad_Motor_Effect_B * 100 + a.PartLoad_Motor_Effect_C) / 100;
}

double SelHeatLossShare(double t)
{
    const AppState& a = appState();
    // Outside the open interval the whole loss counts; inside it the share grows linearly. For
    // example, start 90, end 110 and percents 0 and 100 give 0.5 at t = 100.
    if (t >= a.HeatLoss_TempEnd || t <= a.HeatLoss_TempStart)
        return 1.0;
    return (t - a.HeatLoss_TempStart) / (a.HeatLoss_TempEnd - a.HeatLoss_TempStart) *
           (a.HeatLoss_PercentEnd - a.HeatLoss_PercentStart) / 100;
}

double EvalPoly15FromTable(const QString& RefNo, const QString& ModelNo, const QString& Perf, const QString& RPMIGV,
                           double TE, double TC, bool* evaluated)
{
    TDMAllData& dm = DMAllData();
    // The factor and the stored polynomial are the model's own rows.
    const double factor = ReadModelRow([&] {
        return dm.tbModel
            .FieldByName(Perf == QLatin1String("P") ? QStringLiteral("P_Times") : QStringLiteral("Q_Times"))
            .AsFloat();
    });
    // evaluated is cleared first, so the return without a filter leaves it false.
    if (evaluated)
        *evaluated = false;
    const auto filter = StoredPolyModelFilter(RefNo, ModelNo, Perf, RPMIGV);
    if (!filter)
        return 0.0;
    TSafeTable& t = dm.tbDataNEW;
    std::array<double, 15> c{};
    // The filter is turned off, replaced and turned on again. First then moves to the first
    // matching row, so Eof at once means no row matched.
    t.SetFiltered(false);
    t.SetFilter(*filter);
    t.SetFiltered(true);
    t.First();
    const bool found = !t.Eof();
    try {
        if (found)
            ReadModelRow([&] {
                for (int k = 0; k < 15; ++k)
                    c[k] = t.FieldByName(QStringLiteral("C") + QString::number(k)).AsFloat();
            });
    } catch (const DatabaseError&) {
        // (The search goes on past a damaged model: the filter goes too.)
        t.SetFiltered(false);
        throw;
    }
    t.SetFiltered(false);
    if (evaluated)
        *evaluated = found;
    return Poly15Sum(c, TE, TC) / 1000 * factor;
}

RunStatus CalcModelPerformance(const SelectionFormPort& form)
{
    SelectionState& s = selectionState();
    RatingState& rs = ratingState();
    const AppState& app = appState();
    const QString& refNo = rs.CurRefNo;

    // The model's polynomials from the rating points.
    if (SelFittedFromRatingPoints(refNo)) {
        // A failed fit ends the rating with its status before anything else is computed.
        const RunStatus fit = FitFromDataTable(form);
        if (!fit)
            return fit;
    }

    try {
        // Power and capacity, kW (the stored polynomials are the model's own).
        if (SelRatedFromStoredPolys(refNo)) {
            s.SelPower =
                EvalPoly15FromTable(refNo, rs.CurModelNo, QStringLiteral("P"), QStringLiteral("50"), s.SelTE, s.SelTC);
            s.SelCapacity =
                EvalPoly15FromTable(refNo, rs.CurModelNo, QStringLiteral("Q"), QStringLiteral("50"), s.SelTE, s.SelTC);
            // Any supply other than 50 Hz scales both stored values by Hz60Const.
            if (s.SelSupplyHz != 50) {
                s.SelPower *= app.Hz60Const;
                s.SelCapacity *= app.Hz60Const;
            }
        } else if (app.SerialNo == 93 || app.SerialNo == 94 || app.SerialNo == 96 || app.SerialNo == 97) {
            const QString speedText = form.EditRPMText();
            const auto f = StrToInt(speedText);
            if (!f)
                return RunStatus::failure(QStringLiteral("The frequency \"") + speedText +
                                          QStringLiteral("\" is not a whole number."));
            // The entry becomes the supply frequency. For example, "40" sets SelSupplyHz to 40 and
            // interpolates between the 35 and 45 steps.
            s.SelSupplyHz = static_cast<int>(*f);
            s.SelPower = frequencyStepValue(QStringLiteral("P"), s.SelSupplyHz, speedText);
            s.SelCapacity = frequencyStepValue(QStringLiteral("Q"), s.SelSupplyHz, speedText);
        } else {
            s.SelPower = EvalPoly10(s.SelPowerCoeffs, s.SelTE, s.SelTC) / 1000;
            s.SelCapacity = EvalPoly10(s.SelCapacityCoeffs, s.SelTE, s.SelTC) / 1000;
        }
    } catch (const ModelRowDamage&) {
        // This handler is listed before the DatabaseError one, so model damage reaches the caller
        // as an exception rather than as a failure status.
        throw;
    } catch (const DatabaseError& e) {
        return RunStatus::failure(TableErrorMessage(e));
    }

    // Motor efficiency at full load.
    s.SelMotorEfficiency = SelMotorEfficiency();

    // The cycle.
    CalcGuard g;
    const double Q = s.SelCapacity;
    const double P = s.SelPower;
    // g collects failures from the property calls and the divisions, and each "if (!g)" returns
    // its status, so values from a failed call go no further.
    s.SelEvapPressure = g.satByT(s.SelTE).ABSPRESS2;
    // The suction entry is either a superheat or a suction temperature. For example, entry 5 with
    // TE -10 gives a superheat of 5 K, or 15 K when read as a temperature.
    s.SelSuperheat = SelRoundedEntry(s.SelSuctionIsSuperheat ? s.SelSuctionEntry : s.SelSuctionEntry - s.SelTE);
    if (!keepsRatingConditions(refNo)) {
        s.SelRatingSH = s.SelSuperheat;
        s.SelRatingSC = s.SelSubcooling;
    }
    const TStateResult suction = g.vapourState(s.SelEvapPressure, s.SelTE + s.SelSuperheat);
    const double hs = suction.H, vs = suction.V;
    const TStateResult rated = g.vapourState(s.SelEvapPressure, s.SelTE + s.SelRatingSH);
    const double hr = rated.H, vr = rated.V;
    s.SelCondPressure = g.satByT(s.SelTC).ABSPRESS2;
    const double hrl = g.liquidH(s.SelCondPressure, s.SelBubbleTemp - s.SelRatingSC);
    const double hu = g.vapourH(s.SelEvapPressure, s.SelTE + s.SelUsefulSuperheat);
    s.SelHeatLoss = 0;
    s.SelSubcooling = s.SelLiquidIsSubcooling ? s.SelLiquidEntry : s.SelBubbleTemp - s.SelLiquidEntry;
    const double tl = s.SelBubbleTemp - s.SelSubcooling;
    // When TC minus the subcooling is below 15, the saturated liquid enthalpy at tl is used.
    // Otherwise liquidH at the condensing pressure is used, told whether the subcooling is zero or
    // less.
    const double hl =
        s.SelTC - s.SelSubcooling < 15 ? g.satByT(tl).H1 : g.liquidH(s.SelCondPressure, tl, s.SelSubcooling <= 0);
    if (!g)
        return g.status();
    // The rating mass flow Q / (hr - hrl) is scaled by vr / vs, the density ratio of the actual
    // suction gas to the rating suction gas.
    s.SelMassFlow = g.div(Q * kKcalPerKW, hr - hrl, "the refrigerating effect of the rating cycle") *
                    g.div(vr, vs, "the specific volume of the suction gas");
    // Since the mass flow carries vr / vs and (hr - hrl), both cancel: SelCapacity becomes Q x
    // kKcalPerKW / kKcalPerW.
    s.SelCapacity =
        g.div(s.SelMassFlow, vr, "the specific volume of the rating suction gas") * vs * (hr - hrl) / kKcalPerW;
    s.SelCoolingCapacity = (hs - hl) * s.SelMassFlow / kKcalPerW;
    s.SelEvapCapacity = (hu - hl) * s.SelMassFlow / kKcalPerW;
    s.SelMassFlowHP = s.SelMassFlow;
    s.SelMassFlowInjection = 0;
    if (!g)
        return g.status();

    // Discharge temperature without cooling.
    const double hd = hs + g.div(P * kKcalPerKW, s.SelMassFlow, "the mass flow");
    if (!g)
        return g.status();
    DischargeSearchResult disch;
    // The search is given the condensing pressure, TC + 5 and hd; a failed search ends the rating
    // with its status.
    const RunStatus found = SearchDischargeTemperature(s.SelCondPressure, s.SelTC + 5, hd, disch);
    if (!found)
        return found;
    s.SelDischargeTemp = disch.temperature;

    // Heat loss of hot machines: part of the motor loss is taken off the
    //    capacity by liquid injection.
    if (app.Serial_Type != 2 && app.Serial_Type != 10 && !rs.SpecialModel && s.SelDischargeTemp > 90) {
        const double m0 = s.SelMassFlow;
        // The motor loss in W, taken off a capacity in W.
        s.SelHeatLoss = (1 - s.SelMotorEfficiency) * P * 1000.0 * SelHeatLossShare(s.SelDischargeTemp);
        s.SelCoolingCapacity = s.SelCapacity - s.SelHeatLoss;
        s.SelMassFlow = g.div(kKcalPerW * s.SelCoolingCapacity, hs - hl, "the refrigerating effect");
        // The injection flow is the flow given up, the flow before the cut minus the flow that
        // carries the reduced capacity.
        s.SelMassFlowInjection = m0 - s.SelMassFlow;
        // The capacity at the rating conditions with the reduced flow (the
        // rating liquid as in the cycle above).
        s.SelCapacity =
            g.div(s.SelMassFlow, vr, "the specific volume of the rating suction gas") * vs * (hr - hrl) / kKcalPerW;
        s.SelCoolingCapacity = (hs - hl) * s.SelMassFlow / kKcalPerW;
        s.SelEvapCapacity = (hu - hl) * s.SelMassFlow / kKcalPerW;
        if (!g)
            return g.status();
    }

    // Oil flow and oil cooler.
    const double dp = std::fabs(s.SelCondPressure - s.SelEvapPressure) - kOilFlowPressureOffset;
    // A zero Oil_Const is treated as 1.
    s.SelOilFlow = app.Oil_Const != 0 ? dp / app.Oil_Const + 1 : dp + 1;
    // Oil cooling is computed only when SelDischargeTemp exceeds SelDischEntry; otherwise the load
    // and the outlet are both zero.
    if (s.SelDischargeTemp > s.SelDischEntry) {
        const double hx = g.vapourH(s.SelCondPressure, s.SelDischEntry);
        if (!g)
            return g.status();
        s.SelOilCoolerLoad = (P * kKcalPerKW / s.SelMassFlow + hs - hx) * s.SelMassFlow / kKcalPerKW;
        const double divisor = s.SelOilFlow * app.Oil_Ratio * app.Oil_Heat;
        // A zero or non-finite divisor leaves SelOilCoolerOut as it was.
        if (divisor != 0 && std::isfinite(divisor))
            s.SelOilCoolerOut = s.SelDischEntry - kKcalPerW * s.SelOilCoolerLoad / divisor;
        // The outlet is held at no less than 40, and the oil flow becomes the flow that carries
        // the whole load across SelDischEntry - 40.
        if (s.SelOilCoolerOut < 40) {
            s.SelOilCoolerOut = 40;
            const double d = app.Oil_Ratio * app.Oil_Heat * (s.SelDischEntry - 40);
            s.SelOilFlow = d != 0 && std::isfinite(d) ? kKcalPerW * s.SelOilCoolerLoad / d : 0;
        }
    } else {
        s.SelOilCoolerLoad = 0;
        s.SelOilCoolerOut = 0;
    }

    // Power factor, %: the standard one, or the model's own curve.
    const int group = app.Serial_Type;
    if (group == 2 || group == 8) {
        s.SelPowerFactor = StdPowerFactorPercent(app.StdPF);
    } else {
        ReadModelRow([&] {
            for (int k = 0; k < 10; ++k)
                rs.PF_X[k] = modelFloat(QStringLiteral("PF_X%1").arg(k).toLatin1().constData(), 0.0);
            double x = P;
            // Groups 9 and 10 evaluate the curve at P normalised by PF_m and PF_s; for example, P
            // = 60, PF_m = 50 and PF_s = 20 give x = 0.5. Other groups use P itself.
            if (group == 9 || group == 10) {
                rs.PF_m = modelFloat("PF_m", 0.0);
                rs.PF_s = modelFloat("PF_s", 1.0);
                // A zero scale is no scale.
                x = (P - rs.PF_m) / (rs.PF_s != 0 ? rs.PF_s : 1.0);
            }
            double pf = RequireFinitePowerFactorCurve(PowerFactorCurveAt(rs.PF_X, x));
            // For groups 9 and 10, a zero from the curve falls back to the standard power factor.
            if ((group == 9 || group == 10) && pf == 0)
                pf = StdPowerFactorPercent(app.StdPF);
            s.SelPowerFactor = pf;
        });
    }
    return RunStatus::success();
}
