// The model search: the bracketing rule, the entry checks, and the searches
// of a fixed-speed, a variable-frequency and a guide-vane series, on the small
// fixture (known capacities) and on the demonstration data.
#include "selection/modelperformance.h"
#include "selection/selectionfits.h"
#include "support_selection.h"

#include <gtest/gtest.h>

#include <cstring>
#include <tuple>

namespace {

// Each case feeds its capacities, in order, to SelectionBracket::take with 1-based model numbers
// and stops once take returns true. The table fixes the rule: lower is the last model at or below
// the target and upper is the first at or above it. For example, {10, 20, 30, 40} with target 25
// gives lower 2 (20) and upper 3 (30) after 3 visits. An exact hit at 20 fills both with model 2
// and stops there.
TEST(SelectionBracketRule, LowerIsTheLastAtOrBelowUpperTheFirstAtOrAbove)
{
    // lower and upper hold the expected model numbers, with -1 where none qualifies. visited is
    // how many models take sees before it ends the scan.
    struct Case {
        const char* what;
        std::vector<double> caps;
        double target;
        int lower, upper, visited;
    };
    // In the equal case, {10, 20, 20, 30} at 25 gives lower 3, the later 20. A capacity of -5 is
    // never taken as lower, and 2e8 is never taken as upper even though it exceeds the target of
    // 1e7.
    for (const Case& c : {
             Case{"between", {10, 20, 30, 40}, 25, 2, 3, 3},
             Case{"exact hit fills both columns", {10, 20, 30}, 20, 2, 2, 2},
             Case{"below every model", {10, 20, 30}, 5, -1, 1, 1},
             Case{"above every model: all visited", {10, 20, 30}, 35, 3, -1, 3},
             Case{"equal capacities below: the later one", {10, 20, 20, 30}, 25, 3, 4, 4},
             Case{"negative capacity never lower", {-5, 30}, 10, -1, 2, 2},
             Case{"above 1e8 W never upper", {10, 2e8}, 1e7, 1, -1, 2},
         }) {
        SelectionBracket b;
        b.target = c.target;
        int visited = 0;
        // This loop stands in for the search's own loop over the model table: numbering starts at
        // 1 and the scan ends as soon as take reports an upper model.
        for (size_t i = 0; i < c.caps.size(); ++i) {
            ++visited;
            if (b.take(static_cast<int>(i) + 1, c.caps[i]))
                break;
        }
        EXPECT_EQ(b.lower, c.lower) << c.what;
        EXPECT_EQ(b.upper, c.upper) << c.what;
        // The visited count shows that take stops the scan at the upper model. When no model is
        // upper, as in the 35 and 2e8 cases, every model is visited.
        EXPECT_EQ(visited, c.visited) << c.what;
    }
}

// Runs each test on the small fixture database. The selection layer's state is reset both before
// opening and after each test, so no result grid, filter or setting carries into the next test.
class SelectionSearch : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetSelectionLayerState();
        ASSERT_TRUE(openSelectionFixture(db)) << db.error().toStdString();
    }
    void TearDown() override { resetSelectionLayerState(); }

    // Makes the given series current and loads its speed or opening limits from its Serial_Type.
    // Those limits must be in place before SelectionPrologue or SelectionCalculate checks the rpm
    // entry.
    void series(int serialNo)
    {
        ASSERT_TRUE(makeSeriesCurrent(serialNo));
        ASSERT_TRUE(LoadSelectionSpeedLimits(appState().Serial_Type));
    }
    // Reads the result grid. Column 1 is the lower model and column 2 the upper. Row 0 is the
    // model name, row 1 the capacity and row 4 the power; the tests also check rows 5, 6, 8 and
    // 13.
    static QString text(int column, int row) { return selectionState().SelResultTexts[column][row]; }

    FixtureDb db;
    // The searches in this fixture change only some fields of this form. For the fixed-speed
    // search to raise no message, the remaining default entries must pass every entry check.
    FakeSelectionForm form;
};

