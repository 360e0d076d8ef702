// The limit checks after a rating: every refusal (returned, not shown by the
// check) and notice (shown at once), its text in each language rule, and the
// entries written back to the rating form.
#include "engine/base/appstate.h"
#include "engine/base/messages.h"
#include "engine/base/numbers.h"
#include "engine/base/ratingstate.h"
#include "engine/checks/limitchecks.h"
#include "engine/data/datamodule.h"
#include "engine/point/rangetest.h"
#include "fixtures/fakeratingform.h"
#include "fixtures/fixturedb.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

namespace {

class LimitChecks : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetAppState();
        resetRatingState();
        resetSelectionLimits();
        db.add("Serial", {"SerialName", "SerialNo", "MainSerialName"}, {{"RC-A", 11, "RC"}});
        db.add("Ref_Kind", {"SerialNo", "Ref_Kind", "Ref_No"}, {{11, "R22", 22}});
        db.add("Model", {"RefNo", "ModelName", "ModelSerial", "ModelNo"}, {{22, "M1", 1, 7}});
        // A tall envelope: TC up to 140 from TE -30; each table has its own
        // lowest TE, so the box tells which table a key chose.
        auto polygon = [](double teMin) {
            return QList<QVariantList>{
                {22, 1, teMin, 100}, {22, 2, -30, 140}, {22, 3, 20, 140}, {22, 4, 20, 15}, {22, 5, teMin, 15}};
        };
        const QStringList fields{"Ref_No", "Sequence", "TE", "TC"};
        db.add("Ref_Range", fields, polygon(-40));
        db.add("Ref_Range_2", fields, polygon(-42));
        db.add("Ref_Range_7", fields, polygon(-47));
        db.add("Ref_Range_8", fields, polygon(-48));
        ASSERT_TRUE(db.open()) << db.error().toStdString();
        form.ComboRefrigerant = "R22";
        form.ComboCompType = "M1";
        resetConditions();
    }

    // Ordinary conditions that pass every check.
    void resetConditions()
    {
        const QString dir = appState().AppDir;
        resetAppState();
        resetRatingState();
        appState().AppDir = dir;
        form.chkIsEconomiser = false;
        form.EditPartLoad = "100";
        form.EditRPM = "2950";
        form.ComboEcoMode = 0;
        form.UpDownPartLoadMinValue = 25;
        AppState& app = appState();
        app.SerialNo = 11;
        app.Serial_Type = 1;
        app.SH_Hi = 20;
        RatingState& s = ratingState();
        s.CurRefNo = "22";
        s.WorkTE = -5;
        s.WorkTC = 40;
        s.CondBubbleTemp = 40;
        s.Subcooling = 5;
        s.SuctionSuperheat = 5;
        s.UsefulSuperheat = 5;
        s.DischTempEntry = 80;
        s.PartLoad = 1.0;
        s.PartLoadPosition = 0.25;
        s.RpmLimitLo = 30;
        s.RpmLimitHi = 60;
        s.CurRPM = 50;
    }

    FixtureDb db;
    FakeRatingForm form;
};

TEST_F(LimitChecks, PassesAtOrdinaryConditions)
{
    MessageCapture messages;
    EXPECT_TRUE(CheckApplicationLimits());
    EXPECT_EQ(messages.count(), 0);
    EXPECT_EQ(selectionLimits().SelTEMin, -40);
}

