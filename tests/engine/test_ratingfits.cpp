#include "engine/base/appstate.h"
#include "engine/base/messages.h"
#include "engine/base/numbers.h"
#include "engine/base/ratingstate.h"
#include "engine/data/datamodule.h"
#include "engine/fitting/polyfit.h"
#include "engine/fitting/ratingfits.h"
#include "engine/point/ratinginputs.h"
#include "engine/properties/refprops.h"
#include "fixtures/fakeratingform.h"
#include "fixtures/fixturedb.h"
#include "fixtures/refpropfixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

// Two known cubics in TE and TC (kW): the rating points are their values.
double basePower(double te, double tc)
{
    return 30 + 0.2 * te + 0.5 * tc + 0.001 * te * te + 0.002 * te * tc + 0.003 * tc * tc + 1e-5 * te * te * te +
           2e-5 * te * te * tc + 3e-5 * te * tc * tc + 4e-5 * tc * tc * tc;
}
double baseCapacity(double te, double tc)
{
    return 300 + 6 * te - 1.5 * tc + 0.05 * te * te - 0.01 * te * tc - 0.004 * tc * tc + 3e-4 * te * te * te -
           1e-4 * te * te * tc + 2e-5 * te * tc * tc - 1e-5 * tc * tc * tc;
}

const double kTE[] = {-20, -10, 0, 10};
const double kTC[] = {25, 35, 45, 55};
constexpr double kPTimes = 1.1;
constexpr double kQTimes = 0.9;

using PointFn = std::function<double(double te, double tc)>;

// Rating points of one group, refrigerant, speed and flag over the 4 x 4 grid.
void addPoints(QList<QVariantList>& rows, int group, const QString& refri, double rpm, const QString& flag,
               const PointFn& capacity, const PointFn& power)
{
    for (double te : kTE)
        for (double tc : kTC)
            rows.append({group, refri, te, tc, rpm, capacity(te, tc), power(te, tc), flag});
}

class RatingFits : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetAppState();
        resetRatingState();
        resetPropertyResults();
        const QString tables = refpropTablesDir({2, 4});
        ASSERT_FALSE(tables.isEmpty());
        propertyResults().TableDir = tables;

        db.add("Serial", {"SerialName", "SerialNo", "MainSerialName"}, {{"RC-A", 11, "RC"}});
        // The R407C row comes first, so the table stands on it until a fit
        // locates the refrigerant of the form.
        db.add("Ref_Kind", {"SerialNo", "Ref_Kind", "Ref_No", "K_Value", "SH", "SC"},
               {{11, "R407C", 145, 1.13, 5, 8}, {11, "R22", 22, 1.18, 5, 5}});
        db.add("Model", {"RefNo", "ModelName", "ModelSerial", "ModelNo", "P_Times", "Q_Times"},
               {{22, "M22", 1, 1, kPTimes, kQTimes}, {145, "M407", 1, 2, 1.0, 1.0}});
        db.add("Ref_Range", {"Ref_No", "Sequence", "TE", "TC"},
               {{22, 1, -40, 20}, {22, 2, -10, 55}, {22, 3, 12.5, 61}, {22, 4, 10, 18}, {145, 1, -50, 10}});
        db.add("Ref_Range_7", {"Ref_No", "Sequence", "TE", "TC"}, {{22, 1, -30, 30}, {22, 2, 0, 70}});
    }

    // Builds the database from `data` rows and prepares the form for R22.
    void open(const QList<QVariantList>& data)
    {
        db.add("Data", {"Serial_Type", "REFRI", "TE", "TC", "RPM", "CAPACITY", "POWER", "Flag"}, data);
        ASSERT_TRUE(db.open()) << db.error().toStdString();
        form.ComboRefrigerant = "R22";
        form.EditTE = "0";
        form.EditTC = "40";
        form.EditSuctionSH = "5";   // the rating superheat of R22
        form.EditLiquidTemp = "5";  // the rating subcooling
        form.ComboPower = "380V-3-50Hz";
        ASSERT_TRUE(openRefpropTables(2));
        ASSERT_TRUE(ReadPerformanceInputs().ok);
    }

    // The rating points of each of the three fits: group 1 at one speed,
    // group 4 at three frequencies, group 3 at three openings.
    void openEveryFitsPoints()
    {
        QList<QVariantList> rows;
        addPoints(rows, 1, "R22", 50, "0", baseCapacity, basePower);
        for (double rpm : {30.0, 50.0, 60.0})
            addPoints(rows, 4, "R22", rpm, "0", baseCapacity, basePower);
        for (double rpm : {30.0, 40.0, 50.0})
            addPoints(rows, 3, "R22", rpm, "0", baseCapacity, basePower);
        open(rows);
    }

    static double fitted(const RatingCoeffs& c, double te, double tc) { return Calc_Result(c, te, tc); }

    // The fitted sets reproduce power(te, tc) and capacity(te, tc) (W) on and
    // between the grid points.
    static void expectFits(const PointFn& power, const PointFn& capacity)
    {
        const RatingState& s = ratingState();
        for (double te : {-20.0, -15.0, -3.5, 0.0, 10.0})
            for (double tc : {25.0, 32.0, 41.5, 55.0}) {
                SCOPED_TRACE(testing::Message() << "TE " << te << " TC " << tc);
                EXPECT_NEAR(fitted(s.PowerCoeffs, te, tc), power(te, tc), 1e-6 * std::fabs(power(te, tc)));
                EXPECT_NEAR(fitted(s.CapacityCoeffs, te, tc), capacity(te, tc), 1e-6 * std::fabs(capacity(te, tc)));
            }
    }

    FixtureDb db;
    FakeRatingForm form;
};

