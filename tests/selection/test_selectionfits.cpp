// The selection's ten-term fits: the kernel on exact cubics, and the three
// fits from the rating points of a small program directory whose points
// follow known polynomials.
#include "engine/base/messages.h"
#include "selection/selectionfits.h"
#include "support_selection.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

const RatingCoeffs& kPower = kFixturePower;
const RatingCoeffs& kCapacity = kFixtureCapacity;

void expectCoeffs(const RatingCoeffs& got, const RatingCoeffs& want, double scale, double rel = 1e-7)
{
    for (int k = 1; k <= 10; ++k)
        EXPECT_NEAR(got[k], want[k] * scale, std::fabs(want[k] * scale) * rel + 1e-9 * std::fabs(scale))
            << "coefficient " << k;
}

TEST(SelectionFitKernel, ReproducesExactCubicsAndRefusesUndeterminedSystems)
{
    TPointArray x{0}, y{0}, z{0};
    for (auto [te, tc] : fixtureGrid()) {
        x.push_back(te);
        y.push_back(tc);
        z.push_back(Calc_Result(kCapacity, te, tc) * 1000);
    }
    const int n = static_cast<int>(x.size()) - 1;
    for (double tol : {1e-4, 1e-6, 1e-8, -1e-4}) {
        const auto c = SelFitPoly10(n, x, y, z, tol);
        ASSERT_TRUE(c) << tol;
        expectCoeffs(*c, kCapacity, 1000);
        for (int i = 1; i <= n; ++i)
            EXPECT_NEAR(EvalPoly10(*c, x[i], y[i]), z[i], 1e-6 * std::fabs(z[i]));
    }
    // TE = TC = 0 gives C[1]; a negative TE gives a negative TE³ term.
    RatingCoeffs cube{};
    cube[7] = 1;
    EXPECT_DOUBLE_EQ(EvalPoly10(kCapacity, 0, 0), 150);
    EXPECT_DOUBLE_EQ(EvalPoly10(cube, -2, 5), -8);

    // No points, and fewer than ten distinct points, determine nothing: no
    // coefficients and no box with a row and column number (the fits that
    // call the kernel say what is missing).
    MessageCapture msgs;
    for (double tol : {1e-4, 1e-8})
        EXPECT_FALSE(SelFitPoly10(0, {0}, {0}, {0}, tol));
    EXPECT_EQ(msgs.count(), 0);
    TPointArray fx{0}, fy{0}, fz{0};
    for (int i = 0; i < 30; ++i) {
        fx.push_back(i % 3);
        fy.push_back(30 + i % 2);
        fz.push_back(i);
    }
    EXPECT_FALSE(SelFitPoly10(30, fx, fy, fz, 1e-4));
    // Arrays shorter than the count are refused, not read past their end.
    EXPECT_FALSE(SelFitPoly10(5, {0, 1}, {0, 1}, {0, 1}, 1e-4));
}

class SelectionFits : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetSelectionLayerState();
        ASSERT_TRUE(openSelectionFixture(db)) << db.error().toStdString();
    }
    void TearDown() override { resetSelectionLayerState(); }

    // The series current, the refrigerant prepared and tbModel on `model`.
    void prepare(int serialNo, const QString& model)
    {
        ASSERT_TRUE(makeSeriesCurrent(serialNo));
        ASSERT_TRUE(PrepareSelectionRefrigerant(form.refrigerant, form.rpm, form.power));
        ASSERT_TRUE(DMAllData().tbModel.Locate(QStringLiteral("ModelName"), model));
        SelectionState& s = selectionState();
        s.SelTE = 0;
        s.SelTC = 40;
    }

    FixtureDb db;
    FakeSelectionForm form;
};

