// The economizer operating point and the shared discharge-temperature search,
// on the real R22 property tables and a small model table.
#include "engine/base/appstate.h"
#include "engine/base/messages.h"
#include "engine/base/numbers.h"
#include "engine/base/ratingstate.h"
#include "engine/calculation/calccommon.h"
#include "engine/calculation/dischargesearch.h"
#include "engine/calculation/ecopoint.h"
#include "engine/data/datamodule.h"
#include "engine/properties/refprops.h"
#include "fixtures/fixturedb.h"
#include "fixtures/refpropfixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

constexpr int kR22 = 2;

double hPT(double P, double T)
{
    CalcStatePT(P, T);
    return propertyResults().StatePT.H;
}

// ---- Discharge search ----------------------------------------------------

class DischargeSearch : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetAppState();
        resetRatingState();
        resetPropertyResults();
        ASSERT_TRUE(openRefpropTables(kR22));
        CalcSaturationByT(40.0);
        Pd = propertyResults().SatByT.ABSPRESS2;
    }
    double Pd = 0;
};

TEST_F(DischargeSearch, ResultLiesOnTheStepGridAndBracketsTheTarget)
{
    const double start = 45.0;  // WorkTC 40 + 5
    // Targets: enthalpies at temperatures above the start (several 5 K
    // steps), exactly at a grid point, just above the start, and below the
    // start (the 1 K steps go down past it).
    struct Case {
        const char* name;
        double tempOfTarget;
        double extra;
    };
    const Case cases[] = {
        {"far above", 87.33, 0},   {"grid point", 62.0, 0},           {"tenth above start", 45.04, 0},
        {"below start", 41.27, 0}, {"just above a step", 55.0, 1e-9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double target = hPT(Pd, c.tempOfTarget) + c.extra;
        DischargeSearchResult r;
        const RunStatus st = SearchDischargeTemperature(Pd, start, target, r);
        ASSERT_TRUE(st.ok) << st.message.toStdString();
        EXPECT_GE(r.up5, 0);
        EXPECT_GE(r.down1, 1);
        EXPECT_GE(r.up01, 1);
        EXPECT_DOUBLE_EQ(r.temperature, start + 5.0 * r.up5 - r.down1 + 0.1 * r.up01);
        EXPECT_GT(hPT(Pd, r.temperature), target);
        EXPECT_LE(hPT(Pd, r.temperature - 0.1), target);
        EXPECT_DOUBLE_EQ(r.enthalpy, hPT(Pd, r.temperature));
        // Within a tenth above the temperature whose enthalpy the target is.
        EXPECT_GT(r.temperature, c.tempOfTarget - 1e-9);
        EXPECT_LE(r.temperature, c.tempOfTarget + 0.1 + 1e-9);
    }
}

TEST_F(DischargeSearch, CalculationFormStartsAtWorkTCPlusFiveAndWritesTheState)
{
    RatingState& rs = ratingState();
    rs.WorkTC = 40;
    rs.CondPressure = Pd;
    const double target = hPT(Pd, 71.26);
    ASSERT_TRUE(CalcDischargeTemperature(target).ok);
    EXPECT_NEAR(rs.CalcDischTemp, 71.3, 1e-9);
    EXPECT_DOUBLE_EQ(rs.DischEnthalpy, hPT(Pd, rs.CalcDischTemp));
}

TEST_F(DischargeSearch, StopsWithAMessageInsteadOfLooping)
{
    RatingState& rs = ratingState();
    rs.WorkTC = 40;
    rs.CondPressure = Pd;
    rs.CalcDischTemp = 12.5;
    struct Case {
        const char* name;
        double P, target;
    };
    const Case cases[] = {
        {"target not finite", Pd, std::nan("")},
        {"target beyond any discharge state", Pd, 1e9},
        {"pressure outside the tables", 500.0, 150.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rs.CondPressure = c.P;
        const RunStatus st = CalcDischargeTemperature(c.target);
        EXPECT_FALSE(st.ok);
        EXPECT_FALSE(st.message.isEmpty());
        EXPECT_EQ(rs.CalcDischTemp, 12.5);  // left as it was
    }
    resetPropertyResults();  // no tables at all
    rs.CondPressure = Pd;
    EXPECT_FALSE(CalcDischargeTemperature(150.0).ok);
}

// ---- Helpers of the economizer point ------------------------------------

TEST(EcoPointRules, EconomizerPressure)
{
    // Series 2: the geometric mean, whatever the model's ratio.
    EXPECT_DOUBLE_EQ(*EconomizerPressure(2, 4.0, 16.0, 3.7, 1.18, 0.5), 8.0);
    EXPECT_DOUBLE_EQ(*EconomizerPressure(2, 4.0, 16.0, 0.0, 1.18, 0.5), 8.0);
    // Other series: Ps x ratio ^ k + (Pd - Ps) x constant.
    EXPECT_NEAR(*EconomizerPressure(11, 4.0, 16.0, 1.2, 1.18, 0.1), 4.0 * std::pow(1.2, 1.18) + 1.2, 1e-12);
    EXPECT_NEAR(*EconomizerPressure(22, 3.0, 12.0, 2.0, 1.0, 0.0), 6.0, 1e-12);
    EXPECT_FALSE(EconomizerPressure(11, 4.0, 16.0, 0.0, 1.18, 0.1).has_value());
    EXPECT_FALSE(EconomizerPressure(11, 4.0, 16.0, -1.0, 1.18, 0.1).has_value());
}

TEST(EcoPointRules, StageEfficiencyClamp)
{
    const struct {
        double in, out;
    } cases[] = {{0.25, 0.325}, {1.2, 1.0}, {1.0, 1.0}, {0.7, 0.7}, {0.5, 0.5}, {0.49, std::sqrt(0.49) - 0.15 - 0.049}};
    for (const auto& c : cases)
        EXPECT_NEAR(ClampStageEfficiency(c.in), c.out, 1e-12) << c.in;
}

// ---- The economizer point ------------------------------------------------

class EcoPoint : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetAppState();
        resetRatingState();
        resetPropertyResults();
        appState().LangName = "English";
        appState().SerialNo = 11;
        appState().Serial_Type = 1;
        db.add("Serial", {"SerialName", "SerialNo", "MainSerialName"}, {{"S-A", 11, "S"}});
        db.add("Ref_Kind", {"SerialNo", "Ref_Kind", "Ref_No", "K_Value", "SH", "SC"}, {{11, "R22", 22, 1.18, 5, 5}});
        db.add("Model", {"RefNo", "ModelName", "ModelSerial", "ModelNo", "P_Times", "Q_Times", "Pm_A", "Pm_B", "Pm_C"},
               {{22, "M7", 1, 7, 1, 1, 0, 0, 0}, {22, "M8", 2, 8, 1, 1, 0.5, 1.0, 14.0}});
        // Economizer gas volume flow of model 7 for series 2: 14 m³/h.
        db.add("DataNEW", {"Ref_No", "ModelNo", "Performance", "RPMIGV", "partload", "ECO", "C0"},
               {{22, 7, "V", 50, 100, 0, 14000.0}});
        ASSERT_TRUE(db.open()) << db.error().toStdString();
        ASSERT_TRUE(openRefpropTables(kR22));
        useModel(7);
        prepare(-5.0, 40.0);
    }

    void useModel(int modelNo)
    {
        TSafeTable& m = DMAllData().tbModel;
        m.SetFiltered(false);
        m.SetFilter(QStringLiteral("ModelNo=") + QString::number(modelNo));
        m.SetFiltered(true);
        m.First();
        ratingState().CurModelNo = QString::number(modelNo);
    }

    // The suction-side state a calculation prepares before the economizer
    // point: R22, 5 K superheat (rating 5 K / 5 K), 100 kW and 30 kW.
    void prepare(double te, double tc)
    {
        RatingState& rs = ratingState();
        rs.CurRefNo = "22";
        rs.WorkTE = te;
        rs.WorkTC = tc;
        CalcSaturationByT(te);
        rs.EvapPressure = propertyResults().SatByT.ABSPRESS2;
        CalcSaturationByT(tc);
        rs.CondPressure = propertyResults().SatByT.ABSPRESS2;
        CalcSaturationByP(rs.CondPressure);
        rs.CondBubbleTemp = propertyResults().SatByP.STC;
        rs.RefRatingSH = 5;
        rs.RefRatingSC = 5;
        rs.RefK_Value = 1.18;
        rs.ModelV_Ratio = 1.2;
        rs.ActiveP_Const = 0.1;
        CalcStatePT(rs.EvapPressure, te + 5);
        const TStateResult s = propertyResults().StatePT;
        rs.SuctionEnthalpy = rs.RatingSuctionEnthalpy = rs.UsefulSuctionEnthalpy = s.H;
        rs.SuctionEntropy = s.S;
        rs.SuctionSpecVolume = rs.RatingSpecVolume = s.V;
        rs.RatingLiquidEnthalpy = hPT(rs.CondPressure, rs.CondBubbleTemp - 5);
        rs.PolyCapacity = 100.0;  // kW
        rs.PowerInput = 30.0;     // kW
        rs.AutoLiquidFlag = false;
        rs.SubcoolingMode = true;
        rs.LiquidEntry = 5;
    }

    FixtureDb db;
};