// Each case changes one entry on a fresh form. SelectionPrologue must pass exactly when no message
// is expected, and must refuse with exactly one message that starts with the expected text. The
// limits show as boundaries: subcooling 0.05 is refused against a minimum of 0.1, and 45 is
// refused against a maximum of 40. Superheat 20 passes while 20.01 is refused, so 20 itself is
// allowed. A capacity that is not a number or is negative gets the same message, and "8O" (letter
// O) is not a number.
TEST_F(SelectionSearch, EntryChecksRefuseWithTheirMessage)
{
    series(4);
    AppState& a = appState();
    a.MessageLangID = 1033;
    struct Case {
        const char* field;
        const char* value;
        const char* message;  // start of the message; "" none
    };
    for (const Case& c : {
             Case{"liquid", "0.05", "Liquid subcooling is too low!\r\nMin. subcooling : 0.1 deg.C / 0.1 deg.F"},
             Case{"liquid", "45", "Liquid subcooling is too high!\r\nMax. subcooling : 40 deg.C / 72 deg.F"},
             Case{"suction", "20", ""},
             Case{"suction", "20.01", "Suction gas superheat is too high!"},
             Case{"suction", "0.05", "Suction gas superheat is too low!"},
             Case{"coolCapac", "abc", "Wrong or umcomplete input!"},
             Case{"coolCapac", "-5", "Wrong or umcomplete input!"},
             Case{"te", "", "The evaporating temperature (SST) \"\" is not a number."},
             Case{"disch", "8O", "The expected discharge temperature \"8O\" is not a number."},
         }) {
        // A fresh form per case means only the field under test differs from the defaults that
        // pass.
        FakeSelectionForm f;
        if (!strcmp(c.field, "liquid"))
            f.liquid = QString::fromLatin1(c.value);
        else if (!strcmp(c.field, "suction"))
            f.suction = QString::fromLatin1(c.value);
        else if (!strcmp(c.field, "coolCapac"))
            f.coolCapac = QString::fromLatin1(c.value);
        else if (!strcmp(c.field, "te"))
            f.te = QString::fromLatin1(c.value);
        else
            f.disch = QString::fromLatin1(c.value);
        // Created inside the loop, so each case's message count starts at zero and covers only
        // this prologue call.
        MessageCapture msgs;
        const bool passed = SelectionPrologue(f).has_value();
        const QString want = QString::fromLatin1(c.message);
        EXPECT_EQ(passed, want.isEmpty()) << c.field << " " << c.value;
        if (!want.isEmpty()) {
            ASSERT_EQ(msgs.count(), 1) << c.field << " " << c.value;
            EXPECT_TRUE(msgs.last().startsWith(want)) << msgs.last().toStdString();
        }
    }

    // The language of the checks (the capacity's too) follows
    // MessageLangID; a value that names none of the three languages (a new
    // settings file holds 0) follows the language the user chose: never a
    // refusal without its reason, never Chinese in the English program.
    struct LangCase {
        int id;
        const char* suffix;
        bool chinese;
    };
    // MessageLangID 1028 and 2052 give Chinese whatever the suffix, and 1033 gives English even
    // with "_TR". The value 0, and the unrecognised 7, fall back to LangSuffix: "_eng" and "_RUS"
    // give English, while "_TR" and "_GB" give Chinese.
    for (const LangCase& c : {LangCase{1028, "_eng", true}, LangCase{2052, "_eng", true}, LangCase{1033, "_TR", false},
                              LangCase{0, "_eng", false}, LangCase{0, "_RUS", false}, LangCase{0, "_TR", true},
                              LangCase{0, "_GB", true}, LangCase{7, "_eng", false}}) {
        a.MessageLangID = c.id;
        a.LangSuffix = QString::fromLatin1(c.suffix);
        // Both a range check (subcooling 0.05) and the capacity's parse check ("x") are tried, so
        // the language rule is shown to cover the capacity message as well.
        for (auto [field, english, chinese] : QList<std::tuple<const char*, QString, QString>>{
                 {"liquid", QStringLiteral("Liquid subcooling is too low!"), QStringLiteral("液態過冷溫度過低!")},
                 {"coolCapac", QStringLiteral("Wrong or umcomplete input!"), QStringLiteral("冷卻能力輸入錯誤!")}}) {
            FakeSelectionForm f;
            if (!strcmp(field, "liquid"))
                f.liquid = QStringLiteral("0.05");
            else
                f.coolCapac = QStringLiteral("x");
            MessageCapture msgs;
            EXPECT_FALSE(SelectionPrologue(f));
            ASSERT_EQ(msgs.count(), 1) << c.id << c.suffix << field;
            EXPECT_TRUE(msgs.last().startsWith(c.chinese ? chinese : english)) << c.id << c.suffix << field;
        }
    }
    // Puts the language back to English, which the later assertions in this fixture compare
    // against.
    a.MessageLangID = 1033;
    a.LangSuffix = QStringLiteral("_eng");
}

