// The input-box editors of the tuning constants, the standard power factor
// and the table switch, on the program-wide settings record.
#include "engine/base/appstate.h"
#include "engine/base/messages.h"
#include "engine/base/numbers.h"
#include "shell/inputbox.h"
#include "shell/tuningconstants.h"

#include <gtest/gtest.h>

#include <QSet>
#include <cstring>

namespace {

// Each test starts from and leaves behind a freshly reset program-wide state, so a value that one
// test edits never reaches the next.
class TuningConstants : public ::testing::Test {
protected:
    void SetUp() override { resetAppState(); }
    void TearDown() override { resetAppState(); }
};

// Looks a constant up by its menu-item name; an unknown name is reported as a failure that carries
// the name.
const TuningConstant& member(const char* name)
{
    const TuningConstant* c = findTuningConstant(QString::fromUtf8(name));
    EXPECT_NE(c, nullptr) << name;
    return *c;
}

// Bytes of the record except one 8-byte field.
QByteArray recordWithout(const TInformRec& rec, const double TInformRec::*field)
{
    // Takes a raw byte copy of the whole record, so two snapshots can be compared byte for byte.
    QByteArray bytes(reinterpret_cast<const char*>(&rec), sizeof rec);
    // The field's byte offset inside the record, found through the pointer-to-member.
    const auto offset = reinterpret_cast<const char*>(&(rec.*field)) - reinterpret_cast<const char*>(&rec);
    // Blanks the 8 bytes of that double, so that a field at offset 24, for example, has bytes 24
    // to 31 zeroed and only the rest of the record is compared.
    bytes.replace(offset, 8, QByteArray(8, '\0'));
    return bytes;
}

}  // namespace

// The menu items must be unique. Each prompt opens with the same request text and ends in exactly
// four blanks, since four are required and a fifth is refused.
TEST_F(TuningConstants, EveryMemberFollowsTheTextRules)
{
    QSet<QString> items;
    for (const TuningConstant& c : tuningConstants()) {
        SCOPED_TRACE(c.menuItem.toStdString());
        EXPECT_FALSE(items.contains(c.menuItem));
        items.insert(c.menuItem);
        EXPECT_TRUE(c.prompt.startsWith(QStringLiteral("請輸入")));
        EXPECT_TRUE(c.prompt.endsWith(QStringLiteral("    ")) && !c.prompt.endsWith(QStringLiteral("     ")));
        EXPECT_TRUE(c.captionPrefix.endsWith(QStringLiteral("...  ")));
        EXPECT_FALSE(c.mask.isEmpty());
    }
    // 36 constants behind the menus plus the standard power factor.
    EXPECT_EQ(tuningConstants().size(), 37);
}

// One editor scenario. The start value goes into both the record field and the working copy, and
// the expected value must come back in both, beside the default text the box offered and the
// caption the editor returns.
struct EditCase {
    const char* name;
    const char* item;
    double start;
    std::optional<QString> reply;  // nothing: Cancel
    double expected;
    const char* defaultText;
    const char* caption;
};

