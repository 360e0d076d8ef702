#include "engine/calculation/calckj.h"

#include "engine/base/appstate.h"
#include "engine/base/messages.h"
#include "engine/base/numbers.h"
#include "engine/base/ratingstate.h"
#include "engine/calculation/calccommon.h"
#include "engine/checks/formatresults.h"
#include "engine/data/datamodule.h"
#include "engine/point/ratinginputs.h"
#include "engine/properties/refprops.h"
#include "fixtures/fakeratingform.h"
#include "fixtures/fixturedb.h"
#include "fixtures/refpropfixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace {

// One series per group, each with its own refrigerant row (R134a tables).
constexpr int kRef3 = 500, kRef33 = 501, kRef34 = 510, kRef35 = 520;
constexpr int kModel3 = 900, kModel33 = 901, kModel34 = 910, kModel35 = 920;
// A group-3 model whose intermediate pressure comes close to the condensing
// pressure, so that the liquid leaving the flash tank is too warm.
constexpr int kModelHighEco = 902;
// A group-3 model without swept volume.
constexpr int kModelNoVolume = 903;

// Reference powers of the power factor (kW), distinct so a test sees which
// one was taken, and the fixed power factor of group 35.
constexpr double kEcoPowerA = 0.93, kEcoPowerB = 140, kEcoPowerC = 150, kPFm = 160, kPFs = 170;
constexpr double kSwept = 820;

// Stored power and capacity (kW) at a guide-vane step: curved in the step,
// so a value interpolated between the wrong pair of steps, or one step's
// value taken for another, is told apart.
double p15(double s)
{
    return 40 + 0.8 * s + 0.002 * s * s;
}
double q15(double s)
{
    return 150 + 5 * s + 0.01 * s * s;
}
// 35-term sets of groups 34 and 35: the same plus a term in the speed value z
// (coefficient C10).
constexpr double kPowerPerZ = 1.0, kCapacityPerZ = 5.0;
double p35(double s, double z)
{
    return p15(s) - 20 + kPowerPerZ * z;
}
double q35(double s, double z)
{
    return q15(s) + kCapacityPerZ * z;
}

double between(double lo, double hi, double x, double vLo, double vHi)
{
    return lo == hi ? vLo : vLo + (vHi - vLo) * (x - lo) / (hi - lo);
}

