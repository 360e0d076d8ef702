// The 26 result texts in SI and Imperial units, the KJ family's texts and its
// pressure-ratio warning, and the clearing of the results.
#include "engine/base/appstate.h"
#include "engine/base/messages.h"
#include "engine/base/ratingstate.h"
#include "engine/checks/formatresults.h"
#include "fixtures/fakeratingform.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Fixture for the result formatting. It resets the global app and rating state and picks series 11
// of type 1. It marks all 26 texts and labels "old", so a test can see which slots a run writes.
// It also sets figures whose SI and Imperial texts the tests check.
class FormatResults : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetAppState();
        resetRatingState();
        appState().SerialNo = 11;
        appState().Serial_Type = 1;
        // Index 0 stays empty. Slot 10's operating-mode text comes from entries 1 to 4, e.g.
        // "Without ECO" while the economizer box is off and "KJ subcooler" for the KJ subcooler
        // mode.
        form.lbl_Cal_Operate = {"", "With ECO", "Without ECO", "KJ", "KJ subcooler"};
        RatingState& s = ratingState();
        // Slots run from 1 to 26; index 0 is never used.
        for (int i = 1; i <= 26; ++i) {
            s.ResultTexts[i] = "old";
            form.ResultLabels[i] = "old";
        }
        // 123456 W shows as "123.5" kW in slot 1. In Imperial it shows as 421.2, about 3.412 times
        // the kW figure.
        s.CoolingCapacity = 123456;
        s.UsefulCapacity = 120000;
        // With 30.04 kW the COP in slot 6 is 123.456 / 30.04 = 4.1097, shown "4.110". The current
        // in slot 5 is 30040 / (√3 x 380 x 0.85) ≈ 53.7.
        s.PowerInput = 30.04;
        s.PowerFactor = 85;
        s.SupplyVolt = 380;
        // Shown "12.34" in slot 2, and in Imperial as 27.21, about 2.2046 times.
        s.OilInjectionFlowUsed = 12.344;
        s.InjectionExtraPower = 1.5;
        s.MainMassFlow = 1000.04;
        // 1100.06 rounds to "1100.1" in slot 9.
        s.TotalMassFlow = 1100.06;
        s.EcoLiquidOutTemp = 35;
        s.EcoMassFlow = 100;
        s.EcoCapacity = 20000;
        s.SatEcoTemp = 10;
        // Shows as "4.90" in SI and "71.1" in Imperial, in slot 15.
        s.EcoPressure = 5.0;
        s.OilVolumeFlow = 2.5;
        s.OilCoolerOutTemp = 45;
        s.OilCoolerCapacity = 4.2;
        s.CalcDischTemp = 85;
        // Series 11 shows Vi with one decimal, "2.6" in slot 20.
        s.IdealVi = 2.63;
        s.MotorInjectionFlow = 20.5;
        s.MotorCoolingHeat = 3000;
        s.IsentropicEfficiency = 72.34;
        s.VolumetricEfficiency = 88.1;
        s.HeatRejection = 150000;
        // In the KJ branch, slot 20 shows this ratio as "4.50" and Edit_27 shows the maximum as
        // "6.00".
        s.PressureRatio = 4.5;
        s.MaxPressureRatio = 6;
    }

    // Runs the formatting; the texts and the labels must agree.
    void format()
    {
        // The run must report ok before its labels are compared with the texts.
        const RunStatus st = FormatPerformanceResults();
        ASSERT_TRUE(st.ok) << st.message.toStdString();
        for (int i = 1; i <= 26; ++i) {
            // Labels the fake form marks absent are skipped, because formatting leaves them as
            // they are.
            if (form.ResultLabelPresent[i]) {
                EXPECT_EQ(form.ResultLabels[i], ratingState().ResultTexts[i]) << "slot " << i;
            }
        }
    }

    QString slot(int i) const { return ratingState().ResultTexts[i]; }

    // Checks only the listed slots; the other slots are not asserted.
    void expectSlots(const std::map<int, QString>& expected) const
    {
        for (const auto& [i, text] : expected)
            EXPECT_EQ(slot(i), text) << "slot " << i;
    }

    // Fake form that holds the labels and Edit_27 and records the calls made on it.
    FakeRatingForm form;
};

