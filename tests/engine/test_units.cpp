// The shared conversions keep the exact operations their callers always
// used: the figures they feed are compared bit for bit with stored tables
// and reports, so a "simplified" formula (9 / 5 for 1.8, one division for
// two) shows here first.
#include "engine/base/units.h"
#include "engine/calculation/calccommon.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(Units, TheTwoTemperatureFormulasKeepTheirOwnLastBit)
{
    // At -49.5 °C and -49.7 °F the two ways of writing each conversion part
    // in the last bit; each function gives its own.
    struct Case {
        double in;
        double (*convert)(double);
        double expected;
    };
    const Case cases[] = {
        {-49.5, CelsiusToFahrenheit, -57.10000000000001},
        {-49.5, CelsiusToFahrenheitNineFifths, -57.099999999999994},
        {-49.7, FahrenheitToCelsius, -45.38888888888889},
        {-49.7, FahrenheitToCelsiusFiveNinths, -45.388888888888886},
        {100.0, CelsiusToFahrenheit, 212.0},
        {212.0, FahrenheitToCelsius, 100.0},
        {5.0, KelvinToFahrenheitDifference, 9.0},
        {9.0, FahrenheitToKelvinDifference, 5.0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.convert(c.in), c.expected) << c.in;
}

TEST(Units, MotorCurrentOnBothPowerFactorScales)
{
    // Percent: P x 1000 / V / PF x 100 / 1.732; fraction: without the x 100.
    const double p = 37.3, v = 380.0;
    EXPECT_EQ(ThreePhaseCurrent(p, v, 87.0, kPowerFactorPercent), p * 1000 / v / 87.0 * 100 / 1.732);
    EXPECT_EQ(ThreePhaseCurrent(p, v, 0.87, kPowerFactorFraction), p * 1000 / v / 0.87 / 1.732);

    CalcGuard g;
    EXPECT_EQ(MotorCurrentOf(g, p, v, 87.0), p * 1000 / v / 87.0 * 100 / 1.732);
    EXPECT_EQ(MotorCurrentOf(g, p, v, 0.87, kPowerFactorFraction), p * 1000 / v / 0.87 / 1.732);
    EXPECT_TRUE(g.ok());
}

TEST(Units, MotorCurrentOfAZeroDivisorIsAFaultNamingIt)
{
    struct Case {
        double volt;
        double powerFactor;
        const char* message;
    };
    const Case cases[] = {
        {0.0, 90.0, "the supply voltage is zero"},
        {380.0, 0.0, "the power factor is zero"},
        {0.0, 0.0, "the supply voltage is zero"},
    };
    for (const Case& c : cases) {
        CalcGuard g;
        EXPECT_EQ(MotorCurrentOf(g, 30.0, c.volt, c.powerFactor), 0.0);
        EXPECT_FALSE(g.ok());
        EXPECT_TRUE(g.message().contains(QString::fromLatin1(c.message))) << g.message().toStdString();
    }
}
