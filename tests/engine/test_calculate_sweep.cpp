// A sweep over the shipped demonstration data: every series, each of its
// refrigerants, its first and last model, every cooling method offered, the
// lowest and highest frequency of the frequency-controlled screws and half
// opening of the guide vanes, a grid of operating points inside the
// application range, with and without the economizer where the rating form
// offers the choice, rated through Calculate as the rating form runs it
// (SI). Every figure shown must be physically plausible: positive flows,
// capacities and powers, a current of a power factor 0.5 .. 1 (for the
// speed-controlled drives at the voltage of the speed), a COP below the Carnot figure, a
// discharge above the condensing temperature, an economizer between the
// evaporating and the condensing side with its liquid below the condensing
// bubble point, efficiencies within 0 .. 100 %, a heat rejection of capacity
// plus power, and an economizer that does not cost capacity.
#include "engine/base/appstate.h"
#include "engine/base/messages.h"
#include "engine/base/numbers.h"
#include "engine/base/ratingstate.h"
#include "engine/calculation/calccommon.h"
#include "engine/checks/limitchecks.h"
#include "engine/data/datamodule.h"
#include "engine/point/rangetest.h"
#include "engine/properties/refprops.h"
#include "engine/run/calculate.h"
#include "fixtures/fakeratingform.h"
#include "fixtures/testenv.h"
#include "test_calculate_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <type_traits>

