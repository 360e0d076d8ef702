/*
 * Tests how ReadPerformanceInputs reads the rating window's entries into the rating state, using a
 * FakeRatingForm that stands in for the window. A table of cases covers both unit systems, the gas
 * and liquid entry modes and "Auto". After each read the test redoes the condensing lookups and
 * checks the stored condensing pressure, bubble temperature and subcooling against them. Other
 * tests cover parsing the power-supply text and its per-series problem messages, an entry that
 * stops the read partway, the order in which entries are read, the fake form's record of calls,
 * and how messages quote very long texts. Every fixture test starts from reset app and rating
 * state, with the R407C tables (number 4) open.
 */
#include "engine/base/appstate.h"
#include "engine/base/ratingstate.h"
#include "engine/base/seriesgroup.h"
#include "engine/data/schema.h"
#include "engine/point/ratinginputs.h"
#include "engine/properties/refprops.h"
#include "fixtures/fakeratingform.h"
#include "fixtures/refpropfixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Fixture for the tests that read entries; the tests outside it need no tables or reset state.
class RatingInputs : public ::testing::Test {
protected:
    // Both states are reset before the tables open. If the open fails, ASSERT_TRUE ends SetUp, so
    // the test body does not run.
    void SetUp() override
    {
        resetAppState();
        resetRatingState();
        // R407C: a blend, so the bubble temperature at the condensing (dew)
        // pressure lies clearly below the condensing temperature.
        ASSERT_TRUE(openRefpropTables(4));
    }
    // Clears the lookup results so the last lookup of one test does not carry into the next.
    void TearDown() override { resetPropertyResults(); }
};

// Condensing pressure and bubble temperature as the lookups give them.
struct Condensing {
    double pressure;
    double bubble;
};
// Redoes the lookups the read is expected to make. It looks up saturation at tc, takes the
// dew-side pressure ABSPRESS2, then looks up saturation at that pressure and takes its bubble
// temperature STC. It overwrites propertyResults(), so call it only after ReadPerformanceInputs.
Condensing condensingAt(double tc)
{
    CalcSaturationByT(tc);
    const double p = propertyResults().SatByT.ABSPRESS2;
    CalcSaturationByP(p);
    return {p, propertyResults().SatByP.STC};
}

// One row of the examples table: the entry texts as typed, followed by the values expected in the
// rating state.
struct InputCase {
    const char* name;
    int unitSystem;
    int tGas;     // ComboTGas item (0 superheat); SuperheatMode follows it
    int tLiquid;  // ComboTLiquid item (0 subcooling); SubcoolingMode follows it
    const char* te;
    const char* tc;
    const char* suction;
    const char* useful;
    const char* liquid;
    const char* disch;
    const char* rpm;
    const char* power;
    const char* partLoad;
    bool eco;
    // expected
    double workTE, workTC, suctionGasEntry, suctionSuperheat, usefulSuperheat;
    bool autoLiquid;
    double liquidEntry, dischTemp;
    int curRPM, hz, volt;
    double partLoadFraction;
    const char* ecoFlag;
};

