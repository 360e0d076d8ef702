/*
 * Defines the quantities of the unit converter. Each quantity has a sheet name, a caption, an
 * edit-name prefix and an ordered list of units, where a unit's factor says how many of it make
 * one of the list's first unit. The list is built once on first use. ConversionFactors and
 * MaxUnitIndex derive cached flat tables from it. Temperature has factor 0 for its second and
 * third units because it converts by offset in convertTemperature.
 */
#include "shell/conversiontable.h"

#include "engine/base/units.h"

namespace {

// A plain caption, with no mark and no subscript.
ConversionUnit U(const char* caption, double factor)
{
    return ConversionUnit{QString::fromUtf8(caption), factor, QString(), false};
}
// A caption with a superscript mark ("2", "3", "o") in its gap.
ConversionUnit S(const char* caption, double factor, const char* mark)
{
    // The caption keeps a double space inside the brackets, where the mark is shown; for example
    // "Square meter ( m  )" with mark "2".
    return ConversionUnit{QString::fromUtf8(caption), factor, QString::fromLatin1(mark), false};
}
// A caption with a subscript "2" (water columns).
ConversionUnit W(const char* caption, double factor)
{
    // Same gap convention, but the "2" is flagged as a subscript.
    return ConversionUnit{QString::fromUtf8(caption), factor, QStringLiteral("2"), true};
}

// List order defines each unit's index. For example, in length 1 m equals 100 cm (factor 100), so
// 2 m becomes 2 × 100 = 200 cm.
std::array<ConversionQuantity, ConversionQuantityCount> buildQuantities()
{
    std::array<ConversionQuantity, ConversionQuantityCount> q;
    // Only the first unit carries a meaningful factor here; the other two stay 0 because
    // converting to them needs an offset.
    q[0] = {QStringLiteral("Sheet_Temperature"),
            QStringLiteral("Temperature"),
            QStringLiteral("EditTemp_"),
            {U("Centigrade ( deg.C )", 1), U("Absolute ( K )", 0), U("Fahrenheit ( deg.F )", 0)}};
    q[1] = {QStringLiteral("Sheet_Length"),
            QStringLiteral("Length"),
            QStringLiteral("EditLength_"),
            {U("Meter ( m )", 1), U("Centimeter ( cm )", 100), U("Foot ( ft )", 3.280839895013),
             U("Yard ( yard )", 1.093613298338), U("Sea mile", 0.0005399568034557), U("Micrometer ( mm )", 1000),
             U("Kilometer ( km )", 0.001), U("Inch ( in )", 39.37007874016), U("Mile ( mile )", 0.0006213711922373)}};
    q[2] = {
        QStringLiteral("Sheet_Area"),
        QStringLiteral("Area"),
        QStringLiteral("EditArea_"),
        {S("Square meter ( m  )", 1, "2"), U("Hectare ( ha. )", 0.0001), S("Square inch ( in  )", 1550.003100006, "2"),
         S("Square mile ( mile  )", 3.861021585424e-07, "2"), U("Are ( a. )", 0.01), U("Acre ( acre )", 0.000247106),
         S("Square foot ( ft  )", 10.76391041671, "2"), S("Square yard ( yard  )", 1.195990046301, "2")}};
    q[3] = {QStringLiteral("Sheet_Volume"),
            QStringLiteral("Volume"),
            QStringLiteral("EditVolume_"),
            {U("Liter ( l )", 1), U("Kiloliter ( kl )", 0.001), U("Imperial ounce ( ounce )", 35.196),
             U("Imperial pint ( pint )", 1.7598), U("Imperial gallon ( gal )", 0.219975),
             S("Cubic meter ( m  )", 0.001000028, "3"), S("Cubic decimeter ( dm  )", 1.000028, "3"),
             S("Cubic millimeter ( cm  )", 1000.028, "3"), U("Milliliter ( ml )", 1000),
             U("U. S. ounce ( ounce )", 33.8148), U("U. S. pint ( pint )", 2.113425),
             U("U. S. gallon ( gal )", 0.264178125), S("Cubic foot ( ft  )", 0.03531565553216, "3"),
             S("Cubic inch ( in  )", 61.02545275957, "3"), S("Cubic yard ( yard  )", 0.001307987241932, "3")}};
    q[4] = {QStringLiteral("Sheet_Mass"),
            QStringLiteral("Mass"),
            QStringLiteral("EditMass_"),
            {U("Kilogram ( kg )", 1), U("Milligram ( mg )", 1000000), U("Ounce ( ounce )", 35.274),
             U("Imperial ton ( ton )", 0.00098421), U("Gram ( g )", 1000), U("Metric ton ( m. t. )", 0.001),
             U("Pound ( pound )", 2.20462), U("U. S. ton ( ton )", 0.00110231)}};
    q[5] = {QStringLiteral("Sheet_Pressure"),
            QStringLiteral("Pressure"),
            QStringLiteral("EditPressure_"),
            {U("Atmospheric ( atm )", 1), U("Pascal ( Pa )", 101325), U("Baric ( bar )", 1.01325),
             S("( kg/cm  )", 1.0332274528, "2"), U("Millimeter mercury ( mmHg )", 760),
             U("Centimeter mercury ( cmHg )", 76), U("Inch mercury ( inHg )", 29.92132), U("Torr ( Tor )", 760),
             U("Kilo-Pascal ( kPa )", 101.325), U("Milli-Baric ( mbar )", 1013.25), S("lb/in  ( psia )", 14.69595, "2"),
             W("Millimeter Water ( mmH O )", 10332.28), W("Centimeter Water ( cmH O )", 1033.228),
             W("Inch water ( inH O )", 406.7825)}};
    q[6] = {QStringLiteral("Sheet_SpecVolume"),
            QStringLiteral("Specific Volume"),
            QStringLiteral("EditSpecVolume_"),
            {S("( m  / kg )", 1, "3"), S("( ft  / lb )", 16.01846, "3"), S("( cm  / g )", 1000, "3"),
             U("( l / kg )", 1000)}};
    q[7] = {QStringLiteral("Sheet_Density"),
            QStringLiteral("Density"),
            QStringLiteral("EditDensity_"),
            {S("( kg / m  )", 1, "3"), S("( lb / ft  )", 0.062428, "3"), S("( g / cm  )", 0.001, "3"),
             U("( kg / l )", 0.001)}};
    q[8] = {QStringLiteral("Sheet_Velocity"),
            QStringLiteral("Velocity"),
            QStringLiteral("EditVelocity_"),
            {U("( m / s )", 1), U("( cm / s )", 100), U("( m / min )", 60), U("( km / h )", 3.6),
             U("( ft / s )", 3.281), U("( ft / min )", 195.85), U("( mile / h )", 2.237)}};
    q[9] = {
        QStringLiteral("Sheet_FlowRate"),
        QStringLiteral("Flow Rate"),
        QStringLiteral("EditFlowRate_"),
        {S("( m  / min )", 1, "3"), S("( m  / h )", 60, "3"), S("( m  / s )", 0.016666666, "3"), U("( l / min )", 1000),
         U("( l / s )", 16.66666666), S("( ft  / min )", 35.3165, "3"), S("( ft  / h )", 2118.99, "3"),
         S("( ft  / s )", 0.5886083, "3"), U("Imperial ( gal / min )", 219.95), U("U. S. ( gal / min )", 264.19)}};
    q[10] = {QStringLiteral("Sheet_Energy"),
             QStringLiteral("Energy"),
             QStringLiteral("EditEnergy_"),
             {U("( Joule )", 1), U("( kcal )", 0.000238846), U("( Btu )", 0.000947817), U("( kWh )", 2.778e-07),
              U("( kg m )", 0.10197), U("( ft lb )", 0.7376), U("Metric ( H. P. h )", 3.777e-07),
              U("Imperial ( H. P. h )", 3.725e-07)}};
    q[11] = {QStringLiteral("Sheet_Power"),
             QStringLiteral("Power"),
             QStringLiteral("EditPower_"),
             {U("( kW )", 1), U("( kcal / s )", 0.238846), U("( Btu / s )", 0.947817),
              U("( kg m / s )", 101.9713021322), U("( ft lb / s )", 737.562022261),
              U("Metric ( H. P. )", 1.359796164678), U("Imperial ( H. P. )", 1.341021858657)}};
    q[12] = {QStringLiteral("Sheet_SpecEnthalpy"),
             QStringLiteral("Specific Enthalpy"),
             QStringLiteral("EditSpecEnthalpy_"),
             {U("( kJ / kg )", 1), U("( kcal / kg )", 0.238846), U("( Btu / lb )", 0.429923)}};
    q[13] = {QStringLiteral("Sheet_SpecEntropy"),
             QStringLiteral("Specific Entropy ( Specific Heat Capacity )"),
             QStringLiteral("EditSpecEntropy_"),
             {U("( kJ / kg K)", 1), S("( kcal / kg  C )", 0.238846, "o"), S("( Btu / lb  F )", 0.238846, "o")}};
    return q;
}

}  // namespace

