/*
 * Loads one refrigerant's property tables from gzip-compressed CSV files and answers saturation
 * and vapour-state queries by linear interpolation. Fluid::load reads the temperature-indexed
 * saturation table, the pressure-indexed saturation table and the superheat rows, then groups the
 * superheat rows into one Isobar per saturation pressure, each starting on its dew state. satT and
 * satP interpolate the saturation tables. vapourPT and vapourPS pick the two isobars around a
 * pressure with bracket, look each one up by temperature or entropy, and interpolate between them
 * in pressure. Every query reads state set by load, so load must succeed first.
 */
#include "tools/demo_props.h"

#include <QFile>
#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace demo {
namespace {

// The CSV text of a gzip-compressed file (gzip ships with every Debian system).
bool readGz(const QString& path, QByteArray* text, QString* error)
{
    // error may be null here and below. The file is checked first so that the message names a
    // missing file rather than a gzip failure.
    if (!QFile::exists(path)) {
        if (error)
            *error = QStringLiteral("missing file %1").arg(path);
        return false;
    }
    QProcess gz;
    gz.start(QStringLiteral("gzip"), {QStringLiteral("-dc"), path});
    // Waits at most 60 s. A timeout, a crash or a non-zero gzip exit all count as failure.
    if (!gz.waitForFinished(60000) || gz.exitStatus() != QProcess::NormalExit || gz.exitCode() != 0) {
        if (error)
            *error = QStringLiteral("cannot decompress %1").arg(path);
        return false;
    }
    *text = gz.readAllStandardOutput();
    return true;
}

bool readTable(const QString& path, int columns, std::vector<std::vector<double>>* rows, QString* error)
{
    QByteArray text;
    if (!readGz(path, &text, error))
        return false;
    const QList<QByteArray> lines = text.split('\n');
    for (int i = 1; i < lines.size(); ++i) {
        if (lines[i].trimmed().isEmpty())
            continue;
        const QList<QByteArray> cells = lines[i].split(',');
        // Every data line must have exactly `columns` cells, and each cell must parse as a number,
        // or the whole read fails.
        if (cells.size() != columns) {
            if (error)
                *error = QStringLiteral("%1: line %2 has %3 cells").arg(path).arg(i + 1).arg(cells.size());
            return false;
        }
        std::vector<double> row(columns);
        for (int c = 0; c < columns; ++c) {
            bool ok = false;
            row[c] = cells[c].toDouble(&ok);
            if (!ok) {
                if (error)
                    *error = QStringLiteral("%1: bad number on line %2").arg(path).arg(i + 1);
                return false;
            }
        }
        rows->push_back(std::move(row));
    }
    // Rows are appended, not replaced, and a file holding only a header fails.
    return !rows->empty();
}

// Linear interpolation in a table sorted by column 0.
std::vector<double> interpolate(const std::vector<std::vector<double>>& t, double x)
{
    // Takes the first row with column 0 >= x, clamped so that lo and hi are always adjacent rows.
    // Outside the table the end segment is extended: rows at 0 and 10 with x = -5 give f = -0.5.
    // Column 0 of the result is x itself.
    auto it = std::lower_bound(t.begin(), t.end(), x, [](const std::vector<double>& r, double v) { return r[0] < v; });
    if (it == t.begin())
        it = t.begin() + 1;
    if (it == t.end())
        it = t.end() - 1;
    const auto& hi = *it;
    const auto& lo = *(it - 1);
    const double f = (x - lo[0]) / (hi[0] - lo[0]);
    std::vector<double> r(hi.size());
    for (size_t c = 0; c < hi.size(); ++c)
        r[c] = lo[c] + (hi[c] - lo[c]) * f;
    return r;
}

}  // namespace

bool Fluid::load(const QString& dir, int n, QString* error)
{
    // The tables are cleared before reading, so a failed load leaves them partly filled.
    n_ = n;
    spftr_.clear();
    satur_.clear();
    isobars_.clear();
    const QString sn = QString::number(n);
    if (!readTable(dir + QStringLiteral("/Spftr") + sn + QStringLiteral(".csv.gz"), 9, &spftr_, error))
        return false;
    if (!readTable(dir + QStringLiteral("/Satur") + sn + QStringLiteral(".csv.gz"), 9, &satur_, error))
        return false;
    std::vector<std::vector<double>> suphr;
    if (!readTable(dir + QStringLiteral("/Suphr") + sn + QStringLiteral(".csv.gz"), 7, &suphr, error))
        return false;
    // Vapour rows of each isobar: from the dew row (same values as Satur) up.
    size_t k = 0;
    // The merge walks suphr only once, so its rows must be grouped by pressure (column 2) in the
    // same rising order as satur. Superheat rows at pressures absent from satur are skipped.
    for (const auto& s : satur_) {
        Isobar b{s[0], s[2], s[4], s[6], s[8], {}};
        while (k < suphr.size() && suphr[k][2] < s[0] - 1e-9)
            ++k;
        while (k < suphr.size() && std::fabs(suphr[k][2] - s[0]) < 1e-9) {
            const auto& r = suphr[k];
            // Rows below the dew temperature or the dew enthalpy are dropped, so each isobar holds
            // only vapour.
            if (r[3] >= b.dewT - 1e-9 && r[5] >= b.h2 - 1e-9)
                b.vap.push_back({r[3], r[4], r[5], r[6]});
            ++k;
        }
        // Prepending the dew state from satur makes each isobar start on the dew line even when
        // suphr lacks that row.
        if (b.vap.empty() || std::fabs(b.vap.front().t - b.dewT) > 1e-6)
            b.vap.insert(b.vap.begin(), Row{b.dewT, b.v2, b.h2, b.s2});
        isobars_.push_back(std::move(b));
    }
    return true;
}