TEST_F(EcoPoint, EnteredLiquidGivesAConsistentTwoStagePoint)
{
    const RatingState& rs = ratingState();
    const RunStatus st = CalcEcoOperatingPoint();
    ASSERT_TRUE(st.ok) << st.message.toStdString();

    EXPECT_EQ(rs.CurModelNoInt, 7);
    EXPECT_NEAR(rs.EcoPressure, rs.EvapPressure * std::pow(1.2, 1.18) + (rs.CondPressure - rs.EvapPressure) * 0.1,
                1e-12);
    CalcSaturationByP(rs.EcoPressure);
    EXPECT_DOUBLE_EQ(rs.SatEcoTemp, propertyResults().SatByP.STC2);
    EXPECT_GT(rs.SatEcoTemp, rs.WorkTE);
    EXPECT_LT(rs.SatEcoTemp, rs.WorkTC);
    EXPECT_NEAR(rs.EcoLiquidOutTemp, rs.CondBubbleTemp - 5.0, 1e-12);
    // Capacities in W of the order of the polynomial's 100 kW; mass flows
    // in kg/h of the order of 100 kW x 860 / 40 kcal/kg.
    EXPECT_GT(rs.CoolingCapacity, 80e3);
    EXPECT_LT(rs.CoolingCapacity, 130e3);
    EXPECT_GT(rs.MainMassFlow, 1000);
    EXPECT_LT(rs.MainMassFlow, 5000);
    EXPECT_GT(rs.EcoMassFlow, 0);
    EXPECT_DOUBLE_EQ(rs.TotalMassFlow, rs.MainMassFlow + rs.EcoMassFlow);
    EXPECT_NEAR(rs.EcoCapacity, (rs.EcoLiquidEnthalpy - rs.LiquidEnthalpy) * rs.MainMassFlow / 0.86, 1e-6);
    EXPECT_NEAR(rs.PolyCapacity / 1000.0, 100.0, 5.0);  // rescaled to W
    EXPECT_GT(rs.StageEfficiency, 0);
    EXPECT_LE(rs.StageEfficiency, 1.0);
    EXPECT_GT(rs.PowerInput, 10);
    EXPECT_LT(rs.PowerInput, 60);
    // The discharge temperature is that of the search from WorkTC + 5.
    const double target =
        rs.MixEnthalpy + std::fabs(rs.IsenDischEnthalpy - rs.MixEnthalpy) / (rs.StageEfficiency * appState().Stage_2);
    EXPECT_GT(hPT(rs.CondPressure, rs.CalcDischTemp), target);
    EXPECT_LE(hPT(rs.CondPressure, rs.CalcDischTemp - 0.1), target);
    EXPECT_GT(rs.CalcDischTemp, rs.WorkTC);
}

