// Time of one model search of the selection ("Calculate": the entries, a fit
// per model or one fit reused, the cycle of every model and the bracketing)
// for one series of each kind: fixed speed (VD5), inverter at a frequency
// between rated speeds (VD5-AV, every speed of each point fitted) and guide
// vanes at an opening between rated openings (KJ). The requirement lies
// above every model, so that the search rates them all. Each runs on the
// demonstration tables as they are and with every refrigerant's models
// grown to 40 (copies of the demonstration models with larger multipliers).
#include "engine/base/appstate.h"
#include "engine/base/messages.h"
#include "engine/base/ratingstate.h"
#include "engine/data/datamodule.h"
#include "engine/properties/refprops.h"
#include "fixtures/fixturedb.h"
#include "fixtures/refpropfixture.h"
#include "selection/support_selection.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include "demotables.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

constexpr int kGrownModels = 40;

// The demonstration tables, with `models` models per refrigerant (0: as
// they are); each set opened once.
FixtureDb* openFixture(int models)
{
    // (The data module and Qt's connection registry first, so that they
    // outlive the fixtures, which close the data module when destroyed at
    // exit.)
    [[maybe_unused]] static const QStringList connections = QSqlDatabase::connectionNames();
    [[maybe_unused]] static TDMAllData* const module = &DMAllData();
    static std::map<int, std::unique_ptr<FixtureDb>> dbs;
    auto& db = dbs[models];
    if (db)
        return db.get();
    db = std::make_unique<FixtureDb>();
    addDemonstrationTables(*db);
    if (!db->open() || !installRefpropTables(db->dir(), {1, 4}))
        return nullptr;
    if (models > 0) {
        // Copies of each refrigerant's last model, each a step larger, up to
        // `models` per refrigerant.
        QSqlDatabase con = QSqlDatabase::database(TDMAllData::ConnectionName());
        QSqlQuery q(con);
        q.exec(QStringLiteral("select RefNo, count(*), max(ModelSerial), max(ModelNo) from Model group by RefNo"));
        QList<QVariantList> refs;
        while (q.next())
            refs.append({q.value(0), q.value(1), q.value(2)});
        q.exec(QStringLiteral("select max(ModelNo) from Model"));
        q.next();
        int modelNo = q.value(0).toInt();
        for (const QVariantList& r : refs) {
            const int refNo = r[0].toInt();
            for (int k = r[1].toInt(); k < models; ++k) {
                QSqlQuery ins(con);
                ins.prepare(QStringLiteral(
                    "insert into Model select RefNo, ModelName || '-' || :k, ModelSerial + :k, :no, V_Ratio, M_Ratio, "
                    "Q_Times * (1 + 0.05 * :k), P_Times * (1 + 0.05 * :k), Amp_Limit, Part_Q_RATIO, Part_P_RATIO, "
                    "Part_Limit, Part_Limit_Eco, ModelSymbol, Std_50Hz_Volume, RPM_Limit_Lo, RPM_Limit_Hi, PF_X0, "
                    "PF_X1, PF_X2, PF_X3, PF_X4, PF_X5, PF_X6, PF_X7, PF_X8, PF_X9, KJ_Pr1, Pm_A, Pm_B, Pm_C, "
                    "JZ_Vi_Lo, JZ_Vi_Hi, ECOPower_A, ECOPower_B, ECOPower_C, PF_m, PF_s from Model "
                    "where RefNo = :ref and ModelSerial = :last"));
                ins.bindValue(QStringLiteral(":k"), k);
                ins.bindValue(QStringLiteral(":no"), ++modelNo);
                ins.bindValue(QStringLiteral(":ref"), refNo);
                ins.bindValue(QStringLiteral(":last"), r[2]);
                if (!ins.exec())
                    return nullptr;
            }
        }
        TSafeTable::NotifyTableChanged(TDMAllData::ConnectionName(), QStringLiteral("Model"));
    }
    return db.get();
}

void BM_Select(benchmark::State& state)
{
    const int serialNo = static_cast<int>(state.range(0));
    const int models = static_cast<int>(state.range(1));
    FixtureDb* db = openFixture(models);
    if (!db) {
        state.SkipWithError("fixture tables not built");
        return;
    }
    resetAppState();
    appState().AppDir = db->dir();
    // The data module on this fixture's tables (as written, models added).
    if (!DMAllData().DMAllDataCreate(nullptr, nullptr)) {
        state.SkipWithError("fixture tables cannot be opened");
        return;
    }
    resetRatingState();
    resetPropertyResults();
    resetSelectionState();
    resetSelectionLimits();
    appState().MessageLangID = 1033;
    if (!makeSeriesCurrent(serialNo) || !LoadSelectionSpeedLimits(appState().Serial_Type)) {
        state.SkipWithError("no series");
        return;
    }
    FakeSelectionForm form;
    TDMAllData& dm = DMAllData();
    dm.tbRef_Kind.First();
    form.refrigerant = dm.tbRef_Kind.FieldByName(QStringLiteral("Ref_Kind")).AsString();
    form.te = dm.tbSerials.FieldByName(QStringLiteral("TE")).AsString();
    form.tc = dm.tbSerials.FieldByName(QStringLiteral("TC")).AsString();
    form.coolCapac = QStringLiteral("1000000");
    const int group = appState().Serial_Type;
    if (group == 4) {
        form.rpm = QStringLiteral("55");
        form.power = QStringLiteral("380V");
    } else if (group == 3) {
        form.rpm = QStringLiteral("65");
        form.liquid = FloatToStr(appState().CT_SubCooling);
        form.suction = FloatToStr(appState().ST_Superheat_Suction);
        form.useful = FloatToStr(appState().ST_Superheat_Useful);
    }
    MessageCapture messages;
    int rated = 0;
    for (auto _ : state) {
        const SelectionOutcome o = SelectionCalculate(form);
        if (o.end != SelectionEnd::Done) {
            state.SkipWithError(("search refused: " + messages.last().toStdString()).c_str());
            break;
        }
        rated = o.lower;
        benchmark::DoNotOptimize(selectionState().SelResultTexts);
    }
    state.SetLabel("series " + std::to_string(serialNo) + ", " + std::to_string(rated) + " models");
}

// Fixed speed, inverter between rated speeds, guide vanes between rated
// openings; the demonstration models, then 40 per refrigerant.
BENCHMARK(BM_Select)
    ->ArgNames({"series", "models"})
    ->Args({4, 0})
    ->Args({41, 0})
    ->Args({31, 0})
    ->Args({4, kGrownModels})
    ->Args({41, kGrownModels})
    ->Args({31, kGrownModels})
    ->Unit(benchmark::kMillisecond);

}  // namespace