namespace {

constexpr double kBarPerKgf = 0.980662582387271;

// ---- The rating form's choices -------------------------------------------

// Whether the rating form lets the user switch the economizer on and off
// (the other series have it fixed: on for the KJ family and groups 10 and
// 12, off for group 15).
bool economizerChoice(int group)
{
    return group == 0 || group == 1 || group == 2 || group == 4 || group == 5 || group == 8 || group == 9 ||
           group == 13;
}
bool economizerFixedOn(int group)
{
    return isStoredPolyGroup(group) || isKJGroup(group);
}

// The cooling method the rating form starts with.
int defaultEcoKind(int serialNo, int group)
{
    if (group == 15)
        return 2;
    if (serialNo == 2 || serialNo == 8 || serialNo == 9 || serialNo == 14 || serialNo == 15 || group == 13 ||
        group == 14)
        return 0;
    return 1;
}

// The cooling methods (ComboEcoKind items) the rating form offers.
std::vector<int> ecoKinds(int serialNo, int group)
{
    if (group == 0 || group == 1 || group == 9 || group == 13)
        return {0, 1, 2};
    if (group == 2 || group == 4 || group == 5 || group == 8)
        return {0, 1};
    return {defaultEcoKind(serialNo, group)};
}

struct Case {
    int serialNo = 0;
    int group = 0;
    int refIndex = 0;
    int modelIndex = 0;
    bool eco = false;
    int kind = 0;
    // Speed entry (EditRPM) and second guide-vane opening (EditRPM2); empty:
    // what the form starts with.
    QString rpm = {}, rpm2 = {};
    QString te = {}, tc = {};
    QString ref = {}, model = {};
    std::string text() const
    {
        return "series " + std::to_string(serialNo) + " " + ref.toStdString() + " " + model.toStdString() + " TE " +
               te.toStdString() + " TC " + tc.toStdString() + (eco ? " eco" : " plain") + " kind " +
               std::to_string(kind) + (rpm.isEmpty() ? "" : " speed " + rpm.toStdString()) +
               (rpm2.isEmpty() ? "" : " IGV2 " + rpm2.toStdString());
    }
};

// Chooses series, refrigerant, model and its first supply on the form, with
// the entries the rating form shows for them and the economizer as asked.
// False when the tables hold no such refrigerant or model.
bool choose(FakeRatingForm& form, Case& c)
{
    TDMAllData& dm = DMAllData();
    AppState& app = appState();
    app.SerialNo = c.serialNo;
    app.Serial_Type = c.group = serialTypeOf(c.serialNo);
    if (!dm.tbSerials.Locate("SerialNo", c.serialNo))
        return false;
    dm.tbRef_Kind.SetFilter("SerialNo = " + IntToStr(c.serialNo));
    dm.tbRef_Kind.SetFiltered(true);
    dm.tbRef_Kind.First();
    if (dm.tbRef_Kind.MoveBy(c.refIndex) != c.refIndex || dm.tbRef_Kind.Eof())
        return false;
    form.onComboRefrigerantChange = [&form] { calctest::refrigerantChange(form); };
    form.onComboCompTypeChange = [&form] { calctest::modelChange(form); };
    form.kjCheckMotor = calctest::kjCheckMotorByTable;
    form.ComboRefrigerant = c.ref = dm.tbRef_Kind.FieldByName("Ref_Kind").AsString();
    form.ComboRefrigerantChange();

    dm.tbModel.SetFiltered(false);
    dm.tbModel.First();
    if (dm.tbModel.IsEmpty() || dm.tbModel.MoveBy(c.modelIndex) != c.modelIndex || dm.tbModel.Eof())
        return false;
    form.ComboCompType = c.model = dm.tbModel.FieldByName("ModelName").AsString();
    form.chkIsEconomiser = c.eco;
    form.ComboCompTypeChange();
    dm.tbHz_Volt.First();
    if (dm.tbHz_Volt.IsEmpty())
        return false;
    const QString volt = dm.tbHz_Volt.FieldByName("Volt").AsString();
    const QString hz = dm.tbHz_Volt.FieldByName("Hz").AsString();
    form.ComboPower = calctest::supplyText(c.serialNo, c.group, volt, hz);

    RatingState& s = ratingState();
    const int group = c.group;
    const QString sc = dm.tbRef_Kind.FieldByName("SC").AsString();
    form.EditDischTemp = "80";
    form.EditPartLoad = "100";
    form.ComboEcoKind = c.kind;
    if (isKJGroup(group)) {
        form.EditLiquidTemp = form.EditUsefulSH2;
        form.EditSuctionSH = FloatToStr(app.ST_Superheat_Suction);
        form.EditUsefulSH = FloatToStr(app.ST_Superheat_Useful);
    } else {
        form.EditSuctionSH = dm.tbRef_Kind.FieldByName("SH").AsString();
        form.EditUsefulSH = form.EditSuctionSH;
        // What the economizer check box sets.
        if (c.eco)
            form.EditLiquidTemp = group == 10 ? sc : QStringLiteral("Auto");
        else if (group == 8 || group == 10 || group == 12 || group == 13 || group == 14 || c.serialNo == 9)
            form.EditLiquidTemp = sc;
        else
            form.EditLiquidTemp = "5";
        if (c.eco && group == 10)
            form.EditSuctionSH = form.EditUsefulSH = "10";
    }
    calctest::setSpeedEntryRange(form, c.serialNo, group, hz);
    if (isFrequencyScrewGroup(group)) {
        form.EditRPM = hz;
    } else if (isFixedSpeedKJGroup(group)) {
        form.EditRPM = "100";
        form.EditRPM2 = "100";
    } else if (group == 34) {
        form.EditRPM = hz;
        form.EditRPM2 = "100";
    } else if (group == 35) {
        const bool nominal = s.RpmLimitLo <= 200 && 200 <= s.RpmLimitHi;
        form.EditRPM = IntToStr(nominal ? 200 : (s.RpmLimitLo + s.RpmLimitHi) / 2);
        form.EditRPM2 = "100";
    } else if (s.RpmLimitHi > 0) {
        form.EditRPM = IntToStr(s.RpmLimitHi);
    }
    if ((c.serialNo >= 105 && c.serialNo <= 107) || c.serialNo == 122)
        form.EditRPM = "50";
    if (!c.rpm.isEmpty())
        form.EditRPM = c.rpm;
    if (!c.rpm2.isEmpty())
        form.EditRPM2 = c.rpm2;
    form.lbl_Cal_Operate = {"", "With economizer", "Without economizer", "KJ", "KJ subcooler"};
    if (isKJGroup(group))
        form.ComboCompTypeChange();  // the maximum pressure ratio at the speed entry
    return true;
}

// The application-range table the limit check uses for the case; for the KJ
// family the envelope of the model at the guide-vane step.
int rangeKey(const Case& c, const FakeRatingForm& form)
{
    const int g = c.group;
    if (isKJGroup(g)) {
        const double opening = StrToFloat(isFixedSpeedKJGroup(g) ? form.EditRPM : form.EditRPM2).value_or(100);
        return 10 + static_cast<int>(opening / 10);
    }
    if (g == 4 || g == 5 || g == 33 || g == 10 || (c.serialNo >= 93 && c.serialNo <= 97))
        return appState().VD5V_Type;
    return (g == 9 || g == 13) && c.eco ? 4 : 1;
}

// Points of a 5 x 5 grid over the range's box that lie inside it (not on
// its border), at most `count` of them spread over the list.
std::vector<std::pair<double, double>> pointsInRange(const Case& c, const FakeRatingForm& form, int count)
{
    const int key = rangeKey(c, form);
    InApplicationRange(key, 0, 0);
    const SelectionLimits box = selectionLimits();
    std::vector<std::pair<double, double>> inside;
    const int n = 5;
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) {
            const double te = std::round(box.SelTEMin + (box.SelTEMax - box.SelTEMin) * i / (n + 1));
            const double tc = std::round(box.SelTCMin + (box.SelTCMax - box.SelTCMin) * j / (n + 1));
            if (InApplicationRange(key, te, tc) && ratingState().OnRangeBorder == 0)
                inside.push_back({te, tc});
        }
    if (static_cast<int>(inside.size()) <= count)
        return inside;
    std::vector<std::pair<double, double>> picked;
    for (int k = 0; k < count; ++k)
        picked.push_back(inside[static_cast<size_t>(k * (static_cast<int>(inside.size()) - 1) / (count - 1))]);
    return picked;
}