// Every refusal of CheckApplicationLimits with its English and
// traditional-Chinese text under each language suffix (English for the
// Russian files, which have no texts of their own: a refused point always
// says why): returned as a warning, shown by no one here.
TEST_F(LimitChecks, RefusalsInEveryLanguage)
{
    struct Case {
        const char* name;
        std::function<void()> setup;
        QString english;
        QString chinese;
    };
    RatingState& s = ratingState();
    AppState& app = appState();
    const QList<Case> cases = {
        {"A economizer above -15 on series 14",
         [&] {
             app.SerialNo = 14;
             app.Serial_Type = 0;
             form.chkIsEconomiser = true;
             s.WorkTE = -14.9;
         },
         "The economizer is not recommended at this condition!\r\nHigher limit of SST with economizer : -15 deg.C / 5 "
         "deg.F",
         "此工況不建議使用ECO模式!"},
        {"A refrigerant record 212",
         [&] {
             s.CurRefNo = "212";
             form.chkIsEconomiser = true;
             s.WorkTE = -10;
         },
         "The economizer is not recommended at this condition!\r\nHigher limit of SST with economizer : -15 deg.C / 5 "
         "deg.F",
         "此工況不建議使用ECO模式!"},
        {"B outside the range",
         [&] {
             s.WorkTE = -35;
             s.WorkTC = 125;
         },
         "Refer to suggestion in Application Limits !", "超出應用範圍 (參見各冷媒應用範圍)!"},
        {"C subcooling above the condensing-evaporating span", [&] { s.Subcooling = 45.5; },
         "Liquid subcooling is too high!\r\nMax. subcooling : 45 deg.C / 81 deg.F",
         "液態過冷溫度過高!\r\n最大過冷溫度 : 45 deg.C / 81 deg.F"},
        {"D economizer subcooling below 5",
         [&] {
             form.chkIsEconomiser = true;
             s.Subcooling = 4.9;
         },
         "Liquid subcooling is too low!\r\nMin. subcooling : 5 deg.C / 9 deg.F",
         "液態過冷溫度過低!\r\n最小過冷溫度 : 5 deg.C / 9 deg.F"},
        {"E subcooling below 0.1", [&] { s.Subcooling = 0.05; },
         "Liquid subcooling is too low!\r\nMin. subcooling : 0.1 deg.C / 0.1 deg.F",
         "液態過冷溫度過低!\r\n最小過冷溫度 : 0.1 deg.C / 0.1 deg.F"},
        {"F superheat above SH_Hi", [&] { s.SuctionSuperheat = 20.05; },
         "Suction gas superheat is too high!\r\nMax. superheat : 20.0 deg.C / 36.0 deg.F",
         "氣態過熱溫度過高!\r\n最大過熱溫度 : 20.0 deg.C / 36.0 deg.F"},
        {"G superheat 0.099",
         [&] {
             s.SuctionSuperheat = 0.099;
             s.UsefulSuperheat = 0.099;
         },
         "Suction gas superheat is too low!\r\nMin. superheat : 0.1 deg.C / 0.1 deg.F",
         "氣態過熱溫度過低!\r\n最小過熱溫度 : 0.1 deg.C / 0.1 deg.F"},
        {"H useful above suction", [&] { s.UsefulSuperheat = 5.001; },
         "Useful superheat is too high!\r\nCan not higher than Suction gas superheat",
         "實際使用過熱溫度過高!\r\n不能大於氣態過熱溫度"},
        {"I useful below 0.1", [&] { s.UsefulSuperheat = 0.05; },
         "Useful superheat is too low!\r\nMin. superheat : 0.1 deg.C / 0.1 deg.F",
         "實際使用過熱溫度過低!\r\n最小過熱溫度 : 0.1 deg.C / 0.1 deg.F"},
        {"J discharge 110.001", [&] { s.DischTempEntry = 110.001; },
         "Max. disch. gas temp. is too high!\r\nHigher limit of Disch. Gas Temp. : 110 deg.C / 230 deg.F",
         "最大吐出氣體溫度過高!\r\n最大吐出氣體溫度上限 : 110 deg.C / 230 deg.F"},
        {"K discharge 140.5 on series 102",
         [&] {
             app.SerialNo = 102;
             app.Serial_Type = 10;
             s.DischTempEntry = 140.5;
         },
         "Max. disch. gas temp. is too high!\r\nHigher limit of Disch. Gas Temp. : 140 deg.C / 284 deg.F",
         "最大吐出氣體溫度過高!\r\n最大吐出氣體溫度上限 : 140 deg.C / 284 deg.F"},
        {"M discharge below 45",
         [&] {
             s.WorkTC = 30;
             s.CondBubbleTemp = 30;
             s.DischTempEntry = 44.9;
         },
         "Max. disch. gas temp. is too low!\r\nLower limit of Disch. Gas Temp. : 45.0 deg.C / 113.0 deg.F",
         "最大吐出氣體溫度過低!\r\n最大吐出氣體溫度下限 : 45.0 deg.C / 113.0 deg.F"},
        {"N discharge below SCT + 5",
         [&] {
             s.WorkTC = 50.25;
             s.CondBubbleTemp = 50.25;
             s.DischTempEntry = 55;
         },
         "Max. disch. gas temp. is too low!\r\nMax. disch. gas temp. low limit : 55.3 deg.C / 131.5 deg.F",
         "最大吐出氣體溫度過低!\r\n最大吐出氣體溫度下限 : 55.3 deg.C / 131.5 deg.F"},
        {"O part load above 100", [&] { s.PartLoad = 1.2; },
         "Partial capacity load is too high!\r\nMax. Partial capacity load : 100%",
         "部分負載百分比過高!\r\n部分負載百分比上限 : 100%"},
        {"P part load below the bound", [&] { s.PartLoad = 0.2; },
         "Partial capacity load is too low!\r\nMin. Partial capacity load : 25%",
         "部分負載百分比過低!\r\n部分負載百分比下限 : 25%"},
    };
    for (const Case& c : cases) {
        for (const char* suffix : {"_eng", "_GB", "_TR", "_RUS"}) {
            SCOPED_TRACE(testing::Message() << c.name << " " << suffix);
            resetConditions();
            appState().LangSuffix = suffix;
            c.setup();
            MessageCapture messages;
            const RunStatus st = CheckApplicationLimits();
            EXPECT_FALSE(st);
            const QString sfx = suffix;
            // (E's MessageLangID, not set here, names no language: E too
            // has only its text by the suffix.)
            EXPECT_EQ(st.message, sfx == "_TR" ? c.chinese : c.english);
            EXPECT_TRUE(st.secondMessage.isEmpty()) << st.secondMessage.toStdString();
            EXPECT_EQ(st.kind, MsgKind::Warning);
            EXPECT_FALSE(st.tableError);
            EXPECT_EQ(messages.count(), 0);
        }
    }
}

