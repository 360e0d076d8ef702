#include "engine/point/rangetest.h"

#include "engine/base/appstate.h"
#include "engine/base/numbers.h"
#include "engine/base/ratingformport.h"
#include "engine/base/ratingstate.h"
#include "engine/data/datamodule.h"

#include <QRegularExpression>

#include <cmath>
#include <optional>

namespace {

SelectionLimits g_limits;

// On an edge: the edge's TC at the point, truncated to 5 decimals, equals TC.
bool onEdge(double edgeTC, double TC)
{
    return std::trunc(edgeTC * 100000) / 100000 == TC;
}

}  // namespace

SelectionLimits& selectionLimits()
{
    return g_limits;
}

void resetSelectionLimits()
{
    g_limits = SelectionLimits{};
}

TSafeTable& applicationRangeTable(int key)
{
    TDMAllData& dm = DMAllData();
    switch (key) {
    case 2: return dm.tbRef_Range_7;
    case 3: return dm.tbRef_Range_8;
    case 4: return dm.tbRef_Range_2;
    case 5: return dm.tbRef_Range_3;
    default: break;
    }
    if (key >= 10 && key <= 20)
        return *dm.KJRangeTable(key - 10);
    return dm.tbRef_Range;
}

EnvelopeBounds ScanEnvelopeBounds(TSafeTable& table)
{
    EnvelopeBounds b;
    table.First();
    const int rows = table.RecordCount();
    if (rows == 0)
        return b;
    // (A field reads the row current when it is read.)
    const TField te = table.FieldByName(QStringLiteral("TE"));
    const TField tc = table.FieldByName(QStringLiteral("TC"));
    for (int i = 0; i < rows; ++i) {
        b.include(te.AsFloat(), tc.AsFloat());
        table.Next();
    }
    return b;
}