class KJCalc : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetAppState();
        resetRatingState();
        ASSERT_TRUE(openRefpropTables(1));  // R134a

        db.add("Serial", {"SerialName", "SerialNo", "MainSerialName", "TE", "TC"},
               {{"KJ", 31, "KJ", "6", "38"},
                {"KJ-HeatPump", 331, "KJ", "6", "38"},
                {"KJ-V", 341, "KJ", "6", "38"},
                {"KJM", 351, "KJ", "6", "38"}});
        db.add("Ref_Kind", {"SerialNo", "Ref_Kind", "Ref_No", "K_Value"},
               {{31, "R134a", kRef3, 1.1},
                {331, "R134a", kRef33, 1.1},
                {341, "R134a", kRef34, 1.1},
                {351, "R134a", kRef35, 1.1}});
        const QStringList modelFields = {"RefNo",   "ModelName",       "ModelSerial", "ModelNo",    "P_Times",
                                         "Q_Times", "Std_50Hz_Volume", "KJ_Pr1",      "Pm_A",       "Pm_B",
                                         "Pm_C",    "ECOPower_A",      "ECOPower_B",  "ECOPower_C", "PF_m",
                                         "PF_s"};
        auto model = [](int ref, const char* name, int serial, int no, double swept, double pr1) {
            return QVariantList{ref, name, serial, no,         1.0,        1.0,        swept, pr1,
                                1.0, 0.0,  0.0,    kEcoPowerA, kEcoPowerB, kEcoPowerC, kPFm,  kPFs};
        };
        db.add(
            "Model", modelFields,
            {model(kRef3, "KJ-200", 1, kModel3, kSwept, 1.0), model(kRef3, "KJ-HOT", 2, kModelHighEco, kSwept, 1.62),
             model(kRef3, "KJ-NOV", 3, kModelNoVolume, 0.0, 1.0), model(kRef33, "KJ-200HP", 1, kModel33, kSwept, 1.0),
             model(kRef34, "KJV-200", 1, kModel34, kSwept, 1.0), model(kRef35, "KJM-060", 1, kModel35, kSwept, 1.0)});

        const QStringList dataFields = {"Ref_No", "ModelNo", "Performance", "RPMIGV", "partload", "ECO", "C0",
                                        "C10",    "Tem",     "Tes",         "Tcm",    "Tcs",      "amp"};
        QList<QVariantList> rows;
        // Generic 15-term sets of the kind (ModelNo 0) at the IGV1 steps.
        for (int ref : {kRef3, kRef33})
            for (int s : {0, 5, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}) {
                rows.push_back({ref, 0, "P", s, 100, 0, p15(s) * 1000, 0, 0, 0, 0, 0, 0});
                rows.push_back({ref, 0, "Q", s, 100, 0, q15(s) * 1000, 0, 0, 0, 0, 0, 0});
            }
        // The model's 35-term sets at the IGV2 steps 10 .. 100 (no step 0).
        for (auto [ref, no] : {std::pair{kRef34, kModel34}, std::pair{kRef35, kModel35}})
            for (int s = 10; s <= 100; s += 10) {
                rows.push_back({ref, no, "P", s, 100, 0, p35(s, 0) * 1000, kPowerPerZ * 1000, 0, 1, 0, 1, 1.0});
                rows.push_back({ref, no, "Q", s, 100, 0, q35(s, 0) * 1000, kCapacityPerZ * 1000, 0, 1, 0, 1, 1.0});
            }
        db.add("DataNEW", dataFields, rows);
        ASSERT_TRUE(db.open()) << db.error().toStdString();

        form.EditTE = "6";
        form.EditTC = "38";
        form.EditSuctionSH = "0.1";
        form.EditUsefulSH = "0.1";
        form.EditLiquidTemp = "1";
        form.EditRPM = "100";
        form.EditRPM2 = "100";
        form.chkIsEconomiser = true;
    }
    void TearDown() override { resetPropertyResults(); }

    static int modelOf(int serialNo)
    {
        switch (serialNo) {
        case 331: return kModel33;
        case 341: return kModel34;
        case 351: return kModel35;
        default: return kModel3;
        }
    }

    // Chooses the series, refrigerant and model as the rating form does, then
    // runs the input step and the calculation.
    RunStatus run(int serialNo, int modelNo = 0)
    {
        AppState& a = appState();
        a.SerialNo = serialNo;
        a.Serial_Type = serialTypeOf(serialNo);
        auto& dm = DMAllData();
        dm.tbModel.SetFiltered(false);
        EXPECT_TRUE(dm.tbSerials.Locate("SerialNo", serialNo));
        dm.tbRef_Kind.First();
        EXPECT_TRUE(dm.tbModel.Locate("ModelNo", modelNo ? modelNo : modelOf(serialNo)));
        ratingState().RefK_Value = dm.tbRef_Kind.FieldByName("K_Value").AsFloat();
        const RunStatus in = ReadPerformanceInputs();
        if (!in)
            return in;
        return CalcPerformanceKJ();
    }

    static bool cellsEmpty()
    {
        for (int i = 1; i <= 10; ++i)
            if (!ratingState().TableCellResults[static_cast<size_t>(i)].isEmpty())
                return false;
        return true;
    }

    FixtureDb db;
    FakeRatingForm form;
    MessageCapture messages;
};

}  // namespace

// ---- Choice of the guide-vane steps -------------------------------------------