TEST_F(SelectionFits, FixedSpeedReproducesTheRatingPolynomialsAtTheRatingConditions)
{
    // Entered superheat and subcooling equal those of the rating data (5 K):
    // the capacities are the rated ones times Q_Times.
    prepare(4, QStringLiteral("M-200"));
    ASSERT_TRUE(FitFromDataTable(form));
    const SelectionState& s = selectionState();
    expectCoeffs(s.SelPowerCoeffs, kPower, 1000 * 1.5);
    expectCoeffs(s.SelCapacityCoeffs, kCapacity, 1000 * 1.5, 1e-6);
    EXPECT_EQ(s.SelFitTE.size(), size_t(fixtureGrid().size() + 1));
    EXPECT_EQ(s.SelSupplyVolt, 380);
    EXPECT_EQ(s.SelSupplyHz, 50);
    EXPECT_DOUBLE_EQ(s.SelRatingSH, 5);
    EXPECT_DOUBLE_EQ(s.SelK_Value, 1.1);
    // Limits from the refrigerant's envelope.
    EXPECT_DOUBLE_EQ(selectionLimits().SelTEMin, -25);
    EXPECT_DOUBLE_EQ(selectionLimits().SelTEMax, 15);
    EXPECT_DOUBLE_EQ(selectionLimits().SelTCMin, 25);
    EXPECT_DOUBLE_EQ(selectionLimits().SelTCMax, 60);
    // The data table stays filtered on the group and refrigerant.
    EXPECT_TRUE(DMAllData().tbData.Filtered());
    EXPECT_EQ(DMAllData().tbData.RecordCount(), fixtureGrid().size());

    // A 60 Hz supply multiplies power and capacity by Hz60Const.
    appState().Hz60Const = 1.2;
    form.power = QStringLiteral("460V-3-60Hz");
    ASSERT_TRUE(FitFromDataTable(form));
    EXPECT_EQ(s.SelSupplyVolt, 460);
    expectCoeffs(s.SelPowerCoeffs, kPower, 1000 * 1.5 * 1.2);
    expectCoeffs(s.SelCapacityCoeffs, kCapacity, 1000 * 1.5 * 1.2, 1e-6);

    // A voltage-only supply stands for the data's 50 Hz: no multiplier.
    form.power = QStringLiteral("380V");
    ASSERT_TRUE(FitFromDataTable(form));
    EXPECT_EQ(s.SelSupplyHz, 50);
    expectCoeffs(s.SelPowerCoeffs, kPower, 1000 * 1.5);
}

TEST_F(SelectionFits, CapacityFollowsTheEnteredSuperheatAndSubcooling)
{
    prepare(4, QStringLiteral("M-100"));
    ASSERT_TRUE(FitFromDataTable(form));
    const double rated = EvalPoly10(selectionState().SelCapacityCoeffs, 0, 40);
    const double power = EvalPoly10(selectionState().SelPowerCoeffs, 0, 40);

    // More subcooling, more refrigerating effect: more capacity, same power.
    form.liquid = QStringLiteral("10");
    ASSERT_TRUE(FitFromDataTable(form));
    EXPECT_GT(EvalPoly10(selectionState().SelCapacityCoeffs, 0, 40), rated * 1.03);
    EXPECT_NEAR(EvalPoly10(selectionState().SelPowerCoeffs, 0, 40), power, 1e-6 * power);

    // The same subcooling entered as a liquid temperature (°C) gives the same
    // fit; in Imperial display the entries are °F and °F differences.
    SelectionState& s = selectionState();
    CalcSaturationByT(40);
    CalcSaturationByP(propertyResults().SatByT.ABSPRESS2);
    const double bubble = propertyResults().SatByP.STC;
    const RatingCoeffs bySubcooling = s.SelCapacityCoeffs;
    s.SelLiquidIsSubcooling = false;
    form.liquid = FloatToStr(bubble - 10);
    ASSERT_TRUE(FitFromDataTable(form));
    // (The liquid entry is taken to 0.001 K, as the rating form takes it.)
    expectCoeffs(s.SelCapacityCoeffs, bySubcooling, 1, 1e-5);

    appState().UnitSystem = 1;
    s.SelLiquidIsSubcooling = true;
    form.liquid = QStringLiteral("18");  // 10 K
    form.suction = QStringLiteral("9");  // 5 K
    form.disch = QStringLiteral("176");  // 80 °C
    ASSERT_TRUE(FitFromDataTable(form));
    EXPECT_NEAR(s.SelLiquidEntry, 10, 1e-12);
    EXPECT_NEAR(s.SelSuperheat, 5, 1e-12);
    EXPECT_NEAR(s.SelDischEntry, 80, 1e-12);
    expectCoeffs(s.SelCapacityCoeffs, bySubcooling, 1, 1e-9);
    // A suction gas temperature of 50 °F is 10 °C, a superheat of 10 K at SST 0.
    s.SelSuctionIsSuperheat = false;
    form.suction = QStringLiteral("50");
    ASSERT_TRUE(FitFromDataTable(form));
    EXPECT_NEAR(s.SelSuperheat, 10, 1e-12);
}