// ---- Fixed speed -------------------------------------------------------------

TEST_F(RatingFits, FixedSpeedReproducesTheCubics)
{
    appState().Serial_Type = 1;
    QList<QVariantList> rows;
    addPoints(rows, 1, "R22", 50, "0", baseCapacity, basePower);
    // Points the filter must leave out: another flag, refrigerant and group.
    addPoints(
        rows, 1, "R22", 50, "G", [](double, double) { return 1.0; }, [](double, double) { return 1.0; });
    addPoints(
        rows, 1, "R407C", 50, "0", [](double, double) { return 2.0; }, [](double, double) { return 2.0; });
    addPoints(
        rows, 2, "R22", 50, "0", [](double, double) { return 3.0; }, [](double, double) { return 3.0; });
    open(rows);
    ratingState().CurRefNo = "22";

    const RunStatus st = FitPolynomialsFixedSpeed();
    ASSERT_TRUE(st.ok) << st.message.toStdString();
    expectFits([](double te, double tc) { return basePower(te, tc) * 1000 * kPTimes; },
               [](double te, double tc) { return baseCapacity(te, tc) * 1000 * kQTimes; });

    const RatingState& s = ratingState();
    EXPECT_EQ(s.PowerCoeffs[0], 0.0);
    EXPECT_EQ(s.RefK_Value, 1.18);
    EXPECT_EQ(s.RefRatingSH, 5.0);
    EXPECT_EQ(s.RefRatingSC, 5.0);
    EXPECT_EQ(propertyResults().RefTableNo, 2);
    EXPECT_EQ(propertyResults().OpenTableNo, 2);
    // Envelope of R22 in Ref_Range.
    EXPECT_EQ(s.RangeTEMin, -40.0);
    EXPECT_EQ(s.RangeTEMax, 12.5);
    EXPECT_EQ(s.RangeTCMin, 18.0);
    EXPECT_EQ(s.RangeTCMax, 61.0);
    // The filter stays on the fitted points.
    TSafeTable& data = DMAllData().tbData;
    EXPECT_TRUE(data.Filtered());
    EXPECT_EQ(data.RecordCount(), 16);
    EXPECT_TRUE(form.hookCalls().isEmpty());
}

TEST_F(RatingFits, FixedSpeedFlagAndSupplyFrequency)
{
    appState().Serial_Type = 1;
    appState().Hz60Const = 1.2;
    QList<QVariantList> rows;
    addPoints(rows, 1, "R22", 50, "0", baseCapacity, basePower);
    addPoints(
        rows, 1, "R22", 50, "G", [](double te, double tc) { return 2 * baseCapacity(te, tc); },
        [](double te, double tc) { return 3 * basePower(te, tc); });
    open(rows);

    struct Case {
        const char* refNo;
        const char* supply;
        double powerFactor, capacityFactor;
    } cases[] = {
        {"22", "380V-3-50Hz", 1.0, 1.0},  {"145", "380V-3-50Hz", 3.0, 2.0}, {"99", "380V-3-50Hz", 3.0, 2.0},
        {"146", "380V-3-50Hz", 3.0, 2.0}, {"220", "380V-3-50Hz", 3.0, 2.0}, {"221", "380V-3-50Hz", 1.0, 1.0},
        {"22", "380V-3-60Hz", 1.2, 1.2},  {"145", "460V-3-60Hz", 3.6, 2.4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.refNo << " " << c.supply);
        ratingState().CurRefNo = c.refNo;
        form.ComboPower = c.supply;
        ASSERT_TRUE(FitPolynomialsFixedSpeed().ok);
        expectFits([&](double te, double tc) { return basePower(te, tc) * 1000 * kPTimes * c.powerFactor; },
                   [&](double te, double tc) { return baseCapacity(te, tc) * 1000 * kQTimes * c.capacityFactor; });
    }
}