TEST(KJGuideVaneSteps, BracketsOfBothVanes)
{
    struct Case {
        double opening;
        std::optional<GuideVaneSteps> igv1, igv2;
    };
    using S = GuideVaneSteps;
    // The first vane works in whole per cent: the pair (5, 10) only for
    // 5 < n < 10, the tens around n otherwise, and an entry whose whole part
    // is a step is that step. The second vane takes the tens around the
    // opening as entered.
    const Case cases[] = {
        {0, S{0, 0}, S{0, 0}},
        {0.5, S{0, 0}, S{0, 10}},
        {3, S{0, 10}, S{0, 10}},
        {5, S{0, 10}, S{0, 10}},
        {5.5, S{0, 10}, S{0, 10}},
        {6, S{5, 10}, S{0, 10}},
        {7, S{5, 10}, S{0, 10}},
        {9.9, S{5, 10}, S{0, 10}},
        {10, S{10, 10}, S{10, 10}},
        {30, S{30, 30}, S{30, 30}},
        {30.5, S{30, 30}, S{30, 40}},
        {35.5, S{30, 40}, S{30, 40}},
        {37.9, S{30, 40}, S{30, 40}},
        {39.5, S{30, 40}, S{30, 40}},  // never the pair above the opening
        {40, S{40, 40}, S{40, 40}},
        {40.2, S{40, 40}, S{40, 50}},
        {99.9, S{90, 100}, S{90, 100}},
        {100, S{100, 100}, S{100, 100}},
        {-0.1, std::nullopt, std::nullopt},
        {100.5, std::nullopt, std::nullopt},
        {std::nan(""), std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opening);
        EXPECT_EQ(Igv1Steps(c.opening), c.igv1);
        EXPECT_EQ(Igv2Steps(c.opening), c.igv2);
    }
    EXPECT_EQ(Igv1Position(37.9), 37.0);
    EXPECT_EQ(Igv1Position(30.5), 30.0);
    EXPECT_DOUBLE_EQ(InterpolateGuideVane(S{30, 40}, 37.9, 10, 20), 17.9);
    EXPECT_DOUBLE_EQ(InterpolateGuideVane(S{40, 40}, 40, 10, 20), 10);
}

TEST_F(KJCalc, FirstVaneOpeningsTakeTheStoredStepsAroundThem)
{
    struct Case {
        const char* entry;
        double lo, hi;
    };
    // Interpolated at the whole per cent n of the entry (37.9 at 37); an
    // entry of 30.5 reads the stored step "30", not a row "30.5".
    const Case cases[] = {
        {"0", 0, 0},    {"3", 0, 10},     {"5", 0, 10},     {"7", 5, 10},    {"9.5", 5, 10},
        {"30", 30, 30}, {"30.5", 30, 30}, {"37.9", 30, 40}, {"99", 90, 100}, {"100", 100, 100},
    };
    for (int serial : {31, 331})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.entry) + " series " + std::to_string(serial));
            form.EditRPM = c.entry;
            ASSERT_TRUE(run(serial)) << ratingState().PowerInput;
            const double x = std::trunc(*StrToFloat(c.entry));
            const RatingState& rs = ratingState();
            EXPECT_NEAR(rs.PowerInput, between(c.lo, c.hi, x, p15(c.lo), p15(c.hi)), 1e-9);
            EXPECT_NEAR(rs.PolyCapacity, between(c.lo, c.hi, x, q15(c.lo), q15(c.hi)), 1e-9);
            EXPECT_EQ(rs.ViBasePower, rs.PowerInput);
            EXPECT_EQ(rs.ViBaseCapacity, rs.PolyCapacity);
        }
}

TEST_F(KJCalc, SecondVaneOpeningsTakeTheStoredStepsAroundThem)
{
    struct Case {
        const char* entry;
        double lo, hi;
    };
    const Case cases[] = {
        {"10", 10, 10}, {"35.5", 30, 40}, {"39.5", 30, 40}, {"40", 40, 40}, {"40.2", 40, 50}, {"100", 100, 100},
    };
    form.EditRPM = "50";  // speed value of the 35-term sets
    for (int serial : {341, 351})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.entry) + " series " + std::to_string(serial));
            form.EditRPM2 = c.entry;
            ASSERT_TRUE(run(serial));
            const double x = *StrToFloat(c.entry);
            EXPECT_NEAR(ratingState().PowerInput, between(c.lo, c.hi, x, p35(c.lo, 50), p35(c.hi, 50)), 1e-9);
            EXPECT_NEAR(ratingState().PolyCapacity, between(c.lo, c.hi, x, q35(c.lo, 50), q35(c.hi, 50)), 1e-9);
        }
}

