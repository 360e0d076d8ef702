/*
 * Sets the defaults of the settings record and checks which of its values the calculations can
 * use. A fresh record is zeroed, then filled from a default InformWorking, and loadFrom copies the
 * record back into the working variables. A single list of rules (field, need, reason) drives
 * three uses: checking one value by name, checking a whole record, and repairing a record. The
 * per-field rules run first, followed by one rule that spans the pair of heat-loss temperatures.
 * Repair resets each reported field to its default and runs the check a second time, because a
 * reset can cause a new pair problem.
 */
#include "engine/base/informrec.h"

#include <cmath>
#include <cstring>

TInformRec defaultInformRec()
{
    TInformRec r;
    // Zeroing the whole record first means every field outside the working list starts at zero,
    // and the record's bytes, padding included, have a fixed value.
    std::memset(&r, 0, sizeof r);
    const InformWorking d;  // the working variables start at the defaults
// Only the working fields take non-zero defaults; each is read from a default-constructed
// InformWorking so the two never disagree.
#define X(type, name, def) r.name = d.name;
    INFORM_WORKING_FIELDS(X)
#undef X
    return r;
}

void InformWorking::loadFrom(const TInformRec& rec)
{
// Each record value is converted to the working variable's own type.
#define X(type, name, def) name = static_cast<type>(rec.name);
    INFORM_WORKING_FIELDS(X)
#undef X
}