// ---- Checks of the shown figures --------------------------------------------

class Checker {
public:
    Checker(const Case& c, const FakeRatingForm& form) : c_(c), form_(form) {}

    std::optional<double> num(int slot)
    {
        const QString t = form_.ResultLabels[static_cast<size_t>(slot)];
        const auto v = StrToFloat(t);
        if (!v)
            fail("slot " + std::to_string(slot) + " is not a figure: \"" + t.toStdString() + "\"");
        return v;
    }
    void fail(const std::string& what) { failures.push_back(c_.text() + ": " + what); }
    void expect(bool ok, const std::string& what)
    {
        if (!ok)
            fail(what);
    }

    std::vector<std::string> failures;

private:
    const Case& c_;
    const FakeRatingForm& form_;
};

std::string fmt(double v)
{
    return FormatFloat("0.000", v).toStdString();
}

// Checks one rating; returns the capacity shown (kW).
std::optional<double> checkRating(const Case& c, const FakeRatingForm& form, std::vector<std::string>& failures)
{
    Checker k(c, form);
    const RatingState& s = ratingState();
    const bool kj = isKJGroup(c.group);
    for (int i = 1; i <= 26; ++i) {
        const QString t = form.ResultLabels[static_cast<size_t>(i)];
        if (t.contains("nan", Qt::CaseInsensitive) || t.contains("inf", Qt::CaseInsensitive) || t == "--" ||
            t.contains("E+"))
            k.fail("slot " + std::to_string(i) + " shows \"" + t.toStdString() + "\"");
    }
    if (!k.failures.empty()) {
        failures.insert(failures.end(), k.failures.begin(), k.failures.end());
        return std::nullopt;
    }
    const double te = StrToFloat(c.te).value(), tc = StrToFloat(c.tc).value();
    const auto q = k.num(1), useful = k.num(3), p = k.num(4), current = k.num(5), cop = k.num(6);
    const auto mLP = k.num(8), mHP = k.num(9), liquid = k.num(11);
    const auto isen = k.num(24), vol = k.num(25), rejection = k.num(26);
    if (!q || !useful || !p || !current || !cop || !mLP || !mHP || !liquid || !isen || !vol || !rejection) {
        failures.insert(failures.end(), k.failures.begin(), k.failures.end());
        return std::nullopt;
    }
    k.expect(*q > 0, "capacity " + fmt(*q) + " not positive");
    k.expect(*useful > 0, "evaporator capacity " + fmt(*useful) + " not positive");
    k.expect(*p > 0, "power " + fmt(*p) + " not positive");
    k.expect(*current > 0, "current " + fmt(*current) + " not positive");
    if (*p > 0 && *current > 0) {
        // Current of a three-phase supply at a power factor 0.5 .. 1; the
        // speed-controlled drives' is the motor's, at the voltage of the
        // speed.
        double volt = s.SupplyVolt;
        if (CurrentAtSpeedVoltage(c.group, c.serialNo))
            volt = double(s.SupplyVolt) * s.CurRPM / form.UpDownRPMMaxValue;
        const double pf = *p * 1000 / (1.732 * volt * *current);
        k.expect(pf > 0.5 && pf < 1.0001, "current " + fmt(*current) + " A means a power factor " + fmt(pf));
        // The inverter screws carry their motor's power-factor curve, held
        // within 0.70 .. 0.95 as every model's.
        if (c.group == 4 || c.group == 5)
            k.expect(s.PowerFactor >= 70 && s.PowerFactor <= 95,
                     "inverter screw's power factor " + fmt(s.PowerFactor) + " % outside the motor's 70 .. 95 %");
    }
    if (*p > 0) {
        const double copShown = c.serialNo == 331 ? (*q + *p) / *p : *q / *p;
        // Within the rounding of the shown capacity, power and COP (the heat
        // pump's heating COP has two decimals).
        const double lastDigit = c.serialNo == 331 ? 0.005 : 0.0005;
        k.expect(std::fabs(*cop - copShown) <= copShown * (0.05 / *p + 0.05 / *q) + lastDigit + 1e-9,
                 "COP " + fmt(*cop) + " is not " + fmt(copShown));
        // Below the Carnot figure of the saturation temperatures (heating for
        // the heat pump).
        const double carnot = (c.serialNo == 331 ? tc + 273.15 : te + 273.15) / (tc - te);
        k.expect(*cop > 0.3 && *cop < 0.85 * carnot,
                 "COP " + fmt(*cop) + " out of 0.3 .. 85 % of the Carnot COP " + fmt(carnot));
    }
    k.expect(*mLP > 0, "suction mass flow " + fmt(*mLP) + " not positive");
    k.expect(*mHP >= *mLP - 0.05, "discharge mass flow " + fmt(*mHP) + " below suction " + fmt(*mLP));
    k.expect(std::fabs(*rejection - (*q + *p)) <= 0.002 * (*q + *p) + 0.1,
             "heat rejection " + fmt(*rejection) + " is not capacity + power " + fmt(*q + *p));
    k.expect(*isen > 0 && *isen <= 100, "isentropic efficiency " + fmt(*isen) + " %");
    k.expect(*vol > 0 && *vol <= 100, "volumetric efficiency " + fmt(*vol) + " %");
    // The liquid reaching the expansion valve.
    k.expect(*liquid < s.CondBubbleTemp + 0.05 && *liquid > te,
             "liquid " + fmt(*liquid) + " not between TE and the condensing bubble point " + fmt(s.CondBubbleTemp));
    if (!kj) {
        if (const auto td = k.num(19))
            k.expect(*td > tc, "discharge " + fmt(*td) + " not above TC");
    }
    const bool ecoShown = c.eco || kj;
    if (ecoShown) {
        const auto mEco = k.num(12), load = k.num(13), tSat = k.num(14), pEco = k.num(15);
        if (mEco)
            k.expect(*mEco >= 0, "economizer mass flow " + fmt(*mEco) + " negative");
        if (mEco && s.TotalMassFlow > 0)
            k.expect(*mHP >= *mLP + *mEco - 0.15, "discharge mass flow " + fmt(*mHP) + " below suction + economizer");
        if (load)
            k.expect(*load >= 0 && (!q || *load < *q), "subcooler load " + fmt(*load) + " kW out of 0 .. capacity");
        if (tSat) {
            k.expect(*tSat > te && *tSat < tc, "economizer saturation " + fmt(*tSat) + " not between TE and TC");
            k.expect(*liquid >= *tSat - 0.05, "liquid " + fmt(*liquid) + " below the economizer saturation");
        }
        if (pEco)
            k.expect(*pEco > s.EvapPressure * kBarPerKgf && *pEco < s.CondPressure * kBarPerKgf,
                     "economizer pressure " + fmt(*pEco) + " bar not between " + fmt(s.EvapPressure * kBarPerKgf) +
                         " and " + fmt(s.CondPressure * kBarPerKgf));
    }
    // Injection and oil figures, where shown.
    for (int slot : {2, 7, 12, 13, 16, 18, 21, 22, 23}) {
        const QString t = form.ResultLabels[static_cast<size_t>(slot)];
        if (const auto v = StrToFloat(t))
            k.expect(*v >= 0, "slot " + std::to_string(slot) + " negative: " + t.toStdString());
    }
    failures.insert(failures.end(), k.failures.begin(), k.failures.end());
    return q;
}