TEST_F(KJCalc, OpeningsWithoutStoredStepsStopTheRun)
{
    struct Case {
        int serial;
        const char* rpm;
        const char* rpm2;
        const char* says;
    };
    const Case cases[] = {
        {31, "100.5", "100", "outside 0 .. 100 %"},
        {31, "-1", "100", "outside 0 .. 100 %"},
        {341, "50", "101", "outside 0 .. 100 %"},
        // Between 0 and 10 % the step 0 is needed, which this model lacks.
        {341, "50", "5", "guide-vane step 0 %"},
        {351, "50", "0", "guide-vane step 0 %"},
        // A speed value far outside the sets' data: negative power.
        {351, "-200", "100", "give no positive power input"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rpm + std::string("/") + c.rpm2);
        ratingState().TableCellResults[1] = "stale";
        form.EditRPM = c.rpm;
        form.EditRPM2 = c.rpm2;
        const RunStatus st = run(c.serial);
        EXPECT_FALSE(st.ok);
        EXPECT_TRUE(st.message.contains(QString::fromLatin1(c.says))) << st.message.toStdString();
        EXPECT_TRUE(cellsEmpty());
    }
    EXPECT_EQ(messages.count(), 0);  // the caller shows the failure
}

TEST_F(KJCalc, Group34At60HzTakesTheSpeedValueDividedBy12)
{
    form.EditRPM = "60";
    form.EditRPM2 = "100";
    form.ComboPower = "460V-3-60Hz";
    ASSERT_TRUE(run(341));
    EXPECT_NEAR(ratingState().PowerInput, p35(100, 50), 1e-9);
    EXPECT_NEAR(ratingState().PolyCapacity, q35(100, 50), 1e-9);
    // The power factor at 60 Hz refers to ECOPower_C (TE 6 <= 13).
    EXPECT_NEAR(ratingState().PowerFactor, KJPowerFactorCurve(p35(100, 50) / kEcoPowerC), 1e-12);

    ASSERT_TRUE(run(351));  // group 35 takes the entry as it is
    EXPECT_NEAR(ratingState().PowerInput, p35(100, 60), 1e-9);

    form.ComboPower = "380V-3-50Hz";
    ASSERT_TRUE(run(341));  // and so does group 34 at 50 Hz
    EXPECT_NEAR(ratingState().PowerInput, p35(100, 60), 1e-9);
}

TEST_F(KJCalc, PowerFactorIsAFractionOfTheReferencePowerCurve)
{
    EXPECT_NEAR(KJPowerFactorCurve(1.0), 1.355 - 5.843 + 10.06 - 8.846 + 4.101 + 0.066, 1e-12);
    struct Case {
        const char* te;
        const char* power;
        double reference;
    };
    const Case cases[] = {
        {"13", "380V-3-50Hz", kEcoPowerB},
        {"13.1", "380V-3-50Hz", kPFm},
        {"13", "460V-3-60Hz", kEcoPowerC},
        {"13.1", "460V-3-60Hz", kPFs},
    };
    form.EditTC = "40";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.te) + " " + c.power);
        form.EditTE = c.te;
        form.ComboPower = c.power;
        ASSERT_TRUE(run(31));
        const RatingState& rs = ratingState();
        const double pf = KJPowerFactorCurve(rs.PowerInput / c.reference);
        EXPECT_NEAR(rs.PowerFactor, pf, 1e-12);
        EXPECT_GT(rs.PowerFactor, 0.5);
        EXPECT_LT(rs.PowerFactor, 1.0);
        EXPECT_NEAR(appState().PointCurrent, rs.PowerInput * 1000 / rs.SupplyVolt / pf / 1.732, 1e-9);
    }
    ASSERT_TRUE(run(351));
    EXPECT_EQ(ratingState().PowerFactor, kEcoPowerA);
}

// ---- The cycle ------------------------------------------------------------------