namespace {

// What a field needs to be usable. Every Double must be finite; beyond that
// a setting takes any number, except a zero where a calculation divides by
// the setting, and an integer that selects one of a fixed set.
enum class Need { Any, NonZero, Switch, EnvelopeSet };

// One row of the rule table; `why` is used only by NonZero fields and is the text reported when
// such a field is zero.
struct FieldRule {
    const char* name;
    Need need;
    const char* why;  // NonZero: the calculation that divides by the field
};

// The order of this list is the order in which informRecProblems reports problems. A field of the
// record that is missing from this list is never checked or repaired.
#define INFORM_FIELD_RULES(X)                                                                                 \
    X(MessageLangID, Any, nullptr)                                                                            \
    X(UnitSystem, Any, nullptr)                                                                               \
    X(P_Const, Any, nullptr)                                                                                  \
    X(Oil_Heat, NonZero, "the oil-cooler calculation divides by the oil specific heat")                       \
    X(Oil_Ratio, NonZero, "the oil-cooler calculation divides by the oil specific gravity")                   \
    X(Oil_Const, NonZero, "the oil-flow calculation divides by the oil coefficient")                          \
    X(UseStdPF, Switch, nullptr)                                                                              \
    X(StdPF, NonZero, "the motor current is divided by the standard power factor")                            \
    X(ECO_SH, Any, nullptr)                                                                                   \
    X(Stage_1, Any, nullptr)                                                                                  \
    X(Stage_2, NonZero, "the discharge-temperature calculation divides by the stage-2 correction factor")     \
    X(Inj_Stage_2, NonZero,                                                                                   \
      "the discharge-temperature calculation with liquid injection divides by its stage-2 correction factor") \
    X(Vi_Power, Any, nullptr)                                                                                 \
    X(SuperComp, Any, nullptr)                                                                                \
    X(LessComp, Any, nullptr)                                                                                 \
    X(AddIn_Power, Any, nullptr)                                                                              \
    X(PartLoad_Capa_Percent_A, Any, nullptr)                                                                  \
    X(PartLoad_Capa_Percent_B, Any, nullptr)                                                                  \
    X(PartLoad_Capa_Percent_C, Any, nullptr)                                                                  \
    X(PartLoad_Power_Percent_A, Any, nullptr)                                                                 \
    X(PartLoad_Power_Percent_B, Any, nullptr)                                                                 \
    X(PartLoad_Power_Percent_C, Any, nullptr)                                                                 \
    X(PartLoad_Power_Comp_A, Any, nullptr)                                                                    \
    X(PartLoad_Power_Comp_Limit, Any, nullptr)                                                                \
    X(PartLoad_Motor_Effect_A, Any, nullptr)                                                                  \
    X(PartLoad_Motor_Effect_B, Any, nullptr)                                                                  \
    X(PartLoad_Motor_Effect_C, Any, nullptr)                                                                  \
    X(SH_Hi, Any, nullptr)                                                                                    \
    X(Hz60Const, Any, nullptr)                                                                                \
    X(ViShow, Any, nullptr)                                                                                   \
    X(ViModifyShow, Any, nullptr)                                                                             \
    X(PmCorr, Any, nullptr)                                                                                   \
    X(PartLoad_PF_A, Any, nullptr)                                                                            \
    X(PartLoad_PF_B, Any, nullptr)                                                                            \
    X(PartLoad_PF_C, Any, nullptr)                                                                            \
    X(HeatLoss_TempStart, Any, nullptr)                                                                       \
    X(HeatLoss_TempEnd, Any, nullptr)                                                                         \
    X(HeatLoss_PercentStart, Any, nullptr)                                                                    \
    X(HeatLoss_PercentEnd, Any, nullptr)                                                                      \
    X(EffShow, Any, nullptr)                                                                                  \
    X(VD5V_Type, EnvelopeSet, nullptr)                                                                        \
    X(ST_SST, Any, nullptr)                                                                                   \
    X(ST_SCT, Any, nullptr)                                                                                   \
    X(ST_Superheat_Suction, Any, nullptr)                                                                     \
    X(ST_Superheat_Useful, Any, nullptr)                                                                      \
    X(ST_OilVolumeFlow, Any, nullptr)                                                                         \
    X(ST_OilCoolerOut, Any, nullptr)                                                                          \
    X(ST_OilCoolerCapacity, Any, nullptr)                                                                     \
    X(ST_LItoMotorCapacity, Any, nullptr)                                                                     \
    X(ST_PDrop_Igv0, Any, nullptr)                                                                            \
    X(ST_PDrop_Igv10, Any, nullptr)                                                                           \
    X(CT_SubCooling, Any, nullptr)                                                                            \
    X(P_Const_JZ, Any, nullptr)                                                                               \
    X(P_Const_MW, Any, nullptr)                                                                               \
    X(P_Const_KJ, Any, nullptr)                                                                               \
    X(P_Const_WQ, Any, nullptr)                                                                               \
    X(P_Const_WY, Any, nullptr)                                                                               \
    X(P_Const_VD5V, Any, nullptr)                                                                             \
    X(P_Const_ZF, Any, nullptr)                                                                               \
    X(ECO_SC, Any, nullptr)                                                                                   \
    X(ECO_Isentropic_Factor, Any, nullptr)                                                                    \
    X(ECO_Load_Sucool, Any, nullptr)                                                                          \
    X(FullRangeTableOption, Any, nullptr)                                                                     \
    X(ECO_SH_GQ, Any, nullptr)

// Finds the rule for a field by exact, case-sensitive name, or returns nullptr for an unknown
// name.
const FieldRule* ruleOf(const QString& name)
{
    // Built once, on the first call.
    static const FieldRule rules[] = {
#define X(field, need, why) {#field, Need::need, why},
        INFORM_FIELD_RULES(X)
#undef X
    };
    // A linear search over the table; the first row with a matching name wins.
    for (const FieldRule& r : rules)
        if (name == QLatin1String(r.name))
            return &r;
    return nullptr;
}

// Why `value` cannot stand in the field of `rule`; empty when it can.
QString problemOf(const FieldRule& rule, double value)
{
    // Runs before the need is looked at, so NaN or infinity is refused even in an Any field. An
    // integer field converted to double is always finite and so never fails this test.
    if (!std::isfinite(value))
        return QStringLiteral("it is not a finite number");
    switch (rule.need) {
    case Need::Any: break;
    // Only an exact zero is refused; a tiny value such as 1e-300 passes.
    case Need::NonZero:
        if (value == 0.0)
            return QString::fromLatin1(rule.why);
        break;
    // A switch is refused for any value other than 0 or 1; for example, UseStdPF = 2 gets the
    // switch text.
    case Need::Switch:
        if (value != 0.0 && value != 1.0)
            return QStringLiteral("it is a switch of 0 or 1");
        break;
    // Only 1, 2 and 3 are accepted; 0 and 4 are both refused.
    case Need::EnvelopeSet:
        if (value != 1.0 && value != 2.0 && value != 3.0)
            return QStringLiteral("it chooses the envelope set A, B or C (1, 2 or 3) and there is no other");
        break;
    }
    return QString();
}

}  // namespace