TEST_F(RatingFits, PrologueRereadsTheEntriesUnrounded)
{
    appState().Serial_Type = 1;
    QList<QVariantList> rows;
    addPoints(rows, 1, "R22", 50, "0", baseCapacity, basePower);
    open(rows);
    RatingState& s = ratingState();
    EXPECT_EQ(s.SuctionSuperheat, 5.0);

    form.EditSuctionSH = "2.0625";
    form.EditDischTemp = "85";
    form.ComboPower = "400V-3-60Hz";
    // "Auto" is the rating subcooling of the refrigerant row the table stands
    // on before the fit locates R22: R407C's 8.
    DMAllData().tbRef_Kind.Locate("Ref_Kind", QString("R407C"));
    form.EditLiquidTemp = "Auto";
    s.AutoLiquidTemp = 30;
    ASSERT_TRUE(FitPolynomialsFixedSpeed().ok);
    EXPECT_EQ(s.SuctionSuperheat, 2.0625);  // not rounded
    EXPECT_EQ(s.SuctionGasEntry, 2.0625);
    EXPECT_EQ(s.DischTempEntry, 85.0);
    EXPECT_EQ(s.SupplyHz, 60);
    EXPECT_EQ(s.SupplyVolt, 400);
    EXPECT_TRUE(s.AutoLiquidFlag);
    EXPECT_EQ(s.LiquidEntry, 8.0);
    EXPECT_DOUBLE_EQ(s.Subcooling, s.CondBubbleTemp - 30);
    // The condensing values stay those of WorkTC, not of the last point.
    CalcSaturationByT(40);
    EXPECT_DOUBLE_EQ(s.CondPressure, propertyResults().SatByT.ABSPRESS2);

    // A supply text that does not convert keeps the values.
    form.ComboPower = "three phase";
    ASSERT_TRUE(FitPolynomialsFixedSpeed().ok);
    EXPECT_EQ(s.SupplyHz, 60);
    EXPECT_EQ(s.SupplyVolt, 400);
}

// ---- Per speed ---------------------------------------------------------------

class PerSpeedFits : public RatingFits {
protected:
    void SetUp() override
    {
        RatingFits::SetUp();
        appState().Serial_Type = 4;
        QList<QVariantList> rows;
        // Power grows with the square of the speed, capacity linearly: the
        // linear interpolation in speed shows in the power.
        for (double rpm : {60.0, 30.0, 50.0})
            addPoints(
                rows, 4, "R22", rpm, "0", [rpm](double te, double tc) { return baseCapacity(te, tc) * rpm / 50; },
                [rpm](double te, double tc) { return basePower(te, tc) * (rpm / 50) * (rpm / 50); });
        // Another refrigerant of the group is rated at 70 Hz as well.
        addPoints(rows, 4, "R407C", 70, "0", baseCapacity, basePower);
        open(rows);
    }

    RunStatus fitAt(int rpm)
    {
        form.EditRPM = IntToStr(rpm);
        EXPECT_TRUE(ReadPerformanceInputs().ok);
        return FitPolynomialsPerSpeed();
    }
};

TEST_F(PerSpeedFits, AtARatedSpeedTakesItsPoints)
{
    const RunStatus st = fitAt(50);
    ASSERT_TRUE(st.ok) << st.message.toStdString();
    expectFits([](double te, double tc) { return basePower(te, tc) * 1000 * kPTimes; },
               [](double te, double tc) { return baseCapacity(te, tc) * 1000 * kQTimes; });
    EXPECT_EQ(ratingState().RPMCount, 4);  // 30, 50, 60 and the other refrigerant's 70
    EXPECT_EQ(form.grdPowerRowCount, 5);
    EXPECT_EQ(form.grdCapacRowCount, 5);
    EXPECT_EQ(form.grdPowerCells.value("0,0"), "Hz");
    EXPECT_EQ(form.grdPowerCells.value("1,0"), "Power");
    EXPECT_EQ(form.grdCapacCells.value("0,0"), "Hz");
    EXPECT_EQ(form.grdCapacCells.value("1,0"), "Capac");
    EXPECT_EQ(form.grdPowerCells.size(), 2);
    // The last grid point: three rows (one per speed of R22) at TE 10, TC 55.
    EXPECT_EQ(form.Edit1, "3 ; 10 ; 55");
    EXPECT_EQ(form.grdShowRowCount, 3);
}