TEST_F(LimitChecks, LimitsAreInclusive)
{
    RatingState& s = ratingState();
    MessageCapture messages;
    appState().SerialNo = 14;
    appState().Serial_Type = 0;
    form.chkIsEconomiser = true;
    s.WorkTE = -15;
    EXPECT_TRUE(CheckApplicationLimits());
    form.chkIsEconomiser = false;
    appState().SerialNo = 11;
    appState().Serial_Type = 1;
    s.SuctionSuperheat = 0.1;
    s.UsefulSuperheat = 0.1;
    EXPECT_TRUE(CheckApplicationLimits());
    s.SuctionSuperheat = 5;
    s.DischTempEntry = 110;
    EXPECT_TRUE(CheckApplicationLimits());
    // 110.001 is within the 140 limit of series 102, 9 and 8.
    s.DischTempEntry = 110.001;
    for (int serial : {102, 9, 8}) {
        appState().SerialNo = serial;
        appState().Serial_Type = serialTypeOf(serial);
        EXPECT_TRUE(CheckApplicationLimits()) << serial;
    }
    s.DischTempEntry = 45;
    s.WorkTC = 40;
    EXPECT_TRUE(CheckApplicationLimits());
    // "Auto" liquid: no subcooling bound.
    s.DischTempEntry = 80;
    s.AutoLiquidFlag = true;
    s.Subcooling = 0;
    EXPECT_TRUE(CheckApplicationLimits());
    // The economizer bound of 5 K does not apply to groups 3, 10, 12, 34, 35.
    s.AutoLiquidFlag = false;
    s.Subcooling = 1;
    form.chkIsEconomiser = true;
    appState().SerialNo = 121;
    appState().Serial_Type = 12;
    EXPECT_TRUE(CheckApplicationLimits());
    EXPECT_EQ(messages.count(), 0);
}

TEST_F(LimitChecks, SuperheatsAreRoundedAgain)
{
    RatingState& s = ratingState();
    s.SuctionSuperheat = 5.0004;
    s.UsefulSuperheat = 0.0996;
    MessageCapture messages;
    EXPECT_TRUE(CheckApplicationLimits());
    EXPECT_EQ(s.SuctionSuperheat, 5.0);
    EXPECT_EQ(s.UsefulSuperheat, 0.1);
}

// A subcooling below 0.1 without economizer is said by the message setting
// (MessageLangID 1028 traditional, 1033 English, 2052 simplified Chinese,
// which has the traditional text's characters; any other value nothing),
// then by the language suffix ("_eng", "_GB" English, "_TR" traditional,
// any other nothing) unless that gives the text just said; in English only
// when neither gives a text.
TEST_F(LimitChecks, LowSubcoolingByMessageLangIDThenBySuffix)
{
    ratingState().Subcooling = 0.05;
    const QString english = "Liquid subcooling is too low!\r\nMin. subcooling : 0.1 deg.C / 0.1 deg.F";
    const QString chinese = "液態過冷溫度過低!\r\n最小過冷溫度 : 0.1 deg.C / 0.1 deg.F";
    struct Case {
        int id;
        const char* suffix;
        QStringList expected;
    } cases[] = {
        // The same text by both rules: said once.
        {1033, "_eng", {english}},
        {1033, "_GB", {english}},
        {1028, "_TR", {chinese}},
        {2052, "_TR", {chinese}},
        // Two languages: the message setting's first, then the user's.
        {1028, "_eng", {chinese, english}},
        {1028, "_GB", {chinese, english}},
        {2052, "_GB", {chinese, english}},
        {1033, "_TR", {english, chinese}},
        // The Russian files have no text: the message setting's alone.
        {1033, "_RUS", {english}},
        {1028, "_RUS", {chinese}},
        {2052, "_RUS", {chinese}},
        // No message language set (0, or a value naming none): the suffix
        // alone, English for "_GB" as for "_eng".
        {0, "_eng", {english}},
        {0, "_GB", {english}},
        {0, "_TR", {chinese}},
        {1041, "_GB", {english}},
        {1041, "_TR", {chinese}},
        // Neither gives a text: English, never silence.
        {0, "_RUS", {english}},
        {1041, "_RUS", {english}},
        {0, "", {english}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " " << c.suffix);
        appState().MessageLangID = c.id;
        appState().LangSuffix = c.suffix;
        MessageCapture messages;
        const RunStatus st = CheckApplicationLimits();
        EXPECT_FALSE(st);
        EXPECT_EQ(st.kind, MsgKind::Warning);
        QStringList said{st.message};
        if (!st.secondMessage.isEmpty())
            said << st.secondMessage;
        EXPECT_EQ(said, c.expected) << said.join(" | ").toStdString();
        EXPECT_EQ(messages.count(), 0);
    }
}

