/*
 * Implements the guard that one calculation run keeps. Each risky division, power or property
 * lookup goes through it, and the first fault becomes the failure message of status(). Lookups run
 * the property routine, read its record from propertyResults() and check that the record is not
 * empty. Fault texts are all built by stopped(), with pressures taken in kgf/cm² and shown in bar.
 */
#include "engine/calccommon.h"

#include "engine/numbers.h"

#include <cmath>

namespace {

QString stopped(const QString& reason)
{
    return QStringLiteral("The calculation was stopped: ") + reason +
           QStringLiteral(".\r\nPlease check the operating conditions and the data of the model.");
}

QString at(double P, double T)
{
    // P is in kgf/cm² and is shown in bar: P = 10 gives "9.81 bar(a), " followed by the
    // temperature to one decimal.
    return FormatFloat(QStringLiteral("0.00"), P * kKgfToBar) + QStringLiteral(" bar(a), ") +
           FormatFloat(QStringLiteral("0.0"), T) + QStringLiteral(" deg C");
}

bool emptyState(const TStateResult& r)
{
    // The lookups leave the whole record zero when the pressure lies outside
    // the tables or no tables are open; a real state has a positive volume,
    // and a two-phase one positive saturated volumes.
    return r.V == 0.0 && r.V1 == 0.0 && r.V2 == 0.0;
}

}  // namespace

QString noPropertyStateMessage(const QString& what)
{
    return stopped(QStringLiteral("the refrigerant property tables give no state ") + what);
}

RunStatus CalcGuard::status() const
{
    return ok() ? RunStatus::success() : RunStatus::failure(m_message);
}

void CalcGuard::fail(const QString& message)
{
    // ok() tests for an empty message, so an empty text is replaced by "an unknown fault";
    // otherwise fail("") would leave the guard reporting success.
    if (m_message.isEmpty())
        m_message = message.isEmpty() ? stopped(QStringLiteral("an unknown fault")) : message;
}

double CalcGuard::div(double num, double den, const char* what)
{
    // A non-finite divisor is refused too, and its message also says "is zero".
    if (den == 0.0 || !std::isfinite(den)) {
        fail(stopped(QString::fromUtf8(what) + QStringLiteral(" is zero")));
        return 0.0;
    }
    const double q = num / den;
    // A finite divisor can still give a non-finite quotient, for example 1e300 / 1e-300 overflows.
    if (!std::isfinite(q)) {
        fail(stopped(QString::fromUtf8(what) + QStringLiteral(" gives no finite value")));
        return 0.0;
    }
    return q;
}

double CalcGuard::finite(double value, const char* what)
{
    if (!std::isfinite(value)) {
        fail(stopped(QString::fromUtf8(what) + QStringLiteral(" gives no finite value")));
        return 0.0;
    }
    return value;
}

double CalcGuard::pow(double a, double b, const char* what)
{
    // !(a > 0.0) also catches a NaN base, and a zero base is refused, so pow(0, -1) never yields
    // infinity.
    if (!(a > 0.0) || !std::isfinite(a) || !std::isfinite(b)) {
        fail(stopped(QString::fromUtf8(what) + QStringLiteral(" is not positive")));
        return 0.0;
    }
    return finite(std::pow(a, b), what);
}

const TSatByPResult& CalcGuard::satByP(double P)
{
    CalcSaturationByP(P);
    const TSatByPResult& r = propertyResults().SatByP;
    // A saturation record counts as empty only when both saturated volumes are zero.
    if (r.V1 == 0.0 && r.V2 == 0.0)
        fail(noPropertyStateMessage(QStringLiteral("at the saturation pressure ") +
                                    FormatFloat(QStringLiteral("0.00"), P * kKgfToBar) +
                                    QStringLiteral(" bar(a)")));
    return r;
}

const TSatByTResult& CalcGuard::satByT(double T)
{
    CalcSaturationByT(T);
    const TSatByTResult& r = propertyResults().SatByT;
    if (r.V1 == 0.0 && r.V2 == 0.0)
        fail(noPropertyStateMessage(QStringLiteral("at the saturation temperature ") +
                                    FormatFloat(QStringLiteral("0.0"), T) + QStringLiteral(" deg C")));
    return r;
}

const TStateResult& CalcGuard::statePT(double P, double T)
{
    CalcStatePT(P, T);
    const TStateResult& r = propertyResults().StatePT;
    if (emptyState(r))
        fail(noPropertyStateMessage(QStringLiteral("at ") + at(P, T)));
    return r;
}

const TStateResult& CalcGuard::statePS(double P, double S)
{
    CalcStatePS(P, S);
    const TStateResult& r = propertyResults().StatePS;
    if (emptyState(r))
        fail(noPropertyStateMessage(QStringLiteral("at ") +
                                    FormatFloat(QStringLiteral("0.00"), P * kKgfToBar) +
                                    QStringLiteral(" bar(a) and the entropy ") +
                                    FormatFloat(QStringLiteral("0.0000"), S)));
    return r;
}

double CalcGuard::vapourH(double P, double T)
{
    const TStateResult& r = statePT(P, T);
    return r.isTwoPhase() ? r.H2 : r.H;
}

double CalcGuard::liquidH(double P, double T)
{
    const TStateResult& r = statePT(P, T);
    return r.isTwoPhase() ? r.H1 : r.H;
}

TStateResult CalcGuard::vapourState(double P, double T)
{
    TStateResult r = statePT(P, T);
    // The copy is changed, so propertyResults().StatePT keeps the two-phase record as it was
    // looked up.
    if (r.isTwoPhase()) {
        r.H = r.H2;
        r.S = r.S2;
        r.V = r.V2;
    }
    return r;
}

double StdPowerFactorPercent(double stdPF)
{
    // 0.9 gives 90 and 85 stays 85; exactly 1.0 is read as a fraction and gives 100.
    return stdPF <= 1.0 ? stdPF * 100.0 : stdPF;
}

double MotorCurrentOf(CalcGuard& g, double powerKW, double volt, double powerFactorPercent)
{
    const double perVolt = g.div(powerKW * 1000.0, volt, "the supply voltage");
    // For 100 kW, 400 V and 90 %: 100000 / 400 = 250, then 250 / 90 × 100 = 277.8, and 277.8 /
    // 1.732 ≈ 160.4 A. A zero voltage makes the first div give 0, so the result is 0 with the
    // fault kept.
    return g.div(perVolt, powerFactorPercent, "the power factor") * 100.0 / 1.732;
}