TEST_F(KJCalc, FlashTankCycleAndItsAutoEntry)
{
    form.EditRPM = "100";
    ASSERT_TRUE(run(31));
    const RatingState& rs = ratingState();
    const AppState& a = appState();
    EXPECT_EQ(form.EditSuctionSH2_KJM, "Auto");
    EXPECT_TRUE(form.calls.contains("set EditSuctionSH2_KJM=Auto"));
    EXPECT_EQ(messages.count(), 0);
    EXPECT_EQ(rs.CurRefNo, "500");
    EXPECT_EQ(rs.CurModelNo, "900");
    EXPECT_EQ(DMAllData().tbModel.Filter(), "ModelNo=900");
    EXPECT_TRUE(DMAllData().tbModel.Filtered());

    // Intermediate pressure: KJ_Pr1 x Pm_A x sqrt(Ps Pd) (IGV1 is not 0:
    // (IGV2 / 100) ^ Pm_B = 1).
    EXPECT_NEAR(rs.EcoPressure, std::sqrt(rs.EvapPressure * rs.CondPressure), 1e-12);
    EXPECT_GT(rs.SatEcoTemp, rs.WorkTE);
    EXPECT_LT(rs.SatEcoTemp, rs.WorkTC - 1);
    EXPECT_EQ(rs.EcoLiquidOutTemp, rs.WorkTC - rs.Subcooling);
    EXPECT_NEAR(rs.EcoLiquidOutTemp, rs.SatEcoTemp, 1e-9);
    EXPECT_EQ(rs.RefRatingSH, a.ST_Superheat_Suction);
    EXPECT_EQ(rs.RefRatingSC, 1.0);  // EditUsefulSH2

    // The rating superheat equals the entered one, and the liquid leaves the
    // tank at its saturation: the capacity is the stored one.
    EXPECT_NEAR(rs.CoolingCapacity, rs.PolyCapacity * 1000, rs.PolyCapacity * 1000 * 0.005);
    EXPECT_GT(rs.EcoMassFlow, 0);
    // Motor heat in W; the injected liquid takes it up from the liquid
    // enthalpy of the economizer outlet to the suction gas.
    const double heatKW = rs.PowerInput * a.ST_LItoMotorCapacity;
    ASSERT_GT(heatKW, 0);
    EXPECT_NEAR(rs.MotorCoolingHeat, heatKW * 1000, 1e-9);
    CalcStatePT(rs.CondPressure, rs.EcoLiquidOutTemp);
    const TStateResult& liquid = propertyResults().StatePT;
    const double hL = liquid.isTwoPhase() || rs.EcoLiquidOutTemp >= liquid.STC ? liquid.H1 : liquid.H;
    EXPECT_NEAR(rs.MotorInjectionFlow, heatKW * 860 / (rs.SuctionEnthalpy - hL), 1e-9);
    // Groups 3 and 33 add the motor injection to the discharge flow.
    EXPECT_NEAR(rs.TotalMassFlow, rs.MainMassFlow + rs.EcoMassFlow + rs.MotorInjectionFlow, 1e-9);
    EXPECT_NEAR(rs.PressureRatio, rs.CondPressure / rs.EvapPressure, 1e-12);
    EXPECT_NEAR(rs.IdealVi, std::pow(rs.PressureRatio, 1 / 1.1), 1e-12);
    EXPECT_GT(rs.IsentropicEfficiency, 50);
    EXPECT_LT(rs.IsentropicEfficiency, 100);
    EXPECT_NEAR(rs.VolumetricEfficiency, rs.MainMassFlow * rs.SuctionSpecVolume / (kSwept * 100 / 100.0) * 100, 1e-9);
    EXPECT_EQ(rs.OilVolumeFlow, a.ST_OilVolumeFlow);
    EXPECT_NEAR(rs.OilCoolerCapacity, rs.PowerInput * a.ST_OilCoolerCapacity, 1e-12);
    EXPECT_EQ(rs.OilCoolerOutTemp, a.ST_OilCoolerOut);
    EXPECT_EQ(rs.UsefulCapacity, rs.CoolingCapacity);
    EXPECT_EQ(rs.HeatRejection, rs.PowerInput * 1000 + rs.CoolingCapacity);
    EXPECT_EQ(a.PointPower, rs.PowerInput * 1000);
    EXPECT_EQ(a.PointCapacity, rs.CoolingCapacity);
    EXPECT_EQ(a.PointMassFlow, rs.TotalMassFlow);

    // Groups 34 and 35 do not add it.
    form.EditRPM = "50";
    ASSERT_TRUE(run(341));
    EXPECT_NEAR(ratingState().TotalMassFlow, ratingState().MainMassFlow + ratingState().EcoMassFlow, 1e-9);
}