TEST_F(EcoPoint, LiquidLessSubcooledThanTheRatingDataSitsJustAboveTheEconomizer)
{
    RatingState& rs = ratingState();
    rs.RefRatingSC = 8;  // the entered 5 K lie below the rating data's
    ASSERT_TRUE(CalcEcoOperatingPoint().ok);
    const double t = rs.SatEcoTemp + 0.1;
    EXPECT_NEAR(rs.Subcooling, rs.CondBubbleTemp - t, 1e-12);
    EXPECT_NEAR(rs.EcoLiquidOutTemp, t, 1e-12);
    EXPECT_DOUBLE_EQ(rs.LiquidEnthalpy, hPT(rs.CondPressure, t));
    EXPECT_DOUBLE_EQ(rs.RatingLiquidEnthalpy, hPT(rs.CondPressure, 40.0 - 8));
}

TEST_F(EcoPoint, EnteredLiquidWithTheModelsEconomizerFlow)
{
    useModel(8);  // Pm_A 0.5, Pm_B 1, Pm_C 14
    const RatingState& rs = ratingState();
    ASSERT_TRUE(CalcEcoOperatingPoint().ok);
    const double dp = rs.EcoPressure - rs.EvapPressure;
    CalcStatePT(rs.EcoPressure, rs.SatEcoTemp + appState().ECO_SH);
    const TStateResult gas = propertyResults().StatePT;
    EXPECT_NEAR(rs.EcoMassFlow, (0.5 * dp * dp + dp + 14) / gas.V, 1e-9);
    EXPECT_NEAR(
        rs.EcoCapacity,
        (gas.H - rs.LiquidEnthalpy) * rs.EcoMassFlow * rs.MainMassFlow / (rs.MainMassFlow + rs.EcoMassFlow) / 0.86,
        1e-6);
    EXPECT_NEAR(rs.CoolingCapacity, (rs.SuctionEnthalpy - rs.LiquidEnthalpy) * rs.MainMassFlow / 0.86, 1e-6);
}

