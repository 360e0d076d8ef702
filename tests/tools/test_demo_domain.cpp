// Every stored polynomial of the demonstration set, evaluated by the engine's
// own evaluators (EvalPoly15, EvalPoly15Pm, EvalPoly35 on the data module of a
// built program directory) over the whole domain where a rating may evaluate
// it:
//  - every speed the model offers (the stored steps and the speeds between,
//    which the engine interpolates), every guide-vane opening 0 .. 100 %,
//    every part-load and economizer key the series looks up;
//  - a grid over the application envelope that the rating accepts at that
//    speed and opening: the range polygon the limit checks choose
//    (Ref_Range and its variants by economizer, part load or speed; for the
//    heat-pump KJ series also its KJ_Range_100 polygon), and for the KJ family
//    also the surge envelope that the rating form draws from the model's
//    maximum-pressure-ratio coefficients (PF_X) and outside which it offers
//    no calculation.
// Power and capacity must be positive, the COP a plausible share of the
// Carnot COP, capacity falling with the condensing and rising with the
// evaporating temperature, rising with speed, opening and part load, the
// economizer adding capacity; economizer pressures lie between the
// evaporating and the condensing pressure and the flows are positive.
//
// Between two stored steps the engine interpolates linearly; a linear blend
// of two positive values is positive and its COP lies between the two COPs,
// so checking both step rows over the domain of the whole interval covers
// every opening or speed in it.
#include "engine/base/appstate.h"
#include "engine/calculation/calckj.h"
#include "engine/data/datamodule.h"
#include "engine/fitting/storedpoly.h"
#include "engine/properties/refprops.h"
#include "fixtures/demodir.h"
#include "fixtures/testenv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "tools/demo_bands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>

