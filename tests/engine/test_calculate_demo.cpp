// End to end on the shipped demonstration data: the builder makes the
// program directory, and every series the main window offers is rated at its
// default conditions through Calculate, as the rating form would run it.
#include "engine/base/appstate.h"
#include "engine/base/messages.h"
#include "engine/base/numbers.h"
#include "engine/base/ratingstate.h"
#include "engine/data/datamodule.h"
#include "engine/fitting/ratingfits.h"
#include "engine/point/rangetest.h"
#include "engine/point/ratinginputs.h"
#include "engine/properties/refprops.h"
#include "engine/run/calculate.h"
#include "fixtures/fakeratingform.h"
#include "fixtures/testenv.h"
#include "test_calculate_support.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace {

class DemoRatings : public calctest::DemoDirectoryTest {
protected:
    // The series of the main window: every row of the series table.
    static QList<QPair<int, QString>> seriesRows()
    {
        QList<QPair<int, QString>> rows;
        TSafeTable& t = DMAllData().tbSerials;
        t.First();
        while (!t.Eof()) {
            rows.append({t.FieldByName("SerialNo").AsInteger(), t.FieldByName("MainSerialName").AsString()});
            t.Next();
        }
        return rows;
    }
};

TEST_F(DemoRatings, EverySeriesRatesAtItsDefaultConditions)
{
    const auto rows = seriesRows();
    ASSERT_GE(rows.size(), 19);
    // Low-temperature and high-temperature series fall outside the
    // air-conditioning COP band.
    const QStringList noCopBand = {"GQ", "WYII-PLUS", "GQII", "GW"};
    for (const auto& [serialNo, mainName] : rows) {
        FakeRatingForm form;
        QString error;
        const int group = serialTypeOf(serialNo);
        const int refIndex = calctest::defaultRefrigerantIndex(serialNo);
        ASSERT_TRUE(calctest::selectSeries(form, serialNo, refIndex, group == 10, &error)) << error.toStdString();
        SCOPED_TRACE(testing::Message() << "series " << serialNo << " (" << mainName.toStdString() << "), "
                                        << form.ComboRefrigerant.toStdString() << ", "
                                        << form.ComboCompType.toStdString() << ", " << form.ComboPower.toStdString()
                                        << ", TE " << form.EditTE.toStdString() << " TC " << form.EditTC.toStdString()
                                        << ", speed " << form.EditRPM.toStdString());

        MessageCapture messages;
        const CalculateResult r = Calculate();
        EXPECT_TRUE(r.completed) << r.message.toStdString();
        EXPECT_TRUE(r.formatted);
        EXPECT_EQ(messages.texts(), QStringList{});

        const RatingState& s = ratingState();
        EXPECT_GT(s.CoolingCapacity, 0);
        EXPECT_GT(s.PowerInput, 0);
        if (s.PowerInput > 0 && !noCopBand.contains(mainName)) {
            const double cop = s.CoolingCapacity / 1000 / s.PowerInput;
            EXPECT_GE(cop, 1.5);
            EXPECT_LE(cop, 9.0);
        }
        if (!isKJGroup(group)) {
            EXPECT_GT(s.CalcDischTemp, s.WorkTC);
        }
        // What the form shows agrees with the state.
        EXPECT_EQ(form.ResultLabels[4], FormatFloat("0.0", s.PowerInput));
        EXPECT_FALSE(form.ResultLabels[1].isEmpty());
        EXPECT_FALSE(s.TableCellResults[1].isEmpty());
    }
}

