// The economizer and part-load calculation from stored polynomial sets, on
// the real R22 property tables and stored sets of known constant values.
#include "engine/base/appstate.h"
#include "engine/base/messages.h"
#include "engine/base/numbers.h"
#include "engine/base/ratingstate.h"
#include "engine/calculation/calccommon.h"
#include "engine/calculation/calcecopartload.h"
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

// Table number passed to openRefpropTables for R22.
constexpr int kR22 = 2;

// Stored sets (kW, m³/h, kgf/cm²) of model 1 by code, ECO and part load.
struct Set {
    // code is the Performance column. eco picks the row with (1) or without (0) the economizer.
    // partload is in percent. value is stored times 1000 in column C0.
    const char* code;
    int eco, partload;
    double value;
};
// For example, P is 32 with the economizer and 30 without at full load. Pte and Qte exist only
// without the economizer and are the ones used by series 14 above −15.
const Set kSets[] = {
    {"P", 1, 100, 32},  {"Q", 1, 100, 110},  {"P", 0, 100, 30},   {"Q", 0, 100, 100},
    {"Vc", 1, 100, 20}, {"Pm", 1, 100, 6.5}, {"P", 1, 75, 26},    {"Q", 1, 75, 84},
    {"P", 0, 75, 24},   {"Vc", 1, 75, 15},   {"Pte", 0, 100, 29}, {"Qte", 0, 100, 98},
};

class EcoPartLoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetAppState();
        resetRatingState();
        resetPropertyResults();
        AppState& a = appState();
        a.SerialNo = 9;
        a.Serial_Type = 0;

        // Model M4 gets no DataNEW rows, so it has no stored sets. Model M5 gets every set but Vc.
        db.add("Serial", {"SerialName", "SerialNo", "MainSerialName"}, {{"S-A", 9, "S"}});
        db.add("Ref_Kind", {"SerialNo", "Ref_Kind", "Ref_No", "K_Value", "SH", "SC"}, {{9, "R22", 22, 1.18, 5, 5}});
        db.add("Model", {"RefNo", "ModelName", "ModelSerial", "ModelNo", "P_Times", "Q_Times", "Std_50Hz_Volume"},
               {{22, "M1", 1, 1, 1, 1, 300},
                {22, "M2360", 2, 2360, 1, 1, 300},
                {22, "M5", 3, 5, 1, 1, 0},
                {22, "M4", 4, 4, 1, 1, 300}});
        // Models 1 and 2360 get all of kSets. The fourth column holds 50 in every row.
        QList<QVariantList> rows;
        for (int model : {1, 2360})
            for (const Set& s : kSets)
                rows.append({22, model, s.code, 50, s.partload, s.eco, s.value * 1000});
        // Model 5: no economizer gas flow stored.
        for (const Set& s : kSets)
            if (QLatin1String(s.code) != QLatin1String("Vc"))
                rows.append({22, 5, s.code, 50, s.partload, s.eco, s.value * 1000});
        db.add("DataNEW", {"Ref_No", "ModelNo", "Performance", "RPMIGV", "partload", "ECO", "C0"}, rows);
        ASSERT_TRUE(db.open()) << db.error().toStdString();
        ASSERT_TRUE(openRefpropTables(kR22));
        // Kept equal to the tables just opened.
        propertyResults().RefTableNo = kR22;

        enterStandardR22Point(form);
        useModel("M1");
        RatingState& rs = ratingState();
        // The rating superheat and subcooling match the Ref_Kind row. K_Value, ModelV_Ratio and
        // ActiveP_Const enter the pressure from the volume ratio as Pe·1.2^1.18 + (Pc − Pe)·0.1.
        // ModelM_Ratio takes the place of 1.2 for chamber injection.
        rs.RefRatingSH = 5;
        rs.RefRatingSC = 5;
        rs.RefK_Value = 1.18;
        rs.ModelV_Ratio = 1.2;
        rs.ModelM_Ratio = 1.5;
        rs.ActiveP_Const = 0.1;
    }

    void useModel(const QString& name)
    {
        // Clears the filter before locating, so the model record the calculation reads is the one
        // named.
        TSafeTable& m = DMAllData().tbModel;
        m.SetFiltered(false);
        ASSERT_TRUE(m.Locate("ModelName", name));
    }

    RunStatus calculate()
    {
        // Copied at every call, so a test can switch the economizer by setting the fixture's flag.
        form.chkIsEconomiser = economizer;
        const RunStatus in = ReadPerformanceInputs();
        // A failed input read is reported, but the calculation still runs, so the status returned
        // is the calculation's own.
        EXPECT_TRUE(in.ok) << in.message.toStdString();
        return CalcPerformanceEcoPartLoad();
    }

    FixtureDb db;
    FakeRatingForm form;
    bool economizer = true;
};

