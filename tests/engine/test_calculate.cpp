// The rating sequence of "Calculate" for every series group, on a fixture made
// of the project's demonstration tables: which steps run, in which order,
// and what stops the run.
#include "engine/base/appstate.h"
#include "engine/base/messages.h"
#include "engine/base/numbers.h"
#include "engine/base/ratingstate.h"
#include "engine/checks/limitchecks.h"
#include "engine/data/datamodule.h"
#include "engine/properties/refprops.h"
#include "engine/run/calculate.h"
#include "fixtures/fakeratingform.h"
#include "fixtures/fixturedb.h"
#include "fixtures/refpropfixture.h"
#include "test_calculate_support.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

const QStringList kTables = {"Serial",      "Ref_Kind",    "Model",       "Power",        "Data",        "DataNEW",
                             "Ref_Range",   "Ref_Range_2", "Ref_Range_3", "Ref_Range_7",  "Ref_Range_8", "KJ_Range_00",
                             "KJ_Range_10", "KJ_Range_20", "KJ_Range_30", "KJ_Range_40",  "KJ_Range_50", "KJ_Range_60",
                             "KJ_Range_70", "KJ_Range_80", "KJ_Range_90", "KJ_Range_100", "KJ_motor",    "Param"};

class CalculateSequence : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        db_ = new FixtureDb;
        for (const QString& t : kTables)
            db_->addFromProgdir(t);
        opened_ = db_->open();
        tables_ = refpropTablesDir({1, 2, 3, 4, 6, 7, 9, 13, 17});
    }
    static void TearDownTestSuite()
    {
        delete db_;
        db_ = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(opened_) << db_->error().toStdString();
        ASSERT_FALSE(tables_.isEmpty());
        const QString dir = appState().AppDir;
        resetAppState();
        appState().AppDir = dir;
        resetRatingState();
        resetPropertyResults();
        propertyResults().TableDir = tables_;
    }

    void select(int serialNo, bool economizer = false)
    {
        QString error;
        ASSERT_TRUE(
            calctest::selectSeries(form, serialNo, calctest::defaultRefrigerantIndex(serialNo), economizer, &error))
            << error.toStdString();
        form.calls.clear();
    }

    // Runs Calculate with each engine step recorded in the form's log.
    CalculateResult calculate()
    {
        return Calculate([this](const QString& step) { form.calls.append("step " + step); });
    }

    // The engine steps of the log, in order.
    QStringList steps() const
    {
        QStringList out;
        for (const QString& c : form.calls)
            if (c.startsWith("step "))
                out << c.mid(5);
        return out;
    }
    int indexOf(const QString& entry) const { return form.calls.indexOf(entry); }
    int firstIndexStartingWith(const QString& prefix) const
    {
        for (int i = 0; i < form.calls.size(); ++i)
            if (form.calls[i].startsWith(prefix))
                return i;
        return -1;
    }

    static FixtureDb* db_;
    static bool opened_;
    static QString tables_;
    FakeRatingForm form;
};
FixtureDb* CalculateSequence::db_ = nullptr;
bool CalculateSequence::opened_ = false;
QString CalculateSequence::tables_;

