#pragma once
// The settings record kept alone in the file "Inform": 488 bytes,
// little-endian, natural alignment. Padding is spelled out as data so that
// whatever an older file holds there is written back unchanged.
#include <QStringList>

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct TInformRec {
    int32_t MessageLangID;
    int32_t UnitSystem;
    double P_Const;
    double Oil_Heat;
    double Oil_Ratio;
    double Oil_Const;
    uint8_t UseStdPF;
    uint8_t Pad41[7];
    double StdPF;
    double ECO_SH;
    double Stage_1;
    double Stage_2;
    double Inj_Stage_2;
    double Vi_Power;
    double SuperComp;
    double LessComp;
    double AddIn_Power;
    double PartLoad_Capa_Percent_A;
    double PartLoad_Capa_Percent_B;
    double PartLoad_Capa_Percent_C;
    double PartLoad_Power_Percent_A;
    double PartLoad_Power_Percent_B;
    double PartLoad_Power_Percent_C;
    double PartLoad_Power_Comp_A;
    double PartLoad_Power_Comp_Limit;
    double PartLoad_Motor_Effect_A;
    double PartLoad_Motor_Effect_B;
    double PartLoad_Motor_Effect_C;
    double SH_Hi;
    double Hz60Const;
    int32_t ViShow;
    int32_t ViModifyShow;
    int32_t PmCorr;
    uint8_t Pad236[4];
    double PartLoad_PF_A;
    double PartLoad_PF_B;
    double PartLoad_PF_C;
    double HeatLoss_TempStart;
    double HeatLoss_TempEnd;
    double HeatLoss_PercentStart;
    double HeatLoss_PercentEnd;
    int32_t EffShow;
    int32_t VD5V_Type;
    double ST_SST;
    double ST_SCT;
    double ST_Superheat_Suction;
    double ST_Superheat_Useful;
    double ST_OilVolumeFlow;
    double ST_OilCoolerOut;
    double ST_OilCoolerCapacity;
    double ST_LItoMotorCapacity;
    double ST_PDrop_Igv0;
    double ST_PDrop_Igv10;
    double CT_SubCooling;
    double P_Const_JZ;
    double P_Const_MW;
    double P_Const_KJ;
    double P_Const_WQ;
    double P_Const_WY;
    double P_Const_VD5V;
    double P_Const_ZF;
    double ECO_SC;
    double ECO_Isentropic_Factor;
    double ECO_Load_Sucool;
    int32_t FullRangeTableOption;
    uint8_t Pad476[4];
    double ECO_SH_GQ;
};
#pragma pack(pop)

static_assert(sizeof(TInformRec) == 488, "the settings record is 488 bytes");
static_assert(offsetof(TInformRec, StdPF) == 48);
static_assert(offsetof(TInformRec, ViShow) == 224);
static_assert(offsetof(TInformRec, PartLoad_PF_A) == 240);
static_assert(offsetof(TInformRec, EffShow) == 296);
static_assert(offsetof(TInformRec, ST_SST) == 304);
static_assert(offsetof(TInformRec, FullRangeTableOption) == 472);
static_assert(offsetof(TInformRec, ECO_SH_GQ) == 480);

// A record holding the defaults of a new settings file (padding zero).
TInformRec defaultInformRec();