// How a caller shows a refusal: its text, then its second text when it has
// one, each as a box of its kind; a silent run keeps both instead, a table
// error neither; nothing for a success or a refusal without text.
TEST_F(LimitChecks, ShowCheckFailureShowsBothTextsOfARefusal)
{
    struct Case {
        const char* name;
        RunStatus status;
        bool silent;
        QStringList shown;
        QStringList kept;
    };
    RunStatus tableError = RunStatus::failure("The tables cannot be read: x");
    tableError.tableError = true;
    const QList<Case> cases = {
        {"one text", RunStatus::refusal("first"), false, {"first"}, {}},
        {"two texts", RunStatus::refusal("first", "second"), false, {"first", "second"}, {}},
        {"two texts, silent", RunStatus::refusal("first", "second"), true, {}, {"first", "second"}},
        {"an error", RunStatus::failure("wrong"), false, {"wrong"}, {}},
        {"a table error, silent", tableError, true, {}, {}},
        {"success", RunStatus::success(), false, {}, {}},
        {"no text", RunStatus::refusal(QString()), false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<SilentScope> quiet;
        if (c.silent)
            quiet.emplace();
        QStringList kept;
        const KeptMessageSink previous = setKeptMessageSink([&](const QString& text, MsgKind kind) {
            EXPECT_EQ(kind, c.status.kind);
            kept << text;
        });
        MessageCapture messages;
        ShowCheckFailure(c.status);
        setKeptMessageSink(previous);
        EXPECT_EQ(messages.texts(), c.shown) << messages.texts().join(" | ").toStdString();
        for (const MessageCapture::Entry& e : messages.entries())
            EXPECT_EQ(e.kind, c.status.kind);
        EXPECT_EQ(kept, c.kept);
    }
}

TEST_F(LimitChecks, PartLoadWrittenBack)
{
    MessageCapture messages;
    ratingState().PartLoad = 1.2;
    form.EditPartLoad = "120";
    EXPECT_FALSE(CheckApplicationLimits());
    EXPECT_EQ(form.EditPartLoad, "100");
    ratingState().PartLoad = 0.1;
    form.UpDownPartLoadMinValue = 30;
    const RunStatus st = CheckApplicationLimits();
    EXPECT_FALSE(st);
    EXPECT_EQ(form.EditPartLoad, "30");
    EXPECT_EQ(st.message, "Partial capacity load is too low!\r\nMin. Partial capacity load : 30%");
    EXPECT_EQ(messages.count(), 0);
}

TEST_F(LimitChecks, FrequencyLimitsInEnglishEverywhere)
{
    appState().SerialNo = 41;
    appState().Serial_Type = 4;
    RatingState& s = ratingState();
    struct Case {
        int rpm;
        QString message;
        int limit;
    } cases[] = {
        {61, "Frequency is too high!\r\nFrequency high limit : 60 Hz", 60},
        {29, "Frequency is too low!\r\nFrequency low limit : 30 Hz", 30},
    };
    for (const Case& c : cases)
        for (const char* suffix : {"_eng", "_TR", "_RUS"}) {
            SCOPED_TRACE(testing::Message() << c.rpm << suffix);
            appState().LangSuffix = suffix;
            s.CurRPM = c.rpm;
            form.EditRPM = IntToStr(c.rpm);
            form.UpDownRPMPositionValue = 50;
            MessageCapture messages;
            const RunStatus st = CheckApplicationLimits();
            EXPECT_FALSE(st);
            EXPECT_EQ(st.message, c.message);
            EXPECT_EQ(st.kind, MsgKind::Warning);
            EXPECT_EQ(messages.count(), 0);
            EXPECT_EQ(form.UpDownRPMPositionValue, c.limit);
            EXPECT_EQ(form.EditRPM, IntToStr(c.limit));
        }
    // Other groups have no frequency limit here.
    appState().SerialNo = 11;
    appState().Serial_Type = 1;
    s.CurRPM = 2950;
    MessageCapture messages;
    EXPECT_TRUE(CheckApplicationLimits());
}

// The range of the rating form's speed entry, series by series: the limits
// its range label shows (the up-down's, the supply's top for groups 4 and 5
// under the model's own limit), named with the label's unit; none where the
// form shows no range.
TEST_F(LimitChecks, SpeedEntryRangeOfEverySeriesWithOne)
{
    RatingState& s = ratingState();
    s.RpmLimitLo = 20;
    s.RpmLimitHi = 60;
    form.UpDownRPMMinValue = 25;
    form.UpDownRPMMaxValue = 50;
    const struct {
        int serialNo, lo, hi;
        SpeedEntryKind kind;
        const char* unit;
    } cases[] = {
        {41, 20, 50, SpeedEntryKind::Frequency, " Hz"},  // RpmLimitLo .. the top of the entry
        {51, 20, 50, SpeedEntryKind::Frequency, " Hz"},  {93, 25, 50, SpeedEntryKind::Frequency, " Hz"},
        {95, 25, 50, SpeedEntryKind::Frequency, " Hz"},  {96, 25, 50, SpeedEntryKind::Frequency, " rpm"},
        {97, 25, 50, SpeedEntryKind::Frequency, " rpm"}, {105, 25, 50, SpeedEntryKind::Frequency, " Hz"},
        {107, 25, 50, SpeedEntryKind::Frequency, " Hz"}, {122, 25, 50, SpeedEntryKind::Frequency, " Hz"},
        {341, 25, 50, SpeedEntryKind::Frequency, " Hz"}, {351, 25, 50, SpeedEntryKind::Frequency, " Hz"},
        {31, 25, 50, SpeedEntryKind::IgvPosition, " %"}, {331, 25, 50, SpeedEntryKind::IgvPosition, " %"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.serialNo);
        appState().SerialNo = c.serialNo;
        appState().Serial_Type = serialTypeOf(c.serialNo);
        const std::optional<SpeedEntryRange> r = RatingSpeedEntryRange(form);
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->lo, c.lo);
        EXPECT_EQ(r->hi, c.hi);
        EXPECT_EQ(r->kind, c.kind);
        EXPECT_EQ(r->unit, QString::fromLatin1(c.unit));
        form.EditRPM = "1000";
        EXPECT_TRUE(RatingSpeedEntryRefusal(form).has_value());
        // Within the range, and an entry that is no number (its reading
        // reports it), nothing is refused.
        for (const char* inside : {"25", "37.5", "50", "5O", ""}) {
            form.EditRPM = inside;
            EXPECT_FALSE(RatingSpeedEntryRefusal(form).has_value()) << inside;
        }
    }
    for (const int serialNo : {4, 11, 21, 81, 91, 92, 101, 121, 131, 141, 151, 161}) {
        SCOPED_TRACE(serialNo);
        appState().SerialNo = serialNo;
        appState().Serial_Type = serialTypeOf(serialNo);
        EXPECT_FALSE(RatingSpeedEntryRange(form).has_value());
        form.EditRPM = "1000";
        EXPECT_FALSE(RatingSpeedEntryRefusal(form).has_value());
    }
    // Under the model's own upper limit the top of groups 4 and 5 is that limit.
    appState().SerialNo = 41;
    appState().Serial_Type = 4;
    s.RpmLimitHi = 45;
    EXPECT_EQ(RatingSpeedEntryRange(form)->hi, 45);
}

