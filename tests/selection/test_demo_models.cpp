// The demonstration models as an application engineer checks them, on the
// shipped demonstration directory: every series' models rate differently and
// in size order on every path the program reads their data by (the rating
// form's calculation, which reads the stored polynomials where the series
// has them; the fits from the rating points; the selection's search), the
// selection brackets a requirement between two neighbouring models with the
// capacities those models rate, the inverter series' power is the motor's,
// the speed-controlled series' rating form shows the motor's current at the
// voltage of the speed (and a table cell shows the rating form's current),
// the selection the current at the supply, a Vi one step off
// the recommended one costs a few per cent, and the guide-vane series' surge
// lines lie in a centrifugal's range.
#include "../engine/test_calculate_support.h"
#include "engine/base/messages.h"
#include "engine/fitting/polyfit.h"
#include "engine/fitting/ratingfits.h"
#include "engine/run/calculate.h"
#include "rating/changevi.h"
#include "selection/modelperformance.h"
#include "selection/modelsearch.h"
#include "selection/selectionfits.h"
#include "selection/selectionport.h"
#include "selection/selectionrange.h"
#include "selection/selectionstate.h"
#include "shell/settingsfile.h"
#include "support_selection.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace {

// The selection window's entries, over plain members.
using SelectionEntries = FakeSelectionForm;

bool selectionSearches(int group)
{
    return group == 0 || group == 1 || group == 2 || group == 8 || group == 9 || group == 10 || group == 4 ||
           group == 5 || isKJGroup(group);
}
bool fixedSpeedSelection(int group)
{
    return group == 0 || group == 1 || group == 2 || group == 8 || group == 9 || group == 10;
}

class DemoModels : public calctest::DemoDirectoryTest {
protected:
    void SetUp() override
    {
        calctest::DemoDirectoryTest::SetUp();
        resetSelectionState();
    }

    static QList<int> series()
    {
        QList<int> rows;
        TSafeTable& t = DMAllData().tbSerials;
        t.First();
        while (!t.Eof()) {
            rows.append(t.FieldByName("SerialNo").AsInteger());
            t.Next();
        }
        return rows;
    }

    // The rating form at the series' defaults with model `mi`, calculated.
    static bool rate(FakeRatingForm& form, int serialNo, int mi, int refIndex, QString* why, const QString& speed = {})
    {
        const int group = serialTypeOf(serialNo);
        if (!calctest::selectSeries(form, serialNo, refIndex, group == 10 || group == 12, why, mi))
            return false;
        if (!speed.isEmpty())
            form.EditRPM = speed;
        if (isKJGroup(group))
            form.ComboCompTypeChange();
        MessageCapture messages;
        const CalculateResult r = Calculate();
        if (!r.formatted)
            *why = r.message + messages.texts().join(" | ");
        return r.formatted;
    }

    static int refrigerantCount(int serialNo)
    {
        TDMAllData& dm = DMAllData();
        if (!dm.tbSerials.Locate("SerialNo", serialNo))
            return 0;
        dm.tbRef_Kind.SetFilter("SerialNo = " + IntToStr(serialNo));
        dm.tbRef_Kind.SetFiltered(true);
        return dm.tbRef_Kind.RecordCount();
    }

    static int modelCount(int serialNo, int refIndex)
    {
        FakeRatingForm form;
        QString why;
        calctest::selectSeries(form, serialNo, refIndex, false, &why);
        return DMAllData().tbModel.RecordCount();
    }

    // Capacity (kW) of the rating points of the series group fitted as the
    // rating form fits them before its calculation, at the rated point.
    static double dataCapacity(int group)
    {
        RunStatus fit = RunStatus::success();
        const RatingState& s = ratingState();
        if (isFrequencyScrewGroup(group))
            fit = FitPolynomialsPerSpeed();
        else if (isFixedSpeedKJGroup(group))
            fit = FitPolynomialsAtSpeed(100);
        else if (group == 34 || group == 35)
            fit = FitPolynomialsAtSpeed(static_cast<int>(s.CurRPM));
        else
            fit = FitPolynomialsFixedSpeed();
        if (!fit)
            return -1;
        return Calc_Result(s.CapacityCoeffs, s.WorkTE, s.WorkTC) / 1000;
    }