// One complete rating per series group: the steps in their order, the
// model handler run by the calculation, the labels written by the
// formatting after the checks, no message.
TEST_F(CalculateSequence, OneRatingPerSeriesGroup)
{
    const QStringList fixed = {"ReadPerformanceInputs", "FitPolynomialsFixedSpeed", "CalcPerformance",
                               "CheckApplicationLimits", "FormatPerformanceResults"};
    const QStringList ecoPartLoad = {"ReadPerformanceInputs", "FitPolynomialsFixedSpeed", "CalcPerformanceEcoPartLoad",
                                     "CheckApplicationLimits", "FormatPerformanceResults"};
    const QStringList kj = {"SpeedLimits", "ReadPerformanceInputs", "CalcPerformanceKJ",
                            "CheckEcoLiquidTempAndMotorCurrent", "FormatPerformanceResults"};
    struct Case {
        int serialNo;
        QStringList steps;
    } cases[] = {
        {4, fixed},  // group 0
        {21,
         {"ReadPerformanceInputs", "FitPolynomialsFixedSpeed", "CalcPerformanceGroup2", "CheckApplicationLimits",
          "FormatPerformanceResults"}},
        {22, ecoPartLoad},  // group 2, series 22
        {31, kj},
        {331, kj},
        {341, kj},
        {351, kj},
        {41,
         {"ReadPerformanceInputs", "SpeedLimits", "FitPolynomialsPerSpeed", "CalcPerformance", "CheckApplicationLimits",
          "FormatPerformanceResults"}},
        {51,
         {"ReadPerformanceInputs", "SpeedLimits", "FitPolynomialsPerSpeed", "CalcPerformance", "CheckApplicationLimits",
          "FormatPerformanceResults"}},
        {81, fixed},  // group 8
        {91, fixed},  // group 9
        {101,
         {"ReadPerformanceInputs", "FitPolynomialsFixedSpeed", "CalcPerformanceGroup10", "CheckApplicationLimits",
          "FormatPerformanceResults"}},
        {121,
         {"ReadPerformanceInputs", "FitPolynomialsFixedSpeed", "CalcPerformanceGroup10", "CheckApplicationLimits",
          "FormatPerformanceResults"}},
        {131, ecoPartLoad},  // group 13
        {141, fixed},        // group 14
        {151,
         {"ReadPerformanceInputs", "CalcPerformanceGroup15", "CheckApplicationLimits", "FormatPerformanceResults"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "series " << c.serialNo);
        SetUp();
        select(c.serialNo);
        MessageCapture messages;
        const CalculateResult r = calculate();
        EXPECT_TRUE(r.completed) << r.message.toStdString();
        EXPECT_TRUE(r.formatted);
        EXPECT_EQ(messages.texts(), QStringList{});
        EXPECT_EQ(steps(), c.steps);

        // The calculation positions the model first (the KJ family before
        // the input step, right after the speed is found within its range).
        const int group = serialTypeOf(c.serialNo);
        const int modelChange = indexOf("ComboCompTypeChange");
        if (isKJGroup(group)) {
            EXPECT_EQ(modelChange, indexOf("step SpeedLimits") + 1);
        } else if (c.steps.contains("CalcPerformance")) {
            EXPECT_GT(modelChange, indexOf("step CalcPerformance"));
            EXPECT_LT(modelChange, indexOf("step CheckApplicationLimits"));
        }
        // The labels are written by the formatting, after the checks.
        const int firstLabel = firstIndexStartingWith("set Edit_1=");
        ASSERT_GE(firstLabel, 0);
        EXPECT_GT(firstLabel, indexOf("step FormatPerformanceResults"));
        EXPECT_FALSE(form.ResultLabels[1].isEmpty());
        EXPECT_FALSE(ratingState().TableCellResults[1].isEmpty());
        // The motor current of the KJ family.
        if (group == 3 || group == 33 || group == 34) {
            EXPECT_GT(firstIndexStartingWith("KJcheckMotor(" + IntToStr(ratingState().CurModelNoInt) + ",50,"),
                      firstLabel);
        }
        if (group == 35) {
            const int check = firstIndexStartingWith("KJcheckMotor(" + IntToStr(ratingState().CurModelNoInt) + ",0,");
            EXPECT_GT(check, indexOf("step CheckEcoLiquidTempAndMotorCurrent"));
            EXPECT_LT(check, indexOf("step FormatPerformanceResults"));
        }
        if (group == 15) {
            for (const char* b : {"bnTable", "bnTData", "Outline", "bnPerformanceNote"})
                EXPECT_FALSE(form.enabled.value(b, true)) << b;
        }
        EXPECT_EQ(r.viStepDue, c.steps.contains("CalcPerformance") && group != 4 && group != 5);
    }
}

TEST_F(CalculateSequence, TableModeOnlyReadsFitsAndCalculates)
{
    struct Case {
        int serialNo;
        QStringList steps;
    } cases[] = {
        {4, {"ReadPerformanceInputs", "FitPolynomialsFixedSpeed", "CalcPerformance"}},
        {21, {"ReadPerformanceInputs", "FitPolynomialsFixedSpeed", "CalcPerformanceGroup2"}},
        {31, {"SpeedLimits", "ReadPerformanceInputs", "CalcPerformanceKJ"}},
        // The inverter screws' speed is checked before the rating, quietly.
        {41, {"ReadPerformanceInputs", "SpeedLimits", "FitPolynomialsPerSpeed", "CalcPerformance"}},
        {101, {"ReadPerformanceInputs", "FitPolynomialsFixedSpeed", "CalcPerformanceGroup10"}},
        {131, {"ReadPerformanceInputs", "FitPolynomialsFixedSpeed", "CalcPerformanceEcoPartLoad"}},
        // Group 15 runs as usual.
        {151,
         {"ReadPerformanceInputs", "CalcPerformanceGroup15", "CheckApplicationLimits", "FormatPerformanceResults"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "series " << c.serialNo);
        SetUp();
        select(c.serialNo);
        ratingState().TableMode = true;
        ratingState().SilentMode = 1;
        MessageCapture messages;
        const CalculateResult r = calculate();
        EXPECT_TRUE(r.completed) << r.message.toStdString();
        EXPECT_EQ(steps(), c.steps);
        EXPECT_EQ(messages.count(), 0);
        EXPECT_FALSE(ratingState().TableCellResults[1].isEmpty());
        EXPECT_EQ(r.formatted, serialTypeOf(c.serialNo) == 15);
        EXPECT_FALSE(r.viStepDue);
    }
}

TEST_F(CalculateSequence, UsefulSuperheatAboveSuctionStopsBeforeAnything)
{
    select(4);
    form.EditUsefulSH = "12";
    form.EditSuctionSH = "10";
    for (const char* suffix : {"_eng", "_RUS"}) {
        appState().LangSuffix = suffix;
        MessageCapture messages;
        form.calls.clear();
        const CalculateResult r = calculate();
        EXPECT_FALSE(r.completed);
        EXPECT_TRUE(steps().isEmpty());
        EXPECT_EQ(messages.texts(),
                  QStringList{QString(suffix) == "_eng"
                                  ? "Useful superheat is too high!\r\nCan not higher than Suction gas superheat"
                                  : "實際使用過熱溫度過高!\r\n不能大於氣態過熱溫度"});
        // Shown once, as a warning, and returned with the run.
        EXPECT_EQ(messages.entries().last().kind, MsgKind::Warning);
        EXPECT_EQ(r.message, messages.last());
    }
    // Not looked at while the entry is hidden: the limit check refuses it.
    form.visible.insert("EditUsefulSH", false);
    appState().LangSuffix = "_eng";
    MessageCapture messages;
    form.calls.clear();
    const CalculateResult r = calculate();
    EXPECT_TRUE(r.completed);
    EXPECT_FALSE(r.formatted);
    EXPECT_TRUE(steps().contains("CheckApplicationLimits"));
}

TEST_F(CalculateSequence, SpeedOutsideTheModelsLimitsOfGroups4And5)
{
    select(41);
    ratingState().RpmLimitHi = 50;
    form.EditRPM = "55";
    appState().LangSuffix = "_TR";  // English in every language
    MessageCapture messages;
    CalculateResult r = calculate();
    EXPECT_FALSE(r.completed);
    EXPECT_EQ(steps(), (QStringList{"ReadPerformanceInputs", "SpeedLimits"}));
    EXPECT_EQ(messages.texts(), QStringList{"Frequency is too high!\r\nFrequency high limit : 50 Hz"});
    EXPECT_EQ(form.EditRPM, "50");
    EXPECT_EQ(form.UpDownRPMPositionValue, 50);
    // The next run rates at the limit.
    messages.clear();
    r = calculate();
    EXPECT_TRUE(r.formatted);
    EXPECT_EQ(messages.count(), 0);

    form.EditRPM = "10";
    r = calculate();
    EXPECT_FALSE(r.completed);
    EXPECT_EQ(messages.last(), "Frequency is too low!\r\nFrequency low limit : 20 Hz");
    EXPECT_EQ(form.EditRPM, "20");
}

// A frequency above the top of the entry (the supply's frequency, which its
// range label shows) is refused before anything is rated, whatever the
// model's own upper limit; below that limit the model's limit still holds.
// A table build is refused quietly: no message, the entry as it was, no
// cell figures.
TEST_F(CalculateSequence, FrequencyAboveTheEntrysTopIsRefusedBeforeTheRating)
{
    const struct {
        int serialNo, modelLimit, entryTop;
        const char* typed;
        int limit;
    } cases[] = {{41, 80, 50, "60", 50}, {41, 80, 50, "80", 50}, {41, 80, 50, "90", 50}, {51, 80, 50, "60", 50},
                 {51, 80, 50, "80", 50}, {51, 80, 50, "90", 50}, {41, 45, 50, "48", 45}, {51, 80, 60, "61", 60}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.serialNo << ": limit " << c.modelLimit << ", top " << c.entryTop
                                        << ", typed " << c.typed);
        SetUp();
        select(c.serialNo);
        ratingState().RpmLimitHi = c.modelLimit;
        form.UpDownRPMMaxValue = c.entryTop;
        form.EditRPM = c.typed;
        for (int i = 1; i <= 26; ++i)
            form.ResultLabels[i].clear();
        MessageCapture messages;
        CalculateResult r = calculate();
        EXPECT_FALSE(r.completed);
        EXPECT_EQ(steps(), (QStringList{"ReadPerformanceInputs", "SpeedLimits"}));
        EXPECT_EQ(messages.texts(),
                  QStringList{"Frequency is too high!\r\nFrequency high limit : " + IntToStr(c.limit) + " Hz"});
        EXPECT_EQ(form.EditRPM, IntToStr(c.limit));
        for (int i = 1; i <= 26; ++i)
            EXPECT_TRUE(form.ResultLabels[i].isEmpty()) << i;

        // The table build at the same entry.
        form.EditRPM = c.typed;
        ratingState().TableMode = true;
        ratingState().SilentMode = 1;
        messages.clear();
        form.calls.clear();
        r = calculate();
        EXPECT_FALSE(r.completed);
        EXPECT_EQ(messages.count(), 0);
        EXPECT_EQ(form.EditRPM, c.typed);
        EXPECT_TRUE(ratingState().TableCellResults[1].isEmpty());
        EXPECT_TRUE(ratingState().TableCellResults[3].isEmpty());
    }
}

// Every speed-controlled series of the demonstration data, the range its
// entry shows (as the rating form sets it for the default model and supply):
// a speed 5 above or 5 below is refused before anything is rated, in English
// in every language, the entry and its up-down at the limit, no figures,
// nothing to print or export; the guide-vane openings of groups 3 and 33,
// and the second entry (the opening) of groups 34 and 35, likewise, in the
// form of the opening's message. The next run is not refused. A table build
// is refused quietly.
TEST_F(CalculateSequence, SpeedOutsideTheShownRangeIsRefusedOnEverySpeedControlledSeries)
{
    const struct {
        int serialNo;
        bool opening;  // the guide-vane opening of groups 34 and 35 (EditRPM2)
        int lo, hi;
        const char* name;  // the message's name of the entry
        const char* unit;
    } cases[] = {{41, false, 20, 50, "Frequency", " Hz"},     {51, false, 20, 50, "Frequency", " Hz"},
                 {105, false, 20, 80, "Frequency", " Hz"},    {122, false, 20, 80, "Frequency", " Hz"},
                 {341, false, 30, 50, "Frequency", " Hz"},    {351, false, 130, 225, "Frequency", " Hz"},
                 {31, false, 10, 100, "Igv. Position", " %"}, {331, false, 10, 100, "Igv. Position", " %"},
                 {341, true, 10, 100, "Igv. Position", " %"}, {351, true, 20, 100, "Igv. Position", " %"}};
    for (const auto& c : cases)
        for (const bool high : {true, false}) {
            const int typed = high ? c.hi + 5 : c.lo - 5;
            const int limit = high ? c.hi : c.lo;
            SCOPED_TRACE(testing::Message()
                         << "series " << c.serialNo << (c.opening ? ", opening " : ", speed ") << typed);
            SetUp();
            select(c.serialNo);
            if (!c.opening) {
                ASSERT_EQ(RatingSpeedEntryRange(form).value_or(SpeedEntryRange{}).lo, c.lo);
                ASSERT_EQ(RatingSpeedEntryRange(form).value_or(SpeedEntryRange{}).hi, c.hi);
            }
            appState().LangSuffix = "_TR";
            for (int i = 1; i <= 26; ++i)
                form.ResultLabels[i] = "previous";
            form.enabled.insert("bnPrint", true);
            form.enabled.insert("bnExport", true);
            QString& entry = c.opening ? form.EditRPM2 : form.EditRPM;
            const QString speed = form.EditRPM;
            entry = IntToStr(typed);
            form.calls.clear();
            MessageCapture messages;
            CalculateResult r = calculate();
            EXPECT_FALSE(r.completed);
            EXPECT_TRUE(r.speedRefused);
            EXPECT_EQ(steps(), isKJGroup(serialTypeOf(c.serialNo))
                                   ? QStringList{"SpeedLimits"}
                                   : (QStringList{"ReadPerformanceInputs", "SpeedLimits"}));
            EXPECT_EQ(indexOf("ComboCompTypeChange"), -1);  // the entry is not pulled into the range
            const QString message = QString::fromLatin1(c.name) + (high ? " is too high!\r\n" : " is too low!\r\n") +
                                    c.name + (high ? " high limit : " : " low limit : ") + IntToStr(limit) + c.unit;
            EXPECT_EQ(messages.texts(), QStringList{message});
            EXPECT_EQ(messages.entries().last().kind, MsgKind::Warning);
            EXPECT_EQ(r.message, message);
            EXPECT_EQ(entry, IntToStr(limit));
            if (c.opening)
                EXPECT_EQ(form.EditRPM, speed);
            else
                EXPECT_EQ(form.UpDownRPMPositionValue, limit);
            for (int i = 1; i <= 26; ++i)
                EXPECT_TRUE(form.ResultLabels[i].isEmpty()) << i;
            EXPECT_FALSE(form.enabled.value("bnPrint"));
            EXPECT_FALSE(form.enabled.value("bnExport"));

            // The next run is not refused; at the top of the range (where
            // the form starts) the series rates its default point. (At the
            // bottom the centrifugals' envelope allows only smaller lifts.)
            messages.clear();
            form.calls.clear();
            r = calculate();
            EXPECT_FALSE(r.speedRefused);
            EXPECT_NE(steps().value(isKJGroup(serialTypeOf(c.serialNo)) ? 1 : 2), QString());
            if (high) {
                EXPECT_TRUE(r.formatted) << (r.message + messages.texts().join(" | ")).toStdString();
                EXPECT_TRUE(StrToFloat(form.ResultLabels[1]).has_value());
            }

            // A table build at the same entry: nothing rated, nothing shown,
            // the entry as it was.
            entry = IntToStr(typed);
            ratingState().TableMode = true;
            ratingState().SilentMode = 1;
            for (QString& t : ratingState().TableCellResults)
                t.clear();
            messages.clear();
            r = calculate();
            EXPECT_FALSE(r.completed);
            EXPECT_TRUE(r.speedRefused);
            EXPECT_EQ(messages.count(), 0);
            EXPECT_EQ(entry, IntToStr(typed));
            EXPECT_TRUE(ratingState().TableCellResults[1].isEmpty());
        }
}

// A point on the range border leaves the border flag set for the form's
// warning; the next rating of groups 4 and 5 still runs to the end.
TEST_F(CalculateSequence, BorderFlagOfThePreviousRunDoesNotStopGroups4And5)
{
    for (int serialNo : {41, 51}) {
        SCOPED_TRACE(serialNo);
        SetUp();
        select(serialNo);
        ratingState().OnRangeBorder = 1;
        MessageCapture messages;
        const CalculateResult r = calculate();
        EXPECT_TRUE(r.completed);
        EXPECT_TRUE(r.formatted);
        EXPECT_EQ(steps().last(), "FormatPerformanceResults");
    }
}

TEST_F(CalculateSequence, FailedStepStopsTheRunBeforeChecksAndFormatting)
{
    select(4);
    for (int i = 1; i <= 26; ++i)
        form.ResultLabels[i] = "previous";

    // An entry that is not a number.
    form.EditTE = "-5,5";
    MessageCapture messages;
    CalculateResult r = calculate();
    EXPECT_FALSE(r.completed);
    EXPECT_EQ(steps(), QStringList{"ReadPerformanceInputs"});
    EXPECT_EQ(messages.texts(), QStringList{"'-5,5' is not a valid floating point value"});
    EXPECT_EQ(r.message, messages.last());

    // A refused fit, silently in silent mode: the text comes back instead.
    form.EditTE = "5";
    form.ComboRefrigerant = "R999";
    form.calls.clear();
    messages.clear();
    ratingState().SilentMode = 1;
    r = calculate();
    EXPECT_FALSE(r.completed);
    EXPECT_EQ(steps(), (QStringList{"ReadPerformanceInputs", "FitPolynomialsFixedSpeed"}));
    EXPECT_EQ(messages.count(), 0);
    EXPECT_TRUE(r.message.contains("R999"));
    EXPECT_EQ(form.ResultLabels[1], "previous");

    // A refused KJ calculation: no check, no formatting. (The opening lies
    // within what this form's entry offers, so the calculation sees it.)
    SetUp();
    select(31);
    form.UpDownRPMMaxValue = 120;
    form.EditRPM = "120";  // guide-vane opening beyond 100 %
    messages.clear();
    r = calculate();
    EXPECT_FALSE(r.completed);
    EXPECT_EQ(steps(), (QStringList{"SpeedLimits", "ReadPerformanceInputs", "CalcPerformanceKJ"}));
    EXPECT_EQ(messages.count(), 1);

    // A liquid the economizer refuses: the step returns its text and the run
    // shows it once, as a warning; silent, nothing is shown.
    for (int silent : {0, 1}) {
        SCOPED_TRACE(silent);
        SetUp();
        select(4, true);
        form.ComboTLiquid = 1;
        form.EditLiquidTemp = "0";  // deg C, below the economizer's saturation
        ratingState().SubcoolingMode = false;
        ratingState().SilentMode = silent;
        appState().LangName = "English";
        messages.clear();
        r = calculate();
        EXPECT_FALSE(r.completed);
        EXPECT_TRUE(r.message.startsWith("Out of application limits!"));
        EXPECT_EQ(steps(), (QStringList{"ReadPerformanceInputs", "FitPolynomialsFixedSpeed", "CalcPerformance"}));
        if (silent) {
            EXPECT_EQ(messages.count(), 0);
        } else {
            ASSERT_EQ(messages.count(), 1);
            EXPECT_EQ(messages.last(), r.message);
            EXPECT_EQ(messages.entries().last().kind, MsgKind::Warning);
        }
    }
}

TEST_F(CalculateSequence, RefusedPointClearsTheResultsOnTheEconomizerRoad)
{
    // Far outside the range: the check refuses, the results are emptied.
    select(131);
    MessageCapture messages;
    ASSERT_TRUE(calculate().formatted);
    form.EditTE = "20";
    form.calls.clear();
    const CalculateResult r = calculate();
    EXPECT_TRUE(r.completed);
    EXPECT_FALSE(r.formatted);
    EXPECT_EQ(steps(), (QStringList{"ReadPerformanceInputs", "FitPolynomialsFixedSpeed", "CalcPerformanceEcoPartLoad",
                                    "CheckApplicationLimits", "ClearPerformanceResults"}));
    EXPECT_TRUE(form.ResultLabels[1].isEmpty());
    EXPECT_TRUE(ratingState().ResultTexts[1].isEmpty());
    EXPECT_EQ(messages.last(), "Refer to suggestion in Application Limits !");

    // A refused calculation on that road: cleared, and neither checked nor
    // formatted. (Series 2 rated with the tables of series 4, which hold no
    // stored polynomial sets.)
    SetUp();
    select(4);
    ASSERT_TRUE(calculate().formatted);
    appState().SerialNo = 2;
    form.calls.clear();
    messages.clear();
    const CalculateResult refused = calculate();
    EXPECT_FALSE(refused.completed);
    EXPECT_EQ(steps(), (QStringList{"ReadPerformanceInputs", "FitPolynomialsFixedSpeed", "CalcPerformanceEcoPartLoad",
                                    "ClearPerformanceResults"}));
    EXPECT_EQ(messages.texts(), QStringList{refused.message});
    EXPECT_TRUE(form.ResultLabels[1].isEmpty());

    // Elsewhere a refused check leaves the labels as they were.
    SetUp();
    select(4);
    ASSERT_TRUE(calculate().formatted);
    const QString shown = form.ResultLabels[1];
    form.EditTE = "20";
    form.calls.clear();
    EXPECT_FALSE(calculate().formatted);
    EXPECT_EQ(steps().last(), "CheckApplicationLimits");
    EXPECT_EQ(form.ResultLabels[1], shown);
}

// A point outside the application range under every language: the rating
// is refused with its reason (English for the Russian files, which have
// no text of their own), never silently with empty figures.
TEST_F(CalculateSequence, RefusedPointSaysWhyInEveryLanguage)
{
    const QString english = "Refer to suggestion in Application Limits !";
    const QString chinese = "超出應用範圍 (參見各冷媒應用範圍)!";
    struct Case {
        int serialNo;
        const char* suffix;
        QString expected;
    } cases[] = {
        {4, "_RUS", english}, {131, "_RUS", english}, {4, "_eng", english},
        {4, "_GB", english},  {4, "_TR", chinese},    {131, "_TR", chinese},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "series " << c.serialNo << " " << c.suffix);
        SetUp();
        select(c.serialNo);
        appState().LangSuffix = c.suffix;
        form.EditTE = "20";
        MessageCapture messages;
        const CalculateResult r = calculate();
        EXPECT_TRUE(r.completed);
        EXPECT_FALSE(r.formatted);
        EXPECT_EQ(steps().last(), c.serialNo == 131 ? "ClearPerformanceResults" : "CheckApplicationLimits");
        ASSERT_EQ(messages.texts(), QStringList{c.expected});
        EXPECT_EQ(messages.entries().last().kind, MsgKind::Warning);
        EXPECT_EQ(r.message, c.expected);
    }
}