// ---- The sweep ----------------------------------------------------------------

// Speed entries besides the form's own: the lowest and the highest
// frequency the form keeps for the frequency-controlled screws, half
// opening of the guide vanes of the KJ family.
std::vector<std::pair<QString, QString>> speeds(int serialNo, int ref, int model)
{
    const int group = serialTypeOf(serialNo);
    std::vector<std::pair<QString, QString>> v = {{QString(), QString()}};
    if (isFrequencyScrewGroup(group)) {
        Case c{serialNo, group, ref, model};
        FakeRatingForm form;
        choose(form, c);
        v.push_back({IntToStr(ratingState().RpmLimitLo), QString()});
        v.push_back({IntToStr(FrequencyHighLimit(form)), QString()});
    } else if (isFixedSpeedKJGroup(group)) {
        v.push_back({QStringLiteral("50"), QString()});
    } else if (group == 34 || group == 35) {
        v.push_back({QString(), QStringLiteral("50")});
    }
    return v;
}

class CalculateSweep : public calctest::DemoDirectoryTest {
protected:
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
    static int count(const QString& table, const QString& filter)
    {
        TSafeTable& t = table == "Ref_Kind" ? DMAllData().tbRef_Kind : DMAllData().tbModel;
        t.SetFilter(filter);
        t.SetFiltered(true);
        return t.RecordCount();
    }
};