// Checks one value for a named field, for example, informValueProblem("StdPF", 0) returns the
// power-factor reason. An unknown name gives an empty string, the same result as an accepted
// value.
QString informValueProblem(const QString& name, double value)
{
    const FieldRule* rule = ruleOf(name);
    return rule ? problemOf(*rule, value) : QString();
}

// Lists every problem in the record, in rule order, as a field name and its reason. The list is
// empty when the record can be used as it is.
QList<InformProblem> informRecProblems(const TInformRec& rec)
{
    QList<InformProblem> problems;
// A temporary rule is built for each field from the list itself, so no search by name is needed,
// and each record value is converted to double before the check.
#define X(field, need, why)                                                                      \
    if (const QString p = problemOf({#field, Need::need, why}, double(rec.field)); !p.isEmpty()) \
        problems.append({QStringLiteral(#field), p});
    INFORM_FIELD_RULES(X)
#undef X
    // The heat-loss share of the motor's loss rises linearly from the start
    // to the end temperature: the two must differ.
    if (std::isfinite(rec.HeatLoss_TempStart) && rec.HeatLoss_TempStart == rec.HeatLoss_TempEnd) {
        const QString why = QStringLiteral(
            "the start and end temperatures of the motor heat loss are equal and its "
            "calculation divides by their difference");
        // Both fields get the same reason so that a lookup on either one finds it. Testing only
        // the start for finiteness is enough, because a finite start that equals the end makes the
        // end finite too. A NaN start is already reported by its own rule and never reaches this
        // branch, so no field is reported twice.
        problems.append({QStringLiteral("HeatLoss_TempStart"), why});
        problems.append({QStringLiteral("HeatLoss_TempEnd"), why});
    }
    return problems;
}

// Returns the reason of the first problem listed for `name`, or an empty string when there is
// none.
QString informFieldProblem(const QList<InformProblem>& problems, const QString& name)
{
    for (const InformProblem& p : problems)
        if (p.field == name)
            return p.reason;
    return QString();
}

// Rebuilds the whole problem list on every call; when several fields are asked about, build the
// list once and use the overload above.
QString informFieldProblem(const TInformRec& rec, const QString& name)
{
    return informFieldProblem(informRecProblems(rec), name);
}

// Puts each field that has a problem back to its default and returns the names of the fields
// reset, each named once in the order they were first found. The list is empty when the record had
// no problem.
QStringList repairInformRec(TInformRec& rec)
{
    // Provides the values the reset fields go back to; fields without a problem keep their values.
    const TInformRec def = defaultInformRec();
    QStringList reset;
    // A field put back to its default may now equal its partner: a second
    // pass resets the pair as well (the defaults are sound).
    for (int pass = 0; pass < 2; ++pass) {
        // For example, with HeatLoss_TempStart NaN and HeatLoss_TempEnd equal to the start's
        // default, pass 1 resets the start, and the two then match. Pass 2 then reports both and
        // resets them to their defaults. The result is {HeatLoss_TempStart, HeatLoss_TempEnd}.
        QStringList names;
        for (const InformProblem& p : informRecProblems(rec))
            names << p.field;
        // A pass that finds nothing ends the repair early; after the second pass the record is not
        // checked again.
        if (names.isEmpty())
            break;
// The whole field is replaced by its default value, not only the part that failed.
#define X(field, need, why)                    \
    if (names.contains(QLatin1String(#field))) \
        rec.field = def.field;
        INFORM_FIELD_RULES(X)
#undef X
        for (const QString& n : names)
            if (!reset.contains(n))
                reset << n;
    }
    // Only names added after a reset reach this list, so it covers both passes.
    return reset;
}
