// Pieces shared by the calculation routines: the liquid enthalpy of the
// guard at the bubble line and the ten table cells with their variants.
#include "engine/base/appstate.h"
#include "engine/base/numbers.h"
#include "engine/base/ratingstate.h"
#include "engine/calculation/calccommon.h"
#include "engine/properties/refprops.h"
#include "fixtures/refpropfixture.h"

#include <gtest/gtest.h>

namespace {

// Table number passed to openRefpropTables for R22.
constexpr int kR22 = 2;

TEST(CalcGuardLiquid, SaturatedLiquidAtAndJustAboveTheBubbleTemperature)
{
    resetPropertyResults();
    ASSERT_TRUE(openRefpropTables(kR22));
    // The saturation pressure at 40 °C is the pressure P used in every check below.
    CalcSaturationByT(40.0);
    const double P = propertyResults().SatByT.ABSPRESS2;
    // At 30 °C this pressure gives subcooled liquid. The record also carries the bubble
    // temperature STC and the saturated-liquid enthalpy H1.
    CalcStatePT(P, 30.0);
    const TStateResult rec = propertyResults().StatePT;
    const double bubble = rec.STC, H1 = rec.H1, subcooled = rec.H;
    // The subcooled and saturated enthalpies must differ, or the cases could not show which one
    // liquidH returned.
    ASSERT_GT(H1, subcooled);

    // A hair above the tabulated bubble temperature the lookup gives the
    // superheated vapour; the liquid is still the saturated liquid.
    const double hair = bubble + 1e-9;
    // Checks the plain lookup first: just past the bubble temperature it already jumps to a vapour
    // enthalpy, which liquidH must not return.
    CalcStatePT(P, hair);
    ASSERT_FALSE(propertyResults().StatePT.isTwoPhase());
    ASSERT_GT(propertyResults().StatePT.H, H1 + 10.0);  // a vapour enthalpy

    // Each case gives a temperature at pressure P and the liquid enthalpy expected there. Only the
    // subcooled case gives anything but H1.
    const struct {
        const char* name;
        double T;
        double expected;
    } cases[] = {
        {"subcooled", 30.0, subcooled},
        {"on the bubble line", bubble, H1},
        {"a hair above it", hair, H1},
        {"well above it", bubble + 5.0, H1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh guard for each case, so a fault in one case cannot show up in the next case's
        // ok().
        CalcGuard g;
        EXPECT_DOUBLE_EQ(g.liquidH(P, c.T), c.expected);
        EXPECT_TRUE(g.ok());
    }
    // No subcooling asked for: the saturated liquid even where the state
    // lies below the bubble temperature.
    CalcGuard g;
    // The third argument, when true, asks for no subcooling: H1 is returned even at 30 °C, where
    // the state is subcooled.
    EXPECT_DOUBLE_EQ(g.liquidH(P, 30.0, true), H1);
    EXPECT_DOUBLE_EQ(g.liquidH(P, 30.0, false), subcooled);
    // A pressure the tables do not hold is a fault, not a number.
    EXPECT_EQ(g.liquidH(500.0, 30.0), 0.0);
    EXPECT_FALSE(g.ok());
}

TEST(TableCells, CommonCellsAndTheVariantsOfTheRoutines)
{
    resetAppState();
    resetRatingState();
    RatingState& rs = ratingState();
    AppState& a = appState();
    // Capacities are entered in W. Cell 1 shows 100000 W as "100.0", and cell 4 is 100 / 25 =
    // "4.000".
    rs.CoolingCapacity = 100000;  // W
    rs.EcoCapacity = 12000;
    rs.PowerInput = 25;
    // 47.44 is rounded to one decimal in cell 3: "47.4".
    a.PointCurrent = 47.44;
    rs.MainMassFlow = 2000;
    rs.TotalMassFlow = 2300;
    rs.EcoLiquidOutTemp = 10;
    rs.EcoPressure = 5;
    rs.OilCoolerCapacity = 7.5;
    const auto& c = rs.TableCellResults;

    // With the economizer, cells 8 and 9 are filled. Cell 9 is EcoPressure 5 times a fixed factor,
    // in two decimals.
    FillTableCellResults(true);
    const QStringList si = {"100.0", "25.0",   "47.4",
                            "4.000", "2000.0", "2300.0",
                            "10.0",  "12.00",  FormatFloat("0.00", 5 * 0.980662582387271),
                            "7.50"};
    for (int i = 1; i <= 10; ++i)
        EXPECT_EQ(c[i], si[i - 1]) << i;
    // Without the economizer, cells 8 and 9 are empty, but in SI cell 7 still shows the liquid
    // outlet temperature.
    FillTableCellResults(false);
    EXPECT_EQ(c[8], "");
    EXPECT_EQ(c[9], "");
    EXPECT_EQ(c[7], "10.0");

    // Imperial units. Capacities (cells 1, 4 and 10) are multiplied by k, and temperatures are
    // converted, so cell 7's 10 is shown as "50.0".
    a.UnitSystem = 1;
    const double k = 3.41180705543557;
    // The rules are given by position. The second flag empties cell 7 only when there is no
    // economizer. The first flag makes cell 1 drop EcoCapacity (100 − 12 = 88 kW) and makes cell 6
    // use MainMassFlow. The two texts replace cell 10.
    const struct {
        const char* name;
        bool economizer;
        TableCellRules rules;
        QString c1, c6, c7, c10;
    } cases[] = {
        {"common, economizer",
         true,
         {},
         FormatFloat("0.0", 100 * k),
         FormatFloat("0.0", 2300 * 2.20462),
         "50.0",
         FormatFloat("0.00", 7.5 * k)},
        {"common, without",
         false,
         {},
         FormatFloat("0.0", 100 * k),
         FormatFloat("0.0", 2300 * 2.20462),
         "50.0",
         FormatFloat("0.00", 7.5 * k)},
        {"liquid empty without",
         false,
         {false, true, {}, {}},
         FormatFloat("0.0", 100 * k),
         FormatFloat("0.0", 2300 * 2.20462),
         "",
         FormatFloat("0.00", 7.5 * k)},
        {"liquid kept with economizer",
         true,
         {false, true, {}, {}},
         FormatFloat("0.0", 100 * k),
         FormatFloat("0.0", 2300 * 2.20462),
         "50.0",
         FormatFloat("0.00", 7.5 * k)},
        {"stored sets without",
         false,
         {true, true, {}, {}},
         FormatFloat("0.0", 88 * k),
         FormatFloat("0.0", 2000 * 2.20462),
         "",
         FormatFloat("0.00", 7.5 * k)},
        {"fixed oil text",
         true,
         {false, false, QString("15.4~19.2"), QString("52.5~65.5")},
         FormatFloat("0.0", 100 * k),
         FormatFloat("0.0", 2300 * 2.20462),
         "50.0",
         "52.5~65.5"},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        // Each case fills the same shared cells again. No cell is cleared between cases, so every
        // case must write every cell it checks.
        FillTableCellResults(t.economizer, t.rules);
        EXPECT_EQ(c[1], t.c1);
        // Cell 4 is the same in every variant: 4.0 × k.
        EXPECT_EQ(c[4], FormatFloat("0.000", 4.0 * k));
        EXPECT_EQ(c[6], t.c6);
        EXPECT_EQ(c[7], t.c7);
        // Cell 9 holds a value only with the economizer, whatever the rules.
        EXPECT_EQ(c[9], t.economizer ? FormatFloat("0.0", 5 * 14.223309427717) : QString());
        EXPECT_EQ(c[10], t.c10);
    }
    a.UnitSystem = 0;
    // In SI only cell10SI applies: the fixed text replaces the computed "7.50".
    TableCellRules fixed;
    fixed.cell10SI = QStringLiteral("15.4~19.2");
    FillTableCellResults(true, fixed);
    EXPECT_EQ(c[10], "15.4~19.2");
    // No power: no COP, never a division by zero.
    rs.PowerInput = 0;
    FillTableCellResults(true);
    EXPECT_EQ(c[4], "0.000");
}

}  // namespace