namespace {

struct Csv {
    QStringList fields;
    std::vector<QStringList> rows;
    int col(const char* f) const { return fields.indexOf(QString::fromLatin1(f)); }
    QString at(const QStringList& r, const char* f) const { return r.value(col(f)); }
    double num(const QStringList& r, const char* f) const { return r.value(col(f)).toDouble(); }
};

// The generator's CSV: no quoted cells occur in these tables.
Csv readCsv(const QString& path)
{
    Csv c;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return c;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    c.fields = lines.value(0).split(QLatin1Char(','));
    for (int i = 1; i < lines.size(); ++i)
        c.rows.push_back(lines[i].split(QLatin1Char(',')));
    return c;
}

// ---------------------------------------------------------------------------
// Envelopes as a TC band over TE
// ---------------------------------------------------------------------------

// Bands of (TE, TC) points: the range polygons read as the engine reads them.
using demo::Band;
using demo::intersect;
using demo::polygonBand;
using demo::unite;

// Grid points of a band: TE every `step` K and at both ends; at each TE the
// band's limits and the TC steps between them.
std::vector<std::pair<double, double>> gridOf(const Band& b, double step)
{
    std::vector<std::pair<double, double>> g;
    if (b.teMin > b.teMax)
        return g;
    std::vector<double> tes = {b.teMin};
    for (double te = std::floor(b.teMin / step + 1) * step; te < b.teMax - 1e-6; te += step)
        tes.push_back(te);
    if (b.teMax > b.teMin)
        tes.push_back(b.teMax);
    for (double te : tes) {
        const auto [lo, hi] = b.at(te);
        if (lo > hi + 1e-9)
            continue;
        g.push_back({te, lo});
        for (double tc = std::floor(lo / step + 1) * step; tc < hi - 1e-6; tc += step)
            g.push_back({te, tc});
        if (hi > lo)
            g.push_back({te, hi});
    }
    return g;
}

// Dew pressure at a temperature and dew temperature at a pressure, with the
// program's lookups on the open property tables.
double dewPressure(double t)
{
    CalcSaturationByT(t);
    return propertyResults().SatByT.ABSPRESS2;
}

// Upper condensing limit of a maximum pressure ratio at TE, clamped to
// `top` (the dew temperature is looked up only below the clamp).
double limitTC(double maxRatio, double te, double top)
{
    const double p = maxRatio * dewPressure(te);
    if (!(p > 0))
        return -1e9;
    if (p >= dewPressure(top))
        return top;
    CalcSaturationByP(p);
    return propertyResults().SatByP.STC2;
}

// The rating form's surge envelope of the guide-vane series (groups 3 and
// 33): maximum pressure ratio c0 + c1 x + .. + c4 x^4 at the opening x (%);
// TE -8 .. 20; lower TC = TE + 10 (heat pump: upper - 25); both clamped to
// 50 (heat pump 60) and then to at least 20.
Band judgeKJ(const std::array<double, 10>& c, bool heatPump, double opening)
{
    const double ratio =
        c[0] + c[1] * opening + c[2] * std::pow(opening, 2) + c[3] * std::pow(opening, 3) + c[4] * std::pow(opening, 4);
    const double top = heatPump ? 60 : 50;
    Band b;
    b.teMin = -8;
    b.teMax = 20;
    b.at = [=](double te) {
        const double upperRaw = limitTC(ratio, te, top);
        if (upperRaw < 20)  // collapsed onto the clamp: no envelope drawn at this TE
            return std::make_pair(1.0, 0.0);
        const double lowerRaw = heatPump ? upperRaw - 25 : te + 10;
        auto clamp = [&](double v) { return std::max(20.0, std::min(top, v)); };
        return std::make_pair(clamp(lowerRaw), clamp(upperRaw));
    };
    return b;
}

// The same for the variable-speed guide-vane series (groups 34 and 35), the
// general model formula: x = opening / 10, y = speed / 10 (group 34) or
// / 100 (group 35); TE -8 .. 20 (group 34) or 2 .. 21 (group 35); lower TC =
// TE + 10 (34) or the dew temperature at 1.2 times the evaporating pressure
// (35); clamps 20 .. 50 (34) or 21 .. 58 (35).
Band judgeKJVfd(const std::array<double, 10>& c, int group, double opening, double speed)
{
    const double x = opening / 10, y = group == 34 ? speed / 10 : speed / 100;
    const double ratio = c[0] + c[1] / x + c[2] * y + c[3] / (x * x) + c[4] * y * y + c[5] * y / x +
                         c[6] / (x * x * x) + c[7] * y * y * y + c[8] * y * y / x + c[9] * y / (x * x);
    const double top = group == 34 ? 50 : 58, bottom = group == 34 ? 20 : 21;
    Band b;
    b.teMin = group == 34 ? -8 : 2;
    b.teMax = group == 34 ? 20 : 21;
    b.at = [=](double te) {
        const double upperRaw = std::isfinite(ratio) ? limitTC(ratio, te, top) : top;
        if (upperRaw < bottom)  // collapsed onto the clamp: no envelope drawn at this TE
            return std::make_pair(1.0, 0.0);
        const double lowerRaw = group == 34 ? te + 10 : limitTC(1.2, te, top);
        auto clamp = [&](double v) { return std::max(bottom, std::min(top, v)); };
        return std::make_pair(clamp(lowerRaw), clamp(upperRaw));
    };
    return b;
}

// ---------------------------------------------------------------------------
// Findings: one failure per kind of fault, with its count and first example
// ---------------------------------------------------------------------------

struct Findings {
    std::map<std::string, std::pair<int, std::string>> byKind;
    void add(const std::string& kind, const std::string& example)
    {
        auto& e = byKind[kind];
        if (e.first++ == 0)
            e.second = example;
    }
    void report() const
    {
        for (const auto& [kind, e] : byKind)
            ADD_FAILURE() << kind << ": " << e.first << " points, e.g. " << e.second;
    }
};

std::string where(double te, double tc)
{
    std::ostringstream s;
    s << "(TE " << te << ", TC " << tc << ")";
    return s.str();
}

// Carnot COP between the saturation temperatures.
double carnot(double te, double tc)
{
    return (te + 273.15) / (tc - te);
}

// ---------------------------------------------------------------------------
// The fixture: a built program directory with the data module open on it
// ---------------------------------------------------------------------------

class DemoDomain : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "test_demo_domain";
            static char* argv[] = {name, nullptr};
            static QCoreApplication* app = new QCoreApplication(argc, argv);
            Q_UNUSED(app);
        }
        // The data module runs on a copy of the directory the setup test built.
        dir_ = new QTemporaryDir;
        built_ = dir_->isValid() && makeDemoProgramDir(dir_->path(), &error_);
        if (!built_)
            return;
        appState().AppDir = dir_->path() + QLatin1Char('/');
        propertyResults().TableDir = dir_->path();
        QString error;
        opened_ = DMAllData().DMAllDataCreate(nullptr, &error);
        const QString tables = sourcePath(QStringLiteral("progdir/tables")) + QLatin1Char('/');
        for (const char* t : {"Serial", "Ref_Kind", "Model", "DataNEW", "Ref_Range", "Ref_Range_2", "Ref_Range_3",
                              "Ref_Range_7", "Ref_Range_8", "KJ_Range_100"})
            csv_[QString::fromLatin1(t)] = readCsv(tables + QLatin1String(t) + QStringLiteral(".csv"));
    }
    static void TearDownTestSuite()
    {
        resetDMAllData();
        resetPropertyResults();
        delete dir_;
        dir_ = nullptr;
        csv_.clear();
    }
    void SetUp() override
    {
        ASSERT_TRUE(built_) << qPrintable(error_);
        ASSERT_TRUE(opened_) << "the data module does not open on the built directory";
    }

    static const Csv& table(const char* name) { return csv_[QString::fromLatin1(name)]; }

    // The range polygon of a refrigerant in a range table (for KJ_Range_100
    // also of a model).
    static Band rangeBand(const char* tableName, const QString& refNo, const QString& modelName = {})
    {
        const Csv& t = table(tableName);
        std::vector<std::pair<double, double>> pts;
        for (const QStringList& r : t.rows)
            if (t.at(r, "Ref_No") == refNo && (modelName.isEmpty() || t.at(r, "ModelName") == modelName))
                pts.push_back({t.num(r, "TE"), t.num(r, "TC")});
        if (pts.empty())
            return {};
        return polygonBand(pts);
    }

    // Positions the series, its refrigerant and model as the rating form
    // does before a calculation, and opens the refrigerant's property tables.
    static bool position(int serialNo, const QString& refName, const QString& refNo, const QString& modelNo)
    {
        TDMAllData& dm = DMAllData();
        AppState& a = appState();
        a.SerialNo = serialNo;
        a.Serial_Type = serialTypeOf(serialNo);
        dm.tbModel.SetFiltered(false);
        dm.tbDataNEW.SetFiltered(false);
        if (!dm.tbSerials.Locate(QStringLiteral("SerialNo"), serialNo) ||
            !dm.tbRef_Kind.Locate(QStringLiteral("Ref_No"), refNo) ||
            !dm.tbModel.Locate(QStringLiteral("ModelNo"), modelNo))
            return false;
        return OpenPropertyTables(SelectRefTableNo(refName));
    }

    // Every DataNEW row of the refrigerants in `refNos` is in `visited`.
    static void expectEveryRowVisited(const std::set<QString>& refNos, const std::set<QString>& visited)
    {
        const Csv& dn = table("DataNEW");
        int missed = 0;
        for (const QStringList& r : dn.rows) {
            if (!refNos.count(dn.at(r, "Ref_No")))
                continue;
            const QString k = r.mid(0, 6).join(QLatin1Char('/'));
            if (!visited.count(k) && ++missed <= 10)
                ADD_FAILURE() << "stored polynomial never evaluated: " << qPrintable(k);
        }
        EXPECT_EQ(missed, 0);
    }

    static QTemporaryDir* dir_;
    static bool built_, opened_;
    static QString error_;
    static std::map<QString, Csv> csv_;
};
QTemporaryDir* DemoDomain::dir_ = nullptr;
bool DemoDomain::built_ = false;
bool DemoDomain::opened_ = false;
QString DemoDomain::error_;
std::map<QString, Csv> DemoDomain::csv_;

