/*
 * Carries out the discharge gas temperature search and the plain single-stage cycle that feeds it.
 * SearchDischargeTemperature walks the header's grid using CalcGuard's vapour enthalpy.
 * CalcDischargeTemperature runs it at the rating state's condensing pressure from WorkTC + 5 and
 * stores the result. PlainCycleAndDischarge first sets the capacities and flow from MainMassFlow,
 * then asks for the discharge whose enthalpy is the suction enthalpy plus the compression work per
 * kilogram.
 */
#include "engine/calculation/dischargesearch.h"

#include "engine/base/numbers.h"
#include "engine/calculation/calccommon.h"

#include <cmath>

namespace {

QString notFoundMessage(double P, double target)
{
    return QStringLiteral("The calculation was stopped: no discharge gas temperature at ") +
           FormatFloat(QStringLiteral("0.00"), P * kKgfToBar) +
           QStringLiteral(" bar(a) reaches the enthalpy of the compressed gas (") +
           FormatFloat(QStringLiteral("0.00"), target * 4.18679818795374) +
           QStringLiteral(" kJ/kg).\r\nPlease check the operating conditions and the data of the model.");
}

}  // namespace

RunStatus SearchDischargeTemperature(double P, double startTemp, double targetEnthalpy, DischargeSearchResult& result)
{
    if (!std::isfinite(targetEnthalpy) || !std::isfinite(startTemp) || !std::isfinite(P))
        return RunStatus::failure(notFoundMessage(P, targetEnthalpy));

    CalcGuard g;
    int k = 0, m = 0, j = 0;
    // The temperature is rebuilt from the three counts on each call, so after the loops temp() is
    // exactly the last point looked up.
    auto temp = [&] { return startTemp + 5.0 * k - m + 0.1 * j; };
    double h = g.vapourH(P, temp());
    if (!g)
        return g.status();

    while (h <= targetEnthalpy) {
        if (++k > kDischargeMaxUp5)
            return RunStatus::failure(notFoundMessage(P, targetEnthalpy));
        h = g.vapourH(P, temp());
        if (!g)
            return g.status();
    }
    // Both later stages take at least one step. For example, from 45 °C with h first above the
    // target at 55 (k = 2), falling below it at 52 (m = 3) and rising above it again at 52.4 (j =
    // 4): 45 + 10 - 3 + 0.4 = 52.4.
    do {
        if (++m > kDischargeMaxDown1)
            return RunStatus::failure(notFoundMessage(P, targetEnthalpy));
        h = g.vapourH(P, temp());
        if (!g)
            return g.status();
    } while (h >= targetEnthalpy);
    do {
        if (++j > kDischargeMaxUp01)
            return RunStatus::failure(notFoundMessage(P, targetEnthalpy));
        h = g.vapourH(P, temp());
        if (!g)
            return g.status();
    } while (h <= targetEnthalpy);

    // The result is written only here, so a failed search leaves the caller's result untouched.
    result.temperature = temp();
    result.enthalpy = h;
    result.up5 = k;
    result.down1 = m;
    result.up01 = j;
    return RunStatus::success();
}

RunStatus CalcDischargeTemperature(double targetEnthalpy)
{
    RatingState& rs = ratingState();
    DischargeSearchResult r;
    const RunStatus st = SearchDischargeTemperature(rs.CondPressure, rs.WorkTC + 5.0, targetEnthalpy, r);
    if (!st)
        return st;
    rs.CalcDischTemp = r.temperature;
    rs.DischEnthalpy = r.enthalpy;
    return st;
}

RunStatus PlainCycleAndDischarge(CalcGuard& g)
{
    RatingState& rs = ratingState();
    rs.CoolingCapacity = (rs.SuctionEnthalpy - rs.LiquidEnthalpy) * rs.MainMassFlow / kKcalPerW;
    rs.UsefulCapacity = (rs.UsefulSuctionEnthalpy - rs.LiquidEnthalpy) * rs.MainMassFlow / kKcalPerW;
    rs.TotalMassFlow = rs.MainMassFlow;
    SetSingleStageEfficiency(g, 1.0, rs.PowerInput, "the power input");
    // PowerInput in kW times kKcalPerKW over the flow gives the work in kcal/kg. A zero flow makes
    // g fail, so the search never runs.
    const double target =
        g.div(rs.PowerInput * kKcalPerKW, rs.TotalMassFlow, "the suction mass flow") + rs.SuctionEnthalpy;
    if (!g)
        return g.status();
    return CalcDischargeTemperature(target);
}
