#pragma once
// Unit conversions and formula constants shared by the whole program.
//
// Every figure the program shows is compared bit for bit with the tables and
// reports it has always written, so each function keeps the exact operations
// (order and grouping) its callers used: x * 1.8 + 32 and x * 9 / 5 + 32 are
// the same on paper but differ in the last bit for some x, and both are kept.

// kcal/h per kW and per W: heat flow <-> mass flow (kg/h) x enthalpy (kcal/kg).
inline constexpr double kKcalPerKW = 860.0;
inline constexpr double kKcalPerW = 0.86;
inline constexpr double kWPerKW = 1000.0;
// Display factors: pressure (kgf/cm²) to bar and psi, kW to kBtu/h (also
// COP to EER), kg to lb.
inline constexpr double kKgfToBar = 0.980662582387271;
inline constexpr double kKgfToPsi = 14.223309427717;
inline constexpr double kKWToKBtu = 3.41180705543557;
inline constexpr double kKgToLb = 2.20462;

// Entropy raise of the isentropic lookups of the two-stage and water-cooled
// screw calculations.
inline constexpr double kTwoStageEntropyFactor = 1.01;
// Oil flow (m³/h) of the oil-injected screws: (|Pc - Pe| - 9.7) / Oil_Const + 1,
// pressures in kgf/cm².
inline constexpr double kOilFlowPressureOffset = 9.7;

// Temperatures. A Fahrenheit degree of difference is 1 / 1.8 K.
inline constexpr double kFahrenheitPerKelvin = 1.8;

// °C -> °F as c * 1.8 + 32 (nearly every figure shown in Imperial units).
inline double CelsiusToFahrenheit(double celsius)
{
    return celsius * 1.8 + 32;
}
// °C -> °F as c * 9 / 5 + 32: the evaporating and condensing entries of the
// rating form when it turns to Imperial units. Differs from
// CelsiusToFahrenheit in the last bit for some values.
inline double CelsiusToFahrenheitNineFifths(double celsius)
{
    return celsius * 9 / 5 + 32;
}
// °F -> °C as (f - 32) / 1.8.
inline double FahrenheitToCelsius(double fahrenheit)
{
    return (fahrenheit - 32) / 1.8;
}
// °F -> °C as (f - 32) * 5 / 9: the table points entered in Imperial units.
inline double FahrenheitToCelsiusFiveNinths(double fahrenheit)
{
    return (fahrenheit - 32) * 5 / 9;
}
// A temperature difference (superheat, subcooling, span) K -> °F and back.
inline double KelvinToFahrenheitDifference(double kelvin)
{
    return kelvin * 1.8;
}
inline double FahrenheitToKelvinDifference(double fahrenheit)
{
    return fahrenheit / 1.8;
}

// Three-phase motor current (A): power (kW) x 1000 / volt / power factor
// x pfScale / 1.732. The power factor is a percentage where pfScale is
// kPowerFactorPercent and a fraction where it is kPowerFactorFraction
// (x 1.0 changes no bit). `div(num, den, divisor)` does the two divisions by
// the volt and the power factor, so a caller keeps its own handling of a
// zero divisor.
inline constexpr double kPowerFactorPercent = 100.0;
inline constexpr double kPowerFactorFraction = 1.0;
enum class CurrentDivisor { SupplyVolt, PowerFactor };
template <class Divide>
double ThreePhaseCurrent(double powerKW, double volt, double powerFactor, double pfScale, Divide div)
{
    return div(div(powerKW * 1000.0, volt, CurrentDivisor::SupplyVolt), powerFactor, CurrentDivisor::PowerFactor) *
           pfScale / 1.732;
}
// The same with plain division (the caller has ruled out a zero divisor).
inline double ThreePhaseCurrent(double powerKW, double volt, double powerFactor, double pfScale)
{
    return ThreePhaseCurrent(powerKW, volt, powerFactor, pfScale,
                             [](double num, double den, CurrentDivisor) { return num / den; });
}
