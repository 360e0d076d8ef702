#pragma once
// Pieces shared by the calculation routines of the series groups: unit
// constants, a guard for the divisions and property lookups of one run, the
// standard power factor and the motor current.
//
// A calculation must not divide by zero, loop on a state the property tables
// cannot give, or pass a non-finite value on to the results. Each routine
// keeps one CalcGuard for its run; every division whose divisor may be zero
// and every lookup whose result the formulas need goes through it. The guard
// keeps the first fault; the routine checks it after each block of formulas
// and stops the run with guard.status(), whose message the caller shows.
//
//     CalcGuard g;
//     rs.MainMassFlow = g.div(rs.PolyCapacity * kKcalPerKWh,
//                             rs.RatingSuctionEnthalpy - rs.RatingLiquidEnthalpy,
//                             "the enthalpy difference of the rating cycle");
//     const double h = g.vapourH(rs.CondPressure, t);
//     if (!g) return g.status();
#include "engine/ratingstate.h"
#include "engine/refprops.h"

#include <QString>

// kcal/h per kW and per W: heat flow <-> mass flow (kg/h) x enthalpy (kcal/kg).
inline constexpr double kKcalPerKW = 860.0;
inline constexpr double kKcalPerW = 0.86;
// Display factors.
inline constexpr double kKgfToBar = 0.980662582387271;
inline constexpr double kKgfToPsi = 14.223309427717;
inline constexpr double kKWToKBtu = 3.41180705543557;
inline constexpr double kKgToLb = 2.20462;

class CalcGuard {
public:
    CalcGuard() = default;

    bool ok() const { return m_message.isEmpty(); }
    explicit operator bool() const { return ok(); }
    // success(), or a failure carrying the first fault's message.
    RunStatus status() const;
    const QString& message() const { return m_message; }

    // Records a fault (only the first is kept).
    void fail(const QString& message);

    // num / den. A zero divisor, or a result that is not finite, records
    // "<what> is zero" (or "... gives no finite value") and yields 0.
    double div(double num, double den, const char* what);
    // The value itself, or 0 with a fault when it is not finite.
    double finite(double value, const char* what);
    // a ^ b for a > 0 (a power of a pressure ratio and so on); a fault
    // otherwise.
    double pow(double a, double b, const char* what);

    // ---- Property lookups -------------------------------------------------
    // Each runs the lookup (so propertyResults() holds its record, as the
    // routines expect) and checks that the tables gave a state: a pressure
    // outside the tables or closed tables record a fault.
    const TSatByPResult& satByP(double P);
    const TSatByTResult& satByT(double T);
    const TStateResult& statePT(double P, double T);
    const TStateResult& statePS(double P, double S);

    // Enthalpy of the vapour at (P, T): the superheated state, or the
    // saturated vapour H2 when T lies on or inside the saturation line (a
    // zero superheat reaches the dew line exactly).
    double vapourH(double P, double T);
    // Enthalpy of the liquid at (P, T): the subcooled state, or the saturated
    // liquid H1 when T lies on or inside the saturation line (a zero
    // subcooling reaches the bubble line exactly).
    double liquidH(double P, double T);
    // A vapour state at (P, T) whose H, S and V are usable: the superheated
    // state, or the saturated vapour's H2, S2, V2 on or inside the saturation
    // line (the record in propertyResults().StatePT is left as looked up).
    TStateResult vapourState(double P, double T);

private:
    QString m_message;
};

// Message of a state the property tables do not give.
QString noPropertyStateMessage(const QString& what);

// The standard power factor in percent, the scale of PowerFactor. The
// setting is kept as a fraction (0.9 in a new settings file); a value above
// 1 was entered as a percentage and is taken as it is.
double StdPowerFactorPercent(double stdPF);

// Motor current (A) of a three-phase motor: power (kW) x 1000 / volt /
// power factor (%) x 100 / 1.732. A zero voltage or power factor records a
// fault in `g` and gives 0.
double MotorCurrentOf(CalcGuard& g, double powerKW, double volt, double powerFactorPercent);