// The useful superheat may not exceed the suction superheat: 5.01 against 5 is refused. The
// discharge temperature may reach 110 but not 110.5. The lower discharge limit depends on the
// condensing entry: with tc 30 it is 45.0, while with tc 45 the limit is 50.0 and the message
// wording differs. So 49 is refused and 50 passes there.
TEST_F(SelectionSearch, UsefulSuperheatAndDischargeEntriesHaveTheRatingFormsChecks)
{
    series(4);
    appState().MessageLangID = 1033;
    struct Case {
        const char* suction;
        const char* useful;
        const char* disch;
        const char* tc;
        const char* message;  // start of the message; "" none
    };
    for (const Case& c : {
             Case{"5", "5", "80", "40", ""},
             Case{"5", "5.01", "80", "40",
                  "Useful superheat is too high!\r\nCan not higher than Suction gas superheat"},
             Case{"5", "0.05", "80", "40", "Useful superheat is too low!"},
             Case{"5", "5", "110", "40", ""},
             Case{"5", "5", "110.5", "40",
                  "Max. disch. gas temp. is too high!\r\nHigher limit of Disch. Gas Temp. : 110"},
             Case{"5", "5", "44", "30", "Max. disch. gas temp. is too low!\r\nLower limit of Disch. Gas Temp. : 45.0"},
             Case{"5", "5", "49", "45", "Max. disch. gas temp. is too low!\r\nMax. disch. gas temp. low limit : 50.0"},
             Case{"5", "5", "50", "45", ""},
         }) {
        FakeSelectionForm f;
        f.suction = QString::fromLatin1(c.suction);
        f.useful = QString::fromLatin1(c.useful);
        f.disch = QString::fromLatin1(c.disch);
        f.tc = QString::fromLatin1(c.tc);
        MessageCapture msgs;
        const bool passed = SelectionPrologue(f).has_value();
        const QString want = QString::fromLatin1(c.message);
        EXPECT_EQ(passed, want.isEmpty()) << c.useful << " " << c.disch;
        if (!want.isEmpty()) {
            ASSERT_EQ(msgs.count(), 1);
            EXPECT_TRUE(msgs.last().startsWith(want)) << msgs.last().toStdString();
        } else {
            // A passing entry must raise no message at all, not merely end with a pass.
            EXPECT_EQ(msgs.count(), 0) << msgs.last().toStdString();
        }
    }
}

