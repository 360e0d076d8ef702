// Rating of one model at the entered point (the fixed-speed search's
// per-model performance) on the small fixture whose rating points follow
// known polynomials.
#include "selection/modelperformance.h"
#include "selection/modelrow.h"
#include "selection/selectionfits.h"
#include "support_selection.h"

#include "engine/calculation/dischargesearch.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

class ModelPerformance : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetSelectionLayerState();
        ASSERT_TRUE(openSelectionFixture(db)) << db.error().toStdString();
        ASSERT_TRUE(makeSeriesCurrent(4));
        MessageCapture none;
        const auto target = SelectionPrologue(form);
        ASSERT_TRUE(target);
        ASSERT_EQ(none.count(), 0);
        locate(QStringLiteral("M-200"));
    }
    void TearDown() override { resetSelectionLayerState(); }

    void locate(const QString& model)
    {
        TSafeTable& m = DMAllData().tbModel;
        ASSERT_TRUE(m.Locate(QStringLiteral("ModelName"), model));
        RatingState& rs = ratingState();
        rs.CurRefNo = DMAllData().tbRef_Kind.FieldByName(QStringLiteral("Ref_No")).AsString();
        rs.CurModelNo = m.FieldByName(QStringLiteral("ModelNo")).AsString();
    }

    FixtureDb db;
    FakeSelectionForm form;
};

TEST_F(ModelPerformance, RatesTheFittedModelAtTheEnteredPoint)
{
    // Entered superheat and subcooling (5 K, 5 K) are those of the rating
    // data: the cooling capacity is the polynomial's, the power too.
    ASSERT_TRUE(CalcModelPerformance(form));
    const SelectionState& s = selectionState();
    const double q = 1.5 * fixtureCapacity(0, 40);
    const double p = 1.5 * fixturePower(0, 40);
    EXPECT_NEAR(s.SelPower, p, 1e-6 * p);
    EXPECT_NEAR(s.SelCoolingCapacity, q * 1000, 1e-6 * q * 1000);
    EXPECT_NEAR(s.SelCapacity, q * 1000, 1e-6 * q * 1000);
    EXPECT_EQ(s.SelMassFlowHP, s.SelMassFlow);
    // Useful superheat equal to the suction superheat: evaporator capacity
    // equals the cooling capacity.
    EXPECT_NEAR(s.SelEvapCapacity, s.SelCoolingCapacity, 1e-9 * s.SelCoolingCapacity);
    // The mass flow carries the capacity with the refrigerating effect of
    // the cycle (R134a, 0/40 °C: about 37 kcal/kg).
    EXPECT_GT(s.SelMassFlow, q * 860 / 45);
    EXPECT_LT(s.SelMassFlow, q * 860 / 30);

    // The discharge temperature is the first tenth of a kelvin whose vapour
    // enthalpy exceeds suction enthalpy + work per kg.
    CalcStatePT(s.SelEvapPressure, s.SelTE + s.SelSuperheat);
    const double hd = propertyResults().StatePT.H + s.SelPower * 860 / s.SelMassFlow;
    DischargeSearchResult r;
    ASSERT_TRUE(SearchDischargeTemperature(s.SelCondPressure, s.SelTC + 5, hd, r));
    EXPECT_DOUBLE_EQ(s.SelDischargeTemp, r.temperature);
    EXPECT_GT(s.SelDischargeTemp, 45);

    // No power-factor curve for a group-0 model: the power factor is the
    // curve's value, 0 for empty fields; the current is then not shown.
    EXPECT_EQ(s.SelPowerFactor, 0);
    SelFormatResultColumn(1, QStringLiteral("M-200"));
    EXPECT_EQ(s.SelResultTexts[1][0], QStringLiteral("M-200"));
    EXPECT_EQ(s.SelResultTexts[1][1], FormatFloat(QStringLiteral("0.0"), q));
    EXPECT_EQ(s.SelResultTexts[1][5], QString());
    EXPECT_EQ(s.SelResultTexts[1][6], FormatFloat(QStringLiteral("0.000"), s.SelCoolingCapacity / 1000 / s.SelPower));
}

