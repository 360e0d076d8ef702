// Rating of the series groups 10 and 12 from stored polynomials, on the real
// R22 property tables and a small table of stored rows.
#include "engine/base/appstate.h"
#include "engine/base/numbers.h"
#include "engine/base/ratingstate.h"
#include "engine/calculation/calcgroup10.h"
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

const QStringList kDataNewFields = {"Ref_No", "ModelNo", "Performance", "RPMIGV", "partload", "ECO", "C0", "C1", "C2"};

// One model's stored rows. Power rises with TC, capacity falls with TE;
// "Pm" is stored in bar(a) x 1000, "V" and "Vo" in m3/h x 1000.
struct ModelRows {
    int ref, model;
    int rpm = 50;
    double p = 30000, q = 160000, v = 14000;
    double pm = 6000;  // < 0: no row
    double vo = 2000;  // < 0: no row
};

class Group10 : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetAppState();
        resetRatingState();
        resetPropertyResults();
        db.add("Serial", {"SerialName", "SerialNo", "MainSerialName"}, {{"GQ", 101, "GQ"}});
        db.add("Ref_Kind", {"SerialNo", "Ref_Kind", "Ref_No", "K_Value", "SH", "SC"},
               {{101, "R22", 31, 1.18, 10, 5}, {101, "R507A", 69, 1.11, 10, 5}, {101, "R22B", 1400, 1.18, 10, 5}});
        db.add("Model", {"RefNo", "ModelName", "ModelSerial", "ModelNo", "P_Times", "Q_Times", "Std_50Hz_Volume"},
               {{31, "GQ-1", 1, 11, 1.0, 1.0, 300},
                {31, "GQ-tiny-Pm", 2, 12, 1.0, 1.0, 300},
                {31, "GQ-no-Pm", 3, 13, 1.0, 1.0, 300},
                {31, "GQ-VS", 4, 14, 1.0, 1.0, 300},
                {31, "GQ-VS-no-Pm", 5, 15, 1.0, 1.0, 300},
                {69, "GQ-507", 1, 16, 1.0, 1.0, 300},
                {1400, "GQ-1400", 1, 17, 1.0, 1.0, 300},
                {31, "GQ-empty", 6, 18, 1.0, 1.0, 300}});
        QList<QVariantList> rows;
        auto add = [&](const ModelRows& m) {
            auto row = [&](const char* code, double c0, double c1 = 0, double c2 = 0) {
                rows.push_back({m.ref, m.model, code, m.rpm, 100, 1, c0, c1, c2});
            };
            row("P", m.p, 0, 600);   // + 0.6 kW per K of TC
            row("Q", m.q, 3000, 0);  // + 3 kW per K of TE
            row("V", m.v);
            if (m.pm >= 0)
                row("Pm", m.pm);
            if (m.vo >= 0)
                row("Vo", m.vo);
        };
        add({31, 11});
        add({31, 12, 50, 30000, 160000, 14000, 15});
        add({31, 13, 50, 30000, 160000, 14000, -1, -1});
        add({31, 14, 40, 20000, 130000, 10000, 5000, 1000});
        add({31, 14, 50, 30000, 160000, 14000, 6000, 2000});
        add({31, 15, 40, 20000, 130000, 10000, -1});
        add({31, 15, 50, 30000, 160000, 14000, -1});
        add({69, 16});
        add({1400, 17});
        db.add("DataNEW", kDataNewFields, rows);
        ASSERT_TRUE(db.open()) << db.error().toStdString();
        ASSERT_TRUE(openRefpropTables(kR22));
        appState().SerialNo = 101;
        appState().Serial_Type = 10;
        form.EditTE = "-20";
        form.EditTC = "40";
        form.EditSuctionSH = "5";
        form.EditUsefulSH = "5";
        form.EditLiquidTemp = "5";
        form.EditDischTemp = "70";
        form.ComboRefrigerant = "R22";
        form.chkIsEconomiser = true;
        position(31, 11);
    }
    void TearDown() override { resetPropertyResults(); }

    // Puts the refrigerant and model records where the rating form leaves
    // them and loads the refrigerant's constants as its change handler does.
    static void position(int refNo, int modelNo)
    {
        ASSERT_NO_FATAL_FAILURE(positionRefrigerantAndModel(refNo, modelNo));
        auto& dm = DMAllData();
        RatingState& rs = ratingState();
        rs.RefRatingSH = dm.tbRef_Kind.FieldByName("SH").AsFloat();
        rs.RefRatingSC = dm.tbRef_Kind.FieldByName("SC").AsFloat();
    }

    RunStatus run() { return readInputsAndRun(CalcPerformanceGroup10); }

    // A run that must succeed; a copy of the rating state after it.
    RatingState ok() { return expectRated(CalcPerformanceGroup10); }

    static double dewPressure(double t)
    {
        CalcSaturationByT(t);
        return propertyResults().SatByT.ABSPRESS2;
    }

    FixtureDb db;
    FakeRatingForm form;
};

