/*
 * Holds the table of input-box editors for the settings record's Double fields and runs them
 * against appState(). The table is built once and lives for the whole run, so tuningConstants()
 * can hand out references and findTuningConstant() can hand out pointers into it. An edit tries
 * the new value on a copy of the record and asks informFieldProblem whether it can be used. Only
 * then does it write the working variable and the record together, so after an edit the two never
 * differ. The table switch FullRangeTableOption takes a simpler path: an integer conversion, with
 * no check and no working variable.
 */
#include "shell/tuningconstants.h"

#include "engine/base/appstate.h"
#include "engine/base/messages.h"
#include "engine/base/numbers.h"
#include "shell/inputbox.h"

#include <QRegularExpression>

namespace {

// Expands into three initializers in a row, matching TuningConstant's field, working and fieldName
// members. TC_FIELD(P_Const) gives &TInformRec::P_Const, &InformWorking::P_Const and "P_Const", so
// the record field, its working variable and the name passed to informFieldProblem cannot drift
// apart.
#define TC_FIELD(name) &TInformRec::name, &InformWorking::name, QStringLiteral(#name)

// The source literals hold non-ASCII text, so each one is taken explicitly as UTF-8.
QString S(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// A row's showMask may differ from its mask. ST_SST edits with "0.000" but shows "0.0", so its
// caption has one decimal after the window is shown and three after an edit. AddIn_Power and
// ECO_SH_GQ have an empty showMask and keep their design caption when the window is shown.
QList<TuningConstant> buildTable()
{
    // menu item, field, title, prompt, editor mask, show mask, caption prefix
    return {
        {S("muSetupP_Const"), TC_FIELD(P_Const), S("P_Const"), S("請輸入P_Const    "), S("0.000"), S("0.000"),
         S("P_Const...  ")},
        {S("muSetupOil_Heat"), TC_FIELD(Oil_Heat), S("油比熱"), S("請輸入油比熱    "), S("0.000"), S("0.000"),
         S("油比熱...  ")},
        {S("muSetupOil_Const"), TC_FIELD(Oil_Const), S("油係數"), S("請輸入油係數    "), S("0.000"), S("0.000"),
         S("油係數...  ")},
        {S("muSetupOil_Ratio"), TC_FIELD(Oil_Ratio), S("油比重"), S("請輸入油比重    "), S("0.000"), S("0.000"),
         S("油比重...  ")},
        {S("muSetupECO_SH"), TC_FIELD(ECO_SH), S("ECO過熱"), S("請輸入ECO過熱溫度    "), S("0.0"), S("0.0"),
         S("ECO過熱...  ")},
        {S("muSetupStage_1"), TC_FIELD(Stage_1), S("Stage_1修正係數"), S("請輸入Stage_1修正係數    "), S("0.00"),
         S("0.00"), S("Stage_1修正係數...  ")},
        {S("muSetupStage_2"), TC_FIELD(Stage_2), S("Stage_2修正係數"), S("請輸入Stage_2修正係數    "), S("0.00"),
         S("0.00"), S("Stage_2修正係數...  ")},
        {S("muSetupVi_Power"), TC_FIELD(Vi_Power), S("Vi_Power"), S("請輸入Vi_入力修正係數    "), S("0.000"),
         S("0.000"), S("Vi_入力修正係數...  ")},
        {S("muSetupSuperComp"), TC_FIELD(SuperComp), S("SuperComp"), S("請輸入過度壓縮能力修正係數    "), S("0.000"),
         S("0.000"), S("過度壓縮能力修正係數...  ")},
        {S("muSetupLessComp"), TC_FIELD(LessComp), S("LessComp"), S("請輸入壓縮不足能力修正係數    "), S("0.000"),
         S("0.000"), S("壓縮不足能力修正係數...  ")},
        {S("muSetupAddIn_Power"), TC_FIELD(AddIn_Power), S("Additional Input Power修正係數"),
         S("請輸入Additional Input Power修正係數    "), S("0.000"), QString(),
         S("Additional Input Power修正係數...  ")},
        {S("muSetupInj_Stage_2"), TC_FIELD(Inj_Stage_2), S("Liquid Injection Stage_2修正係數"),
         S("請輸入Liquid Injection Stage_2修正係數    "), S("0.00"), S("0.00"),
         S("Liquid Injection Stage_2修正係數...  ")},
        {S("muSetupSH_Hi"), TC_FIELD(SH_Hi), S("過熱度上限"), S("請輸入過熱度上限    "), S("0.00"), S("0.00"),
         S("過熱度上限...  ")},
        {S("muSetup60HzConst"), TC_FIELD(Hz60Const), S("60Hz倍數設定"), S("請輸入60Hz倍數設定值    "), S("0.000"),
         S("0.000"), S("60Hz倍數設定...  ")},
        {S("muSetupST_SST"), TC_FIELD(ST_SST), S("Evaporating SST(℃)"), S("請輸入Evaporating SST(℃)    "), S("0.000"),
         S("0.0"), S("Evaporating SST(℃)...  ")},
        {S("muSetupST_SCT"), TC_FIELD(ST_SCT), S("Condensing SCT(℃)"), S("請輸入Condensing SCT(℃)    "), S("0.000"),
         S("0.0"), S("Condensing SCT(℃)...  ")},
        {S("muSetupCT_SubCooling"), TC_FIELD(CT_SubCooling), S("Liquid Subcooling(℃)"),
         S("請輸入Liquid Subcooling(℃)    "), S("0.000"), S("0.000"), S("Liquid Subcooling(℃)...  ")},
        {S("muSetupST_Superheat_Suction"), TC_FIELD(ST_Superheat_Suction), S("Suction gas superheat(℃)"),
         S("請輸入Suction gas superheat(℃)    "), S("0.000"), S("0.000"), S("Suction gas superheat(℃)...  ")},
        {S("muSetupST_Superheat_Useful"), TC_FIELD(ST_Superheat_Useful), S("Useful superheat(℃)"),
         S("請輸入Useful superheat(℃)    "), S("0.000"), S("0.000"), S("Useful superheat(℃)...  ")},
        {S("muSetupST_OilVolumeFlow"), TC_FIELD(ST_OilVolumeFlow), S("Oil volume flow(m3/h)"),
         S("請輸入Oil volume flow(m3/h)    "), S("0.000"), S("0.000"), S("Oil volume flow(m3/h)...  ")},
        {S("muSetupST_OilCoolerOut"), TC_FIELD(ST_OilCoolerOut), S("Oil cooler out(℃)"),
         S("請輸入Oil cooler out(℃)    "), S("0.000"), S("0.000"), S("Oil cooler out(℃))...  ")},
        {S("muSetupST_OilCoolerCapacity"), TC_FIELD(ST_OilCoolerCapacity), S("Oil cooler capacity percentage(Power)"),
         S("請輸入Oil cooler capacity percentage(Power)    "), S("0.000"), S("0.000"),
         S("Oil cooler capacity percentage(Power)...  ")},
        {S("muSetupST_LItoMotorCapacity"), TC_FIELD(ST_LItoMotorCapacity), S("L.I to motor capacity percentage(Power)"),
         S("請輸入L.I to motor capacity percentage(Power)    "), S("0.000"), S("0.000"),
         S("L.I to motor capacity percentage(Power)...  ")},
        {S("muSetupP_Const_JZ"), TC_FIELD(P_Const_JZ), S("P_Const_JZ"), S("請輸入P_Const(JZ)    "), S("0.000"),
         S("0.000"), S("P_Const(JZ)...  ")},
        {S("muSetupP_Const_MW"), TC_FIELD(P_Const_MW), S("P_Const_MW"), S("請輸入P_Const(MW)    "), S("0.000"),
         S("0.000"), S("P_Const(MW)...  ")},
        {S("muSetupP_Const_KJ"), TC_FIELD(P_Const_KJ), S("P_Const_KJ"), S("請輸入P_Const(KJ)    "), S("0.000"),
         S("0.000"), S("P_Const(KJ)...  ")},
        {S("muSetupP_Const_WQ"), TC_FIELD(P_Const_WQ), S("P_Const_WQ"), S("請輸入P_Const(WQ)    "), S("0.000"),
         S("0.000"), S("P_Const(WQ)...  ")},
        {S("muSetupP_Const_VD5V"), TC_FIELD(P_Const_VD5V), S("P_Const_VD5V"), S("請輸入P_Const(VD5V)    "), S("0.000"),
         S("0.000"), S("P_Const(VD5V)...  ")},
        {S("muSetupECO_SC"), TC_FIELD(ECO_SC), S("ECO計算飽和過冷度"), S("請輸入ECO計算飽和過冷度    "), S("0.0"),
         S("0.0"), S("ECO計算飽和過冷度...  ")},
        {S("muSetupP_Const_WY"), TC_FIELD(P_Const_WY), S("P_Const_WY"), S("請輸入P_Const(WY)    "), S("0.000"),
         S("0.000"), S("P_Const(WY)...  ")},
        {S("muSetupST_PDrop_Igv0"), TC_FIELD(ST_PDrop_Igv0), S("Igv 0% 壓降(kg/cm2)"),
         S("請輸入Igv 0% 壓降(kg/cm2)    "), S("0.000"), S("0.000"), S("Igv 0% 壓降(kg/cm2)...  ")},
        {S("muSetupST_PDrop_Igv10"), TC_FIELD(ST_PDrop_Igv10), S("Igv 10% 壓降(kg/cm2)"),
         S("請輸入Igv 10% 壓降(kg/cm2)    "), S("0.000"), S("0.000"), S("Igv 10% 壓降(kg/cm2)...  ")},
        {S("muSetupECO_Isentropic_Factor"), TC_FIELD(ECO_Isentropic_Factor), S("ECO等謪計算修正係數"),
         S("請輸入ECO等謪計算修正係數    "), S("0.0000"), S("0.0000"), S("ECO等謪計算修正係數...  ")},
        {S("muSetupECO_Load_Sucool"), TC_FIELD(ECO_Load_Sucool), S("ECO Load過冷度設定"),
         S("請輸入ECO Load過冷度設定    "), S("0.0"), S("0.0"), S("ECO Load過冷度設定...  ")},
        {S("muSetupP_Const_ZF"), TC_FIELD(P_Const_ZF), S("P_Const_ZF"), S("請輸入P_Const(ZF)    "), S("0.000"),
         S("0.000"), S("P_Const(ZF)...  ")},
        {S("muSetupECO_SH_GQ"), TC_FIELD(ECO_SH_GQ), S("ECO過熱_GQ"), S("請輸入ECO_GQ過熱溫度    "), S("0.0"),
         QString(), S("ECO過熱_GQ...  ")},
        {S("muPF_Std"), TC_FIELD(StdPF), S("標準功因"), S("請輸入標準功因    "), S("0.0"), S("0.0"),
         S("使用標準功因...  ")},
    };
}

#undef TC_FIELD

}  // namespace

const QList<TuningConstant>& tuningConstants()
{
    // A function-local static is initialised once, on the first call, and C++11 makes that
    // initialisation thread-safe. Every reference or pointer handed out therefore stays valid
    // until exit.
    static const QList<TuningConstant> table = buildTable();
    return table;
}

// A linear search that returns the first entry with that objectName; each menu item appears only
// once in the table.
const TuningConstant* findTuningConstant(const QString& menuItem)
{
    for (const TuningConstant& c : tuningConstants())
        if (c.menuItem == menuItem)
            return &c;
    return nullptr;
}

std::optional<double> parseConstantText(const QString& text)
{
    // Blanks may lead, nothing may follow the number.
    if (!text.isEmpty() && text.back().isSpace())
        return std::nullopt;
    // Trailing blanks are refused above, so "1.5 " gives nothing. An empty text passes that check,
    // and everything else is left to StrToFloat.
    return StrToFloat(text);
}

std::optional<int> parseIntegerText(const QString& text)
{
    // Same trailing-blank rule as parseConstantText. The long long from StrToInt is then narrowed
    // to int.
    if (!text.isEmpty() && text.back().isSpace())
        return std::nullopt;
    const std::optional<long long> v = StrToInt(text);
    if (!v)
        return std::nullopt;
    return static_cast<int>(*v);
}

QString tuningConstantCaption(const TuningConstant& c, const QString& mask)
{
    // Reads the field through the member pointer on the live record, so the caption shows the
    // stored value, not what was typed. A value of 0.5 with mask "0.000" gives "P_Const...
    // 0.500".
    return c.captionPrefix + FormatFloat(mask, appState().InformRec.*c.field);
}

std::optional<QString> tuningConstantShowCaption(const TuningConstant& c)
{
    // An empty showMask means the item keeps its design caption; nullopt tells the caller to leave
    // it alone.
    if (c.showMask.isEmpty())
        return std::nullopt;
    return tuningConstantCaption(c, c.showMask);
}

QString editTuningConstant(const TuningConstant& c)
{
    AppState& s = appState();
    const QString defaultText = FormatFloat(c.mask, s.InformRec.*c.field);
    // Cancel keeps the stored value as it is (converting the default text
    // would round it to the mask's decimals).
    if (const std::optional<QString> text = InputQuery(c.title, c.prompt, defaultText)) {
        if (const std::optional<double> value = parseConstantText(*text)) {
            // The value is tried on a copy, so a refused value never reaches the record or the
            // working variable.
            TInformRec candidate = s.InformRec;
            candidate.*c.field = *value;
            // informFieldProblem gets the whole candidate record and the field's name. An empty
            // answer means the value is usable; otherwise its reason goes into the message next to
            // the trimmed input.
            if (const QString why = informFieldProblem(candidate, c.fieldName); !why.isEmpty()) {
                showMessage(QStringLiteral("「%1」不能用於此設定，設定值未變更。\n"
                                           "%1 cannot be used for this setting: %2. It keeps its value.")
                                .arg(text->trimmed(), why),
                            MsgKind::Warning);
            } else {
                // The working variable and the record field are written together, so the running
                // calculations and the saved settings agree.
                s.*c.working = *value;
                s.InformRec.*c.field = *value;
            }
        }
    }
    // The caption is built from the record in every case. After Cancel, an unconvertible text or a
    // refused value it still shows the stored value.
    return tuningConstantCaption(c, c.mask);
}

QString editStandardPowerFactor()
{
    AppState& s = appState();
    // Both flags are set before the box opens, so Cancel still leaves the standard power factor
    // switched on.
    s.UseStdPF = true;
    s.InformRec.UseStdPF = 1;
    // The table holds a muPF_Std entry, so this lookup returns it.
    return editTuningConstant(*findTuningConstant(QStringLiteral("muPF_Std")));
}

QString fullRangeTableCaption()
{
    // The integer option is formatted with a float mask: a stored 1 shows as "Table輸出客製...  1.0".
    return QStringLiteral("Table輸出客製...  ") +
           FormatFloat(QStringLiteral("0.0"), appState().InformRec.FullRangeTableOption);
}

QString editFullRangeTableOption()
{
    TInformRec& rec = appState().InformRec;
    const QString defaultText = FormatFloat(QStringLiteral("0.0"), rec.FullRangeTableOption);
    if (const std::optional<QString> text = InputQuery(
            QStringLiteral("Table輸出客製"), QStringLiteral("Table輸出客製 (1:啟用,0:停用)   "), defaultText)) {
        // Any integer is stored without a check. A text that does not convert, or Cancel, leaves
        // the option as it was.
        if (const std::optional<int> value = parseIntegerText(*text))
            rec.FullRangeTableOption = *value;
    }
    return fullRangeTableCaption();
}