    // The selection window on the series, refrigerant and speed the rating
    // form used, with the rating superheat and subcooling.
    static void selectionEntries(SelectionEntries& f, const FakeRatingForm& rated, int serialNo)
    {
        const int group = serialTypeOf(serialNo);
        AppState& a = appState();
        a.SerialNo = serialNo;
        a.Serial_Type = group;
        DMAllData().tbSerials.Locate("SerialNo", serialNo);
        LoadSelectionSpeedLimits(group);
        f.refrigerant = rated.ComboRefrigerant;
        f.te = rated.EditTE;
        f.tc = rated.EditTC;
        f.rpm = group == 3 || group == 33 ? rated.EditRPM2.isEmpty() ? rated.EditRPM : rated.EditRPM2 : rated.EditRPM;
        if (isFixedSpeedKJGroup(group))
            f.rpm = QStringLiteral("100");
        f.suction = f.useful = isKJGroup(group) ? FloatToStr(a.ST_Superheat_Suction) : rated.EditSuctionSH;
        f.liquid = isKJGroup(group) ? FloatToStr(a.CT_SubCooling) : DMAllData().tbRef_Kind.FieldByName("SC").AsString();
        // The selection window's own refrigerant choice: its model list
        // (the rating may have left the model table filtered to its model).
        DMAllData().tbModel.SetFiltered(false);
        (void)f.ComboRefrigerantChange();  // its failure shows in the ratings that follow
    }

    // Capacity (kW) of every model on the selection's path; empty when the
    // search fails.
    // With `heatLossKw`, the heat each model's capacity lost to the
    // selection's heat-loss step of hot machines (fixed-speed search only;
    // 0 elsewhere).
    static QList<double> selectionCapacities(SelectionEntries& f, int group, QString* why,
                                             QList<double>* heatLossKw = nullptr)
    {
        QList<double> caps;
        MessageCapture messages;
        SelectionState& s = selectionState();
        if (fixedSpeedSelection(group)) {
            if (!SelectionPrologue(f)) {
                *why = messages.last();
                return {};
            }
            TSafeTable& model = DMAllData().tbModel;
            RatingState& rs = ratingState();
            rs.CurRefNo = DMAllData().tbRef_Kind.FieldByName("Ref_No").AsString();
            // Every model of the refrigerant (a rating may leave the table
            // filtered to its model).
            model.SetFiltered(false);
            model.First();
            while (!model.Eof()) {
                rs.CurModelNo = model.FieldByName("ModelNo").AsString();
                const RunStatus r = CalcModelPerformance(f);
                if (!r) {
                    *why = r.message;
                    return {};
                }
                caps.append(s.SelCoolingCapacity / 1000);
                if (heatLossKw)
                    heatLossKw->append(s.SelHeatLoss / 1000);
                model.Next();
            }
            return caps;
        }
        f.coolCapac = QStringLiteral("1000000");
        const SelectionOutcome o = SelectionCalculate(f);
        if (o.end != SelectionEnd::Done) {
            *why = messages.last();
            return {};
        }
        const int n = static_cast<int>(s.SelModelNoList.size()) - 1;
        for (int i = 1; i <= n; ++i)
            if (s.SelModelCapacityCoeffs[i]) {
                caps.append(EvalPoly10(*s.SelModelCapacityCoeffs[i], s.SelTE, s.SelTC) / 1000);
                if (heatLossKw)
                    heatLossKw->append(0);
            }
        return caps;
    }
};

void expectSizeOrder(const QList<double>& caps, const std::string& path)
{
    for (int i = 1; i < caps.size(); ++i)
        EXPECT_GT(caps[i], caps[i - 1] * 1.1)
            << path << ": model " << i + 1 << " " << caps[i] << " kW after " << caps[i - 1] << " kW";
}

// The models of one path, relative to the first, as on another path.
void expectSameSizes(const QList<double>& a, const QList<double>& b, const std::string& what)
{
    ASSERT_EQ(a.size(), b.size()) << what;
    for (int i = 1; i < a.size(); ++i)
        EXPECT_NEAR(a[i] / a[0], b[i] / b[0], 0.01 * a[i] / a[0]) << what << ", model " << i + 1;
}

TEST_F(DemoModels, EveryPathRatesEachModelByItsSize)
{
    // Every refrigerant of every series.
    std::vector<std::pair<int, int>> cases;
    for (const int serialNo : series())
        for (int ref = 0; ref < refrigerantCount(serialNo); ++ref)
            cases.push_back({serialNo, ref});
    int paths = 0;
    for (const auto& [serialNo, ref] : cases) {
        const int group = serialTypeOf(serialNo);
        const int n = modelCount(serialNo, ref);
        SCOPED_TRACE(testing::Message() << "series " << serialNo << ", refrigerant " << ref);
        ASSERT_GE(n, 2);
        ++paths;
        QList<double> rated, data;
        FakeRatingForm form;
        for (int mi = 0; mi < n; ++mi) {
            QString why;
            ASSERT_TRUE(rate(form, serialNo, mi, ref, &why)) << why.toStdString();
            rated.append(ratingState().CoolingCapacity / 1000);
            data.append(dataCapacity(group));
        }
        expectSizeOrder(rated, "rating");
        expectSizeOrder(data, "rating points");
        expectSameSizes(rated, data, "rating and rating points");
        // Where the rating reads the rating points or the plain stored
        // polynomials of the same machine, the two agree in size too.
        if (group == 0 || group == 4 || group == 5 || group == 8 || group == 9 || group == 14 || group == 2 ||
            group == 15) {
            EXPECT_NEAR(rated[0], data[0], 0.03 * data[0]);
        }
        if (!selectionSearches(group) || serialNo == 331)
            continue;
        SelectionEntries f;
        selectionEntries(f, form, serialNo);
        QString why;
        const QList<double> selected = selectionCapacities(f, group, &why);
        ASSERT_EQ(selected.size(), n) << why.toStdString();
        expectSizeOrder(selected, "selection");
        expectSameSizes(data, selected, "rating points and selection");
    }
    EXPECT_GT(paths, 35);
}