const InputCase kCases[] = {
    // SI, superheat and subcooling entries; halves round to even at 0.001.
    {"SI superheat/subcooling",
     0,
     0,
     0,
     "-5",
     "40",
     "2.0625",
     "2.1875",
     "4.0625",
     "80",
     "2950.9",
     "380V-3-60Hz",
     "75",
     true,
     -5,
     40,
     2.0625,
     2.062,
     2.188,
     false,
     4.062,
     80,
     2950,
     60,
     380,
     0.75,
     "1"},
    // SI, gas temperature and liquid temperature entries.
    {"SI gas and liquid temperatures",
     0,
     1,
     1,
     "-5",
     "40",
     "10",
     "5",
     "35",
     "85",
     "50",
     "400V-3-50Hz",
     "100",
     false,
     -5,
     40,
     10,
     15,
     5,
     false,
     35,
     85,
     50,
     50,
     400,
     1.0,
     "0"},
    // SI "Auto": 5.0 whatever the mode.
    {"SI Auto, subcooling mode",
     0,
     0,
     0,
     "0",
     "45",
     "5",
     "5",
     "Auto",
     "90",
     "3550",
     "460V/60Hz",
     "50",
     false,
     0,
     45,
     5,
     5,
     5,
     true,
     5.0,
     90,
     3550,
     60,
     460,
     0.5,
     "0"},
    {"SI Auto, temperature mode",
     0,
     0,
     1,
     "0",
     "45",
     "5",
     "5",
     "Auto",
     "90",
     "3550",
     "380V-3",
     "50",
     false,
     0,
     45,
     5,
     5,
     5,
     true,
     5.0,
     90,
     3550,
     50,
     380,
     0.5,
     "0"},
    // A supply text without "V": 220 V.
    {"supply without volt",
     0,
     0,
     0,
     "0",
     "45",
     "5",
     "5",
     "5",
     "90",
     "60",
     "60Hz",
     "100",
     false,
     0,
     45,
     5,
     5,
     5,
     false,
     5,
     90,
     60,
     60,
     220,
     1.0,
     "0"},
    // Imperial, superheat mode: 18 °F difference -> 10 K.
    {"Imperial superheat",
     1,
     0,
     0,
     "32",
     "104",
     "18",
     "9",
     "9",
     "176",
     "2950",
     "380V-3-50Hz",
     "100",
     false,
     0,
     40,
     10,
     10,
     5,
     false,
     5,
     80,
     2950,
     50,
     380,
     1.0,
     "0"},
    // Imperial, suction temperature 50 °F at SST 0 °F.
    {"Imperial suction temperature",
     1,
     1,
     0,
     "0",
     "104",
     "50",
     "18",
     "9",
     "176",
     "2950",
     "380V-3-50Hz",
     "100",
     false,
     -160.0 / 9.0,
     40,
     10,
     27.778,
     10,
     false,
     5,
     80,
     2950,
     50,
     380,
     1.0,
     "0"},
    // Imperial "Auto": the 5.0 is converted like an entry of the chosen kind.
    {"Imperial Auto as a difference",
     1,
     0,
     0,
     "32",
     "104",
     "9",
     "9",
     "Auto",
     "176",
     "2950",
     "380V-3-50Hz",
     "100",
     false,
     0,
     40,
     5,
     5,
     5,
     true,
     2.778,
     80,
     2950,
     50,
     380,
     1.0,
     "0"},
    {"Imperial Auto as a temperature",
     1,
     0,
     1,
     "32",
     "104",
     "9",
     "9",
     "Auto",
     "176",
     "2950",
     "380V-3-50Hz",
     "100",
     false,
     0,
     40,
     5,
     5,
     5,
     true,
     -15.0,
     80,
     2950,
     50,
     380,
     1.0,
     "0"},
    // Imperial liquid temperature 95 °F = 35 °C.
    {"Imperial liquid temperature",
     1,
     0,
     1,
     "32",
     "104",
     "9",
     "9",
     "95",
     "176",
     "-2950.9",
     "380V-3-60Hz",
     "100",
     false,
     0,
     40,
     5,
     5,
     5,
     false,
     35,
     80,
     -2950,
     60,
     380,
     1.0,
     "0"},
};