TEST_F(ModelPerformance, HotDischargeTakesTheMotorHeatOffTheCapacity)
{
    // A high pressure ratio drives the discharge temperature above 90 °C.
    form.te = QStringLiteral("-20");
    form.tc = QStringLiteral("50");
    ASSERT_TRUE(SelectionPrologue(form));
    locate(QStringLiteral("M-100"));
    AppState& a = appState();
    a.HeatLoss_TempStart = 80;
    a.HeatLoss_TempEnd = 200;
    a.HeatLoss_PercentStart = 0;
    a.HeatLoss_PercentEnd = 100;
    const RunStatus rated = CalcModelPerformance(form);
    ASSERT_TRUE(rated) << rated.message.toStdString();
    const SelectionState& s = selectionState();
    ASSERT_GT(s.SelDischargeTemp, 90);
    const double share = (s.SelDischargeTemp - 80) / 120;
    EXPECT_NEAR(SelHeatLossShare(s.SelDischargeTemp), share, 1e-12);
    const double loss = (1 - SelMotorEfficiency()) * s.SelPower * 1000 * share;  // W
    EXPECT_NEAR(s.SelHeatLoss, loss, 1e-9 * loss);
    const double q = fixtureCapacity(-20, 50) * 1000;
    EXPECT_NEAR(s.SelCoolingCapacity, q - loss, 1e-6 * q);
    EXPECT_GT(s.SelMassFlowInjection, 0);
    EXPECT_NEAR(s.SelMassFlowHP - s.SelMassFlowInjection, s.SelMassFlow, 1e-9 * s.SelMassFlowHP);

    // A special model (as groups 2 and 10) keeps the whole capacity.
    ratingState().SpecialModel = true;
    ASSERT_TRUE(CalcModelPerformance(form));
    EXPECT_EQ(selectionState().SelHeatLoss, 0);
    EXPECT_NEAR(selectionState().SelCoolingCapacity, q, 1e-6 * q);
}

TEST(ModelPerformanceRules, HeatLossShareFrequencyBandsAndMotorEfficiency)
{
    resetAppState();
    AppState& a = appState();
    a.HeatLoss_TempStart = 80;
    a.HeatLoss_TempEnd = 100;
    a.HeatLoss_PercentStart = 0;
    a.HeatLoss_PercentEnd = 100;
    EXPECT_NEAR(SelHeatLossShare(90.1), 0.505, 1e-12);
    EXPECT_EQ(SelHeatLossShare(80), 1.0);
    EXPECT_EQ(SelHeatLossShare(100), 1.0);
    // Equal start and end: every temperature is outside, nothing divides.
    a.HeatLoss_TempEnd = 80;
    EXPECT_EQ(SelHeatLossShare(80), 1.0);

    struct Band {
        int f, lo, hi;
    };
    for (const Band& b : {Band{10, 0, 20}, Band{20, 0, 20}, Band{21, 20, 26}, Band{35, 26, 35}, Band{45, 35, 45},
                          Band{46, 45, 60}, Band{60, 45, 60}, Band{70, 60, 0}}) {
        const FrequencyBand got = SelFrequencyBand(b.f);
        EXPECT_EQ(got.lo, b.lo) << b.f;
        EXPECT_EQ(got.hi, b.hi) << b.f;
    }
    // The default motor curve at full load: about 94 %.
    EXPECT_NEAR(SelMotorEfficiency(), (-0.004167 * 10000 + 0.903627 * 100 + 40.68) / 100, 1e-12);
    EXPECT_TRUE(SelRatedFromStoredPolys(QStringLiteral("98")));
    EXPECT_FALSE(SelFittedFromRatingPoints(QStringLiteral("98")));
    EXPECT_TRUE(SelRatedFromStoredPolys(QStringLiteral("219")));
    EXPECT_TRUE(SelFittedFromRatingPoints(QStringLiteral("219")));
    EXPECT_FALSE(SelRatedFromStoredPolys(QStringLiteral("301")));
}