// Series 4 is fixed speed; its three fixture models rate at 1, 1.5 and 2 times base. A requirement
// of 1.2 × base therefore falls between M-100 (base) and M-200 (1.5 × base). Capacity and power
// are shown with one decimal.
TEST_F(SelectionSearch, FixedSpeedBracketsTheRequiredCapacity)
{
    series(4);
    // At 0/40 with the rating conditions the models give 1, 1.5 and 2 times
    // the base capacity (heat loss does not apply below 90 °C discharge).
    const double base = fixtureCapacity(0, 40);
    auto run = [&](double kw) {
        form.coolCapac = FloatToStr(kw);
        MessageCapture msgs;
        const SelectionOutcome o = SelectionCalculate(form);
        EXPECT_EQ(msgs.count(), 0) << msgs.last().toStdString();
        EXPECT_EQ(o.end, SelectionEnd::Done);
        return o;
    };
    SelectionOutcome o = run(base * 1.2);
    EXPECT_EQ(o.lower, 1);
    EXPECT_EQ(o.upper, 2);
    EXPECT_EQ(text(1, 0), QStringLiteral("M-100"));
    EXPECT_EQ(text(2, 0), QStringLiteral("M-200"));
    EXPECT_EQ(text(1, 1), FormatFloat(QStringLiteral("0.0"), base));
    EXPECT_EQ(text(2, 1), FormatFloat(QStringLiteral("0.0"), base * 1.5));
    EXPECT_EQ(text(1, 4), FormatFloat(QStringLiteral("0.0"), fixturePower(0, 40)));
    // The model table's filter does not outlive the search.
    EXPECT_FALSE(DMAllData().tbModel.Filtered());

    // At 0.5 × base the requirement is below every model. The lower column stays blank and M-100
    // moves into the upper column.
    o = run(base * 0.5);
    EXPECT_EQ(o.lower, -1);
    EXPECT_EQ(o.upper, 1);
    EXPECT_EQ(text(1, 0), QString());
    EXPECT_EQ(text(1, 1), QString());
    EXPECT_EQ(text(2, 0), QStringLiteral("M-100"));

    // At 3 × base the requirement is above every model. Lower is M-300 (2 × base) and the upper
    // column stays blank.
    o = run(base * 3);
    EXPECT_EQ(o.lower, 3);
    EXPECT_EQ(o.upper, -1);
    EXPECT_EQ(text(1, 0), QStringLiteral("M-300"));
    EXPECT_EQ(text(2, 0), QString());

    // Imperial display: the requirement in kBtu/h, the results too.
    appState().UnitSystem = 1;
    form.te = QStringLiteral("32");
    form.tc = QStringLiteral("104");
    form.liquid = QStringLiteral("9");
    form.suction = QStringLiteral("9");
    form.useful = QStringLiteral("9");
    form.disch = QStringLiteral("176");
    o = run(base * 1.2 * 3.41180705543557);
    EXPECT_EQ(o.lower, 1);
    EXPECT_EQ(o.upper, 2);
    // The shown capacity is converted back to kBtu/h. The stored SelTE and SelUsefulSuperheat are
    // in °C and K, whatever the display units.
    EXPECT_EQ(text(1, 1), FormatFloat(QStringLiteral("0.0"), base * 3.41180705543557));
    EXPECT_NEAR(selectionState().SelTE, 0, 1e-12);
    EXPECT_NEAR(selectionState().SelUsefulSuperheat, 5, 1e-12);
    // A liquid temperature of 104 °F is 40 °C.
    selectionState().SelLiquidIsSubcooling = false;
    form.tc = QStringLiteral("113");
    form.liquid = QStringLiteral("104");
    EXPECT_TRUE(SelectionPrologue(form));
    EXPECT_NEAR(selectionState().SelLiquidEntry, 40, 1e-12);
    EXPECT_NEAR(selectionState().SelSubcooling, 5, 1e-12);
}