TEST_F(RatingInputs, ExamplesTable)
{
    // Each case resets the rating state, so no value from the previous case reaches the next.
    for (const InputCase& c : kCases) {
        SCOPED_TRACE(c.name);
        resetRatingState();
        appState().UnitSystem = c.unitSystem;
        RatingState& s = ratingState();
        // The modes are set to match the combo items, as the form would leave them.
        s.SuperheatMode = c.tGas == 0;
        s.SubcoolingMode = c.tLiquid == 0;
        // With "Auto", the expected subcooling is the bubble temperature minus this 30.0. The 5.0
        // held in LiquidEntry is not used for it.
        s.AutoLiquidTemp = 30.0;
        // Set to a non-zero value so the check that the read zeroes it can fail if it does not.
        s.MotorInjectionFlow = 123;

        FakeRatingForm form;
        form.ComboTGas = c.tGas;
        form.ComboTLiquid = c.tLiquid;
        form.EditTE = c.te;
        form.EditTC = c.tc;
        form.EditSuctionSH = c.suction;
        form.EditUsefulSH = c.useful;
        form.EditLiquidTemp = c.liquid;
        form.EditDischTemp = c.disch;
        form.EditRPM = c.rpm;
        // The same value in every case; it is expected back unchanged, with no rounding or unit
        // conversion.
        form.EditRPM2 = "35.5";
        form.ComboPower = c.power;
        form.EditPartLoad = c.partLoad;
        form.chkIsEconomiser = c.eco;

        const RunStatus st = ReadPerformanceInputs();
        ASSERT_TRUE(st.ok) << st.message.toStdString();

        EXPECT_NEAR(s.WorkTE, c.workTE, 1e-9);
        EXPECT_NEAR(s.WorkTC, c.workTC, 1e-9);
        EXPECT_NEAR(s.SuctionGasEntry, c.suctionGasEntry, 1e-9);
        // Rounded and converted values are compared with DOUBLE_EQ rather than a tolerance.
        EXPECT_DOUBLE_EQ(s.SuctionSuperheat, c.suctionSuperheat);
        EXPECT_DOUBLE_EQ(s.UsefulSuperheat, c.usefulSuperheat);
        EXPECT_EQ(s.AutoLiquidFlag, c.autoLiquid);
        EXPECT_DOUBLE_EQ(s.LiquidEntry, c.liquidEntry);
        EXPECT_NEAR(s.DischTempEntry, c.dischTemp, 1e-9);
        EXPECT_EQ(s.CurRPM, c.curRPM);
        EXPECT_DOUBLE_EQ(s.CurRPM2, 35.5);  // never converted
        EXPECT_EQ(s.SupplyHz, c.hz);
        EXPECT_EQ(s.SupplyVolt, c.volt);
        EXPECT_DOUBLE_EQ(s.PartLoad, c.partLoadFraction);
        EXPECT_EQ(s.EcoFlag, QString::fromLatin1(c.ecoFlag));
        EXPECT_EQ(s.MotorInjectionFlow, 0.0);

        // Runs after the checks above because condensingAt overwrites the lookup results the read
        // left behind.
        const Condensing cond = condensingAt(s.WorkTC);
        EXPECT_GT(cond.pressure, 1.0);
        // R407C's glide puts the bubble temperature more than 1 K below the condensing
        // temperature. That gap is what lets the checks below tell the bubble temperature from the
        // condensing temperature.
        EXPECT_LT(cond.bubble, s.WorkTC - 1.0);  // a blend: bubble below dew
        EXPECT_DOUBLE_EQ(s.CondPressure, cond.pressure);
        EXPECT_DOUBLE_EQ(s.CondBubbleTemp, cond.bubble);
        double subcooling;
        // The expected subcooling follows the three cases: "Auto" uses the fixed 30.0, subcooling
        // mode takes the entry as it is, and temperature mode subtracts the liquid temperature
        // from the bubble temperature.
        if (c.autoLiquid)
            subcooling = cond.bubble - 30.0;
        else if (c.tLiquid == 0)
            subcooling = c.liquidEntry;
        else
            subcooling = cond.bubble - c.liquidEntry;
        EXPECT_DOUBLE_EQ(s.Subcooling, subcooling);
        // Reading must not call any handler on the form; written captions would not show up in
        // hookCalls.
        EXPECT_TRUE(form.hookCalls().isEmpty());
    }
}

// Each part is an optional: it is empty when the text lacks the part, as in "380V-3" or "", and
// when the part is malformed ("V-3-5xHz") or zero ("0Hz"). "V" and "Hz" are matched in either
// case.
TEST(SupplyText, FrequencyAndVoltage)
{
    struct {
        const char* text;
        std::optional<int> hz, volt;
    } cases[] = {
        {"380V-3-60Hz", 60, 380},         {"400V-3-50Hz", 50, 400},
        {"460V/60Hz", 60, 460},           {"380V-3", std::nullopt, 380},
        {"60Hz", 60, std::nullopt},       {"0Hz", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt}, {"V-3-5xHz", std::nullopt, std::nullopt},
        {"380v-3-60hz", 60, 380},         {"460V-3-60HZ", 60, 460},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(supplyHzOf(QString::fromLatin1(c.text)), c.hz);
        EXPECT_EQ(supplyVoltOf(QString::fromLatin1(c.text)), c.volt);
    }
}

