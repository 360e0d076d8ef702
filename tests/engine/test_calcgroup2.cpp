// Rating of the series groups 2 and 15 from stored polynomials, on the real
// R22 property tables and a small table of stored rows.
#include "engine/base/appstate.h"
#include "engine/base/messages.h"
#include "engine/base/numbers.h"
#include "engine/base/ratingstate.h"
#include "engine/calculation/calcgroup2.h"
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
#include <optional>
#include <string>
#include <utility>

namespace {

constexpr int kR22 = 2;

const QStringList kDataNewFields = {"Ref_No", "ModelNo", "Performance", "RPMIGV", "partload", "ECO", "C0", "C1", "C2"};

class Group2 : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetAppState();
        resetRatingState();
        resetPropertyResults();
        db.add("Serial", {"SerialName", "SerialNo", "MainSerialName"}, {{"JZ", 21, "JZ"}});
        db.add("Ref_Kind", {"SerialNo", "Ref_Kind", "Ref_No", "K_Value", "SH", "SC"},
               {{21, "R22", 31, 1.18, 10, 5}, {21, "R22E", 212, 1.18, 10, 5}});
        db.add("Model",
               {"RefNo", "ModelName", "ModelSerial", "ModelNo", "P_Times", "Q_Times", "Std_50Hz_Volume", "JZ_Vi_Lo",
                "JZ_Vi_Hi", "V_Ratio", "M_Ratio"},
               {{31, "JZ-1", 1, 21, 1.0, 1.0, 300, 2.2, 4.8, 1.6, 1.3},
                {31, "JZ-empty", 2, 23, 1.0, 1.0, 300, 2.2, 4.8, 1.6, 1.3},
                {212, "JZ-E", 1, 22, 1.0, 1.0, 300, 2.2, 4.8, 1.6, 1.3}});
        QList<QVariantList> rows;
        auto row = [&](int ref, int model, const char* code, int eco, double c0, double c1 = 0, double c2 = 0) {
            rows.push_back({ref, model, code, 50, 100, eco, c0, c1, c2});
        };
        row(31, 21, "P", 0, 10000, 0, 1000);   // 50 kW at TC 40
        row(31, 21, "Q", 0, 160000, 8000, 0);  // 200 kW at TE 5
        row(212, 22, "P", 0, 10000, 0, 1000);
        row(212, 22, "Q", 0, 160000, 8000, 0);
        row(212, 22, "P", 1, 20000, 0, 1000);   // with economizer: 60 kW
        row(212, 22, "Q", 1, 190000, 8000, 0);  // 230 kW
        db.add("DataNEW", kDataNewFields, rows);
        ASSERT_TRUE(db.open()) << db.error().toStdString();
        ASSERT_TRUE(openRefpropTables(kR22));
        appState().SerialNo = 21;
        appState().Serial_Type = 2;
        form.EditTE = "5";
        form.EditTC = "40";
        form.EditSuctionSH = "5";
        form.EditUsefulSH = "5";
        form.EditLiquidTemp = "5";
        form.EditDischTemp = "70";
        form.ComboRefrigerant = "R22";
        form.chkIsEconomiser = true;
        form.ComboEcoKind = 0;
        position(31, 21);
    }
    void TearDown() override { resetPropertyResults(); }

    // Puts the refrigerant and model records where the rating form leaves
    // them and loads the constants its change handlers load.
    static void position(int refNo, int modelNo)
    {
        ASSERT_NO_FATAL_FAILURE(positionRefrigerantAndModel(refNo, modelNo));
        auto& dm = DMAllData();
        RatingState& rs = ratingState();
        rs.ModelV_Ratio = dm.tbModel.FieldByName("V_Ratio").AsFloat();
        rs.ModelM_Ratio = dm.tbModel.FieldByName("M_Ratio").AsFloat();
    }

    RunStatus run(bool group15 = false)
    {
        return readInputsAndRun(group15 ? CalcPerformanceGroup15 : CalcPerformanceGroup2);
    }
    RatingState ok(bool group15 = false)
    {
        return expectRated(group15 ? CalcPerformanceGroup15 : CalcPerformanceGroup2);
    }

    FixtureDb db;
    FakeRatingForm form;
};