// Refrigerant and model index of a model of a series, by its name.
bool modelOfSeries(const QString& model, int serialNo, int* refIndex, int* modelIndex)
{
    for (int ref = 0;; ++ref) {
        Case c{serialNo, 0, ref};
        FakeRatingForm form;
        if (!choose(form, c))
            return false;
        TSafeTable& m = DMAllData().tbModel;
        m.First();
        for (int i = 0; !m.Eof(); ++i, m.Next())
            if (m.FieldByName("ModelName").AsString() == model) {
                *refIndex = ref;
                *modelIndex = i;
                return true;
            }
    }
}

// Figures the rating form was seen to show wrongly: the KJ family's
// subcooler load in W under its kW caption and a volumetric efficiency of
// several hundred per cent, and an economizer that lowered the capacity of
// a screw with a liquid warmer than the one entering the subcooler.
TEST_F(CalculateSweep, FiguresOnceShownWrongly)
{
    int ref = 0, model = 0;
    {
        ASSERT_TRUE(modelOfSeries("KJV-300", 341, &ref, &model));
        Case c{341, 34, ref, model, true, 1};
        FakeRatingForm form;
        ASSERT_TRUE(choose(form, c));
        MessageCapture messages;
        ASSERT_TRUE(Calculate().formatted);
        const RatingState& s = ratingState();
        EXPECT_EQ(form.ResultLabels[13], FormatFloat("0.0", s.EcoCapacity / 1000));
        EXPECT_GT(s.VolumetricEfficiency, 30);
        EXPECT_LT(s.VolumetricEfficiency, 100);
    }
    {
        Case c{4, 0, 0, 0, false, 1};
        FakeRatingForm probe;
        ASSERT_TRUE(choose(probe, c));
        for (ref = 0;; ++ref) {
            c.refIndex = ref;
            ASSERT_TRUE(choose(probe, c));
            if (c.ref == "R407C")
                break;
        }
    }
    double plain = 0;
    for (bool eco : {false, true}) {
        Case c{4, 0, ref, 1, eco, 1, {}, {}, "-10", "50"};
        FakeRatingForm form;
        ASSERT_TRUE(choose(form, c));
        form.EditTE = c.te;
        form.EditTC = c.tc;
        MessageCapture messages;
        ASSERT_TRUE(Calculate().formatted) << c.text();
        const RatingState& s = ratingState();
        const double q = StrToFloat(form.ResultLabels[1]).value();
        const double liquid = StrToFloat(form.ResultLabels[11]).value();
        EXPECT_LT(liquid, s.CondBubbleTemp);
        if (!eco) {
            plain = q;
        } else {
            EXPECT_GT(q, plain * 1.05);
            EXPECT_LT(liquid, s.CondBubbleTemp - appState().ECO_Load_Sucool);
            EXPECT_GT(liquid, s.SatEcoTemp);
        }
    }
}