const std::array<ConversionQuantity, ConversionQuantityCount>& conversionQuantities()
{
    // Built on the first call only; C++ function-local static initialisation runs once even with
    // concurrent first calls.
    static const auto q = buildQuantities();
    return q;
}

const ConversionFactorTable& ConversionFactors()
{
    // The table is zero-initialised, so slots past a quantity's maxUnitIndex(), and the
    // temperature row beyond [0][0], stay 0. For example, t[1][1] becomes 100 (centimetres per
    // metre).
    static const ConversionFactorTable table = [] {
        ConversionFactorTable t{};
        const auto& q = conversionQuantities();
        // Row 0 is skipped by the loop below, which starts at 1.
        t[0][0] = 1;  // temperature converts by formula
        for (int i = 1; i < ConversionQuantityCount; ++i)
            for (int u = 0; u <= q[i].maxUnitIndex(); ++u)
                t[i][u] = q[i].units[u].factor;
        return t;
    }();
    return table;
}

const std::array<int, ConversionQuantityCount>& MaxUnitIndex()
{
    // Cached once from each quantity's maxUnitIndex(), in quantity order.
    static const auto m = [] {
        std::array<int, ConversionQuantityCount> r{};
        for (int i = 0; i < ConversionQuantityCount; ++i)
            r[i] = conversionQuantities()[i].maxUnitIndex();
        return r;
    }();
    return m;
}

// Returns the value in all three temperature units, ordered °C, K, °F. For example, 300 K gives
// 26.85 °C, 300 K and the Fahrenheit of 26.85 °C.
std::array<double, 3> convertTemperature(int fromUnit, double x)
{
    switch (fromUnit) {
    case 1: {
        const double c = x - 273.15;
        return {c, x, CelsiusToFahrenheit(c)};
    }
    case 2: {
        const double c = FahrenheitToCelsius(x);
        return {c, c + 273.15, x};
    }
    // Any unit other than 1 (K) or 2 (°F) is treated as Celsius.
    default: return {x, x + 273.15, CelsiusToFahrenheit(x)};
    }
}