TEST_F(TuningConstants, EditorCases)
{
    // The default text follows the constant's mask, not the raw value: 1.23456 is offered as
    // "1.2346", and a confirmed "2.0" over 2.04 stores 2.0.
    const EditCase cases[] = {
        // Cancel keeps the unrounded value; the caption shows it with the mask.
        {"cancel keeps the value", "muSetupECO_Isentropic_Factor", 1.23456, std::nullopt, 1.23456, "1.2346",
         "ECO等謪計算修正係數...  1.2346"},
        {"comma is not a decimal mark", "muSetupP_Const", 0.1, QStringLiteral("1,5"), 0.1, "0.100",
         "P_Const...  0.100"},
        {"exponent", "muSetup60HzConst", 1.203, QStringLiteral("2E-1"), 0.2, "1.203", "60Hz倍數設定...  0.200"},
        {"small exponent", "muSetupP_Const", 0.1, QStringLiteral("-1.5e+1"), -15.0, "0.100", "P_Const...  -15.000"},
        {"leading blanks", "muSetupStage_1", 1.0, QStringLiteral("  1.25"), 1.25, "1.00", "Stage_1修正係數...  1.25"},
        {"nothing may follow", "muSetupStage_2", 1.0, QStringLiteral("1.25 "), 1.0, "1.00", "Stage_2修正係數...  1.00"},
        {"empty text", "muSetupECO_SH", 10.0, QStringLiteral(""), 10.0, "10.0", "ECO過熱...  10.0"},
        {"confirmed default is stored rounded", "muSetupECO_SC", 2.04, QStringLiteral("2.0"), 2.0, "2.0",
         "ECO計算飽和過冷度...  2.0"},
        {"editor mask of SST", "muSetupST_SST", 6.0, QStringLiteral("7.25"), 7.25, "6.000",
         "Evaporating SST(℃)...  7.250"},
        {"caption as the system writes it", "muSetupST_OilCoolerOut", 40.0, QStringLiteral("45"), 45.0, "40.000",
         "Oil cooler out(℃))...  45.000"},
        {"no show caption, edited anyway", "muSetupAddIn_Power", 1.0, QStringLiteral("1.1"), 1.1, "1.000",
         "Additional Input Power修正係數...  1.100"},
        {"GQ economizer superheat", "muSetupECO_SH_GQ", 5.0, QStringLiteral("6"), 6.0, "5.0", "ECO過熱_GQ...  6.0"},
    };
    for (const EditCase& k : cases) {
        SCOPED_TRACE(k.name);
        // Every case starts again from defaults, so no case depends on the one before it.
        resetAppState();
        const TuningConstant& c = member(k.item);
        AppState& s = appState();
        // Setting both copies lets the test see that the editor writes the record and the working
        // value alike.
        s.InformRec.*c.field = k.start;
        s.*c.working = k.start;
        // Snapshot of every other byte of the record, taken before the edit.
        const QByteArray others = recordWithout(s.InformRec, c.field);

        // The script answers the single input box with the reply, or cancels when the reply is
        // empty, and it records what was asked.
        InputBoxScript script({k.reply});
        const QString caption = editTuningConstant(c);

        // One edit must open exactly one input box.
        ASSERT_EQ(script.asked().size(), 1);
        EXPECT_EQ(script.lastAsked().title, c.title);
        EXPECT_EQ(script.lastAsked().prompt, c.prompt);
        EXPECT_EQ(script.lastAsked().defaultText, QString::fromUtf8(k.defaultText));
        EXPECT_EQ(s.InformRec.*c.field, k.expected);
        EXPECT_EQ(s.*c.working, k.expected);
        EXPECT_EQ(caption, QString::fromUtf8(k.caption));
        // The edit may change its own field only.
        EXPECT_EQ(recordWithout(s.InformRec, c.field), others);
    }
}

// Show captions use their own mask, which can differ from the editor's: ST_SST at 6.04 shows "6.0"
// here while its editor offers "6.000". Some constants have no show caption at all.
TEST_F(TuningConstants, ShowCaptionsUseTheWindowMask)
{
    appState().InformRec.ST_SST = 6.04;
    EXPECT_EQ(tuningConstantShowCaption(member("muSetupST_SST")), QStringLiteral("Evaporating SST(℃)...  6.0"));
    EXPECT_EQ(tuningConstantShowCaption(member("muSetupST_SCT")), QStringLiteral("Condensing SCT(℃)...  38.0"));
    // The standard power factor shows with one decimal, as 0.9 for its default.
    EXPECT_EQ(tuningConstantShowCaption(member("muPF_Std")), QStringLiteral("使用標準功因...  0.9"));
    EXPECT_EQ(tuningConstantShowCaption(member("muSetupP_Const_KJ")), QStringLiteral("P_Const(KJ)...  0.100"));
    EXPECT_FALSE(tuningConstantShowCaption(member("muSetupAddIn_Power")));
    EXPECT_FALSE(tuningConstantShowCaption(member("muSetupECO_SH_GQ")));
}

