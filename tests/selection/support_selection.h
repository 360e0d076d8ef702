#pragma once
// Shared support of the selection tests: a fake selection window over plain
// members, a small program directory with a fixed-speed, a variable-frequency
// and a guide-vane series whose rating points follow known polynomials, and
// the demonstration program directory built by the project's builder.
#include "engine/base/appstate.h"
#include "engine/base/messages.h"
#include "engine/base/numbers.h"
#include "engine/base/ratingstate.h"
#include "engine/data/datamodule.h"
#include "engine/fitting/polyfit.h"
#include "engine/point/rangetest.h"
#include "engine/properties/refprops.h"
#include "fixtures/demodir.h"
#include "fixtures/fixturedb.h"
#include "fixtures/refpropfixture.h"
#include "fixtures/reset_selection.h"
#include "fixtures/testenv.h"
#include "selection/modelsearch.h"
#include "selection/selectionport.h"
#include "selection/selectionrange.h"
#include "selection/selectionstate.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <memory>

class FakeSelectionForm : public SelectionFormPort {
public:
    QString refrigerant = QStringLiteral("R134a");
    QString coolCapac = QStringLiteral("100");
    QString power = QStringLiteral("380V-3-50Hz");
    QString te = QStringLiteral("0");
    QString tc = QStringLiteral("40");
    QString liquid = QStringLiteral("5");
    QString suction = QStringLiteral("5");
    QString useful = QStringLiteral("5");
    QString disch = QStringLiteral("80");
    QString rpm = QStringLiteral("50");
    int gasIndex = 0;
    int liquidIndex = 0;
    QList<int> speedWrites;
    int refrigerantChanges = 0;

    QString ComboRefrigerantText() const override { return refrigerant; }
    QString EditCoolCapacText() const override { return coolCapac; }
    QString ComboPowerText() const override { return power; }
    QString EditTEText() const override { return te; }
    QString EditTCText() const override { return tc; }
    QString EditLiquidTempText() const override { return liquid; }
    QString EditSuctionSHText() const override { return suction; }
    QString EditUsefulSHText() const override { return useful; }
    QString EditDischTempText() const override { return disch; }
    QString EditRPMText() const override { return rpm; }
    int ComboTGasItemIndex() const override { return gasIndex; }
    int ComboTLiquidItemIndex() const override { return liquidIndex; }
    void setSpeedEntry(int value) override
    {
        speedWrites.append(value);
        rpm = QString::number(value);
    }
    RunStatus ComboRefrigerantChange() override
    {
        ++refrigerantChanges;
        const RunStatus r = PrepareSelectionRefrigerant(refrigerant, rpm, power);
        if (r) {
            SelClearResultColumn(1);
            SelClearResultColumn(2);
        }
        return r;
    }
};

// Makes a series current as the start menu would: SerialNo, Serial_Type and
// the series row (the refrigerant table follows it as its detail).
inline bool makeSeriesCurrent(int serialNo)
{
    AppState& a = appState();
    a.SerialNo = serialNo;
    a.Serial_Type = serialTypeOf(serialNo);
    return DMAllData().tbSerials.Locate(QStringLiteral("SerialNo"), serialNo);
}

// ---- Known polynomials of the small fixture --------------------------------
// Power (kW) and capacity (kW) of the base model at (TE, TC): cubics with
// the coefficients below (term order of the ten-term polynomial), shaped
// like a screw compressor's (COP about 4 at 0/40 °C, 1.2 at -20/50 °C).
inline const RatingCoeffs kFixturePower{0, 10, 0.05, 0.25, -0.002, 0.003, 0.002, 1e-5, -2e-5, 1e-5, 2e-5};
inline const RatingCoeffs kFixtureCapacity{0, 150, 4, -1.0, 0.04, -0.01, -0.004, 2e-4, -1e-4, 3e-5, -1e-5};
inline double fixturePower(double te, double tc)
{
    return Calc_Result(kFixturePower, te, tc);
}
inline double fixtureCapacity(double te, double tc)
{
    return Calc_Result(kFixtureCapacity, te, tc);
}
// The speed factor of the variable-frequency and guide-vane data: a smooth
// function of the speed (not a polynomial of low degree in it).
inline double fixtureSpeedFactor(double speed)
{
    return 0.2 + 0.8 * std::pow(speed / 100.0, 1.1);
}

// Grid of the fixture's rating points: TE -20..10 step 5, TC 25..50 step 5.
inline QList<QPair<double, double>> fixtureGrid()
{
    QList<QPair<double, double>> g;
    for (int te = -20; te <= 10; te += 5)
        for (int tc = 25; tc <= 50; tc += 5)
            g.append({double(te), double(tc)});
    return g;
}