TEST_F(DemoModels, SelectionBracketsARequirementWithTheModelsRatedCapacities)
{
    for (const int serialNo : series()) {
        const int group = serialTypeOf(serialNo);
        if (!selectionSearches(group) || serialNo == 331)
            continue;
        SCOPED_TRACE(testing::Message() << "series " << serialNo);
        const int ref = calctest::defaultRefrigerantIndex(serialNo);
        FakeRatingForm form;
        QString why;
        ASSERT_TRUE(rate(form, serialNo, 0, ref, &why)) << why.toStdString();
        SelectionEntries f;
        selectionEntries(f, form, serialNo);
        const QList<double> caps = selectionCapacities(f, group, &why);
        ASSERT_GE(caps.size(), 2) << why.toStdString();
        // A requirement between each pair of neighbouring models.
        for (int k = 1; k < caps.size(); ++k) {
            SCOPED_TRACE(testing::Message() << "between models " << k << " and " << k + 1);
            f.coolCapac = FloatToStr((caps[k - 1] + caps[k]) / 2);
            MessageCapture messages;
            const SelectionOutcome o = SelectionCalculate(f);
            ASSERT_EQ(o.end, SelectionEnd::Done) << messages.last().toStdString();
            EXPECT_EQ(o.lower, k);
            EXPECT_EQ(o.upper, k + 1);
            const SelectionState& s = selectionState();
            EXPECT_NE(s.SelResultTexts[1][0], s.SelResultTexts[2][0]);
            EXPECT_NEAR(StrToFloat(s.SelResultTexts[1][1]).value_or(0), caps[k - 1], 0.01 * caps[k - 1] + 0.05);
            EXPECT_NEAR(StrToFloat(s.SelResultTexts[2][1]).value_or(0), caps[k], 0.01 * caps[k] + 0.05);
        }
    }
}

// The frequency-controlled screws' power input is the compressor motor's,
// without a converter loss: at 50 Hz it is that of the fixed-speed machine of
// the same size on the same refrigerant. Their power factor is the motor's
// curve in the power, as on the fixed-speed models: lower at the light load
// of a low speed.
TEST_F(DemoModels, InverterSeriesPowerIsTheMotorsWithItsPowerFactorCurve)
{
    QString why;
    FakeRatingForm fixed;
    ASSERT_TRUE(rate(fixed, 4, 0, 0, &why)) << why.toStdString();
    const double fixedPower = ratingState().PowerInput, fixedPf = ratingState().PowerFactor;
    const double fixedCapacity = ratingState().CoolingCapacity;
    {
        FakeRatingForm drive;
        ASSERT_TRUE(rate(drive, 41, 0, 0, &why, "50")) << why.toStdString();
        EXPECT_NEAR(ratingState().PowerInput, fixedPower, 0.002 * fixedPower);
        EXPECT_NEAR(ratingState().CoolingCapacity, fixedCapacity, 0.002 * fixedCapacity);
        EXPECT_NEAR(ratingState().PowerFactor, fixedPf, 0.1);
    }
    for (const int serialNo : {41, 51}) {
        SCOPED_TRACE(testing::Message() << "series " << serialNo);
        double lastPower = 0, lastPf = 0;
        for (const int speed : {30, 40, 50}) {
            FakeRatingForm form;
            ASSERT_TRUE(rate(form, serialNo, 1, 0, &why, QString::number(speed))) << why.toStdString();
            const RatingState& rs = ratingState();
            SCOPED_TRACE(testing::Message() << speed << " Hz: " << rs.PowerInput << " kW, PF " << rs.PowerFactor);
            // The model's curve (66 + 30 u - 8 u^2 in the load u = P / P_rated)
            // at the power of the point.
            double curve = 0;
            for (int k = 9; k >= 0; --k)
                curve = curve * rs.PowerInput + rs.PF_X[static_cast<size_t>(k)];
            EXPECT_NEAR(rs.PowerFactor, std::clamp(curve, 70.0, 95.0), 1e-9);
            EXPECT_GT(rs.PowerFactor, 75);
            EXPECT_LT(rs.PowerFactor, 92);
            EXPECT_GT(rs.PowerInput, lastPower);
            EXPECT_GT(rs.PowerFactor, lastPf);
            lastPower = rs.PowerInput;
            lastPf = rs.PowerFactor;
        }
    }
}