struct ModelRow {
    QString name, no;
    double sweptVolume = 0;
    int speedLo = 0, speedHi = 0;
    std::array<double, 10> pfx{};
};

struct RefRow {
    QString name, no;
    std::vector<ModelRow> models;
};

std::vector<RefRow> refrigerantsOf(const Csv& rk, const Csv& model, int serialNo)
{
    std::vector<RefRow> out;
    for (const QStringList& r : rk.rows) {
        if (rk.at(r, "SerialNo").toInt() != serialNo)
            continue;
        RefRow ref{rk.at(r, "Ref_Kind"), rk.at(r, "Ref_No"), {}};
        for (const QStringList& m : model.rows) {
            if (model.at(m, "RefNo") != ref.no)
                continue;
            ModelRow mr{model.at(m, "ModelName"),
                        model.at(m, "ModelNo"),
                        model.num(m, "Std_50Hz_Volume"),
                        model.at(m, "RPM_Limit_Lo").toInt(),
                        model.at(m, "RPM_Limit_Hi").toInt(),
                        {}};
            for (int i = 0; i < 10; ++i)
                mr.pfx[i] = model.num(m, qPrintable(QStringLiteral("PF_X%1").arg(i)));
            ref.models.push_back(mr);
        }
        out.push_back(ref);
    }
    return out;
}

// One stored row as the engine evaluates it. The first evaluation goes
// through the engine's evaluator, which chooses the row; the row's
// coefficients are then summed directly with the engine's own sums
// (Poly15Sum, Poly35Sum) and scaling, and every few points the result is
// compared with the engine's evaluator again, so the dense grids stay fast
// while every value is the one the engine computes.
class StoredRow {
public:
    enum class Form { Poly15, Poly15Pm, Poly35 };
    using Engine = std::function<double(double te, double tc, double z, bool* ok)>;
    StoredRow(Form form, QString refNo, QString code, Engine engine)
        : form_(form), refNo_(std::move(refNo)), code_(std::move(code)), engine_(std::move(engine))
    {}

    // The value at (te, tc, z); nullopt when the engine finds no row.
    // `mismatch` receives a text when the direct sum differs from the engine.
    std::optional<double> operator()(double te, double tc, double z, std::string* mismatch)
    {
        if (!captured_) {
            bool ok = false;
            const double v = engine_(te, tc, z, &ok);
            if (!ok)
                return std::nullopt;
            capture();
            check(v, te, tc, z, mismatch);
            return v;
        }
        const double v = direct(te, tc, z);
        // The engine's evaluator re-reads the table on every call: it is
        // asked again at calls 3, 9, 27, .., spread over the whole grid.
        if (++calls_ == nextCheck_) {
            nextCheck_ *= 3;
            bool ok = false;
            check(engine_(te, tc, z, &ok), te, tc, z, mismatch);
        }
        return v;
    }
    QString key() const { return key_; }

private:
    double field(TSafeTable& t, const QString& name) { return t.FieldByName(name).AsFloat(); }

