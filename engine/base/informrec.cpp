#include "engine/base/informrec.h"

#include <cmath>
#include <cstring>
#include <limits>

TInformRec defaultInformRec()
{
    TInformRec r;
    std::memset(&r, 0, sizeof r);
    const InformWorking d;  // the working variables start at the defaults
#define X(type, name, def) r.name = d.name;
    INFORM_WORKING_FIELDS(X)
#undef X
    return r;
}

void InformWorking::loadFrom(const TInformRec& rec)
{
#define X(type, name, def) name = static_cast<type>(rec.name);
    INFORM_WORKING_FIELDS(X)
#undef X
}

namespace {

constexpr double kHuge = 1.0e6;

// Field, lowest and highest accepted value. Temperatures in deg C,
// temperature differences in K, factors, fractions and percentages as the
// field's table describes them; polynomial coefficients only need to be of
// a sane size. Switches hold 0 or 1.
#define INFORM_FIELD_RANGES(X) \
    X(MessageLangID, 0, 65535) \
    X(UnitSystem, 0, 1) \
    X(P_Const, -100, 100) \
    X(Oil_Heat, 0, 100) \
    X(Oil_Ratio, 0, 100) \
    X(Oil_Const, 0, 1000) \
    X(UseStdPF, 0, 1) \
    X(StdPF, 0, 100) \
    X(ECO_SH, 0, 200) \
    X(Stage_1, 0, 100) \
    X(Stage_2, 0, 100) \
    X(Inj_Stage_2, 0, 100) \
    X(Vi_Power, 0, 100) \
    X(SuperComp, 0, 100) \
    X(LessComp, 0, 100) \
    X(AddIn_Power, 0, 100) \
    X(PartLoad_Capa_Percent_A, -kHuge, kHuge) \
    X(PartLoad_Capa_Percent_B, -kHuge, kHuge) \
    X(PartLoad_Capa_Percent_C, -kHuge, kHuge) \
    X(PartLoad_Power_Percent_A, -kHuge, kHuge) \
    X(PartLoad_Power_Percent_B, -kHuge, kHuge) \
    X(PartLoad_Power_Percent_C, -kHuge, kHuge) \
    X(PartLoad_Power_Comp_A, -kHuge, kHuge) \
    X(PartLoad_Power_Comp_Limit, 0, 1000) \
    X(PartLoad_Motor_Effect_A, -kHuge, kHuge) \
    X(PartLoad_Motor_Effect_B, -kHuge, kHuge) \
    X(PartLoad_Motor_Effect_C, -kHuge, kHuge) \
    X(SH_Hi, 0, 200) \
    X(Hz60Const, 0, 100) \
    X(ViShow, 0, 1) \
    X(ViModifyShow, 0, 1) \
    X(PmCorr, 0, 1) \
    X(PartLoad_PF_A, -kHuge, kHuge) \
    X(PartLoad_PF_B, -kHuge, kHuge) \
    X(PartLoad_PF_C, -kHuge, kHuge) \
    X(HeatLoss_TempStart, -100, 300) \
    X(HeatLoss_TempEnd, -100, 300) \
    X(HeatLoss_PercentStart, 0, 1000) \
    X(HeatLoss_PercentEnd, 0, 1000) \
    X(EffShow, 0, 1) \
    X(VD5V_Type, 1, 3) \
    X(ST_SST, -100, 300) \
    X(ST_SCT, -100, 300) \
    X(ST_Superheat_Suction, 0, 200) \
    X(ST_Superheat_Useful, 0, 200) \
    X(ST_OilVolumeFlow, 0, 10000) \
    X(ST_OilCoolerOut, -100, 300) \
    X(ST_OilCoolerCapacity, 0, 100) \
    X(ST_LItoMotorCapacity, 0, 100) \
    X(ST_PDrop_Igv0, 0, 1000) \
    X(ST_PDrop_Igv10, 0, 1000) \
    X(CT_SubCooling, 0, 200) \
    X(P_Const_JZ, -100, 100) \
    X(P_Const_MW, -100, 100) \
    X(P_Const_KJ, -100, 100) \
    X(P_Const_WQ, -100, 100) \
    X(P_Const_WY, -100, 100) \
    X(P_Const_VD5V, -100, 100) \
    X(P_Const_ZF, -100, 100) \
    X(ECO_SC, 0, 200) \
    X(ECO_Isentropic_Factor, 0, 100) \
    X(ECO_Load_Sucool, 0, 200) \
    X(FullRangeTableOption, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()) \
    X(ECO_SH_GQ, 0, 200)

bool inRange(double v, double low, double high)
{
    return std::isfinite(v) && v >= low && v <= high;
}

}  // namespace

QStringList repairInformRec(TInformRec& rec)
{
    const TInformRec def = defaultInformRec();
    QStringList reset;
#define X(name, low, high)                                                     \
    if (!inRange(static_cast<double>(rec.name), double(low), double(high))) { \
        rec.name = def.name;                                                   \
        reset << QStringLiteral(#name);                                        \
    }
    INFORM_FIELD_RANGES(X)
#undef X
    return reset;
}

bool informFieldRange(const QString& name, double* low, double* high)
{
#define X(field, lo, hi)                      \
    if (name == QLatin1String(#field)) {      \
        *low = double(lo);                    \
        *high = double(hi);                   \
        return true;                          \
    }
    INFORM_FIELD_RANGES(X)
#undef X
    return false;
}

bool informValueAccepted(const QString& name, double value, double* low, double* high)
{
    return !informFieldRange(name, low, high) || inRange(value, *low, *high);
}