constexpr double kBarToKgf = 1.019718726868986;

TEST_F(Group10, PlausibleEconomizerPointAndItsTableCell)
{
    // Figures of liquid injection left by a rating of another series: these
    // series inject nothing.
    ratingState().MotorCoolingHeat = 3000;
    ratingState().InjectionExtraPower = 2.5;
    ratingState().OilInjectionFlowUsed = 40;
    const RatingState rs = ok();
    EXPECT_EQ(rs.MotorCoolingHeat, 0.0);
    EXPECT_EQ(rs.InjectionExtraPower, 0.0);
    EXPECT_EQ(rs.OilInjectionFlowUsed, 0.0);
    // Stored values as they stand: 54 kW, 100 kW, 6 bar(a).
    EXPECT_NEAR(rs.CompressorPower, 54.0, 1e-9);
    EXPECT_NEAR(rs.FullLoadCapacity, 100.0, 1e-9);
    EXPECT_NEAR(rs.EcoPressure, 6.0 * kBarToKgf, 1e-9);
    EXPECT_GT(rs.EcoPressure, rs.EvapPressure);
    EXPECT_LT(rs.EcoPressure, rs.CondPressure);
    EXPECT_NEAR(rs.TotalMassFlow, rs.MainMassFlow + rs.EcoMassFlow, 1e-9);
    EXPECT_GT(rs.EcoCapacity, 0);
    EXPECT_GT(rs.CalcDischTemp, rs.WorkTC);
    EXPECT_EQ(rs.IdealVi, 3.0);
    EXPECT_GT(rs.StageEfficiency, 0.5);
    EXPECT_LE(rs.StageEfficiency, 1.0);
    // The isentropic efficiency shown is that of the true isentrope.
    EXPECT_NEAR(rs.IsentropicEfficiency, isentropicEfficiencyOf(rs), 1e-9);
    EXPECT_LT(rs.IsentropicEfficiency, 100);
    // Capacity and COP of a real machine: about 100 kW and 1.9 at -20/40.
    EXPECT_NEAR(rs.CoolingCapacity / 1000.0, 100.0, 10.0);
    EXPECT_NEAR(rs.UsefulCapacity, rs.CoolingCapacity, 0.05 * rs.CoolingCapacity);
    EXPECT_NEAR(rs.HeatRejection, rs.PowerInput * 1000 + rs.CoolingCapacity, 1e-6);
    // The cell texts of the table form (SI, economizer).
    EXPECT_EQ(rs.TableCellResults[2], "54.0");
    EXPECT_EQ(rs.TableCellResults[9], "6.00");  // bar(a) again
    for (int i = 1; i <= 10; ++i)
        EXPECT_FALSE(rs.TableCellResults[i].isEmpty()) << i;
    // The model table stays filtered on the model.
    EXPECT_TRUE(DMAllData().tbModel.Filtered());
    EXPECT_EQ(DMAllData().tbModel.RecordCount(), 1);
}

TEST_F(Group10, SixtyHertzMultipliesPowerCapacityAndEcoFlowButNotPm)
{
    appState().Hz60Const = 1.5;  // the setting is not the factor of the stored values
    const RatingState at50 = ok();
    form.ComboPower = "380V-3-60Hz";
    const RatingState at60 = ok();
    EXPECT_NEAR(at60.CompressorPower / at50.CompressorPower, 1.203, 1e-12);
    EXPECT_NEAR(at60.FullLoadCapacity / at50.FullLoadCapacity, 1.203, 1e-12);
    EXPECT_NEAR(at60.EcoPolyFlow / at50.EcoPolyFlow, 1.203, 1e-12);
    EXPECT_DOUBLE_EQ(at60.EcoPressure, at50.EcoPressure);
    // The swept volume of the volumetric efficiency takes the setting.
    EXPECT_NEAR(at60.VolumetricEfficiency, at60.SuctionVolumeFlow / (300 * 1.5) * 100, 1e-9);
    EXPECT_NEAR(at50.VolumetricEfficiency, at50.SuctionVolumeFlow / 300 * 100, 1e-9);
}