// Series 91 with refrigerant record 98, which carries stored polynomials
// only: its model Z1 (ModelNo 11) has its own rows of power and capacity at
// 50 Hz and a power-factor curve in the centred power of group 9; a row of
// ModelNo 0 is the series' own, which every model scales.
bool openStoredFixture(FixtureDb& db)
{
    db.add(QStringLiteral("Serial"), {"SerialName", "SerialNo", "MainSerialName", "TE", "TC"},
           {{"Z", 91, "Z", "5", "40"}});
    db.add(QStringLiteral("Ref_Kind"), {"SerialNo", "Ref_Kind", "Ref_No", "K_Value", "SH", "SC"},
           {{91, "R134a", 98, 1.1, 5, 5}});
    db.add(QStringLiteral("Model"),
           {"RefNo", "ModelName", "ModelSerial", "ModelNo", "Q_Times", "P_Times", "PF_X0", "PF_X1", "PF_X2", "PF_m",
            "PF_s"},
           {{98, "Z1", 1, 11, 2.0, 1.5, 80, 5, -1, 30, 10}});
    QVariantList p{98, 11, "P", 50, 30000, 200};
    QVariantList q{98, 11, "Q", 50, 120000, 3000};
    QVariantList series{98, 0, "P", 50, 20000, 100};
    for (int k = 2; k < 15; ++k) {
        p << 0;
        q << 0;
        series << 0;
    }
    db.add(QStringLiteral("DataNEW"),
           {"Ref_No", "ModelNo", "Performance", "RPMIGV", "C0", "C1", "C2", "C3", "C4", "C5", "C6", "C7", "C8", "C9",
            "C10", "C11", "C12", "C13", "C14"},
           {p, q, series});
    return db.write() && installRefpropTables(db.dir(), {1}) && db.open() && makeSeriesCurrent(91);
}

TEST(ModelPerformanceStored, StoredPolynomialsAndPowerFactorCurve)
{
    resetSelectionLayerState();
    FixtureDb db;
    ASSERT_TRUE(openStoredFixture(db)) << db.error().toStdString();
    FakeSelectionForm form;
    ASSERT_TRUE(SelectionPrologue(form));
    ASSERT_TRUE(DMAllData().tbModel.Locate(QStringLiteral("ModelName"), QStringLiteral("Z1")));
    ratingState().CurRefNo = QStringLiteral("98");
    ratingState().CurModelNo = QStringLiteral("11");

    bool evaluated = false;
    // (30000 + 200 * TE) / 1000 * P_Times at TE 2.
    EXPECT_NEAR(EvalPoly15FromTable("98", "11", "P", "50", 2, 40, &evaluated), 30.4 * 1.5, 1e-9);
    EXPECT_TRUE(evaluated);
    EXPECT_EQ(EvalPoly15FromTable("98", "11", "P", "60", 2, 40, &evaluated), 0);
    EXPECT_FALSE(evaluated);
    EXPECT_FALSE(DMAllData().tbDataNEW.Filtered());

    ASSERT_TRUE(CalcModelPerformance(form));
    const SelectionState& s = selectionState();
    EXPECT_NEAR(s.SelPower, 45, 1e-9);  // SST 0: 30 kW x 1.5
    EXPECT_NEAR(s.SelCoolingCapacity, 240000, 1e-6 * 240000);
    // PF = 80 + 5 x + (-1) x^2 with x = (45 - 30) / 10.
    EXPECT_NEAR(s.SelPowerFactor, 80 + 5 * 1.5 - 1.5 * 1.5, 1e-12);
    EXPECT_DOUBLE_EQ(ratingState().PF_m, 30);

    // On a 60 Hz supply both carry Hz60Const.
    appState().Hz60Const = 1.2;
    form.power = QStringLiteral("460V-3-60Hz");
    ASSERT_TRUE(SelectionPrologue(form));
    ASSERT_TRUE(DMAllData().tbModel.Locate(QStringLiteral("ModelName"), QStringLiteral("Z1")));
    ASSERT_TRUE(CalcModelPerformance(form));
    EXPECT_NEAR(selectionState().SelPower, 45 * 1.2, 1e-9);

    // Coefficients so large that the curve gives no number: a damaged row of
    // the model, told as the tables' error naming it, not a power factor.
    for (const char* damage : {"PF_X0 = 1e308, PF_X1 = 1e308", "PF_X1 = -1e308, PF_X2 = -1e308"}) {
        SCOPED_TRACE(damage);
        DMAllData().Query1.ExecSQL(QStringLiteral("update Model set %1 where ModelNo = 11").arg(damage));
        ASSERT_TRUE(DMAllData().tbModel.Locate(QStringLiteral("ModelName"), QStringLiteral("Z1")));
        selectionState().SelPowerFactor = -1;
        QString told;
        try {
            (void)CalcModelPerformance(form);
        } catch (const DatabaseError& e) {
            told = e.message();
        }
        DMAllData().Query1.ExecSQL("update Model set PF_X0 = 80, PF_X1 = 5, PF_X2 = -1 where ModelNo = 11");
        EXPECT_EQ(told,
                  "the power-factor curve (fields 'PF_X0' to 'PF_X9' of the model 'Z1', ModelNo 11) gives no "
                  "finite value at this point: its coefficients lie far beyond any power factor");
        EXPECT_EQ(selectionState().SelPowerFactor, -1);
    }
    resetSelectionLayerState();
}

