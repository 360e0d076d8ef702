// The performance calculation of the fitted and stored-polynomial screw
// series, with and without economizer, on the real R22 property tables, a
// small model table and stored polynomials of known values.
#include "engine/base/appstate.h"
#include "engine/base/messages.h"
#include "engine/base/numbers.h"
#include "engine/base/ratingstate.h"
#include "engine/calculation/calccommon.h"
#include "engine/calculation/calcperformance.h"
#include "engine/checks/formatresults.h"
#include "engine/data/datamodule.h"
#include "engine/point/ratinginputs.h"
#include "engine/properties/refprops.h"
#include "fixtures/fakeratingform.h"
#include "fixtures/fixturedb.h"
#include "fixtures/refpropfixture.h"
#include "support_calc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

constexpr int kR22 = 2;

// Stored power (kW) of series 95's rows at each speed: 10 + speed / 2;
// capacity 40 + 2 x speed. Row 40 is missing.
double storedPower(int hz)
{
    return 10.0 + hz / 2.0;
}
double storedCapacity(int hz)
{
    return 40.0 + 2.0 * hz;
}

class Performance : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetAppState();
        resetRatingState();
        resetPropertyResults();
        AppState& a = appState();
        a.LangName = "English";
        a.SerialNo = 11;
        a.Serial_Type = 1;

        db.add("Serial", {"SerialName", "SerialNo", "MainSerialName"}, {{"S-A", 11, "S"}});
        db.add("Ref_Kind", {"SerialNo", "Ref_Kind", "Ref_No", "K_Value", "SH", "SC"},
               {{11, "R22", 22, 1.18, 5, 5}, {11, "R22s", 100, 1.18, 5, 5}});
        const QStringList modelFields = {"RefNo",   "ModelName", "ModelSerial", "ModelNo",         "P_Times",
                                         "Q_Times", "V_Ratio",   "M_Ratio",     "Std_50Hz_Volume", "RPM_Limit_Hi",
                                         "PF_X0",   "PF_X1",     "ECOPower_A",  "ECOPower_B",      "ECOPower_C",
                                         "PF_m",    "PF_s",      "Part_P_RATIO"};
        db.add("Model", modelFields,
               {// Power factor 80 + 0.1 x (power at 50 Hz).
                {22, "M1", 1, 1, 1, 1, 1.2, 1.5, 300, 60, 80, 0.1, 0, 0, 0, 0, 1, 1},
                // No displacement; power-factor curve flat at 68.
                {22, "M2", 2, 2, 1, 1, 1.2, 1.5, 0, 60, 68, 0, 0, 0, 0, 0, 1, 1},
                // Power grows with the share of economizer gas.
                {22, "M3", 3, 3, 1, 1, 1.2, 1.5, 300, 60, 97, 0, 0, 0, 1.1, 0, 1, 1},
                {100, "M100", 1, 100, 1, 1, 1.2, 1.5, 300, 60, 80, 0, 0, 0, 0, 0, 1, 1}});
        QList<QVariantList> stored;
        for (int hz : {20, 30, 50, 60}) {
            stored.append({22, 1, "P", hz, 100, 0, storedPower(hz) * 1000});
            stored.append({22, 1, "Q", hz, 100, 0, storedCapacity(hz) * 1000});
        }
        // Series 2 at 50 % part load.
        stored.append({22, 1, "P", 50, 50, 0, 20000});
        stored.append({22, 1, "Q", 50, 50, 0, 60000});
        // Stored economizer sets of refrigerant kind 100 (generic rows):
        // power 35 kW, capacity 110 kW; with economizer 38 kW and 125 kW,
        // 300 kg/h of economizer gas at 6.5 kgf/cm².
        for (const auto& [code, value] : std::initializer_list<std::pair<const char*, double>>{
                 {"P", 35}, {"Q", 110}, {"Pe", 38}, {"Qe", 125}, {"V", 300}, {"Pm", 6.5 / 0.980665}})
            stored.append({100, 0, code, 50, 100, 0, value * 1000});
        db.add("DataNEW", {"Ref_No", "ModelNo", "Performance", "RPMIGV", "partload", "ECO", "C0"}, stored);
        ASSERT_TRUE(db.open()) << db.error().toStdString();
        ASSERT_TRUE(openRefpropTables(kR22));
        propertyResults().RefTableNo = kR22;

        enterStandardR22Point(form);
        form.ComboCompType = "M1";
        form.onComboCompTypeChange = [this] { loadModel(); };
        // Fitted sets: 30 kW and 100 kW whatever TE and TC.
        ratingState().PowerCoeffs[1] = 30000;
        ratingState().CapacityCoeffs[1] = 100000;
    }

    // What the rating form's model change does: position the model table and
    // load the model's globals.
    void loadModel()
    {
        TSafeTable& m = DMAllData().tbModel;
        m.SetFiltered(false);
        ASSERT_TRUE(m.Locate("ModelName", form.ComboCompType));
        RatingState& rs = ratingState();
        rs.ModelV_Ratio = m.FieldByName("V_Ratio").AsFloat();
        rs.ModelM_Ratio = m.FieldByName("M_Ratio").AsFloat();
        rs.RpmLimitHi = m.FieldByName("RPM_Limit_Hi").AsInteger();
        for (int i = 0; i < 10; ++i)
            rs.PF_X[i] = m.FieldByName(QStringLiteral("PF_X%1").arg(i)).AsFloat();
        rs.PF_m = m.FieldByName("PF_m").AsFloat();
        rs.PF_s = m.FieldByName("PF_s").AsFloat();
        rs.Part_P_RATIO = m.FieldByName("Part_P_RATIO").AsFloat();
        rs.RefK_Value = 1.18;
        rs.ActiveP_Const = 0.1;
    }

    RunStatus calculate()
    {
        form.chkIsEconomiser = economizer;
        const RunStatus in = ReadPerformanceInputs();
        EXPECT_TRUE(in.ok) << in.message.toStdString();
        return CalcPerformance();
    }

    FixtureDb db;
    FakeRatingForm form;
    bool economizer = false;
};