TEST_F(Group10, SmallOrMissingStoredEcoPressureFallsBackToTheGeometricMean)
{
    const double mean = std::sqrt(dewPressure(-20) * dewPressure(40));
    const struct {
        const char* name;
        int model;
        double expected;
    } cases[] = {
        {"stored in bar, read in kgf/cm2", 11, 6.0 * kBarToKgf},
        {"stored 0.015 bar", 12, mean},
        {"no Pm row", 13, mean},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        position(31, c.model);
        const RatingState rs = ok();
        EXPECT_NEAR(rs.EcoPressure, c.expected, 1e-9);
    }
}

TEST_F(Group10, VariableSpeedInterpolatesBetweenTenHertzRows)
{
    appState().SerialNo = 105;
    position(31, 14);
    form.EditRPM = "45";
    RatingState rs = ok();
    EXPECT_EQ(rs.SupplyHz, 45);
    EXPECT_NEAR(rs.CompressorPower, (44.0 + 54.0) / 2, 1e-9);    // rows 40 and 50 at TC 40
    EXPECT_NEAR(rs.FullLoadCapacity, (70.0 + 100.0) / 2, 1e-9);  // at TE -20
    EXPECT_NEAR(rs.EcoPressure, 5.5 * kBarToKgf, 1e-9);
    EXPECT_NEAR(rs.EcoPolyFlow, 12.0, 1e-9);

    // The displacement follows the speed.
    EXPECT_NEAR(rs.VolumetricEfficiency, rs.SuctionVolumeFlow / (300 * 45.0 / 50.0) * 100, 1e-9);

    form.EditRPM = "50";  // a stored step: its own row
    rs = ok();
    EXPECT_NEAR(rs.CompressorPower, 54.0, 1e-9);
    EXPECT_NEAR(rs.EcoPressure, 6.0 * kBarToKgf, 1e-9);
    EXPECT_NEAR(rs.VolumetricEfficiency, rs.SuctionVolumeFlow / 300 * 100, 1e-9);

    // The speed entry must be a whole number of Hz.
    form.EditRPM = "45.5";
    const RunStatus st = run();
    EXPECT_FALSE(st.ok);
    EXPECT_EQ(st.message, notAnIntegerMessage("45.5"));
}

TEST_F(Group10, OilCoolerOutletFloorIs65ForSeries102And103)
{
    const RatingState s101 = ok();
    ASSERT_GT(s101.CalcDischTemp, s101.DischTempEntry);
    ASSERT_GT(s101.OilCoolerOutTemp, 40.0);
    ASSERT_LT(s101.OilCoolerOutTemp, 65.0);
    EXPECT_NEAR(s101.OilVolumeFlow, 2.0, 1e-9);  // the stored "Vo"
    for (int serial : {102, 103}) {
        SCOPED_TRACE(serial);
        appState().SerialNo = serial;
        const RatingState rs = ok();
        EXPECT_NEAR(rs.OilCoolerCapacity, s101.OilCoolerCapacity, 1e-9);
        EXPECT_EQ(rs.OilCoolerOutTemp, 65.0);
        // The oil flow that gives a 65 deg C outlet.
        EXPECT_NEAR(rs.OilVolumeFlow, 0.86 * rs.OilCoolerCapacity / 0.9 / 0.6 / (70.0 - 65.0), 1e-9);
        EXPECT_GT(rs.OilVolumeFlow, 2.0);  // a warmer outlet needs more oil
    }
}

TEST_F(Group10, OilFlowFromPressureDifferenceForSomeRefrigerantKinds)
{
    // Discharge below the entered temperature: no oil cooler, the flow as it
    // comes from its source.
    form.EditDischTemp = "150";
    const RatingState stored = ok();
    const double dp = stored.CondPressure - stored.EvapPressure;
    EXPECT_EQ(stored.OilCoolerCapacity, 0);
    EXPECT_EQ(stored.OilCoolerOutTemp, 0);
    EXPECT_NEAR(stored.OilVolumeFlow, 2.0, 1e-9);

    position(1400, 17);  // "1400" sorts between "139" and "144"
    EXPECT_NEAR(ok().OilVolumeFlow, (dp - 9.7) / 32.4 + 1, 1e-9);

    position(31, 13);  // no "Vo" row: the flow without the oil constant
    EXPECT_NEAR(ok().OilVolumeFlow, dp - 9.7 + 1, 1e-9);
}