namespace {

// The rows an aggregate statement reads ("select min(TE),... from T where
// ..."), read whole on q: the first whose TE or TC is damaged throws its
// DatabaseError. Returns when none is (or the statement reads no table).
void throwFirstDamagedRow(TQuery& q, const QString& sql, const QVariantList& params)
{
    static const QRegularExpression from(QStringLiteral("\\bfrom\\b"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = from.match(sql);
    if (!m.hasMatch())
        return;
    q.Close();
    q.Open(QStringLiteral("select * ") + sql.mid(m.capturedStart()), params);
    const TField te = q.FieldByName(QStringLiteral("TE"));
    const TField tc = q.FieldByName(QStringLiteral("TC"));
    for (q.First(); !q.Eof(); q.Next()) {
        te.AsFloat();
        tc.AsFloat();
    }
}

}  // namespace

EnvelopeFigures ReadEnvelopeFigures(TQuery& q, const QString& sql, const QVariantList& params)
{
    q.Close();
    q.Open(sql, params);
    auto figure = [&q](int i) -> std::optional<double> {
        const TField f = q.Fields(i);
        if (f.IsNull())
            return std::nullopt;
        return f.AsFloat();
    };
    try {
        return {figure(0), figure(1), figure(2), figure(3)};
    } catch (const DatabaseError&) {
        throwFirstDamagedRow(q, sql, params);
        throw;
    }
}

bool InApplicationRange(int Key, double TE, double TC)
{
    RatingState& s = ratingState();
    s.OnRangeBorder = 0;

    if (appState().Serial_Type == 10)
        Key = appState().VD5V_Type;

    TDMAllData& dm = DMAllData();
    if (const RatingFormPort* form = ratingForm()) {
        dm.tbRef_Kind.Locate(QStringLiteral("Ref_Kind"), form->ComboRefrigerantText());
        dm.tbModel.Locate(QStringLiteral("ModelName"), form->ComboCompTypeText());
    }

    TSafeTable& table = applicationRangeTable(Key);
    table.First();
    // (A field reads the row current when it is read.)
    const TField teField = table.FieldByName(QStringLiteral("TE"));
    const TField tcField = table.FieldByName(QStringLiteral("TC"));
    double pTE = teField.AsFloat();
    double pTC = tcField.AsFloat();
    EnvelopeBounds box{pTE, pTE, pTC, pTC};

    // The walk goes on past an edge the point lies outside of, so that the
    // bounding box is always that of the whole polygon.
    bool outside = false;
    const int rows = table.RecordCount();
    for (int i = 1; i < rows; ++i) {
        table.Next();
        const double cTE = teField.AsFloat();
        const double cTC = tcField.AsFloat();
        box.include(cTE, cTC);

        if (!outside && cTE != pTE && cTC != pTC) {
            if (cTE > pTE && pTE <= TE && TE <= cTE) {
                // Top of the polygon.
                const double e = pTC + (cTC - pTC) * (TE - pTE) / (cTE - pTE);
                if (TC > e)
                    outside = true;
                else if (onEdge(e, TC))
                    s.OnRangeBorder = 1;
            } else if (cTE < pTE && cTE <= TE && TE <= pTE) {
                // Bottom of the polygon.
                const double e = cTC + (pTC - cTC) * (TE - cTE) / (pTE - cTE);
                if (TC < e)
                    outside = true;
                else if (onEdge(e, TC))
                    s.OnRangeBorder = 1;
            }
        }
        pTE = cTE;
        pTC = cTC;
    }

    g_limits = SelectionLimits{box.teMin, box.teMax, box.tcMin, box.tcMax};
    if (outside)
        return false;
    if (TE == box.teMin || TE == box.teMax || TC == box.tcMin || TC == box.tcMax)
        s.OnRangeBorder = 1;
    if (TE < box.teMin || TE > box.teMax || TC < box.tcMin || TC > box.tcMax)
        return false;
    return true;
}

// ---- Data envelope ------------------------------------------------------------

namespace {

struct Band {
    double lo = 0;
    double hi = 0;
    bool empty = true;  // no rating point at that TE
};

struct Box {
    double teMin = 0, teMax = 0, tcMin = 0, tcMax = 0;
    bool contains(double te, double tc) const { return te >= teMin && te <= teMax && tc >= tcMin && tc <= tcMax; }
};

Box speedBox(TQuery& q, int g, const QString& r, double rpm)
{
    const EnvelopeFigures f = ReadEnvelopeFigures(
        q, QStringLiteral("select min(TE),max(TE),min(TC),max(TC) from Data where Serial_Type=? and REFRI=? and rpm=?"),
        {g, r, rpm});
    return {f.teMin.value_or(0), f.teMax.value_or(0), f.tcMin.value_or(0), f.tcMax.value_or(0)};
}

// Where TE lies among the stored TEs at one speed.
struct TEPlace {
    bool found = false;    // TE is stored
    bool between = false;  // T1 < TE < T2
    double T1 = 0, T2 = 0;
};

TEPlace placeTE(TQuery& q, int g, const QString& r, double rpm, double TE)
{
    q.Close();
    q.Open(QStringLiteral("select distinct(TE) from Data where Serial_Type = ? and REFRI = ? and rpm = ? order by TE"),
           {g, r, rpm});
    TEPlace p;
    if (q.IsEmpty())
        return p;
    q.First();
    p.T1 = q.Fields(0).AsFloat();
    while (!q.Eof()) {
        const double t = q.Fields(0).AsFloat();
        if (t == TE) {
            p.found = true;
            p.T1 = t;
            return p;
        }
        if (t > TE) {
            p.T2 = t;
            // TE below the first stored TE has no lower neighbour.
            p.between = t != p.T1;
            return p;
        }
        p.T1 = t;
        q.Next();
    }
    return p;
}

Band tcBand(TQuery& q, int g, const QString& r, double rpm, double te)
{
    q.Close();
    q.Open(QStringLiteral("select Min(TC),Max(TC) from Data where Serial_Type = ? and REFRI=? and rpm=? and TE=?"),
           {g, r, rpm, te});
    Band b;
    b.empty = q.Fields(0).IsNull();
    b.lo = q.Fields(0).AsFloat();
    b.hi = q.Fields(1).AsFloat();
    return b;
}

double lerp(double a, double b, double f)
{
    return a + (b - a) * f;
}

// TC band at TE between the stored T1 and T2 of one speed.
Band bandBetween(TQuery& q1, TQuery& q2, int g, const QString& r, double rpm, const TEPlace& p, double TE)
{
    const Band b1 = tcBand(q1, g, r, rpm, p.T1);
    const Band b2 = tcBand(q2, g, r, rpm, p.T2);
    const double f = (TE - p.T1) / (p.T2 - p.T1);
    return {lerp(b1.lo, b2.lo, f), lerp(b1.hi, b2.hi, f), false};
}

}  // namespace

void OpenRatedSpeeds(TQuery& q, int serialType)
{
    q.Close();
    q.Open(QStringLiteral("select distinct(RPM) from Data where Serial_Type = ?"), {serialType});
}

namespace {

// The speed of the current row read by `read`. A damaged one is named by a
// point rated at it, looked up only then: the error of reading it from that
// point's row, which holds the fields that name it.
template <typename T>
T ratedSpeed(TQuery& q, int serialType, T (TField::*read)() const)
{
    const TField speed = q.Fields(0);
    try {
        return (speed.*read)();
    } catch (const DatabaseError&) {
        TQuery point;
        point.SetConnectionName(q.ConnectionName());
        point.Open(QStringLiteral("select RPM,REFRI,Serial_Type,TE,TC from Data where Serial_Type = ? and RPM = ? "
                                  "limit 1"),
                   {serialType, speed.Value()});
        if (!point.IsEmpty())
            (point.Fields(0).*read)();
        throw;
    }
}

}  // namespace

int RatedSpeedAsInteger(TQuery& q, int serialType)
{
    return ratedSpeed(q, serialType, &TField::AsInteger);
}

double RatedSpeedAsFloat(TQuery& q, int serialType)
{
    return ratedSpeed(q, serialType, &TField::AsFloat);
}

bool IsInsideDataEnvelope(int Rpm, double TE, double TC)
{
    RatingState& s = ratingState();
    s.OnRangeBorder = 0;
    TDMAllData& dm = DMAllData();
    TQuery& q1 = dm.Query1;
    TQuery& q2 = dm.Query2;
    const int g = appState().Serial_Type;
    const QString r = dm.tbRef_Kind.FieldByName(QStringLiteral("Ref_Kind")).AsString();
    const double rpm = Rpm;

    // The stored speeds around Rpm.
    OpenRatedSpeeds(q1, g);
    if (q1.IsEmpty())
        return false;
    q1.First();
    double L = RatedSpeedAsFloat(q1, g);
    std::optional<double> U;
    bool speedFound = false;
    if (L > rpm)
        return false;  // below the lowest stored speed
    while (!q1.Eof()) {
        const double v = RatedSpeedAsFloat(q1, g);
        if (v == rpm) {
            speedFound = true;
            break;
        }
        if (v > rpm) {
            U = v;
            break;
        }
        L = v;
        q1.Next();
    }
    if (!speedFound && !U)
        return false;  // above the highest stored speed

    if (speedFound) {
        if (!speedBox(q1, g, r, rpm).contains(TE, TC))
            return false;
        const TEPlace p = placeTE(q1, g, r, rpm, TE);
        if (p.found) {
            const Band b = tcBand(q1, g, r, rpm, TE);
            return !b.empty && TC >= b.lo && TC <= b.hi;
        }
        if (!p.between)
            return false;
        const Band b = bandBetween(q1, q2, g, r, rpm, p, TE);
        if (TC < b.lo || TC > b.hi)
            return false;
        if (TC == b.lo || TC == b.hi)
            s.OnRangeBorder = 1;
        return true;
    }

    // Between the stored speeds L and U.
    if (!speedBox(q1, g, r, L).contains(TE, TC))
        return false;
    const TEPlace p = placeTE(q1, g, r, L, TE);
    if (p.found) {
        const Band atL = tcBand(q1, g, r, L, TE);
        const Band atU = tcBand(q2, g, r, *U, TE);
        if (atL.empty)
            return false;
        Band b = atL;
        // Where the upper speed has no point at this TE, the lower speed's
        // band stands alone rather than being pulled towards zero.
        if (!atU.empty) {
            const double f = (rpm - L) / (*U - L);
            b.lo = lerp(atL.lo, atU.lo, f);
            b.hi = lerp(atL.hi, atU.hi, f);
        }
        return TC >= b.lo && TC <= b.hi;
    }
    if (!p.between)
        return false;
    const Band b = bandBetween(q1, q2, g, r, L, p, TE);
    return TC >= b.lo && TC <= b.hi;
}