// One rule for a typed supply on every window, by the series: a frequency
// where the series' rating reads one, written as two digits right before
// "Hz"; "V" and "Hz" in either case.
TEST(SupplyText, ProblemByTheSeries)
{
    // The enumerators index the expected array below, so their order must match the order of its
    // entries.
    enum Said { Taken, NoVolt, NoHz, Written, Range, NotRated };
    // Series 351, 95, 105 and 122 accept "575V" without a frequency, and the other series shown
    // refuse it. A 20 Hz supply is taken on series 41 but is not rated on series 4. A space before
    // "Hz", three digits, or a decimal point all fail the two-digit form.
    const struct {
        int serialNo;
        const char* text;
        Said said;
    } cases[] = {
        {4, "380v-3-50hz", Taken},
        {4, "380V-3-50hz", Taken},
        {4, "575V", NoHz},
        {11, "575V", NoHz},
        {41, "575V", NoHz},
        {51, "575v", NoHz},
        {341, "575V", NoHz},
        {351, "575V", Taken},
        {351, "575v", Taken},
        {95, "575V", Taken},
        {105, "575V", Taken},
        {122, "575V", Taken},
        {4, "380V-3-50 Hz", Written},
        {4, "380V-3-050Hz", Written},
        {41, "460V-3-60.0Hz", Written},
        {351, "380V-3-50 Hz", Written},
        {4, "575V-3-120Hz", Range},
        {4, "575V-3-1.50Hz", Range},
        {4, "575V-3-05Hz", Range},
        {4, "575V-3-Hz", Range},
        {4, "575V-3-20Hz", NotRated},
        {41, "575V-3-20Hz", Taken},
        {4, "V-3-50Hz", NoVolt},
        {4, "abc", NoVolt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.serialNo << " " << c.text);
        const QString text = QString::fromLatin1(c.text);
        const auto problem = supplyTextProblem(text, c.serialNo, serialTypeOf(c.serialNo));
        const std::optional<QString> expected[] = {std::nullopt,
                                                   noSupplyVoltageMessage(text),
                                                   noSupplyFrequencyMessage(text),
                                                   supplyFrequencyFormMessage(text),
                                                   supplyFrequencyRangeMessage(text),
                                                   supplyFrequencyNotRatedMessage(text, 20)};
        // An accepted text gives no message; otherwise the message expected is the one built from
        // the same text.
        EXPECT_EQ(problem, expected[c.said]);
    }
    // Pins the exact wording of one message, quotes included.
    EXPECT_EQ(supplyFrequencyFormMessage(QStringLiteral("380V-3-50 Hz")),
              QStringLiteral("The power supply \"380V-3-50 Hz\" does not give its frequency as two digits right "
                             "before \"Hz\" (such as \"400V-3-50Hz\")."));
}

// Entries are read in order, and the first one that is not a number stops the read. Values stored
// before it stay, and later fields keep their old values.
TEST_F(RatingInputs, EntryThatIsNotANumberStopsAndKeepsWhatWasRead)
{
    FakeRatingForm form;
    form.EditTE = "-7";
    form.EditTC = "41";
    // The match is case-sensitive: only "Auto" means automatic, so "auto" is read as a number and
    // fails.
    form.EditLiquidTemp = "auto";  // only "Auto" is the automatic entry
    ratingState().DischTempEntry = 77;

    const RunStatus st = ReadPerformanceInputs();
    EXPECT_FALSE(st.ok);
    EXPECT_EQ(st.message, QStringLiteral("'auto' is not a valid floating point value"));
    EXPECT_EQ(ratingState().WorkTE, -7.0);  // read before the liquid entry
    EXPECT_EQ(ratingState().WorkTC, 41.0);
    EXPECT_FALSE(ratingState().AutoLiquidFlag);
    EXPECT_EQ(ratingState().DischTempEntry, 77.0);  // read after it: untouched
}

TEST_F(RatingInputs, SpeedBeyondTheIntegerRangeIsRefused)
{
    FakeRatingForm form;
    // "1e12" parses as a number but does not fit an int, so the integer read refuses it.
    form.EditRPM = "1e12";
    const RunStatus st = ReadPerformanceInputs();
    EXPECT_FALSE(st.ok);
    EXPECT_EQ(st.message, QStringLiteral("'1e12' is not a valid integer value"));
}

// No FakeRatingForm is alive here, so ratingForm() is null. The read fails with a message and
// leaves the state as it was.
TEST_F(RatingInputs, WithoutARatingFormNothingChanges)
{
    ratingState().WorkTE = 12;
    const RunStatus st = ReadPerformanceInputs();
    EXPECT_FALSE(st.ok);
    EXPECT_FALSE(st.message.isEmpty());
    EXPECT_EQ(ratingState().WorkTE, 12.0);
}