TEST_F(FormatResults, StandardSIWithoutEconomizerKind0)
{
    format();
    expectSlots({{1, "123.5"}, {2, "12.34"},  {3, "120.0"},  {4, "30.0"},   {5, "53.7"},
                 {6, "4.110"}, {7, "1.50"},   {8, "1000.0"}, {9, "1100.1"}, {10, "Without ECO"},
                 {11, "35.0"}, {12, ""},      {13, ""},      {14, ""},      {15, ""},
                 {16, ""},     {17, ""},      {18, ""},      {19, "85.0"},  {20, "2.6"},
                 {21, "4.20"}, {22, "20.50"}, {23, "3.0"},   {24, "72.34"}, {25, "88.10"},
                 {26, "150.0"}});
    // For series 11 no maximum pressure ratio is written.
    EXPECT_EQ(form.Edit_27, "");
}

TEST_F(FormatResults, EconomizerSlotsInSIAndImperial)
{
    // With the economizer box on, slots 12 to 15 get figures instead of empty texts.
    form.chkIsEconomiser = true;
    format();
    expectSlots(
        {{10, "With ECO"}, {11, "35.0"}, {12, "100.0"}, {13, "20.00"}, {14, "10.0"}, {15, "4.90"}, {19, "85.0"}});

    // Switching to Imperial and formatting again rewrites the slots from the same state.
    // Temperatures become °C x 1.8 + 32, e.g. 35 gives 95.0 in slot 11.
    appState().UnitSystem = 1;
    format();
    expectSlots({{1, "421.2"},
                 {2, "27.21"},
                 {3, "409.4"},
                 {4, "30.0"},
                 {5, "53.7"},
                 {6, "14.022"},
                 {7, "1.50"},
                 {8, "2204.7"},
                 {9, "2425.2"},
                 {11, "95.0"},
                 {12, "220.5"},
                 {13, "68.24"},
                 {14, "50.0"},
                 {15, "71.1"},
                 {19, "185.0"},
                 {21, "14.33"},
                 {22, "45.19"},
                 {23, "10.2"},
                 {26, "511.8"}});
}