// What belongs to the model alone (its factors, its own stored rows) is a
// damaged row of that model, which the search leaves out; a stored row of
// ModelNo 0 belongs to the series and stays a table error.
TEST(ModelPerformanceStored, DamagedStoredRowsAreTheModelsOwnUnlessTheSeriesShareThem)
{
    resetSelectionLayerState();
    FixtureDb db;
    ASSERT_TRUE(openStoredFixture(db)) << db.error().toStdString();
    FakeSelectionForm form;
    ASSERT_TRUE(SelectionPrologue(form));
    RatingState& rs = ratingState();
    rs.CurRefNo = QStringLiteral("98");
    rs.CurModelNo = QStringLiteral("11");
    enum class Thrown { Nothing, ModelRow, Table };
    auto thrown = [](const std::function<void()>& call, QString& said) {
        said.clear();
        try {
            call();
        } catch (const ModelRowDamage& e) {
            said = e.message();
            return Thrown::ModelRow;
        } catch (const DatabaseError& e) {
            said = e.message();
            return Thrown::Table;
        }
        return Thrown::Nothing;
    };
    auto exec = [](const QString& sql) {
        DMAllData().Query1.ExecSQL(sql);
        ASSERT_TRUE(DMAllData().tbModel.Locate(QStringLiteral("ModelName"), QStringLiteral("Z1")));
    };
    auto poly15 = [&](const char* refNo) {
        return [refNo, &rs] {
            static_cast<void>(SelModelPoly15(QString::fromLatin1(refNo), rs.CurModelNo, QStringLiteral("P"),
                                             QStringLiteral("50"), QStringLiteral("100"), QStringLiteral("0"), 2, 40));
        };
    };
    auto rate = [&form] { static_cast<void>(CalcModelPerformance(form)); };
    QString said;

    ASSERT_TRUE(DMAllData().tbModel.Locate(QStringLiteral("ModelName"), QStringLiteral("Z1")));
    ASSERT_EQ(thrown(rate, said), Thrown::Nothing) << said.toStdString();
    ASSERT_EQ(thrown(poly15("98"), said), Thrown::Nothing) << said.toStdString();

    // The model's own stored row: a damaged row of the model, both where the
    // fixed-speed search reads it and through the general evaluator (series
    // 91 keeps a row per model).
    exec(QStringLiteral("update DataNEW set C0 = 'nan' where ModelNo = 11"));
    EXPECT_EQ(thrown(rate, said), Thrown::ModelRow);
    EXPECT_EQ(said, QStringLiteral("NAN is not a finite number (field 'C0')"));
    EXPECT_FALSE(DMAllData().tbDataNEW.Filtered());
    EXPECT_EQ(thrown(poly15("98"), said), Thrown::ModelRow);
    exec(QStringLiteral("update DataNEW set C0 = 30000 where ModelNo = 11 and Performance = 'P'"));
    exec(QStringLiteral("update DataNEW set C0 = 120000 where ModelNo = 11 and Performance = 'Q'"));

    // Its factor: the model's own, whichever row the evaluator reads.
    exec(QStringLiteral("update Model set P_Times = 'nan' where ModelNo = 11"));
    EXPECT_EQ(thrown(rate, said), Thrown::ModelRow);
    EXPECT_EQ(thrown(poly15("98"), said), Thrown::ModelRow);
    EXPECT_EQ(said, QStringLiteral("NAN is not a finite number (field 'P_Times' of the model 'Z1', ModelNo 11)"));
    exec(QStringLiteral("update Model set P_Times = 1.5 where ModelNo = 11"));

    // The series' row (a refrigerant record whose rows carry ModelNo 0): a
    // table error, as any damage the models share.
    exec(QStringLiteral("update DataNEW set C0 = 'nan' where ModelNo = 0"));
    EXPECT_EQ(thrown(poly15("98"), said), Thrown::Nothing);  // series 91 reads the model's own row
    appState().SerialNo = 331;
    EXPECT_EQ(thrown(poly15("98"), said), Thrown::Table);
    EXPECT_EQ(said, QStringLiteral("NAN is not a finite number (field 'C0')"));
    resetSelectionLayerState();
}

}  // namespace
