#pragma once
// What the rating form does before "Calculate", played on the recording fake
// over an open data module: the series chosen on the main window, one of its
// refrigerants, its first model and that model's first supply, with the
// entries the form shows for them. The fake's refrigerant and model handlers
// do what the form's do for the engine: locate the rows, open the property
// tables, load the model's constants into the rating state.
#include "engine/base/appstate.h"
#include "engine/base/numbers.h"
#include "engine/base/ratingstate.h"
#include "engine/data/datamodule.h"
#include "engine/properties/refprops.h"
#include "fixtures/demodir.h"
#include "fixtures/fakeratingform.h"
#include "fixtures/reset_engine.h"
#include "fixtures/testenv.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QTemporaryDir>
#include <array>

#include <QString>

#include <cmath>
#include <ostream>

// Readable QString values in test failures.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace calctest {

// Refrigerant change: the row of the form's refrigerant, its property
// tables and constants.
inline void refrigerantChange(FakeRatingForm& form)
{
    TDMAllData& dm = DMAllData();
    dm.tbRef_Kind.Locate("Ref_Kind", form.ComboRefrigerant);
    PropertyResults& props = propertyResults();
    if (const int n = SelectRefTableNo(form.ComboRefrigerant))
        props.RefTableNo = n;
    OpenPropertyTables(props.RefTableNo);
    RatingState& s = ratingState();
    s.RefK_Value = dm.tbRef_Kind.FieldByName("K_Value").AsFloat();
    s.CurRefNo = dm.tbRef_Kind.FieldByName("Ref_No").AsString();
}

// The maximum allowed pressure ratio the envelope judgement of groups 34
// and 35 works out from the model's coefficients, the load (EditRPM2) and
// the speed (EditRPM).
inline double kjMaxPressureRatio(const FakeRatingForm& form, int group)
{
    const auto& c = ratingState().PF_X;
    double f = StrToFloatDef(form.EditRPM, 0);
    if (group == 34 && ratingState().SupplyHz == 60)
        f /= 1.2;
    const double x = StrToFloatDef(form.EditRPM2, 0) / 10;
    const double y = group == 34 ? f / 10 : f / 100;
    const QString name = form.ComboCompType;
    if (name.startsWith("KJM-050") || name.startsWith("KJM-070") || name.startsWith("KJM-140"))
        return (c[0] + c[1] * x + c[2] * x * x + c[3] * x * x * x + c[4] * y + c[5] * y * y) /
               (1 + c[6] * x + c[7] * x * x + c[8] * x * x * x + c[9] * y);
    if (name.startsWith("KJM-051"))
        return (c[0] + c[1] * x + c[2] * x * x + c[3] * y + c[4] * y * y + c[5] * y * y * y) /
               (1 + c[6] * x + c[7] * x * x + c[8] * y);
    return c[0] + c[1] / x + c[2] * y + c[3] / (x * x) + c[4] * y * y + c[5] * y / x + c[6] / (x * x * x) +
           c[7] * y * y * y + c[8] * y * y / x + c[9] * y / (x * x);
}

// The rating form's motor-current test against the KJ_motor table: true
// when the current reaches the model's maximum continuous current (no row:
// true).
inline bool kjCheckMotorByTable(int modelNo, int hz, int volt, double current)
{
    TQuery& q = DMAllData().Query1;
    q.Open("select Current1 from KJ_motor where ModelNo=? and Hz=? and Volt=?", {modelNo, hz, volt});
    return current >= q.Fields(0).AsFloat();
}