// The small program directory:
//  series 4 "FS" (group 0, fixed speed), series 41 "VF" (group 4, speeds
//  20..80 Hz), series 31 "IG" (group 3, openings 10..100 %), each with
//  refrigerant R134a and three models of growing size.
inline void addSelectionFixture(FixtureDb& db)
{
    db.add(QStringLiteral("Serial"), {"SerialName", "SerialNo", "MainSerialName", "TE", "TC"},
           {{"FS", 4, "FS", "5", "40"}, {"VF", 41, "VF", "5", "40"}, {"IG", 31, "IG", "6", "38"}});
    db.add(QStringLiteral("Ref_Kind"), {"SerialNo", "Ref_Kind", "Ref_No", "K_Value", "SH", "SC"},
           {{4, "R134a", 401, 1.1, 5, 5}, {41, "R134a", 402, 1.1, 5, 5}, {31, "R134a", 403, 1.1, 0.1, 1}});
    QList<QVariantList> models;
    int modelNo = 5001;
    for (int ref : {401, 402, 403}) {
        const int lo = ref == 402 ? 20 : ref == 403 ? 10 : 2950;
        const int hi = ref == 402 ? 80 : ref == 403 ? 100 : 2950;
        // Inserted out of ModelSerial order: the table's index orders them.
        models.append({ref, "M-300", 3, modelNo++, 2.0, 2.0, lo, hi, 1.2});
        models.append({ref, "M-100", 1, modelNo++, 1.0, 1.0, lo, hi, 1.2});
        models.append({ref, "M-200", 2, modelNo++, 1.5, 1.5, lo, hi, 1.2});
    }
    db.add(QStringLiteral("Model"),
           {"RefNo", "ModelName", "ModelSerial", "ModelNo", "Q_Times", "P_Times", "RPM_Limit_Lo", "RPM_Limit_Hi",
            "V_Ratio"},
           models);
    QList<QVariantList> power;
    for (int m = 5001; m < modelNo; ++m) {
        power.append({m, 50, 380});
        power.append({m, 60, 460});
    }
    db.add(QStringLiteral("Power"), {"ModelNo", "Hz", "Volt"}, power);
    QList<QVariantList> range;
    for (int ref : {401, 402, 403}) {
        int seq = 1;
        for (auto [te, tc] : QList<QPair<double, double>>{{-25, 25}, {-25, 45}, {0, 60}, {15, 60}, {15, 25}})
            range.append({te, tc, seq++, ref});
    }
    db.add(QStringLiteral("Ref_Range"), {"TE", "TC", "Sequence", "Ref_No"}, range);

    QList<QVariantList> data;
    for (auto [te, tc] : fixtureGrid())
        data.append({0, "R134a", te, tc, 2950, fixtureCapacity(te, tc), fixturePower(te, tc), "0"});
    for (int hz = 20; hz <= 80; hz += 10)
        for (auto [te, tc] : fixtureGrid())
            data.append({4, "R134a", te, tc, hz, fixtureCapacity(te, tc) * fixtureSpeedFactor(hz * 1.25),
                         fixturePower(te, tc) * fixtureSpeedFactor(hz * 1.25), "0"});
    for (int igv = 10; igv <= 100; igv += 10)
        for (auto [te, tc] : fixtureGrid())
            data.append({3, "R134a", te, tc, igv, fixtureCapacity(te, tc) * fixtureSpeedFactor(igv),
                         fixturePower(te, tc) * fixtureSpeedFactor(igv), "0"});
    db.add(QStringLiteral("Data"), {"Serial_Type", "REFRI", "TE", "TC", "RPM", "CAPACITY", "POWER", "Flag"}, data);
    db.add(QStringLiteral("Param"), {"Version", "BuildDate", "Set_Unit", "int_Lang"}, {{"1.0", "2024-01-01", 0, 0}});
}

// Opens the small fixture with R134a's property tables installed.
inline bool openSelectionFixture(FixtureDb& db)
{
    addSelectionFixture(db);
    if (!db.write() || !installRefpropTables(db.dir(), {1}))
        return false;
    return db.open();
}

// ---- The demonstration program directory -----------------------------------
// This test program's copy of the directory the setup test built (made on
// first use); empty when it could not be made.
inline QString demoProgramDir()
{
    static std::unique_ptr<QTemporaryDir> dir;
    static bool made = false;
    static QString why;
    if (!dir) {
        dir = std::make_unique<QTemporaryDir>();
        made = dir->isValid() && makeDemoProgramDir(dir->path(), &why);
        if (!made)
            qWarning("demonstration program directory: %s", qPrintable(why));
    }
    return made ? dir->path() + QLatin1Char('/') : QString();
}

// Opens the data module on the demonstration program directory.
inline bool openDemo(QString* error = nullptr)
{
    const QString dir = demoProgramDir();
    if (dir.isEmpty()) {
        if (error)
            *error = QStringLiteral("the demonstration program directory could not be made");
        return false;
    }
    appState().AppDir = dir;
    return DMAllData().DMAllDataCreate(nullptr, error);
}