TEST_F(KJCalc, SubcoolerOutletOfZeroTakesTheSaturatedLiquid)
{
    form.ComboEcoMode = 1;  // "Subcooler"
    form.EditUsefulSH2 = "2";
    // R134a, and R407C, a blend whose condensing temperature lies inside
    // its two-phase zone at the condensing (dew) pressure.
    for (int tables : {1, 4}) {
        SCOPED_TRACE(tables);
        ASSERT_TRUE(openRefpropTables(tables));
        form.EditSuctionSH2_KJM = "0";
        ASSERT_TRUE(run(31));
        RatingState& rs = ratingState();
        EXPECT_EQ(form.EditSuctionSH2_KJM, "0");  // left as entered
        EXPECT_EQ(rs.RefRatingSC, 2.0);
        EXPECT_EQ(rs.Subcooling, 0.0);
        EXPECT_EQ(rs.EcoLiquidOutTemp, rs.WorkTC);

        // The lookup alone gives no liquid there (the empty two-phase record
        // or the vapour just above the saturation line); the run takes the
        // saturated liquid.
        CalcStatePT(rs.CondPressure, rs.WorkTC);
        const TStateResult raw = propertyResults().StatePT;
        const double rawH = raw.isTwoPhase() ? 0.0 : raw.H;
        const double hL = raw.H1;
        ASSERT_GT(std::fabs(rawH - hL), 10.0);
        EXPECT_NEAR(rs.CoolingCapacity, (rs.SuctionEnthalpy - hL) * rs.MainMassFlow / 860 * 1000, 1e-6);
        EXPECT_NEAR(rs.EcoCapacity, rs.MainMassFlow * (rs.RatingLiquidEnthalpy - hL) / 0.86, 1e-6);
        EXPECT_GT(rs.CoolingCapacity, 0.7 * rs.PolyCapacity * 1000);

        // A liquid just below the bubble line gives about as much.
        const double atZero = rs.CoolingCapacity;
        CalcSaturationByP(rs.CondPressure);
        form.EditSuctionSH2_KJM = FormatFloat("0.000", rs.WorkTC - propertyResults().SatByP.STC + 0.01);
        ASSERT_TRUE(run(31));
        EXPECT_NEAR(ratingState().CoolingCapacity, atZero, atZero * 1e-3);
    }

    // A subcooler entry is a °F difference in Imperial units.
    ASSERT_TRUE(openRefpropTables(1));
    appState().UnitSystem = 1;
    form.EditTE = "42.8";
    form.EditTC = "100.4";
    form.EditSuctionSH = "0.18";
    form.EditUsefulSH = "0.18";
    form.EditUsefulSH2 = "3.6";
    form.EditSuctionSH2_KJM = "9";
    ASSERT_TRUE(run(31));
    EXPECT_NEAR(ratingState().RefRatingSC, 2.0, 1e-12);
    EXPECT_NEAR(ratingState().Subcooling, 5.0, 1e-12);
    EXPECT_NEAR(ratingState().EcoLiquidOutTemp, 33.0, 1e-9);
}

TEST_F(KJCalc, LiquidTooWarmIsRefusedWithItsMessage)
{
    struct Case {
        const char* suffix;
        const char* text;
    };
    const Case cases[] = {
        {"_eng", "Liquid temp. is too high!\r\nMaximum liquid temp. limit:37"},
        {"_GB", "Liquid temp. is too high!\r\nMaximum liquid temp. limit:37"},
        {"_TR", "液管溫度過高!\r\n液管溫度上限:37"},
        {"_RUS", "液管溫度過高!\r\n液管溫度上限:37"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.suffix);
        messages.clear();
        form.calls.clear();
        form.EditSuctionSH2_KJM = "5";
        appState().LangSuffix = QString::fromLatin1(c.suffix);
        ratingState().TableCellResults[1] = "stale";
        const RunStatus st = run(31, kModelHighEco);
        EXPECT_FALSE(st.ok);
        // Returned for the caller to show once, as a warning.
        EXPECT_EQ(st.message, QString::fromUtf8(c.text));
        EXPECT_EQ(st.kind, MsgKind::Warning);
        EXPECT_EQ(messages.count(), 0);
        const RatingState& rs = ratingState();
        EXPECT_GT(rs.SatEcoTemp, rs.WorkTC - 1);
        EXPECT_EQ(rs.Subcooling, 1.0);
        EXPECT_EQ(rs.EcoLiquidOutTemp, 37.0);
        EXPECT_GT(rs.MainMassFlow, 0);            // computed up to the window
        EXPECT_EQ(form.EditSuctionSH2_KJM, "5");  // the outlet step did not run
        EXPECT_TRUE(cellsEmpty());
    }
}