TEST_F(EcoPoint, SeriesTwoTakesTheGeometricMeanAndTheStoredGasFlow)
{
    appState().SerialNo = 2;
    appState().Serial_Type = 0;
    ratingState().ModelV_Ratio = 3.5;  // not used for series 2
    const RatingState& rs = ratingState();
    ASSERT_TRUE(CalcEcoOperatingPoint().ok);
    EXPECT_NEAR(rs.EcoPressure, std::sqrt(rs.EvapPressure * rs.CondPressure), 1e-12);
    CalcStatePT(rs.EcoPressure, rs.SatEcoTemp + appState().ECO_SH);
    EXPECT_NEAR(rs.EcoMassFlow, 14.0 / propertyResults().StatePT.V, 1e-6);
}

TEST_F(EcoPoint, AutoLiquidWithModelFlowLeavesTheSettingAlone)
{
    useModel(8);  // Pm_C: the economizer flow from the model
    RatingState& rs = ratingState();
    rs.AutoLiquidFlag = true;
    rs.LiquidEntry = 5;
    appState().ECO_Load_Sucool = 2.0;

    ASSERT_TRUE(CalcEcoOperatingPoint().ok);
    EXPECT_EQ(appState().ECO_Load_Sucool, 2.0);  // the setting is untouched
    EXPECT_DOUBLE_EQ(rs.EcoLiquidEnthalpy, hPT(rs.CondPressure, rs.CondBubbleTemp - 5.0));
    // The liquid outlet: the first tenth whose enthalpy exceeds the target.
    const double target = rs.EcoLiquidEnthalpy - rs.EcoCapacity / rs.MainMassFlow * 0.86;
    EXPECT_GT(hPT(rs.CondPressure, rs.EcoLiquidOutTemp), target);
    EXPECT_LE(hPT(rs.CondPressure, rs.EcoLiquidOutTemp - 0.1), target);
    const double first = rs.CalcDischTemp, firstCapacity = rs.CoolingCapacity;

    // A later run without model flow still uses the setting's 2 K ...
    useModel(7);
    prepare(-5.0, 40.0);
    rs.AutoLiquidFlag = true;
    ASSERT_TRUE(CalcEcoOperatingPoint().ok);
    EXPECT_DOUBLE_EQ(rs.EcoLiquidEnthalpy, hPT(rs.CondPressure, rs.CondBubbleTemp - 2.0));
    // ... and the first rating, repeated, comes out the same.
    useModel(8);
    prepare(-5.0, 40.0);
    rs.AutoLiquidFlag = true;
    ASSERT_TRUE(CalcEcoOperatingPoint().ok);
    EXPECT_DOUBLE_EQ(rs.CalcDischTemp, first);
    EXPECT_DOUBLE_EQ(rs.CoolingCapacity, firstCapacity);
}

// "Auto" liquid without a model flow: the subcooler takes the liquid down to
// the economizer's saturation + ECO_SH, and the capacity is that of the
// liquid leaving it, above the plain cycle's.
TEST_F(EcoPoint, AutoLiquidLeavesTheSubcoolerAtTheAutoTemperature)
{
    RatingState& rs = ratingState();
    rs.AutoLiquidFlag = true;
    appState().ECO_Load_Sucool = 2.0;
    ASSERT_TRUE(CalcEcoOperatingPoint().ok);

    const double t = rs.SatEcoTemp + appState().ECO_SH;
    ASSERT_LT(t, rs.WorkTC - 0.1);
    EXPECT_NEAR(rs.EcoLiquidOutTemp, t, 1e-12);
    EXPECT_DOUBLE_EQ(rs.LiquidEnthalpy, hPT(rs.CondPressure, t));
    EXPECT_LT(rs.EcoLiquidOutTemp, rs.CondBubbleTemp - appState().ECO_Load_Sucool);
    // The subcooler duty takes the main flow from its inlet to that outlet.
    EXPECT_NEAR(rs.EcoCapacity, (rs.EcoLiquidEnthalpy - rs.LiquidEnthalpy) * rs.MainMassFlow / 0.86, 1e-6);
    EXPECT_NEAR(rs.CoolingCapacity, (rs.SuctionEnthalpy - rs.LiquidEnthalpy) * rs.MainMassFlow / 0.86, 1e-6);
    // More than the plain cycle with the rating data's liquid.
    const double plain = (rs.SuctionEnthalpy - rs.RatingLiquidEnthalpy) * rs.MainMassFlow / 0.86;
    EXPECT_GT(rs.CoolingCapacity, plain * 1.05);
}