// The same ratings entered in Imperial units give the same figures, shown
// converted.
TEST_F(DemoRatings, ImperialEntriesRateTheSamePoint)
{
    auto toF = [](const QString& c) { return FloatToStr(StrToFloat(c).value() * 1.8 + 32); };
    // "Auto" (the KJ flash tank's economizer outlet) stays as it is.
    auto toFDiff = [](const QString& k) { return k == "Auto" ? k : FloatToStr(StrToFloat(k).value() * 1.8); };
    for (const auto& [serialNo, mainName] : seriesRows()) {
        FakeRatingForm form;
        QString error;
        const int group = serialTypeOf(serialNo);
        ASSERT_TRUE(
            calctest::selectSeries(form, serialNo, calctest::defaultRefrigerantIndex(serialNo), group == 10, &error))
            << error.toStdString();
        SCOPED_TRACE(testing::Message() << "series " << serialNo);
        appState().UnitSystem = 0;
        MessageCapture messages;
        ASSERT_TRUE(Calculate().formatted);
        const double capacity = ratingState().CoolingCapacity;
        const double power = ratingState().PowerInput;

        appState().UnitSystem = 1;
        form.EditTE = toF(form.EditTE);
        form.EditTC = toF(form.EditTC);
        form.EditDischTemp = toF(form.EditDischTemp);
        form.EditSuctionSH = toFDiff(form.EditSuctionSH);
        form.EditUsefulSH = toFDiff(form.EditUsefulSH);
        form.EditLiquidTemp = toFDiff(form.EditLiquidTemp);
        form.EditUsefulSH2 = toFDiff(form.EditUsefulSH2);
        form.EditSuctionSH2_KJM = toFDiff(form.EditSuctionSH2_KJM);
        const CalculateResult r = Calculate();
        EXPECT_TRUE(r.formatted) << r.message.toStdString();
        EXPECT_EQ(messages.count(), 0);
        EXPECT_NEAR(ratingState().CoolingCapacity, capacity, 1e-6 * capacity);
        EXPECT_NEAR(ratingState().PowerInput, power, 1e-6 * power);
        EXPECT_EQ(form.ResultLabels[1], FormatFloat("0.0", ratingState().CoolingCapacity / 1000 * 3.41180705543557));
    }
}

// Number of refrigerants of a series in the refrigerant table.
int refrigerantCount(int serialNo)
{
    TDMAllData& dm = DMAllData();
    if (!dm.tbSerials.Locate("SerialNo", serialNo))
        return 0;
    dm.tbRef_Kind.SetFilter("SerialNo = " + IntToStr(serialNo));
    dm.tbRef_Kind.SetFiltered(true);
    return dm.tbRef_Kind.RecordCount();
}

// Groups whose power factor comes from the model's curve (held to 70..95 %).
bool powerFactorFromCurve(int group)
{
    return group == 0 || group == 4 || group == 5 || group == 8 || group == 9 || group == 14;
}

// Every refrigerant and every model of every series, without and with the
// economizer box, rates at the series' default conditions: the tables hold
// what each group's calculation looks up for all of them, not only for the
// first entries of the lists.
TEST_F(DemoRatings, EveryRefrigerantModelAndEconomizerChoiceRates)
{
    const QStringList noCopBand = {"GQ", "WYII-PLUS", "GQII", "GW"};
    int rated = 0;
    for (const auto& [serialNo, mainName] : seriesRows()) {
        const int group = serialTypeOf(serialNo);
        const int refs = refrigerantCount(serialNo);
        EXPECT_GE(refs, 2) << "series " << serialNo;
        for (int ri = 0; ri < refs; ++ri) {
            int models = 1;
            for (int mi = 0; mi < models; ++mi) {
                for (const bool eco : {false, true}) {
                    FakeRatingForm form;
                    QString error;
                    ASSERT_TRUE(calctest::selectSeries(form, serialNo, ri, eco, &error, mi)) << error.toStdString();
                    models = DMAllData().tbModel.RecordCount();
                    SCOPED_TRACE(testing::Message()
                                 << "series " << serialNo << ", " << form.ComboRefrigerant.toStdString() << ", "
                                 << form.ComboCompType.toStdString() << (eco ? ", economizer" : ""));
                    MessageCapture messages;
                    const CalculateResult r = Calculate();
                    EXPECT_TRUE(r.completed) << r.message.toStdString();
                    EXPECT_TRUE(r.formatted);
                    EXPECT_EQ(messages.texts(), QStringList{});
                    const RatingState& s = ratingState();
                    EXPECT_GT(s.CoolingCapacity, 0);
                    EXPECT_GT(s.PowerInput, 0);
                    if (s.PowerInput > 0 && !noCopBand.contains(mainName)) {
                        const double cop = s.CoolingCapacity / 1000 / s.PowerInput;
                        EXPECT_GE(cop, 1.5);
                        EXPECT_LE(cop, 9.0);
                    }
                    if (!isKJGroup(group)) {
                        EXPECT_GT(s.CalcDischTemp, s.WorkTC);
                    }
                    // The swept volume of each model is the one its group's
                    // volumetric efficiency refers to.
                    EXPECT_GT(s.VolumetricEfficiency, 15.0);
                    EXPECT_LT(s.VolumetricEfficiency, 100.0);
                    // The model's power-factor curve is read in the variable
                    // the group evaluates it in, so the motor's power factor
                    // is the curve's and not one of its limits.
                    if (powerFactorFromCurve(group)) {
                        EXPECT_GT(appState().PointPF, 70.0);
                        EXPECT_LT(appState().PointPF, 95.0);
                    }
                    // The guide-vane machines run below their motor's maximum
                    // continuous current at the supply (a KJ_motor row exists:
                    // without one any current counts as too high).
                    if (group == 3 || group == 33 || group == 34) {
                        EXPECT_TRUE(form.visible.value("lbl_TE_M1", false));
                        EXPECT_FALSE(form.visible.value("lbl_TE_M2", true));
                    }
                    ++rated;
                }
            }
        }
    }
    EXPECT_GT(rated, 250);
}