TEST_F(SelectionSearch, VariableFrequencyRatesAtTheEnteredFrequency)
{
    series(41);
    EXPECT_EQ(selectionState().SelSpeedMin, 20);
    EXPECT_EQ(selectionState().SelSpeedMax, 80);
    form.rpm = QStringLiteral("45");
    const double cap45 = fixtureCapacity(0, 40) * fixtureSpeedFactor(45 * 1.25);
    form.coolCapac = FloatToStr(cap45 * 1.7);
    MessageCapture msgs;
    SelectionOutcome o = SelectionCalculate(form);
    ASSERT_EQ(o.end, SelectionEnd::Done) << msgs.last().toStdString();
    EXPECT_EQ(o.lower, 2);
    EXPECT_EQ(o.upper, 3);
    EXPECT_EQ(text(2, 0), QStringLiteral("M-300"));
    const double shown = StrToFloat(text(2, 1)).value_or(0);
    EXPECT_NEAR(shown, cap45 * 2, 0.1 + cap45 * 2 * 1e-4);
    // Rows the frequency search does not compute stay empty.
    EXPECT_EQ(text(2, 13), QString());

    // A model whose range excludes the frequency is passed over.
    QSqlQuery q(QSqlDatabase::database(TDMAllData::ConnectionName()));
    // Raising M-200's lower RPM limit to 50 takes it out of the range at 45 Hz. NotifyTableChanged
    // makes the Model table pick up the direct SQL edit. The bracket then skips model 2, going
    // from 1 straight to 3, and no capacity polynomial is stored for it.
    ASSERT_TRUE(q.exec("update Model set RPM_Limit_Lo=50 where ModelName='M-200' and RefNo=402"));
    TSafeTable::NotifyTableChanged(TDMAllData::ConnectionName(), QStringLiteral("Model"));
    o = SelectionCalculate(form);
    ASSERT_EQ(o.end, SelectionEnd::Done);
    EXPECT_EQ(o.lower, 1);
    EXPECT_EQ(o.upper, 3);
    EXPECT_FALSE(selectionState().SelModelCapacityCoeffs[2].has_value());

    // Beyond the rated frequencies: message, the entry set to the limit, no
    // search.
    form.rpm = QStringLiteral("81");
    msgs.clear();
    o = SelectionCalculate(form);
    EXPECT_EQ(o.end, SelectionEnd::SpeedRefused);
    EXPECT_EQ(msgs.last(), QStringLiteral("Frequency is too high!\r\nFrequency high limit : 80 Hz"));
    EXPECT_EQ(form.speedWrites, QList<int>{80});
    // An rpm entry that is not a number ends with InputRefused, not SpeedRefused, so it is refused
    // as a bad entry rather than as out of range.
    form.rpm = QStringLiteral("4x");
    o = SelectionCalculate(form);
    EXPECT_EQ(o.end, SelectionEnd::InputRefused);
}

// Series 31 is guide vane. An opening of 5 is below the limit of 10 degrees; it is refused and the
// rpm text itself is set to "10".
TEST_F(SelectionSearch, GuideVaneSearchFitsAtTheOpening)
{
    series(31);
    appState().ST_Superheat_Suction = 5;
    appState().CT_SubCooling = 5;
    form.rpm = QStringLiteral("5");
    MessageCapture msgs;
    SelectionOutcome o = SelectionCalculate(form);
    EXPECT_EQ(o.end, SelectionEnd::SpeedRefused);
    EXPECT_EQ(msgs.last(), QStringLiteral("Igv. Position is too low!\r\nIgv. Position low limit : 10 Deg."));
    EXPECT_EQ(form.rpm, QStringLiteral("10"));

    // At 70 % opening the models rate at 1, 1.5 and 2 × cap, so 1.2 × cap lies between models 1
    // and 2.
    form.rpm = QStringLiteral("70");
    const double cap = fixtureCapacity(0, 40) * fixtureSpeedFactor(70);
    form.coolCapac = FloatToStr(cap * 1.2);
    msgs.clear();
    o = SelectionCalculate(form);
    ASSERT_EQ(o.end, SelectionEnd::Done) << msgs.last().toStdString();
    EXPECT_EQ(o.lower, 1);
    EXPECT_EQ(o.upper, 2);
    // The stored polynomial of model 1 is the rated one at 70 %.
    const auto& c1 = selectionState().SelModelCapacityCoeffs[1];
    ASSERT_TRUE(c1);
    EXPECT_NEAR(EvalPoly10(*c1, 0, 40), cap * 1000, cap * 1000 * 1e-6);
    EXPECT_FALSE(text(1, 1).isEmpty());
    EXPECT_FALSE(text(2, 8).isEmpty());
}