TEST(KJLiquidMessages, TooColdTextsInBothLanguages)
{
    resetAppState();
    appState().LangSuffix = "_eng";
    EXPECT_EQ(kjLiquidTooLowMessage(21.5), "Liquid temp. is too low!\r\nMinimum liquid temp. limit:21.5");
    appState().LangSuffix = "_GB";
    EXPECT_EQ(kjLiquidTooLowMessage(21.5), "Liquid temp. is too low!\r\nMinimum liquid temp. limit:21.5");
    appState().LangSuffix = "_TR";
    EXPECT_EQ(kjLiquidTooLowMessage(21.5), QString::fromUtf8("液管溫度過低!\r\n液管溫度下限:21.5"));
    appState().LangSuffix = "_RUS";
    EXPECT_EQ(kjLiquidTooHighMessage(37), QString::fromUtf8("液管溫度過高!\r\n液管溫度上限:37"));
}

// The liquid leaving the flash tank is worked out as TC - (TC - Tsat), which
// in floating point can come out a rounding step below Tsat. That is not a
// liquid colder than the tank.
TEST_F(KJCalc, RoundingNoiseIsNotATooColdLiquid)
{
    // Rounding shows when the saturation temperature lies below half the
    // condensing temperature: low evaporating temperatures.
    std::optional<QString> noisyTE, noisyTC;
    for (int te = -25; te <= -10 && !noisyTC; te += 5)
        for (int i = 0; i <= 2000 && !noisyTC; ++i) {
            const QString text = FormatFloat("0.00", 25 + i / 100.0);
            const double tc = *StrToFloat(text);
            CalcSaturationByT(te);
            const double pe = propertyResults().SatByT.ABSPRESS2;
            CalcSaturationByT(tc);
            const double pc = propertyResults().SatByT.ABSPRESS2;
            CalcSaturationByP(std::sqrt(pe * pc));
            const double sat = propertyResults().SatByP.STC2;
            if (tc - (tc - sat) < sat) {
                noisyTE = IntToStr(te);
                noisyTC = text;
            }
        }
    ASSERT_TRUE(noisyTC.has_value());
    form.EditTE = *noisyTE;
    form.EditTC = *noisyTC;
    const RunStatus st = run(31);
    EXPECT_TRUE(st.ok) << st.message.toStdString();
    EXPECT_EQ(messages.count(), 0) << messages.last().toStdString();
    EXPECT_FALSE(ratingState().TableCellResults[10].isEmpty());
}

TEST_F(KJCalc, VolumetricEfficiencyWithoutSweptVolumeIsZeroNotStale)
{
    ratingState().VolumetricEfficiency = 87.5;  // of an earlier rating
    form.EditRPM = "50";
    ASSERT_TRUE(run(31, kModelNoVolume));
    EXPECT_EQ(ratingState().VolumetricEfficiency, 0.0);

    ASSERT_TRUE(run(31));
    const RatingState& rs = ratingState();
    EXPECT_NEAR(rs.VolumetricEfficiency, rs.MainMassFlow * rs.SuctionSpecVolume / (kSwept * 50 / 100.0) * 100, 1e-9);
}