// The current the rating form shows for the speed-controlled drives is the
// motor's: the power input at the voltage of the running speed (the supply
// voltage x speed / the top of the speed entry, the voltage following the
// frequency) with the model's power factor, so it stays near its value as
// the speed falls.
TEST_F(DemoModels, InverterCurrentIsTheMotorsAtTheVoltageOfTheSpeed)
{
    for (const int serialNo : {41, 51}) {
        SCOPED_TRACE(testing::Message() << "series " << serialNo);
        std::map<int, std::pair<double, double>> at;  // speed -> power (kW), current (A)
        double lastPower = 0;
        for (const int speed : {30, 40, 50}) {
            FakeRatingForm form;
            QString why;
            ASSERT_TRUE(rate(form, serialNo, 1, 0, &why, QString::number(speed))) << why.toStdString();
            const RatingState& rs = ratingState();
            const double current = StrToFloat(form.ResultLabels[5]).value_or(0), power = rs.PowerInput;
            SCOPED_TRACE(testing::Message() << speed << " Hz: " << power << " kW, " << current << " A");
            EXPECT_GT(power, lastPower);
            // At 30 Hz and at the top of the entry (the 50 Hz of the supply).
            const double volt = rs.SupplyVolt * double(speed) / form.UpDownRPMMaxValue;
            EXPECT_EQ(form.ResultLabels[5], FormatFloat("0.0", power * 1000 / volt / rs.PowerFactor * 100 / 1.732));
            EXPECT_EQ(rs.TableCellResults[3], form.ResultLabels[5]);
            at[speed] = {power, current};
            lastPower = power;
        }
        // Near its value as the speed falls (not in proportion to the power).
        const double powerRatio = at[30].first / at[50].first, currentRatio = at[30].second / at[50].second;
        EXPECT_LT(powerRatio, 0.75);
        EXPECT_GT(currentRatio, 0.8);
    }
}

// The selection's current of an inverter screw is the current at the
// supply: its power at the supply's voltage with the standard power factor,
// whatever the speed, on each supply the window lists. So a model's current
// at 30 and at 50 Hz is in the ratio of its powers.
TEST_F(DemoModels, SelectionInverterCurrentIsTheCurrentAtTheSupply)
{
    const struct {
        const char* supply;
        int volt;
    } supplies[] = {{"380V-3-50Hz", 380}, {"400V-3-50Hz", 400}, {"460V-3-60Hz", 460}};
    for (const int serialNo : {41, 51}) {
        FakeRatingForm form;
        QString why;
        ASSERT_TRUE(rate(form, serialNo, 0, 0, &why)) << why.toStdString();
        const QString model = form.ComboCompType;
        const double requirement = ratingState().CoolingCapacity / 1000;
        for (const auto& s : supplies) {
            std::map<int, std::pair<double, double>> at;  // speed -> power (kW), current (A)
            for (const int speed : {30, 50, 60}) {
                SCOPED_TRACE(testing::Message() << "series " << serialNo << ", " << s.supply << ", " << speed << " Hz");
                SelectionEntries f;
                selectionEntries(f, form, serialNo);
                f.power = QString::fromLatin1(s.supply);
                f.rpm = QString::number(speed);
                // Just below the smallest model's capacity: it fills column 2.
                f.coolCapac = FloatToStr(requirement * speed / 50 * 0.9);
                MessageCapture messages;
                ASSERT_EQ(SelectionCalculate(f).end, SelectionEnd::Done) << messages.texts().join(" | ").toStdString();
                const SelectionState& sel = selectionState();
                EXPECT_EQ(sel.SelSupplyVolt, s.volt);
                ASSERT_EQ(sel.SelResultTexts[2][0], model);
                const auto selPower = StrToFloat(sel.SelResultTexts[2][4]);
                const auto selCurrent = StrToFloat(sel.SelResultTexts[2][5]);
                ASSERT_TRUE(selPower && selCurrent);
                const double perKW = 1000.0 / s.volt / sel.SelPowerFactor * 100 / 1.732;
                // (Both figures are shown to 0.1.)
                EXPECT_NEAR(*selCurrent, *selPower * perKW, 0.05 * perKW + 0.051);
                at[speed] = {*selPower, *selCurrent};
            }
            const double powerRatio = at[30].first / at[50].first, currentRatio = at[30].second / at[50].second;
            EXPECT_LT(powerRatio, 0.75);
            EXPECT_NEAR(currentRatio, powerRatio, 0.01);
        }
    }
}