TEST_F(CalculateSequence, EconomizerConstantAndSpecialModelBeforeTheDispatch)
{
    AppState& app = appState();
    app.P_Const = 0.11;
    app.P_Const_WQ = 0.12;
    app.P_Const_MW = 0.13;
    app.P_Const_JZ = 0.14;
    app.P_Const_KJ = 0.15;
    app.P_Const_VD5V = 0.16;
    app.P_Const_WY = 0.17;
    app.P_Const_ZF = 0.18;
    struct Case {
        int serialNo;
        double expected;
    } cases[] = {{4, 0.11},  {3, 0.12},  {11, 0.13}, {21, 0.14}, {31, 0.15}, {331, 0.15}, {351, 0.15},
                 {41, 0.16}, {51, 0.16}, {81, 0.17}, {91, 0.18}, {101, 0.5}, {61, 0.5},   {151, 0.5}};
    form.EditTE = "x";  // every run stops at the input step
    MessageCapture messages;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.serialNo);
        app.SerialNo = c.serialNo;
        app.Serial_Type = serialTypeOf(c.serialNo);
        ratingState().ActiveP_Const = 0.5;
        calculate();
        EXPECT_EQ(ratingState().ActiveP_Const, c.expected);
    }

    struct Model {
        int serialNo;
        const char* name;
        bool special;
    } models[] = {{1, "RC-220", true},  {1, "RC-310", false}, {2, "RC-220", false},
                  {3, "WQ-1280", true}, {5, "WQ-1520", true}, {6, "WQ-1520", false}};
    for (const Model& m : models) {
        SCOPED_TRACE(testing::Message() << m.serialNo << " " << m.name);
        app.SerialNo = m.serialNo;
        app.Serial_Type = 0;
        form.ComboCompType = m.name;
        ratingState().SpecialModel = !m.special;
        ratingState().OnRangeBorder = 1;
        calculate();
        EXPECT_EQ(ratingState().SpecialModel, m.special);
        EXPECT_EQ(ratingState().OnRangeBorder, 0);
    }
}