TEST_F(SelectionFits, VariableFrequencyInterpolatesEveryPointInTheSpeed)
{
    prepare(41, QStringLiteral("M-300"));
    SelectionState& s = selectionState();
    for (int hz : {45, 20, 80, 63}) {
        s.SelSpeed = hz;
        ASSERT_TRUE(FitDataAtSpeed(form)) << hz;
        EXPECT_EQ(s.SelSpeedCount, 7);
        EXPECT_EQ(s.SelSpeedList, (std::vector<int>{0, 20, 30, 40, 50, 60, 70, 80}));
        // The speed factor is smooth but no polynomial: the sixth-degree
        // polynomial through the seven speeds matches it closely.
        const double f = fixtureSpeedFactor(hz * 1.25);
        expectCoeffs(s.SelPowerCoeffs, kPower, 1000 * 2.0 * f, 1e-4);
        expectCoeffs(s.SelCapacityCoeffs, kCapacity, 1000 * 2.0 * f, 1e-4);
    }
}

TEST_F(SelectionFits, VariableFrequencyPointWithFewerSpeedsUsesItsOwnSpeeds)
{
    // One point lost its 30 Hz and 80 Hz rows: its value at 45 Hz comes from
    // its own five speeds; at 75 Hz it is not rated (nothing measured there).
    QSqlQuery q(QSqlDatabase::database(TDMAllData::ConnectionName()));
    ASSERT_TRUE(q.exec("delete from Data where Serial_Type=4 and TE=0 and TC=40 and RPM in (30, 80)"));
    TSafeTable::NotifyTableChanged(TDMAllData::ConnectionName(), QStringLiteral("Data"));
    prepare(41, QStringLiteral("M-100"));
    SelectionState& s = selectionState();
    s.SelSpeed = 45;
    ASSERT_TRUE(FitDataAtSpeed(form));
    EXPECT_EQ(s.SelFitTE.size(), size_t(fixtureGrid().size() + 1));
    for (auto [te, tc] : fixtureGrid()) {
        const double want = 1000 * fixtureSpeedFactor(45 * 1.25) * fixtureCapacity(te, tc);
        EXPECT_NEAR(EvalPoly10(s.SelCapacityCoeffs, te, tc), want, want * 1e-4);
    }
    s.SelSpeed = 75;
    ASSERT_TRUE(FitDataAtSpeed(form));
    EXPECT_EQ(s.SelFitTE.size(), size_t(fixtureGrid().size()));
}

