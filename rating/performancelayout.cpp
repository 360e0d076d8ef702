/*
 * Builds two ordered rule tables that lay out the performance rating form, one for FormShow and
 * one for FormActivate. Each Rule pairs a label, a Condition over a Context (group type, series
 * number, refrigerant number and form) and a list of Actions that name form components by object
 * name. Conditions are small predicates composed with &&, || and !. Actions are plain records made
 * by act(), with a callback for steps no record covers. Shared fragments such as the speed-row
 * style, the inverter captions, the design result rows and the KJ and YD layouts are concatenated
 * into rules so both tables reuse them, and each table is built once on first request.
 */
#include "rating/performancelayout.h"

#include "engine/base/appstate.h"
#include "engine/base/numbers.h"
#include "engine/base/ratingstate.h"
#include "engine/base/seriesgroup.h"
#include "engine/data/datamodule.h"
#include "rating/performance.h"
#include "rating/updown.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace perflayout {

namespace rows {
// Each row list holds the caption, entry, unit and range components of one form row, so a single
// Action can show, hide or move the whole row. The rows namespace sits outside the anonymous
// namespace, so these lists are not local to this file.
const QStringList Speed{"lbl_Rotation", "EditRPM", "UpDownRPM", "lblRpm_Unit", "lblRpm_Range"};
const QStringList PartLoad{"lblPartLoad", "EditPartLoad", "lblPartLoad_Unit", "UpDownPartLoad"};
const QStringList CoolingMethod{"lblCoolingMethod", "ComboEcoKind"};
const QStringList Discharge{"lblDischTemp", "EditDischTemp", "lbl_Temp_6"};
// Only a caption and an entry: the Vi row has no unit label.
const QStringList Vi{"lbl_Vi", "Edit_20"};
const QStringList ChamberFlow{"lbl_Pm_Flow", "Edit_2", "lbl_Flow_4"};
const QStringList MotorFlow{"lbl_Ps_Flow", "Edit_22", "lbl_Flow_5"};
const QStringList ChamberCapacity{"lblPm_Capa", "Edit_21", "lbl_Capa_7"};
const QStringList MotorCapacity{"lbl_Motor_Load", "Edit_23", "lbl_Capa_8"};
// Edit_7 and lbl_Capa_6 also appear in OilCoolerInRow below, so moving or hiding either row also
// affects those two components of the other.
const QStringList AdditionalPower{"lbl_Additonal_power_input", "Edit_7", "lbl_Capa_6"};
const QStringList DT{"lbl_DT", "Edit_19", "lbl_Temp_10"};
}  // namespace rows