TEST_F(CalculateSweep, EveryShownFigureIsPlausible)
{
    QElapsedTimer timer;
    timer.start();
    std::vector<std::string> failures;
    int rated = 0;
    for (const int serialNo : series()) {
        const int group = serialTypeOf(serialNo);
        for (int ref = 0;; ++ref) {
            Case probe{serialNo, group, ref};
            int models = 0;
            {
                FakeRatingForm form;
                if (!choose(form, probe))
                    break;
                models = DMAllData().tbModel.RecordCount();
            }
            // First and last model of the refrigerant.
            const std::vector<int> modelIndexes = models > 1 ? std::vector<int>{0, models - 1} : std::vector<int>{0};
            const std::vector<bool> ecos = economizerChoice(group)    ? std::vector<bool>{false, true}
                                           : economizerFixedOn(group) ? std::vector<bool>{true}
                                                                      : std::vector<bool>{false};
            for (int model : modelIndexes)
                for (int kind : ecoKinds(serialNo, group))
                    for (const auto& [rpm, rpm2] : speeds(serialNo, ref, model)) {
                        std::map<std::pair<double, double>, double> plainCapacity;
                        for (bool eco : ecos) {
                            Case c{serialNo, group, ref, model, eco, kind, rpm, rpm2};
                            std::vector<std::pair<double, double>> points;
                            {
                                FakeRatingForm form;
                                ASSERT_TRUE(choose(form, c)) << c.text();
                                points = pointsInRange(c, form, 6);
                            }
                            if (points.size() < 3)
                                failures.push_back(c.text() + ": only " + std::to_string(points.size()) +
                                                   " grid points inside the application range");
                            for (const auto& [te, tc] : points) {
                                c.te = FloatToStr(te);
                                c.tc = FloatToStr(tc);
                                FakeRatingForm form;
                                choose(form, c);
                                form.EditTE = c.te;
                                form.EditTC = c.tc;
                                // The expected discharge temperature at least 10 K above TC.
                                form.EditDischTemp = FloatToStr(std::max(80.0, std::ceil(tc) + 10));
                                MessageCapture messages;
                                const CalculateResult r = Calculate();
                                ++rated;
                                if (!r.completed || !r.formatted || messages.count() != 0) {
                                    failures.push_back(c.text() + ": not rated: " + r.message.toStdString() + " | " +
                                                       messages.texts().join(" / ").replace("\r\n", " ").toStdString());
                                    continue;
                                }
                                const auto q = checkRating(c, form, failures);
                                if (!q)
                                    continue;
                                if (!eco)
                                    plainCapacity[{te, tc}] = *q;
                                else if (const auto it = plainCapacity.find({te, tc}); it != plainCapacity.end())
                                    if (*q < it->second * 0.99)
                                        failures.push_back(c.text() + ": economizer lowers the capacity from " +
                                                           fmt(it->second) + " to " + fmt(*q) + " kW");
                            }
                        }
                    }
        }
    }
    for (const auto& f : failures)
        ADD_FAILURE() << f;
    std::printf("%d ratings in %lld ms, %zu failures\n", rated, static_cast<long long>(timer.elapsed()),
                failures.size());
    EXPECT_GT(rated, 1000);
}

}  // namespace