// The inverter screws' performance notes speak only of speeds their models
// run at, in every language: where the envelope narrows lies inside the
// models' speed range, below its top.
TEST_F(DemoModels, InverterNotesNameOnlySpeedsTheModelsRun)
{
    for (const int serialNo : {41, 51}) {
        FakeRatingForm form;
        QString why;
        ASSERT_TRUE(rate(form, serialNo, 0, 0, &why)) << why.toStdString();
        TSafeTable& model = DMAllData().tbModel;
        const int lo = model.FieldByName("RPM_Limit_Lo").AsInteger(),
                  hi = model.FieldByName("RPM_Limit_Hi").AsInteger();
        ASSERT_LT(lo, hi);
        for (const char* suffix : {"eng", "GB", "TR", "RUS"}) {
            QFile file(appState().AppDir + "Tdata/Performance notes_VD5-AV_" + suffix + ".txt");
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
            const QString text = QString::fromUtf8(file.readAll());
            static const QRegularExpression speed(QStringLiteral("(\\d+)\\s*(Hz|Гц)"));
            int named = 0;
            for (auto it = speed.globalMatch(text); it.hasNext(); ++named) {
                const int hz = it.next().captured(1).toInt();
                EXPECT_TRUE(hz >= lo && hz < hi) << suffix << ": " << hz << " Hz outside " << lo << ".." << hi;
            }
            EXPECT_GE(named, 1) << suffix;
        }
    }
}

// A table cell shows the current the rating form shows at the same point,
// for every speed-controlled series of the demonstration set (the inverter
// screws on every supply their models offer, GQ-V at its own speeds), at
// three speeds up to the top of the entry.
TEST_F(DemoModels, SpeedControlledTableCellCurrentIsTheRatingFormsCurrent)
{
    const struct {
        int serialNo;
        std::vector<const char*> speeds;
    } drives[] = {{41, {"30", "40", "50"}}, {51, {"30", "40", "50"}}, {105, {"30", "50", "80"}}};
    for (const auto& d : drives) {
        const int n = modelCount(d.serialNo, 0);
        ASSERT_GE(n, 1);
        for (int mi = 0; mi < n; ++mi) {
            FakeRatingForm form;
            QString why;
            ASSERT_TRUE(rate(form, d.serialNo, mi, 0, &why)) << why.toStdString();
            QStringList supplies;
            TSafeTable& hzVolt = DMAllData().tbHz_Volt;
            for (hzVolt.First(); !hzVolt.Eof(); hzVolt.Next())
                supplies << calctest::supplyText(d.serialNo, serialTypeOf(d.serialNo),
                                                 hzVolt.FieldByName("Volt").AsString(),
                                                 hzVolt.FieldByName("Hz").AsString());
            ASSERT_FALSE(supplies.isEmpty());
            for (const QString& supply : supplies)
                for (const char* speed : d.speeds) {
                    SCOPED_TRACE(testing::Message() << "series " << d.serialNo << ", model " << mi + 1 << ", "
                                                    << supply.toStdString() << ", " << speed);
                    form.ComboPower = supply;
                    form.EditRPM = QString::fromLatin1(speed);
                    if (d.serialNo == 105)
                        form.UpDownRPMMaxValue = ratingState().RpmLimitHi;
                    MessageCapture messages;
                    const CalculateResult r = Calculate();
                    ASSERT_TRUE(r.formatted) << (r.message + messages.texts().join(" | ")).toStdString();
                    const RatingState& rs = ratingState();
                    EXPECT_EQ(rs.TableCellResults[3], form.ResultLabels[5]);
                    EXPECT_EQ(rs.TableCellResults[2], form.ResultLabels[4]);
                    // At the voltage of the speed.
                    const double volt = rs.SupplyVolt * StrToFloat(speed).value() / form.UpDownRPMMaxValue;
                    EXPECT_NEAR(appState().PointCurrent, rs.PowerInput * 1000 / volt / rs.PowerFactor * 100 / 1.732,
                                1e-9);
                }
        }
    }
}