// The refusal names the limit passed, with the entry's name and unit; the
// bounds themselves pass; a fraction beyond the bound is refused.
TEST_F(LimitChecks, SpeedRefusalNamesTheLimitPassed)
{
    const SpeedEntryRange hz{20, 80, SpeedEntryKind::Frequency, " Hz"};
    const SpeedEntryRange igv{10, 100, SpeedEntryKind::IgvPosition, " Deg."};
    EXPECT_FALSE(SpeedRefusalOf(20, hz));
    EXPECT_FALSE(SpeedRefusalOf(80, hz));
    const std::optional<SpeedRefusal> high = SpeedRefusalOf(80.5, hz);
    ASSERT_TRUE(high);
    EXPECT_EQ(high->limit, 80);
    EXPECT_EQ(high->message, "Frequency is too high!\r\nFrequency high limit : 80 Hz");
    const std::optional<SpeedRefusal> low = SpeedRefusalOf(15, hz);
    ASSERT_TRUE(low);
    EXPECT_EQ(low->limit, 20);
    EXPECT_EQ(low->message, "Frequency is too low!\r\nFrequency low limit : 20 Hz");
    EXPECT_EQ(SpeedRefusalOf(105, igv)->message, "Igv. Position is too high!\r\nIgv. Position high limit : 100 Deg.");
    EXPECT_EQ(SpeedRefusalOf(5, igv)->message, "Igv. Position is too low!\r\nIgv. Position low limit : 10 Deg.");

    // As a check on the rating form: refused, the entry and its up-down at
    // the limit only when asked.
    appState().SerialNo = 105;
    appState().Serial_Type = 10;
    form.UpDownRPMMinValue = 20;
    form.UpDownRPMMaxValue = 80;
    form.UpDownRPMPositionValue = 50;
    form.EditRPM = "85";
    RunStatus st = CheckSpeedEntry(form, false);
    EXPECT_FALSE(st);
    EXPECT_EQ(st.kind, MsgKind::Warning);
    EXPECT_EQ(st.message, "Frequency is too high!\r\nFrequency high limit : 80 Hz");
    EXPECT_EQ(form.EditRPM, "85");
    EXPECT_EQ(form.UpDownRPMPositionValue, 50);
    st = CheckSpeedEntry(form, true);
    EXPECT_FALSE(st);
    EXPECT_EQ(form.EditRPM, "80");
    EXPECT_EQ(form.UpDownRPMPositionValue, 80);
    EXPECT_TRUE(CheckSpeedEntry(form, true));

    // Groups 34 and 35 also have the guide-vane opening with its range; the
    // speed is looked at first. A refused opening sets only its own entry.
    for (const int serialNo : {341, 351}) {
        SCOPED_TRACE(serialNo);
        appState().SerialNo = serialNo;
        appState().Serial_Type = serialTypeOf(serialNo);
        form.UpDownRPMMinValue = 30;
        form.UpDownRPMMaxValue = 50;
        form.UpDownRPM2MinValue = 20;
        form.UpDownRPM2MaxValue = 100;
        form.EditRPM = "40";
        form.EditRPM2 = "15";
        form.UpDownRPMPositionValue = 40;
        std::optional<SpeedRefusal> r = RatingSpeedEntryRefusal(form);
        ASSERT_TRUE(r);
        EXPECT_TRUE(r->opening);
        EXPECT_EQ(r->message, "Igv. Position is too low!\r\nIgv. Position low limit : 20 %");
        form.EditRPM = "55";
        r = RatingSpeedEntryRefusal(form);
        ASSERT_TRUE(r);
        EXPECT_FALSE(r->opening);
        EXPECT_EQ(r->message, "Frequency is too high!\r\nFrequency high limit : 50 Hz");
        form.EditRPM = "40";
        form.EditRPM2 = "101";
        EXPECT_FALSE(CheckSpeedEntry(form, true));
        EXPECT_EQ(form.EditRPM2, "100");
        EXPECT_EQ(form.EditRPM, "40");
        EXPECT_EQ(form.UpDownRPMPositionValue, 40);
        EXPECT_TRUE(CheckSpeedEntry(form, true));

        // Both outside: both refused at once, the speed first, each with its
        // own message; each entry at its limit only when asked.
        form.EditRPM = "55";
        form.EditRPM2 = "15";
        const std::vector<SpeedRefusal> both = RatingSpeedEntryRefusals(form);
        ASSERT_EQ(both.size(), 2U);
        EXPECT_FALSE(both[0].opening);
        EXPECT_EQ(both[0].limit, 50);
        EXPECT_TRUE(both[1].opening);
        EXPECT_EQ(both[1].limit, 20);
        st = CheckSpeedEntry(form, false);
        EXPECT_FALSE(st);
        EXPECT_EQ(st.kind, MsgKind::Warning);
        EXPECT_EQ(st.message, "Frequency is too high!\r\nFrequency high limit : 50 Hz");
        EXPECT_EQ(st.secondMessage, "Igv. Position is too low!\r\nIgv. Position low limit : 20 %");
        EXPECT_EQ(form.EditRPM, "55");
        EXPECT_EQ(form.EditRPM2, "15");
        EXPECT_EQ(form.UpDownRPMPositionValue, 40);
        st = CheckSpeedEntry(form, true);
        EXPECT_FALSE(st);
        EXPECT_EQ(st.secondMessage, "Igv. Position is too low!\r\nIgv. Position low limit : 20 %");
        EXPECT_EQ(form.EditRPM, "50");
        EXPECT_EQ(form.UpDownRPMPositionValue, 50);
        EXPECT_EQ(form.EditRPM2, "20");
        EXPECT_TRUE(CheckSpeedEntry(form, true));
        // One entry refused: no second text.
        form.EditRPM = "25";
        st = CheckSpeedEntry(form, true);
        EXPECT_EQ(st.message, "Frequency is too low!\r\nFrequency low limit : 30 Hz");
        EXPECT_TRUE(st.secondMessage.isEmpty());
    }
    // The other groups have no second entry to look at.
    appState().SerialNo = 31;
    appState().Serial_Type = 3;
    form.UpDownRPMMinValue = 10;
    form.UpDownRPMMaxValue = 100;
    form.EditRPM = "100";
    form.EditRPM2 = "5";
    EXPECT_FALSE(RatingSpeedEntryRefusal(form));
}