// ---- Speed bands of the stored polynomials ----------------------------------

TEST(PerformanceRules, SpeedBands)
{
    const struct {
        int serialNo;
        const char* ref;
        int speed, low, high;
    } cases[] = {
        {95, "22", 20, 0, 20},         {95, "22", 25, 20, 30},    {95, "22", 30, 20, 30},
        {95, "22", 61, 60, 0},         {95, "22", 5, 0, 20},      {93, "22", 26, 20, 26},
        {94, "22", 27, 26, 35},        {94, "126", 27, 25, 40},   {94, "122", 71, 60, 0},
        {96, "22", 1561, 1560, 2100},  {96, "22", 4500, 3600, 0}, {97, "188", 1550, 1500, 2400},
        {97, "190", 1550, 1200, 1560},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.serialNo << " " << c.ref << " " << c.speed);
        const auto band = SpeedBandOf(c.serialNo, c.ref, c.speed);
        ASSERT_TRUE(band.has_value());
        EXPECT_EQ(band->low, c.low);
        EXPECT_EQ(band->high, c.high);
    }
    EXPECT_FALSE(SpeedBandOf(11, "22", 50).has_value());
}

TEST_F(Performance, SpeedInterpolatedPowerAndCapacity)
{
    AppState& a = appState();
    a.SerialNo = 95;
    a.Serial_Type = 9;
    const struct {
        const char* text;
        double power, capacity;
    } cases[] = {
        // A band bound is read directly.
        {"30", storedPower(30), storedCapacity(30)},
        // Between the rows 20 and 30.
        {"25", (storedPower(20) + storedPower(30)) / 2, (storedCapacity(20) + storedCapacity(30)) / 2},
        // Row 40 missing: it counts as 0.
        {"35", storedPower(30) / 2, storedCapacity(30) / 2},
        // Below the first bound (no row 0) and above the top band (high 0).
        {"10", storedPower(20) / 2, storedCapacity(20) / 2},
        {"66", storedPower(60) * 66 / 60, storedCapacity(60) * 66 / 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        form.EditRPM = c.text;
        const RunStatus st = calculate();
        ASSERT_TRUE(st.ok) << st.message.toStdString();
        const RatingState& rs = ratingState();
        EXPECT_EQ(rs.SupplyHz, StrToInt(c.text).value());
        EXPECT_NEAR(rs.PowerInput, c.power, 1e-9);
        EXPECT_NEAR(rs.FullLoadCapacity, c.capacity, 1e-9);
        EXPECT_NEAR(rs.PolyCapacity / 1000.0, c.capacity, 1e-6);
    }
    form.EditRPM = "25.5";
    const RunStatus st = calculate();
    EXPECT_FALSE(st.ok);
    EXPECT_TRUE(st.message.contains("25.5"));
}

// ---- Vi bands ---------------------------------------------------------------

TEST(PerformanceRules, ViBands)
{
    const struct {
        int serialType, serialNo, refTable;
        double idealVi, expected;
    } cases[] = {
        {1, 11, 2, 2.4, 2.2},  {1, 11, 2, 2.41, 2.6}, {1, 11, 2, 4.15, 3.5}, {1, 11, 2, 4.2, 4.8},
        {1, 11, 3, 2.3, 2.6},  // 2.2 of the table becomes 2.6 for table 3
        {5, 51, 3, 2.2, 2.0},  {5, 51, 2, 1.8, 1.6},  {5, 51, 2, 3.3, 3.5},  {9, 93, 2, 1.75, 100},
        {9, 96, 2, 2.0, 200},  {9, 97, 2, 2.2, 300},  {9, 94, 2, 2.15, 100}, {9, 94, 2, 3.0, 200},
        {9, 94, 2, 3.01, 300}, {9, 91, 2, 3.95, 3.5}, {9, 91, 2, 4.0, 4.4},  {0, 8, 2, 2.6, 2.2},
        {0, 9, 2, 3.25, 3.0},  {0, 9, 2, 3.3, 3.5},   {8, 81, 2, 1.5, 3.5},  {2, 21, 2, 5.0, 3.5},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(ViBandValue(c.serialType, c.serialNo, c.refTable, c.idealVi), c.expected)
            << c.serialType << " " << c.serialNo << " " << c.idealVi;
}

// ---- Plain branch, part load ------------------------------------------------

TEST_F(Performance, PlainPointFromTheFittedSets)
{
    const RunStatus st = calculate();
    ASSERT_TRUE(st.ok) << st.message.toStdString();
    const RatingState& rs = ratingState();
    EXPECT_EQ(form.hookCalls().first(), "ComboCompTypeChange");
    EXPECT_EQ(rs.CurRefNo, "22");
    EXPECT_EQ(rs.CurModelNo, "1");
    EXPECT_DOUBLE_EQ(rs.PowerInput, 30.0);
    EXPECT_NEAR(rs.PolyCapacity, 100000.0, 1e-6);  // the rating cycle's own capacity, in W
    EXPECT_NEAR(rs.PressureRatio, rs.CondPressure / rs.EvapPressure, 1e-12);
    EXPECT_NEAR(rs.IdealViExact, std::pow(rs.PressureRatio, 1 / 1.18), 1e-12);
    EXPECT_EQ(rs.IdealVi, ViBandValue(1, 11, kR22, rs.IdealViExact));
    EXPECT_DOUBLE_EQ(rs.TotalMassFlow, rs.MainMassFlow);
    EXPECT_EQ(rs.EcoMassFlow, 0);
    // Discharge: the search's first tenth above the compressed gas enthalpy.
    const double target = rs.PowerInput * 860 / rs.TotalMassFlow + rs.SuctionEnthalpy;
    EXPECT_GT(hPT(rs.CondPressure, rs.CalcDischTemp), target);
    EXPECT_LE(hPT(rs.CondPressure, rs.CalcDischTemp - 0.1), target);
    EXPECT_NEAR(rs.EcoLiquidOutTemp, rs.CondBubbleTemp - 5, 1e-9);

    // No kind of injection chosen: the heat rejection is still this point's.
    form.ComboEcoKind = -1;
    ratingState().PowerCoeffs[1] = 40000;
    ASSERT_TRUE(calculate().ok);
    EXPECT_DOUBLE_EQ(rs.HeatRejection, 40000 + rs.CoolingCapacity);
}

TEST_F(Performance, PartLoad)
{
    AppState& a = appState();
    a.PartLoad_Capa_Percent_A = 0.2;  // capacity factor 0.2 p² + 0.8 p
    a.PartLoad_Capa_Percent_B = 0.8;
    ASSERT_TRUE(calculate().ok);
    const double fullPower = ratingState().PowerInput;

    form.EditPartLoad = "50";
    ASSERT_TRUE(calculate().ok);
    const RatingState& rs = ratingState();
    EXPECT_NEAR(rs.FullLoadCapacity, 100.0, 1e-9);
    EXPECT_NEAR(rs.PartLoadCapacityFactor, 0.2 * 0.25 + 0.8 * 0.5, 1e-12);
    EXPECT_NEAR(rs.PartLoadPowerPercent, 50.0, 1e-12);
    // Power: b ± d with b = P x Comp_A x 50 %, d from the compression factor.
    const double m = std::min(rs.PressureRatio / 3.08044, a.PartLoad_Power_Comp_Limit);
    const double d = std::fabs(1 - std::pow(m, 0.18)) * fullPower * 0.5 * 100 / 75;
    const double b = fullPower * 0.5;
    EXPECT_NEAR(rs.PowerInput, rs.PressureRatio > 3.08044 ? b + d : b - d, 1e-9);
    EXPECT_DOUBLE_EQ(rs.CompressorPower, rs.PowerInput);

    // Series 2 never applies them: the stored set of the part load is used
    // as it stands.
    a.SerialNo = 2;
    ASSERT_TRUE(calculate().ok);
    EXPECT_DOUBLE_EQ(rs.PowerInput, 20.0);
    EXPECT_NEAR(rs.FullLoadCapacity, 60.0, 1e-9);
    EXPECT_NEAR(rs.PolyCapacity, 60000.0, 1e-6);
}

// ---- Economizer branch --------------------------------------------------------

TEST_F(Performance, EconomizerPointAndItsTableCells)
{
    economizer = true;
    form.ComboEcoKind = 1;  // motor cooling only
    form.EditDischTemp = "60";
    const RunStatus st = calculate();
    ASSERT_TRUE(st.ok) << st.message.toStdString();
    const RatingState& rs = ratingState();
    EXPECT_EQ(rs.EcoFlag, "1");
    EXPECT_GT(rs.EcoMassFlow, 0);
    EXPECT_DOUBLE_EQ(rs.TotalMassFlow, rs.MainMassFlow + rs.EcoMassFlow);
    EXPECT_GT(rs.MotorCoolingHeat, 0);
    EXPECT_NE(rs.TableCellResults[8], "");
    EXPECT_EQ(rs.TableCellResults[9], FormatFloat("0.00", rs.EcoPressure * 0.980662582387271));
}

TEST_F(Performance, EconomizerPowerCurveOfTheModel)
{
    economizer = true;
    form.ComboCompType = "M3";  // ECOPower_C 1.1
    ASSERT_TRUE(calculate().ok);
    const RatingState& rs = ratingState();
    // Without the factor the two stages' power is what the economizer point
    // left; M1 has no factor.
    const double withFactor = rs.PowerInput;
    form.ComboCompType = "M1";
    ASSERT_TRUE(calculate().ok);
    EXPECT_NEAR(withFactor, 1.1 * rs.PowerInput, 1e-9);
}

TEST_F(Performance, RefusedLiquidEndsTheRunWithoutTableCells)
{
    economizer = true;
    form.EditLiquidTemp = "0";
    form.ComboTLiquid = 1;  // a liquid temperature of 0 deg C, below the economizer
    ratingState().SubcoolingMode = false;
    ratingState().TableCellResults[1] = "before";
    MessageCapture capture;
    const RunStatus st = calculate();
    EXPECT_FALSE(st.ok);
    EXPECT_TRUE(st.message.startsWith("Out of application limits!"));
    EXPECT_EQ(st.kind, MsgKind::Warning);
    EXPECT_EQ(capture.count(), 0);  // the caller shows it
    EXPECT_EQ(ratingState().TableCellResults[1], "before");
}

TEST_F(Performance, NoEconomizerKindChosenStops)
{
    economizer = true;
    form.ComboEcoKind = -1;
    const RunStatus st = calculate();
    EXPECT_FALSE(st.ok);
    EXPECT_FALSE(st.message.isEmpty());
}

// ---- Liquid injection, oil cooler, power factor, current --------------------

TEST(PerformanceRules, PowerFactorHeldWithin70And95)
{
    resetRatingState();
    RatingState& rs = ratingState();
    const struct {
        double curve;
        bool lower;
        double expected;
    } cases[] = {{68, false, 70}, {70, false, 70}, {70.5, false, 70.5}, {97, false, 95},
                 {95, false, 95}, {80, true, 78},  {71, true, 70},      {96.5, true, 94.5}};
    for (const auto& c : cases) {
        rs.PF_X = {};
        rs.PF_X[0] = c.curve - 2.0 * 3.0;  // the curve at x = 3: X0 + 2 x
        rs.PF_X[1] = 2.0;
        EXPECT_DOUBLE_EQ(PowerFactorOfCurve(3.0, c.lower), c.expected) << c.curve << " " << c.lower;
    }
    // A curve of higher powers.
    rs.PF_X = {};
    rs.PF_X[9] = 1.0;
    EXPECT_DOUBLE_EQ(PowerFactorOfCurve(1.5, false), std::min(95.0, std::max(70.0, std::pow(1.5, 9))));
}

TEST(PerformanceRules, MotorHeatRamp)
{
    resetAppState();
    // Defaults: 80 .. 100 deg C, 0 .. 100 %. The heat is in W.
    const double full = (1 - 0.9) * 30 * 1000;
    EXPECT_NEAR(MotorHeatLoss(0.9, 30, 80.0), full, 1e-9);   // at the start: full heat
    EXPECT_NEAR(MotorHeatLoss(0.9, 30, 100.0), full, 1e-9);  // at the end: full heat
    EXPECT_NEAR(MotorHeatLoss(0.9, 30, 90.0), full * 0.5, 1e-9);
    EXPECT_NEAR(MotorHeatLoss(0.9, 30, 70.0), full, 1e-9);
    // A ramp that falls (end percentage below the start) gives no negative
    // heat.
    appState().HeatLoss_PercentStart = 100;
    appState().HeatLoss_PercentEnd = 0;
    EXPECT_EQ(MotorHeatLoss(0.9, 30, 90.0), 0.0);
    EXPECT_NEAR(MotorHeatLoss(0.9, 30, 70.0), full, 1e-9);
}

TEST_F(Performance, InjectionOnlyAboveTheExpectedDischarge)
{
    form.ComboEcoKind = 1;  // motor cooling
    ASSERT_TRUE(calculate().ok);
    RatingState& rs = ratingState();
    const double td = rs.CalcDischTemp;
    const double plainUseful = (rs.UsefulSuctionEnthalpy - rs.LiquidEnthalpy) * rs.MainMassFlow / 0.86;

    for (double entry : {td - 20, td, td + 5}) {
        SCOPED_TRACE(entry - td);
        ASSERT_TRUE(ReadPerformanceInputs().ok);
        rs.DischTempEntry = entry;
        ASSERT_TRUE(CalcPerformance().ok);
        ASSERT_EQ(rs.CalcDischTemp, td);
        if (entry < td) {
            const double heat = MotorHeatLoss(rs.MotorEfficiency, rs.PowerInput, td);
            EXPECT_NEAR(rs.MotorCoolingHeat, heat, 1e-9);
            // The heat (W) is added to the capacity (W).
            EXPECT_NEAR(rs.UsefulCapacity, plainUseful + heat, 1e-6);
            EXPECT_GT(rs.OilCoolerCapacity, 0);
            EXPECT_NEAR(rs.OilCoolerCapacity,
                        (hPT(rs.CondPressure, td - 0.01) - hPT(rs.CondPressure, entry)) * rs.MainMassFlow / 860, 1e-9);
        } else {
            EXPECT_EQ(rs.MotorCoolingHeat, 0);
            EXPECT_NEAR(rs.UsefulCapacity, plainUseful, 1e-6);
            EXPECT_EQ(rs.OilCoolerCapacity, 0);
            EXPECT_EQ(rs.OilCoolerOutTemp, 0);
            EXPECT_EQ(rs.InjectionExtraPower, 0);
            EXPECT_EQ(rs.OilInjectionFlowUsed, 0);
        }
    }
}

TEST_F(Performance, ChamberInjectionWithoutEconomizer)
{
    form.ComboEcoKind = 0;
    form.EditDischTemp = "60";
    const RunStatus st = calculate();
    ASSERT_TRUE(st.ok) << st.message.toStdString();
    const RatingState& rs = ratingState();
    ASSERT_GT(rs.CalcDischTemp, 60);
    EXPECT_GT(rs.MotorCoolingHeat, 0);
    EXPECT_NEAR(rs.InjectionPressure, rs.EvapPressure * std::pow(1.5, 1.18) + (rs.CondPressure - rs.EvapPressure) * 0.1,
                1e-12);
    // No economizer flow in this run: the injected motor liquid only.
    EXPECT_EQ(rs.EcoMassFlow, 0);
    EXPECT_NEAR(rs.TotalMassFlow, rs.MainMassFlow + rs.MotorInjectionFlow, 1e-9);
    EXPECT_NEAR(rs.PowerInput, rs.CompressorPower + rs.InjectionExtraPower, 1e-9);
    EXPECT_GT(rs.InjectionExtraPower, 0);
    // The second flow enters at the injection port.
    CalcStatePS(rs.InjectionPressure, rs.SuctionEntropy);
    EXPECT_DOUBLE_EQ(rs.IsenMidEnthalpy, propertyResults().StatePS.H);
    EXPECT_GT(rs.IsentropicEfficiency, 30);
    EXPECT_LT(rs.IsentropicEfficiency, 100);
}

TEST_F(Performance, ChamberInjectionWithEconomizer)
{
    RatingState& rs = ratingState();
    economizer = true;
    form.ComboEcoKind = 0;
    for (bool special : {false, true}) {
        SCOPED_TRACE(special ? "special model (variant without motor heat)" : "with motor heat");
        rs.SpecialModel = special;
        const RunStatus st = calculate();
        ASSERT_TRUE(st.ok) << st.message.toStdString();
        ASSERT_GT(rs.CalcDischTemp, 60);
        EXPECT_NEAR(rs.InjectionPressure,
                    rs.EvapPressure * std::pow(1.5, 1.18) + (rs.CondPressure - rs.EvapPressure) * 0.1, 1e-12);
        CalcSaturationByP(rs.InjectionPressure);
        EXPECT_DOUBLE_EQ(rs.SatEcoTemp, propertyResults().SatByP.STC2);
        EXPECT_DOUBLE_EQ(rs.InjectionLiquidEnthalpy, rs.EcoH1);
        if (special) {
            EXPECT_EQ(rs.MotorCoolingHeat, 0);
            EXPECT_NEAR(rs.EcoLiquidOutTemp, rs.SatEcoTemp + appState().ECO_SH, 1e-12);
            EXPECT_NEAR(rs.TotalMassFlow, rs.MainMassFlow + rs.EcoMassFlow + rs.OilInjectionFlowUsed, 1e-9);
        } else {
            EXPECT_GT(rs.MotorCoolingHeat, 0);
            EXPECT_NEAR(rs.TotalMassFlow,
                        rs.MainMassFlow + rs.EcoMassFlow + rs.OilInjectionFlowUsed + rs.MotorInjectionFlow, 1e-9);
        }
        EXPECT_TRUE(std::isfinite(rs.PowerInput));
        EXPECT_TRUE(std::isfinite(rs.IsentropicEfficiency));
    }
}

TEST_F(Performance, PlainMotorCoolingDoesNotDependOnThePointBefore)
{
    RatingState& rs = ratingState();
    form.ComboEcoKind = 1;
    ASSERT_TRUE(calculate().ok);
    const double flow = rs.MotorInjectionFlow;
    ASSERT_GT(flow, 0);
    CalcSaturationByP(rs.InjectionPressure);
    EXPECT_DOUBLE_EQ(rs.EcoH1, propertyResults().SatByP.H1);

    economizer = true;  // an economizer point leaves its own saturation
    ASSERT_TRUE(calculate().ok);
    economizer = false;
    ASSERT_TRUE(calculate().ok);
    EXPECT_DOUBLE_EQ(rs.MotorInjectionFlow, flow);
}

// The injected motor liquid and the motor heat the results show, against a
// hand calculation: heat (kW) = power x (1 - motor efficiency); flow (kg/h) =
// heat (kW) x 860 / the enthalpy the liquid takes up (kcal/kg), here from the
// saturated liquid at the injection pressure to the suction gas.
TEST_F(Performance, MotorInjectionAndShownMotorHeatAgreeWithAHandCalculation)
{
    RatingState& rs = ratingState();
    AppState& a = appState();
    form.ComboEcoKind = 1;       // liquid to the motor, oil cooler
    a.HeatLoss_TempStart = 200;  // the discharge lies below the ramp: full motor heat
    a.HeatLoss_TempEnd = 220;
    ASSERT_TRUE(calculate().ok);
    ASSERT_GT(rs.CalcDischTemp, rs.DischTempEntry);
    ASSERT_GT(rs.MotorEfficiency, 0.5);
    ASSERT_LT(rs.MotorEfficiency, 1.0);

    const double heatKW = rs.PowerInput * (1 - rs.MotorEfficiency);
    const double Ps = rs.EvapPressure, Pd = rs.CondPressure;
    CalcSaturationByP(Ps * std::pow(1.5, 1.18) + (Pd - Ps) * 0.1);
    const double hLiquid = propertyResults().SatByP.H1;
    const double flow = heatKW * 860 / (rs.SuctionEnthalpy - hLiquid);
    EXPECT_NEAR(rs.MotorCoolingHeat, heatKW * 1000, 1e-9);
    EXPECT_NEAR(rs.MotorInjectionFlow, flow, 1e-9);

    ASSERT_TRUE(FormatPerformanceResults().ok);
    EXPECT_EQ(rs.ResultTexts[22], FormatFloat("0.00", flow));
    EXPECT_EQ(rs.ResultTexts[23], FormatFloat("0.0", heatKW));
    a.UnitSystem = 1;
    ASSERT_TRUE(FormatPerformanceResults().ok);
    EXPECT_EQ(rs.ResultTexts[22], FormatFloat("0.00", flow * 2.20462));
    EXPECT_EQ(rs.ResultTexts[23], FormatFloat("0.0", heatKW * 3.41180705543557));
}

TEST_F(Performance, OilCoolerOutletFloor)
{
    RatingState& rs = ratingState();
    const AppState& a = appState();
    ASSERT_TRUE(calculate().ok);
    const double td = rs.CalcDischTemp;
    auto run = [&](double entry) {
        EXPECT_TRUE(ReadPerformanceInputs().ok);
        rs.DischTempEntry = entry;
        return CalcPerformance();
    };

    // A discharge cooled by one kelvin: the outlet of the oil flow of the
    // pressure difference.
    ASSERT_TRUE(run(td - 1).ok);
    const double flow = (std::fabs(rs.CondPressure - rs.EvapPressure) - 9.7) / a.Oil_Const + 1;
    EXPECT_NEAR(rs.OilVolumeFlow, flow, 1e-12);
    EXPECT_NEAR(rs.OilCoolerOutTemp, td - 1 - 0.86 * rs.OilCoolerCapacity / flow / a.Oil_Ratio / a.Oil_Heat, 1e-9);
    EXPECT_GT(rs.OilCoolerOutTemp, 40.0);

    // Cooled to 45 deg C: the outlet would fall below 40; it is held at 40
    // and the oil flow worked out for it.
    ASSERT_TRUE(run(45).ok);
    EXPECT_EQ(rs.OilCoolerOutTemp, 40.0);
    EXPECT_NEAR(rs.OilVolumeFlow, 0.86 * rs.OilCoolerCapacity / a.Oil_Ratio / a.Oil_Heat / (45.0 - 40.0), 1e-9);

    // An expected discharge of exactly 40 deg C cannot hold the outlet at 40.
    const RunStatus st = run(40);
    EXPECT_FALSE(st.ok);
    EXPECT_TRUE(st.message.contains("40")) << st.message.toStdString();
}

TEST_F(Performance, PowerFactorAndMotorCurrent)
{
    AppState& a = appState();
    RatingState& rs = ratingState();
    const struct {
        const char* name;
        int serialNo, serialType;
        const char* model;
        const char* power;
        double pf;
    } cases[] = {
        {"curve", 11, 1, "M1", "380V-3-50Hz", 80 + 0.1 * 30},
        {"group 0 at 400 V 50 Hz loses 2", 3, 0, "M1", "400V-3-50Hz", 80 + 0.1 * 30 - 2},
        {"60 Hz: argument scaled", 11, 1, "M1", "380V-3-60Hz", 80 + 0.1 * 30 * 50 / 60},
        {"curve at 68 held at 70", 11, 1, "M2", "380V-3-50Hz", 70},
        {"curve at 97 held at 95", 11, 1, "M3", "380V-3-50Hz", 95},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        a.SerialNo = c.serialNo;
        a.Serial_Type = c.serialType;
        form.ComboCompType = c.model;
        form.ComboPower = c.power;
        ASSERT_TRUE(calculate().ok);
        EXPECT_NEAR(rs.PowerFactor, c.pf, 1e-9);
        EXPECT_NEAR(a.PointCurrent, rs.PowerInput * 1000 / rs.SupplyVolt / rs.PowerFactor * 100 / 1.732, 1e-9);
        EXPECT_DOUBLE_EQ(a.PointPF, rs.PowerFactor);
        EXPECT_DOUBLE_EQ(a.PointPower, rs.PowerInput * 1000);
        EXPECT_DOUBLE_EQ(a.PointCapacity, rs.CoolingCapacity);
        EXPECT_DOUBLE_EQ(a.PointMassFlow, rs.TotalMassFlow);
        EXPECT_EQ(rs.TableCellResults[3], FormatFloat("0.0", a.PointCurrent));
    }
    // The speed-controlled drives: the motor's current, at the voltage of
    // the running speed (the supply voltage x speed / the top of the speed
    // entry), in the table cell as in the rating form.
    const struct {
        int serialNo, serialType;
        const char* speed;
        int entryTop;
    } drives[] = {{41, 4, "30", 50}, {41, 4, "50", 50}, {51, 5, "40", 50}, {51, 5, "60", 60}};
    for (const auto& d : drives) {
        SCOPED_TRACE(testing::Message() << d.serialNo << " at " << d.speed);
        a.SerialNo = d.serialNo;
        a.Serial_Type = d.serialType;
        form.ComboCompType = "M1";
        form.ComboPower = "380V-3-50Hz";
        form.EditRPM = d.speed;
        form.UpDownRPMMaxValue = d.entryTop;
        rs.RpmLimitLo = 0;
        rs.RpmLimitHi = d.entryTop;
        ASSERT_TRUE(calculate().ok);
        const double volt = 380.0 * StrToFloat(d.speed).value() / d.entryTop;
        EXPECT_NEAR(a.PointCurrent, rs.PowerInput * 1000 / volt / rs.PowerFactor * 100 / 1.732, 1e-9);
        EXPECT_EQ(rs.TableCellResults[3], FormatFloat("0.0", a.PointCurrent));
    }
}

TEST_F(Performance, VolumetricEfficiency)
{
    const RatingState& rs = ratingState();
    ASSERT_TRUE(calculate().ok);
    EXPECT_NEAR(rs.VolumetricEfficiency, rs.MainMassFlow * rs.SuctionSpecVolume / 300 * 100, 1e-9);
    form.ComboPower = "380V-3-60Hz";
    ASSERT_TRUE(calculate().ok);
    EXPECT_NEAR(rs.VolumetricEfficiency, rs.MainMassFlow * rs.SuctionSpecVolume / (300 * appState().Hz60Const) * 100,
                1e-9);
    // The frequency-controlled groups sweep the volume of their running
    // frequency.
    appState().SerialNo = 41;
    appState().Serial_Type = 4;
    form.ComboPower = "380V-3-50Hz";
    for (const char* hz : {"25", "50", "75"}) {
        SCOPED_TRACE(hz);
        form.EditRPM = hz;
        ASSERT_TRUE(calculate().ok);
        EXPECT_NEAR(rs.VolumetricEfficiency,
                    rs.MainMassFlow * rs.SuctionSpecVolume / (300 * StrToFloat(hz).value() / 50) * 100, 1e-9);
    }
    appState().SerialNo = 11;
    appState().Serial_Type = 1;
    // A model without displacement shows none, not the last model's.
    form.ComboCompType = "M2";
    ASSERT_TRUE(calculate().ok);
    EXPECT_EQ(rs.VolumetricEfficiency, 0);
    // The model list is whole again and stands on the rated model, whose
    // multipliers the next fit reads.
    TSafeTable& model = DMAllData().tbModel;
    EXPECT_FALSE(model.Filtered());
    EXPECT_EQ(model.FieldByName(QStringLiteral("ModelName")).AsString(), QStringLiteral("M2"));
}

TEST_F(Performance, TableCellsInSIAndImperial)
{
    RatingState& rs = ratingState();
    const AppState& a = appState();
    for (bool eco : {false, true}) {
        for (int unit : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "economizer " << eco << " unit " << unit);
            appState().UnitSystem = unit;
            economizer = eco;
            form.ComboEcoKind = 1;
            // The same conditions in deg C and in deg F.
            form.EditTE = unit ? "23" : "-5";
            form.EditTC = unit ? "104" : "40";
            form.EditSuctionSH = form.EditUsefulSH = form.EditLiquidTemp = unit ? "9" : "5";
            form.EditDischTemp = unit ? "140" : "60";
            rs.TableCellResults = {};
            const RunStatus st = calculate();
            ASSERT_TRUE(st.ok) << st.message.toStdString();
            ASSERT_GT(rs.OilCoolerCapacity, 0);
            const auto& c = rs.TableCellResults;
            const double q = rs.CoolingCapacity / 1000, cop = q / rs.PowerInput;
            const double k = unit ? 3.41180705543557 : 1.0, lb = unit ? 2.20462 : 1.0;
            EXPECT_EQ(c[1], FormatFloat("0.0", q * k));
            EXPECT_EQ(c[2], FormatFloat("0.0", rs.PowerInput));
            EXPECT_EQ(c[3], FormatFloat("0.0", a.PointCurrent));
            EXPECT_EQ(c[4], FormatFloat("0.000", cop * k));
            EXPECT_EQ(c[5], FormatFloat("0.0", rs.MainMassFlow * lb));
            EXPECT_EQ(c[6], FormatFloat("0.0", rs.TotalMassFlow * lb));
            EXPECT_EQ(c[7], FormatFloat("0.0", unit ? rs.EcoLiquidOutTemp * 1.8 + 32 : rs.EcoLiquidOutTemp));
            if (eco) {
                EXPECT_EQ(c[8], FormatFloat("0.00", rs.EcoCapacity / 1000 * k));
                EXPECT_EQ(c[9], unit ? FormatFloat("0.0", rs.EcoPressure * 14.223309427717)
                                     : FormatFloat("0.00", rs.EcoPressure * 0.980662582387271));
            } else {
                EXPECT_EQ(c[8], "");
                EXPECT_EQ(c[9], "");
            }
            EXPECT_EQ(c[10], FormatFloat("0.00", rs.OilCoolerCapacity * k));
            EXPECT_NEAR(rs.WorkTE, -5, 1e-9);
        }
    }
}

// ---- Mended faults -------------------------------------------------------------

TEST_F(Performance, StoredEconomizerCapacityIsKeptInWatts)
{
    ASSERT_TRUE(DMAllData().tbRef_Kind.Locate("Ref_No", 100));
    form.ComboCompType = "M100";
    economizer = true;
    const RatingState& rs = ratingState();
    const double hz60 = appState().Hz60Const;
    for (const char* power : {"380V-3-50Hz", "380V-3-60Hz"}) {
        SCOPED_TRACE(power);
        form.ComboPower = power;
        const RunStatus st = calculate();
        ASSERT_TRUE(st.ok) << st.message.toStdString();
        const double f = rs.SupplyHz == 50 ? 1.0 : hz60;
        EXPECT_EQ(rs.CurRefNo, "100");
        EXPECT_NEAR(rs.CoolingCapacity, 125000.0 * f, 1e-6);
        EXPECT_NEAR(rs.FullLoadCapacity, 110.0 * f, 1e-9);  // scaled once
        EXPECT_NEAR(rs.EcoPressure, 6.5, 1e-9);
        EXPECT_NEAR(rs.EcoMassFlow, 300.0, 1e-9);
        EXPECT_EQ(rs.TableCellResults[1], FormatFloat("0.0", 125.0 * f));
        EXPECT_NEAR(rs.UsefulCapacity,
                    rs.CoolingCapacity * (rs.UsefulSuctionEnthalpy - rs.LiquidEnthalpy) /
                        (rs.SuctionEnthalpy - rs.LiquidEnthalpy),
                    1e-6);
        // The main flow of the stored capacity at the rating cycle.
        EXPECT_NEAR(rs.MainMassFlow,
                    110.0 * f * 860 / (rs.RatingSuctionEnthalpy - rs.RatingLiquidEnthalpy) * rs.RatingSpecVolume /
                        rs.SuctionSpecVolume,
                    1e-6);
    }
}

TEST_F(Performance, ZeroPowerOrCapacityStopsWithAMessage)
{
    const std::function<void()> spoil[] = {[] { ratingState().PowerCoeffs[1] = 0; },
                                           [] { ratingState().CapacityCoeffs[1] = 0; }};
    for (const auto& s : spoil) {
        for (bool eco : {false, true}) {
            ratingState().PowerCoeffs[1] = 30000;
            ratingState().CapacityCoeffs[1] = 100000;
            s();
            economizer = eco;
            MessageCapture capture;
            const RunStatus st = calculate();
            EXPECT_FALSE(st.ok) << eco;
            EXPECT_FALSE(st.message.isEmpty()) << eco;
            EXPECT_EQ(capture.count(), 0);
        }
    }
    RatingFormScope none(nullptr);
    EXPECT_FALSE(CalcPerformance().ok);
}

// A power-factor curve that gives no number is a damaged model row, not a
// power factor of 70 %: a coefficient that is NaN (a "nan" text in the
// field) or an infinity is named as a damaged field, finite coefficients so
// large that the curve overflows name the curve; either way the model is
// named and nothing is rated. A curve that is finite but far above 95 is held
// at 95 as any other.
TEST_F(Performance, APowerFactorCurveThatGivesNoNumberIsADamagedModelRow)
{
    const QString curve =
        "the power-factor curve (fields 'PF_X0' to 'PF_X9' of the model 'M1', ModelNo 1) gives no "
        "finite value at this point: its coefficients lie far beyond any power factor";
    const struct {
        const char* damage;
        QString message;
    } cases[] = {
        {"PF_X0 = 'nan'", "NAN is not a finite number (field 'PF_X0' of the model 'M1', ModelNo 1)"},
        {"PF_X0 = 9e999", "INF is not a finite number (field 'PF_X0' of the model 'M1', ModelNo 1)"},
        {"PF_X0 = -9e999", "-INF is not a finite number (field 'PF_X0' of the model 'M1', ModelNo 1)"},
        {"PF_X1 = 'inf'", "INF is not a finite number (field 'PF_X1' of the model 'M1', ModelNo 1)"},
        {"PF_X0 = 1e308, PF_X1 = 1e308", curve},
        {"PF_X0 = -1e308, PF_X1 = -1e308", curve},
    };
    AppState& a = appState();
    TQuery& q = DMAllData().Query1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.damage);
        q.ExecSQL(QStringLiteral("update Model set %1 where ModelNo = 1").arg(QLatin1String(c.damage)));
        a.PointCurrent = -1;
        ratingState().PowerFactor = -1;
        const RunStatus st = calculate();
        q.ExecSQL("update Model set PF_X0 = 80, PF_X1 = 0.1 where ModelNo = 1");
        EXPECT_FALSE(st.ok);
        EXPECT_TRUE(st.tableError);
        EXPECT_EQ(st.message, "The tables cannot be read: " + c.message);
        EXPECT_EQ(a.PointCurrent, -1);
        EXPECT_EQ(ratingState().PowerFactor, -1);
    }
    q.ExecSQL("update Model set PF_X0 = 1e308 where ModelNo = 1");
    const RunStatus st = calculate();
    q.ExecSQL("update Model set PF_X0 = 80 where ModelNo = 1");
    ASSERT_TRUE(st.ok) << st.message.toStdString();
    EXPECT_EQ(ratingState().PowerFactor, 95.0);
    ASSERT_TRUE(calculate().ok);
    EXPECT_NEAR(ratingState().PowerFactor, 80 + 0.1 * 30, 1e-9);
}

}  // namespace