TEST_F(CalculateSequence, KJMotorLabelsAndApproachingLimits)
{
    select(31);
    form.kjCheckMotor = [](int, int hz, int, double) { return hz == 50; };
    MessageCapture messages;
    CalculateResult r = calculate();
    ASSERT_TRUE(r.formatted);
    EXPECT_FALSE(form.visible.value("lbl_TE_M1"));
    EXPECT_TRUE(form.visible.value("lbl_TE_M2"));
    EXPECT_EQ(ratingState().MotorCurrent, StrToFloat(form.ResultLabels[5]).value());
    form.kjCheckMotor = [](int, int, int, double) { return false; };
    calculate();
    EXPECT_TRUE(form.visible.value("lbl_TE_M1"));
    EXPECT_FALSE(form.visible.value("lbl_TE_M2"));
    EXPECT_EQ(messages.count(), 0);

    // The envelope judgement of the model change found the border.
    const auto modelChange = form.onComboCompTypeChange;
    form.onComboCompTypeChange = [&] {
        modelChange();
        ratingState().OnRangeBorder = 1;
    };
    const QString approaching =
        "Working condition is approaching to limits, please contact Corvane for more information.";
    struct Case {
        const char* suffix;
        int tableRun;
        QStringList expected;
    } cases[] = {
        {"_eng", 0, {approaching}},
        {"_TR", 0, {"運轉條件接近極限，請諮詢Corvane"}},
        {"_RUS", 0, {}},
        {"_eng", 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.suffix << " " << c.tableRun);
        appState().LangSuffix = c.suffix;
        ratingState().TableRunActive = c.tableRun;
        MessageCapture m;
        EXPECT_TRUE(calculate().completed);
        EXPECT_EQ(m.texts(), c.expected);
    }
}