    void capture()
    {
        TSafeTable& dn = DMAllData().tbDataNEW;
        TSafeTable& model = DMAllData().tbModel;
        QStringList k;
        for (const char* f : {"Ref_No", "ModelNo", "Performance", "RPMIGV", "partload", "ECO"})
            k << dn.FieldByName(QString::fromLatin1(f)).AsString();
        key_ = k.join(QLatin1Char('/'));
        for (int i = 0; i < 35; ++i)
            c35_[i] = field(dn, QStringLiteral("C%1").arg(i));
        std::copy_n(c35_.begin(), 15, c15_.begin());
        tem_ = field(dn, QStringLiteral("Tem"));
        tes_ = field(dn, QStringLiteral("Tes"));
        tcm_ = field(dn, QStringLiteral("Tcm"));
        tcs_ = field(dn, QStringLiteral("Tcs"));
        amp_ = field(dn, QStringLiteral("amp"));
        times_ = 1.0;
        if (form_ != Form::Poly35 && code_ == QLatin1String("P"))
            times_ = field(model, QStringLiteral("P_Times"));
        else if (form_ != Form::Poly35 && code_ == QLatin1String("Q"))
            times_ = field(model, QStringLiteral("Q_Times"));
        else if (form_ == Form::Poly15Pm && code_ == QLatin1String("Pm"))
            times_ = 1.019718726868986;
        captured_ = true;
    }

    double direct(double te, double tc, double z) const
    {
        switch (form_) {
        case Form::Poly15: {
            const bool scaled = StoredPolyNormalises(refNo_);
            const double x = scaled ? (te - tem_) / tes_ : te, y = scaled ? (tc - tcm_) / tcs_ : tc;
            return std::max(0.0, Poly15Sum(c15_, x, y) / 1000.0 * times_);
        }
        case Form::Poly15Pm: return Poly15Sum(c15_, te, tc) / 1000.0 * times_;
        case Form::Poly35: return amp_ * Poly35Sum(c35_, (te - tem_) / tes_, (tc - tcm_) / tcs_, z) / 1000.0;
        }
        return 0;
    }

    void check(double engineValue, double te, double tc, double z, std::string* mismatch) const
    {
        const double d = direct(te, tc, z);
        if (std::fabs(d - engineValue) > 1e-9 * std::max(1.0, std::fabs(engineValue)) && mismatch) {
            std::ostringstream s;
            s << qPrintable(key_) << " at " << where(te, tc) << " z " << z << ": engine " << engineValue
              << ", direct sum " << d;
            *mismatch = s.str();
        }
    }

    Form form_;
    QString refNo_, code_;
    Engine engine_;
    bool captured_ = false;
    long calls_ = 0, nextCheck_ = 3;
    QString key_;
    std::array<double, 35> c35_{};
    std::array<double, 15> c15_{};
    double tem_ = 0, tes_ = 1, tcm_ = 0, tcs_ = 1, amp_ = 1, times_ = 1;
};

// Power and capacity (kW) at one point.
struct PQ {
    double p = 0, q = 0;
};

// Checks of one power/capacity pair: positive, COP a plausible share of the
// Carnot COP.
void checkPQ(Findings& f, const std::string& what, double te, double tc, const PQ& v)
{
    if (!(v.p > 0) || !(v.q > 0)) {
        std::ostringstream s;
        s << where(te, tc) << " power " << v.p << " kW, capacity " << v.q << " kW";
        f.add(what + ": power or capacity not positive", s.str());
        return;
    }
    // Real compressors reach between about a tenth (deep part load at a
    // high lift) and four fifths of the Carnot COP.
    const double share = v.q / v.p / carnot(te, tc);
    if (share < 0.1 || share > 0.8) {
        std::ostringstream s;
        s << where(te, tc) << " COP " << v.q / v.p << " = " << share << " of Carnot";
        f.add(what + ": COP not a plausible share (0.1 .. 0.8) of the Carnot COP", s.str());
    }
}

// Trends over TE and TC on the 1 K grid: capacity rises with TE and falls
// with TC; for a screw the power rises with TC.
void checkTrends(Findings& f, const std::string& what, const std::map<std::pair<double, double>, PQ>& at,
                 bool powerRisesWithTC)
{
    for (const auto& [pt, v] : at) {
        const auto [te, tc] = pt;
        auto other = [&](double dte, double dtc) -> const PQ* {
            auto it = at.find({te + dte, tc + dtc});
            return it == at.end() ? nullptr : &it->second;
        };
        if (const PQ* w = other(1, 0); w && !(w->q > v.q))
            f.add(what + ": capacity does not rise with TE", where(te, tc) + " to TE + 1");
        if (const PQ* w = other(0, 1); w && !(w->q < v.q))
            f.add(what + ": capacity does not fall with TC", where(te, tc) + " to TC + 1");
        if (const PQ* w = other(0, 1); powerRisesWithTC && w && !(w->p > v.p))
            f.add(what + ": power does not rise with TC", where(te, tc) + " to TC + 1");
    }
}

// Integer grid (for the trends) plus the band's edges.
std::vector<std::pair<double, double>> pointsOf(const Band& b)
{
    return gridOf(b, 1.0);
}

}  // namespace