// Every field that has a working variable: type, name, default in a new file.
#define INFORM_WORKING_FIELDS(X)                  \
    X(int, MessageLangID, 0)                      \
    X(double, P_Const, 0.1)                       \
    X(double, Oil_Heat, 0.6)                      \
    X(double, Oil_Ratio, 0.9)                     \
    X(double, Oil_Const, 32.4)                    \
    X(bool, UseStdPF, false)                      \
    X(double, StdPF, 0.9)                         \
    X(double, ECO_SH, 10.0)                       \
    X(double, Stage_1, 1.0)                       \
    X(double, Stage_2, 1.0)                       \
    X(double, Inj_Stage_2, 1.0)                   \
    X(double, Vi_Power, 1.0)                      \
    X(double, SuperComp, 1.0)                     \
    X(double, LessComp, 1.0)                      \
    X(double, AddIn_Power, 1.0)                   \
    X(double, PartLoad_Capa_Percent_A, 0.0)       \
    X(double, PartLoad_Capa_Percent_B, 1.0)       \
    X(double, PartLoad_Capa_Percent_C, 0.0)       \
    X(double, PartLoad_Power_Percent_A, 0.0)      \
    X(double, PartLoad_Power_Percent_B, 1.0)      \
    X(double, PartLoad_Power_Percent_C, 0.0)      \
    X(double, PartLoad_Power_Comp_A, 1.0)         \
    X(double, PartLoad_Power_Comp_Limit, 5.0)     \
    X(double, PartLoad_Motor_Effect_A, -0.004167) \
    X(double, PartLoad_Motor_Effect_B, 0.903627)  \
    X(double, PartLoad_Motor_Effect_C, 40.68)     \
    X(double, SH_Hi, 20.0)                        \
    X(double, Hz60Const, 1.203)                   \
    X(int, ViShow, 1)                             \
    X(int, ViModifyShow, 0)                       \
    X(int, PmCorr, 1)                             \
    X(double, PartLoad_PF_A, -0.0006)             \
    X(double, PartLoad_PF_B, 0.4077)              \
    X(double, PartLoad_PF_C, 55.6089)             \
    X(double, HeatLoss_TempStart, 80.0)           \
    X(double, HeatLoss_TempEnd, 100.0)            \
    X(double, HeatLoss_PercentStart, 0.0)         \
    X(double, HeatLoss_PercentEnd, 100.0)         \
    X(int, EffShow, 1)                            \
    X(int, VD5V_Type, 1)                          \
    X(double, ST_SST, 6.0)                        \
    X(double, ST_SCT, 38.0)                       \
    X(double, ST_Superheat_Suction, 0.1)          \
    X(double, ST_Superheat_Useful, 0.1)           \
    X(double, ST_OilVolumeFlow, 1.5)              \
    X(double, ST_OilCoolerOut, 40.0)              \
    X(double, ST_OilCoolerCapacity, 0.05)         \
    X(double, ST_LItoMotorCapacity, 0.08)         \
    X(double, ST_PDrop_Igv0, 1.0)                 \
    X(double, ST_PDrop_Igv10, 0.1)                \
    X(double, CT_SubCooling, 1.0)                 \
    X(double, P_Const_JZ, 0.1)                    \
    X(double, P_Const_MW, 0.1)                    \
    X(double, P_Const_KJ, 0.1)                    \
    X(double, P_Const_WQ, 0.1)                    \
    X(double, P_Const_WY, 0.1)                    \
    X(double, P_Const_VD5V, 0.1)                  \
    X(double, P_Const_ZF, 0.1)                    \
    X(double, ECO_SC, 2.0)                        \
    X(double, ECO_Isentropic_Factor, 1.0)         \
    X(double, ECO_Load_Sucool, 2.0)               \
    X(double, ECO_SH_GQ, 5.0)

// The working variables: every field of the record but UnitSystem and
// FullRangeTableOption, under the same names. The calculations read these,
// never the record.
struct InformWorking {
#define X(type, name, def) type name = def;
    INFORM_WORKING_FIELDS(X)
#undef X

    // Copies every field that has a working variable from the record.
    void loadFrom(const TInformRec& rec);
};

// A record read from a file is untrusted, and an editor may be given any
// number. A setting takes every number a calculation can use: it must be
// finite, a setting that a calculation divides by must not be zero, a
// switch holds 0 or 1 and the envelope set 1, 2 or 3; the start and end of
// the motor heat-loss ramp must differ.
struct InformProblem {
    QString field;   // the field's name
    QString reason;  // why the value cannot be used
};
// Why the field `name` cannot take `value`; empty when it can, and for a
// name that is no field. The rule between two fields is informRecProblems'.
QString informValueProblem(const QString& name, double value);
// Every field of the record whose value cannot be used, in field order
// (both fields of a pair that cannot stand together).
QList<InformProblem> informRecProblems(const TInformRec& rec);
// Why the field `name` of `rec` cannot be used; empty when it can.
QString informFieldProblem(const TInformRec& rec, const QString& name);
// The same from the record's problems found once (informRecProblems).
QString informFieldProblem(const QList<InformProblem>& problems, const QString& name);
// Sets each field that informRecProblems names to its default and returns
// their names (empty when the record is sound). Padding is not looked at.
QStringList repairInformRec(TInformRec& rec);