TEST_F(Group10, Refrigerant507OfKind69RaisesTheDischargeTemperature)
{
    position(69, 16);
    form.ComboRefrigerant = "R22";  // kind 69 but not a 507 text
    const RatingState plain = ok();
    form.ComboRefrigerant = "R507A";
    const RatingState r507 = ok();
    EXPECT_NEAR(r507.StageEfficiency, 0.82 * plain.StageEfficiency, 1e-12);
    EXPECT_GT(r507.CalcDischTemp, plain.CalcDischTemp + 5);
    // The oil figures are those of the first search.
    EXPECT_DOUBLE_EQ(r507.OilCoolerCapacity, plain.OilCoolerCapacity);
    EXPECT_DOUBLE_EQ(r507.OilCoolerOutTemp, plain.OilCoolerOutTemp);
}

TEST_F(Group10, WithoutEconomizerItsShareComesOffCapacityAndPower)
{
    const RatingState eco = ok();
    form.chkIsEconomiser = false;
    const RatingState plain = ok();
    EXPECT_NEAR(plain.CoolingCapacity, eco.CoolingCapacity - eco.EcoCapacity, 1e-6);
    EXPECT_LT(plain.PowerInput, plain.CompressorPower);
    EXPECT_EQ(plain.TotalMassFlow, plain.MainMassFlow);
    EXPECT_NEAR(plain.EcoLiquidOutTemp, 40.0 - 5.0, 1e-9);
    EXPECT_EQ(plain.TableCellResults[7], "35.0");
    EXPECT_EQ(plain.TableCellResults[8], "");
    EXPECT_EQ(plain.TableCellResults[9], "");

    // Imperial: the liquid temperature cell is empty too.
    appState().UnitSystem = 1;
    form.EditTE = "-4";   // -20 deg C
    form.EditTC = "104";  // 40 deg C
    form.EditSuctionSH = "9";
    form.EditUsefulSH = "9";
    form.EditLiquidTemp = "9";
    form.EditDischTemp = "158";
    const RatingState imp = ok();
    EXPECT_EQ(imp.TableCellResults[7], "");
    EXPECT_EQ(imp.TableCellResults[8], "");
    EXPECT_EQ(imp.TableCellResults[9], "");
    EXPECT_EQ(imp.TableCellResults[1], FormatFloat("0.0", plain.CoolingCapacity / 1000 * 3.41180705543557));
}

TEST_F(Group10, CurrentTakesTheStandardPowerFactorAsAFraction)
{
    for (double stdPF : {0.9, 90.0}) {
        SCOPED_TRACE(stdPF);
        appState().StdPF = stdPF;
        const RatingState rs = ok();
        EXPECT_DOUBLE_EQ(rs.PowerFactor, 90.0);
        EXPECT_NEAR(appState().PointCurrent, 54.0 * 1000 / (380 * 0.9 * 1.732), 1e-9);
        EXPECT_EQ(appState().PointPF, 90.0);
        EXPECT_EQ(rs.TableCellResults[3], "91.2");
    }
}

TEST_F(Group10, FaultsStopTheRunWithAMessageAndNoCellTexts)
{
    ASSERT_TRUE(run().ok);  // leaves cell texts behind
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* inMessage;
    };
    const Case cases[] = {
        {"no stored power", [this] { position(31, 18); }, "\"P\""},
        {"zero power factor", [] { appState().StdPF = 0; }, "power factor"},
        {"variable speed without stored Pm",
         [this] {
             appState().SerialNo = 105;
             form.EditRPM = "45";
             position(31, 15);
         },
         "property tables"},
        {"no property tables", [] { resetPropertyResults(); }, "property tables"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        const RunStatus st = CalcPerformanceGroup10();
        EXPECT_FALSE(st.ok);
        EXPECT_TRUE(st.message.contains(QLatin1String(c.inMessage))) << st.message.toStdString();
        for (int i = 1; i <= 10; ++i)
            EXPECT_TRUE(ratingState().TableCellResults[i].isEmpty()) << i;
        // Back to a good state for the next case.
        appState().StdPF = 0.9;
        appState().SerialNo = 101;
        ASSERT_TRUE(openRefpropTables(kR22));
        position(31, 11);
    }
}

}  // namespace