TEST(Group2Vi, RoundsToATenthHalfToEvenThenHeldWithinTheModelsLimits)
{
    const struct {
        double vi;
        std::optional<double> lo, hi;
        double expected;
    } cases[] = {
        {3.25, 2.2, 4.8, 3.2},                                                // half to the even tenth
        {3.75, 2.2, 4.8, 3.8}, {3.26, 2.2, 4.8, 3.3}, {2.04, 2.2, 4.8, 2.2},  // raised to JZ_Vi_Lo
        {5.31, 2.2, 4.8, 4.8},                                                // lowered to JZ_Vi_Hi
        {5.31, {}, {}, 5.3},                                                  // empty limit fields set no limit
        {1.5, {}, 4.8, 1.5},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(Group2BuiltInVi(c.vi, c.lo, c.hi), c.expected) << c.vi;
}

TEST_F(Group2, PlausiblePointWithEconomizer)
{
    ratingState().CurRefNo = "999";  // left by another series: the record decides
    const RatingState rs = ok();
    EXPECT_EQ(rs.CurRefNo, "31");
    EXPECT_EQ(rs.CurModelNo, "21");
    EXPECT_NEAR(rs.CompressorPower, 50.0, 1e-9);  // stored "P" at TC 40
    EXPECT_GT(rs.EcoPressure, rs.EvapPressure);
    EXPECT_LT(rs.EcoPressure, rs.CondPressure);
    EXPECT_NEAR(rs.TotalMassFlow, rs.MainMassFlow + rs.EcoMassFlow, 1e-9);  // no injection below 90
    EXPECT_NEAR(rs.CoolingCapacity / 1000, 200.0, 10.0);
    EXPECT_GT(rs.CalcDischTemp, 70.0);
    EXPECT_LT(rs.CalcDischTemp, 90.0);
    EXPECT_EQ(rs.IdealVi, 2.3);
    EXPECT_GT(rs.IsentropicEfficiency, 30.0);
    EXPECT_LT(rs.IsentropicEfficiency, 100.0);
    // Liquid injected into the chamber: the condenser takes capacity and
    // power alike.
    ASSERT_EQ(form.ComboEcoKind, 0);
    ASSERT_GT(rs.OilCoolerCapacity, 0);
    EXPECT_NEAR(rs.HeatRejection, rs.PowerInput * 1000 + rs.CoolingCapacity, 1e-6);
    for (int i = 1; i <= 10; ++i)
        EXPECT_FALSE(rs.TableCellResults[i].isEmpty()) << i;
    EXPECT_EQ(rs.TableCellResults[9], FormatFloat("0.00", rs.EcoPressure * 0.980662582387271));
}

// The volumetric efficiency compares the suction flow alone with the swept
// volume, with and without the economizer's and the injection's flows.
TEST_F(Group2, VolumetricEfficiencyOfTheSuctionFlowAlone)
{
    for (bool eco : {true, false}) {
        SCOPED_TRACE(eco ? "economizer" : "chamber injection");
        form.chkIsEconomiser = eco;
        form.ComboEcoKind = 0;
        const RatingState rs = ok();
        ASSERT_GT(rs.TotalMassFlow, rs.MainMassFlow * 1.01);
        const double swept = DMAllData().tbModel.FieldByName("Std_50Hz_Volume").AsFloat();
        ASSERT_GT(swept, 0);
        EXPECT_NEAR(rs.SuctionVolumeFlow, rs.MainMassFlow * rs.SuctionSpecVolume, 1e-9);
        EXPECT_NEAR(rs.VolumetricEfficiency, rs.MainMassFlow * rs.SuctionSpecVolume / swept * 100, 1e-9);
    }
}

TEST_F(Group2, IdealViOfTheCycleIsRoundedHalfToEven)
{
    // An isentropic exponent that makes the ideal Vi of the point exactly
    // 3.25 (3.75): the run rounds it to 3.2 (3.8). Not every pressure ratio
    // reaches the exact value, so a few condensing temperatures are tried.
    form.chkIsEconomiser = false;
    form.ComboEcoKind = 1;
    for (const auto& [exact, rounded] : {std::pair{3.25, 3.2}, std::pair{3.75, 3.8}}) {
        SCOPED_TRACE(exact);
        bool found = false;
        for (int tc = 36; tc <= 46 && !found; ++tc) {
            form.EditTC = IntToStr(tc);
            ratingState().RefK_Value = 1.18;
            const double ratio = ok().PressureRatio;
            const double k0 = std::log(ratio) / std::log(exact);
            double k = k0;
            for (int i = 0; i < 400 && !found; ++i) {
                k = std::nextafter(k, i < 200 ? 1e9 : 0.0);
                if (i == 200)
                    k = k0;
                found = std::pow(ratio, 1.0 / k) == exact;
            }
            if (found) {
                ratingState().RefK_Value = k;
                EXPECT_EQ(ok().IdealVi, rounded);
            }
        }
        EXPECT_TRUE(found);
    }
}

TEST_F(Group2, ChamberInjectionWithEconomizerOnlyAboveNinetyDegreesAndForItemZero)
{
    struct Case {
        const char* name;
        const char* tc;
        int kind;
        bool injects;
    };
    const Case cases[] = {
        {"discharge above 90, item 0", "50", 0, true},
        {"discharge above 90, item 1", "50", 1, false},
        {"discharge below 90, item 0", "40", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ok(true);  // an earlier point (with injection) leaves its figures behind
        form.EditTC = c.tc;
        form.ComboEcoKind = c.kind;
        const RatingState rs = ok();
        ASSERT_EQ(rs.CalcDischTemp > 90.0, std::string(c.tc) == "50");
        if (c.injects) {
            EXPECT_GT(rs.OilInjectionFlowUsed, 0);
            EXPECT_NEAR(rs.TotalMassFlow, rs.MainMassFlow + rs.EcoMassFlow + rs.OilInjectionFlowUsed, 1e-9);
            EXPECT_GT(rs.InjectionExtraPower, 0);
            EXPECT_GT(rs.PowerInput, rs.CompressorPower);
        } else {
            EXPECT_EQ(rs.OilInjectionFlowUsed, 0);
            EXPECT_EQ(rs.InjectionExtraPower, 0);
            EXPECT_NEAR(rs.TotalMassFlow, rs.MainMassFlow + rs.EcoMassFlow, 1e-9);
        }
        form.EditTC = "50";
        form.ComboEcoKind = 0;
    }
}

TEST_F(Group2, Group15ReadsTheRowsWithoutEconomizerEvenWithTheBoxChecked)
{
    // Refrigerant kind 212: the stored rows are told apart by ECO and part load.
    position(212, 22);
    appState().SerialNo = 23;
    const RatingState g2 = ok(false);
    appState().SerialNo = 152;
    const RatingState g15 = ok(true);
    EXPECT_NEAR(g2.CompressorPower, 60.0, 1e-9);                               // ECO 1 row
    EXPECT_NEAR(g15.CompressorPower, 50.0, 1e-9);                              // ECO 0 row
    EXPECT_NEAR(g15.EcoMassFlow, g15.TotalMassFlow - g15.MainMassFlow, 1e-9);  // still the economizer cycle
    EXPECT_GT(g15.EcoMassFlow, 0);
    form.chkIsEconomiser = false;
    appState().SerialNo = 23;
    EXPECT_NEAR(ok(false).CompressorPower, 50.0, 1e-9);
    appState().SerialNo = 152;
    EXPECT_NEAR(ok(true).CompressorPower, 50.0, 1e-9);
}

TEST_F(Group2, RefusedEconomizerPointStopsTheRating)
{
    MessageCapture messages;
    appState().LangName = "English";
    ASSERT_TRUE(run().ok);  // a good point first: its cell texts must not survive
    form.EditTC = "30";     // the liquid reaches the economizer below its saturation
    for (bool group15 : {false, true}) {
        SCOPED_TRACE(group15);
        messages.clear();
        const RunStatus st = run(group15);
        EXPECT_FALSE(st.ok);
        // The refusal is returned for the caller to show, as a warning.
        EXPECT_TRUE(st.message.startsWith("Out of application limits!"));
        EXPECT_EQ(st.kind, MsgKind::Warning);
        EXPECT_EQ(messages.count(), 0);
        for (int i = 1; i <= 10; ++i)
            EXPECT_TRUE(ratingState().TableCellResults[i].isEmpty()) << i;
    }
    messages.clear();
    ratingState().SilentMode = 1;  // table mode: no message, still stopped
    EXPECT_FALSE(run().ok);
    EXPECT_EQ(messages.count(), 0);
}

TEST_F(Group2, ThirdInjectionKindComputesTheEconomizerPointAndNoChoiceStops)
{
    form.ComboEcoKind = 1;
    const RatingState kind1 = ok();
    form.EditTC = "50";  // another point in between
    form.ComboEcoKind = 0;
    ok();
    form.EditTC = "40";
    form.ComboEcoKind = 2;
    const RatingState kind2 = ok();
    EXPECT_EQ(kind2.MainMassFlow, kind1.MainMassFlow);
    EXPECT_EQ(kind2.CalcDischTemp, kind1.CalcDischTemp);
    EXPECT_EQ(kind2.HeatRejection, kind1.HeatRejection);
    EXPECT_EQ(kind2.TableCellResults, kind1.TableCellResults);

    // No kind chosen: nothing to show but the figures of the point before.
    form.ComboEcoKind = -1;
    const RunStatus st = run();
    EXPECT_FALSE(st.ok);
    EXPECT_TRUE(st.message.contains("no kind of liquid injection")) << st.message.toStdString();
    EXPECT_TRUE(ratingState().TableCellResults[1].isEmpty());
    form.chkIsEconomiser = false;  // the plain cycle needs no kind
    EXPECT_TRUE(run().ok);
}

TEST_F(Group2, PlainCycleWithChamberInjectionAndOilCooler)
{
    form.chkIsEconomiser = false;
    form.ComboEcoKind = 0;
    resetRatingState();  // no economizer pressure of an earlier point
    position(31, 21);
    const RatingState fresh = ok();
    EXPECT_GT(fresh.CalcDischTemp, fresh.DischTempEntry);
    EXPECT_GT(fresh.EcoCapacity, 0);  // worked out by the injection
    EXPECT_NEAR(fresh.TotalMassFlow, fresh.MainMassFlow + fresh.EcoMassFlow, 1e-9);
    EXPECT_EQ(fresh.TableCellResults[8], "");
    EXPECT_EQ(fresh.TableCellResults[9], "");
    EXPECT_GT(fresh.IsentropicEfficiency, 30.0);
    EXPECT_LT(fresh.IsentropicEfficiency, 100.0);
    // After an economizer point the same plain point gives the same figures.
    form.chkIsEconomiser = true;
    ok();
    form.chkIsEconomiser = false;
    const RatingState after = ok();
    EXPECT_EQ(after.IsentropicEfficiency, fresh.IsentropicEfficiency);
    EXPECT_EQ(after.TableCellResults, fresh.TableCellResults);

    // Without injection (item 1) the economizer figures are 0.
    form.ComboEcoKind = 1;
    const RatingState plain = ok();
    EXPECT_EQ(plain.EcoCapacity, 0);
    EXPECT_EQ(plain.TotalMassFlow, plain.MainMassFlow);
    EXPECT_NEAR(plain.EcoLiquidOutTemp, plain.CondBubbleTemp - 5.0, 1e-9);
}

TEST_F(Group2, OilCoolerOutletHeldAtFortyAndDischargeBelowTheEntry)
{
    form.EditTC = "50";
    form.ComboEcoKind = 1;
    RatingState rs = ok();
    ASSERT_GT(rs.CalcDischTemp, 70.0);
    EXPECT_EQ(rs.OilCoolerOutTemp, 40.0);
    EXPECT_NEAR(rs.OilVolumeFlow, 0.86 * rs.OilCoolerCapacity / 0.9 / 0.6 / (70.0 - 40.0), 1e-9);

    // Oil properties of 0: no outlet can be worked out; it is held at the
    // floor with no oil flow, not left at the figure of the point before.
    appState().Oil_Heat = 0;
    form.EditTC = "40";
    rs = ok();
    EXPECT_EQ(rs.OilCoolerOutTemp, 40.0);
    EXPECT_EQ(rs.OilVolumeFlow, 0.0);
    appState().Oil_Heat = 0.6;

    form.EditDischTemp = "150";  // not reached: no oil cooling
    rs = ok();
    EXPECT_EQ(rs.OilCoolerCapacity, 0);
    EXPECT_EQ(rs.OilCoolerOutTemp, 0);
    EXPECT_EQ(rs.InjectionExtraPower, 0);
    EXPECT_EQ(rs.OilInjectionFlowUsed, 0);
    const double dp = rs.CondPressure - rs.EvapPressure;
    EXPECT_NEAR(rs.OilVolumeFlow, (dp - 9.7) / 32.4 + 1, 1e-9);
    appState().Oil_Const = 0;  // the flow without the constant
    EXPECT_NEAR(ok().OilVolumeFlow, dp - 9.7 + 1, 1e-9);
}

TEST_F(Group2, PartLoadViCorrectionAndSixtyHertz)
{
    form.chkIsEconomiser = false;
    form.ComboEcoKind = 1;
    ratingState().Part_Q_RATIO = 0.9;
    form.EditPartLoad = "50";
    EXPECT_NEAR(ok().ViBaseCapacity, 200.0 * 0.5 * 0.9, 1e-9);  // curve 0 p² + 1 p + 0

    form.EditPartLoad = "100";
    form.ComboPower = "380V-3-60Hz";
    appState().Hz60Const = 1.2;
    RatingState rs = ok();
    EXPECT_NEAR(rs.CompressorPower, 50.0 * 1.2, 1e-9);
    EXPECT_NEAR(rs.ViBaseCapacity, 200.0 * 1.2, 1e-9);

    appState().ViCorrectionActive = true;
    ratingState().ViCorrectedPower = 45;
    ratingState().ViCorrectedCapacity = 180;
    rs = ok();
    EXPECT_EQ(rs.CompressorPower, 45);
    EXPECT_EQ(rs.ViBaseCapacity, 180);
}

TEST_F(Group2, CurrentTakesTheStandardPowerFactorAsAFraction)
{
    form.chkIsEconomiser = false;
    form.ComboEcoKind = 1;
    form.EditDischTemp = "150";
    for (double stdPF : {0.9, 90.0}) {
        SCOPED_TRACE(stdPF);
        appState().StdPF = stdPF;
        const RatingState rs = ok();
        EXPECT_EQ(rs.PowerFactor, 90.0);
        EXPECT_NEAR(appState().PointCurrent, 50.0 * 1000 / (380 * 0.9 * 1.732), 1e-9);
        EXPECT_EQ(appState().PointPF, 90.0);
        EXPECT_EQ(rs.TableCellResults[3], "84.4");
    }
}

TEST_F(Group2, FaultsStopTheRunWithAMessageAndNoCellTexts)
{
    ASSERT_TRUE(run().ok);
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* inMessage;
    };
    const Case cases[] = {
        {"no stored power", [] { position(31, 23); }, "\"P\""},
        {"isentropic exponent 0", [] { ratingState().RefK_Value = 0; }, "isentropic exponent"},
        {"supply voltage 0", [this] { form.ComboPower = "0V-3-50Hz"; }, "supply voltage"},
        {"no property tables", [] { resetPropertyResults(); }, "property tables"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(ReadPerformanceInputs().ok);
        c.arrange();
        if (std::string(c.name) == "supply voltage 0") {
            ASSERT_TRUE(ReadPerformanceInputs().ok);
        }
        const RunStatus st = CalcPerformanceGroup2();
        EXPECT_FALSE(st.ok);
        EXPECT_TRUE(st.message.contains(QLatin1String(c.inMessage))) << st.message.toStdString();
        for (int i = 1; i <= 10; ++i)
            EXPECT_TRUE(ratingState().TableCellResults[i].isEmpty()) << i;
        form.ComboPower = "380V-3-50Hz";
        ASSERT_TRUE(openRefpropTables(kR22));
        position(31, 21);
    }
}

}  // namespace