// ---------------------------------------------------------------------------
// Screw series with stored polynomials: groups 2, 10, 12, 13, 15
// ---------------------------------------------------------------------------

TEST_F(DemoDomain, ScrewPolynomialsArePhysicalOverTheirWholeDomain)
{
    const Csv& serial = table("Serial");
    Findings f;
    int evaluated = 0;
    std::set<QString> refNos, visited;
    for (const QStringList& s : serial.rows) {
        const int serialNo = serial.at(s, "SerialNo").toInt();
        const int group = serialTypeOf(serialNo);
        if (group != 2 && group != 10 && group != 12 && group != 13 && group != 15)
            continue;
        const bool variableSpeed = (serialNo >= 105 && serialNo <= 107) || serialNo == 122;
        const bool poly15 = group != 10 && group != 12;
        for (const RefRow& ref : refrigerantsOf(table("Ref_Kind"), table("Model"), serialNo)) {
            refNos.insert(ref.no);
            // Range polygons the limit checks may choose for the series.
            auto rangeAt = [&](int speed) {
                if (serialNo == 105 || serialNo == 106) {
                    if (speed >= 71)
                        return rangeBand("Ref_Range_8", ref.no);
                    if (speed >= 61)
                        return rangeBand("Ref_Range_7", ref.no);
                    return rangeBand("Ref_Range", ref.no);
                }
                if (group == 10 || group == 13)  // part load <= 50 %, economizer
                    return unite({rangeBand("Ref_Range", ref.no), rangeBand("Ref_Range_2", ref.no)});
                return rangeBand("Ref_Range", ref.no);
            };
            for (const ModelRow& model : ref.models) {
                ASSERT_TRUE(position(serialNo, ref.name, ref.no, model.no))
                    << serialNo << " " << qPrintable(ref.name) << " " << qPrintable(model.name);
                const std::string tag = serial.at(s, "SerialName").toStdString() + " " + ref.name.toStdString() + " " +
                                        model.name.toStdString();
                // Speeds: the stored steps; each step's row serves the speeds
                // up to the neighbouring steps.
                std::vector<int> speeds = {50};
                if (variableSpeed)
                    speeds = {20, 30, 40, 50, 60, 70, 80};
                // Part-load and economizer keys.
                std::vector<int> loads = {100};
                if (group == 13)
                    loads = {25, 50, 75, 100};
                std::vector<QString> ecos = {QStringLiteral("0")};
                if (serialNo == 22 || group == 13)
                    ecos = {QStringLiteral("1"), QStringLiteral("0")};
                else if (isStoredPolyGroup(group))
                    ecos = {QStringLiteral("1")};

                // Values by (speed, load, eco) and point.
                std::map<std::tuple<int, int, QString>, std::map<std::pair<double, double>, PQ>> values;
                std::map<int, Band> domains;
                for (int sp : speeds) {
                    std::vector<Band> parts;
                    for (int v = std::max(speeds.front(), sp - 9); v <= std::min(speeds.back(), sp + 9); ++v)
                        parts.push_back(rangeAt(v));
                    domains[sp] = unite(parts);
                }
                for (int sp : speeds)
                    for (int load : loads)
                        for (const QString& eco : ecos) {
                            const std::string key = tag + " " + std::to_string(sp) + " Hz, load " +
                                                    std::to_string(load) + " %, ECO " + eco.toStdString();
                            auto& at = values[{sp, load, eco}];
                            const QString spText = QString::number(sp), loadText = QString::number(load);
                            std::map<std::string, StoredRow> rows;
                            for (const auto& [te, tc] : pointsOf(domains[sp])) {
                                auto eval = [&](const char* code) {
                                    auto it = rows.find(code);
                                    if (it == rows.end()) {
                                        const QString c = QString::fromLatin1(code);
                                        const QString r = ref.no, m = model.no;
                                        StoredRow::Engine e;
                                        if (poly15)
                                            e = [=](double a, double b, double, bool* ok) {
                                                return EvalPoly15(r, m, c, spText, loadText, eco, a, b, ok);
                                            };
                                        else
                                            e = [=](double a, double b, double, bool* ok) {
                                                return EvalPoly15Pm(r, m, c, spText, a, b, ok);
                                            };
                                        it = rows.emplace(code, StoredRow(poly15 ? StoredRow::Form::Poly15
                                                                                 : StoredRow::Form::Poly15Pm,
                                                                          ref.no, c, e))
                                                 .first;
                                    }
                                    std::string mismatch;
                                    const auto v = it->second(te, tc, 0, &mismatch);
                                    if (!mismatch.empty())
                                        f.add("direct sum differs from the engine's evaluator", mismatch);
                                    if (!v) {
                                        f.add(key + ": no stored " + code + " row", where(te, tc));
                                        return 0.0;
                                    }
                                    ++evaluated;
                                    return *v;
                                };
                                const PQ v{eval("P"), eval("Q")};
                                checkPQ(f, key, te, tc, v);
                                at[{te, tc}] = v;
                                // Economizer side.
                                const bool ecoSide = eco == QLatin1String("1");
                                if (!ecoSide)
                                    continue;
                                const double pe = dewPressure(te), pc = dewPressure(tc);
                                const double pm = eval("Pm");
                                if (!(pm > pe && pm < pc))
                                    f.add(key + ": economizer pressure not between evaporating and condensing",
                                          where(te, tc) + " Pm " + std::to_string(pm) + ", pe " + std::to_string(pe) +
                                              ", pc " + std::to_string(pc));
                                const double flow = eval(poly15 ? "Vc" : "V");
                                const double swept = model.sweptVolume * sp / 50.0;
                                if (!(flow >= 0 && flow < swept))
                                    f.add(key + ": economizer gas flow outside 0 .. swept volume",
                                          where(te, tc) + " " + std::to_string(flow) + " m3/h");
                                if (!poly15) {
                                    const double oil = eval("Vo");
                                    if (!(oil > 0))
                                        f.add(key + ": oil flow not positive", where(te, tc));
                                }
                            }
                            checkTrends(f, key, at, true);
                            for (const auto& [code, row] : rows)
                                visited.insert(row.key());
                        }
                // Capacity and power rise with speed and part load; the
                // economizer adds capacity.
                for (const auto& [k, at] : values) {
                    const auto [sp, load, eco] = k;
                    const std::string key = tag + " " + std::to_string(sp) + " Hz, load " + std::to_string(load) +
                                            " %, ECO " + eco.toStdString();
                    auto compare = [&](const std::tuple<int, int, QString>& higherKey, const std::string& what,
                                       double tolerance) {
                        auto it = values.find(higherKey);
                        if (it == values.end())
                            return;
                        for (const auto& [pt, v] : at) {
                            auto w = it->second.find(pt);
                            if (w == it->second.end())
                                continue;
                            if (!(w->second.q > v.q * (1 - tolerance)) || !(w->second.p > v.p * (1 - tolerance)))
                                f.add(key + ": " + what, where(pt.first, pt.second));
                        }
                    };
                    compare({sp + 10, load, eco}, "capacity or power does not rise with speed", 0);
                    compare({sp, load + 25, eco}, "capacity or power does not rise with part load", 0);
                    if (eco == QLatin1String("0"))
                        compare({sp, load, QStringLiteral("1")}, "the economizer lowers capacity or power", 0.01);
                }
            }
        }
    }
    f.report();
    EXPECT_GT(evaluated, 10000);
    expectEveryRowVisited(refNos, visited);
}