// Opening the editor turns the standard power factor on in both the working state and the record,
// even when the box is cancelled. A stored 0.87 stays unrounded while the caption shows it as 0.9.
TEST_F(TuningConstants, StandardPowerFactorSwitchesOnEvenWhenCancelled)
{
    AppState& s = appState();
    s.InformRec.StdPF = 0.87;
    s.StdPF = 0.87;
    {
        // The inner scope ends this script before the second one is set up.
        InputBoxScript script({InputBoxScript::cancel()});
        EXPECT_EQ(editStandardPowerFactor(), QStringLiteral("使用標準功因...  0.9"));
        EXPECT_EQ(script.lastAsked().title, QStringLiteral("標準功因"));
        EXPECT_EQ(script.lastAsked().prompt, QStringLiteral("請輸入標準功因    "));
    }
    EXPECT_TRUE(s.UseStdPF);
    EXPECT_EQ(s.InformRec.UseStdPF, 1);
    EXPECT_EQ(s.InformRec.StdPF, 0.87);

    InputBoxScript script({InputBoxScript::reply("85")});
    EXPECT_EQ(editStandardPowerFactor(), QStringLiteral("使用標準功因...  85.0"));
    EXPECT_EQ(s.StdPF, 85.0);
    EXPECT_EQ(s.InformRec.StdPF, 85.0);
}

// The cases run in order, each starting from the value the one before left. After " -3", the reply
// "1.0" is refused and -3 stays.
TEST_F(TuningConstants, TableSwitchTakesIntegersOnly)
{
    struct Case {
        std::optional<QString> reply;
        int expected;
    };
    const Case cases[] = {
        {QStringLiteral("5"), 5},     {QStringLiteral(" -3"), -3}, {QStringLiteral("1.0"), -3},
        {QStringLiteral("-3.0"), -3}, {std::nullopt, -3},          {QStringLiteral("1"), 1},
        {QStringLiteral("1e0"), 1},   {QStringLiteral("0"), 0},
    };
    TInformRec& rec = appState().InformRec;
    // Before any edit the option is 0 and is shown with one decimal.
    EXPECT_EQ(fullRangeTableCaption(), QStringLiteral("Table輸出客製...  0.0"));
    for (const Case& k : cases) {
        // Kept so the offered default can be checked against the value as it stood before this
        // edit.
        const int before = rec.FullRangeTableOption;
        InputBoxScript script({k.reply});
        const QString caption = editFullRangeTableOption();
        EXPECT_EQ(script.lastAsked().title, QStringLiteral("Table輸出客製"));
        EXPECT_EQ(script.lastAsked().prompt, QStringLiteral("Table輸出客製 (1:啟用,0:停用)   "));
        // The default text is the current integer followed by ".0", so 5 is offered as "5.0".
        EXPECT_EQ(script.lastAsked().defaultText, QString::number(before) + QStringLiteral(".0"));
        EXPECT_EQ(rec.FullRangeTableOption, k.expected) << (k.reply ? k.reply->toStdString() : "cancel");
        EXPECT_EQ(caption, QStringLiteral("Table輸出客製...  ") + QString::number(k.expected) + QStringLiteral(".0"));
    }
}