namespace {

// The Double settings by name, as the record and the working variables hold them.
struct DoubleSetting {
    const char* name;
    double InformWorking::*working;
};

template <typename T>
void addDoubleSetting(std::vector<DoubleSetting>& out, const char* name, T InformWorking::*working)
{
    if constexpr (std::is_same_v<T, double>)
        out.push_back({name, working});
}

std::vector<DoubleSetting> doubleSettings()
{
    std::vector<DoubleSetting> out;
#define X(type, name, def) addDoubleSetting<type>(out, #name, &InformWorking::name);
    INFORM_WORKING_FIELDS(X)
#undef X
    return out;
}

}  // namespace

// A setting takes any number a calculation can use. Each Double setting in
// turn at each of a few extreme values it takes rates a point of every
// series (with the economizer where it is offered, at full load and, for
// the part-load coefficients, at 75 %): the rating ends, and what it shows
// is a figure or nothing, never "nan" or "inf". Under the sanitizer build
// this also shows that no such value overflows a conversion or reads out
// of bounds.
TEST_F(CalculateSweep, ExtremeSettingsEndEveryRatingCleanly)
{
    std::vector<Case> cases;
    for (const int serialNo : series()) {
        const int group = serialTypeOf(serialNo);
        Case c{serialNo,
               group,
               0,
               0,
               economizerChoice(group) || economizerFixedOn(group),
               defaultEcoKind(serialNo, group)};
        FakeRatingForm form;
        if (!choose(form, c))
            continue;
        const auto points = pointsInRange(c, form, 3);
        if (points.empty())
            continue;
        c.te = FloatToStr(points[points.size() / 2].first);
        c.tc = FloatToStr(points[points.size() / 2].second);
        cases.push_back(c);
    }
    ASSERT_GT(cases.size(), 15u);

    std::vector<std::string> failures;
    int rated = 0, refusedValues = 0;
    const TInformRec defaults = defaultInformRec();
    for (const DoubleSetting& setting : doubleSettings()) {
        const QString name = QString::fromLatin1(setting.name);
        for (const double v : {-7.5, 0.0, 1e6, -1e6, 1e300, -1e300}) {
            AppState& app = appState();
            app.loadFrom(defaults);
            app.*setting.working = v;
            if (name == QLatin1String("StdPF"))
                app.UseStdPF = true;
            if (!informValueProblem(name, v).isEmpty()) {
                ++refusedValues;
                continue;
            }
            const bool partLoad = name.startsWith(QLatin1String("PartLoad_"));
            for (Case c : cases)
                for (const char* load :
                     partLoad ? std::vector<const char*>{"100", "75"} : std::vector<const char*>{"100"}) {
                    FakeRatingForm form;
                    choose(form, c);
                    form.EditTE = c.te;
                    form.EditTC = c.tc;
                    form.EditPartLoad = QString::fromLatin1(load);
                    MessageCapture messages;
                    Calculate();
                    ++rated;
                    for (int i = 1; i < static_cast<int>(form.ResultLabels.size()); ++i) {
                        const QString t = form.ResultLabels[static_cast<size_t>(i)];
                        if (t.contains("nan", Qt::CaseInsensitive) || t.contains("inf", Qt::CaseInsensitive))
                            failures.push_back(name.toStdString() + " = " + FloatToStr(v).toStdString() + ", " +
                                               c.text() + " load " + load + ": slot " + std::to_string(i) +
                                               " shows \"" + t.toStdString() + "\"");
                    }
                }
        }
    }
    appState().loadFrom(defaults);
    for (const auto& f : failures)
        ADD_FAILURE() << f;
    std::printf("%d ratings at extreme settings, %d values refused\n", rated, refusedValues);
    EXPECT_GT(rated, 5000);
}