TEST_F(DemoModels, ViOneStepOffCostsAFewPerCent)
{
    // The settings the demonstration directory ships with.
    ASSERT_TRUE(loadInformFile(appState().AppDir));
    int checked = 0;
    for (const int serialNo : series()) {
        const int group = serialTypeOf(serialNo);
        if (!ViRecalculatesGroup(group))
            continue;
        SCOPED_TRACE(testing::Message() << "series " << serialNo);
        FakeRatingForm form;
        QString why;
        ASSERT_TRUE(rate(form, serialNo, 0, calctest::defaultRefrigerantIndex(serialNo), &why)) << why.toStdString();
        const RatingState& rs = ratingState();
        const QString recommended = FloatToStr(rs.IdealVi);
        const QStringList list = ViValueList(group, serialNo, propertyResults().RefTableNo, recommended);
        // The neighbours of the recommended Vi in the list.
        std::optional<double> below, above;
        for (const QString& t : list) {
            const double v = StrToFloat(QString(t).replace(',', '.')).value();
            if (v < rs.IdealVi && (!below || v > *below))
                below = v;
            if (v > rs.IdealVi && (!above || v < *above))
                above = v;
        }
        for (const auto& selected : {below, above}) {
            if (!selected)
                continue;
            ViCorrectionInput in;
            in.condPressure = rs.CondPressure;
            in.evapPressure = rs.EvapPressure;
            in.k = rs.RefK_Value;
            in.recommendedVi = rs.IdealVi;
            in.selectedVi = *selected;
            in.basePower = rs.PowerInput;
            in.polyCapacity = rs.PolyCapacity;
            in.viPower = appState().Vi_Power;
            in.superComp = appState().SuperComp;
            in.lessComp = appState().LessComp;
            const auto out = ViCorrectionOf(in);
            ASSERT_TRUE(out);
            const double dq = 1 - out->correctedCapacity / out->baseCapacity;
            const double dp = out->correctedPower / in.basePower - 1;
            SCOPED_TRACE(testing::Message() << "Vi " << rs.IdealVi << " -> " << *selected);
            EXPECT_GT(dq, 0.003);
            EXPECT_LT(dq, 0.05);
            EXPECT_GT(dp, 0.005);
            EXPECT_LT(dp, 0.08);
            ++checked;
        }
    }
    EXPECT_GT(checked, 8);
}

// With the economizer on and the liquid temperature "Auto", the screws rate
// the points of their range whose lift is that of a chiller or colder (10/40
// °C on R407C among them); only at lifts below about 20 K, where the port
// pressure reaches the liquid's saturation and no economizer pays, is the
// point refused.
TEST_F(DemoModels, EconomizerRatesTheOrdinaryPointsOfTheRange)
{
    int rated = 0;
    for (const int serialNo : series()) {
        const int group = serialTypeOf(serialNo);
        if (group != 0 && group != 4 && group != 5 && group != 9)
            continue;
        for (int ref = 0;; ++ref) {
            FakeRatingForm probe;
            QString why;
            if (!calctest::selectSeries(probe, serialNo, ref, true, &why))
                break;
            if (probe.ComboRefrigerant != "R407C" && probe.ComboRefrigerant != "R22")
                continue;
            for (const auto& [te, tc] : {std::pair{10, 40}, {5, 40}, {0, 45}, {-10, 40}, {10, 35}, {5, 50}}) {
                // Group 9's economizer range ends at 5 °C.
                if (group == 9 && te > 5)
                    continue;
                FakeRatingForm form;
                ASSERT_TRUE(calctest::selectSeries(form, serialNo, ref, true, &why)) << why.toStdString();
                form.EditTE = IntToStr(te);
                form.EditTC = IntToStr(tc);
                form.EditLiquidTemp = "Auto";
                SCOPED_TRACE(testing::Message() << "series " << serialNo << " " << form.ComboRefrigerant.toStdString()
                                                << " at " << te << "/" << tc);
                MessageCapture messages;
                const CalculateResult r = Calculate();
                EXPECT_TRUE(r.formatted) << r.message.toStdString() << messages.texts().join(" | ").toStdString();
                EXPECT_LT(ratingState().SatEcoTemp, StrToFloat(form.ResultLabels[11]).value_or(-99));
                ++rated;
            }
        }
    }
    EXPECT_GT(rated, 20);
}

TEST_F(DemoModels, GuideVaneSurgeRatioIsACentrifugals)
{
    for (const int serialNo : series()) {
        const int group = serialTypeOf(serialNo);
        if (!isKJGroup(group))
            continue;
        for (int ref = 0; ref < 2; ++ref) {
            SCOPED_TRACE(testing::Message() << "series " << serialNo << ", refrigerant " << ref);
            FakeRatingForm form;
            QString why;
            ASSERT_TRUE(calctest::selectSeries(form, serialNo, ref, true, &why)) << why.toStdString();
            const RatingState& s = ratingState();
            // Fully open at the highest speed the model offers.
            double ratio = 0;
            if (isFixedSpeedKJGroup(group)) {
                for (int i = 0; i <= 4; ++i)
                    ratio += s.PF_X[static_cast<size_t>(i)] * std::pow(100.0, i);
            } else {
                form.EditRPM = IntToStr(s.RpmLimitHi);
                form.EditRPM2 = "100";
                ratio = calctest::kjMaxPressureRatio(form, group);
            }
            // Above the lift of the rated point (6/38 °C: about 2.7), within
            // what the compressor's impellers make.
            EXPECT_GT(ratio, 2.7);
            EXPECT_LT(ratio, 4.5);
        }
    }
}