// The test deletes every Data row of Serial_Type 0 and every Serial_Type 4 row except 0/40. It
// then plants a stale name in the grid. Each search must end Failed with exactly one message
// naming the rating points, report no results written, and blank both columns, so the stale text
// is gone.
TEST_F(SelectionSearch, NoRatingPointsEndTheSearchWithOneMessageAndNoResult)
{
    // The kernel has nothing to fit: each search says why once, shows no
    // result and never evaluates an earlier model's polynomials.
    // (The inverter group keeps one point at every speed, so that its speed
    // range stands and the search runs.)
    QSqlQuery q(QSqlDatabase::database(TDMAllData::ConnectionName()));
    ASSERT_TRUE(q.exec("delete from Data where Serial_Type=0"));
    ASSERT_TRUE(q.exec("delete from Data where Serial_Type=4 and not (TE=0 and TC=40)"));
    TSafeTable::NotifyTableChanged(TDMAllData::ConnectionName(), QStringLiteral("Data"));
    for (int serialNo : {4, 41}) {
        series(serialNo);
        selectionState().SelResultTexts[1][0] = QStringLiteral("earlier");
        MessageCapture msgs;
        const SelectionOutcome o = SelectionCalculate(form);
        EXPECT_EQ(o.end, SelectionEnd::Failed) << serialNo;
        ASSERT_EQ(msgs.count(), 1) << serialNo;
        EXPECT_TRUE(msgs.last().contains(QStringLiteral(" rating points of "))) << msgs.last().toStdString();
        EXPECT_FALSE(o.resultsWritten());
        EXPECT_EQ(text(1, 0), QString());
        EXPECT_EQ(text(2, 0), QString());
    }
}

// ---- Demonstration data ------------------------------------------------------

class DemoSelection : public ::testing::Test {
protected:
    // Same reset-before-and-after as the fixture tests, but on the demonstration database.
    void SetUp() override
    {
        resetSelectionLayerState();
        QString error;
        ASSERT_TRUE(openDemo(&error)) << error.toStdString();
    }
    void TearDown() override { resetSelectionLayerState(); }

    // The first refrigerant of the series, its defaults as the window sets
    // them, and the capacities (kW) of every model at `speed` through a
    // search for more than any model gives.
    QList<double> capacities(int serialNo, const QString& speed)
    {
        EXPECT_TRUE(makeSeriesCurrent(serialNo));
        EXPECT_TRUE(LoadSelectionSpeedLimits(appState().Serial_Type));
        TDMAllData& dm = DMAllData();
        dm.tbRef_Kind.First();
        form.refrigerant = dm.tbRef_Kind.FieldByName(QStringLiteral("Ref_Kind")).AsString();
        form.te = dm.tbSerials.FieldByName(QStringLiteral("TE")).AsString();
        form.tc = dm.tbSerials.FieldByName(QStringLiteral("TC")).AsString();
        form.rpm = speed;
        form.coolCapac = QStringLiteral("1000000");
        dm.tbHz_Volt.First();
        // The power entry is built from the first Hz_Volt row's voltage followed by "V-3-50Hz".
        form.power = dm.tbHz_Volt.FieldByName(QStringLiteral("Volt")).AsString() + QStringLiteral("V-3-50Hz");
        MessageCapture msgs;
        const SelectionOutcome o = SelectionCalculate(form);
        EXPECT_EQ(o.end, SelectionEnd::Done) << msgs.last().toStdString();
        QList<double> caps;
        const SelectionState& s = selectionState();
        const int n = static_cast<int>(s.SelModelNoList.size()) - 1;
        EXPECT_EQ(o.lower, n);
        for (int i = 1; i <= n; ++i) {
            if (s.SelModelCapacityCoeffs[i])
                caps.append(EvalPoly10(*s.SelModelCapacityCoeffs[i], s.SelTE, s.SelTC) / 1000);
        }
        return caps;
    }

    // A requirement between models k and k+1 (1-based) picks them.
    void expectBracket(const QList<double>& caps, int k, int modelCount)
    {
        ASSERT_GT(caps.size(), k);
        form.coolCapac = FloatToStr((caps[k - 1] + caps[k]) / 2);
        MessageCapture msgs;
        const SelectionOutcome o = SelectionCalculate(form);
        ASSERT_EQ(o.end, SelectionEnd::Done) << msgs.last().toStdString();
        EXPECT_EQ(o.lower, k);
        EXPECT_EQ(o.upper, k + 1);
        const SelectionState& s = selectionState();
        EXPECT_FALSE(s.SelResultTexts[1][0].isEmpty());
        EXPECT_FALSE(s.SelResultTexts[2][0].isEmpty());
        EXPECT_NE(s.SelResultTexts[1][0], s.SelResultTexts[2][0]);
        EXPECT_LE(k + 1, modelCount);
    }