TEST_F(RatingInputs, ReadsOnlyTheEntriesOfTheInputStep)
{
    FakeRatingForm form;
    // With recordReads set, every read of an entry is logged in form.calls, which this test
    // checks.
    form.recordReads = true;
    ASSERT_TRUE(ReadPerformanceInputs().ok);
    // EditRPM2 comes between the superheat entries and the liquid entry. That order decides which
    // values survive a failed read, as checked in the test of an entry that is not a number.
    EXPECT_EQ(form.calls, (QStringList{"read EditTE", "read EditTC", "read EditSuctionSH", "read EditUsefulSH",
                                       "read EditRPM2", "read EditLiquidTemp", "read EditDischTemp", "read EditRPM",
                                       "read ComboPower", "read EditPartLoad", "read chkIsEconomiser"}));
}

}  // namespace

namespace {

// The fake form the engine tests share: handlers and writes in call order.
TEST(FakeRatingFormRecord, HandlersAndWritesInOrder)
{
    // A form registers itself as ratingForm() while it lives and unregisters when destroyed, which
    // the check after the inner scope confirms.
    EXPECT_EQ(ratingForm(), nullptr);
    {
        FakeRatingForm form;
        EXPECT_EQ(ratingForm(), &form);
        int loaded = 0;
        form.onComboCompTypeChange = [&] { ++loaded; };
        // This handler decides the result, so the 99.5 passed below gives false.
        form.kjCheckMotor = [](int, int, int, double current) { return current >= 100; };
        // Marks label 7 as missing: writes to it are not recorded, its caption reads back empty,
        // and hasResultLabel reports false.
        form.ResultLabelPresent[7] = false;

        RatingFormPort& port = *ratingForm();
        port.ComboCompTypeChange();
        port.setResultLabelCaption(5, "12.5");
        port.setResultLabelCaption(7, "lost");  // a label the form lacks
        EXPECT_FALSE(port.KJcheckMotor(12, 50, 380, 99.5));
        port.ClearPerformanceResults();
        port.setEditRPMText("60");
        port.setUpDownRPMPosition(60);

        EXPECT_EQ(loaded, 1);
        EXPECT_EQ(form.calls, (QStringList{"ComboCompTypeChange", "set Edit_5=12.5", "KJcheckMotor(12,50,380,99.5)",
                                           "ClearPerformanceResults", "set EditRPM=60", "set UpDownRPM.Position=60"}));
        // hookCalls keeps only handler calls, in order, and leaves out caption and text writes.
        EXPECT_EQ(form.hookCalls(),
                  (QStringList{"ComboCompTypeChange", "KJcheckMotor(12,50,380,99.5)", "ClearPerformanceResults"}));
        // Empty because ClearPerformanceResults ran after the caption was set.
        EXPECT_EQ(port.resultLabelCaption(5), "");  // cleared
        EXPECT_EQ(port.resultLabelCaption(7), "");
        EXPECT_FALSE(port.hasResultLabel(7));
        EXPECT_FALSE(port.hasResultLabel(27));
    }
    EXPECT_EQ(ratingForm(), nullptr);
}

}  // namespace

// An entry or a cell of any length gives a message of a few lines: the
// messages quote a short prefix of the text and its length.
TEST(LongTexts, MessagesQuoteAShortPrefix)
{
    // 32767 characters, so a message that quoted the whole text would fail the length check below.
    const QString huge(32767, QLatin1Char('9'));
    // Each definition gives a field name, a type and a size; only the string field has a non-zero
    // size (10).
    const FieldDef number{QStringLiteral("TE"), FieldType::Float, 0};
    const FieldDef whole{QStringLiteral("RPM_Limit_Lo"), FieldType::Integer, 0};
    const FieldDef name{QStringLiteral("Ref_Kind"), FieldType::String, 10};
    // Expects convertFieldValue to refuse the text, and returns its error text.
    auto conversionError = [](const FieldDef& f, const QString& text) {
        QVariant out;
        QString error;
        EXPECT_FALSE(convertFieldValue(f, text, &out, &error));
        return error;
    };
    const QString texts[] = {
        notAFloatMessage(huge),
        notAnIntegerMessage(huge),
        noSupplyFrequencyMessage(huge),
        conversionError(number, huge + QLatin1Char('x')),
        conversionError(whole, huge),
        conversionError(name, huge),
        checkPhysicalRange(QStringLiteral("Data"), QStringLiteral("TE"), 1e300, huge).value_or(QString()),
    };
    for (const QString& t : texts) {
        SCOPED_TRACE(t.left(200).toStdString());
        // Each message must be short and name the text's length in a form ending in "characters)".
        EXPECT_LT(t.size(), 200);
        EXPECT_TRUE(t.contains(QStringLiteral("characters)")));
    }
}