// The textbook COP bands of screw compressors, rated through Calculate
// without economizer at the refrigerants' rating superheat and subcooling,
// wherever the point lies in the series' application range: at 5/45 deg C
// 3.5 .. 4.5 for R134a and R513A, 3.2 .. 4 for R22, R407C and R410A; at
// -35/40 deg C 1.0 .. 1.5 for every refrigerant.
TEST_F(DemoRatings, ScrewCopsAtTheReferencePointsLieInTheTextbookBands)
{
    struct Band {
        const char* te;
        const char* tc;
        QStringList refrigerants;  // empty: every refrigerant
        double lo, hi;
    };
    const Band bands[] = {
        {"5", "45", {"R134a", "R513A"}, 3.5, 4.5},
        {"5", "45", {"R22", "R407C", "R410A"}, 3.2, 4.0},
        {"-35", "40", {}, 1.0, 1.5},
    };
    int checked[3] = {0, 0, 0};
    for (const auto& [serialNo, mainName] : seriesRows()) {
        if (isKJGroup(serialTypeOf(serialNo)))
            continue;
        for (int ri = 0; ri < refrigerantCount(serialNo); ++ri) {
            for (int b = 0; b < 3; ++b) {
                FakeRatingForm form;
                QString error;
                ASSERT_TRUE(calctest::selectSeries(form, serialNo, ri, false, &error)) << error.toStdString();
                if (!bands[b].refrigerants.isEmpty() && !bands[b].refrigerants.contains(form.ComboRefrigerant))
                    continue;
                form.EditTE = bands[b].te;
                form.EditTC = bands[b].tc;
                if (!InApplicationRange(1, StrToFloat(form.EditTE).value(), StrToFloat(form.EditTC).value()))
                    continue;
                SCOPED_TRACE(testing::Message() << "series " << serialNo << ", " << form.ComboRefrigerant.toStdString()
                                                << " at " << bands[b].te << "/" << bands[b].tc);
                MessageCapture messages;
                const CalculateResult r = Calculate();
                ASSERT_TRUE(r.formatted) << r.message.toStdString() << messages.texts().join(" | ").toStdString();
                const RatingState& s = ratingState();
                const double cop = s.CoolingCapacity / 1000 / s.PowerInput;
                EXPECT_GE(cop, bands[b].lo);
                EXPECT_LE(cop, bands[b].hi);
                ++checked[b];
            }
        }
    }
    // Every screw series but the low-temperature ones covers 5/45; the
    // low-temperature series cover -35/40.
    EXPECT_GE(checked[0], 9);
    EXPECT_GE(checked[1], 12);
    EXPECT_GE(checked[2], 8);
}

// What one rating leaves: the texts shown, the table cells, the fitted
// coefficients and the property states of the fit's last point.
struct RatingFigures {
    std::array<QString, 27> texts;
    std::array<QString, 11> cells;
    RatingCoeffs power{}, capacity{};
    TSatByTResult satByT{};
    TStateResult statePT{};

    static RatingFigures now(const FakeRatingForm& form)
    {
        const RatingState& s = ratingState();
        RatingFigures f;
        f.texts = form.ResultLabels;
        f.cells = s.TableCellResults;
        f.power = s.PowerCoeffs;
        f.capacity = s.CapacityCoeffs;
        f.satByT = propertyResults().SatByT;
        f.statePT = propertyResults().StatePT;
        return f;
    }
    bool operator==(const RatingFigures& o) const
    {
        return texts == o.texts && cells == o.cells && power == o.power && capacity == o.capacity &&
               std::memcmp(&satByT, &o.satByT, sizeof satByT) == 0 &&
               std::memcmp(&statePT, &o.statePT, sizeof statePT) == 0;
    }
};