// Series 8 maps Vi into bands: at most 2.4 gives 2.2, and 2.41 already gives 2.6; 4.15 gives 3.5,
// and 4.16 gives 4.8. Series 2 and 9 give 3.5 whatever Vi is.
TEST(EcoPartLoadRules, VolumeRatioBands)
{
    const struct {
        int serialNo;
        double vi, expected;
    } cases[] = {{8, 2.4, 2.2},  {8, 2.41, 2.6}, {8, 2.8, 2.6}, {8, 3.25, 3.0}, {8, 4.15, 3.5},
                 {8, 4.16, 4.8}, {2, 1.0, 3.5},  {9, 6.0, 3.5}, {14, 3.0, 3.0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(StoredSeriesVi(c.serialNo, c.vi), c.expected) << c.serialNo << " " << c.vi;
}

TEST(EcoPartLoadRules, ModelsWithPressureFromTheVolumeRatio)
{
    // Model numbers on both sides of each edge, so a shifted range fails.
    for (const char* m : {"2359", "2360", "2361", "2362", "2364", "2370", "2999", "3000", "3001", "236", "3"})
        EXPECT_TRUE(EcoPressureFromVolumeRatio(m)) << m;
    for (const char* m : {"2358", "2365", "2372", "2998", "3002", "1", "24"})
        EXPECT_FALSE(EcoPressureFromVolumeRatio(m)) << m;
}

TEST(EcoPartLoadRules, MotorHeatRampHeldAtZero)
{
    resetAppState();                            // ramp 80 .. 100 deg C, 0 .. 100 %
    // Full heat (1 − 0.9) × 30 × 1000 = 3000 W. At 90, halfway up the default ramp, that gives
    // 1500 W.
    const double full = (1 - 0.9) * 30 * 1000;  // W
    EXPECT_NEAR(*StoredSeriesMotorHeat(0.9, 30, 90), full / 2, 1e-9);
    EXPECT_NEAR(*StoredSeriesMotorHeat(0.9, 30, 100), full, 1e-9);
    EXPECT_EQ(*StoredSeriesMotorHeat(0.9, 30, 70), 0.0);  // below the start: no negative heat
    // Start and end are both 80 now, a ramp of no width, which yields no value rather than a
    // division by zero.
    appState().HeatLoss_TempEnd = 80;
    EXPECT_FALSE(StoredSeriesMotorHeat(0.9, 30, 90).has_value());
}

TEST_F(EcoPartLoad, StoredRowsByEconomizerAndPartLoad)
{
    const RatingState& rs = ratingState();
    // At 60 Hz, P, Q and Vc are each multiplied by this factor.
    const double hz60 = appState().Hz60Const;
    const struct {
        const char* name;
        const char* model;
        const char* partLoad;
        const char* power;
        double P, Q, Vc;
    } cases[] = {
        {"full load", "M1", "100", "380V-3-50Hz", 32, 110, 20},
        {"60 Hz", "M1", "100", "380V-3-60Hz", 32 * hz60, 110 * hz60, 20 * hz60},
        {"75 %", "M1", "75", "380V-3-50Hz", 26, 84, 15},
        {"no Vc set: power without economizer", "M5", "100", "380V-3-50Hz", 30, 110, 0},
        {"no Vc set at 60 Hz", "M5", "100", "380V-3-60Hz", 30 * hz60, 110 * hz60, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        useModel(c.model);
        form.EditPartLoad = c.partLoad;
        form.ComboPower = c.power;
        const RunStatus st = calculate();
        ASSERT_TRUE(st.ok) << st.message.toStdString();
        EXPECT_NEAR(rs.PowerInput, c.P, 1e-9);
        EXPECT_NEAR(rs.PolyCapacity, c.Q, 1e-9);
        EXPECT_NEAR(rs.EcoPolyFlow, c.Vc, 1e-9);
        EXPECT_NEAR(rs.EcoPressure, 6.5, 1e-9);  // "Pm" at full load, whatever the part load
    }
}

TEST_F(EcoPartLoad, IntermediatePressureFromTheVolumeRatioForSomeModels)
{
    useModel("M2360");
    ASSERT_TRUE(calculate().ok);
    const RatingState& rs = ratingState();
    EXPECT_EQ(rs.CurModelNo, "2360");
    // For M2360 the stored Pm is replaced by the formula from the volume ratio.
    EXPECT_NEAR(rs.EcoPressure, rs.EvapPressure * std::pow(1.2, 1.18) + (rs.CondPressure - rs.EvapPressure) * 0.1,
                1e-12);
}

TEST_F(EcoPartLoad, SeriesFourteenSwitchesSetsAboveMinus15)
{
    appState().SerialNo = 14;
    const RatingState& rs = ratingState();
    for (bool eco : {true, false}) {
        economizer = eco;
        // −15 still uses the plain sets: P 32 with the economizer and 30 without.
        form.EditTE = "-15";
        ASSERT_TRUE(calculate().ok);
        EXPECT_NEAR(rs.PolyCapacity, 110, 1e-9);
        EXPECT_NEAR(rs.PowerInput, eco ? 32 : 30, 1e-9);  // without economizer: P with ECO "0"

        // Above −15 the Pte and Qte sets apply, with or without the economizer.
        form.EditTE = "-14.9";
        ASSERT_TRUE(calculate().ok);
        EXPECT_NEAR(rs.PowerInput, 29, 1e-9);
        EXPECT_NEAR(rs.PolyCapacity, 98, 1e-9);
    }
    // Without economizer above -15: the capacity scaled by the suction and
    // liquid enthalpies only; no economizer figures.
    EXPECT_NEAR(rs.CoolingCapacity,
                (rs.SuctionEnthalpy - rs.LiquidEnthalpy) * 98000 / (rs.RatingSuctionEnthalpy - rs.RatingLiquidEnthalpy),
                1e-6);
    EXPECT_EQ(rs.EcoCapacity, 0);
    EXPECT_EQ(rs.EcoMassFlow, 0);
    EXPECT_DOUBLE_EQ(rs.TotalMassFlow, rs.MainMassFlow);
    EXPECT_EQ(rs.TableCellResults[8], "");
    EXPECT_EQ(rs.TableCellResults[9], "");
}

// The isentropic efficiency shown is that of the true isentrope.
TEST_F(EcoPartLoad, IsentropicEfficiencyOnTheTrueIsentrope)
{
    const RatingState& rs = ratingState();
    for (bool eco : {true, false}) {
        SCOPED_TRACE(eco ? "economizer" : "plain");
        economizer = eco;
        ASSERT_TRUE(calculate().ok);
        EXPECT_NEAR(rs.IsentropicEfficiency, isentropicEfficiencyOf(rs), 1e-9);
        // A rough range that catches wrong units or swapped enthalpies.
        EXPECT_GT(rs.IsentropicEfficiency, 20);
        EXPECT_LT(rs.IsentropicEfficiency, 100);
    }
}

TEST_F(EcoPartLoad, EconomizerCycle)
{
    const RatingState& rs = ratingState();
    ASSERT_TRUE(calculate().ok);
    CalcStatePT(rs.EcoPressure, rs.SatEcoTemp + appState().ECO_SH);
    // Vc 20 is divided by the specific volume of the gas at the economizer pressure, superheated
    // by ECO_SH above its saturation temperature.
    EXPECT_NEAR(rs.EcoMassFlow, 20 / propertyResults().StatePT.V, 1e-9);
    const double Qe = (rs.EcoGasEnthalpy - rs.RatingLiquidEnthalpy) * rs.EcoMassFlow / 0.86;
    // The economizer's share Qe comes off the stored Q of 110 kW. The rest is turned into a flow
    // at rating enthalpies, then scaled by the ratio of rating to actual suction specific volume.
    EXPECT_NEAR(rs.MainMassFlow,
                (110 - Qe / 1000) * 860 / (rs.RatingSuctionEnthalpy - rs.RatingLiquidEnthalpy) * rs.RatingSpecVolume /
                    rs.SuctionSpecVolume,
                1e-9);
    EXPECT_DOUBLE_EQ(rs.TotalMassFlow, rs.MainMassFlow + rs.EcoMassFlow);
    EXPECT_NEAR(rs.EcoLiquidOutTemp, rs.CondBubbleTemp - 5, 1e-9);  // the entered liquid
    EXPECT_GT(rs.CoolingCapacity, 60e3);
    EXPECT_LT(rs.CoolingCapacity, 140e3);
    // The discharge search from the single-stage target.
    const double hd = std::fabs(rs.IsenDischEnthalpy - rs.SuctionEnthalpy) / rs.StageEfficiency + rs.SuctionEnthalpy;
    // CalcDischTemp is the first step of 0.1 whose enthalpy passes the target hd, so the step
    // before it is still at or below hd.
    EXPECT_GT(hPT(rs.CondPressure, rs.CalcDischTemp), hd);
    EXPECT_LE(hPT(rs.CondPressure, rs.CalcDischTemp - 0.1), hd);

    // "Auto" liquid: the economizer's own outlet, below the target enthalpy.
    form.EditLiquidTemp = "Auto";
    ASSERT_TRUE(calculate().ok);
    // dh is the economizer duty spread over the main flow. The Auto outlet is at least that far
    // below the rating liquid enthalpy.
    const double dh = 0.86 * rs.EcoCapacity / rs.MainMassFlow;
    EXPECT_LE(hPT(rs.CondPressure, rs.EcoLiquidOutTemp), rs.RatingLiquidEnthalpy - dh + 1e-9);
    EXPECT_LT(rs.EcoLiquidOutTemp, rs.CondBubbleTemp - 5);
}

TEST_F(EcoPartLoad, EconomizerOutletWithoutRatingSubcooling)
{
    // Rating data without subcooling: the rating liquid is saturated, and the
    // outlet search walks the subcooled liquid below it.
    RatingState& rs = ratingState();
    form.chkIsEconomiser = true;
    for (const char* liquid : {"Auto", "5"}) {
        SCOPED_TRACE(liquid);
        form.EditLiquidTemp = liquid;
        EXPECT_TRUE(ReadPerformanceInputs().ok);
        // Zeroed after the inputs are read and before the calculation, so the calculation sees a
        // rating with no subcooling.
        rs.RefRatingSC = 0;
        const RunStatus st = CalcPerformanceEcoPartLoad();
        ASSERT_TRUE(st.ok) << st.message.toStdString();
        CalcSaturationByP(rs.CondPressure);
        EXPECT_DOUBLE_EQ(rs.RatingLiquidEnthalpy, propertyResults().SatByP.H1);
        EXPECT_GT(rs.EcoCapacity, 0);
        EXPECT_TRUE(std::isfinite(rs.CoolingCapacity));
    }
    // "Auto": the outlet is the first tenth whose enthalpy is at most the
    // target below the saturated liquid.
    form.EditLiquidTemp = "Auto";
    EXPECT_TRUE(ReadPerformanceInputs().ok);
    rs.RefRatingSC = 0;
    ASSERT_TRUE(CalcPerformanceEcoPartLoad().ok);
    const double target = rs.RatingLiquidEnthalpy - 0.86 * rs.EcoCapacity / rs.MainMassFlow;
    EXPECT_LE(hPT(rs.CondPressure, rs.EcoLiquidOutTemp), target);
    // The next tenth up is above the target, so the outlet is the first tenth that reaches it.
    EXPECT_GT(hPT(rs.CondPressure, rs.EcoLiquidOutTemp + 0.1), target);
    EXPECT_LT(rs.EcoLiquidOutTemp, rs.CondBubbleTemp);
}

TEST_F(EcoPartLoad, MotorHeatAndOilCircuit)
{
    RatingState& rs = ratingState();
    form.ComboEcoKind = 1;
    ASSERT_TRUE(calculate().ok);
    const double td = rs.CalcDischTemp;
    ASSERT_GT(td, 60);
    const double usefulWithout = [&] {
        // The ramp lies wholly above the discharge, so the motor adds no heat. The useful capacity
        // found here is the baseline.
        appState().HeatLoss_TempStart = td + 10;  // the ramp starts above the discharge: no heat
        appState().HeatLoss_TempEnd = td + 30;
        EXPECT_TRUE(calculate().ok);
        EXPECT_EQ(rs.MotorCoolingHeat, 0);
        return rs.UsefulCapacity;
    }();
    // The ramp is centred on the discharge temperature, so half the motor loss is picked up: (1 −
    // efficiency) × power × 0.5.
    appState().HeatLoss_TempStart = td - 10;
    appState().HeatLoss_TempEnd = td + 10;
    ASSERT_TRUE(calculate().ok);
    const double heatKW = (1 - rs.MotorEfficiency) * rs.CompressorPower * 0.5;
    EXPECT_NEAR(rs.MotorCoolingHeat, heatKW * 1000, 1e-9);
    EXPECT_NEAR(rs.UsefulCapacity, usefulWithout + heatKW * 1000, 1e-6);
    // The injected flow carries that heat from the saturated liquid EcoH1 up to the suction
    // enthalpy.
    EXPECT_NEAR(rs.MotorInjectionFlow, heatKW * 860 / (rs.SuctionEnthalpy - rs.EcoH1), 1e-9);

    // Oil cooler: figures only above the expected discharge; outlet held at 40.
    const AppState& a = appState();
    auto run = [&](double entry) {
        EXPECT_TRUE(ReadPerformanceInputs().ok);
        // Set after ReadPerformanceInputs and before the calculation, so the calculation gets this
        // entry value.
        rs.DischTempEntry = entry;
        return CalcPerformanceEcoPartLoad();
    };
    // An entry equal to the calculated discharge needs no oil cooling, so every oil figure stays
    // 0.
    ASSERT_TRUE(run(td).ok);
    EXPECT_EQ(rs.OilCoolerCapacity, 0);
    EXPECT_EQ(rs.OilCoolerOutTemp, 0);
    EXPECT_EQ(rs.InjectionExtraPower, 0);
    EXPECT_EQ(rs.OilInjectionFlowUsed, 0);
    ASSERT_TRUE(run(45).ok);
    EXPECT_NEAR(rs.OilCoolerCapacity,
                (hPT(rs.CondPressure, td - 0.01) - hPT(rs.CondPressure, 45)) * rs.MainMassFlow / 860, 1e-9);
    EXPECT_EQ(rs.OilCoolerOutTemp, 40.0);
    EXPECT_NEAR(rs.OilVolumeFlow, 0.86 * rs.OilCoolerCapacity / a.Oil_Ratio / a.Oil_Heat / 5.0, 1e-9);
    // An entry of 40 equals the held outlet, leaving no room for the cooler, so the run fails with
    // a message.
    const RunStatus st = run(40);
    EXPECT_FALSE(st.ok);
    EXPECT_FALSE(st.message.isEmpty());
}

TEST_F(EcoPartLoad, ChamberInjection)
{
    form.ComboEcoKind = 0;
    const RunStatus st = calculate();
    ASSERT_TRUE(st.ok) << st.message.toStdString();
    const RatingState& rs = ratingState();
    // Chamber injection uses ModelM_Ratio (1.5) where the economizer pressure uses ModelV_Ratio.
    EXPECT_NEAR(rs.InjectionPressure, rs.EvapPressure * std::pow(1.5, 1.18) + (rs.CondPressure - rs.EvapPressure) * 0.1,
                1e-12);
    CalcSaturationByP(rs.InjectionPressure);
    EXPECT_DOUBLE_EQ(rs.EcoH1, propertyResults().SatByP.H1);
    // The total adds the main, economizer, oil-injection and motor-injection flows.
    EXPECT_NEAR(rs.TotalMassFlow, rs.MainMassFlow + rs.EcoMassFlow + rs.OilInjectionFlowUsed + rs.MotorInjectionFlow,
                1e-9);
    EXPECT_TRUE(std::isfinite(rs.InjectionExtraPower));
    EXPECT_TRUE(std::isfinite(rs.IsentropicEfficiency));
}

TEST_F(EcoPartLoad, StandardPowerFactorGivesTheCurrentInAmperes)
{
    const RatingState& rs = ratingState();
    AppState& a = appState();
    // The standard power factor may be given as a fraction or as a percent. Both give 90 and the
    // same current: 32000 / 380 / 0.9 / 1.732, about 54.0 A.
    for (double stdPF : {0.9, 90.0}) {
        a.StdPF = stdPF;
        ASSERT_TRUE(calculate().ok);
        EXPECT_DOUBLE_EQ(rs.PowerFactor, 90.0);
        EXPECT_NEAR(a.PointCurrent, 32 * 1000.0 / 380 / 0.9 / 1.732, 1e-9);
        EXPECT_DOUBLE_EQ(a.PointPower, 32000);
        EXPECT_DOUBLE_EQ(rs.HeatRejection, 32000 + rs.CoolingCapacity);
        EXPECT_EQ(rs.TableCellResults[3], FormatFloat("0.0", a.PointCurrent));
    }
}

TEST_F(EcoPartLoad, ImperialCellsWithAndWithoutEconomizer)
{
    RatingState& rs = ratingState();
    const AppState& a = appState();
    appState().UnitSystem = 1;
    form.EditTE = "23";
    form.EditTC = "104";
    form.EditSuctionSH = form.EditUsefulSH = form.EditLiquidTemp = "9";
    form.EditDischTemp = "140";
    const double k = 3.41180705543557;
    for (bool eco : {true, false}) {
        SCOPED_TRACE(eco ? "economizer" : "without economizer");
        economizer = eco;
        // Cleared before each run, so cells left from the last run cannot pass.
        rs.TableCellResults = {};
        ASSERT_TRUE(calculate().ok);
        ASSERT_GT(rs.OilCoolerCapacity, 0);
        const auto& c = rs.TableCellResults;
        // Without the economizer, cell 1 drops EcoCapacity, while cell 4 still uses the whole
        // capacity.
        const double q = eco ? rs.CoolingCapacity : rs.CoolingCapacity - rs.EcoCapacity;
        EXPECT_EQ(c[1], FormatFloat("0.0", q / 1000 * k));
        EXPECT_EQ(c[2], FormatFloat("0.0", rs.PowerInput));
        EXPECT_EQ(c[3], FormatFloat("0.0", a.PointCurrent));
        EXPECT_EQ(c[4], FormatFloat("0.000", rs.CoolingCapacity / 1000 / rs.PowerInput * k));
        EXPECT_EQ(c[5], FormatFloat("0.0", rs.MainMassFlow * 2.20462));
        EXPECT_EQ(c[6], FormatFloat("0.0", (eco ? rs.TotalMassFlow : rs.MainMassFlow) * 2.20462));
        EXPECT_EQ(c[7], eco ? FormatFloat("0.0", rs.EcoLiquidOutTemp * 1.8 + 32) : QString());
        EXPECT_EQ(c[8], eco ? FormatFloat("0.00", rs.EcoCapacity / 1000 * k) : QString());
        EXPECT_EQ(c[9], eco ? FormatFloat("0.0", rs.EcoPressure * 14.223309427717) : QString());
        EXPECT_EQ(c[10], FormatFloat("0.00", rs.OilCoolerCapacity * k));
    }
    // SI: economizer cells filled with bar.
    appState().UnitSystem = 0;
    form.EditTE = "-5";
    form.EditTC = "40";
    form.EditSuctionSH = form.EditUsefulSH = form.EditLiquidTemp = "5";
    form.EditDischTemp = "60";
    economizer = true;
    ASSERT_TRUE(calculate().ok);
    // In SI, cell 9 is EcoPressure times a fixed factor, in two decimals.
    EXPECT_EQ(rs.TableCellResults[9], FormatFloat("0.00", rs.EcoPressure * 0.980662582387271));
    EXPECT_EQ(rs.TableCellResults[7], FormatFloat("0.0", rs.EcoLiquidOutTemp));
}

TEST_F(EcoPartLoad, RunsThatCannotBeRatedStopWithAMessage)
{
    struct Case {
        const char* name;
        std::function<void()> spoil;
        const char* says;
    };
    const Case cases[] = {
        {"series without stored sets", [] { appState().SerialNo = 133; }, "no stored polynomials"},
        {"no stored sets for the model", [this] { useModel("M4"); }, "no stored set for a part load of 100 %"},
        {"a part load between the stored sets", [this] { form.EditPartLoad = "60"; },
         "no stored set for a part load of 60 %"},
        {"oil constant 0", [] { appState().Oil_Const = 0; }, "oil constant is zero"},
        {"heat-loss ramp of no width", [] { appState().HeatLoss_TempStart = appState().HeatLoss_TempEnd = 50; },
         "motor heat loss"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from fresh app settings and the usual model, then spoils exactly one
        // thing.
        resetAppState();
        appState().SerialNo = 9;
        form.ComboEcoKind = 1;
        // 60 lies between the stored 75 and 100, and no set is interpolated.
        form.EditPartLoad = "100";
        useModel("M1");
        c.spoil();
        MessageCapture capture;
        const RunStatus st = calculate();
        EXPECT_FALSE(st.ok);
        EXPECT_TRUE(st.message.contains(QLatin1String(c.says))) << st.message.toStdString();
        // The failure comes back in the status, and no message box is shown.
        EXPECT_EQ(capture.count(), 0);
    }
}

// A blend condenses over a glide: the entered subcooling, or the entered
// liquid temperature, is counted from the bubble point, never from the dew
// temperature TC.
TEST_F(EcoPartLoad, BlendLiquidLiesBelowTheBubblePoint)
{
    ASSERT_TRUE(openRefpropTables(4));  // R407C
    propertyResults().RefTableNo = 4;
    const RatingState& rs = ratingState();
    for (bool eco : {false, true}) {
        SCOPED_TRACE(eco ? "economizer" : "plain");
        economizer = eco;
        form.EditLiquidTemp = "5";
        // In subcooling mode, the entered 5 is counted down from the bubble point.
        ratingState().SubcoolingMode = true;
        ASSERT_TRUE(calculate().ok);
        // A glide above 3 K keeps the dew and bubble temperatures far enough apart that counting
        // from TC would fail the checks.
        ASSERT_GT(rs.WorkTC - rs.CondBubbleTemp, 3.0);  // the glide
        EXPECT_NEAR(rs.EcoLiquidOutTemp, rs.CondBubbleTemp - 5, 1e-9);
        if (!eco) {
            EXPECT_DOUBLE_EQ(rs.LiquidEnthalpy, hPT(rs.CondPressure, rs.CondBubbleTemp - 5));
        }
        // An entered liquid temperature is shown as entered.
        form.EditLiquidTemp = "30";
        // Out of subcooling mode, 30 is a temperature and is used as it stands.
        ratingState().SubcoolingMode = false;
        ASSERT_TRUE(calculate().ok);
        EXPECT_NEAR(rs.EcoLiquidOutTemp, 30, 1e-9);
    }
}

}  // namespace