TEST_F(CalculateSequence, GroupsWithoutARatingRunNothing)
{
    for (int serialNo : {61, 71, 161, 201}) {
        appState().SerialNo = serialNo;
        appState().Serial_Type = serialTypeOf(serialNo);
        form.calls.clear();
        MessageCapture messages;
        const CalculateResult r = calculate();
        EXPECT_TRUE(r.completed);
        EXPECT_FALSE(r.formatted);
        EXPECT_TRUE(steps().isEmpty());
        EXPECT_EQ(messages.count(), 0);
    }
}

// Text in a number field of the tables (a damaged or hand-edited database):
// the step that reads it stops the run with one message naming the value and
// the field, and nothing is formatted. The field is damaged in every row and
// put back afterwards.
TEST_F(CalculateSequence, TextInANumberFieldOfTheTablesStopsTheRunWithItsMessage)
{
    struct Case {
        int serialNo;
        const char* table;
        const char* field;
        const char* step;  // the step that meets the text
    } cases[] = {
        {31, "Model", "P_Times", "CalcPerformanceKJ"},
        {331, "Model", "P_Times", "CalcPerformanceKJ"},
        {31, "DataNEW", "C0", "CalcPerformanceKJ"},
        {331, "DataNEW", "C0", "CalcPerformanceKJ"},
        {21, "DataNEW", "C0", "CalcPerformanceGroup2"},
        {4, "Model", "Std_50Hz_Volume", "CalcPerformance"},
        {131, "Model", "Std_50Hz_Volume", "CalcPerformanceEcoPartLoad"},
        {101, "Model", "Std_50Hz_Volume", "CalcPerformanceGroup10"},
        {4, "Ref_Range", "TC", "FitPolynomialsFixedSpeed"},
    };
    TQuery& q = DMAllData().Query2;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + "." + c.field + " series " + std::to_string(c.serialNo));
        SetUp();
        select(c.serialNo);
        for (int i = 1; i <= 26; ++i)
            form.ResultLabels[i] = "previous";
        const QString table = QString::fromLatin1(c.table), field = QString::fromLatin1(c.field);
        q.ExecSQL(QStringLiteral("update %1 set %2 = 'x' || %2 where %2 is not null").arg(table, field));
        MessageCapture messages;
        CalculateResult r;
        EXPECT_NO_THROW(r = calculate());
        q.ExecSQL(
            QStringLiteral("update %1 set %2 = cast(substr(%2, 2) as real) where %2 like 'x%%'").arg(table, field));
        EXPECT_FALSE(r.completed);
        EXPECT_TRUE(r.tableError);
        EXPECT_TRUE(steps().contains(QString::fromLatin1(c.step))) << steps().join(" ").toStdString();
        EXPECT_FALSE(steps().contains("CheckApplicationLimits"));
        EXPECT_FALSE(steps().contains("FormatPerformanceResults"));
        ASSERT_EQ(messages.count(), 1);
        EXPECT_EQ(messages.entries().first().kind, MsgKind::Error);
        EXPECT_TRUE(messages.last().startsWith("The tables cannot be read: 'x")) << messages.last().toStdString();
        EXPECT_TRUE(messages.last().contains(field)) << messages.last().toStdString();
        // A model's row is named by the model, as the list shows it.
        if (table == "Model") {
            EXPECT_TRUE(messages.last().contains(
                QStringLiteral("(field '%1' of the model '%2', ModelNo ").arg(field, form.ComboCompType)))
                << messages.last().toStdString();
        }
        // The labels keep what they showed (the economizer road empties them).
        EXPECT_TRUE(form.ResultLabels[1] == "previous" || form.ResultLabels[1].isEmpty());
        // The tables are whole again: the same rating runs through.
        form.calls.clear();
        messages.clear();
        EXPECT_TRUE(calculate().formatted) << messages.texts().join(" | ").toStdString();
    }
}