SatPoint Fluid::satT(double t) const
{
    const auto r = interpolate(spftr_, t);
    SatPoint s;
    // Columns 1..8 of Spftr hold the bubble and dew values of p, v, h and s, and both temperatures
    // are the queried t.
    s.t1 = s.t2 = t;
    s.p1 = r[1];
    s.p2 = r[2];
    s.v1 = r[3];
    s.v2 = r[4];
    s.h1 = r[5];
    s.h2 = r[6];
    s.s1 = r[7];
    s.s2 = r[8];
    return s;
}

SatPoint Fluid::satP(double p) const
{
    const auto r = interpolate(satur_, p);
    SatPoint s;
    // satur is indexed by pressure, so t1 and t2 here are the bubble and dew temperatures at p.
    s.p1 = s.p2 = p;
    s.t1 = r[1];
    s.t2 = r[2];
    s.v1 = r[3];
    s.v2 = r[4];
    s.h1 = r[5];
    s.h2 = r[6];
    s.s1 = r[7];
    s.s2 = r[8];
    return s;
}

double Fluid::liquidH(double t) const
{
    // Saturated-liquid enthalpy at t. screwPoint's suction state also uses it for subcooled
    // liquid, at the bubble temperature minus the subcooling.
    return interpolate(spftr_, t)[5];
}
double Fluid::tMin() const
{
    return spftr_.front()[0];
}
double Fluid::tMax() const
{
    return spftr_.back()[0];
}
double Fluid::pMin() const
{
    return satur_.front()[0];
}
double Fluid::pMax() const
{
    return satur_.back()[0];
}

VapourState Fluid::onIsobarT(const Isobar& b, double t) const
{
    const auto& v = b.vap;
    // Below the first (dew) row the dew state is returned with its own temperature, not t. Past
    // the last row the last segment is extended.
    if (t <= v.front().t)
        return {v.front().t, v.front().v, v.front().h, v.front().s, true};
    size_t i = 1;
    while (i + 1 < v.size() && v[i].t < t)
        ++i;
    const double f = (t - v[i - 1].t) / (v[i].t - v[i - 1].t);
    return {t, v[i - 1].v + (v[i].v - v[i - 1].v) * f, v[i - 1].h + (v[i].h - v[i - 1].h) * f,
            v[i - 1].s + (v[i].s - v[i - 1].s) * f, true};
}

VapourState Fluid::onIsobarS(const Isobar& b, double s) const
{
    const auto& v = b.vap;
    // Same walk as onIsobarT but keyed on entropy, so entropy must rise along each isobar.
    if (s <= v.front().s)
        return {v.front().t, v.front().v, v.front().h, v.front().s, true};
    size_t i = 1;
    while (i + 1 < v.size() && v[i].s < s)
        ++i;
    const double f = (s - v[i - 1].s) / (v[i].s - v[i - 1].s);
    return {v[i - 1].t + (v[i].t - v[i - 1].t) * f, v[i - 1].v + (v[i].v - v[i - 1].v) * f,
            v[i - 1].h + (v[i].h - v[i - 1].h) * f, s, true};
}

int Fluid::bracket(double p) const
{
    int i = 1;
    // Finds the first isobar at or above p, clamped to [1, size - 1] so that i - 1 and i always
    // form a pair. Isobars at 1, 2, 3 with p = 2.5 give i = 2, and p = 0.5 gives i = 1.
    while (i + 1 < static_cast<int>(isobars_.size()) && isobars_[i].p < p)
        ++i;
    return i;
}

VapourState Fluid::vapourPT(double p, double t) const
{
    const int i = bracket(p);
    const Isobar& lo = isobars_[i - 1];
    const Isobar& hi = isobars_[i];
    const double dew = satP(p).t2;
    // A temperature below the dew point at p is raised to it, which yields saturated vapour.
    const double tt = std::max(t, dew);
    // The state at the lower pressure is superheated whenever it is at p.
    const VapourState a = onIsobarT(lo, tt);
    VapourState b = onIsobarT(hi, tt);
    double ph = hi.p;
    if (tt < hi.dewT) {
        // Below the dew point of the upper isobar: end the interpolation on
        // the dew line (as the program's own lookup does).
        const double r = (tt - lo.dewT) / (hi.dewT - lo.dewT);
        ph = lo.p + r * (hi.p - lo.p);
        b = {tt, lo.v2 + (hi.v2 - lo.v2) * r, lo.h2 + (hi.h2 - lo.h2) * r, lo.s2 + (hi.s2 - lo.s2) * r, true};
    }
    // A zero span (ph equal to lo.p) falls back to the lower isobar's state.
    const double f = (ph - lo.p) != 0 ? (p - lo.p) / (ph - lo.p) : 0.0;
    return {tt, a.v + (b.v - a.v) * f, a.h + (b.h - a.h) * f, a.s + (b.s - a.s) * f, true};
}

VapourState Fluid::vapourPS(double p, double s) const
{
    const int i = bracket(p);
    const Isobar& lo = isobars_[i - 1];
    const Isobar& hi = isobars_[i];
    const VapourState a = onIsobarS(lo, s);
    const VapourState b = onIsobarS(hi, s);
    // Plain linear interpolation in pressure at fixed entropy. Below an isobar's dew entropy,
    // onIsobarS gives that isobar's dew state.
    const double f = (p - lo.p) / (hi.p - lo.p);
    return {a.t + (b.t - a.t) * f, a.v + (b.v - a.v) * f, a.h + (b.h - a.h) * f, s, true};
}

}  // namespace demo