namespace {

using namespace rows;

// Rows of the result panel used only by the moves of the KJ layout.
const QStringList CoolingCapacityRow{"lbl_Coolingcapacity", "Edit_1", "lbl_Capa_1"};
// These rows are only moved by topOf in the KJ column rules. Where two rows share a component,
// that component is moved each time.
const QStringList EvaporatorRow{"lbl_Evaporatorcapacity", "Edit_3", "lbl_Capa_3"};
const QStringList CondenserRow{"lbl_Condensercapacity", "Edit_26", "lbl_Capa_9"};
// The power and current rows also carry the inverter variants of their captions (the _AV and _JZII
// labels), so moving the row moves those captions with it.
const QStringList PowerRow{"lbl_Powerinput", "Edit_4", "lbl_Power", "lbl_Powerinput_AV", "lbl_Powerinput_JZII"};
const QStringList CurrentRow{"lbl_Current2", "Edit_5", "lbl_Current", "lbl_Current_AV", "lbl_Current_AV_2"};
const QStringList CopRow{"lbl_COP", "Edit_6", "lbl_EER_1", "lbl_COP2"};
const QStringList MassFlowLPRow{"lbl_Mass_flow_LP", "Edit_8", "lbl_Flow_1"};
const QStringList MassFlowHPRow{"lbl_MassflowHP", "Edit_9", "lbl_Flow_2"};
const QStringList MaxViRow{"lbl_max_vi", "Edit_27"};
// Edit_20 is also the entry of the Vi row, so moving this row moves the Vi entry as well.
const QStringList PressureRatioRow{"lbl_Vi2", "Edit_20"};
const QStringList IsentropicRow{"lbl_Isentropicefficiency", "Edit_24", "lbl_Isen_Eff"};
const QStringList VolumetricRow{"lbl_Volumetricefficiency", "Edit_25", "lbl_Volu_Eff"};
const QStringList SubcoolerLoadRow{"lbl_Subcoolerload", "Edit_13", "lbl_Capa_4"};
const QStringList SatEcoRow{"lbl_satECOTemp", "Edit_14", "lbl_Temp_8"};
const QStringList EcoPressureRow{"lbl_ECOpressure", "Edit_15", "lbl_Pressure"};
const QStringList OilVolumeFlowRow{"lbl_Oil_volume_flow", "Edit_16", "lbl_OilFlow"};
const QStringList OilCoolerOutRow{"lbl_Oilcoolerout", "Edit_17", "lbl_Temp_9"};
const QStringList OilCoolerCapacityRow{"lbl_Oil_cooler_capacity", "Edit_18", "lbl_Capa_5"};
// This row shares Edit_7 and lbl_Capa_6 with AdditionalPower, so it differs from that row only in
// its caption.
const QStringList OilCoolerInRow{"lbl_Oilcoolerin", "Edit_7", "lbl_Capa_6"};

// Shown together by inverterCaptions(); the three note labels are the ones it can place at fixed
// Tops.
const QStringList InverterCaptions{"lbl_Powerinput_AV", "lbl_Current_AV", "lbl_Powersupply_AV",
                                   "lbl_AVI_note",      "lbl_AVI_note2",  "lbl_AVI_note3"};
// The single starting item of ComboEcoKind for the fixed-speed groups; "b: three kinds" appends
// two more except for series 2.
const QStringList EcoKindCarriersFixed{"lbl_ComboEcoKind1"};

// ---- Conditions ------------------------------------------------------------

Condition types(std::initializer_list<int> list)
{
    // The initializer list is copied into a QList that the lambda captures by value, so the
    // condition outlives the braces it was built from. For example, types({10, 12}) holds for
    // serialType 12 and not for 11.
    const QList<int> v(list);
    return [v](const Context& c) { return v.contains(c.serialType); };
}

// Same as types(), but it tests the series number instead of the group type.
Condition serials(std::initializer_list<int> list)
{
    const QList<int> v(list);
    return [v](const Context& c) { return v.contains(c.serialNo); };
}

// Inclusive on both ends: serialRange(93, 97) holds for 93 and 97 but not for 98. With lo greater
// than hi it never holds.
Condition serialRange(int lo, int hi)
{
    return [lo, hi](const Context& c) { return c.serialNo >= lo && c.serialNo <= hi; };
}

// The literals are converted once to QStrings and compared as text with curRefNo. So "100" matches
// only the exact string "100", not a number of equal value written differently.
Condition refNos(std::initializer_list<const char*> list)
{
    QStringList v;
    for (const char* s : list)
        v << QString::fromLatin1(s);
    return [v](const Context& c) { return v.contains(c.curRefNo); };
}

// The component is visible (its own flag).
Condition shown(const QString& name)
{
    // False whenever the context carries no form pointer, so any condition built on shown() needs
    // a form in the context.
    return [name](const Context& c) { return c.form && c.form->isControlVisible(name); };
}

// Both operands are captured by value. The right operand is only evaluated when the left one
// holds, so its form lookup is skipped for contexts the left side rejects.
Condition operator&&(const Condition& a, const Condition& b)
{
    return [a, b](const Context& c) { return a(c) && b(c); };
}

// The right operand is only evaluated when the left one fails.
Condition operator||(const Condition& a, const Condition& b)
{
    return [a, b](const Context& c) { return a(c) || b(c); };
}

// Used here to exclude series 2 from the three-item rules and series 331 from the heat-pump reset.
Condition operator!(const Condition& a)
{
    return [a](const Context& c) { return !a(c); };
}

// ---- Actions -------------------------------------------------------------------

Action act(Op op, QStringList names, QString text = {}, int value = 0, QStringList other = {})
{
    // The last field is the callback; it stays empty here, and only call() fills it.
    return Action{op, std::move(names), std::move(text), value, std::move(other), {}};
}

Action show(const QStringList& names)
{
    return act(Op::Show, names);
}
Action hide(const QStringList& names)
{
    return act(Op::Hide, names);
}
Action enable(const QStringList& names)
{
    return act(Op::Enable, names);
}
Action disable(const QStringList& names)
{
    return act(Op::Disable, names);
}
Action readOnly(const QStringList& names)
{
    return act(Op::ReadOnly, names);
}
Action editable(const QStringList& names)
{
    return act(Op::Editable, names);
}
// The caption text itself travels in the text field.
Action caption(const QString& name, const QString& text)
{
    return act(Op::Caption, {name}, text);
}
// Unlike caption(), the text field holds the name of a carrier component whose caption is to be
// taken.
Action captionOf(const QString& name, const QString& carrier)
{
    return act(Op::CaptionOf, {name}, carrier);
}
Action text(const QString& name, const QString& t)
{
    return act(Op::Text, {name}, t);
}
// The carrier names go into the second name list. items() is meant to replace the combo's list,
// while addItems() carries the names to append.
Action items(const QString& name, const QStringList& carriers)
{
    return act(Op::Items, {name}, {}, 0, carriers);
}
Action addItems(const QString& name, const QStringList& carriers)
{
    return act(Op::AddItems, {name}, {}, 0, carriers);
}
Action clearItems(const QString& name)
{
    return act(Op::ClearItems, {name});
}
Action itemIndex(const QString& name, int index)
{
    return act(Op::ItemIndex, {name}, {}, index);
}
// The flag is stored as 1 or 0 in the integer field.
Action check(const QString& name, bool on)
{
    return act(Op::Check, {name}, {}, on ? 1 : 0);
}
Action top(const QStringList& names, int v)
{
    return act(Op::Top, names, {}, v);
}
Action width(const QStringList& names, int v)
{
    return act(Op::Width, names, {}, v);
}
Action height(const QStringList& names, int v)
{
    return act(Op::Height, names, {}, v);
}
Action alignLeft(const QStringList& names)
{
    return act(Op::AlignLeft, names);
}
// The moved row goes in names and the row whose place it takes goes in the second list. topOf and
// leftOf use the same layout.
Action placeOf(const QStringList& row, const QStringList& target)
{
    return act(Op::PlaceOf, row, {}, 0, target);
}
Action topOf(const QStringList& row, const QStringList& target)
{
    return act(Op::TopOf, row, {}, 0, target);
}
Action leftOf(const QStringList& row, const QStringList& target)
{
    return act(Op::LeftOf, row, {}, 0, target);
}
Action designPlace(const QStringList& names)
{
    return act(Op::DesignPlace, names);
}
Action rememberedTop(const QString& name)
{
    return act(Op::RememberedTop, {name});
}
Action rememberedLeft(const QString& name)
{
    return act(Op::RememberedLeft, {name});
}
Action upDownMin(const QString& name, int v)
{
    return act(Op::UpDownMin, {name}, {}, v);
}
Action upDownMax(const QString& name, int v)
{
    return act(Op::UpDownMax, {name}, {}, v);
}
Action upDownPosition(const QString& name, int v)
{
    return act(Op::UpDownPosition, {name}, {}, v);
}
Action upDownIncrement(const QString& name, int v)
{
    return act(Op::UpDownIncrement, {name}, {}, v);
}
Action call(std::function<void(TfrmPerformance&)> f)
{
    // The record names no components, so the operation acts only through the callback, which
    // receives the form.
    Action a = act(Op::Call, {});
    a.call = std::move(f);
    return a;
}

// ---- Shared pieces ---------------------------------------------------------------

// The frequency style of the speed row: shown, its caption from a carrier
// label (or a text), at its remembered Top; the edit editable; the unit at
// its remembered Left.
QList<Action> frequencyStyle(const QString& carrier, const QString& fixedCaption = QString())
{
    // An empty carrier selects the fixed caption text; otherwise the caption is copied from the
    // carrier label. The edit is made editable and the unit label returns to its remembered Left
    // in the same list.
    return {show(Speed), carrier.isEmpty() ? caption("lbl_Rotation", fixedCaption) : captionOf("lbl_Rotation", carrier),
            rememberedTop("lbl_Rotation"), editable({"EditRPM"}), rememberedLeft("lblRpm_Unit")};
}

// With placeNotes, the three note labels are stacked at Tops 300, 320 and 340, 20 pixels apart.
QList<Action> inverterCaptions(bool placeNotes)
{
    QList<Action> a{show(InverterCaptions)};
    if (placeNotes)
        a += {top({"lbl_AVI_note"}, 300), top({"lbl_AVI_note2"}, 320), top({"lbl_AVI_note3"}, 340)};
    return a;
}

// Result rows of the fixed-speed layout shown at their design places.
QList<Action> designResultRows()
{
    // The seven rows are concatenated into one list, so a single show and a single designPlace
    // cover all of them.
    const QStringList all =
        Vi + ChamberFlow + MotorFlow + ChamberCapacity + MotorCapacity + AdditionalPower + Discharge;
    return {show(all), designPlace(all)};
}

// Caption of the speed row for the rpm or Hz unit of series 93 to 97.
QList<Rule> series93to97Speed(const Condition& base, bool activation)
{
    // Three rules for series 93 to 97. For series 96 and 97, both the Hz rule and the rpm rule
    // hold, and the rpm rule is listed after the Hz rule. The caption rule is added only when
    // activation is true.
    QList<Rule> r;
    r.append({"f: speed", base && serialRange(93, 97),
              frequencyStyle(QStringLiteral("lbl_Frequency")) + QList<Action>{caption("lblRpm_Unit", "Hz")}});
    r.append({"f: rpm unit", base && serials({96, 97}), {caption("lblRpm_Unit", "rpm")}});
    if (activation)
        r.append({"f: rpm caption", base && serials({96, 97}), {captionOf("lbl_Rotation", "lbl_Frequency2")}});
    return r;
}

// RPM_Limit_Hi of the model the table stands on, into RpmLimitHi and the
// speed entry (series 96 and 97).
void modelSpeedLimitToEntry(TfrmPerformance& f)
{
    // Reads the model record the table currently stands on. It writes the limit into the shared
    // rating state first, so the state and the speed entry hold the same value.
    RatingState& s = ratingState();
    s.RpmLimitHi = DMAllData().tbModel.FieldByName(QStringLiteral("RPM_Limit_Hi")).AsInteger();
    f.setEditRPMText(IntToStr(s.RpmLimitHi));
}

// The model's frequency limits into the speed range text (groups 34, 35).
void kjFrequencyRange(TfrmPerformance& f)
{
    // The limits go into the shared state even when the range label is missing. kjM35SpeedLimits
    // later reads them from there.
    RatingState& s = ratingState();
    TSafeTable& m = DMAllData().tbModel;
    s.RpmLimitLo = m.FieldByName(QStringLiteral("RPM_Limit_Lo")).AsInteger();
    s.RpmLimitHi = m.FieldByName(QStringLiteral("RPM_Limit_Hi")).AsInteger();
    // The "0" format prints whole numbers. For example, limits 30 and 50 give the text "( 30 ~ 50
    // Hz )".
    if (auto* l = f.component<QLabel>(QStringLiteral("lblRpm_Range")))
        l->setText(QStringLiteral("( ") + FormatFloat(QStringLiteral("0"), s.RpmLimitLo) + QStringLiteral(" ~ ") +
                   FormatFloat(QStringLiteral("0"), s.RpmLimitHi) + QStringLiteral(" Hz )"));
}

// Group 35: the speed limits of the model, the entry at its upper limit.
void kjM35SpeedLimits(TfrmPerformance& f)
{
    // Only reads the shared limits, so it relies on kjFrequencyRange having filled them. In the
    // show table, rule "KJ 3", which calls it for KJM, is listed before "KJ 3: group 35".
    const RatingState& s = ratingState();
    if (auto* u = f.component<TUpDown>(QStringLiteral("UpDownRPM"))) {
        u->setMax(s.RpmLimitHi);
        u->setMin(s.RpmLimitLo);
    }
    f.setEditRPMText(IntToStr(s.RpmLimitHi));
}

void kjCondenserSubcooling(TfrmPerformance& f)
{
    // Puts the application's condenser subcooling, as text, into the second useful-superheat
    // entry; rule "KJ 3" makes that entry read-only.
    if (auto* e = f.component<QLineEdit>(QStringLiteral("EditUsefulSH2")))
        e->setText(FloatToStr(appState().CT_SubCooling));
}

void copySpeedToSecondEntry(TfrmPerformance& f)
{
    // Copies the main speed entry text into the second speed entry when that entry exists.
    if (auto* e = f.component<QLineEdit>(QStringLiteral("EditRPM2")))
        e->setText(f.EditRPMText());
}

// The KJ layout, steps shared by FormShow and FormActivate.
const Condition KJ = [](const Context& c) { return isKJGroup(c.serialType); };
const Condition KJ3 = [](const Context& c) { return isFixedSpeedKJGroup(c.serialType); };
const Condition KJM = [](const Context& c) { return isVariableSpeedKJGroup(c.serialType); };

// Unlike frequencyStyle, the unit caption is taken from lbl_KJ2 and the unit label is widened to
// 520. The part-load row, the economiser check and the cooling-method row are hidden.
QList<Action> kjSpeedRow()
{
    return {show(Speed),
            rememberedTop("lbl_Rotation"),
            editable({"EditRPM"}),
            rememberedLeft("lblRpm_Unit"),
            hide(PartLoad + QStringList{"chkIsEconomiser"} + CoolingMethod),
            captionOf("lblRpm_Unit", "lbl_KJ2"),
            width({"lblRpm_Unit"}, 520)};
}

// Moves the rotation caption to Top 198 and the range text to 220. It lowers the speed up-down
// minimum to 5 to match the "( 5 ~ 100 % )" range text. The second entry is shown read-only with
// its up-down hidden.
QList<Action> kjIgv2Layout()
{
    return {show({"lbl_IGV2_note", "lbl_IGV2", "EditRPM2"}),
            width({"lbl_Rotation"}, 100),
            top({"lbl_Rotation"}, 198),
            width({"lblRpm_Range"}, 100),
            top({"lblRpm_Range"}, 220),
            show({"lbl_IGV1"}),
            caption("lbl_IGV2", "IGV2"),
            hide({"UpDownRPM2"}),
            upDownMin("UpDownRPM", 5),
            readOnly({"EditRPM2"}),
            caption("lblRpm_Range", "( 5 ~ 100 % )")};
}

// The motor-capacity row takes the chamber-flow row's place and DT takes the additional-power
// place, both after those rows are hidden. Edit_7 and lbl_Capa_6 are then pushed to Top 500.
QList<Action> kjRowsOfStep5()
{
    return {show(QStringList{"lbl_Vi2", "Edit_20"} + MotorFlow + MotorCapacity),
            hide(QStringList{"lbl_Oilcoolerin"} + ChamberFlow + Discharge + ChamberCapacity + AdditionalPower +
                 QStringList{"ComboTLiquid", "EditLiquidTemp", "lbl_Temp_3", "lbl_Subcoolerload", "Edit_13",
                             "lbl_Capa_4", "EditUsefulSH", "lbl_Temp_5", "lbl_Usefulsuperheat"}),
            show({"lbl_Usefulsuperheat2"}),
            placeOf(MotorCapacity, ChamberFlow),
            placeOf(DT, AdditionalPower),
            top({"Edit_7", "lbl_Capa_6"}, 500)};
}

// Column 2 of the result panel for the YD group: everything but the flows
// and the picture.
const QStringList YdColumn2{"lbl_Operatingmode",
                            "lbl_Liquidtemp",
                            "lbl_MassflowECO",
                            "lbl_Subcoolerload",
                            "lbl_satECOTemp",
                            "lbl_ECOpressure",
                            "lbl_Oil_volume_flow",
                            "lbl_Oilcoolerout",
                            "lbl_Oil_cooler_capacity",
                            "lbl_Oilcoolerin",
                            "lbl_Additonal_power_input",
                            "lblPm_Capa",
                            "lbl_Motor_Load",
                            "Edit_7",
                            "Edit_10",
                            "Edit_11",
                            "Edit_12",
                            "Edit_13",
                            "Edit_14",
                            "Edit_15",
                            "Edit_16",
                            "Edit_17",
                            "Edit_18",
                            "Edit_21",
                            "Edit_23",
                            "lbl_Temp_7",
                            "lbl_Flow_3",
                            "lbl_Capa_4",
                            "lbl_Temp_8",
                            "lbl_Pressure",
                            "lbl_OilFlow",
                            "lbl_Temp_9",
                            "lbl_Capa_5",
                            "lbl_Capa_6",
                            "lbl_Capa_7",
                            "lbl_Capa_8"};

// DT is placed at the high-pressure mass-flow row's place before that row is hidden. ComboEcoKind
// gets index 2 while its row is hidden. The liquid-temperature entry gets the low-subcooling entry
// for the current unit system.
QList<Action> ydLayout()
{
    return {hide(YdColumn2),
            placeOf(DT, MassFlowHPRow),
            show(DT),
            hide(MassFlowHPRow),
            hide(ChamberFlow + MotorFlow),
            hide({"chkIsEconomiser"}),
            hide(CoolingMethod),
            itemIndex("ComboEcoKind", 2),
            hide(PartLoad + Discharge + Vi),
            show({"lbl_application", "ComboApplication"}),
            call([](TfrmPerformance& f) {
                f.component<QLineEdit>(QStringLiteral("EditLiquidTemp"))
                    ->setText(TfrmPerformance::lowSubcoolingEntry(appState().UnitSystem));
            })};
}

// One shared fixed Condition covers the fixed-speed groups. Later rules for the same groups are
// listed after the general "a" and "b" steps, so their settings follow those steps.
QList<Rule> buildFormShowRules()
{
    const Condition fixed = types({0, 1, 9, 10, 12, 13, 14, 15});
    QList<Rule> r;

    // ---- Fixed-speed layout (groups 0, 1, 9, 10, 12, 13, 14, 15) ----
    r.append({"a", fixed, {hide(Speed), editable({"EditRPM"}), show(PartLoad)}});
    // Groups 10 and 12 start with the economiser checked; rule "i" later disables that check.
    r.append({"a: economiser", fixed && types({10, 12}), {check("chkIsEconomiser", true)}});
    r.append({"b", fixed,
              QList<Action>{show({"chkIsEconomiser"}), hide({"chkIsHeatPump"}), show(CoolingMethod),
                            items("ComboEcoKind", EcoKindCarriersFixed)}});
    // Series 2 keeps the single fixed item and selects index 0. Every other fixed series gets
    // three items and selects index 1, the second item.
    r.append({"b: three kinds",
              fixed && !serials({2}),
              {addItems("ComboEcoKind", {"lbl_ComboEcoKind2", "lbl_ComboEcoKind3"})}});
    r.append({"b: kind", fixed && !serials({2}), {itemIndex("ComboEcoKind", 1)}});
    r.append({"b: kind of series 2", fixed && serials({2}), {itemIndex("ComboEcoKind", 0)}});
    // The unit label of the hidden speed row is narrowed to 50.
    r.append({"b: rows", fixed, designResultRows() + QList<Action>{width({"lblRpm_Unit"}, 50)}});
    // Groups 10 and 12 hide the capacity and flow rows and move DT to the additional-power Top.
    // They also lock the table button and the liquid temperature.
    r.append({"c",
              fixed && types({10, 12}),
              {hide(CoolingMethod + ChamberFlow + MotorFlow + ChamberCapacity + MotorCapacity + AdditionalPower +
                    QStringList{"lbl_Oilcoolerin"}),
               topOf(DT, AdditionalPower), disable({"bnTable"}), hide(Vi), readOnly({"EditLiquidTemp"})}});
    // These refrigerant numbers select the third cooling method (index 2) after "b: kind" selected
    // index 1.
    r.append({"d",
              fixed && refNos({"99", "145", "146", "100", "186", "106", "107", "108", "109"}),
              {itemIndex("ComboEcoKind", 2)}});
    // Series 105 to 107 and 122 run 20 to 80 Hz. The up-down limits match the range text, and the
    // entry starts at the upper limit, 80. The three notes are stacked at 300, 320 and 340 and
    // left-aligned.
    r.append({"e", fixed && (serialRange(105, 107) || serials({122})),
              frequencyStyle(QStringLiteral("lbl_Frequency")) +
                  QList<Action>{caption("lblRpm_Unit", "Hz"), caption("lblRpm_Range", "( 20 ~ 80 Hz )"),
                                upDownMin("UpDownRPM", 20), upDownMax("UpDownRPM", 80), text("EditRPM", "80"),
                                hide(PartLoad), show({"lbl_Powerinput_AV"}), hide({"lbl_Current_AV"}),
                                show({"lbl_Powersupply_AV", "lbl_AVI_note", "lbl_Current_AV_2", "lbl_AVI_note2_2",
                                      "lbl_AVI_note3"}),
                                top({"lbl_AVI_note"}, 300), top({"lbl_AVI_note2_2"}, 320), top({"lbl_AVI_note3"}, 340),
                                alignLeft({"lbl_AVI_note", "lbl_AVI_note2_2", "lbl_AVI_note3"})}});
    // Series 93 to 97 lock the table and Vi-selection buttons but keep the economiser check
    // usable.
    r.append({"f",
              fixed && serialRange(93, 97),
              {disable({"bnTable", "bnViSelection"}), show({"chkIsEconomiser"}), enable({"chkIsEconomiser"})}});
    // Series 96 and 97 take their speed entry from the model's upper speed limit.
    r.append({"f: speed limit", fixed && serials({96, 97}), {call(modelSpeedLimitToEntry)}});
    r += series93to97Speed(fixed, false);
    // ComboEcoKind is emptied for series 93 to 97 after "b" filled it, and the inverter notes go
    // to their fixed Tops.
    r.append({"f: rows", fixed && serialRange(93, 97),
              QList<Action>{hide(PartLoad), hide({"chkIsHeatPump"}), show(CoolingMethod), clearItems("ComboEcoKind")} +
                  inverterCaptions(true) + designResultRows()});
    r.append({"g", fixed && (serials({3, 14, 15}) || refNos({"100", "186"})), {enable({"bnViSelection"})}});
    // The part-load up-down steps by 25, and the cooling method returns to index 0 for these
    // series and groups 13 and 14.
    r.append({"h",
              fixed && (serials({2, 8, 9, 14, 15}) || types({13, 14})),
              {upDownIncrement("UpDownPartLoad", 25), itemIndex("ComboEcoKind", 0)}});
    // Series 16 is both disabled here and hidden by the next rule.
    r.append({"i", fixed && (types({10, 12, 14}) || serials({16})), {disable({"chkIsEconomiser"})}});
    r.append({"i: hidden", fixed && serials({16}), {hide({"chkIsEconomiser"})}});
    // Group 15 gets the YD layout, its picture, and four buttons disabled.
    r.append({"j", fixed && types({15}),
              ydLayout() +
                  QList<Action>{show({"Image_YD"}), disable({"bnTable", "bnTData", "Outline", "bnPerformanceNote"})}});

    // ---- Group 2 ----
    r.append({"2",
              types({2}),
              {show({"lbl_Rotation"}), call([](TfrmPerformance& f) {
                   // Half way between the caption and the (hidden) range text.
                   const int mid = static_cast<int>(
                       Round((f.designGeometry("lbl_Rotation").top() + f.designGeometry("lblRpm_Range").top()) / 2.0));
                   // The mid-point comes from the design geometry, not the current positions, so
                   // repeated shows give the same place. For example, Tops 100 and 120 give 110.
                   if (QWidget* w = f.component("lbl_Rotation"))
                       w->move(w->x(), mid);
               }),
               hide({"lblRpm_Range"}), show({"EditRPM"}), readOnly({"EditRPM"}), hide({"UpDownRPM"}),
               show({"lblRpm_Unit"}), call([](TfrmPerformance& f) {
                   // The unit goes 5 pixels right of the edit's right edge; for example, edit x
                   // 200 and width 60 give 265. Nothing moves if either component is missing.
                   QWidget* e = f.component("EditRPM");
                   if (QWidget* u = f.component("lblRpm_Unit"); e && u)
                       u->move(e->x() + e->width() + 5, u->y());
               }),
               show(PartLoad), show({"chkIsEconomiser"}), hide({"chkIsHeatPump"}), show(CoolingMethod),
               items("ComboEcoKind", {"lbl_ComboEcoKind4", "lbl_ComboEcoKind3"}), itemIndex("ComboEcoKind", 1)}});
    // This tests only the series number, so series 22 shows the JZII power caption whatever its
    // group type.
    r.append({"2: series 22", serials({22}), {show({"lbl_Powerinput_JZII"})}});
    // In group 2, the chamber capacity takes the motor-flow place and DT then takes the chamber
    // capacity's place.
    r.append(
        {"2: rows",
         types({2}),
         {show(Vi), hide(MotorFlow + MotorCapacity), show(ChamberFlow + Discharge + ChamberCapacity + AdditionalPower),
          width({"lblRpm_Unit"}, 50), placeOf(ChamberCapacity, MotorFlow), placeOf(DT, ChamberCapacity)}});

    // ---- Groups 4 and 5 ----
    r.append({"4, 5", types({4, 5}),
              frequencyStyle(QStringLiteral("lbl_Frequency")) +
                  QList<Action>{caption("lblRpm_Unit", "Hz"), hide(PartLoad), hide({"chkIsHeatPump"}),
                                show(CoolingMethod), items("ComboEcoKind", {"lbl_ComboEcoKind1", "lbl_ComboEcoKind2"}),
                                itemIndex("ComboEcoKind", 1)} +
                  inverterCaptions(true) + designResultRows() + QList<Action>{width({"lblRpm_Unit"}, 50)}});

    // ---- Group 8 ----
    r.append(
        {"8",
         types({8}),
         {hide(Speed), hide(PartLoad), show({"chkIsEconomiser"}), hide({"chkIsHeatPump"}), show(CoolingMethod),
          items("ComboEcoKind", {"lbl_ComboEcoKind4", "lbl_ComboEcoKind3"}), itemIndex("ComboEcoKind", 1), show(Vi),
          hide(MotorFlow + MotorCapacity), show(ChamberFlow + Discharge + ChamberCapacity + AdditionalPower),
          width({"lblRpm_Unit"}, 50), placeOf(DT, MotorCapacity)}});

    // ---- KJ family (groups 3, 33, 34, 35) ----
    r.append({"KJ 1", KJ,
              QList<Action>{readOnly({"EditSuctionSH"}), hide({"lbl_Oilcoolerin"}), hide({"ComboKJ_option"}),
                            show({"lbl_KJ_option"}), hide({"lbl_Powerinput_AV"})} +
                  kjSpeedRow() +
                  QList<Action>{upDownMin("UpDownRPM", 10), upDownMax("UpDownRPM", 100),
                                upDownPosition("UpDownRPM", 100), show({"EditSuctionSH2"})}});
    // Fixed-speed KJ groups show the speed as a percentage, with the caption taken from lbl_KJ1.
    r.append({"KJ 2", KJ3, {caption("lblRpm_Range", "10~100 %"), captionOf("lbl_Rotation", "lbl_KJ1")}});
    // The variable-speed KJ groups rearrange the economiser and subcooling entries to fixed Tops.
    // They call the eco-mode change handler with no sender, fill the frequency range from the
    // model, and put the inverter note at 310.
    r.append(
        {"KJ 3",
         KJM,
         {top({"lbl_KJM_ECOoutSub", "EditSuctionSH2_KJM", "lbl_Temp_11"}, 179), hide({"lbl_Usefulsuperheat2"}),
          show({"lbl_KJM_condsubcool", "EditUsefulSH2", "lbl_Temp_5"}),
          top({"lbl_KJM_condsubcool", "EditUsefulSH2", "lbl_Temp_5"}, 148),
          top({"ComboTGas", "EditSuctionSH", "lbl_Temp_4"}, 119), show({"lbl_ECO_type", "lbl_KJM_ECOoutSub"}),
          hide({"lbl_KJ_VFD_demo1", "lbl_KJ_VFD_demo2"}), readOnly({"EditUsefulSH2"}), itemIndex("ComboEcoMode", 0),
          call([](TfrmPerformance& f) { f.ComboEcoModeChange(nullptr); }), call(kjFrequencyRange), show({"lbl_IGV1"}),
          hide({"lbl_IGV2"}), captionOf("lbl_Rotation", "lbl_Frequency"), top({"lbl_AVI_note"}, 310)}});
    // Group 34 starts at 50 on the speed entry and at 100 on the second entry, with the second
    // up-down minimum at 10.
    r.append({"KJ 3: group 34",
              types({34}),
              {show({"lbl_AVI_note"}), text("EditRPM", "50"), upDownMin("UpDownRPM2", 10), text("EditRPM2", "100")}});
    // Group 35 uses the model limits instead of fixed texts, and its second up-down minimum is 20.
    r.append({"KJ 3: group 35", types({35}), {call(kjM35SpeedLimits), upDownMin("UpDownRPM2", 20)}});
    // Every KJ group runs with the economiser on; both check boxes are then hidden, so the user
    // cannot change them.
    r.append({"KJ 4",
              KJ,
              {hide({"Edit_19", "lbl_Temp_10"}), check("chkIsEconomiser", true),
               hide({"chkIsEconomiser", "chkIsHeatPump"})}});
    // The captions of the fixed-speed KJ groups come from the carrier labels.
    r.append({"KJ 4: groups 3, 33",
              KJ3,
              {captionOf("lbl_Liquidtemp", "lbl_Liquidtemp2"),
               captionOf("lbl_Usefulsuperheat2", "lbl_Usefulsuperheat2_option")}});
    // The subcooling value is put into EditUsefulSH2, which rule "KJ 3" showed read-only.
    r.append({"KJ 4: groups 34, 35", KJM, {call(kjCondenserSubcooling)}});
    r.append({"KJ 5", KJ, kjRowsOfStep5()});
    // The second speed entry serves as the IGV entry with a % unit. The three oil rows and both
    // flow rows are hidden.
    r.append({"KJ 6",
              KJM,
              {show({"lbl_Capa_4", "EditRPM2", "UpDownRPM2", "lbl_IGV2"}), caption("lbl_IGV2", "IGV"),
               captionOf("lbl_Rotation", "lbl_Frequency"), rememberedTop("lbl_Rotation"), caption("lblRpm_Unit", "Hz"),
               caption("lbl_IGV2_note", "%"), show({"lbl_IGV1"}),
               hide(OilVolumeFlowRow + OilCoolerOutRow + OilCoolerCapacityRow + ChamberFlow + MotorFlow)}});
    // Only group 34 states a fixed IGV range.
    r.append({"KJ 6: group 34", types({34}), {caption("lblIGV_Range", "( 10 ~ 100 % )")}});
    // Series 33 and 331 share the second-IGV layout.
    r.append({"KJ 7", KJ && serials({33, 331}), kjIgv2Layout()});
    // Series 331 takes the condenser and COP captions from the KJ4 and KJ5 carriers.
    r.append({"KJ 8",
              KJ && serials({331}),
              {captionOf("lbl_Condensercapacity", "lbl_KJ4"), captionOf("lbl_COP", "lbl_KJ5")}});
    // Fixed Tops for the variable-speed KJ speed and IGV rows, placed after the earlier moves of
    // the same components.
    r.append({"KJ 9",
              KJM,
              {top({"EditRPM", "UpDownRPM"}, 227), top({"EditRPM2", "UpDownRPM2"}, 195), top({"lbl_Rotation"}, 220),
               top({"lblRpm_Range"}, 240), hide({"lbl_IGV2"}), show({"lblIGV_Range"}), top({"lblIGV_Range"}, 207),
               top({"lbl_IGV1"}, 188), show({"lbl_Subcoolerload", "Edit_13", "lbl_satECOTemp", "Edit_14"})}});
    // The volumetric row takes the isentropic row's Top and the oil-cooler-in row's Left, which
    // places it in another column.
    r.append(
        {"KJ 10",
         KJ,
         {itemIndex("ComboKJ_option", 0), hide({"lbl_COP", "lbl_Capa_1"}), show({"lbl_max_vi", "Edit_27", "lbl_COP2"}),
          hide({"Label3", "lbl_DT"}), show({"EditUsefulSH2", "lbl_Temp_5"}), topOf(VolumetricRow, IsentropicRow),
          leftOf(VolumetricRow, OilCoolerInRow)}});
    // Only on the first show of a form instance (the Vi caption is hidden by
    // this step, so a second show does not move the rows again).
    const Condition firstKjShow = KJ && shown(QStringLiteral("lbl_Vi"));
    // The column-2 rules are listed before column 1, whose rule hides lbl_Vi, the component
    // firstKjShow tests. Each row is moved onto the next row's Top before that next row is moved,
    // so the rows move up one slot each.
    r.append({"KJ 11: column 2",
              firstKjShow && KJ3,
              {topOf(OilCoolerInRow, OilCoolerCapacityRow), topOf(OilCoolerCapacityRow, OilCoolerOutRow),
               topOf(OilCoolerOutRow, OilVolumeFlowRow), topOf(OilVolumeFlowRow, EcoPressureRow),
               topOf(EcoPressureRow, SatEcoRow), topOf(SatEcoRow, SubcoolerLoadRow)}});
    // Groups 34 and 35 move only the three oil rows, because "KJ 9" shows their subcooler and ECO
    // rows in place.
    r.append({"KJ 11: column 2 of groups 34, 35",
              firstKjShow && KJM,
              {topOf(OilCoolerInRow, OilCoolerCapacityRow), topOf(OilCoolerCapacityRow, OilCoolerOutRow),
               topOf(OilCoolerOutRow, OilVolumeFlowRow)}});
    // The speed-row positions are saved before anything else in this rule. lbl_Vi is then hidden,
    // which marks the form as already rearranged.
    r.append(
        {"KJ 11: column 1",
         firstKjShow,
         {call([](TfrmPerformance& f) { f.saveSpeedRowPositions(); }), hide({"lbl_Vi"}), topOf(MaxViRow, EvaporatorRow),
          topOf(EvaporatorRow, CondenserRow), topOf(CondenserRow, PowerRow), topOf(PowerRow, CurrentRow),
          topOf(CurrentRow, CopRow), topOf(CopRow, MassFlowLPRow), topOf(MassFlowLPRow, MassFlowHPRow),
          topOf(MassFlowHPRow, Vi), topOf(PressureRatioRow, CoolingCapacityRow)}});
    // Edit_7 and lbl_Capa_6 belong to both the additional-power and oil-cooler-in rows, so hiding
    // them hides the entry of both.
    r.append({"KJ 12", KJ, {hide({"Edit_7", "lbl_Capa_6"}), disable({"bnViSelection"})}});
    r.append({"KJ 12: groups 34, 35", KJM, {hide(ChamberFlow + MotorFlow)}});
    // The list keeps the order in which the rules were appended.
    return r;
}

// Activation repeats parts of the show layout for groups 0, 1, 9 and 15, and adds the refrigerant
// choice before the layout steps.
QList<Rule> buildFormActivateRules()
{
    const Condition g0 = types({0, 1, 9, 15});
    QList<Rule> r;

    // ---- Groups 0, 1, 9, 15 ----
    r.append({"0: refrigerant", g0 && serials({4, 6, 91, 92, 93, 94, 96, 97}), {itemIndex("ComboRefrigerant", 2)}});
    r.append({"0: refrigerant of 5, 7", g0 && serials({5, 7}), {itemIndex("ComboRefrigerant", 1)}});
    r.append({"0: refrigerant change", g0, {call([](TfrmPerformance& f) { f.ComboRefrigerantChange(&f); })}});
    // Repeats show rules "a" and "b" for these groups without the economiser and
    // heat-pump-specific lines.
    r.append({"0: as a", g0, {hide(Speed), editable({"EditRPM"}), show(PartLoad)}});
    r.append({"0: as b", g0,
              QList<Action>{show({"chkIsEconomiser"}), hide({"chkIsHeatPump"}), show(CoolingMethod),
                            items("ComboEcoKind", EcoKindCarriersFixed)}});
    r.append({"0: as b, three kinds",
              g0 && !serials({2}),
              {addItems("ComboEcoKind", {"lbl_ComboEcoKind2", "lbl_ComboEcoKind3"})}});
    r.append({"0: as b, rows", g0, designResultRows() + QList<Action>{width({"lblRpm_Unit"}, 50)}});
    r.append({"0: kind", g0, {itemIndex("ComboEcoKind", 1)}});
    // A shorter refrigerant list than show rule "d": 106 to 109 are handled by the 93 to 97 rule
    // below.
    r.append(
        {"0: kind by refrigerant", g0 && refNos({"99", "145", "146", "100", "186"}), {itemIndex("ComboEcoKind", 2)}});
    r += series93to97Speed(g0, false);
    r.append({"0: 93 to 97", g0 && serialRange(93, 97),
              QList<Action>{hide(PartLoad), show({"chkIsEconomiser"}), hide({"chkIsHeatPump"}), show(CoolingMethod)} +
                  inverterCaptions(false)});
    // Series 93 to 97 with refrigerants 106 to 109 select refrigerant index 2. This is the only
    // refrigerant setting in these groups that depends on the refrigerant number.
    r.append({"0: 93 to 97 refrigerant",
              g0 && serialRange(93, 97) && refNos({"106", "107", "108", "109"}),
              {itemIndex("ComboRefrigerant", 2)}});
    r.append({"0: 93 to 97 rows", g0 && serialRange(93, 97), designResultRows()});
    r.append({"0: 96, 97 caption", g0 && serials({96, 97}), {captionOf("lbl_Rotation", "lbl_Frequency2")}});
    // Series 2, 14 and 15 keep the cooling method at index 0 and selectable.
    r.append({"0: 2, 14, 15",
              g0 && serials({2, 14, 15}),
              {upDownIncrement("UpDownPartLoad", 25), itemIndex("ComboEcoKind", 0), enable({"ComboEcoKind"})}});
    // Series 8 and 9 lock the cooling method at index 2.
    r.append({"0: 8, 9",
              g0 && serials({8, 9}),
              {upDownIncrement("UpDownPartLoad", 25), itemIndex("ComboEcoKind", 2), disable({"ComboEcoKind"})}});
    r.append({"0: 16", g0 && serials({16}), {hide({"chkIsEconomiser"}), disable({"chkIsEconomiser"})}});
    r.append(
        {"0: 96, 97 economiser", g0 && serials({96, 97}), {show({"chkIsEconomiser"}), enable({"chkIsEconomiser"})}});
    // Group 15 fills the application combo with two carrier captions and selects the first.
    r.append({"0: 15", types({15}),
              ydLayout() + QList<Action>{items("ComboApplication", {"lbl_Comboapple1", "lbl_Comboapple2"}),
                                         itemIndex("ComboApplication", 0)}});

    // ---- Group 2: as shown, only the chamber-capacity row moves ----
    r.append({"2",
              types({2}),
              {show({"lbl_Rotation"}), call([](TfrmPerformance& f) {
                   // Same design-geometry mid-point as in the show rule: Tops 100 and 120 give
                   // 110.
                   const int mid = static_cast<int>(
                       Round((f.designGeometry("lbl_Rotation").top() + f.designGeometry("lblRpm_Range").top()) / 2.0));
                   if (QWidget* w = f.component("lbl_Rotation"))
                       w->move(w->x(), mid);
               }),
               hide({"lblRpm_Range"}), show({"EditRPM"}), readOnly({"EditRPM"}), hide({"UpDownRPM"}),
               show({"lblRpm_Unit"}), call([](TfrmPerformance& f) {
                   // The unit again goes 5 pixels right of the edit's right edge.
                   QWidget* e = f.component("EditRPM");
                   if (QWidget* u = f.component("lblRpm_Unit"); e && u)
                       u->move(e->x() + e->width() + 5, u->y());
               }),
               show(PartLoad), show({"chkIsEconomiser"}), hide({"chkIsHeatPump"}), show(CoolingMethod),
               items("ComboEcoKind", {"lbl_ComboEcoKind4", "lbl_ComboEcoKind3"}), itemIndex("ComboEcoKind", 1)}});
    r.append({"2: series 22", serials({22}), {show({"lbl_Powerinput_JZII"})}});
    r.append(
        {"2: rows",
         types({2}),
         {show(Vi), hide(MotorFlow + MotorCapacity), show(ChamberFlow + Discharge + ChamberCapacity + AdditionalPower),
          width({"lblRpm_Unit"}, 50), placeOf(ChamberCapacity, MotorFlow)}});

    // ---- KJ family ----
    r.append({"KJ", KJ,
              QList<Action>{items("ComboKJ_option", {"lbl_KJ_option1", "lbl_KJ_option2", "lbl_KJ_option3",
                                                     "lbl_KJ_option4", "lbl_KJ_option5"}),
                            itemIndex("ComboKJ_option", 0), width({"Edit_10"}, 137)} +
                  kjSpeedRow()});
    // Group 34 runs the speed from 30 to 50 Hz and starts at the upper limit, 50.
    r.append({"KJ: group 34",
              types({34}),
              {upDownMin("UpDownRPM", 30), upDownMax("UpDownRPM", 50), text("EditRPM", "50"),
               upDownMin("UpDownRPM2", 10), caption("lblRpm_Range", "( 30 ~ 50 Hz )")}});
    // The variable-speed KJ groups show the economiser-mode combo at index 0. The second
    // economiser entry reads "Auto", and the second speed entry starts at 100.
    r.append({"KJ: groups 34, 35",
              KJM,
              {text("EditRPM2", "100"), show({"EditSuctionSH2_KJM", "ComboEcoMode", "lbl_Temp_11"}),
               itemIndex("ComboEcoMode", 0), text("EditSuctionSH2_KJM", "Auto"),
               captionOf("lbl_Rotation", "lbl_Frequency")}});
    // The inverter note of the variable-speed series explains the "(*)" of
    // its power input and current captions.
    r.append({"KJ: group 34 note", types({34}), {show({"lbl_AVI_note", "lbl_Powerinput_AV", "lbl_Current_AV"})}});
    // Same captions as show rule "KJ 2".
    r.append({"KJ: groups 3, 33", KJ3, {caption("lblRpm_Range", "10~100 %"), captionOf("lbl_Rotation", "lbl_KJ1")}});
    // Unlike show rule "KJ 7", only series 33 gets the second-IGV layout here.
    r.append({"KJ: series 33", KJ && serials({33}), kjIgv2Layout()});
    // The economiser is forced on for the whole KJ family, then both checks are hidden.
    r.append({"KJ: economiser", KJ, {check("chkIsEconomiser", true), hide({"chkIsEconomiser", "chkIsHeatPump"})}});
    // The liquid caption carrier differs from the show table's lbl_Liquidtemp2.
    r.append({"KJ: liquid caption", KJ3, {captionOf("lbl_Liquidtemp", "lbl_KJ3")}});
    // The same two row moves as in kjRowsOfStep5, without the shows and hides.
    r.append({"KJ: rows", KJ, {placeOf(MotorCapacity, ChamberFlow), placeOf(DT, AdditionalPower)}});
    r.append({"KJ: heat pump",
              KJ && serials({331}),
              {captionOf("lbl_Condensercapacity", "lbl_KJ4"), captionOf("lbl_COP", "lbl_KJ5")}});
    // Every KJ series but 331 has its heat-pump check cleared.
    r.append({"KJ: no heat pump", KJ && !serials({331}), {check("chkIsHeatPump", false)}});
    // Fixed-speed KJ groups copy the speed entry into the second entry.
    r.append({"KJ: second entry", KJ3, {call(copySpeedToSecondEntry)}});
    // Panel1 is set to height 333 at Top 264, and the shared Edit_7/lbl_Capa_6 pair is hidden at
    // Top 500.
    r.append({"KJ: panel",
              KJ,
              {height({"Panel1"}, 333), top({"Panel1"}, 264), hide({"Edit_7", "lbl_Capa_6"}),
               top({"Edit_7", "lbl_Capa_6"}, 500), disable({"bnViSelection"})}});
    r.append({"KJ: groups 34, 35 rows", KJM, {hide(MotorCapacity + MotorFlow)}});
    r.append({"KJ: groups 3, 33 caption", KJ3, {captionOf("lbl_Usefulsuperheat2", "lbl_Usefulsuperheat2_option")}});
    // Group 35 selects refrigerant index 1 and then runs the change handler with the combo itself
    // as sender.
    r.append({"KJ: group 35 refrigerant", types({35}), {itemIndex("ComboRefrigerant", 1), call([](TfrmPerformance& f) {
                                                            f.ComboRefrigerantChange(f.component("ComboRefrigerant"));
                                                        })}});

    // ---- Groups 4 and 5 ----
    r.append({"4, 5", types({4, 5}),
              frequencyStyle(QStringLiteral("lbl_Frequency")) +
                  QList<Action>{caption("lblRpm_Unit", "Hz"), hide(PartLoad), hide({"chkIsHeatPump"}),
                                show(CoolingMethod), items("ComboEcoKind", {"lbl_ComboEcoKind1", "lbl_ComboEcoKind2"}),
                                itemIndex("ComboEcoKind", 1)} +
                  inverterCaptions(true) + designResultRows() + QList<Action>{width({"lblRpm_Unit"}, 50)}});
    // Groups 4 and 5 with refrigerants 106 to 109 select refrigerant index 2, as in the fixed
    // groups' 93 to 97 rule.
    r.append({"4, 5: refrigerant",
              types({4, 5}) && refNos({"106", "107", "108", "109"}),
              {itemIndex("ComboRefrigerant", 2)}});
    // Runs the power-supply change handler with no sender for groups 4 and 5.
    r.append({"4, 5: supply", types({4, 5}), {call([](TfrmPerformance& f) { f.ComboPowerChange(nullptr); })}});

    // ---- Group 8 ----
    r.append(
        {"8",
         types({8}),
         {hide(Speed), hide(PartLoad), show({"chkIsEconomiser"}), hide({"chkIsHeatPump"}), show(CoolingMethod),
          items("ComboEcoKind", {"lbl_ComboEcoKind4", "lbl_ComboEcoKind3"}), itemIndex("ComboEcoKind", 1), show(Vi),
          hide(MotorFlow + MotorCapacity), show(ChamberFlow + Discharge + ChamberCapacity + AdditionalPower),
          width({"lblRpm_Unit"}, 50), placeOf(DT, MotorCapacity)}});

    // ---- Groups 10, 12 ----
    r.append({"10, 12",
              types({10, 12}),
              {captionOf("lbl_Rotation", "lbl_Frequency"), disable({"bnViSelection", "chkIsEconomiser"})}});

    // ---- Groups 13, 14 ----
    r.append({"13, 14",
              types({13, 14}),
              {items("ComboEcoKind", {"lbl_ComboEcoKind1", "lbl_ComboEcoKind2", "lbl_ComboEcoKind3"}),
               itemIndex("ComboEcoKind", 1)}});
    // Returned in append order.
    return r;
}

}  // namespace

const QList<Rule>& formShowLayoutRules()
{
    // A function-local static: it is built on the first call, initialised once even with
    // concurrent callers, and the returned reference stays valid until program exit.
    static const QList<Rule> rules = buildFormShowRules();
    return rules;
}

const QList<Rule>& formActivateLayoutRules()
{
    // Built once on first call, like the show table.
    static const QList<Rule> rules = buildFormActivateRules();
    return rules;
}

}  // namespace perflayout