TEST_F(LimitChecks, Notices)
{
    RatingState& s = ratingState();
    const QString hot = "Working condition is out of application limit, result is for reference only.";
    const QString special = "These parts need to be specially customized by contacting Corvane.";
    struct Case {
        const char* ref;
        double tc;
        const char* suffix;
        QStringList expected;
    } cases[] = {
        {"139", 88, "_eng", {special}}, {"141", 86, "_TR", {"部份需聯系corvane 特殊定制。"}},
        {"140", 88, "_eng", {}},        {"140", 91, "_GB", {special}},
        {"221", 91, "_RUS", {}},        {"139", 85, "_eng", {}},
        {"100", 126, "_eng", {hot}},    {"186", 126, "_TR", {"應用超過邊界，數據僅供參考。"}},
        {"100", 125, "_eng", {}},
    };
    appState().SerialNo = 102;  // discharge limit 140
    appState().Serial_Type = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ref << " " << c.tc << " " << c.suffix);
        appState().LangSuffix = c.suffix;
        s.CurRefNo = c.ref;
        s.WorkTC = c.tc;
        s.CondBubbleTemp = c.tc;
        s.DischTempEntry = c.tc + 10;
        MessageCapture messages;
        EXPECT_TRUE(CheckApplicationLimits());
        EXPECT_EQ(messages.texts(), c.expected);
    }
    // The high-SCT notice lets the later checks run: here the discharge
    // entry is too low for the condensing temperature (refused: returned).
    appState().LangSuffix = "_eng";
    s.CurRefNo = "100";
    s.WorkTC = 126;
    s.DischTempEntry = 130;
    MessageCapture messages;
    const RunStatus st = CheckApplicationLimits();
    EXPECT_FALSE(st);
    EXPECT_EQ(messages.texts(), QStringList{hot});
    EXPECT_TRUE(st.message.startsWith("Max. disch. gas temp. is too low!")) << st.message.toStdString();
}