// ---------------------------------------------------------------------------
// Guide-vane (KJ) series: groups 3, 33, 34, 35
// ---------------------------------------------------------------------------

TEST_F(DemoDomain, GuideVanePolynomialsArePhysicalOverTheirWholeDomain)
{
    const Csv& serial = table("Serial");
    Findings f;
    int evaluated = 0;
    std::set<QString> refNos, visited;
    for (const QStringList& s : serial.rows) {
        const int serialNo = serial.at(s, "SerialNo").toInt();
        const int group = serialTypeOf(serialNo);
        if (group != 3 && group != 33 && group != 34 && group != 35)
            continue;
        const bool vfd = group == 34 || group == 35;
        for (const RefRow& ref : refrigerantsOf(table("Ref_Kind"), table("Model"), serialNo)) {
            refNos.insert(ref.no);
            for (const ModelRow& model : ref.models) {
                ASSERT_TRUE(position(serialNo, ref.name, ref.no, model.no))
                    << serialNo << " " << qPrintable(ref.name) << " " << qPrintable(model.name);
                const std::string tag = serial.at(s, "SerialName").toStdString() + " " + ref.name.toStdString() + " " +
                                        model.name.toStdString();
                // The range check: Ref_Range; the heat pump's key may also
                // choose the model's KJ_Range_100.
                Band range = rangeBand("Ref_Range", ref.no);
                if (group == 33)
                    range = unite({range, rangeBand("KJ_Range_100", ref.no, model.name)});
                // Guide-vane steps and the intervals between them.
                std::vector<int> steps = {0, 5, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
                if (vfd)
                    steps.erase(steps.begin() + 1);
                // Speeds (groups 34, 35): both ends of the model's range and
                // 11 speeds between them, off any round step.
                std::vector<double> speeds = {0};
                if (vfd) {
                    speeds.clear();
                    const double lo = model.speedLo, hi = model.speedHi;
                    speeds.push_back(lo);
                    for (int k = 0; k < 11; ++k)
                        speeds.push_back(lo + (hi - lo) * (k + 0.37) / 11.0);
                    speeds.push_back(hi);
                }
                // The stored rows of the model by step and code.
                std::map<std::pair<int, char>, StoredRow> rows;
                auto value = [&](int step, char code, double te, double tc, double z,
                                 const std::string& key) -> double {
                    auto it = rows.find({step, code});
                    if (it == rows.end()) {
                        const QString c = QString(QLatin1Char(code)), st = QString::number(step);
                        const QString r = ref.no, m = model.no;
                        StoredRow::Engine e;
                        if (vfd)
                            e = [=](double a, double b, double zz, bool* ok) {
                                return EvalPoly35(r, m, c, st, a, b, zz, ok);
                            };
                        else
                            e = [=](double a, double b, double, bool* ok) {
                                return EvalPoly15(r, m, c, st, QStringLiteral("100"), QStringLiteral("1"), a, b, ok);
                            };
                        it = rows.emplace(
                                     std::make_pair(step, code),
                                     StoredRow(vfd ? StoredRow::Form::Poly35 : StoredRow::Form::Poly15, ref.no, c, e))
                                 .first;
                    }
                    std::string mismatch;
                    const auto v = it->second(te, tc, z, &mismatch);
                    if (!mismatch.empty())
                        f.add("direct sum differs from the engine's evaluator", mismatch);
                    if (!v) {
                        f.add(key + ": no stored " + std::string(1, code) + " row", where(te, tc));
                        return 0.0;
                    }
                    ++evaluated;
                    return *v;
                };
                for (double speed : speeds) {
                    std::map<int, std::map<std::pair<double, double>, PQ>> byStep;
                    for (size_t i = 0; i + 1 < steps.size(); ++i) {
                        const int a = steps[i], b = steps[i + 1];
                        // Envelope of the whole interval: the union over its
                        // openings (0 % itself as the limit of small openings).
                        std::vector<Band> env;
                        for (int k = 0; k <= 8; ++k) {
                            const double x = std::max(0.5, a + (b - a) * k / 8.0);
                            env.push_back(vfd ? judgeKJVfd(model.pfx, group, x, speed)
                                              : judgeKJ(model.pfx, group == 33, x));
                        }
                        const auto pts = pointsOf(intersect(unite(env), range));
                        std::map<std::pair<double, double>, PQ> lower, upper;
                        for (int step : {a, b}) {
                            std::ostringstream key;
                            key << tag << " opening " << a << " .. " << b << " %, step " << step;
                            if (vfd)
                                key << ", " << speed << " Hz";
                            for (const auto& [te, tc] : pts) {
                                const PQ v{value(step, 'P', te, tc, speed, key.str()),
                                           value(step, 'Q', te, tc, speed, key.str())};
                                checkPQ(f, key.str(), te, tc, v);
                                (step == a ? lower : upper)[{te, tc}] = v;
                                byStep[step][{te, tc}] = v;
                            }
                        }
                        // Capacity and power rise with the opening.
                        for (const auto& [pt, v] : lower) {
                            const PQ& w = upper[pt];
                            if (!(w.q > v.q) || !(w.p > v.p)) {
                                std::ostringstream key;
                                key << tag << " opening " << a << " to " << b << " %";
                                if (vfd)
                                    key << ", " << speed << " Hz";
                                f.add(key.str() + ": capacity or power does not rise with the opening",
                                      where(pt.first, pt.second));
                            }
                        }
                    }
                    for (const auto& [step, at] : byStep) {
                        std::ostringstream key;
                        key << tag << " step " << step;
                        if (vfd)
                            key << ", " << speed << " Hz";
                        checkTrends(f, key.str(), at, false);
                    }
                }
                // Capacity and power rise with speed (groups 34, 35): each
                // step between neighbouring speeds, over the envelope at the
                // lower speed and the openings the step serves.
                if (vfd)
                    for (size_t i = 0; i < steps.size(); ++i)
                        for (size_t k = 0; k + 1 < speeds.size(); ++k) {
                            const int step = steps[i];
                            std::vector<Band> env;
                            for (int o = -4; o <= 4; ++o) {
                                const double x = step + 10.0 * o / 4;
                                if (x >= 0 && x <= 100)
                                    env.push_back(judgeKJVfd(model.pfx, group, std::max(0.5, x), speeds[k]));
                            }
                            std::ostringstream key;
                            key << tag << " step " << step << ", " << speeds[k] << " to " << speeds[k + 1] << " Hz";
                            for (const auto& [te, tc] : pointsOf(intersect(unite(env), range))) {
                                const double q0 = value(step, 'Q', te, tc, speeds[k], key.str());
                                const double q1 = value(step, 'Q', te, tc, speeds[k + 1], key.str());
                                const double p0 = value(step, 'P', te, tc, speeds[k], key.str());
                                const double p1 = value(step, 'P', te, tc, speeds[k + 1], key.str());
                                if (!(q1 > q0) || !(p1 > p0))
                                    f.add(key.str() + ": capacity or power does not rise with speed", where(te, tc));
                            }
                        }
                for (const auto& [k, row] : rows)
                    visited.insert(row.key());
            }
        }
    }
    f.report();
    EXPECT_GT(evaluated, 10000);
    expectEveryRowVisited(refNos, visited);
}

// The variable-speed guide-vane models rate their default point (6, 38)
// fully open at their highest speed, where the form starts; at every speed
// of their range and every opening from the smallest the form offers (10 %
// for group 34, 20 % for group 35) where the point lies inside their
// envelope (a centrifugal makes less head at lower speeds and with its vanes
// closing, so the envelope judgement refuses the point elsewhere), power and
// capacity interpolated between the stored steps as the engine does are
// positive with a plausible COP. Among them the point that once gave
// negative figures: 150 Hz with the second vane at 35.5 %, when it lies
// inside the envelope.
TEST_F(DemoDomain, VariableSpeedGuideVaneModelsRateTheDefaultPointEverywhere)
{
    const Csv& serial = table("Serial");
    Findings f;
    int rated = 0;
    const double te = 6, tc = 38;
    for (const QStringList& s : serial.rows) {
        const int serialNo = serial.at(s, "SerialNo").toInt();
        const int group = serialTypeOf(serialNo);
        if (group != 34 && group != 35)
            continue;
        for (const RefRow& ref : refrigerantsOf(table("Ref_Kind"), table("Model"), serialNo))
            for (const ModelRow& model : ref.models) {
                ASSERT_TRUE(position(serialNo, ref.name, ref.no, model.no));
                const std::string tag = serial.at(s, "SerialName").toStdString() + " " + ref.name.toStdString() + " " +
                                        model.name.toStdString();
                const Band range = rangeBand("Ref_Range", ref.no);
                std::map<std::pair<int, char>, StoredRow> rows;
                auto value = [&](int step, char code, double z) -> std::optional<double> {
                    auto it = rows.find({step, code});
                    if (it == rows.end()) {
                        const QString c = QString(QLatin1Char(code)), st = QString::number(step);
                        const QString r = ref.no, m = model.no;
                        it = rows.emplace(std::make_pair(step, code),
                                          StoredRow(StoredRow::Form::Poly35, ref.no, c,
                                                    [=](double a, double b, double zz, bool* ok) {
                                                        return EvalPoly35(r, m, c, st, a, b, zz, ok);
                                                    }))
                                 .first;
                    }
                    std::string mismatch;
                    const auto v = it->second(te, tc, z, &mismatch);
                    if (!mismatch.empty())
                        f.add("direct sum differs from the engine's evaluator", mismatch);
                    return v;
                };
                std::vector<double> openings = {35.5};
                for (double o = group == 34 ? 10 : 20; o <= 100; o += 2.5)
                    openings.push_back(o);
                for (double z = model.speedLo; z <= model.speedHi + 1e-9; z += (model.speedHi - model.speedLo) / 19.0)
                    for (double opening : openings) {
                        std::ostringstream key;
                        key << tag << " at " << z << " Hz, opening " << opening << " %";
                        const bool inside = intersect(judgeKJVfd(model.pfx, group, opening, z), range).contains(te, tc);
                        const bool start = opening == 100 && z >= model.speedHi - 1e-9;
                        if (start && !inside)
                            f.add("default point outside the envelope", key.str());
                        if (!inside)
                            continue;
                        const auto steps = Igv2Steps(opening);
                        ASSERT_TRUE(steps);
                        const auto pLo = value(steps->lower, 'P', z), qLo = value(steps->lower, 'Q', z);
                        const auto pHi = value(steps->upper, 'P', z), qHi = value(steps->upper, 'Q', z);
                        if (!pLo || !qLo || !pHi || !qHi) {
                            f.add("no stored row", key.str());
                            continue;
                        }
                        const PQ v{InterpolateGuideVane(*steps, opening, *pLo, *pHi),
                                   InterpolateGuideVane(*steps, opening, *qLo, *qHi)};
                        checkPQ(f, key.str(), te, tc, v);
                        ++rated;
                    }
                // The reported point itself, all through the engine.
                if (group == 35 && intersect(judgeKJVfd(model.pfx, group, 35.5, 150), range).contains(te, tc)) {
                    const auto steps = Igv2Steps(35.5);
                    ASSERT_TRUE(steps);
                    auto at = [&](const char* code, int step) {
                        return EvalPoly35(ref.no, model.no, QString::fromLatin1(code), QString::number(step), te, tc,
                                          150);
                    };
                    const PQ v{InterpolateGuideVane(*steps, 35.5, at("P", steps->lower), at("P", steps->upper)),
                               InterpolateGuideVane(*steps, 35.5, at("Q", steps->lower), at("Q", steps->upper))};
                    EXPECT_GT(v.p, 0) << tag;
                    EXPECT_GT(v.q, 0) << tag;
                }
            }
    }
    f.report();
    EXPECT_GT(rated, 1000);
}

// Every row of DataNEW belongs to a series whose polynomials the tests
// above check.
TEST_F(DemoDomain, EveryStoredPolynomialBelongsToACheckedSeries)
{
    const Csv &dn = table("DataNEW"), &rk = table("Ref_Kind");
    std::set<QString> checkedRefs;
    for (const QStringList& r : rk.rows) {
        const int group = serialTypeOf(rk.at(r, "SerialNo").toInt());
        if (group == 2 || isStoredPolyGroup(group) || group == 13 || group == 15 || isKJGroup(group))
            checkedRefs.insert(rk.at(r, "Ref_No"));
    }
    for (const QStringList& r : dn.rows)
        EXPECT_TRUE(checkedRefs.count(dn.at(r, "Ref_No"))) << qPrintable(r.mid(0, 6).join(QLatin1Char('/')));
}