// Rates at te/tc on the form; the figures it leaves.
RatingFigures rateAt(FakeRatingForm& form, const QString& te, const QString& tc)
{
    form.EditTE = te;
    form.EditTC = tc;
    MessageCapture messages;
    const CalculateResult r = Calculate();
    EXPECT_TRUE(r.formatted) << r.message.toStdString() << messages.texts().join(" | ").toStdString();
    return RatingFigures::now(form);
}

TEST_F(DemoRatings, AFitKeptFromOtherConditionsRatesAsAFreshFit)
{
    // Fixed speed (plain and economizer road), per speed, stored polynomials
    // beside a fit.
    for (int serialNo : {4, 21, 22, 41, 51, 101, 131}) {
        SCOPED_TRACE(testing::Message() << "series " << serialNo);
        FakeRatingForm form;
        QString error;
        ASSERT_TRUE(calctest::selectSeries(form, serialNo, calctest::defaultRefrigerantIndex(serialNo),
                                           serialTypeOf(serialNo) == 10, &error))
            << error.toStdString();
        // The fit of the first rating (at the series' default point) serves
        // the second (other TE and TC, and so other superheat and
        // subcooling)...
        const QString te = FloatToStr(StrToFloat(form.EditTE).value() - 1);
        const QString tc = FloatToStr(StrToFloat(form.EditTC).value() + 2);
        const QString suction = form.EditSuctionSH, liquid = form.EditLiquidTemp;
        (void)rateAt(form, form.EditTE, form.EditTC);
        form.EditSuctionSH = FloatToStr(StrToFloat(suction).value() + 3);
        form.EditLiquidTemp = FloatToStr(StrToFloat(liquid).value() - 1);
        const RatingFigures kept = rateAt(form, te, tc);
        // ...which equals the rating with every kept fit dropped.
        AdvanceTablesGeneration();
        const RatingFigures fresh = rateAt(form, te, tc);
        EXPECT_TRUE(kept == fresh);
        EXPECT_EQ(kept.texts, fresh.texts);

        // The fit alone leaves the states of its last point at the entries
        // of the rating (the calculation overwrites them afterwards).
        if (serialTypeOf(serialNo) == 10)
            continue;
        auto fit = [&] {
            EXPECT_TRUE(ReadPerformanceInputs().ok);
            const RunStatus st =
                isFrequencyScrewGroup(serialTypeOf(serialNo)) ? FitPolynomialsPerSpeed() : FitPolynomialsFixedSpeed();
            EXPECT_TRUE(st.ok) << st.message.toStdString();
            return RatingFigures::now(form);
        };
        form.EditSuctionSH = suction;
        form.EditLiquidTemp = liquid;
        AdvanceTablesGeneration();
        (void)rateAt(form, form.EditTE, form.EditTC);
        form.EditSuctionSH = FloatToStr(StrToFloat(suction).value() + 3);
        form.EditLiquidTemp = FloatToStr(StrToFloat(liquid).value() - 1);
        form.EditTE = te;
        form.EditTC = tc;
        const RatingFigures keptFit = fit();
        AdvanceTablesGeneration();
        EXPECT_TRUE(keptFit == fit());
    }
}

TEST_F(DemoRatings, ATableEditDropsTheKeptFit)
{
    FakeRatingForm form;
    QString error;
    ASSERT_TRUE(calctest::selectSeries(form, 4, calctest::defaultRefrigerantIndex(4), false, &error))
        << error.toStdString();
    const RatingFigures before = rateAt(form, "0", "40");

    // The fit leaves the rating data filtered to its points: one of them
    // gets a tenth more capacity.
    TSafeTable& data = DMAllData().tbData;
    data.First();
    const double capacity = data.FieldByName("CAPACITY").AsFloat();
    data.Edit();
    data.FieldByName("CAPACITY").SetAsFloat(capacity * 1.1);
    data.Post();
    const RatingFigures edited = rateAt(form, "0", "40");
    EXPECT_FALSE(edited.capacity == before.capacity);
    EXPECT_NE(edited.texts[1], before.texts[1]);
    AdvanceTablesGeneration();
    EXPECT_TRUE(rateAt(form, "0", "40") == edited);

    // Back as it was: the first figures again.
    data.First();
    data.Edit();
    data.FieldByName("CAPACITY").SetAsFloat(capacity);
    data.Post();
    EXPECT_TRUE(rateAt(form, "0", "40") == before);
}

}  // namespace