TEST_F(LimitChecks, RangeKeyBySeries)
{
    struct Case {
        int serial;
        bool eco;
        int modelNo;
        const char* partLoad;
        const char* rpm;
        int vd5v;
        double expectedTEMin;  // lowest TE of the table the key chose
        int vd5vAfter;
    } cases[] = {
        {11, false, 0, "100", "2950", 2, -40, 2},  // key 1
        {91, true, 0, "100", "2950", 1, -42, 1},   // group 9 with economizer: key 4
        {91, false, 0, "100", "2950", 1, -40, 1},
        {131, true, 0, "100", "2950", 1, -42, 1},     // group 13 with economizer
        {11, false, 2435, "100", "2950", 1, -42, 1},  // models of the economizer envelope
        {11, false, 2440, "100", "2950", 1, -40, 1},
        {11, false, 2911, "100", "2950", 1, -42, 1},
        {41, false, 0, "100", "50", 3, -48, 3},  // envelope set by VD5V_Type
        {331, false, 0, "100", "80", 2, -47, 2},
        {93, false, 0, "100", "50", 3, -48, 3},
        {101, false, 0, "50", "2950", 2, -47, 2},  // group 10: VD5V_Type replaces the key
        {105, false, 0, "100", "60", 3, -40, 1},   // 105/106: VD5V_Type from the speed entry
        {105, false, 0, "100", "61", 1, -47, 2},
        {106, false, 0, "100", "80", 1, -48, 3},
        {106, false, 0, "100", "81", 2, -47, 2},  // unchanged from 81 on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "series " << c.serial << " model " << c.modelNo << " rpm " << c.rpm);
        resetConditions();
        appState().SerialNo = c.serial;
        appState().Serial_Type = serialTypeOf(c.serial);
        appState().VD5V_Type = c.vd5v;
        form.chkIsEconomiser = c.eco;
        form.EditPartLoad = c.partLoad;
        form.EditRPM = c.rpm;
        ratingState().CurModelNoInt = c.modelNo;
        ratingState().CurRPM = 50;
        MessageCapture messages;
        (void)CheckApplicationLimits();
        EXPECT_EQ(selectionLimits().SelTEMin, c.expectedTEMin);
        EXPECT_EQ(appState().VD5V_Type, c.vd5vAfter);
    }
}

TEST_F(LimitChecks, SpeedEntryOfSeries105MustBeAnInteger)
{
    appState().SerialNo = 105;
    appState().Serial_Type = 10;
    appState().VD5V_Type = 2;
    form.EditRPM = "65.5";
    MessageCapture messages;
    const RunStatus st = CheckApplicationLimits();
    EXPECT_FALSE(st);
    EXPECT_EQ(st.message, "'65.5' is not a valid integer value");
    EXPECT_EQ(st.kind, MsgKind::Error);
    EXPECT_EQ(messages.count(), 0);
    EXPECT_EQ(appState().VD5V_Type, 2);
}

// ---- Economizer liquid and motor current of the KJ family ---------------------