TEST_F(SelectionFits, AtRpmTakesRatedPointsOrInterpolatesBetweenTwoSpeeds)
{
    prepare(31, QStringLiteral("M-200"));
    SelectionState& s = selectionState();
    // Entered superheat and subcooling equal the KJ rating settings.
    appState().ST_Superheat_Suction = 5;
    appState().CT_SubCooling = 5;
    appState().ST_LItoMotorCapacity = 0.08;

    // At a rated opening: the rated capacities as they stand.
    ASSERT_TRUE(FitDataAtRpm(form, 60));
    expectCoeffs(s.SelPowerCoeffs, kPower, 1000 * 1.5 * fixtureSpeedFactor(60), 1e-6);
    expectCoeffs(s.SelCapacityCoeffs, kCapacity, 1000 * 1.5 * fixtureSpeedFactor(60), 1e-6);
    EXPECT_DOUBLE_EQ(s.SelRatingSH, 5);

    // Between 60 and 70: linear in the opening and, like the rated points,
    // at the rating conditions without a motor-cooling share, so that the
    // capacity meets the rated one at either end (no step at 60 or 70 %),
    // whatever superheat and subcooling are entered (the search's cycle
    // converts once).
    const double w = 0.4;
    const double f = fixtureSpeedFactor(60) + (fixtureSpeedFactor(70) - fixtureSpeedFactor(60)) * w;
    for (const char* liquid : {"5", "10"}) {
        form.liquid = QString::fromLatin1(liquid);
        ASSERT_TRUE(FitDataAtRpm(form, 64));
        expectCoeffs(s.SelPowerCoeffs, kPower, 1000 * 1.5 * f, 1e-6);
        for (auto [te, tc] : fixtureGrid()) {
            const double want = 1.5 * 1000 * f * fixtureCapacity(te, tc);
            EXPECT_NEAR(EvalPoly10(s.SelCapacityCoeffs, te, tc), want, want * 1e-6) << liquid;
        }
    }
    form.liquid = QStringLiteral("5");
    for (int rpm : {60, 70}) {
        ASSERT_TRUE(FitDataAtRpm(form, rpm));
        const double atStep = EvalPoly10(s.SelCapacityCoeffs, 0, 40);
        ASSERT_TRUE(FitDataAtRpm(form, rpm == 60 ? 61 : 69));
        EXPECT_NEAR(EvalPoly10(s.SelCapacityCoeffs, 0, 40), atStep, atStep * 0.02) << rpm;
    }

    // Outside the rated openings, or a point without its partner at the
    // upper opening: refused with a reason, no coefficients left.
    for (int rpm : {5, 101}) {
        const RunStatus r = FitDataAtRpm(form, rpm);
        ASSERT_FALSE(r) << rpm;
        EXPECT_TRUE(r.message.startsWith(QStringLiteral("The speed ") + IntToStr(rpm) +
                                         QStringLiteral(" lies outside the rated speeds (")))
            << r.message.toStdString();
        // The selection names the series group (the rating form does not).
        EXPECT_TRUE(r.message.endsWith(QStringLiteral(") of series group 3."))) << r.message.toStdString();
        EXPECT_EQ(s.SelCapacityCoeffs, RatingCoeffs{});
    }
    QSqlQuery q(QSqlDatabase::database(TDMAllData::ConnectionName()));
    ASSERT_TRUE(q.exec("delete from Data where Serial_Type=3 and TE=-5 and TC=30 and RPM=70"));
    TSafeTable::NotifyTableChanged(TDMAllData::ConnectionName(), QStringLiteral("Data"));
    const RunStatus r = FitDataAtRpm(form, 64);
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.message.contains(QStringLiteral("no point at TE -5 °C, TC 30 °C for the speed 70")))
        << r.message.toStdString();
}

