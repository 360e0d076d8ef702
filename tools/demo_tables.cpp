#include "tools/demo_tables.h"

#include "tools/demo_bands.h"

#include "engine/base/numbers.h"
#include "engine/base/seriesgroup.h"
#include "tools/demo_fit.h"
#include "tools/demo_models.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <tuple>

namespace demo {
namespace {

// ---------------------------------------------------------------------------
// Catalogue
// ---------------------------------------------------------------------------

enum class Kind {
    FitFixed,     // groups 0, 8, 9, 14: rating points, fitted at run time
    FitPerSpeed,  // groups 4, 5: rating points at every speed
    Group2,       // series 21: stored P and Q per model
    Group2Eco,    // series 22: stored sets with and without economizer
    Group10,      // groups 10, 12: stored P, Q, V, Pm, Vo per model (fixed speed)
    Group10Vs,    // the same per 10 Hz speed step
    Group13,      // series 131: stored sets per economizer and part load
    Group15,      // series 151: stored P and Q per model
    KJ3,          // groups 3, 33: generic 15-term sets per guide-vane step
    KJ35,         // groups 34, 35: 35-term sets per model and second-vane step
};

struct Env {
    double teMin, teMax, tcMin, tcMax;
    double maxPr;  // upper-left cut
    double minDt;  // lower-right cut: TC - TE at least this
};

struct ModelDef {
    QString name;
    double scale;  // size relative to the base machine
    int modelSerial;
};

struct SeriesDef {
    int serialNo;
    QString name, main, region, te, tc;
    Kind kind;
    QStringList refs;
    QList<ModelDef> models;
    ScrewSpec screw;       // base machine (screws)
    CentrifugalSpec cent;  // base machine (centrifugals), hd set per refrigerant
    double designTe = 6, designTc = 38;
    Env env;                     // default envelope (Ref_Range)
    Env env2, env3, env7, env8;  // further envelopes
    double sh = 10, sc = 5;
    int rpmLo = 2950, rpmHi = 2950;
    int nomSpeed = 50;   // speed of ratio 1 (Hz) for the speed-dependent groups
    int startSpeed = 0;  // guide-vane drives: speed the rating form starts at (0: the highest)
    bool voltOnlySupply = false;
    double ecoGasSh = 10;  // ECO_SH or ECO_SH_GQ of the settings
};

// The highest speed of the frequency-controlled screws (groups 4 and 5): the
// rating form offers speeds up to the supply's frequency, and the highest
// supply frequency of the models is 60 Hz. Their rating points run up to it.
constexpr int kInverterTopHz = 60;

// The conditions the rating form starts from for a series (SI).
std::pair<double, double> defaultPoint(const SeriesDef& s)
{
    const int g = serialTypeOf(s.serialNo);
    if (isKJGroup(g))
        return {6, 38};  // settings ST_SST, ST_SCT
    if (s.serialNo == 81)
        return {-30, 40};
    if (g == 10)
        return {-40, 40};
    if (s.serialNo == 121 || s.serialNo == 122 || s.serialNo == 131 || s.serialNo == 141 || g == 15)
        return {s.te.toDouble(), s.tc.toDouble()};
    return {g == 8 ? -10.0 : 5.0, 40};
}

struct RefInfo {
    int table;
    double k;
};

RefInfo refInfo(const QString& name)
{
    // Isentropic exponents of the vapour near the usual suction states.
    static const std::map<QString, RefInfo> m = {
        {QStringLiteral("R134a"), {1, 1.10}},   {QStringLiteral("R22"), {2, 1.18}},
        {QStringLiteral("R404A"), {3, 1.12}},   {QStringLiteral("R407C"), {4, 1.14}},
        {QStringLiteral("R410A"), {5, 1.17}},   {QStringLiteral("R717"), {6, 1.31}},
        {QStringLiteral("R1234ze"), {7, 1.09}}, {QStringLiteral("R513A"), {9, 1.10}},
        {QStringLiteral("R245fa"), {13, 1.08}}, {QStringLiteral("R507A"), {17, 1.11}},
    };
    return m.at(name);
}

Env env(double teMin, double teMax, double tcMin, double tcMax, double maxPr, double minDt)
{
    return {teMin, teMax, tcMin, tcMax, maxPr, minDt};
}

QList<ModelDef> models(std::initializer_list<ModelDef> l)
{
    return QList<ModelDef>(l);
}

std::vector<SeriesDef> catalogue()
{
    std::vector<SeriesDef> v;
    auto screw = [](double vs, double vi) {
        ScrewSpec s;
        s.vs = vs;
        s.vi = vi;
        return s;
    };
    const Env acEnv = env(-20, 15, 25, 60, 9, 15);
    {
        SeriesDef s{4,
                    "VD5",
                    "VD5",
                    "A",
                    "5",
                    "40",
                    Kind::FitFixed,
                    {"R134a", "R22", "R407C", "R404A"},
                    models({{"VD5-100", 1.0, 1}, {"VD5-140", 1.4, 2}, {"VD5-200", 2.0, 3}, {"VD5-280", 2.8, 4}}),
                    screw(165, 2.6),
                    {},
                    6,
                    38,
                    acEnv,
                    acEnv,
                    acEnv,
                    acEnv,
                    acEnv};
        v.push_back(s);
    }
    {
        SeriesDef s{41,
                    "VD5-AV",
                    "VD5",
                    "A",
                    "5",
                    "40",
                    Kind::FitPerSpeed,
                    {"R134a", "R407C", "R22"},
                    models({{"VD5-100AV", 1.0, 1}, {"VD5-140AV", 1.4, 2}, {"VD5-200AV", 2.0, 3}}),
                    screw(165, 2.6),
                    {},
                    6,
                    38,
                    acEnv,
                    env(-10, 12, 25, 50, 6, 15),
                    env(-15, 15, 25, 55, 7, 15),
                    env(-20, 15, 25, 55, 8.5, 15),
                    env(-20, 15, 25, 52, 8, 15)};
        s.rpmLo = 20;
        s.rpmHi = kInverterTopHz;
        v.push_back(s);
    }
    {
        SeriesDef s{51,
                    "VD5-AVI",
                    "VD5",
                    "A",
                    "5",
                    "40",
                    Kind::FitPerSpeed,
                    {"R134a", "R407C"},
                    models({{"VD5-210AVI", 1.0, 1}, {"VD5-310AVI", 1.5, 2}, {"VD5-430AVI", 2.05, 3}}),
                    screw(330, 3.0),
                    {},
                    6,
                    38,
                    acEnv,
                    env(-10, 12, 25, 50, 6, 15),
                    env(-15, 15, 25, 55, 7, 15),
                    env(-20, 15, 25, 55, 8.5, 15),
                    env(-20, 15, 25, 52, 8, 15)};
        s.rpmLo = 20;
        s.rpmHi = kInverterTopHz;
        v.push_back(s);
    }
    const Env zfEnv = env(-30, 15, 25, 60, 12, 15);
    const Env zfEco = env(-35, 5, 25, 60, 14, 20);
    {
        SeriesDef s{91,
                    "ZF-A",
                    "ZF",
                    "A",
                    "5",
                    "40",
                    Kind::FitFixed,
                    {"R134a", "R22", "R717"},
                    models({{"ZF-A160", 1.0, 1}, {"ZF-A250", 1.55, 2}, {"ZF-A400", 2.5, 3}}),
                    screw(400, 3.0),
                    {},
                    6,
                    38,
                    zfEnv,
                    zfEco,
                    zfEco,
                    zfEnv,
                    zfEnv};
        v.push_back(s);
        s.serialNo = 92;
        s.name = "ZF-B";
        s.models = models({{"ZF-B500", 3.1, 1}, {"ZF-B700", 4.4, 2}});
        v.push_back(s);
    }
    const Env jzEnv = env(-20, 15, 25, 60, 10, 15);
    {
        SeriesDef s{21,
                    "JZ",
                    "JZ",
                    "A",
                    "5",
                    "40",
                    Kind::Group2,
                    {"R134a", "R22", "R407C"},
                    models({{"JZ-125", 1.0, 1}, {"JZ-185", 1.5, 2}, {"JZ-250", 2.0, 3}}),
                    screw(240, 3.0),
                    {},
                    6,
                    38,
                    jzEnv,
                    jzEnv,
                    jzEnv,
                    jzEnv,
                    jzEnv};
        s.screw.viLo = 2.2;
        s.screw.viHi = 4.8;
        v.push_back(s);
        s.serialNo = 22;
        s.name = "JZII";
        s.kind = Kind::Group2Eco;
        s.models = models({{"JZII-125", 1.0, 1}, {"JZII-185", 1.5, 2}, {"JZII-250", 2.0, 3}});
        s.env2 = env(-30, 10, 25, 60, 14, 20);
        v.push_back(s);
    }
    const Env gqEnv = env(-45, -5, 20, 55, 28, 25);
    {
        SeriesDef s{101,
                    "GQ",
                    "GQ",
                    "A",
                    "-40",
                    "40",
                    Kind::Group10,
                    {"R404A", "R507A", "R22"},
                    models({{"GQ-200", 1.0, 1}, {"GQ-300", 1.5, 2}, {"GQ-450", 2.25, 3}}),
                    screw(480, 4.8),
                    {},
                    6,
                    38,
                    gqEnv,
                    env(-45, -15, 20, 50, 28, 30),
                    env(-45, -10, 20, 50, 28, 28),
                    env(-45, -10, 20, 50, 28, 28),
                    gqEnv};
        s.ecoGasSh = 5;
        v.push_back(s);
        s.serialNo = 105;
        s.name = "GQ-V";
        s.kind = Kind::Group10Vs;
        s.models = models({{"GQ-200V", 1.0, 1}, {"GQ-300V", 1.5, 2}});
        s.rpmLo = 20;
        s.rpmHi = 80;
        s.voltOnlySupply = true;
        v.push_back(s);
    }
    {
        SeriesDef s{81,
                    "WYII-PLUS",
                    "WYII-PLUS",
                    "A",
                    "-30",
                    "40",
                    Kind::FitFixed,
                    {"R404A", "R507A", "R22"},
                    models({{"WY-150", 1.0, 1}, {"WY-220", 1.45, 2}, {"WY-320", 2.1, 3}}),
                    screw(350, 3.5),
                    {},
                    6,
                    38,
                    env(-40, 0, 25, 55, 20, 25),
                    env(-45, -10, 25, 55, 24, 30),
                    env(-45, -10, 25, 55, 24, 30),
                    env(-40, 0, 25, 55, 20, 25),
                    env(-40, 0, 25, 55, 20, 25)};
        v.push_back(s);
    }
    // Centrifugal (KJ) family: envelopes follow from the surge line.
    const Env kjEnv = env(-8, 20, 20, 50, 99, 10);
    {
        SeriesDef s{31,
                    "KJ",
                    "KJ",
                    "A",
                    "6",
                    "38",
                    Kind::KJ3,
                    {"R134a", "R1234ze", "R513A"},
                    models({{"KJ-200", 1.0, 1}, {"KJ-300", 1.5, 2}, {"KJ-450", 2.25, 3}}),
                    {},
                    {},
                    6,
                    38,
                    kjEnv,
                    kjEnv,
                    kjEnv,
                    kjEnv,
                    kjEnv};
        s.cent.vd = 820;
        s.sh = 0.1;
        s.sc = 1;
        s.rpmLo = 10;
        s.rpmHi = 100;
        v.push_back(s);
        s.serialNo = 331;
        s.name = "KJ-HeatPump";
        s.refs = QStringList{"R134a", "R513A"};
        s.models = models({{"KJ-300HP", 1.5, 1}, {"KJ-450HP", 2.25, 2}});
        s.designTc = 45;
        s.env = s.env2 = s.env3 = s.env7 = s.env8 = env(-8, 20, 20, 60, 99, 10);
        s.rpmLo = 5;
        v.push_back(s);
    }
    {
        SeriesDef s{341,
                    "KJ-V",
                    "KJ",
                    "A",
                    "6",
                    "38",
                    Kind::KJ35,
                    {"R134a", "R1234ze"},
                    models({{"KJV-200", 1.0, 1}, {"KJV-300", 1.5, 2}}),
                    {},
                    {},
                    6,
                    38,
                    kjEnv,
                    kjEnv,
                    kjEnv,
                    kjEnv,
                    kjEnv};
        s.cent.vd = 350;
        s.sh = 0.1;
        s.sc = 1;
        // The variable-speed models make the design lift (6, 38) near their
        // highest speed, as a centrifugal's drive does: the head rises with
        // the square of the speed, so the surge line at the highest speed
        // stays in a centrifugal's range, and the lower speeds serve the
        // smaller lifts of part load and cool condensing water.
        s.rpmLo = 30;
        s.rpmHi = 50;
        s.nomSpeed = 45;
        v.push_back(s);
        s.serialNo = 351;
        s.name = "KJM";
        s.models = models({{"KJM-060", 1.0, 1}, {"KJM-100", 1.65, 2}});
        s.cent.vd = 100;
        s.env = s.env2 = s.env3 = s.env7 = s.env8 = env(2, 21, 21, 58, 99, 10);
        s.rpmLo = 130;
        s.rpmHi = 225;
        s.nomSpeed = 190;
        s.startSpeed = 200;
        s.voltOnlySupply = true;
        v.push_back(s);
    }
    {
        SeriesDef s{131,
                    "DZ",
                    "DZ",
                    "A",
                    "5",
                    "40",
                    Kind::Group13,
                    {"R134a", "R22", "R407C"},
                    models({{"DZ-160", 1.0, 1}, {"DZ-240", 1.5, 2}, {"DZ-330", 2.05, 3}}),
                    screw(300, 3.0),
                    {},
                    6,
                    38,
                    env(-25, 15, 25, 60, 12, 15),
                    env(-30, 10, 25, 60, 14, 20),
                    env(-25, 15, 25, 60, 12, 15),
                    env(-25, 15, 25, 60, 12, 15),
                    env(-25, 15, 25, 60, 12, 15)};
        v.push_back(s);
    }
    const Env gq2Env = env(-35, 5, 20, 55, 22, 20);
    {
        SeriesDef s{121,
                    "GQII",
                    "GQII",
                    "A",
                    "-20",
                    "40",
                    Kind::Group10,
                    {"R404A", "R22"},
                    models({{"GQII-180", 1.0, 1}, {"GQII-270", 1.5, 2}}),
                    screw(420, 4.4),
                    {},
                    6,
                    38,
                    gq2Env,
                    env(-35, -10, 20, 50, 22, 25),
                    env(-35, 0, 20, 50, 22, 22),
                    env(-35, 0, 20, 50, 22, 22),
                    gq2Env};
        s.ecoGasSh = 5;
        v.push_back(s);
        s.serialNo = 122;
        s.name = "GQII-V";
        s.kind = Kind::Group10Vs;
        s.models = models({{"GQII-180V", 1.0, 1}, {"GQII-270V", 1.5, 2}});
        s.rpmLo = 20;
        s.rpmHi = 80;
        s.voltOnlySupply = true;
        v.push_back(s);
    }
    {
        const Env gw = env(-5, 30, 40, 85, 8, 25);
        SeriesDef s{141,
                    "GW",
                    "GW",
                    "A",
                    "15",
                    "65",
                    Kind::FitFixed,
                    {"R134a", "R245fa"},
                    models({{"GW-80", 1.0, 1}, {"GW-120", 1.5, 2}, {"GW-160", 2.0, 3}}),
                    screw(200, 2.2),
                    {},
                    6,
                    38,
                    gw,
                    gw,
                    gw,
                    gw,
                    gw};
        v.push_back(s);
    }
    {
        const Env yd = env(-10, 15, 25, 55, 8, 15);
        SeriesDef s{151,
                    "YD",
                    "YD",
                    "A",
                    "5",
                    "40",
                    Kind::Group15,
                    {"R134a", "R513A"},
                    models({{"YD-56B", 1.0, 5620}, {"YD-85B", 1.5, 8530}, {"YD-152C", 2.7, 9000}}),
                    screw(190, 2.6),
                    {},
                    6,
                    38,
                    yd,
                    yd,
                    yd,
                    yd,
                    yd};
        v.push_back(s);
    }
    for (auto& s : v)
        if (s.kind == Kind::FitPerSpeed || s.kind == Kind::Group10Vs)
            s.nomSpeed = 50;
    return v;
}

// Ref_No values picked by the engine's special lists (compared as text,
// partly as ranges in character order). The demonstration numbers must stay
// clear of all of them, so the generic calculation paths apply.
bool isSpecialRefNo(const QString& r)
{
    static const QStringList exact = {"99",  "145", "146", "220", "212", "100", "186", "139", "140", "141", "221",
                                      "63",  "64",  "80",  "81",  "82",  "86",  "91",  "92",  "95",  "219", "68",
                                      "69",  "98",  "36",  "113", "114", "115", "116", "137", "138", "106", "107",
                                      "108", "109", "122", "126", "128", "188", "194", "196", "105", "111", "150"};
    if (exact.contains(r))
        return true;
    auto in = [&](const char* lo, const char* hi) {
        return QString::compare(r, QLatin1String(lo)) >= 0 && QString::compare(r, QLatin1String(hi)) <= 0;
    };
    return in("65", "69") || in("222", "225") || in("227", "230") || in("139", "144");
}

// ModelNo values with a meaning of their own (limits, ranges, captions).
bool isSpecialModelNo(int n)
{
    const QString t = QString::number(n);
    auto in = [&](const char* lo, const char* hi) {
        return QString::compare(t, QLatin1String(lo)) >= 0 && QString::compare(t, QLatin1String(hi)) <= 0;
    };
    const int bands[][2] = {{2431, 2439}, {2451, 2459}, {2471, 2479}, {2491, 2499}, {2883, 2891}, {2903, 2911}};
    for (const auto& b : bands)
        if (n >= b[0] && n <= b[1])
            return true;
    return n == 2567 || n == 2065 || n == 2066 || n == 2244 || n == 2250 || n == 2262 || in("2359", "2361") ||
           in("2362", "2364") || in("2369", "2371") || in("2999", "3001");
}

// ---------------------------------------------------------------------------
// Envelopes
// ---------------------------------------------------------------------------

struct Polygon {
    std::vector<std::pair<double, double>> pts;  // rising TE along the top, falling along the bottom
    double top(double te) const { return along(te, true); }
    double bottom(double te) const { return along(te, false); }
    bool contains(double te, double tc) const
    {
        if (pts.empty() || te < pts.front().first - 1e-9 || te > pts[pts.size() / 2].first + 1e-9)
            return false;
        return tc <= top(te) + 1e-9 && tc >= bottom(te) - 1e-9;
    }
    double teMin() const { return pts.front().first; }
    double teMax() const { return pts[pts.size() / 2].first; }
    double along(double te, bool upper) const
    {
        const size_t half = pts.size() / 2;
        const size_t b = upper ? 0 : half;
        for (size_t i = b; i + 1 < b + half; ++i) {
            const auto& p = pts[i];
            const auto& q = pts[i + 1];
            const double lo = std::min(p.first, q.first), hi = std::max(p.first, q.first);
            if (te >= lo - 1e-9 && te <= hi + 1e-9) {
                if (hi == lo)
                    return upper ? std::max(p.second, q.second) : std::min(p.second, q.second);
                return p.second + (q.second - p.second) * (te - p.first) / (q.first - p.first);
            }
        }
        return upper ? -1e9 : 1e9;
    }
};

double round1(double x)
{
    return std::round(x * 10.0) / 10.0;
}

// Polygon of the envelope: corners every 5 K of TE (and at the ends).
Polygon makePolygon(const Fluid& f, const Env& e)
{
    std::vector<double> tes;
    for (double t = e.teMin; t < e.teMax - 1e-9; t = std::floor(t / 5.0 + 1e-9) * 5.0 + 5.0)
        tes.push_back(t);
    tes.push_back(e.teMax);
    Polygon p;
    std::vector<std::pair<double, double>> top, bottom;
    for (double te : tes) {
        double tc = e.tcMax;
        if (e.maxPr < 90)
            tc = std::min(tc, f.satP(e.maxPr * f.satT(te).p2).t2);
        tc = std::floor(tc * 10.0 + 1e-6) / 10.0;
        const double lo = round1(std::max(e.tcMin, te + e.minDt));
        top.push_back({te, std::max(tc, lo + 5)});
        bottom.push_back({te, lo});
    }
    if (top.size() == 1) {
        // Keep a polygon: a narrow strip of 1 K.
        top.push_back({top[0].first + 1, top[0].second});
        bottom.insert(bottom.begin(), {bottom[0].first + 1, bottom[0].second});
        std::swap(bottom[0], bottom[1]);
    }
    p.pts = top;
    for (auto it = bottom.rbegin(); it != bottom.rend(); ++it)
        p.pts.push_back(*it);
    return p;
}

// Points of a TE/TC grid inside the polygon.
std::vector<std::pair<double, double>> gridIn(const Polygon& poly, double step)
{
    std::vector<std::pair<double, double>> g;
    if (poly.pts.empty())
        return g;
    const double t0 = std::ceil(poly.teMin() / step - 1e-9) * step;
    for (double te = t0; te <= poly.teMax() + 1e-9; te += step)
        for (double tc = 0; tc <= 100 + 1e-9; tc += step)
            if (poly.contains(te, tc))
                g.push_back({te, tc});
    return g;
}

// ---------------------------------------------------------------------------
// Writers
// ---------------------------------------------------------------------------

QString num(double v, int digits = 10)
{
    if (v == 0)
        return QStringLiteral("0");
    return QString::fromStdString(FileFloatGeneral(v, digits));
}

QString coef(double v)
{
    return num(v, 17);
}

struct Builder {
    std::map<QString, Table>* t;
    QStringList* report;
    QString error;
    int nextRefNo = 301;
    int nextModelNo = 1001;
    std::map<int, std::unique_ptr<Fluid>> fluids;
    QString refpropsDir;