    FakeSelectionForm form;
};

// Series 4 at 5 °C evaporating. Each model is rated directly through CalcModelPerformance after
// SelectionPrologue has set the conditions. Capacities must rise in table order, and
// capacity/power must lie between 3 and 7. The search must then place the midpoint of the second
// and third capacities between models 2 and 3.
TEST_F(DemoSelection, FixedSpeedSeriesPicksTheModelsAroundTheRequirement)
{
    // VD5 (group 0) at its default 5/40 °C: rate every model, then ask for a
    // capacity between the second and third.
    ASSERT_TRUE(makeSeriesCurrent(4));
    DMAllData().tbRef_Kind.First();
    form.refrigerant = DMAllData().tbRef_Kind.FieldByName(QStringLiteral("Ref_Kind")).AsString();
    form.te = QStringLiteral("5");
    MessageCapture msgs;
    ASSERT_TRUE(SelectionPrologue(form)) << msgs.last().toStdString();
    QList<double> caps;
    QList<double> cops;
    TSafeTable& model = DMAllData().tbModel;
    // The rating reads CurRefNo and CurModelNo, so both are set before each CalcModelPerformance
    // call; CurModelNo is updated for every model row.
    ratingState().CurRefNo = DMAllData().tbRef_Kind.FieldByName(QStringLiteral("Ref_No")).AsString();
    model.First();
    while (!model.Eof()) {
        ratingState().CurModelNo = model.FieldByName(QStringLiteral("ModelNo")).AsString();
        const RunStatus r = CalcModelPerformance(form);
        ASSERT_TRUE(r) << r.message.toStdString();
        caps.append(selectionState().SelCoolingCapacity / 1000);
        cops.append(selectionState().SelCoolingCapacity / 1000 / selectionState().SelPower);
        model.Next();
    }
    ASSERT_GE(caps.size(), 3);
    for (int i = 1; i < caps.size(); ++i)
        EXPECT_GT(caps[i], caps[i - 1]);
    for (double cop : cops) {
        EXPECT_GT(cop, 3.0);
        EXPECT_LT(cop, 7.0);
    }
    form.coolCapac = FloatToStr((caps[1] + caps[2]) / 2);
    const SelectionOutcome o = SelectionCalculate(form);
    ASSERT_EQ(o.end, SelectionEnd::Done) << msgs.last().toStdString();
    EXPECT_EQ(o.lower, 2);
    EXPECT_EQ(o.upper, 3);
    const SelectionState& s = selectionState();
    // Both sides are rounded to one decimal before comparing, because the grid holds
    // "0.0"-formatted text.
    EXPECT_EQ(StrToFloat(s.SelResultTexts[1][1]).value_or(0), StrToFloat(FormatFloat("0.0", caps[1])).value_or(-1));
    EXPECT_EQ(StrToFloat(s.SelResultTexts[2][1]).value_or(0), StrToFloat(FormatFloat("0.0", caps[2])).value_or(-1));
    // Current and COP of a rated model are shown.
    EXPECT_FALSE(s.SelResultTexts[1][5].isEmpty());
    EXPECT_FALSE(s.SelResultTexts[1][6].isEmpty());
}

// The variable-frequency series 41 at 50 Hz. Capacities rise with model order, and the midpoint of
// the first two brackets models 1 and 2.
TEST_F(DemoSelection, VariableFrequencySeriesPicksTheModelsAroundTheRequirement)
{
    // VD5-AV (group 4) at 50 Hz.
    const QList<double> caps = capacities(41, QStringLiteral("50"));
    ASSERT_GE(caps.size(), 3);
    for (int i = 1; i < caps.size(); ++i)
        EXPECT_GT(caps[i], caps[i - 1]);
    expectBracket(caps, 1, caps.size());
    // Capacity rises with the frequency, up to the models' highest speed
    // (60 Hz, the highest the rating form offers: their rating points end
    // there); above it no model is rated.
    const QList<double> caps60 = capacities(41, QStringLiteral("60"));
    ASSERT_EQ(caps60.size(), caps.size());
    // Going from 50 to 60 Hz must raise the first model's capacity by more than 15 %.
    EXPECT_GT(caps60[0], caps[0] * 1.15);
    // 70 Hz is beyond the models' rating points, which end at 60 Hz. The search does not finish
    // and its message names the 60 Hz limit.
    form.rpm = QStringLiteral("70");
    MessageCapture msgs;
    EXPECT_NE(SelectionCalculate(form).end, SelectionEnd::Done);
    EXPECT_TRUE(msgs.last().contains(QStringLiteral("60 Hz"))) << msgs.last().toStdString();
}