// The family works out no discharge temperature and injects no liquid into
// the chamber; a rating of another series before it must not lend it those
// figures, in the state or in the results.
TEST_F(KJCalc, FiguresTheFamilyDoesNotComputeAreNotLeftFromAnotherRating)
{
    for (int unit : {0, 1}) {
        SCOPED_TRACE(unit);
        appState().UnitSystem = unit;
        if (unit == 1) {
            form.EditTE = "42.8";
            form.EditTC = "100.4";
            form.EditSuctionSH = "0.18";
            form.EditUsefulSH = "0.18";
            form.EditUsefulSH2 = "1.8";
        }
        RatingState& rs = ratingState();
        rs.CalcDischTemp = 95.4;  // left by a screw rating
        rs.InjectionExtraPower = 4.5;
        rs.OilInjectionFlow = 12.3;
        rs.OilInjectionFlowUsed = 12.3;
        ASSERT_TRUE(run(31));
        EXPECT_EQ(rs.CalcDischTemp, 0.0);
        EXPECT_EQ(rs.InjectionExtraPower, 0.0);
        EXPECT_EQ(rs.OilInjectionFlow, 0.0);
        EXPECT_EQ(rs.OilInjectionFlowUsed, 0.0);

        ASSERT_TRUE(FormatPerformanceResults().ok);
        EXPECT_EQ(rs.ResultTexts[19], unit == 0 ? "60~65" : "140~149");
        EXPECT_EQ(rs.ResultTexts[2], "0.00");
        EXPECT_EQ(rs.ResultTexts[7], "0.00");
        for (int i = 1; i <= 26; ++i)
            EXPECT_FALSE(rs.ResultTexts[i].contains("95.4") || rs.ResultTexts[i].contains("203.7")) << i;
    }

    // Cleared also when the liquid window refuses the point.
    ratingState().CalcDischTemp = 95.4;
    appState().UnitSystem = 0;
    form.EditTE = "6";
    form.EditTC = "38";
    form.EditSuctionSH = "0.1";
    form.EditUsefulSH = "0.1";
    form.EditUsefulSH2 = "1";
    EXPECT_FALSE(run(31, kModelHighEco).ok);
    EXPECT_EQ(ratingState().CalcDischTemp, 0.0);
}

// ---- Table cell -----------------------------------------------------------------

TEST_F(KJCalc, TableCellInSIAndImperial)
{
    ASSERT_TRUE(run(31));
    const RatingState& rs = ratingState();
    const auto& c = rs.TableCellResults;
    EXPECT_EQ(c[1], FormatFloat("0.0", rs.CoolingCapacity / 1000));
    EXPECT_EQ(c[2], FormatFloat("0.0", rs.PowerInput));
    EXPECT_EQ(c[3], FormatFloat("0.0", appState().PointCurrent));
    EXPECT_EQ(c[4], FormatFloat("0.000", rs.CoolingCapacity / 1000 / rs.PowerInput));
    EXPECT_EQ(c[5], FormatFloat("0.0", rs.MainMassFlow));
    EXPECT_EQ(c[6], FormatFloat("0.0", rs.TotalMassFlow));
    EXPECT_EQ(c[7], FormatFloat("0.0", rs.EcoLiquidOutTemp));
    EXPECT_EQ(c[8], FormatFloat("0.00", rs.EcoCapacity / 1000));
    EXPECT_EQ(c[9], FormatFloat("0.00", rs.EcoPressure * 0.980662582387271));
    EXPECT_EQ(c[10], "15.4~19.2");
    const QString siCapacity = c[1];

    form.chkIsEconomiser = false;
    ASSERT_TRUE(run(31));
    EXPECT_TRUE(c[8].isEmpty());
    EXPECT_TRUE(c[9].isEmpty());
    EXPECT_EQ(c[10], "15.4~19.2");

    // The same point in Imperial units.
    appState().UnitSystem = 1;
    form.chkIsEconomiser = true;
    form.EditTE = "42.8";
    form.EditTC = "100.4";
    form.EditSuctionSH = "0.18";
    form.EditUsefulSH = "0.18";
    form.EditUsefulSH2 = "1.8";
    ASSERT_TRUE(run(31));
    const double k = 3.41180705543557;
    EXPECT_NEAR(*StrToFloat(siCapacity), rs.CoolingCapacity / 1000, 0.05);
    EXPECT_EQ(c[1], FormatFloat("0.0", rs.CoolingCapacity / 1000 * k));
    EXPECT_EQ(c[2], FormatFloat("0.0", rs.PowerInput));
    EXPECT_EQ(c[4], FormatFloat("0.000", rs.CoolingCapacity / 1000 / rs.PowerInput * k));
    EXPECT_EQ(c[5], FormatFloat("0.0", rs.MainMassFlow * 2.20462));
    EXPECT_EQ(c[6], FormatFloat("0.0", rs.TotalMassFlow * 2.20462));
    EXPECT_EQ(c[7], FormatFloat("0.0", rs.EcoLiquidOutTemp * 1.8 + 32));
    EXPECT_EQ(c[8], FormatFloat("0.00", rs.EcoCapacity / 1000 * k));
    EXPECT_EQ(c[9], FormatFloat("0.0", rs.EcoPressure * 14.223309427717));
    EXPECT_EQ(c[10], "52.5~65.5");
}