    Table& table(const QString& name) { return (*t)[name]; }

    const Fluid* fluid(int n)
    {
        auto it = fluids.find(n);
        if (it != fluids.end())
            return it->second.get();
        auto f = std::make_unique<Fluid>();
        if (!f->load(refpropsDir, n, &error))
            return nullptr;
        return (fluids[n] = std::move(f)).get();
    }

    bool fail(const QString& why)
    {
        if (error.isEmpty())
            error = why;
        return false;
    }

    void note(const QString& s)
    {
        if (report)
            report->append(s);
    }
};

void initTables(std::map<QString, Table>& t)
{
    auto fields = [](std::initializer_list<const char*> l) {
        QStringList r;
        for (const char* s : l)
            r << QString::fromLatin1(s);
        return r;
    };
    t["Param"].fields = fields({"Version", "BuildDate", "PassWord", "Set_Unit", "int_Lang", "Version2"});
    t["Serial"].fields = fields({"SerialName", "SerialNo", "region", "MainSerialName", "TE", "TC"});
    t["Ref_Kind"].fields =
        fields({"SerialNo", "Ref_Kind", "Ref_No", "K_Value", "TE_Hi", "TE_Lo", "TC_Hi", "TC_Lo", "SH", "SC"});
    QStringList model = fields({"RefNo", "ModelName", "ModelSerial", "ModelNo", "V_Ratio", "M_Ratio", "Q_Times",
                                "P_Times", "Amp_Limit", "Part_Q_RATIO", "Part_P_RATIO", "Part_Limit", "Part_Limit_Eco",
                                "ModelSymbol", "Std_50Hz_Volume", "RPM_Limit_Lo", "RPM_Limit_Hi"});
    for (int i = 0; i < 10; ++i)
        model << QStringLiteral("PF_X%1").arg(i);
    model << fields({"KJ_Pr1", "Pm_A", "Pm_B", "Pm_C", "JZ_Vi_Lo", "JZ_Vi_Hi", "ECOPower_A", "ECOPower_B", "ECOPower_C",
                     "PF_m", "PF_s"});
    t["Model"].fields = model;
    t["Power"].fields = fields({"ModelNo", "Hz", "Volt"});
    t["Data"].fields = fields({"Serial_Type", "REFRI", "TE", "TC", "RPM", "CAPACITY", "POWER", "Flag"});
    QStringList dn = fields({"Ref_No", "ModelNo", "Performance", "RPMIGV", "partload", "ECO"});
    for (int i = 0; i < 35; ++i)
        dn << QStringLiteral("C%1").arg(i);
    dn << fields({"Tem", "Tes", "Tcm", "Tcs", "amp"});
    for (int i = 0; i < 10; ++i)
        dn << QStringLiteral("pr%1").arg(i);
    t["DataNEW"].fields = dn;
    for (const char* r : {"Ref_Range", "Ref_Range_2", "Ref_Range_3", "Ref_Range_7", "Ref_Range_8"})
        t[r].fields = fields({"TE", "TC", "Sequence", "Ref_No"});
    for (int step = 0; step <= 100; step += 10)
        t[QStringLiteral("KJ_Range_%1").arg(step, 2, 10, QLatin1Char('0'))].fields =
            fields({"Ref_No", "ModelName", "Sequence", "TE", "TC"});
    t["KJ_motor"].fields = fields({"ModelNo", "Hz", "Volt", "Current1"});
}

void addRange(Builder& b, const QString& table, int refNo, const Polygon& p)
{
    int seq = 1;
    for (const auto& [te, tc] : p.pts)
        b.table(table).rows.push_back({num(te), num(tc), QString::number(seq++), QString::number(refNo)});
}

void addKjRange(Builder& b, int step, int refNo, const QString& model, const Polygon& p)
{
    int seq = 1;
    const QString name = QStringLiteral("KJ_Range_%1").arg(step, 2, 10, QLatin1Char('0'));
    for (const auto& [te, tc] : p.pts)
        b.table(name).rows.push_back({QString::number(refNo), model, QString::number(seq++), num(te), num(tc)});
}

void addData(Builder& b, int group, const QString& ref, double te, double tc, double rpm, double q, double p)
{
    b.table("Data").rows.push_back(
        {QString::number(group), ref, num(te), num(tc), num(rpm), num(q, 8), num(p, 8), QStringLiteral("0")});
}

// A stored 15-term row, the polynomial times `factor`. The engine multiplies
// the "P" and "Q" rows by the model's P_Times and Q_Times, so those rows
// hold the base machine (factor 1) whatever model they belong to; the other
// quantities are the model's own.
void addPoly15(Builder& b, int refNo, int modelNo, const QString& code, int rpm, int partload, int eco, const Poly15& p,
               double factor)
{
    QStringList r = {QString::number(refNo), QString::number(modelNo),  code,
                     QString::number(rpm),   QString::number(partload), QString::number(eco)};
    for (int i = 0; i < 35; ++i)
        r << (i < 15 ? coef(p.c[i] * factor) : QStringLiteral("0"));
    r << num(p.Tem) << num(p.Tes) << num(p.Tcm) << num(p.Tcs) << QStringLiteral("1");
    for (int i = 0; i < 10; ++i)
        r << QStringLiteral("0");
    b.table("DataNEW").rows.push_back(r);
}

void addPoly35(Builder& b, int refNo, int modelNo, const QString& code, int rpm, const Poly35& p, double factor)
{
    QStringList r = {QString::number(refNo), QString::number(modelNo), code,
                     QString::number(rpm),   QStringLiteral("100"),    QStringLiteral("1")};
    for (int i = 0; i < 35; ++i)
        r << coef(p.c[i] * factor);
    r << num(p.Tem) << num(p.Tes) << num(p.Tcm) << num(p.Tcs) << num(p.amp);
    for (int i = 0; i < 10; ++i)
        r << QStringLiteral("0");
    b.table("DataNEW").rows.push_back(r);
}

// A model of the point (TE, TC) that works each point out once for all the
// quantities fitted from it.
std::function<PointResult(const Conditions&)> remembered(std::function<PointResult(const Conditions&)> fn)
{
    auto known = std::make_shared<std::map<std::pair<double, double>, PointResult>>();
    return [fn = std::move(fn), known](const Conditions& c) {
        auto it = known->find({c.te, c.tc});
        if (it == known->end())
            it = known->emplace(std::make_pair(c.te, c.tc), fn(c)).first;
        return it->second;
    };
}

// Points a stored 15-term polynomial is fitted on (a 2.5 K grid over its
// domain with the domain's edges) and checked on (a 1 K grid with the
// edges), with the rating superheat and subcooling.
struct FitGrid {
    std::vector<std::pair<double, double>> fit, check;
    double sh = 10, sc = 5;
};

// Fits z(te, tc) over the grid and checks the fit against the model on the
// check points.
bool fit15(Builder& b, const QString& what, const FitGrid& g, const std::function<double(const Conditions&)>& fn,
           Poly15* out)
{
    std::vector<double> te, tc, z;
    for (const auto& [a, c] : g.fit) {
        te.push_back(a);
        tc.push_back(c);
        z.push_back(fn(Conditions{a, c, g.sh, g.sc}));
    }
    if (g.fit.size() < 15 || !fitPoly15(te, tc, z, false, out))
        return b.fail(what + QStringLiteral(": fit failed"));
    std::vector<double> want;
    double zmax = 0, err = 0;
    for (const auto& [a, c] : g.check) {
        want.push_back(fn(Conditions{a, c, g.sh, g.sc}));
        zmax = std::max(zmax, std::fabs(want.back()));
    }
    for (size_t i = 0; i < g.check.size(); ++i)
        err = std::max(err, std::fabs(evalPoly15(*out, g.check[i].first, g.check[i].second) - want[i]) /
                                std::max(std::fabs(want[i]), 0.2 * zmax));
    // Capacity and power within 1 %; the economizer and oil flows and the
    // economizer pressure (secondary figures, with a soft knee where the
    // economizer fades out at low pressure ratios) within 5 % (of at least a
    // fifth of their largest value). Economized capacity and power
    // (two-stage, with the same knee) within 1.5 %.
    const bool primary = what.endsWith(QLatin1String(" P")) || what.endsWith(QLatin1String(" Q"));
    const bool eco = what.endsWith(QLatin1String(" eco"));
    if (err > (primary ? 0.01 : eco ? 0.015 : 0.05))
        return b.fail(QStringLiteral("%1: stored polynomial deviates %2 % from the model").arg(what).arg(err * 100));
    return true;
}

// Power-factor curve of a screw motor, 66 + 30 u - 8 u^2 (%) in the load
// u = P / P_rated: about 72 % at light load, 88 % at full load. Stored in
// the variable the engine evaluates the curve in: the power in kW at 50 Hz
// for most groups; for groups 9 and 10 (the rating of group 9, the model
// selection of both) the normalised x = (P - PF_m) / PF_s with PF_m =
// P_rated and PF_s = P_rated / 2 (u = 1 + x / 2), which gives 88 + 7 x - 2 x^2.
// The frequency-controlled screws (groups 4 and 5) carry their motor's curve
// too: their power and current are the motor's, without the converter.
std::array<double, 10> pfCurve(double ratedKw, bool normalised)
{
    std::array<double, 10> c{};
    if (normalised) {
        c[0] = 88;
        c[1] = 7;
        c[2] = -2;
        return c;
    }
    c[0] = 66;
    c[1] = 30 / ratedKw;
    c[2] = -8 / (ratedKw * ratedKw);
    return c;
}

struct SeriesContext {
    const SeriesDef* s;
    int group;
};

// Model rows of one refrigerant, with their supplies (and motor currents).
std::vector<int> addModels(Builder& b, const SeriesDef& s, int refNo, double baseRatedKw, double k,
                           const std::function<void(QStringList&, const ModelDef&)>& extra)
{
    std::vector<int> nos;
    for (const ModelDef& m : s.models) {
        int no = b.nextModelNo++;
        while (isSpecialModelNo(no))
            no = b.nextModelNo++;
        nos.push_back(no);
        // The capacity and power multipliers are the model's size relative
        // to the base machine on every path: the rating points of a series
        // group are the base machine's (the fits and the selection scale
        // them), and the stored "P" and "Q" rows are scaled by them too.
        const double times = m.scale;
        const bool isKj = s.kind == Kind::KJ3 || s.kind == Kind::KJ35;
        const double rated = baseRatedKw * m.scale;
        const int group = serialTypeOf(s.serialNo);
        const auto pf = pfCurve(rated, group == 9 || group == 10);
        const double vol = isKj ? s.cent.vd * m.scale : s.screw.vs * m.scale;
        QStringList r = {QString::number(refNo), m.name, QString::number(m.modelSerial), QString::number(no),
                         // V_Ratio: economizer port. The port pressure
                         // (evaporating pressure times V_Ratio^k, plus a
                         // tenth of the lift) stays below the liquid's
                         // saturation down to lifts of about 20 K, where a
                         // screw's economizer stops paying.
                         num(isKj ? 1.6 : 1.35),
                         num(1.3),                                                   // M_Ratio: injection port
                         num(times), num(times),                                     // Q_Times, P_Times
                         num(std::round(rated * 1000 / 380 / 0.85 / 1.732 * 1.25)),  // Amp_Limit
                         num(1), num(1),                                             // part-load ratios
                         QStringLiteral("25"), QStringLiteral("50"), m.name, num(vol, 8), QString::number(s.rpmLo),
                         QString::number(s.rpmHi)};
        for (int i = 0; i < 10; ++i)
            r << num(pf[i], 12);
        // KJ_Pr1, Pm_A, Pm_B, Pm_C, JZ_Vi_Lo, JZ_Vi_Hi, ECOPower_A..C, PF_m, PF_s
        r << num(1) << num(0) << num(0) << num(0) << num(2.2) << num(4.8) << num(0) << num(0) << num(0) << num(rated, 8)
          << num(rated / 2, 8);
        if (extra)
            extra(r, m);
        b.table("Model").rows.push_back(r);
        // Supplies.
        struct Sup {
            int hz, volt;
        };
        const Sup sups[] = {{50, 380}, {50, 400}, {60, 460}};
        for (const Sup& sp : sups)
            b.table("Power").rows.push_back({QString::number(no), QString::number(sp.hz), QString::number(sp.volt)});
    }
    Q_UNUSED(k);
    return nos;
}

int fieldIndex(const Builder& b, const char* table, const char* field)
{
    return (*b.t)[QString::fromLatin1(table)].fields.indexOf(QString::fromLatin1(field));
}

// Checks one rated point for plausibility.
bool plausible(Builder& b, const QString& what, const Fluid& f, const Conditions& c, const PointResult& r,
               bool acCondition)
{
    if (!r.ok)
        return b.fail(what + QStringLiteral(": no result"));
    if (acCondition && (r.cop() < 1.5 || r.cop() > 9))
        return b.fail(QStringLiteral("%1: COP %2 out of 1.5..9").arg(what).arg(r.cop()));
    const double td = dischargeFromPower(f, c, r.p, r.mMain + r.mEco);
    if (td <= c.tc)
        return b.fail(QStringLiteral("%1: discharge %2 not above condensing").arg(what).arg(td));
    return true;
}

// The engine's reading of a range polygon as a band.
Band bandOf(const Polygon& poly)
{
    return polygonBand(poly.pts);
}

// Points of a band: TE every `step` K and at both ends of the span; at each
// TE both limits of the band and the TC steps between them. With
// `edges` false only the points on the step grid.
std::vector<std::pair<double, double>> pointsIn(const Band& b, double step, bool edges = true)
{
    std::vector<std::pair<double, double>> g;
    if (!b.at || b.teMin > b.teMax)
        return g;
    std::vector<double> tes;
    if (edges)
        tes.push_back(b.teMin);
    for (double te = std::ceil(b.teMin / step - 1e-9) * step; te <= b.teMax + 1e-9; te += step)
        if (!edges || (te > b.teMin + 1e-6 && te < b.teMax - 1e-6))
            tes.push_back(te);
    if (edges && b.teMax > b.teMin)
        tes.push_back(b.teMax);
    for (double te : tes) {
        const auto [lo, hi] = b.at(te);
        if (lo > hi + 1e-9)
            continue;
        if (edges)
            g.push_back({te, lo});
        for (double tc = std::ceil(lo / step - 1e-9) * step; tc <= hi + 1e-9; tc += step)
            if (!edges || (tc > lo + 1e-6 && tc < hi - 1e-6))
                g.push_back({te, tc});
        if (edges && hi > lo)
            g.push_back({te, hi});
    }
    return g;
}

// Polygon of a band with a vertex every 1 K of TE (and at the ends), in the
// engine's order; TEs where the band is less than 1 K wide are left out.
Polygon polygonOf(const Band& b)
{
    std::vector<std::pair<double, double>> top, bottom;
    std::vector<double> tes = {b.teMin};
    for (double te = std::floor(b.teMin) + 1; te < b.teMax - 1e-6; te += 1)
        tes.push_back(te);
    tes.push_back(b.teMax);
    for (double te : tes) {
        const auto [lo, hi] = b.at(te);
        if (hi < lo + 1)
            continue;
        top.push_back({te, std::floor(hi * 100 + 1e-6) / 100});
        bottom.push_back({te, std::ceil(lo * 100 - 1e-6) / 100});
    }
    Polygon p;
    if (top.size() < 2)
        return p;
    p.pts = top;
    for (auto it = bottom.rbegin(); it != bottom.rend(); ++it)
        p.pts.push_back(*it);
    return p;
}

// ---------------------------------------------------------------------------
// Screw series
// ---------------------------------------------------------------------------

// The next refrigerant number, skipping those the rating form treats apart.
int takeRefNo(Builder& b)
{
    int refNo = b.nextRefNo++;
    while (isSpecialRefNo(QString::number(refNo)))
        refNo = b.nextRefNo++;
    return refNo;
}

bool buildScrewSeries(Builder& b, const SeriesDef& s)
{
    const int group = serialTypeOf(s.serialNo);
    for (const QString& ref : s.refs) {
        const RefInfo ri = refInfo(ref);
        const Fluid* f = b.fluid(ri.table);
        if (!f)
            return false;
        const int refNo = takeRefNo(b);
        ScrewSpec spec = s.screw;
        spec.k = ri.k;
        const Polygon poly = makePolygon(*f, s.env);
        b.table("Ref_Kind")
            .rows.push_back({QString::number(s.serialNo), ref, QString::number(refNo), num(ri.k), num(s.env.teMax),
                             num(s.env.teMin), num(s.env.tcMax), num(s.env.tcMin), num(s.sh), num(s.sc)});
        addRange(b, "Ref_Range", refNo, poly);
        addRange(b, "Ref_Range_2", refNo, makePolygon(*f, s.env2));
        addRange(b, "Ref_Range_3", refNo, makePolygon(*f, s.env3));
        addRange(b, "Ref_Range_7", refNo, makePolygon(*f, s.env7));
        addRange(b, "Ref_Range_8", refNo, makePolygon(*f, s.env8));

        const auto [dte, dtc] = defaultPoint(s);
        if (!poly.contains(dte, dtc))
            return b.fail(QStringLiteral("%1 %2: default point (%3, %4) outside the envelope")
                              .arg(s.name, ref)
                              .arg(dte)
                              .arg(dtc));
        {
            Conditions c{dte, dtc, s.sh, s.sc};
            const PointResult r = screwPoint(*f, spec, c);
            if (!plausible(b, QStringLiteral("%1 %2 default point").arg(s.name, ref), *f, c, r, dte >= 0))
                return false;
            b.note(QStringLiteral("%1 %2: default (%3, %4): %5 kW / %6 kW, COP %7")
                       .arg(s.name, ref)
                       .arg(dte)
                       .arg(dtc)
                       .arg(r.q, 0, 'f', 1)
                       .arg(r.p, 0, 'f', 1)
                       .arg(r.cop(), 0, 'f', 2));
        }
        Conditions design;
        design.te = 5;
        design.tc = 40;
        design.sh = s.sh;
        design.sc = s.sc;
        if (!poly.contains(design.te, design.tc)) {
            design.te = std::clamp(5.0, poly.teMin(), poly.teMax());
            design.tc = (poly.top(design.te) + poly.bottom(design.te)) / 2;
        }
        const PointResult rated = screwPoint(*f, spec, design);
        const std::vector<int> modelNos = addModels(b, s, refNo, rated.p, ri.k, {});

        // Rating points of the base machine (every group fits them before
        // its calculation; the stored-polynomial groups only refresh their
        // state from the fit). The screws of groups 10 and 12 always run
        // with their economizer (the rating form ticks it for good): their
        // rating points are the machine with it, as their stored "P" and
        // "Q" are.
        EcoSpec asRated;
        if (s.kind == Kind::Group10 || s.kind == Kind::Group10Vs) {
            asRated.on = true;
            asRated.gasSuperheat = s.ecoGasSh;
        }
        const auto grid = gridIn(poly, 5.0);
        if (grid.size() < 10)
            return b.fail(QStringLiteral("%1 %2: envelope too small").arg(s.name, ref));
        std::vector<int> speeds = {2950};
        if (s.kind == Kind::FitPerSpeed)
            speeds = {20, 30, 40, 50, kInverterTopHz};
        for (int sp : speeds) {
            const double r = s.kind == Kind::FitPerSpeed ? sp / 50.0 : 1.0;
            for (const auto& [te, tc] : grid) {
                Conditions c{te, tc, s.sh, s.sc};
                const PointResult pr = screwPoint(*f, spec, c, r, asRated);
                const bool ac = te >= 0 && te <= 10 && tc >= 35 && tc <= 50;
                if (!plausible(b, QStringLiteral("%1 %2 (%3, %4) speed %5").arg(s.name, ref).arg(te).arg(tc).arg(sp),
                               *f, c, pr, ac))
                    return false;
                // The power input of the frequency-controlled screws is the
                // motor's (without the converter), as for every screw.
                addData(b, group, ref, te, tc, sp, pr.q, pr.p);
            }
        }
        {
            const double cop = rated.cop();
            b.note(QStringLiteral("%1 %2: Ref_No %3, base %4 kW / %5 kW, COP %6 at (%7, %8)")
                       .arg(s.name, ref)
                       .arg(refNo)
                       .arg(rated.q, 0, 'f', 1)
                       .arg(rated.p, 0, 'f', 1)
                       .arg(cop, 0, 'f', 2)
                       .arg(design.te)
                       .arg(design.tc));
        }

        // Stored polynomials, fitted over a finer grid inside the whole domain
        // and checked on a still finer one.
        if (s.kind == Kind::FitFixed || s.kind == Kind::FitPerSpeed)
            continue;
        // The domain: every range polygon the limit checks may choose for
        // the series (by economizer, part load or speed).
        std::vector<Band> ranges;
        for (const Env* e : {&s.env, &s.env2, &s.env3, &s.env7, &s.env8})
            ranges.push_back(bandOf(makePolygon(*f, *e)));
        const Band domain = unite(ranges);
        FitGrid fitGrid{pointsIn(domain, 2.5), pointsIn(domain, 1.0), s.sh, s.sc};
        const QString tag = QStringLiteral("%1 %2").arg(s.name, ref);
        if (s.kind == Kind::Group2 || s.kind == Kind::Group15) {
            Poly15 pp, pq;
            const auto point = remembered([&](const Conditions& c) { return screwPoint(*f, spec, c); });
            if (!fit15(
                    b, tag + " P", fitGrid, [&](const Conditions& c) { return point(c).p * 1000; }, &pp) ||
                !fit15(
                    b, tag + " Q", fitGrid, [&](const Conditions& c) { return point(c).q * 1000; }, &pq))
                return false;
            for (int i = 0; i < s.models.size(); ++i) {
                addPoly15(b, refNo, modelNos[i], "P", 50, 100, 0, pp, 1.0);
                addPoly15(b, refNo, modelNos[i], "Q", 50, 100, 0, pq, 1.0);
            }
        } else if (s.kind == Kind::Group2Eco || s.kind == Kind::Group13) {
            EcoSpec eco;
            eco.on = true;
            eco.gasSuperheat = s.ecoGasSh;
            const std::vector<int> loads =
                s.kind == Kind::Group13 ? std::vector<int>{25, 50, 75, 100} : std::vector<int>{100};
            for (int load : loads) {
                const double x = load / 100.0;
                Poly15 p1, q1, vc, pm, p0, q0;
                const auto ecoPt =
                    remembered([&](const Conditions& c) { return screwPoint(*f, spec, c, 1.0, eco, x); });
                const auto plain = remembered([&](const Conditions& c) { return screwPoint(*f, spec, c, 1.0, {}, x); });
                // The economizer pressure falls with the slide valve.
                auto pmAt = [&](const Conditions& c) {
                    const PointResult r = ecoPt(c);
                    return (r.pe + (r.pm - r.pe) * (0.6 + 0.4 * x)) * 1000;
                };
                const QString t = tag + QStringLiteral(" load %1").arg(load);
                if (!fit15(
                        b, t + " P eco", fitGrid, [&](const Conditions& c) { return ecoPt(c).p * 1000; }, &p1) ||
                    !fit15(
                        b, t + " Q eco", fitGrid, [&](const Conditions& c) { return ecoPt(c).q * 1000; }, &q1) ||
                    !fit15(
                        b, t + " Vc", fitGrid, [&](const Conditions& c) { return ecoPt(c).vEco * 1000; }, &vc) ||
                    !fit15(b, t + " Pm", fitGrid, pmAt, &pm) ||
                    !fit15(
                        b, t + " P", fitGrid, [&](const Conditions& c) { return plain(c).p * 1000; }, &p0) ||
                    !fit15(
                        b, t + " Q", fitGrid, [&](const Conditions& c) { return plain(c).q * 1000; }, &q0))
                    return false;
                for (int i = 0; i < s.models.size(); ++i) {
                    const double m = s.models[i].scale;
                    addPoly15(b, refNo, modelNos[i], "P", 50, load, 1, p1, 1.0);
                    addPoly15(b, refNo, modelNos[i], "Q", 50, load, 1, q1, 1.0);
                    addPoly15(b, refNo, modelNos[i], "Vc", 50, load, 1, vc, m);
                    addPoly15(b, refNo, modelNos[i], "Pm", 50, load, 1, pm, 1.0);
                    addPoly15(b, refNo, modelNos[i], "P", 50, load, 0, p0, 1.0);
                    addPoly15(b, refNo, modelNos[i], "Q", 50, load, 0, q0, 1.0);
                }
            }
        } else if (s.kind == Kind::Group10 || s.kind == Kind::Group10Vs) {
            EcoSpec eco;
            eco.on = true;
            eco.gasSuperheat = s.ecoGasSh;
            std::vector<int> speeds10 = {50};
            if (s.kind == Kind::Group10Vs)
                speeds10 = {20, 30, 40, 50, 60, 70, 80};
            for (int sp : speeds10) {
                const double r = sp / 50.0;
                const auto ecoPt = remembered([&](const Conditions& c) { return screwPoint(*f, spec, c, r, eco); });
                Poly15 pp, pq, pv, ppm, pvo;
                const QString t = tag + QStringLiteral(" %1 Hz").arg(sp);
                // "Pm" is stored in bar; the engine turns it into kgf/cm2.
                if (!fit15(
                        b, t + " P", fitGrid, [&](const Conditions& c) { return ecoPt(c).p * 1000; }, &pp) ||
                    !fit15(
                        b, t + " Q", fitGrid, [&](const Conditions& c) { return ecoPt(c).q * 1000; }, &pq) ||
                    !fit15(
                        b, t + " V", fitGrid, [&](const Conditions& c) { return ecoPt(c).vEco * 1000; }, &pv) ||
                    !fit15(
                        b, t + " Pm", fitGrid, [&](const Conditions& c) { return ecoPt(c).pm * 0.980665 * 1000; },
                        &ppm) ||
                    !fit15(
                        b, t + " Vo", fitGrid,
                        [&](const Conditions& c) {
                            const PointResult x = ecoPt(c);
                            return spec.vs * r * 0.006 * (1 + 0.015 * (x.pc - x.pe)) * 1000;
                        },
                        &pvo))
                    return false;
                for (int i = 0; i < s.models.size(); ++i) {
                    const double m = s.models[i].scale;
                    addPoly15(b, refNo, modelNos[i], "P", sp, 100, 1, pp, 1.0);
                    addPoly15(b, refNo, modelNos[i], "Q", sp, 100, 1, pq, 1.0);
                    addPoly15(b, refNo, modelNos[i], "V", sp, 100, 1, pv, m);
                    addPoly15(b, refNo, modelNos[i], "Pm", sp, 100, 1, ppm, 1.0);
                    addPoly15(b, refNo, modelNos[i], "Vo", sp, 100, 1, pvo, m);
                }
            }
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Centrifugal (KJ) series
// ---------------------------------------------------------------------------

// The surge envelope the rating form draws for the guide-vane series: the
// condensing limit at each TE is the dew temperature at the maximum pressure
// ratio times the evaporating pressure; the lower limit, the TE span and the
// clamps depend on the series group.
struct SurgeRule {
    double teMin, teMax, top, bottom;
    enum Lower { TePlus10, UpperMinus25, Ratio12 } lower;
};

SurgeRule surgeRule(int group)
{
    switch (group) {
    case 33: return {-8, 20, 60, 20, SurgeRule::UpperMinus25};
    case 35: return {2, 21, 58, 21, SurgeRule::Ratio12};
    default:  // 3, 34
        return {-8, 20, 50, 20, SurgeRule::TePlus10};
    }
}

// Dew temperature at `ratio` times the evaporating pressure at te, not above
// `top` (the property table is read only below it).
double ratioTc(const Fluid& f, double ratio, double te, double top)
{
    const double p = ratio * f.satT(te).p2;
    if (!(p > 0))
        return -1e9;
    if (p >= f.satT(top).p2)
        return top;
    return f.satP(p).t2;
}

Band surgeBand(const Fluid& f, const SurgeRule& r, double maxRatio)
{
    Band b;
    b.teMin = r.teMin;
    b.teMax = r.teMax;
    b.at = [&f, r, maxRatio](double te) {
        auto clamp = [&](double v) { return std::max(r.bottom, std::min(r.top, v)); };
        const double upper = ratioTc(f, maxRatio, te, r.top);
        // A surge line below the lowest condensing temperature: the form
        // draws no envelope at this TE (the clamped limits coincide).
        if (upper < r.bottom)
            return std::make_pair(1.0, 0.0);
        const double lower = r.lower == SurgeRule::TePlus10       ? te + 10
                             : r.lower == SurgeRule::UpperMinus25 ? upper - 25
                                                                  : ratioTc(f, 1.2, te, r.top);
        return std::make_pair(clamp(lower), clamp(upper));
    };
    return b;
}

// The maximum pressure ratio of a guide-vane model as the rating form
// computes it from the model's coefficients (PF_X0 .. PF_X9): a polynomial
// in the opening (%) for the fixed-speed groups; for the variable-speed
// groups the general formula in x = opening / 10 and y = speed / 10 (group
// 34) or / 100 (group 35).
struct RatioCurve {
    std::array<double, 10> c{};
    bool vfd = false;
    double ydiv = 1;
    double operator()(double opening, double speed) const
    {
        if (!vfd) {
            const double x = opening;
            return c[0] + c[1] * x + c[2] * x * x + c[3] * x * x * x + c[4] * x * x * x * x;
        }
        const double x = opening / 10, y = speed / ydiv;
        return c[0] + c[1] / x + c[2] * y + c[3] / (x * x) + c[4] * y * y + c[5] * y / x + c[6] / (x * x * x) +
               c[7] * y * y * y + c[8] * y * y / x + c[9] * y / (x * x);
    }
};

// One refrigerant of a guide-vane series: the machine matched to it and the
// figures every part of its tables is worked out from.
struct KjRef {
    KjRef(Builder& builder, const SeriesDef& series, const Fluid& fluid) : b(builder), s(series), f(fluid) {}

    Builder& b;
    const SeriesDef& s;
    const Fluid& f;
    QString ref;
    RefInfo ri{};
    int refNo = 0;
    int group = 0;
    bool vfd = false;
    SurgeRule rule{};
    CentrifugalSpec spec;
    Conditions design;
    QString tag;
    // Speeds (Hz) of the variable-speed models; the fixed-speed ones run
    // at the nominal speed. zStart: the speed the rating form starts at.
    double zLo = 0, zHi = 0, zStart = 0;
    // Above the ratio from the lowest TE to the highest condensing
    // temperature the envelope is clamped whole: higher ratios need no
    // fitting.
    double ratioCap = 0;
    RatioCurve curve;
    // The application range (the surge envelope fully open, inside the box).
    Band range;
    // Model values at a step (the opening itself) and speed; the check
    // grid holds the fit points, so each point is worked out once.
    std::map<std::tuple<int, double, double, double>, PointResult> known;

    double ratioOf(double z) const { return z / s.nomSpeed; }
    double zAt(int k, int n) const { return zLo + (zHi - zLo) * k / n; }

    // Surge pressure ratio of the model at the opening (%) and speed: the
    // lowest over the TE span, so that the envelope drawn with one
    // pressure ratio stays clear of surge at every TE.
    double surgeRatio(double opening, double z) const
    {
        double r = ratioCap;
        for (double te : {rule.teMin, (rule.teMin + rule.teMax) / 2, rule.teMax})
            r = std::min(r, surgePressureRatio(f, spec, te, s.sh, opening / 100.0, ratioOf(z)));
        return r;
    }

    Band envelope(double opening, double z) const { return surgeBand(f, rule, curve(opening, z)); }

    // The domain of a row at a speed: the envelopes of every opening it
    // serves, inside the application range.
    Band domainOf(double xLo, double xHi, double z) const
    {
        std::vector<Band> parts;
        for (int k = 0; k <= 8; ++k)
            parts.push_back(envelope(std::max(vfd ? 0.5 : 0.0, xLo + (xHi - xLo) * k / 8), z));
        return intersect(unite(parts), range);
    }

    PointResult model(int step, double te, double tc, double z)
    {
        auto it = known.find({step, te, tc, z});
        if (it == known.end())
            it = known
                     .emplace(std::make_tuple(step, te, tc, z),
                              centrifugalPoint(f, spec, Conditions{te, tc, s.sh, s.sc}, step / 100.0, ratioOf(z)))
                     .first;
        return it->second;
    }
};

// The maximum-pressure-ratio coefficients: a least-squares fit to the
// surge ratio that is kept below it, from 10 % to full opening (0 %
// for the fixed-speed models, whose curve is a polynomial in the
// opening). Where the fitted curve rises above the surge ratio, the
// point joins the fit with a large weight and a target just below
// the surge ratio, and leaves it again once the curve lies clearly
// below; the best curve found is lowered by its last excess. Below
// 10 % the variable-speed curve (in 1/x) cannot follow the surge
// ratio, which stays finite as the vanes close; there it is only
// kept below it, and a falling 1/x^3 term closes the envelope as the
// vanes close. Only where the surge ratio lies below the clamp:
// above it the whole box is open whatever the curve says.
bool fitRatioCurve(KjRef& kj)
{
    Builder& b = kj.b;
    const SeriesDef& s = kj.s;
    const bool vfd = kj.vfd;
    RatioCurve& curve = kj.curve;
    auto terms = [&](double x, double z) -> std::vector<double> {
        if (!vfd) {
            const double u = x / 100.0;
            return {1.0, u, u * u, u * u * u};
        }
        const double xx = x / 10.0, y = z / curve.ydiv;
        return {1.0, 1 / xx, y, 1 / (xx * xx), y * y, y / xx, 1 / (xx * xx * xx), y * y * y, y * y / xx, y / (xx * xx)};
    };
    auto toCurve = [&](const std::vector<double>& c) {
        RatioCurve r = curve;
        r.c = {};
        if (!vfd) {
            r.c[0] = c[0];
            r.c[1] = c[1] / 100;
            r.c[2] = c[2] / 1e4;
            r.c[3] = c[3] / 1e6;
        } else {
            for (int i = 0; i < 10; ++i)
                r.c[i] = c[i];
        }
        return r;
    };
    struct Sample {
        double x, z, surge;
        bool fit;  // in the plain least-squares set
    };
    std::vector<Sample> samples;
    const int speedsN = vfd ? 16 : 0;
    for (int k = 0; k <= speedsN; ++k) {
        const double hz = kj.zAt(k, std::max(speedsN, 1));
        std::vector<double> xs =
            vfd ? std::vector<double>{0.5, 1, 1.5, 2, 3, 4, 5, 6, 7, 8, 9} : std::vector<double>{0};
        for (int x = vfd ? 10 : 2; x <= 100; x += 2)
            xs.push_back(x);
        for (double x : xs) {
            const double surge = kj.surgeRatio(x, hz);
            if (surge < kj.ratioCap)
                samples.push_back({x, hz, surge, x >= (vfd ? 10 : 0) && std::fmod(x, vfd ? 10 : 4) == 0});
        }
    }
    std::vector<char> held(samples.size(), 0);
    double best = 1e9;
    for (int iter = 0; iter < 80; ++iter) {
        std::vector<std::vector<double>> A;
        std::vector<double> z;
        for (size_t i = 0; i < samples.size(); ++i) {
            const Sample& p = samples[i];
            if (held[i]) {
                auto row = terms(p.x, p.z);
                for (double& v : row)
                    v *= 10;
                A.push_back(row);
                z.push_back((p.surge - 0.02) * 10);
            } else if (p.fit) {
                A.push_back(terms(p.x, p.z));
                z.push_back(p.surge);
            }
        }
        const auto c = leastSquares(A, z);
        if (c.empty())
            return b.fail(kj.tag + QStringLiteral(": pressure-ratio fit failed"));
        const RatioCurve trial = toCurve(c);
        double excess = 0;
        bool changed = false;
        for (size_t i = 0; i < samples.size(); ++i) {
            const Sample& p = samples[i];
            const double e = trial(p.x, p.z) - p.surge;
            excess = std::max(excess, e);
            const char want = e > 0 || (held[i] && e > -0.1);
            changed |= want != held[i];
            held[i] = want;
        }
        if (excess < best) {
            best = excess;
            curve = trial;
        }
        if (!changed)
            break;
    }
    curve.c[0] -= best;
    b.note(QStringLiteral("%1: pressure-ratio curve lowered by %2; at 100 %, nominal speed %3, surge %4, design %5")
               .arg(kj.tag)
               .arg(best)
               .arg(curve(100, s.nomSpeed))
               .arg(kj.surgeRatio(100, s.nomSpeed))
               .arg(kj.f.satT(kj.design.tc).p2 / kj.f.satT(kj.design.te).p2));
    // The coefficients as stored are the ones the form reads.
    for (double& c : curve.c)
        c = num(c, 12).toDouble();
    return true;
}

// Application range: the surge envelope at full opening and the
// highest speed, above the lowest condensing temperature and at least
// 10 K above TE. Stored as the refrigerant's row and its ranges.
void addApplicationRange(KjRef& kj)
{
    Builder& b = kj.b;
    const SeriesDef& s = kj.s;
    Band box;
    box.teMin = s.env.teMin;
    box.teMax = s.env.teMax;
    box.at = [&env = s.env](double te) { return std::make_pair(std::max(env.tcMin, te + env.minDt), env.tcMax); };
    const Polygon full = polygonOf(intersect(kj.envelope(100, kj.zStart), box));
    kj.range = bandOf(full);
    b.table("Ref_Kind")
        .rows.push_back({QString::number(s.serialNo), kj.ref, QString::number(kj.refNo), num(kj.ri.k), num(s.env.teMax),
                         num(s.env.teMin), num(s.env.tcMax), num(s.env.tcMin), num(s.sh), num(s.sc)});
    for (const char* t : {"Ref_Range", "Ref_Range_2", "Ref_Range_3", "Ref_Range_7", "Ref_Range_8"})
        addRange(b, t, kj.refNo, full);
}

// The default point lies inside the envelope fully open, at every
// speed from the nominal one up (the form starts at the highest, or
// at 200 Hz for group 35).
bool checkDefaultPoint(const KjRef& kj)
{
    const bool vfd = kj.vfd;
    for (int k = 0; k <= (vfd ? 10 : 0); ++k) {
        const double z = kj.zAt(k, 10);
        if (vfd && z < kj.s.nomSpeed - 1e-9)
            continue;
        if (!kj.range.contains(kj.design.te, kj.design.tc) ||
            !intersect(kj.envelope(100, z), kj.range).contains(kj.design.te, kj.design.tc))
            return kj.b.fail(kj.tag + QStringLiteral(": default point outside the envelope at 100 %, %1 Hz "
                                                     "(maximum pressure ratio %2)")
                                          .arg(z)
                                          .arg(kj.curve(100, z)));
    }
    return true;
}

// The largest power in the envelope (full opening, highest speed)
// sets the motors' maximum continuous current.
double largestPower(const KjRef& kj, const PointResult& rated)
{
    const SeriesDef& s = kj.s;
    double maxPower = rated.p;
    for (const auto& [te, tc] : pointsIn(intersect(kj.envelope(100, kj.zHi), kj.range), 2.0))
        maxPower = std::max(maxPower,
                            centrifugalPoint(kj.f, kj.spec, Conditions{te, tc, s.sh, s.sc}, 1.0, kj.ratioOf(kj.zHi)).p);
    return maxPower;
}

// The swept volume the volumetric efficiency refers to: the rating
// divides the suction volume flow by Std_50Hz_Volume times the
// opening (fixed speed) or the speed (variable speed) over 100. A
// centrifugal's flow is proportional to neither, so the reference
// is the largest such ratio over the openings and speeds the rating
// offers inside their envelopes: the figure stays below 100 %.
double sweptVolumeRatio(const KjRef& kj, const PointResult& rated)
{
    const SeriesDef& s = kj.s;
    const bool vfd = kj.vfd;
    double sweptRatio = 0;
    for (const double z : {kj.zLo, kj.zHi}) {
        std::vector<double> openings = {vfd ? (kj.group == 34 ? 10.0 : 20.0) : 5.0};
        for (int o = 10; o <= 100; o += 10)
            if (o > openings.front())
                openings.push_back(o);
        for (const double opening : openings)
            for (const auto& [te, tc] : pointsIn(intersect(kj.envelope(opening, z), kj.range), 2.5)) {
                const PointResult r =
                    centrifugalPoint(kj.f, kj.spec, Conditions{te, tc, s.sh, s.sc}, opening / 100.0, kj.ratioOf(z));
                if (r.ok)
                    sweptRatio = std::max(sweptRatio, r.vSuction / (kj.spec.vd * (vfd ? z : opening) / 100.0));
            }
    }
    sweptRatio = std::ceil(sweptRatio * 1.03 * 100) / 100;
    kj.b.note(
        QStringLiteral("%1: swept volume %2 times the design flow; volumetric efficiency %3 % at the design point")
            .arg(kj.tag)
            .arg(sweptRatio)
            .arg(rated.vSuction / (kj.spec.vd * sweptRatio * (vfd ? kj.zHi : 100.0) / 100.0) * 100, 0, 'f', 1));
    return sweptRatio;
}

// Model rows of the refrigerant (swept volume, pressure-ratio curve and
// power-factor reference) and each model's motor currents.
std::vector<int> addKjModels(const KjRef& kj, const PointResult& rated, double maxPower, double sweptRatio)
{
    Builder& b = kj.b;
    const SeriesDef& s = kj.s;
    const std::vector<int> modelNos =
        addModels(b, s, kj.refNo, rated.p, kj.ri.k, [&](QStringList& r, const ModelDef& m) {
            r[fieldIndex(b, "Model", "Std_50Hz_Volume")] = num(kj.spec.vd * m.scale * sweptRatio, 8);
            const int pf0 = fieldIndex(b, "Model", "PF_X0");
            for (int i = 0; i < 10; ++i)
                r[pf0 + i] = num(kj.curve.c[i], 12);
            // Reference power of the power-factor curve (a load ratio of 1
            // at the largest power in the envelope, where the curve gives
            // about 0.89).
            const double p50 = maxPower * m.scale;
            r[fieldIndex(b, "Model", "ECOPower_A")] = num(0.93);
            r[fieldIndex(b, "Model", "ECOPower_B")] = num(p50, 8);
            r[fieldIndex(b, "Model", "ECOPower_C")] = num(p50 * 1.2, 8);
            r[fieldIndex(b, "Model", "PF_m")] = num(p50, 8);
            r[fieldIndex(b, "Model", "PF_s")] = num(p50 * 1.2, 8);
            r[fieldIndex(b, "Model", "Pm_A")] = num(1);
            r[fieldIndex(b, "Model", "Part_Limit")] = QStringLiteral("10");
            r[fieldIndex(b, "Model", "Part_Limit_Eco")] = QStringLiteral("10");
        });
    // Motor currents: maximum continuous current of each model and supply.
    for (size_t i = 0; i < modelNos.size(); ++i) {
        const double pmax = maxPower * s.models[int(i)].scale * 1.1;
        for (int volt : {380, 400, 460}) {
            const int hz = kj.group == 35 ? 0 : (volt == 460 ? 60 : 50);
            b.table("KJ_motor")
                .rows.push_back({QString::number(modelNos[i]), QString::number(hz), QString::number(volt),
                                 num(std::round(pmax * 1000 / volt / 0.88 / 1.732))});
        }
    }
    return modelNos;
}

// Envelopes per model and guide-vane step, at the speed the form
// starts at: the surge envelope at the step's opening, as the rating
// data of that step follow it (the heat pump's lower limit rises
// with the opening, so a wider opening's envelope would not hold
// them). The variable-speed curve, in 1 / opening, is taken at 5 %
// for the closed step.
bool addModelEnvelopes(const KjRef& kj, const std::vector<int>& modelNos)
{
    for (size_t i = 0; i < modelNos.size(); ++i)
        for (int step = 0; step <= 100; step += 10) {
            const Polygon p = polygonOf(intersect(kj.envelope(kj.vfd ? std::max(step, 5) : step, kj.zStart), kj.range));
            if (p.pts.empty())
                return kj.b.fail(kj.tag + QStringLiteral(": no envelope at %1 %").arg(step));
            addKjRange(kj.b, step, kj.refNo, kj.s.models[int(i)].name, p);
        }
    return true;
}

// Rating points: at each 10 % step (fixed speed) or at each whole
// speed at full opening, on a 5 K grid inside the envelope.
void addKjRatingPoints(KjRef& kj)
{
    if (!kj.vfd) {
        for (int step = 0; step <= 100; step += 10)
            for (const auto& [te, tc] : pointsIn(intersect(kj.envelope(step, kj.zLo), kj.range), 5.0, false)) {
                const PointResult r = kj.model(step, te, tc, kj.zLo);
                addData(kj.b, kj.group, kj.ref, te, tc, step, r.q, r.p);
            }
    } else {
        for (int k = 0; k <= 5; ++k) {
            const double hz = kj.zAt(k, 5);
            if (std::fmod(hz, 1.0) != 0)
                continue;
            for (const auto& [te, tc] : pointsIn(intersect(kj.envelope(100, hz), kj.range), 5.0, false)) {
                const PointResult r = kj.model(100, te, tc, hz);
                addData(kj.b, kj.group, kj.ref, te, tc, hz, r.q, r.p);
            }
        }
    }
}

// The model at the points of a step's domain: at `speeds` + 1 speeds over
// the speed range (one, the lowest, when none), on a `grid` K grid with its
// edges; each point with a result goes to `take`, a point without one is
// an error.
bool walkDomain(KjRef& kj, const QString& what, int step, double xLo, double xHi, int speeds, double grid,
                const std::function<void(double, double, double, const PointResult&)>& take)
{
    for (int k = 0; k <= speeds; ++k) {
        const double hz = kj.zAt(k, std::max(speeds, 1));
        for (const auto& [a, c] : pointsIn(kj.domainOf(xLo, xHi, hz), grid)) {
            const PointResult r = kj.model(step, a, c, hz);
            if (!r.ok)
                return kj.b.fail(what + QStringLiteral(": no model result at (%1, %2) %3 Hz").arg(a).arg(c).arg(hz));
            take(a, c, hz, r);
        }
    }
    return true;
}

// The stored polynomials of one guide-vane step, serving the openings
// xLo..xHi: fitted over the whole domain of the row (at 7 speeds for the
// variable-speed groups) and checked against the model on a finer grid
// (at 13 speeds).
bool addStepPolynomials(KjRef& kj, const std::vector<int>& modelNos, int step, double xLo, double xHi)
{
    Builder& b = kj.b;
    const SeriesDef& s = kj.s;
    const bool vfd = kj.vfd;
    const QString what = kj.tag + QStringLiteral(" step %1").arg(step);
    std::vector<double> te, tc, zs, zp, zq;
    const bool fitOk = walkDomain(kj, what, step, xLo, xHi, vfd ? 6 : 0, 2.0,
                                  [&](double a, double c, double hz, const PointResult& r) {
                                      te.push_back(a);
                                      tc.push_back(c);
                                      zs.push_back(hz);
                                      zp.push_back(r.p * 1000);
                                      zq.push_back(r.q * 1000);
                                  });
    if (!fitOk)
        return false;
    Poly15 p15, q15;
    Poly35 p35, q35;
    if (vfd ? (!fitPoly35(te, tc, zs, zp, &p35) || !fitPoly35(te, tc, zs, zq, &q35))
            : (te.size() < 15 || !fitPoly15(te, tc, zp, false, &p15) || !fitPoly15(te, tc, zq, false, &q15)))
        return b.fail(what + QStringLiteral(": fit failed"));
    auto fitted = [&](bool power, double a, double c, double z) {
        return vfd ? evalPoly35(power ? p35 : q35, a, c, z) : evalPoly15(power ? p15 : q15, a, c);
    };
    // Check over the domain, on a 1 K grid with its edges.
    double err = 0, zmax = 0;
    std::vector<std::tuple<double, double, double, double, double>> checks;
    const bool checkOk = walkDomain(kj, what, step, xLo, xHi, vfd ? 12 : 0, 1.0,
                                    [&](double a, double c, double hz, const PointResult& r) {
                                        checks.push_back({a, c, hz, r.p * 1000, r.q * 1000});
                                        zmax = std::max(zmax, r.q * 1000);
                                    });
    if (!checkOk)
        return false;
    for (const auto& [a, c, z, wp, wq] : checks) {
        err = std::max(err, std::fabs(fitted(false, a, c, z) - wq) / std::max(wq, 0.2 * zmax));
        err = std::max(err, std::fabs(fitted(true, a, c, z) - wp) / wp);
    }
    b.note(QStringLiteral("%1: %2 fit points, %3 checks, largest deviation %4 %")
               .arg(what)
               .arg(te.size())
               .arg(checks.size())
               .arg(err * 100, 0, 'f', 2));
    if (err > (vfd ? 0.02 : 0.015))
        return b.fail(QStringLiteral("%1: stored polynomial deviates %2 % from the model").arg(what).arg(err * 100));
    if (!vfd) {
        addPoly15(b, kj.refNo, 0, "P", step, 100, 1, p15, 1.0);
        addPoly15(b, kj.refNo, 0, "Q", step, 100, 1, q15, 1.0);
    } else {
        for (size_t m = 0; m < modelNos.size(); ++m) {
            addPoly35(b, kj.refNo, modelNos[m], "P", step, p35, s.models[int(m)].scale);
            addPoly35(b, kj.refNo, modelNos[m], "Q", step, q35, s.models[int(m)].scale);
        }
    }
    return true;
}

// Guide-vane steps and the openings each step's row serves (the
// engine interpolates between the two steps around the opening).
bool addStoredPolynomials(KjRef& kj, const std::vector<int>& modelNos)
{
    std::vector<int> steps = {0, 5, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
    if (kj.vfd)
        steps.erase(steps.begin() + 1);
    auto served = [&](size_t i) {
        return std::make_pair(i == 0 ? 0.0 : double(steps[i - 1]),
                              i + 1 == steps.size() ? 100.0 : double(steps[i + 1]));
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        const auto [xLo, xHi] = served(i);
        if (!addStepPolynomials(kj, modelNos, steps[i], xLo, xHi))
            return false;
    }
    return true;
}

bool buildKjSeries(Builder& b, const SeriesDef& s)
{
    const int group = serialTypeOf(s.serialNo);
    const bool vfd = s.kind == Kind::KJ35;
    const SurgeRule rule = surgeRule(group);
    for (const QString& ref : s.refs) {
        const RefInfo ri = refInfo(ref);
        const Fluid* f = b.fluid(ri.table);
        if (!f)
            return false;
        const int refNo = takeRefNo(b);
        KjRef kj(b, s, *f);
        kj.ref = ref;
        kj.ri = ri;
        kj.refNo = refNo;
        kj.group = group;
        kj.vfd = vfd;
        kj.rule = rule;
        kj.spec = s.cent;
        kj.design = Conditions{s.designTe, s.designTc, s.sh, s.sc};
        // Impeller matched to the refrigerant: design head at the design point.
        kj.spec.hd = isentropicHead(*f, kj.design);
        kj.tag = QStringLiteral("%1 %2").arg(s.name, ref);
        kj.zLo = vfd ? s.rpmLo : s.nomSpeed;
        kj.zHi = vfd ? s.rpmHi : s.nomSpeed;
        // The application ranges are those of the speed the rating form
        // starts at: above it the drive makes more head than the ranges use.
        kj.zStart = vfd && s.startSpeed > 0 ? s.startSpeed : kj.zHi;
        kj.ratioCap = f->satT(rule.top).p2 / f->satT(rule.teMin).p2;
        kj.curve.vfd = vfd;
        kj.curve.ydiv = group == 34 ? 10.0 : 100.0;

        if (!fitRatioCurve(kj))
            return false;
        addApplicationRange(kj);
        if (!checkDefaultPoint(kj))
            return false;
        // Rated at the default point and the speed the form starts from (for
        // the variable-speed models the highest, or 200 Hz for group 35).
        const PointResult rated = centrifugalPoint(*f, kj.spec, kj.design, 1.0, kj.ratioOf(kj.zStart));
        if (!plausible(b, kj.tag + QStringLiteral(" design"), *f, kj.design, rated, true))
            return false;
        const double maxPower = largestPower(kj, rated);
        const double sweptRatio = sweptVolumeRatio(kj, rated);
        const std::vector<int> modelNos = addKjModels(kj, rated, maxPower, sweptRatio);
        if (!addModelEnvelopes(kj, modelNos))
            return false;
        b.note(QStringLiteral("%1: Ref_No %2, design %3 kW / %4 kW, COP %5 at (%6, %7)")
                   .arg(kj.tag)
                   .arg(refNo)
                   .arg(rated.q, 0, 'f', 1)
                   .arg(rated.p, 0, 'f', 1)
                   .arg(rated.cop(), 0, 'f', 2)
                   .arg(kj.design.te)
                   .arg(kj.design.tc));
        addKjRatingPoints(kj);
        if (!addStoredPolynomials(kj, modelNos))
            return false;
    }
    return true;
}

bool csvNeedsQuotes(const QString& s)
{
    return s.contains(QLatin1Char(',')) || s.contains(QLatin1Char('"')) || s.contains(QLatin1Char('\n'));
}

}  // namespace

bool generateDemoTables(const QString& refpropsDir, std::map<QString, Table>* tables, QString* error,
                        QStringList* report)
{
    tables->clear();
    initTables(*tables);
    Builder b{tables, report, {}, 301, 1001, {}, refpropsDir};
    b.table("Param").rows.push_back({QStringLiteral("1.0 demo"), QStringLiteral("2025-01-01"), QStringLiteral("demo"),
                                     QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1.0.0")});
    for (const SeriesDef& s : catalogue()) {
        b.table("Serial").rows.push_back({s.name, QString::number(s.serialNo), s.region, s.main, s.te, s.tc});
        const bool ok = (s.kind == Kind::KJ3 || s.kind == Kind::KJ35) ? buildKjSeries(b, s) : buildScrewSeries(b, s);
        if (!ok) {
            if (error)
                *error = b.error;
            return false;
        }
    }
    return true;
}

bool writeCsvTables(const std::map<QString, Table>& tables, const QString& dir, QString* error)
{
    if (!QDir().mkpath(dir)) {
        if (error)
            *error = QStringLiteral("cannot create %1").arg(dir);
        return false;
    }
    for (const auto& [name, t] : tables) {
        QFile f(dir + QLatin1Char('/') + name + QStringLiteral(".csv"));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            if (error)
                *error = QStringLiteral("cannot write %1").arg(f.fileName());
            return false;
        }
        QByteArray out;
        auto line = [&](const QStringList& cells) {
            QStringList c;
            for (const QString& s : cells)
                c << (csvNeedsQuotes(s)
                          ? QLatin1Char('"') + QString(s).replace(QLatin1String("\""), QLatin1String("\"\"")) +
                                QLatin1Char('"')
                          : s);
            out += c.join(QLatin1Char(',')).toUtf8();
            out += '\n';
        };
        line(t.fields);
        for (const QStringList& r : t.rows)
            line(r);
        f.write(out);
    }
    return true;
}

int runDemoTablesCommand(int argc, char** argv)
{
    QString outDir, refprops;
    bool asked = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--demo-tables") == 0 && i + 1 < argc) {
            asked = true;
            outDir = QString::fromLocal8Bit(argv[++i]);
        } else if (std::strcmp(argv[i], "--refprops") == 0 && i + 1 < argc) {
            refprops = QString::fromLocal8Bit(argv[++i]);
        }
    }
    if (!asked)
        return -1;
    if (refprops.isEmpty())
        refprops = outDir + QStringLiteral("/../refprops");
    std::map<QString, Table> tables;
    QString error;
    QStringList report;
    if (!generateDemoTables(refprops, &tables, &error, &report) || !writeCsvTables(tables, outDir, &error)) {
        for (const QString& l : report)
            std::fprintf(stderr, "%s\n", qPrintable(l));
        std::fprintf(stderr, "progdir-builder: demonstration tables: %s\n", qPrintable(error));
        return 1;
    }
    for (const QString& l : report)
        std::printf("%s\n", qPrintable(l));
    return 0;
}

}  // namespace demo