TEST_F(FormatResults, EconomizerKinds)
{
    struct Case {
        int kind;
        double oilOut;
        std::map<int, QString> expected;
    } cases[] = {
        {1, 45, {{2, ""}, {7, ""}, {21, ""}, {16, "2.50"}, {17, "45.0"}, {18, "4.20"}, {22, "20.50"}, {23, "3.0"}}},
        {1, 0, {{17, ""}}},
        {2, 45, {{2, ""}, {7, ""}, {21, ""}, {16, "2.50"}, {18, "4.20"}, {22, ""}, {23, ""}}},
        // Nothing chosen: the kind-dependent slots keep their texts.
        {-1,
         45,
         {{2, "old"},
          {7, "old"},
          {16, "old"},
          {17, "old"},
          {18, "old"},
          {21, "old"},
          {22, "old"},
          {23, "old"},
          {1, "123.5"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " oil out " << c.oilOut);
        // The fixture's SetUp runs once per test, so it is called again here. This restores the
        // "old" texts and the figures before each case.
        SetUp();
        form.ComboEcoKind = c.kind;
        // An oil-cooler outlet of 0 empties slot 17 under kind 1.
        ratingState().OilCoolerOutTemp = c.oilOut;
        format();
        expectSlots(c.expected);
    }
    // Imperial oil figures.
    SetUp();
    appState().UnitSystem = 1;
    form.ComboEcoKind = 1;
    format();
    // Kind 1 shows the oil figures in slots 16 to 18 in Imperial: 2.5 gives 9.16, 45 °C gives
    // 113.0 °F, and 4.2 gives 14.33.
    expectSlots({{16, "9.16"}, {17, "113.0"}, {18, "14.33"}});
}

TEST_F(FormatResults, ViText)
{
    struct Case {
        int serial;
        const char* refNo;
        double vi;
        QString text;
    } cases[] = {
        {11, "22", 2.63, "2.6"},
        {131, "22", 3.5, "High"},
        {131, "22", 3.49, "Low"},
        {93, "22", 100, "Low"},
        {94, "22", 200, "Medium"},
        {97, "22", 300, "High"},
        {96, "22", 2.6, "old"},  // not a Vi code: the slot keeps
                                 // its text
        {14, "22", 2.6, ""},
        {15, "22", 2.6, ""},
        {8, "22", 2.6, ""},
        {9, "22", 2.6, ""},
        {141, "22", 2.6, ""},
        {11, "212", 2.6, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.serial << " " << c.refNo << " " << c.vi);
        SetUp();
        appState().SerialNo = c.serial;
        appState().Serial_Type = serialTypeOf(c.serial);
        ratingState().CurRefNo = c.refNo;
        ratingState().IdealVi = c.vi;
        format();
        // For series 131 the level switches from "Low" to "High" between 3.49 and 3.5. Series 93,
        // 94 and 97 give Low, Medium and High.
        EXPECT_EQ(slot(20), c.text);
    }
}

// The Vi levels in the user's language.
TEST_F(FormatResults, ViLevelsInEveryLanguage)
{
    const struct {
        const char* suffix;
        QString low, medium, high;
    } languages[] = {{"_eng", "Low", "Medium", "High"},
                     {"_TR", "低", "中", "高"},
                     {"_GB", "低", "中", "高"},
                     {"_RUS", "Низкий", "Средний", "Высокий"}};
    for (const auto& l : languages) {
        SCOPED_TRACE(l.suffix);
        const struct {
            int serial;
            double vi;
            QString text;
        } cases[] = {{131, 3.49, l.low}, {131, 3.5, l.high}, {93, 100, l.low}, {94, 200, l.medium}, {97, 300, l.high}};
        for (const auto& c : cases) {
            SetUp();
            // The language comes from LangSuffix. The level words differ per suffix, while the
            // cases and thresholds stay the same.
            appState().LangSuffix = QString::fromLatin1(l.suffix);
            appState().SerialNo = c.serial;
            appState().Serial_Type = serialTypeOf(c.serial);
            ratingState().IdealVi = c.vi;
            format();
            EXPECT_EQ(slot(20), c.text) << c.serial << " " << c.vi;
        }
    }
}

TEST_F(FormatResults, CurrentAndUnworkableFigures)
{
    RatingState& s = ratingState();
    s.PowerInput = 10;
    s.PowerFactor = 100;
    format();
    EXPECT_EQ(slot(5), "15.2");  // 10 kW at 380 V
    // The speed-controlled drives, the inverter screws (groups 4 and 5)
    // among them: the voltage follows the frequency (the motor's current).
    const struct {
        int serial;
        const char* current;
    } speedCases[] = {{93, "30.4"}, {97, "30.4"}, {105, "30.4"}, {107, "30.4"}, {41, "30.4"}, {51, "30.4"}};
    for (const auto& c : speedCases) {
        appState().SerialNo = c.serial;
        appState().Serial_Type = serialTypeOf(c.serial);
        s.CurRPM = 30;
        form.UpDownRPMMaxValue = 60;
        // Running at 30 of a 60 maximum halves the 380 V to 190 V, so 10 kW at power factor 100
        // gives 10000 / (√3 x 190) ≈ 30.4.
        format();
        EXPECT_EQ(slot(5), c.current) << c.serial;
    }
    // The series whose speed is entered in rpm: the speed over the entry's
    // top in rpm.
    appState().SerialNo = 96;
    appState().Serial_Type = 9;
    s.CurRPM = 2100;
    // 2100 of 4200 rpm is again half, so the current is the same 30.4.
    form.UpDownRPMMaxValue = 4200;
    format();
    EXPECT_EQ(slot(5), "30.4");
    appState().SerialNo = 105;
    appState().Serial_Type = 10;
    // A zero divisor shows "--", never a meaningless figure.
    form.UpDownRPMMaxValue = 0;
    // CurRPM is still 2100 here, so only the zero maximum turns slot 5 into "--".
    format();
    EXPECT_EQ(slot(5), "--");
    appState().SerialNo = 11;
    appState().Serial_Type = 1;
    // A zero power factor gives "--" for the current as well.
    s.PowerFactor = 0;
    format();
    EXPECT_EQ(slot(5), "--");
    // With zero power input, the COP in slot 6 becomes "--".
    s.PowerInput = 0;
    format();
    EXPECT_EQ(slot(6), "--");
}

// The subcooler load (slot 13) is held in W and shown in kW, like every
// other capacity of the branch.
TEST_F(FormatResults, KJBranchSI)
{
    appState().SerialNo = 341;
    appState().Serial_Type = 34;
    RatingState& s = ratingState();
    // KJ series hold the power factor as a fraction: 0.85 gives the same 53.7 that 85 gives for
    // series 11.
    s.PowerFactor = 0.85;
    // A zero oil-cooler outlet shows "--" in slot 17; a later 45 shows "< 45.0".
    s.OilCoolerOutTemp = 0;
    format();
    expectSlots({{1, "123.5"},  {2, "12.34"},  {3, "120.0"},  {4, "30.0"},   {5, "53.7"},  {6, "4.110"},
                 {7, "1.50"},   {8, "1000.0"}, {9, "1100.1"}, {10, "KJ"},    {11, "35.0"}, {12, "100.0"},
                 {13, "20.0"},  {14, "10.0"},  {15, "4.90"},  {16, "2.50"},  {17, "--"},   {18, "15.4~19.2"},
                 {19, "60~65"}, {20, "4.50"},  {21, "4.20"},  {22, "20.50"}, {23, "3.0"},  {24, "72.34"},
                 {25, "88.10"}, {26, "150.0"}});
    EXPECT_EQ(form.Edit_27, "6.00");

    s.OilCoolerOutTemp = 45;
    // Mode 1 selects the subcooler text for slot 10.
    form.ComboEcoMode = 1;
    format();
    EXPECT_EQ(slot(17), "< 45.0");
    EXPECT_EQ(slot(10), "KJ subcooler");
    // Group 3 has one operating-mode text.
    appState().SerialNo = 31;
    appState().Serial_Type = 3;
    form.EditRPM = "0";
    // With opening 0 and a single coefficient of 7, the maximum pressure ratio comes out as that
    // constant.
    s.PF_X = {7};
    format();
    EXPECT_EQ(slot(10), "KJ");
}

TEST_F(FormatResults, KJBranchImperial)
{
    appState().SerialNo = 351;
    appState().Serial_Type = 35;
    appState().UnitSystem = 1;
    ratingState().PowerFactor = 0.85;
    format();
    expectSlots({{1, "421.2"},
                 {2, "27.21"},
                 {3, "409.4"},
                 {6, "14.022"},
                 {8, "2204.7"},
                 {9, "2425.2"},
                 {11, "95.0"},
                 {12, "220.5"},
                 {13, "68.24"},
                 {14, "50.0"},
                 {15, "71.1"},
                 {16, "9.16"},
                 {17, "< 113.0"},
                 {18, "14.33"},
                 {19, "140~149"},
                 {21, "14.33"},
                 {22, "45.19"},
                 {23, "10.2"},
                 {26, "511.8"}});
}

TEST_F(FormatResults, HeatPumpSeries331ShowsHeatingCOP)
{
    appState().SerialNo = 331;
    appState().Serial_Type = 33;
    form.EditRPM = "100";
    ratingState().PF_X = {9};
    ratingState().PowerInput = 30;
    format();
    EXPECT_EQ(slot(6), "5.00");  // 150 kW / 30 kW
    appState().UnitSystem = 1;
    format();
    // Imperial gives the heating COP 5 x 3.412 = 17.06. In brackets it gives the cooling COP
    // 123.456 / 30 x 3.412 ≈ 14.04.
    EXPECT_EQ(slot(6), "17.06 (14.04)");
}

TEST_F(FormatResults, MaxPressureRatioOfGroups3And33FromTheOpening)
{
    appState().SerialNo = 31;
    appState().Serial_Type = 3;
    ratingState().PF_X = {2, 0.05, 0.0001};  // 2 + 0.05 x + 0.0001 x²
    form.EditRPM = "80";
    MessageCapture messages;
    format();
    // At opening 80: 2 + 0.05 x 80 + 0.0001 x 6400 = 6.64.
    EXPECT_EQ(form.Edit_27, "6.64");
    EXPECT_EQ(messages.count(), 0);  // 4.5 is below 6.64

    // An opening that is not a number: nothing is written.
    form.EditRPM = "8O";
    // The calls are cleared, so an empty list afterwards shows that the failed parse wrote no
    // label and no edit.
    form.calls.clear();
    const RunStatus st = FormatPerformanceResults();
    EXPECT_FALSE(st.ok);
    // The parse error of the opening text is returned as the status message.
    EXPECT_EQ(st.message, "'8O' is not a valid floating point value");
    EXPECT_TRUE(form.calls.isEmpty());
    EXPECT_EQ(form.Edit_27, "6.64");
}

TEST_F(FormatResults, PressureRatioMessageAfterTheLabels)
{
    appState().SerialNo = 341;
    appState().Serial_Type = 34;
    appState().LangSuffix = "_RUS";  // English in every language
    ratingState().PressureRatio = 6.5;
    // The sink appends each message to the form's call list, so the message's place among the
    // label writes can be checked. It answers Ok so formatting carries on.
    MessageSink previous = setMessageSink([this](const QString& text, MsgKind, const QString&) {
        form.calls.append("message " + text);
        return MsgAnswer::Ok;
    });
    format();
    // The previous sink is put back so later tests keep their own message handling.
    setMessageSink(previous);
    // Edit_27, the 26 labels and the message give at least 28 calls.
    ASSERT_GE(form.calls.size(), 28);
    EXPECT_EQ(form.calls.first(), "set Edit_27=6.00");
    EXPECT_TRUE(form.calls[form.calls.size() - 2].startsWith("set Edit_26="));
    // A ratio of 6.5 exceeds the maximum of 6, so the warning comes after the last label, in
    // English despite the Russian suffix.
    EXPECT_EQ(form.calls.last(),
              "message Pressure ratio out of application !!\r\nIt should be less than Max allow pressure ratio.");
}

TEST_F(FormatResults, OtherGroupsOnlyShowTheTexts)
{
    appState().SerialNo = 61;
    appState().Serial_Type = 6;
    // Group 6 leaves the texts alone and only copies them to the present labels. Label 3 takes
    // "kept", and label 1 takes the text "old".
    ratingState().ResultTexts[3] = "kept";
    form.ResultLabelPresent[4] = false;
    form.ResultLabels[4] = "untouched";
    format();
    EXPECT_EQ(form.ResultLabels[3], "kept");
    EXPECT_EQ(form.ResultLabels[1], "old");
    EXPECT_EQ(form.ResultLabels[4], "untouched");
    EXPECT_EQ(form.Edit_27, "");
}

TEST_F(FormatResults, ClearEmptiesTextsAndLabels)
{
    ClearPerformanceResults();
    // Clearing goes through the form's ClearPerformanceResults hook, and only once.
    EXPECT_EQ(form.hookCalls(), QStringList{"ClearPerformanceResults"});
    for (int i = 1; i <= 26; ++i) {
        EXPECT_EQ(slot(i), "");
        EXPECT_EQ(form.ResultLabels[i], "");
    }
}

}  // namespace