TEST_F(EcoPoint, LiquidColderThanTheEconomizerIsRefusedWithItsMessage)
{
    RatingState& rs = ratingState();
    ASSERT_TRUE(CalcEcoOperatingPoint().ok);
    const double satEco = rs.SatEcoTemp;

    struct Case {
        const char* name;
        QString langName;
        int unitSystem;
        int silent;
        QString expected;
    };
    const double a = satEco - 0.05;
    auto f1 = [](double v) { return FormatFloat(QStringLiteral("0.0"), v); };
    const Case cases[] = {
        {"English SI", "English", 0, 0,
         "Out of application limits!\r\nLiquid temperature(" + f1(a) + " Degree C) can not less than sat ECO Temp(" +
             f1(satEco) + " Degree C)."},
        {"English Imperial", "English", 1, 0,
         "Out of application limits!\r\nLiquid temperature(" + f1(a * 1.8 + 32) +
             " Degree F) can not less than sat ECO Temp.(" + f1(satEco * 1.8 + 32) + " Degree F)."},
        {"Chinese", "TRChinese", 0, 0,
         QString::fromUtf8("超出應用範圍 (參見各冷媒應用範圍)!\r\n系統供液溫度(") +
             FloatToStr(40.0 - (rs.CondBubbleTemp - a)) + QString::fromUtf8(")不能低於節能器飽和溫度(") + f1(satEco) +
             ")."},
        {"silent", "English", 0, 1,
         "Out of application limits!\r\nLiquid temperature(" + f1(a) + " Degree C) can not less than sat ECO Temp(" +
             f1(satEco) + " Degree C)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prepare(-5.0, 40.0);
        rs.SubcoolingMode = false;
        rs.LiquidEntry = a;  // a liquid temperature 0.05 K below the saturation
        rs.SilentMode = c.silent;
        rs.OnRangeBorder = 0;
        rs.MainMassFlow = -1;  // nothing after the subcooling is computed
        appState().LangName = c.langName;
        appState().UnitSystem = c.unitSystem;
        MessageCapture capture;
        const RunStatus st = CalcEcoOperatingPoint();
        EXPECT_FALSE(st.ok);
        // The refusal is returned (silent or not) for the caller to show once.
        EXPECT_EQ(st.message, c.expected);
        EXPECT_EQ(st.kind, MsgKind::Warning);
        EXPECT_EQ(capture.count(), 0);
        EXPECT_EQ(rs.MainMassFlow, -1);
        EXPECT_EQ(rs.OnRangeBorder, c.silent ? 0 : 1);
    }
    // At the saturation temperature itself the liquid is accepted.
    prepare(-5.0, 40.0);
    rs.SubcoolingMode = false;
    rs.LiquidEntry = satEco + 0.05;
    EXPECT_TRUE(CalcEcoOperatingPoint().ok);
}

TEST_F(EcoPoint, ZeroPowerFlowOrMissingStateStopsWithAMessage)
{
    RatingState& rs = ratingState();
    struct Case {
        const char* name;
        std::function<void()> spoil;
    };
    const Case cases[] = {
        {"zero power", [&] { rs.PowerInput = 0; }},
        {"zero capacity, so zero mass flow", [&] { rs.PolyCapacity = 0; }},
        {"rating enthalpies equal", [&] { rs.RatingLiquidEnthalpy = rs.RatingSuctionEnthalpy; }},
        {"zero suction volume", [&] { rs.SuctionSpecVolume = 0; }},
        {"no volume ratio", [&] { rs.ModelV_Ratio = 0; }},
        {"pressure beyond the tables",
         [&] {
             rs.CondPressure = 400;
             rs.CondBubbleTemp = 200;
         }},
        {"no tables open", [&] { resetPropertyResults(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(openRefpropTables(kR22));
        prepare(-5.0, 40.0);
        c.spoil();
        MessageCapture capture;
        const RunStatus st = CalcEcoOperatingPoint();
        EXPECT_FALSE(st.ok);
        EXPECT_FALSE(st.message.isEmpty());
        EXPECT_EQ(capture.count(), 0);  // the caller shows it
        for (double v : {rs.MainMassFlow, rs.EcoMassFlow, rs.PowerInput, rs.CoolingCapacity, rs.CalcDischTemp})
            EXPECT_TRUE(std::isfinite(v));
    }
}

}  // namespace