TEST_F(PerSpeedFits, BetweenTwoSpeedsInterpolatesLinearly)
{
    // 40 is halfway between 30 and 50: the mean of the two speeds' values.
    ASSERT_TRUE(fitAt(40).ok);
    const double powerMean = (0.36 + 1.0) / 2, capacityMean = (0.6 + 1.0) / 2;
    expectFits([&](double te, double tc) { return basePower(te, tc) * 1000 * kPTimes * powerMean; },
               [&](double te, double tc) { return baseCapacity(te, tc) * 1000 * kQTimes * capacityMean; });

    ASSERT_TRUE(fitAt(55).ok);
    const double power55 = (1.0 + 1.44) / 2, capacity55 = (1.0 + 1.2) / 2;
    expectFits([&](double te, double tc) { return basePower(te, tc) * 1000 * kPTimes * power55; },
               [&](double te, double tc) { return baseCapacity(te, tc) * 1000 * kQTimes * capacity55; });
}

TEST_F(PerSpeedFits, FailuresLeaveNoFit)
{
    struct Case {
        int rpm;
        const char* message;
    } cases[] = {
        {20, "The speed 20 lies outside the rated speeds (30 to 70)."},
        {75, "The speed 75 lies outside the rated speeds (30 to 70)."},
        // 65 lies between 60 and 70, but R22 has no points at 70.
        {65,
         "The rating points of refrigerant R22 at TE -20 °C, TC 25 °C have 0 rows for the speed 70 "
         "(one is needed for every rated speed)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rpm);
        ASSERT_TRUE(fitAt(50).ok);
        ASSERT_NE(ratingState().PowerCoeffs[1], 0.0);
        const RunStatus st = fitAt(c.rpm);
        EXPECT_FALSE(st.ok);
        EXPECT_EQ(st.message, QString::fromUtf8(c.message));
        EXPECT_EQ(ratingState().PowerCoeffs, RatingCoeffs{});
        EXPECT_EQ(ratingState().CapacityCoeffs, RatingCoeffs{});
    }
}

TEST_F(PerSpeedFits, EnvelopeTableByVD5VType)
{
    appState().VD5V_Type = 2;
    ASSERT_TRUE(fitAt(50).ok);
    EXPECT_EQ(ratingState().RangeTEMin, -30.0);
    EXPECT_EQ(ratingState().RangeTCMax, 70.0);
    // Type 4 names Ref_Range_2 for this fit, which holds no rows.
    appState().VD5V_Type = 4;
    ASSERT_TRUE(fitAt(50).ok);
    EXPECT_EQ(ratingState().RangeTEMax, -9999.0);
    EXPECT_EQ(ratingState().RangeTEMin, 9999.0);
    EXPECT_EQ(ratingState().RangeTCMax, -9999.0);
    EXPECT_EQ(ratingState().RangeTCMin, 9999.0);
    // Type 7 names none: the table of the previous fit stays.
    appState().VD5V_Type = 7;
    ASSERT_TRUE(fitAt(50).ok);
    EXPECT_EQ(ratingState().RangeTEMax, -9999.0);
    // An "Auto" liquid entry stands for 5.0 in the speed fits.
    form.EditLiquidTemp = "Auto";
    ASSERT_TRUE(fitAt(50).ok);
    EXPECT_EQ(ratingState().LiquidEntry, 5.0);
}

// The three fits share one choice of envelope table: where the type names a
// table only for the per-speed fit, the fixed-speed and at-speed fits scan
// the table the last fit of any kind scanned.
TEST_F(PerSpeedFits, EnvelopeTableOfThePreviousFitIsSharedByTheThreeFits)
{
    const RatingState& s = ratingState();
    auto bounds = [&] { return std::vector<double>{s.RangeTEMin, s.RangeTEMax, s.RangeTCMin, s.RangeTCMax}; };
    const std::vector<double> refRange{-40, 12.5, 18, 61}, refRange7{-30, 0, 30, 70}, none{9999, -9999, 9999, -9999};

    // Before any fit, a type without a table of its own takes Ref_Range.
    appState().VD5V_Type = 4;
    ASSERT_TRUE(FitPolynomialsFixedSpeed().ok);
    EXPECT_EQ(bounds(), refRange);
    ASSERT_TRUE(FitPolynomialsAtSpeed(50).ok);
    EXPECT_EQ(bounds(), refRange);
    // The per-speed fit scans Ref_Range_2 (no rows for R22) ...
    ASSERT_TRUE(fitAt(50).ok);
    EXPECT_EQ(bounds(), none);
    // ... and the other two fits follow it.
    ASSERT_TRUE(FitPolynomialsFixedSpeed().ok);
    EXPECT_EQ(bounds(), none);
    ASSERT_TRUE(FitPolynomialsAtSpeed(50).ok);
    EXPECT_EQ(bounds(), none);
    // Types 1 to 3 name a table for every fit.
    appState().VD5V_Type = 2;
    ASSERT_TRUE(FitPolynomialsAtSpeed(50).ok);
    EXPECT_EQ(bounds(), refRange7);
    appState().VD5V_Type = 12;  // KJ_Range_020 for the per-speed fit only
    ASSERT_TRUE(FitPolynomialsFixedSpeed().ok);
    EXPECT_EQ(bounds(), refRange7);
    // The speed fits leave the speed count; the fixed-speed fit does not.
    EXPECT_EQ(s.RPMCount, 4);
    ratingState().RPMCount = -1;
    ASSERT_TRUE(FitPolynomialsFixedSpeed().ok);
    ASSERT_TRUE(FitPolynomialsAtSpeed(50).ok);
    EXPECT_EQ(s.RPMCount, -1);
}

// ---- At a speed ----------------------------------------------------------------

class AtSpeedFits : public RatingFits {
protected:
    void SetUp() override
    {
        RatingFits::SetUp();
        appState().Serial_Type = 3;
        appState().ST_LItoMotorCapacity = 0.08;
        QList<QVariantList> rows;
        for (double rpm : {30.0, 40.0, 50.0})
            addPoints(
                rows, 3, "R22", rpm, "0", [rpm](double te, double tc) { return baseCapacity(te, tc) * rpm / 40; },
                [rpm](double te, double tc) { return basePower(te, tc) * (rpm / 40) * (rpm / 40); });
        open(rows);
    }
};

TEST_F(AtSpeedFits, ExactlyAtARatedSpeed)
{
    const RunStatus st = FitPolynomialsAtSpeed(40);
    ASSERT_TRUE(st.ok) << st.message.toStdString();
    // Capacity as rated: no motor heat, no superheat correction.
    expectFits([](double te, double tc) { return basePower(te, tc) * 1000 * kPTimes; },
               [](double te, double tc) { return baseCapacity(te, tc) * 1000 * kQTimes; });
}

TEST_F(AtSpeedFits, OneStepAboveARatedSpeedInterpolates)
{
    const RunStatus st = FitPolynomialsAtSpeed(41);
    ASSERT_TRUE(st.ok) << st.message.toStdString();
    const double f = 0.1;
    auto power = [&](double te, double tc) {
        const double lo = basePower(te, tc), hi = basePower(te, tc) * 1.5625;
        return kPTimes * (lo + (hi - lo) * f) * 1000;
    };
    // At the rating superheat and subcooling the correction is 1: the
    // capacity is the interpolated capacity plus the motor's share.
    auto capacity = [&](double te, double tc) {
        const double pLo = basePower(te, tc), pHi = pLo * 1.5625;
        const double qLo = baseCapacity(te, tc) + pLo * 0.08, qHi = baseCapacity(te, tc) * 1.25 + pHi * 0.08;
        return kQTimes * (qLo + (qHi - qLo) * f) * 1000;
    };
    expectFits(power, capacity);
}

TEST_F(AtSpeedFits, InterpolatedCapacityFollowsTheEnteredSuperheat)
{
    form.EditSuctionSH = "15";
    ASSERT_TRUE(ReadPerformanceInputs().ok);
    ASSERT_TRUE(FitPolynomialsAtSpeed(45).ok);
    PropertyResults& pr = propertyResults();
    for (double te : kTE)
        for (double tc : kTC) {
            SCOPED_TRACE(testing::Message() << "TE " << te << " TC " << tc);
            CalcSaturationByT(te);
            const double ps = pr.SatByT.ABSPRESS2;
            CalcSaturationByT(tc);
            const double pd = pr.SatByT.ABSPRESS1;
            CalcStatePT(ps, te + 5);
            const double hRating = pr.StatePT.H, vRating = pr.StatePT.V;
            CalcStatePT(ps, te + 15);
            const double hSuction = pr.StatePT.H, vSuction = pr.StatePT.V;
            CalcStatePT(pd, tc - 5);
            const double hLiquid = pr.StatePT.H;
            const double pLo = basePower(te, tc), pHi = pLo * 1.5625;
            const double qLo = baseCapacity(te, tc) + pLo * 0.08, qHi = baseCapacity(te, tc) * 1.25 + pHi * 0.08;
            const double m = kQTimes * (qLo + (qHi - qLo) * 0.5) * 860 / (hRating - hLiquid) * vRating / vSuction;
            const double expected = (hSuction - hLiquid) * m / 0.86;
            // The points are no longer a cubic: the fit follows them closely.
            EXPECT_NEAR(Calc_Result(ratingState().CapacityCoeffs, te, tc), expected, 2e-3 * expected);
        }
}

TEST_F(AtSpeedFits, AutoLiquidEntryIsFive)
{
    form.EditLiquidTemp = "Auto";
    ratingState().AutoLiquidTemp = 30;
    ASSERT_TRUE(FitPolynomialsAtSpeed(45).ok);
    EXPECT_TRUE(ratingState().AutoLiquidFlag);
    EXPECT_EQ(ratingState().LiquidEntry, 5.0);
    EXPECT_DOUBLE_EQ(ratingState().Subcooling, ratingState().CondBubbleTemp - 30);
}

TEST_F(AtSpeedFits, FailuresLeaveNoFit)
{
    struct Case {
        int rpm;
        const char* message;
    } cases[] = {
        {20, "The speed 20 lies outside the rated speeds (30 to 50)."},
        {51, "The speed 51 lies outside the rated speeds (30 to 50)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rpm);
        ASSERT_TRUE(FitPolynomialsAtSpeed(40).ok);
        const RunStatus st = FitPolynomialsAtSpeed(c.rpm);
        EXPECT_FALSE(st.ok);
        EXPECT_EQ(st.message, QString::fromUtf8(c.message));
        EXPECT_EQ(ratingState().PowerCoeffs, RatingCoeffs{});
        EXPECT_EQ(ratingState().CapacityCoeffs, RatingCoeffs{});
    }
}

TEST_F(RatingFits, AtSpeedPointsMissingAtTheUpperSpeed)
{
    appState().Serial_Type = 3;
    QList<QVariantList> rows;
    addPoints(rows, 3, "R22", 40, "0", baseCapacity, basePower);
    addPoints(rows, 3, "R22", 50, "0", baseCapacity, basePower);
    rows.removeLast();  // no point at TE 10, TC 55 for the speed 50
    open(rows);
    const RunStatus st = FitPolynomialsAtSpeed(45);
    EXPECT_FALSE(st.ok);
    EXPECT_EQ(st.message, QString::fromUtf8("The rating points of refrigerant R22 have no point at TE 10 °C, TC 55 °C "
                                            "for the speed 50 (one is needed for every point at the speed 40)."));
}

// ---- Failures common to the three ------------------------------------------------

TEST_F(RatingFits, NoPointsTooFewPointsAndUnknownRefrigerant)
{
    appState().Serial_Type = 1;
    QList<QVariantList> rows;
    addPoints(rows, 1, "R22", 50, "0", baseCapacity, basePower);
    for (int i = 0; i < 4; ++i)  // R407C: 4 points only, of one speed
        rows.append({1, "R407C", -10.0 + i, 40.0, 50.0, 100.0, 30.0, "0"});
    open(rows);
    RatingState& s = ratingState();

    ASSERT_TRUE(FitPolynomialsFixedSpeed().ok);
    s.CurRefNo = "145";  // Flag G: R22 has no such points
    RunStatus st = FitPolynomialsFixedSpeed();
    EXPECT_FALSE(st.ok);
    EXPECT_EQ(st.message, "There are no rating points of series group 1 and refrigerant R22 (Flag G).");
    EXPECT_EQ(s.PowerCoeffs, RatingCoeffs{});

    s.CurRefNo = "22";
    form.ComboRefrigerant = "R407C";
    st = FitPolynomialsFixedSpeed();
    EXPECT_FALSE(st.ok);
    EXPECT_EQ(st.message,
              "There are only 4 rating points of series group 1 and refrigerant R407C (Flag 0); "
              "the rating polynomials need at least 10.");

    // A refrigerant the table does not hold.
    form.ComboRefrigerant = "R22";
    ASSERT_TRUE(FitPolynomialsFixedSpeed().ok);
    form.ComboRefrigerant = "R134a";
    st = FitPolynomialsFixedSpeed();
    EXPECT_FALSE(st.ok);
    EXPECT_EQ(st.message, "The refrigerant \"R134a\" is not in the refrigerant table.");
    // A name of any length is quoted short.
    form.ComboRefrigerant = QString(100000, QLatin1Char('R'));
    EXPECT_EQ(FitPolynomialsFixedSpeed().message, "The refrigerant \"" + QString(kQuotedTextChars, QLatin1Char('R')) +
                                                      "...\" (100000 characters) is not in the refrigerant table.");
    EXPECT_EQ(s.CapacityCoeffs, RatingCoeffs{});

    // Without any point of the group the speed fits fail as clearly.
    appState().Serial_Type = 5;
    form.ComboRefrigerant = "R22";
    st = FitPolynomialsPerSpeed();
    EXPECT_FALSE(st.ok);
    EXPECT_EQ(st.message, "There are no rating points of series group 5.");
    st = FitPolynomialsAtSpeed(50);
    EXPECT_FALSE(st.ok);
    EXPECT_EQ(st.message, "There are no rating points of series group 5.");
}

TEST_F(RatingFits, RepeatedPointsDoNotDetermineTheCubic)
{
    appState().Serial_Type = 1;
    QList<QVariantList> rows;
    for (int i = 0; i < 12; ++i)
        rows.append({1, "R22", i % 2 ? -10.0 : 0.0, 40.0, 50.0, 100.0, 30.0, "0"});
    open(rows);
    const RunStatus st = FitPolynomialsFixedSpeed();
    EXPECT_FALSE(st.ok);
    EXPECT_EQ(st.message,
              "The rating points of series group 1 and refrigerant R22 (Flag 0) do not determine "
              "the rating polynomials (too few distinct points).");
}

// A rating point whose capacity, power, TE or TC is an infinity or a "nan"
// text is a damaged field, whichever fit reads it (the fixed-speed fit from
// the table, the speed fits by their queries): the fit says which field of
// which point, as a damaged model row is told, and fits nothing. An empty
// field still reads as 0.
TEST_F(RatingFits, APointThatIsNotFiniteIsNamed)
{
    openEveryFitsPoints();
    ratingState().CurRefNo = "22";
    TQuery& q = DMAllData().Query1;
    // Each fit, and a speed of the points it reads.
    const struct {
        const char* name;
        int group;
        int rpm;
        std::function<RunStatus()> fit;
        bool byQuery;
    } fits[] = {
        {"fixed speed", 1, 50, [] { return FitPolynomialsFixedSpeed(); }, false},
        {"per speed, between 30 and 50", 4, 30,
         [this] {
             form.EditRPM = "40";
             EXPECT_TRUE(ReadPerformanceInputs().ok);
             return FitPolynomialsPerSpeed();
         },
         true},
        {"at a speed between 40 and 50", 3, 40, [] { return FitPolynomialsAtSpeed(45); }, true},
    };
    const struct {
        const char* sql;  // the damaged value
        const char* shownByTable;
        const char* shownByQuery;
    } values[] = {
        {"'nan'", "NAN is not a finite number", "'nan' is not a valid floating point value"},
        {"9e999", "INF is not a finite number", "INF is not a finite number"},
        {"-9e999", "-INF is not a finite number", "-INF is not a finite number"},
    };
    for (const auto& f : fits) {
        appState().Serial_Type = f.group;
        ASSERT_TRUE(f.fit().ok) << f.name;
        // The point TE 0, TC 45 at that speed.
        q.Open("select rowid from Data where Serial_Type = ? and TE = 0 and TC = 45 and RPM = ?", {f.group, f.rpm});
        ASSERT_EQ(q.RecordCount(), 1);
        const QString row = QStringLiteral(" where rowid = ") + q.Fields(0).AsString();
        const QString mend = QStringLiteral("update Data set TE = 0, TC = 45, CAPACITY = %1, POWER = %2")
                                 .arg(FloatToStr(baseCapacity(0, 45)), FloatToStr(basePower(0, 45))) +
                             row;
        for (const QString field : {"CAPACITY", "POWER", "TE", "TC"}) {
            for (const auto& v : values) {
                SCOPED_TRACE(testing::Message() << f.name << ", " << field.toStdString() << " " << v.sql);
                q.ExecSQL(QStringLiteral("update Data set %1 = %2").arg(field, QLatin1String(v.sql)) + row);
                const RunStatus st = f.fit();
                QStringList at;
                for (const QString other : {"TE", "TC"})
                    if (other != field)
                        at << other + (other == "TE" ? " 0" : " 45");
                at << "RPM " + IntToStr(f.rpm);
                EXPECT_FALSE(st.ok);
                EXPECT_TRUE(st.tableError);
                EXPECT_EQ(st.message, QStringLiteral("The tables cannot be read: %1 (field '%2' of the rating point of "
                                                     "REFRI 'R22', Serial_Type %3, at %4)")
                                          .arg(QLatin1String(f.byQuery ? v.shownByQuery : v.shownByTable), field,
                                               IntToStr(f.group), at.join(", ")));
                EXPECT_EQ(ratingState().PowerCoeffs, RatingCoeffs{});
                EXPECT_EQ(ratingState().CapacityCoeffs, RatingCoeffs{});
                q.ExecSQL(mend);
                const RunStatus mended = f.fit();
                EXPECT_TRUE(mended.ok) << mended.message.toStdString();
            }
        }
        // An empty capacity or power reads as 0, as before: the point is fitted as a zero.
        q.ExecSQL("update Data set CAPACITY = null, POWER = null" + row);
        const RunStatus empty = f.fit();
        EXPECT_TRUE(empty.ok) << f.name << ": " << empty.message.toStdString();
        q.ExecSQL(mend);
    }
}

// A vertex of the envelope a fit scans, or the speed of a rating point a
// speed fit reads, that is no finite number (a "nan" text, an infinity, a
// text): the fit names the vertex by its refrigerant record, sequence and
// table, or the point by its refrigerant, series group and temperatures,
// and fits nothing.
TEST_F(RatingFits, AVertexOrASpeedThatIsNotANumberIsNamed)
{
    openEveryFitsPoints();
    ratingState().CurRefNo = "22";
    const std::function<RunStatus()> fixedSpeed = [] { return FitPolynomialsFixedSpeed(); };
    const std::function<RunStatus()> perSpeed = [this] {
        form.EditRPM = "40";
        EXPECT_TRUE(ReadPerformanceInputs().ok);
        return FitPolynomialsPerSpeed();
    };
    const std::function<RunStatus()> atSpeed = [] { return FitPolynomialsAtSpeed(45); };
    const QString point = " where TE = 0 and TC = 45 and Serial_Type = ";
    const struct {
        const char* name;
        int group;
        int envelope;  // VD5V_Type
        const std::function<RunStatus()>& fit;
        QString damage, mend, message;
    } cases[] = {
        {"fixed speed, a vertex", 1, 1, fixedSpeed,
         "update Ref_Range set TE = 'nan' where Ref_No = 22 and Sequence = 2",
         "update Ref_Range set TE = -10 where Ref_No = 22 and Sequence = 2",
         "NAN is not a finite number (field 'TE' of the application-range vertex of Ref_No 22, Sequence 2 in "
         "Ref_Range)"},
        {"per speed, a vertex of the envelope of 61 to 70 Hz", 4, 2, perSpeed,
         "update Ref_Range_7 set TC = -9e999 where Ref_No = 22 and Sequence = 1",
         "update Ref_Range_7 set TC = 30 where Ref_No = 22 and Sequence = 1",
         "-INF is not a finite number (field 'TC' of the application-range vertex of Ref_No 22, Sequence 1 in "
         "Ref_Range_7)"},
        {"per speed, a speed", 4, 1, perSpeed, "update Data set RPM = 'nan'" + point + "4 and RPM = 30",
         "update Data set RPM = 30" + point + "4 and RPM = 'nan'",
         "'nan' is not a valid integer value (field 'RPM' of the rating point of REFRI 'R22', Serial_Type 4, at TE "
         "0, TC 45)"},
        {"at a speed, an infinite speed", 3, 1, atSpeed, "update Data set RPM = 9e999" + point + "3 and RPM = 40",
         "update Data set RPM = 40" + point + "3 and RPM > 1e308",
         "'INF' is not a valid integer value (field 'RPM' of the rating point of REFRI 'R22', Serial_Type 3, at TE "
         "0, TC 45)"},
        {"at a speed, a text", 3, 1, atSpeed, "update Data set RPM = 'x40'" + point + "3 and RPM = 40",
         "update Data set RPM = 40" + point + "3 and RPM = 'x40'",
         "'x40' is not a valid integer value (field 'RPM' of the rating point of REFRI 'R22', Serial_Type 3, at TE "
         "0, TC 45)"},
    };
    TQuery& q = DMAllData().Query1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        appState().Serial_Type = c.group;
        appState().VD5V_Type = c.envelope;
        ASSERT_TRUE(c.fit().ok);
        q.ExecSQL(c.damage);
        const RunStatus st = c.fit();
        q.ExecSQL(c.mend);
        EXPECT_FALSE(st.ok);
        EXPECT_TRUE(st.tableError);
        EXPECT_EQ(st.message, "The tables cannot be read: " + c.message);
        EXPECT_EQ(ratingState().PowerCoeffs, RatingCoeffs{});
        EXPECT_EQ(ratingState().CapacityCoeffs, RatingCoeffs{});
        const RunStatus mended = c.fit();
        EXPECT_TRUE(mended.ok) << mended.message.toStdString();
    }
}

}  // namespace