// A rating point whose capacity or power is an infinity or a "nan" text is
// a damaged field, in each of the selection's fits: the fit names the field
// and the point and leaves no coefficients.
TEST_F(SelectionFits, APointThatIsNotFiniteIsNamed)
{
    const struct {
        int serialNo, group;
        const char* model;
        std::function<RunStatus()> fit;
    } fits[] = {
        {4, 0, "M-100", [this] { return FitFromDataTable(form); }},
        {41, 4, "M-300",
         [this] {
             selectionState().SelSpeed = 45;
             return FitDataAtSpeed(form);
         }},
        {31, 3, "M-200", [this] { return FitDataAtRpm(form, 64); }},
    };
    QSqlQuery q(QSqlDatabase::database(TDMAllData::ConnectionName()));
    for (const auto& f : fits) {
        for (const char* field : {"CAPACITY", "POWER"}) {
            for (const char* value : {"9e999", "-9e999", "'nan'"}) {
                SCOPED_TRACE(testing::Message() << f.serialNo << " " << field << " " << value);
                const QString point = QStringLiteral(" where Serial_Type = %1 and TE = 0 and TC = 40").arg(f.group);
                ASSERT_TRUE(q.exec(QStringLiteral("create table Kept as select rowid as r, %1 as v from Data")
                                       .arg(QLatin1String(field)) +
                                   point));
                ASSERT_TRUE(q.exec(
                    QStringLiteral("update Data set %1 = %2").arg(QLatin1String(field), QLatin1String(value)) + point));
                TSafeTable::NotifyTableChanged(TDMAllData::ConnectionName(), QStringLiteral("Data"));
                prepare(f.serialNo, QString::fromLatin1(f.model));
                const RunStatus r = f.fit();
                ASSERT_TRUE(q.exec(QStringLiteral("update Data set %1 = (select v from Kept where r = Data.rowid) "
                                                  "where rowid in (select r from Kept)")
                                       .arg(QLatin1String(field))));
                ASSERT_TRUE(q.exec("drop table Kept"));
                TSafeTable::NotifyTableChanged(TDMAllData::ConnectionName(), QStringLiteral("Data"));
                EXPECT_FALSE(r);
                EXPECT_TRUE(r.message.startsWith(QStringLiteral("The tables cannot be read: ")) &&
                            r.message.contains(QStringLiteral("(field '%1' of the rating point of REFRI '%2', "
                                                              "Serial_Type %3, at TE 0, TC 40, RPM ")
                                                   .arg(QLatin1String(field), form.refrigerant)
                                                   .arg(f.group)))
                    << r.message.toStdString();
                EXPECT_EQ(selectionState().SelPowerCoeffs, RatingCoeffs{});
                EXPECT_EQ(selectionState().SelCapacityCoeffs, RatingCoeffs{});
                EXPECT_TRUE(f.fit()) << "mended";
            }
        }
    }
}

// A vertex of the refrigerant's envelope (every fit scans it for the
// limits) or a rated speed that is no finite number: the fit names the
// vertex by its refrigerant record, sequence and table, or the point by its
// refrigerant, series group and temperatures, and leaves no coefficients.
TEST_F(SelectionFits, ADamagedVertexOrSpeedIsNamed)
{
    const struct {
        int serialNo;
        const char* model;
        std::function<RunStatus()> fit;
        QString damage, mend, message;
    } cases[] = {
        {4, "M-100", [this] { return FitFromDataTable(form); },
         "update Ref_Range set TC = 'nan' where Ref_No = 401 and Sequence = 3",
         "update Ref_Range set TC = 60 where Ref_No = 401 and Sequence = 3",
         "NAN is not a finite number (field 'TC' of the application-range vertex of Ref_No 401, Sequence 3 in "
         "Ref_Range)"},
        {41, "M-300",
         [this] {
             selectionState().SelSpeed = 45;
             return FitDataAtSpeed(form);
         },
         "update Data set RPM = 'nan' where Serial_Type = 4 and TE = 0 and TC = 40 and RPM = 50",
         "update Data set RPM = 50 where Serial_Type = 4 and RPM = 'nan'",
         "'nan' is not a valid integer value (field 'RPM' of the rating point of REFRI 'R134a', Serial_Type 4, at TE "
         "0, TC 40)"},
        {31, "M-200", [this] { return FitDataAtRpm(form, 64); },
         "update Data set RPM = 9e999 where Serial_Type = 3 and TE = 0 and TC = 40 and RPM = 70",
         "update Data set RPM = 70 where Serial_Type = 3 and RPM > 1e308",
         "'INF' is not a valid integer value (field 'RPM' of the rating point of REFRI 'R134a', Serial_Type 3, at TE "
         "0, TC 40)"},
    };
    TQuery& q = DMAllData().Query1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        prepare(c.serialNo, QString::fromLatin1(c.model));
        q.ExecSQL(c.damage);
        const RunStatus r = c.fit();
        q.ExecSQL(c.mend);
        EXPECT_FALSE(r);
        EXPECT_EQ(r.message, "The tables cannot be read: " + c.message);
        EXPECT_EQ(selectionState().SelPowerCoeffs, RatingCoeffs{});
        EXPECT_EQ(selectionState().SelCapacityCoeffs, RatingCoeffs{});
        EXPECT_TRUE(c.fit()) << "mended";
    }
}