TEST_F(LimitChecks, EcoLiquidOnlyForGroups34And35InSubcoolerMode)
{
    RatingState& s = ratingState();
    s.CondBubbleTemp = 40;
    s.WorkTC = 40;
    s.Subcooling = 12.5;  // liquid 27.5 °C
    s.SatEcoTemp = 30;
    form.ComboEcoMode = 1;
    MessageCapture messages;
    for (int group : {1, 3, 33}) {
        appState().Serial_Type = group;
        EXPECT_TRUE(CheckEcoLiquidTempAndMotorCurrent());
    }
    appState().Serial_Type = 34;
    form.ComboEcoMode = 0;
    EXPECT_TRUE(CheckEcoLiquidTempAndMotorCurrent());
    EXPECT_EQ(messages.count(), 0);

    form.ComboEcoMode = 1;
    struct Case {
        const char* suffix;
        int unit;
        QString text;
    } cases[] = {
        {"_eng", 0,
         "Out of application limits!\r\nLiquid temperature(27.5 Deg.C) can not less than sat ECO Temp(30.0 Deg.C)."},
        {"_GB", 1,
         "Out of application limits!\r\nLiquid temperature(81.5 Degree F) can not less than sat ECO Temp.(86.0 Degree "
         "F)."},
        {"_TR", 0, "超出應用範圍 (參見各冷媒應用範圍)!\r\n系統供液溫度(27.5 Deg.C)不能低於節能器飽和溫度(30.0 Deg.C)."},
        {"_RUS", 1,
         "超出應用範圍 (參見各冷媒應用範圍)!\r\n系統供液溫度(81.5 Degree F)不能低於節能器飽和溫度(86.0 Degree F)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.suffix);
        appState().LangSuffix = c.suffix;
        appState().UnitSystem = c.unit;
        MessageCapture m;
        const RunStatus st = CheckEcoLiquidTempAndMotorCurrent();
        EXPECT_FALSE(st);
        EXPECT_EQ(st.message, c.text);
        EXPECT_EQ(st.kind, MsgKind::Warning);
        EXPECT_EQ(m.count(), 0);
    }
    // The Chinese SI text shows the liquid temperature in its plain form.
    s.Subcooling = 12;
    appState().LangSuffix = "_TR";
    appState().UnitSystem = 0;
    const RunStatus st = CheckEcoLiquidTempAndMotorCurrent();
    EXPECT_FALSE(st);
    EXPECT_EQ(st.message,
              "超出應用範圍 (參見各冷媒應用範圍)!\r\n系統供液溫度(28 Deg.C)不能低於節能器飽和溫度(30.0 Deg.C).");
}

TEST_F(LimitChecks, MotorCurrentOfGroup35)
{
    appState().Serial_Type = 35;
    RatingState& s = ratingState();
    s.PowerInput = 100;
    s.SupplyVolt = 380;
    s.PowerFactor = 0.9;
    s.CondBubbleTemp = 40;
    s.Subcooling = 5;
    s.SatEcoTemp = 20;
    DMAllData().tbModel.First();
    const double current = 100.0 * 1000 / 380 / 0.9 / 1.732;

    for (bool over : {true, false})
        for (const char* suffix : {"_eng", "_RUS"}) {
            SCOPED_TRACE(testing::Message() << over << suffix);
            appState().LangSuffix = suffix;
            form.calls.clear();
            form.kjCheckMotor = [&](int, int, int, double) { return over; };
            MessageCapture messages;
            EXPECT_TRUE(CheckEcoLiquidTempAndMotorCurrent());
            EXPECT_DOUBLE_EQ(s.MotorCurrent, current);
            EXPECT_EQ(s.CurModelNoInt, 7);
            EXPECT_EQ(form.hookCalls(), QStringList{"KJcheckMotor(7,0,380," + FloatToStr(current) + ")"});
            const QString text = QString(suffix) == "_eng" ? "Motor current is out of maximum continuous current."
                                                           : "電流超出應用範圍 (參見電機最大運行電流)";
            EXPECT_EQ(messages.texts(), over ? QStringList{text} : QStringList{});
        }

    // Group 34 works out no current.
    appState().Serial_Type = 34;
    form.calls.clear();
    s.MotorCurrent = 0;
    EXPECT_TRUE(CheckEcoLiquidTempAndMotorCurrent());
    EXPECT_TRUE(form.hookCalls().isEmpty());
    EXPECT_EQ(s.MotorCurrent, 0);

    // No power factor: no current, the rating is refused.
    appState().Serial_Type = 35;
    s.PowerFactor = 0;
    MessageCapture messages;
    const RunStatus st = CheckEcoLiquidTempAndMotorCurrent();
    EXPECT_FALSE(st);
    EXPECT_EQ(st.message, "The motor current cannot be worked out: the supply voltage or the power factor is zero.");
    EXPECT_EQ(st.kind, MsgKind::Error);
    EXPECT_EQ(messages.count(), 0);
}

}  // namespace