// One model, one capacity: the selection and the rating form give each model
// of every series the selection searches, on every refrigerant, the same
// capacity at the same entries, within 1 %: the economizer as the rating form
// runs the series (on for the screws rated from stored polynomials, whose box
// it ticks for good, off elsewhere), at the series' default SST and SCT, once
// at the rating data's superheat, subcooling and the rating form's starting
// speed, once at the selection window's defaults (5 K superheat, 5 K
// subcooling, its starting speed: 60 Hz for the inverter screws, the highest
// for the variable-speed centrifugals; KJ-V at 48 Hz, as below 45 Hz the
// default lift lies beyond its surge line), and for the series whose rating
// form starts from other entries (0.1 K subcooling, 10 K superheat) at those,
// also at a second operating point. Two differences
// belong to the two calculations, not to the data, and are taken out by name
// before the comparison:
// - the selection takes the motor's heat off the capacity of a hot machine
//   (discharge temperature without oil cooling above 90 deg C: ammonia, R22
//   at a low evaporating temperature), which the rating form counts in the
//   useful capacity instead;
// - the series rated from stored sets with and without economizer (22)
//   scales its capacity without the economizer to the entered superheat by
//   the suction enthalpies only, not by the suction gas's density as every
//   other path does.
TEST_F(DemoModels, SelectionAndRatingFormGiveEachModelTheSameCapacity)
{
    enum class From { RatingData, SelectionDefaults, RatingFormDefaults };
    struct Entries {
        const char* name;
        From from;
        const char* te;  // the SST and SCT ("" the series' defaults)
        const char* tc;
    };
    // The series whose rating form starts from 0.1 K subcooling and 10 K
    // superheat.
    auto ownDefaults = [](int group) { return group == 8 || group == 10; };
    int compared = 0;
    for (const Entries& e : {Entries{"rating data's conditions", From::RatingData, "", ""},
                             Entries{"selection's defaults", From::SelectionDefaults, "", ""},
                             Entries{"rating form's defaults", From::RatingFormDefaults, "", ""},
                             Entries{"rating form's defaults, -30/40", From::RatingFormDefaults, "-30", "40"}})
        for (const int serialNo : series()) {
            const int group = serialTypeOf(serialNo);
            if (!selectionSearches(group) || (e.from == From::RatingFormDefaults && !ownDefaults(group)))
                continue;
            for (int ref = 0; ref < refrigerantCount(serialNo); ++ref) {
                SCOPED_TRACE(testing::Message() << e.name << ", series " << serialNo << ", refrigerant " << ref);
                // Each series on fresh program state, as a window opened on
                // it has (nothing of another series' search carries over).
                SetUp();
                const int n = modelCount(serialNo, ref);
                QList<double> rated, densityRatio;
                FakeRatingForm form;
                for (int mi = 0; mi < n; ++mi) {
                    QString why;
                    ASSERT_TRUE(calctest::selectSeries(form, serialNo, ref, isStoredPolyGroup(group), &why, mi))
                        << why.toStdString();
                    if (e.from == From::SelectionDefaults && !isKJGroup(group)) {
                        form.EditSuctionSH = form.EditUsefulSH = QStringLiteral("5");
                        form.EditLiquidTemp = QStringLiteral("5");
                    }
                    if (e.from == From::RatingFormDefaults) {
                        form.EditSuctionSH = form.EditUsefulSH = QStringLiteral("10");
                        form.EditLiquidTemp = QStringLiteral("0.1");
                    }
                    if (*e.te) {
                        form.EditTE = QString::fromLatin1(e.te);
                        form.EditTC = QString::fromLatin1(e.tc);
                    }
                    if (e.from == From::SelectionDefaults && isFrequencyScrewGroup(group)) {
                        // 60 Hz, on the models' 60 Hz supply.
                        form.ComboPower = calctest::supplyText(serialNo, group, "460", "60");
                        form.UpDownRPMMaxValue = 60;
                        form.EditRPM = QStringLiteral("60");
                    }
                    if (e.from == From::SelectionDefaults && group == 34)
                        form.EditRPM = QStringLiteral("48");
                    if (e.from == From::SelectionDefaults && group == 35)
                        form.EditRPM = IntToStr(ratingState().RpmLimitHi);
                    if (isKJGroup(group))
                        form.ComboCompTypeChange();
                    MessageCapture messages;
                    const CalculateResult r = Calculate();
                    ASSERT_TRUE(r.formatted) << (r.message + messages.texts().join(" | ")).toStdString();
                    // Inside the application: no warning.
                    EXPECT_EQ(messages.count(), 0) << messages.texts().join(" | ").toStdString();
                    const RatingState& rs = ratingState();
                    rated.append(rs.CoolingCapacity / 1000);
                    densityRatio.append(rs.RatingSpecVolume / rs.SuctionSpecVolume);
                }
                SelectionEntries f;
                selectionEntries(f, form, serialNo);
                f.suction = f.useful = isKJGroup(group) ? f.suction : form.EditSuctionSH;
                f.liquid = isKJGroup(group) ? f.liquid : form.EditLiquidTemp;
                QString why;
                QList<double> heatLoss;
                QList<double> selected = selectionCapacities(f, group, &why, &heatLoss);
                if (serialNo == 331) {
                    // The heat pump's search rates from its stored polynomials:
                    // its two models as the columns show them, the first for a
                    // tiny requirement, the last for a huge one.
                    selected.clear();
                    heatLoss.clear();
                    for (auto [requirement, column] : {std::pair{"0.001", 2}, std::pair{"1000000", 1}}) {
                        f.coolCapac = QString::fromLatin1(requirement);
                        MessageCapture messages;
                        ASSERT_EQ(SelectionCalculate(f).end, SelectionEnd::Done) << messages.last().toStdString();
                        selected.append(StrToFloat(selectionState().SelResultTexts[column][1]).value_or(0));
                        heatLoss.append(0);
                    }
                }
                ASSERT_EQ(selected.size(), n) << why.toStdString();
                for (int mi = 0; mi < n; ++mi) {
                    SCOPED_TRACE(testing::Message()
                                 << "model " << mi + 1 << ": rating form " << rated[mi] << " kW, selection "
                                 << selected[mi] << " kW, heat loss " << heatLoss[mi] << " kW");
                    double rating = rated[mi];
                    if (serialNo == 22)
                        rating *= densityRatio[mi];
                    EXPECT_NEAR(selected[mi] + heatLoss[mi], rating, 0.01 * rating);
                    // The heat loss is the motor's loss, a few per cent of the
                    // capacity at most.
                    EXPECT_LT(heatLoss[mi], 0.1 * rating);
                    ++compared;
                }
            }
        }
    EXPECT_GT(compared, 150);
}