// Guide-vane series 31: at 60 % opening the first model gives less than when fully open but more
// than 30 % of it.
TEST_F(DemoSelection, GuideVaneSeriesPicksTheModelsAroundTheRequirement)
{
    // KJ (group 3) fully open and at 60 %.
    const QList<double> caps = capacities(31, QStringLiteral("100"));
    ASSERT_GE(caps.size(), 3);
    expectBracket(caps, 2, caps.size());
    const QList<double> caps60 = capacities(31, QStringLiteral("60"));
    ASSERT_EQ(caps60.size(), caps.size());
    EXPECT_LT(caps60[0], caps[0]);
    EXPECT_GT(caps60[0], caps[0] * 0.3);

    // With 5 K subcooling (the data's is the settings' 1 K) each model shows
    // more than its fitted capacity; a requirement just above a model's
    // fitted capacity lies below what it shows, so that model is the upper
    // one: the bracket takes the capacity the column shows.
    form.rpm = QStringLiteral("100");
    // Each requirement is 1 % above model k+1's fitted capacity (caps[k]). With 5 K subcooling the
    // shown capacity exceeds that, so model k+1 must be upper. Lower's shown value may not exceed
    // the requirement and upper's may not fall below it; the ±0.05 allows for one-decimal
    // rounding.
    form.liquid = QStringLiteral("5");
    for (int k = 1; k < caps.size(); ++k) {
        form.coolCapac = FloatToStr(caps[k] * 1.01);
        MessageCapture msgs;
        const SelectionOutcome o = SelectionCalculate(form);
        ASSERT_EQ(o.end, SelectionEnd::Done) << msgs.last().toStdString();
        const SelectionState& s = selectionState();
        const double wanted = caps[k] * 1.01;
        EXPECT_EQ(o.upper, k + 1) << k;
        EXPECT_LE(StrToFloat(s.SelResultTexts[1][1]).value_or(1e9), wanted + 0.05) << k;
        EXPECT_GE(StrToFloat(s.SelResultTexts[2][1]).value_or(-1), wanted - 0.05) << k;
    }
}

// Heat-pump series 331 is rated from its stored polynomials at full opening. A requirement of 1 kW
// is below every model, so lower is -1 and model 1 is upper. The upper column must show more than
// 50 kW of capacity and more than 5 in the power row.
TEST_F(DemoSelection, HeatPumpSeriesRatesFromStoredPolynomials)
{
    // KJ-HeatPump (331, group 33): the stored polynomials at the opening.
    ASSERT_TRUE(makeSeriesCurrent(331));
    ASSERT_TRUE(LoadSelectionSpeedLimits(33));
    TDMAllData& dm = DMAllData();
    dm.tbRef_Kind.First();
    form.refrigerant = dm.tbRef_Kind.FieldByName(QStringLiteral("Ref_Kind")).AsString();
    form.te = QStringLiteral("6");
    form.tc = QStringLiteral("38");
    form.rpm = QStringLiteral("100");
    form.coolCapac = QStringLiteral("1");
    MessageCapture msgs;
    const SelectionOutcome o = SelectionCalculate(form);
    ASSERT_EQ(o.end, SelectionEnd::Done) << msgs.last().toStdString();
    EXPECT_EQ(o.lower, -1);
    EXPECT_EQ(o.upper, 1);
    const double shown = StrToFloat(selectionState().SelResultTexts[2][1]).value_or(0);
    EXPECT_GT(shown, 50);
    EXPECT_GT(StrToFloat(selectionState().SelResultTexts[2][4]).value_or(0), 5);
}

}  // namespace