// Series 131 (economizer and part-load road) keeps the rating data's
// subcooling for its cycle; the limit check looks at the entered one, as
// for every other series.
TEST_F(CalculateSequence, EnteredSubcoolingOfTheEconomizerRoadIsChecked)
{
    struct Case {
        const char* entry;
        const char* message;  // start of the refusal; nullptr: rated
    } cases[] = {
        {"0", "Liquid subcooling is too low!"},
        {"-500", "Liquid subcooling is too low!"},
        {"999999999", "Liquid subcooling is too high!"},
        {"5", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        SetUp();
        select(131);
        form.ComboTLiquid = 0;  // subcooling
        form.EditLiquidTemp = QString::fromLatin1(c.entry);
        MessageCapture messages;
        const CalculateResult r = calculate();
        if (!c.message) {
            EXPECT_TRUE(r.formatted) << messages.texts().join(" | ").toStdString();
            continue;
        }
        EXPECT_FALSE(r.formatted);
        // Said once.
        ASSERT_EQ(messages.count(), 1) << messages.texts().join(" | ").toStdString();
        EXPECT_TRUE(messages.last().startsWith(QString::fromLatin1(c.message))) << messages.last().toStdString();
        EXPECT_TRUE(form.ResultLabels[1].isEmpty());
    }
}

// What a silent run hands to keepMessage while a keeper is installed.
class KeptMessages {
public:
    KeptMessages()
        : m_previous(setKeptMessageSink([this](const QString& text, MsgKind kind) {
              m_kept.append({text, kind});
          }))
    {}
    ~KeptMessages() { setKeptMessageSink(m_previous); }
    KeptMessages(const KeptMessages&) = delete;
    KeptMessages& operator=(const KeptMessages&) = delete;
    const QList<QPair<QString, MsgKind>>& kept() const { return m_kept; }

private:
    KeptMessageSink m_previous;
    QList<QPair<QString, MsgKind>> m_kept;
};

// A refusal of the limit checks and one of the speed limits: Calculate shows
// each once, as a warning, and returns it with the run; a silent run shows
// neither and hands each once to keepMessage (a batch run's summary); the
// speed entry is set to the limit either way.
TEST_F(CalculateSequence, CheckRefusalsAreShownOnceAndKeptInASilentRun)
{
    const QString lowSubcooling = "Liquid subcooling is too low!\r\nMin. subcooling : 0.1 deg.C / 0.1 deg.F";
    const QString tooFast = "Frequency is too high!\r\nFrequency high limit : 50 Hz";
    for (bool silent : {false, true}) {
        SCOPED_TRACE(silent ? "silent" : "shown");
        SetUp();
        select(131);
        form.ComboTLiquid = 0;  // subcooling
        form.EditLiquidTemp = "0";
        std::optional<SilentScope> quiet;
        if (silent)
            quiet.emplace();
        MessageCapture messages;
        KeptMessages keeper;
        CalculateResult r = calculate();
        EXPECT_TRUE(r.completed);
        EXPECT_FALSE(r.formatted);
        EXPECT_EQ(r.message, lowSubcooling);
        EXPECT_FALSE(r.tableError);
        const QList<QPair<QString, MsgKind>> once = {{lowSubcooling, MsgKind::Warning}};
        if (silent) {
            EXPECT_EQ(messages.count(), 0);
            EXPECT_EQ(keeper.kept(), once);
        } else {
            ASSERT_EQ(messages.count(), 1);
            EXPECT_EQ(messages.last(), lowSubcooling);
            EXPECT_EQ(messages.entries().last().kind, MsgKind::Warning);
            EXPECT_TRUE(keeper.kept().isEmpty());
        }

        select(41);
        ratingState().RpmLimitHi = 50;
        form.EditRPM = "55";
        messages.clear();
        r = calculate();
        EXPECT_FALSE(r.completed);
        EXPECT_EQ(r.message, tooFast);
        EXPECT_EQ(form.EditRPM, "50");
        EXPECT_EQ(form.UpDownRPMPositionValue, 50);
        if (silent) {
            EXPECT_EQ(messages.count(), 0);
            EXPECT_EQ(keeper.kept().size(), 2);
            EXPECT_EQ(keeper.kept().last(), qMakePair(tooFast, MsgKind::Warning));
        } else {
            EXPECT_EQ(messages.texts(), QStringList{tooFast});
            EXPECT_EQ(messages.entries().last().kind, MsgKind::Warning);
            EXPECT_TRUE(keeper.kept().isEmpty());
        }
    }
}

// A subcooling below 0.1 without economizer, the message setting naming
// another language than the user's: Calculate shows the refusal in both,
// the message setting's first; a silent run keeps both for its summary.
TEST_F(CalculateSequence, LowSubcoolingIsSaidByTheMessageSettingThenInTheUsersLanguage)
{
    const QString english = "Liquid subcooling is too low!\r\nMin. subcooling : 0.1 deg.C / 0.1 deg.F";
    const QString chinese = "液態過冷溫度過低!\r\n最小過冷溫度 : 0.1 deg.C / 0.1 deg.F";
    const QStringList both{chinese, english};
    for (bool silent : {false, true}) {
        SCOPED_TRACE(silent ? "silent" : "shown");
        SetUp();
        select(131);
        appState().MessageLangID = 1028;
        appState().LangSuffix = "_eng";
        form.ComboTLiquid = 0;  // subcooling
        form.EditLiquidTemp = "0";
        std::optional<SilentScope> quiet;
        if (silent)
            quiet.emplace();
        MessageCapture messages;
        KeptMessages keeper;
        const CalculateResult r = calculate();
        EXPECT_TRUE(r.completed);
        EXPECT_FALSE(r.formatted);
        EXPECT_EQ(r.message, chinese);
        QStringList kept;
        for (const auto& k : keeper.kept()) {
            kept << k.first;
            EXPECT_EQ(k.second, MsgKind::Warning);
        }
        EXPECT_EQ(messages.texts(), silent ? QStringList{} : both) << messages.texts().join(" | ").toStdString();
        EXPECT_EQ(kept, silent ? both : QStringList{}) << kept.join(" | ").toStdString();
        for (const MessageCapture::Entry& e : messages.entries())
            EXPECT_EQ(e.kind, MsgKind::Warning);
    }
}

TEST(CalculateWithoutForm, RunsNothing)
{
    ASSERT_EQ(ratingForm(), nullptr);
    const CalculateResult r = Calculate();
    EXPECT_FALSE(r.completed);
    EXPECT_FALSE(r.message.isEmpty());
}

}  // namespace