// Model change: the row of the form's model and its constants.
inline void modelChange(FakeRatingForm& form)
{
    TDMAllData& dm = DMAllData();
    RatingState& s = ratingState();
    TSafeTable& m = dm.tbModel;
    m.SetFiltered(false);
    m.Locate(QStringLiteral("ModelName"), form.ComboCompType);
    // (Names written as literals: the tables find those again at once, as
    // the form's own do. This runs on every rating.)
    auto orDefault = [&](const QString& field, double fallback) {
        const TField f = m.FieldByName(field);
        return f.IsNull() ? fallback : f.AsFloat();
    };
    s.CurModelNoInt = m.FieldByName(QStringLiteral("ModelNo")).AsInteger();
    s.ModelV_Ratio = orDefault(QStringLiteral("V_Ratio"), 1.2);
    s.ModelM_Ratio = orDefault(QStringLiteral("M_Ratio"), 1.2);
    s.RefRatingSH = dm.tbRef_Kind.FieldByName(QStringLiteral("SH")).AsFloat();
    s.RefRatingSC = dm.tbRef_Kind.FieldByName(QStringLiteral("SC")).AsFloat();
    s.Part_Q_RATIO = m.FieldByName(QStringLiteral("Part_Q_RATIO")).AsFloat();
    s.Part_P_RATIO = m.FieldByName(QStringLiteral("Part_P_RATIO")).AsFloat();
    static const std::array<QString, 10> pfx = {
        QStringLiteral("PF_X0"), QStringLiteral("PF_X1"), QStringLiteral("PF_X2"), QStringLiteral("PF_X3"),
        QStringLiteral("PF_X4"), QStringLiteral("PF_X5"), QStringLiteral("PF_X6"), QStringLiteral("PF_X7"),
        QStringLiteral("PF_X8"), QStringLiteral("PF_X9")};
    for (size_t i = 0; i < pfx.size(); ++i)
        s.PF_X[i] = m.FieldByName(pfx[i]).AsFloat();
    s.PF_m = m.FieldByName(QStringLiteral("PF_m")).AsFloat();
    s.PF_s = orDefault(QStringLiteral("PF_s"), 1.0);
    s.RpmLimitLo = m.FieldByName(QStringLiteral("RPM_Limit_Lo")).AsInteger();
    s.RpmLimitHi = m.FieldByName(QStringLiteral("RPM_Limit_Hi")).AsInteger();
    const int partMin =
        m.FieldByName(form.chkIsEconomiser ? QStringLiteral("Part_Limit_Eco") : QStringLiteral("Part_Limit"))
            .AsInteger();
    form.UpDownPartLoadMinValue = partMin;
    s.PartLoadPosition = partMin / 100.0;
    s.CurRefNo = dm.tbRef_Kind.FieldByName(QStringLiteral("Ref_No")).AsString();
    const int group = appState().Serial_Type;
    if (group == 34 || group == 35)
        s.MaxPressureRatio = kjMaxPressureRatio(form, group);
}

// Supply text of a power row as the form lists it.
inline QString supplyText(int serialNo, int group, const QString& volt, const QString& hz)
{
    const bool voltOnly =
        group == 35 || (serialNo >= 93 && serialNo <= 97) || (serialNo >= 105 && serialNo <= 107) || serialNo == 122;
    return voltOnly ? volt + "V" : volt + "V-3-" + hz + "Hz";
}

// Refrigerant of the demonstration series rated by default: the third for
// series 4, 91 and 92, the second for group 35, else the first.
inline int defaultRefrigerantIndex(int serialNo)
{
    if (serialNo == 4 || serialNo == 91 || serialNo == 92)
        return 2;
    return serialTypeOf(serialNo) == 35 ? 1 : 0;
}

// The limits of the speed entry's up-down control, as the rating form's
// model change and supply choice leave them (the range its label shows):
// the supply's frequency at the top for groups 4 and 5, the supply's band
// for group 34, the guide vanes' openings for groups 3 and 33, else the
// model's speed limits; and the lowest opening of the second entry of
// groups 34 and 35.
inline void setSpeedEntryRange(FakeRatingForm& form, int serialNo, int group, const QString& hz)
{
    const RatingState& s = ratingState();
    form.UpDownRPMMinValue = s.RpmLimitLo;
    if (isFrequencyScrewGroup(group)) {
        form.UpDownRPMMaxValue = StrToIntDef(hz, 50);
    } else if (group == 34) {
        const bool fifty = StrToIntDef(hz, 50) == 50;
        form.UpDownRPMMinValue = fifty ? 30 : 36;
        form.UpDownRPMMaxValue = fifty ? 50 : 60;
        form.UpDownRPM2MinValue = 10;
    } else if (isFixedSpeedKJGroup(group)) {
        form.UpDownRPMMinValue = serialNo == 33 ? 5 : 10;
        form.UpDownRPMMaxValue = s.RpmLimitHi;
    } else if (s.RpmLimitHi > 0) {
        form.UpDownRPMMaxValue = s.RpmLimitHi;
    }
    if (group == 35)
        form.UpDownRPM2MinValue = 20;
}