// The screws rated from stored polynomials (GQ) run with the economizer on
// the rating form; the selection has no economizer cycle: it fits their
// rating points (the machine with the economizer at the rating superheat and
// subcooling) and takes that capacity to the entered superheat and
// subcooling as a plain cycle's. Over the whole range, at the rating form's
// starting entries and at the rating data's, the two agree within 1 % below
// a lift of 90 K; beyond it, and at entries further off (the selection's
// defaults, 20 K superheat with 10 K subcooling), they stay within about 4 %.
TEST_F(DemoModels, StoredPolynomialScrewsAgreeWithTheSelectionOverTheRange)
{
    const int serialNo = 101;
    struct Entries {
        const char* liquid;  // subcooling, K ("" the rating data's)
        const char* suction;
        bool withinOnePerCent;  // below a lift of 90 K
    };
    int compared = 0;
    for (const Entries& e :
         {Entries{"0.1", "10", true}, Entries{"", "10", true}, Entries{"5", "5", false}, Entries{"10", "20", false}})
        for (int ref = 0; ref < refrigerantCount(serialNo); ++ref) {
            const int n = modelCount(serialNo, ref);
            for (int te = -45; te <= -5; te += 5)
                for (int tc = 20; tc <= 55; tc += 5) {
                    SCOPED_TRACE(testing::Message() << "refrigerant " << ref << ", subcooling " << e.liquid
                                                    << ", superheat " << e.suction << ", at " << te << "/" << tc);
                    SetUp();
                    QList<double> rated;
                    FakeRatingForm form;
                    for (int mi = 0; mi < n; ++mi) {
                        QString why;
                        ASSERT_TRUE(calctest::selectSeries(form, serialNo, ref, true, &why, mi)) << why.toStdString();
                        if (*e.liquid)
                            form.EditLiquidTemp = QString::fromLatin1(e.liquid);
                        form.EditSuctionSH = form.EditUsefulSH = QString::fromLatin1(e.suction);
                        form.EditTE = IntToStr(te);
                        form.EditTC = IntToStr(tc);
                        MessageCapture messages;
                        const CalculateResult r = Calculate();
                        if (!r.formatted || messages.count() > 0)
                            break;  // outside the range
                        rated.append(ratingState().CoolingCapacity / 1000);
                    }
                    if (rated.size() < n)
                        continue;
                    SelectionEntries f;
                    selectionEntries(f, form, serialNo);
                    f.suction = f.useful = form.EditSuctionSH;
                    f.liquid = form.EditLiquidTemp;
                    QString why;
                    const QList<double> selected = selectionCapacities(f, 10, &why);
                    ASSERT_EQ(selected.size(), n) << why.toStdString();
                    for (int mi = 0; mi < n; ++mi) {
                        SCOPED_TRACE(testing::Message() << "model " << mi + 1 << ": rating form " << rated[mi]
                                                        << " kW, selection " << selected[mi] << " kW");
                        const double off = std::abs(selected[mi] / rated[mi] - 1);
                        if (e.withinOnePerCent && tc - te < 90) {
                            EXPECT_LT(off, 0.01);
                        }
                        EXPECT_LT(off, 0.045);
                        ++compared;
                    }
                }
        }
    EXPECT_GT(compared, 600);
}

}  // namespace