TEST_F(SelectionFits, NoRatingPointsOrUnknownRefrigerantIsReportedNotFitted)
{
    prepare(4, QStringLiteral("M-100"));
    SelectionState& s = selectionState();
    ASSERT_TRUE(FitFromDataTable(form));
    QSqlQuery q(QSqlDatabase::database(TDMAllData::ConnectionName()));
    ASSERT_TRUE(q.exec("delete from Data where Serial_Type=0"));
    TSafeTable::NotifyTableChanged(TDMAllData::ConnectionName(), QStringLiteral("Data"));
    RunStatus r = FitFromDataTable(form);
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.message.startsWith(QStringLiteral("There are no rating points of model M-100")))
        << r.message.toStdString();
    EXPECT_EQ(s.SelPowerCoeffs, RatingCoeffs{});

    form.refrigerant = QStringLiteral("R22");
    r = FitFromDataTable(form);
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.message.contains(QStringLiteral("\"R22\" is not a refrigerant of this series")));
    // A name of any length is quoted short.
    form.refrigerant = QString(100000, QLatin1Char('R'));
    r = FitFromDataTable(form);
    EXPECT_TRUE(r.message.contains("\"" + QString(kQuotedTextChars, QLatin1Char('R')) +
                                   "...\" (100000 characters) is not a refrigerant of this series"));
    EXPECT_LT(r.message.size(), 400);
}

}  // namespace

namespace {

TEST_F(SelectionFits, AFitReusedWithinASearchEqualsTheModelsOwnFit)
{
    // Each kind of fit, for M-300 after M-100 inside one scope (the points
    // read once, scaled by the multipliers) and on its own.
    struct Case {
        int serialNo;
        std::function<RunStatus()> fit;
    };
    for (const Case& c :
         {Case{4, [&] { return FitFromDataTable(form); }}, Case{41, [&] { return FitDataAtSpeed(form); }},
          Case{31, [&] { return FitDataAtRpm(form, 64); }}}) {
        prepare(c.serialNo, QStringLiteral("M-300"));
        selectionState().SelSpeed = 45;
        ASSERT_TRUE(c.fit());
        const RatingCoeffs power = selectionState().SelPowerCoeffs;
        const RatingCoeffs capacity = selectionState().SelCapacityCoeffs;
        {
            SelFitReuse reuse;
            for (const char* model : {"M-100", "M-300"}) {
                ASSERT_TRUE(DMAllData().tbModel.Locate(QStringLiteral("ModelName"), QString::fromLatin1(model)));
                ASSERT_TRUE(c.fit()) << c.serialNo << model;
            }
        }
        expectCoeffs(selectionState().SelPowerCoeffs, power, 1, 1e-12);
        expectCoeffs(selectionState().SelCapacityCoeffs, capacity, 1, 1e-12);
        // Another speed inside the same scope is fitted anew.
        if (c.serialNo != 4) {
            SelFitReuse reuse;
            ASSERT_TRUE(c.fit());
            selectionState().SelSpeed = 55;
            const RatingCoeffs at45 = selectionState().SelCapacityCoeffs;
            ASSERT_TRUE(c.serialNo == 41 ? FitDataAtSpeed(form) : FitDataAtRpm(form, 66));
            EXPECT_NE(selectionState().SelCapacityCoeffs, at45) << c.serialNo;
        }
    }
}

}  // namespace