// Chooses the series, the refrigerant at `refIndex`, the model at
// `modelIndex` (the first by default) and its first supply on the form, with
// the series' default entries (SI). False with `error` when the tables lack
// one of them.
inline bool selectSeries(FakeRatingForm& form, int serialNo, int refIndex, bool economizer, QString* error,
                         int modelIndex = 0)
{
    TDMAllData& dm = DMAllData();
    AppState& app = appState();
    app.SerialNo = serialNo;
    app.Serial_Type = serialTypeOf(serialNo);
    const int group = app.Serial_Type;
    if (!dm.tbSerials.Locate("SerialNo", serialNo)) {
        *error = "no series " + IntToStr(serialNo);
        return false;
    }
    dm.tbRef_Kind.SetFilter("SerialNo = " + IntToStr(serialNo));
    dm.tbRef_Kind.SetFiltered(true);
    dm.tbRef_Kind.First();
    if (dm.tbRef_Kind.MoveBy(refIndex) != refIndex || dm.tbRef_Kind.Eof()) {
        *error = "series " + IntToStr(serialNo) + " has no refrigerant " + IntToStr(refIndex);
        return false;
    }
    form.onComboRefrigerantChange = [&form] { refrigerantChange(form); };
    form.onComboCompTypeChange = [&form] { modelChange(form); };
    form.kjCheckMotor = kjCheckMotorByTable;
    form.ComboRefrigerant = dm.tbRef_Kind.FieldByName("Ref_Kind").AsString();
    form.ComboRefrigerantChange();

    dm.tbModel.SetFiltered(false);
    dm.tbModel.First();
    if (dm.tbModel.IsEmpty() || dm.tbModel.MoveBy(modelIndex) != modelIndex || dm.tbModel.Eof()) {
        *error =
            "no model " + IntToStr(modelIndex) + " of " + form.ComboRefrigerant + " in series " + IntToStr(serialNo);
        return false;
    }
    form.ComboCompType = dm.tbModel.FieldByName("ModelName").AsString();
    form.chkIsEconomiser = economizer;
    form.ComboCompTypeChange();
    dm.tbHz_Volt.First();
    if (dm.tbHz_Volt.IsEmpty()) {
        *error = "model " + form.ComboCompType + " has no supply";
        return false;
    }
    const QString volt = dm.tbHz_Volt.FieldByName("Volt").AsString();
    const QString hz = dm.tbHz_Volt.FieldByName("Hz").AsString();
    form.ComboPower = supplyText(serialNo, group, volt, hz);

    // Entries.
    RatingState& s = ratingState();
    form.EditTE = dm.tbSerials.FieldByName("TE").AsString();
    form.EditTC = dm.tbSerials.FieldByName("TC").AsString();
    form.EditDischTemp = "80";
    form.EditPartLoad = "100";
    if (isKJGroup(group)) {
        form.EditLiquidTemp = form.EditUsefulSH2;
        form.EditSuctionSH = FloatToStr(app.ST_Superheat_Suction);
        form.EditUsefulSH = FloatToStr(app.ST_Superheat_Useful);
    } else {
        form.EditLiquidTemp = dm.tbRef_Kind.FieldByName("SC").AsString();
        form.EditSuctionSH = dm.tbRef_Kind.FieldByName("SH").AsString();
        form.EditUsefulSH = form.EditSuctionSH;
    }
    // Speed entry: the supply frequency for groups 4 and 5, the guide-vane
    // openings of the KJ family, the nominal speed otherwise.
    setSpeedEntryRange(form, serialNo, group, hz);
    if (isFrequencyScrewGroup(group)) {
        form.EditRPM = hz;
    } else if (isFixedSpeedKJGroup(group)) {
        form.EditRPM = "100";
        form.EditRPM2 = "100";
    } else if (group == 34) {
        form.EditRPM = hz;
        form.EditRPM2 = "100";
    } else if (group == 35) {
        // The nominal 200 Hz of these drives, within the model's limits.
        const bool nominal = s.RpmLimitLo <= 200 && 200 <= s.RpmLimitHi;
        form.EditRPM = IntToStr(nominal ? 200 : (s.RpmLimitLo + s.RpmLimitHi) / 2);
        form.EditRPM2 = "100";
    } else if (s.RpmLimitHi > 0) {
        form.EditRPM = IntToStr(s.RpmLimitHi);
    }
    // The variable-speed screw series of groups 10 and 12 run at 50 Hz.
    if ((serialNo >= 105 && serialNo <= 107) || serialNo == 122)
        form.EditRPM = "50";
    form.lbl_Cal_Operate = {"", "With economizer", "Without economizer", "KJ", "KJ subcooler"};
    return true;
}

// A test suite on the shipped demonstration program directory: each test
// program makes its own copy of the directory the setup test built, and each
// test opens the data module on it with fresh program state.
class DemoDirectoryTest : public ::testing::Test {
protected:
    static QString builderPath() { return progdirBuilderPath(); }
    static void SetUpTestSuite()
    {
        dir_ = new QTemporaryDir;
        built_ = dir_->isValid() && makeDemoProgramDir(dir_->path(), &error_);
    }
    static void TearDownTestSuite()
    {
        resetDMAllData();
        delete dir_;
        dir_ = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(built_) << qPrintable(error_);
        resetEngineState();
        appState().AppDir = dir_->path() + QLatin1Char('/');
        QString error;
        ASSERT_TRUE(DMAllData().DMAllDataCreate(nullptr, &error)) << error.toStdString();
    }

    inline static QTemporaryDir* dir_ = nullptr;
    inline static bool built_ = false;
    inline static QString error_;
};

}  // namespace calctest