// Any number that converts is taken, unless no calculation can use it (a
// zero a calculation divides by): that one is refused with the reason, and
// the setting keeps its value. A text that does not convert (infinity and
// NaN among them) changes nothing and says nothing.
TEST_F(TuningConstants, EveryUsableNumberIsTakenAndAZeroDivisorRefused)
{
    // Taken stores the converted reply. Refused keeps the old value and gives one message.
    // NoNumber keeps the old value silently.
    enum Outcome { Taken, Refused, NoNumber };
    const struct {
        const char* item;
        const char* reply;
        Outcome outcome;
        const char* reason;
    } cases[] = {
        {"muSetupECO_SH", "-7.5", Taken, nullptr},
        {"muSetupECO_SH", "0", Taken, nullptr},
        {"muSetupECO_SH", "1e6", Taken, nullptr},
        {"muSetupP_Const", "-0.2", Taken, nullptr},
        {"muSetupP_Const", "0", Taken, nullptr},
        {"muSetupOil_Const", "1e308", Taken, nullptr},
        {"muSetupOil_Const", "-5", Taken, nullptr},
        {"muSetupST_SST", "-300", Taken, nullptr},
        {"muSetupECO_Isentropic_Factor", "0", Taken, nullptr},
        {"muSetup60HzConst", "1e6", Taken, nullptr},
        {"muPF_Std", "1000", Taken, nullptr},
        {"muPF_Std", "0", Refused, "the motor current is divided by the standard power factor"},
        {"muSetupOil_Heat", "0", Refused, "divides by the oil specific heat"},
        {"muSetupOil_Ratio", "-0", Refused, "divides by the oil specific gravity"},
        {"muSetupOil_Const", "0.0", Refused, "divides by the oil coefficient"},
        {"muSetupStage_2", "0", Refused, "divides by the stage-2 correction factor"},
        {"muSetupInj_Stage_2", "0E5", Refused, "liquid injection divides by its stage-2 correction factor"},
        {"muSetup60HzConst", "1e400", NoNumber, nullptr},
        {"muSetupECO_SH", "inf", NoNumber, nullptr},
        {"muSetupECO_SH", "NaN", NoNumber, nullptr},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.item) + " " + k.reply);
        resetAppState();
        MessageCapture messages;
        const TuningConstant& c = member(k.item);
        AppState& s = appState();
        const double before = s.InformRec.*c.field;
        InputBoxScript script({QString::fromLatin1(k.reply)});
        editTuningConstant(c);
        // A taken reply must equal what StrToFloat makes of the same text. Otherwise the value
        // from before the edit must survive.
        const double expected = k.outcome == Taken ? *StrToFloat(QString::fromLatin1(k.reply)) : before;
        EXPECT_EQ(s.InformRec.*c.field, expected);
        EXPECT_EQ(s.*c.working, expected);
        if (k.outcome == Refused) {
            ASSERT_EQ(messages.count(), 1);
            // The message quotes the reply exactly as typed, so "-0" and "0E5" appear as written.
            EXPECT_TRUE(messages.last().contains(
                QStringLiteral("%1 cannot be used for this setting: ").arg(QLatin1String(k.reply))))
                << messages.last().toStdString();
            EXPECT_TRUE(messages.last().contains(QLatin1String(k.reason))) << messages.last().toStdString();
        } else {
            EXPECT_EQ(messages.count(), 0);
        }
        // What an editor stores, the settings file takes back as it is.
        TInformRec rec = s.InformRec;
        EXPECT_TRUE(repairInformRec(rec).isEmpty());
    }
}

// The accepted text allows leading blanks, a sign, digits with an optional point on either side,
// and an optional exponent with digits. Nothing may follow it. A comma, hex, words, an empty text
// and overflow such as 1e999 give no value.
TEST_F(TuningConstants, ConversionRule)
{
    EXPECT_EQ(parseConstantText(QStringLiteral("2E-1")), 0.2);
    EXPECT_EQ(parseConstantText(QStringLiteral("  +.5")), 0.5);
    EXPECT_EQ(parseConstantText(QStringLiteral("5.")), 5.0);
    for (const char* bad : {"1,5", "", " ", "1.5x", "1.5 ", "e5", "1e", "--1", "0x10", "inf", "nan", "1e999"})
        EXPECT_FALSE(parseConstantText(QString::fromUtf8(bad))) << bad;
}
