/*
 * Reads the measured rating points of table Data for the ten-term polynomial fits and solves such
 * a fit with the least-squares and Crout steps of polyfit. Points come either through a filter on
 * the rating data table or through parameterised queries on the TQuery objects passed in.
 * CollectPointsAtSpeed drives the speed-dependent path: RatedSpeeds lists the speeds,
 * BracketRatedSpeed places the wanted speed among them, then AddRatedPointsAtSpeed or
 * ForEachInterpolatedPoint supplies the points. Each query function reopens the query it is given,
 * so whatever that query held before is gone; a fit is ended by throwing FitFailure through
 * failFit.
 */
#include "engine/fitting/fitpoints.h"

#include "engine/base/numbers.h"
#include "engine/data/safetable.h"
#include "engine/point/rangetest.h"

#include <algorithm>

// Each array must hold index 0 plus N points, so a size of N or less gives nullopt before any
// matrix is built; CroutSolution then solves all ten unknowns and gives nullopt on a singular
// system.
std::optional<RatingCoeffs> FitPoly10Points(int N, const TPointArray& X, const TPointArray& Y, const TPointArray& Z,
                                            double Tol)
{
    if (N < 0 || static_cast<int>(X.size()) <= N || static_cast<int>(Y.size()) <= N || static_cast<int>(Z.size()) <= N)
        return std::nullopt;
    return CroutSolution(10, Least_Squares(N, Var2Equation(N, X, Y, Z)), Tol);
}

QString FitPointText(double te, double tc)
{
    return QStringLiteral("TE ") + FloatToStr(te) + QStringLiteral(" °C, TC ") + FloatToStr(tc) + QStringLiteral(" °C");
}

// Builds "Serial_Type=<group> and Flag=<flag> and Refri=<kind>", with the Flag part only for a
// non-empty flag and both texts passed through QuotedStr, and replaces the table's filter with it.
void SetDataTableFilter(TSafeTable& data, int serialType, const QString& refKind, const QString& flag)
{
    QString filter = QStringLiteral("Serial_Type=") + IntToStr(serialType);
    if (!flag.isEmpty())
        filter += QStringLiteral(" and Flag=") + QuotedStr(flag);
    filter += QStringLiteral(" and Refri=") + QuotedStr(refKind);
    data.FilterTo(filter);
}

void ForEachDataTablePoint(TSafeTable& data, int serialType, const QString& refKind, const QString& flag,
                           const std::function<void(double te, double tc, double power, double capacity)>& take)
{
    SetDataTableFilter(data, serialType, refKind, flag);

    // The count is taken once, after filtering; the loop then steps that many rows from the first,
    // so take must not move the table's cursor.
    const int n = data.RecordCount();
    data.First();
    for (int i = 1; i <= n; ++i) {
        const double te = data.FieldByName(QStringLiteral("TE")).AsFloat();
        const double tc = data.FieldByName(QStringLiteral("TC")).AsFloat();
        const double power = data.FieldByName(QStringLiteral("POWER")).AsFloat();
        const double capacity = data.FieldByName(QStringLiteral("CAPACITY")).AsFloat();
        take(te, tc, power, capacity);
        data.Next();
    }
}

// Reopens q through OpenRatedSpeeds and collects one integer per row, in the order the query
// returns them.
std::vector<int> RatedSpeeds(TQuery& q, int serialType)
{
    OpenRatedSpeeds(q, serialType);
    std::vector<int> speeds;
    q.First();
    while (!q.Eof()) {
        speeds.push_back(RatedSpeedAsInteger(q, serialType));
        q.Next();
    }
    return speeds;
}

void OpenRatedPointsAtSpeed(TQuery& q, int serialType, const QString& refKind, int rpm)
{
    // Parameters bind in the order Serial_Type, REFRI, rpm; fields 0 to 3 are TE, TC, CAPACITY and
    // POWER, the indices the readers below use.
    q.Open(QStringLiteral("select TE,TC,CAPACITY,POWER,RPM,REFRI,Serial_Type from Data where Serial_Type = ? and "
                          "REFRI=? and rpm=?"),
           {serialType, refKind, rpm});
}

void OpenRatedGridAtSpeed(TQuery& q, int serialType, const QString& refKind, int rpm)
{
    q.Open(QStringLiteral("select TE,TC,RPM,REFRI,Serial_Type from Data where Serial_Type = ? and REFRI=? and rpm=?"),
           {serialType, refKind, rpm});
}

void OpenRatedRowsAtPoint(TQuery& q, int serialType, const QString& refKind, double te, double tc)
{
    q.Open(QStringLiteral("select TE,TC,CAPACITY,POWER,RPM,REFRI,Serial_Type from Data where Serial_Type = ? and "
                          "REFRI=? and TE=? and TC=? order by RPM"),
           {serialType, refKind, te, tc});
}

const std::vector<RatedRow>& RatedRowsByPoint::at(double te, double tc) const
{
    // A point without rows gets a reference to this one shared empty vector, which outlives every
    // caller, so no check for absence is needed.
    static const std::vector<RatedRow> none;
    // The key is the exact pair of doubles, so 5.0 and 5.0000001 are different points, as an
    // equality test in the query would treat them.
    const auto it = m_rows.find({te, tc});
    return it == m_rows.end() ? none : it->second;
}

RatedRowsByPoint ReadRatedRowsByPoint(TQuery& q, int serialType, const QString& refKind)
{
    // Served by the (Serial_Type, REFRI) index of Data.
    q.Open(QStringLiteral("select TE,TC,CAPACITY,POWER,RPM,REFRI,Serial_Type from Data where Serial_Type = ? and "
                          "REFRI=?"),
           {serialType, refKind});
    RatedRowsByPoint out;
    // Only numbers equal a bound TE or TC (an empty or text field matches
    // no number); one that is not finite is a damaged point.
    auto number = [](const TField& f, double& v) {
        const QVariant x = f.Value();
        // A stored real arrives as Double and an integer as LongLong; any other type fails, and
        // the caller skips the whole row.
        const int id = x.metaType().id();
        if (id != QMetaType::Double && id != QMetaType::LongLong)
            return false;
        v = f.AsFloat();
        return true;
    };
    for (q.First(); !q.Eof(); q.Next()) {
        double te = 0, tc = 0;
        if (!number(q.Fields(0), te) || !number(q.Fields(1), tc))
            continue;
        const TField rpm = q.Fields(4);
        // operator[] creates the point's list the first time the point is seen; rows are appended
        // in table order.
        out.m_rows[{te, tc}].push_back(
            {q.Fields(2).AsFloat(), q.Fields(3).AsFloat(), rpm.AsInteger(), rpm.AsFloat(), rpm.IsNull()});
    }
    // stable_sort keeps table order among rows of equal RPM, and a null RPM sorts first because
    // true against false counts as less. For example, RPMs null, 3000, 2000 become null, 2000,
    // 3000.
    for (auto& [point, rows] : out.m_rows)
        std::stable_sort(rows.begin(), rows.end(), [](const RatedRow& a, const RatedRow& b) {
            if (a.rpmNull != b.rpmNull)
                return a.rpmNull;
            return a.rpmValue < b.rpmValue;
        });
    return out;
}

// The speeds are scanned in order and taken as ascending. With speeds 2000, 3000, 4000: rpm 3000
// is exact; rpm 2500 stops at 3000 with lower 2000 and is inside; rpm 1500 stops at 2000 with
// lower still 2000 and is not inside; rpm 5000 never finds an upper, which stays 0, so it is not
// inside.
SpeedBracket BracketRatedSpeed(const std::vector<int>& speeds, int rpm)
{
    SpeedBracket b;
    if (speeds.empty())
        return b;
    // Starting lower at the first speed means a speed below all of them ends with upper equal to
    // lower, which the inside test rejects.
    b.lower = speeds.front();
    for (int speed : speeds) {
        if (speed == rpm) {
            b.exact = true;
            b.lower = b.upper = rpm;
            return b;
        }
        if (speed < rpm) {
            b.lower = speed;
            continue;
        }
        b.upper = speed;
        b.inside = b.upper > b.lower && rpm > b.lower;
        break;
    }
    return b;
}

void AddRatedPointsAtSpeed(TQuery& q, int serialType, const QString& refKind, int rpm, double pTimes, double qTimes,
                           FitPoints& pts)
{
    OpenRatedPointsAtSpeed(q, serialType, refKind, rpm);
    q.First();
    while (!q.Eof()) {
        const double te = q.Fields(0).AsFloat();
        const double tc = q.Fields(1).AsFloat();
        const double capacity = q.Fields(2).AsFloat();
        const double power = q.Fields(3).AsFloat();
        // Stored kW become W (× 1000) and are then scaled by pTimes for power and by qTimes for
        // capacity.
        pts.add(te, tc, power * 1000 * pTimes, qTimes * capacity * 1000);
        q.Next();
    }
}

void ForEachInterpolatedPoint(TQuery& q1, TQuery& q2, int serialType, const QString& refKind, int lower, int upper,
                              int rpm, double motorShare, const std::function<void(double te, double tc)>& noPartner,
                              const std::function<void(const InterpolatedPoint&)>& take)
{
    OpenRatedPointsAtSpeed(q1, serialType, refKind, lower);
    OpenRatedPointsAtSpeed(q2, serialType, refKind, upper);
    // w is the fraction of the way from lower to upper: lower 2000, upper 3000 and rpm 2500 give
    // 0.5. CollectPointsAtSpeed calls this only with upper above lower, so the divisor is not
    // zero.
    const double w = double(rpm - lower) / double(upper - lower);
    q1.First();
    while (!q1.Eof()) {
        const double te = q1.Fields(0).AsFloat();
        const double tc = q1.Fields(1).AsFloat();
        // Locate moves q2 onto the row with the same TE and TC, so the q2 fields read next belong
        // to that partner; the doubles must match exactly.
        if (!q2.Locate(QStringLiteral("TE;TC"), QVariantList{te, tc})) {
            noPartner(te, tc);
            // If noPartner returns instead of throwing, the walk skips the point and goes on.
            q1.Next();
            continue;
        }
        const double pLo = q1.Fields(3).AsFloat();
        const double pHi = q2.Fields(3).AsFloat();
        // Each speed's capacity gets its motor share of power before interpolating. With w 0.5,
        // capacities 10 and 14, powers 2 and 4 and share 0.5, the capacities become 11 and 16 and
        // the point gets 13.5.
        const double cLo = q1.Fields(2).AsFloat() + pLo * motorShare;
        const double cHi = q2.Fields(2).AsFloat() + pHi * motorShare;
        take({te, tc, pLo + (pHi - pLo) * w, cLo + (cHi - cLo) * w});
        q1.Next();
    }
}

QString RatingPointFlag(const QString& refNo)
{
    // Exact text comparison, so "099" or "99 " gives "0".
    const bool g = refNo == QLatin1String("99") || refNo == QLatin1String("145") || refNo == QLatin1String("146") ||
                   refNo == QLatin1String("220");
    return g ? QStringLiteral("G") : QStringLiteral("0");
}

QString CollectPointsAtSpeed(TQuery& q1, TQuery& q2, int serialType, const QString& refKind, int rpm, double pTimes,
                             double qTimes, double motorShare, const SpeedFitTexts& texts,
                             const std::function<void(const InterpolatedPoint&)>& interpolated, FitPoints& pts,
                             bool& exact)
{
    // The speed itself, or the rated speeds around it.
    const std::vector<int> speeds = RatedSpeeds(q1, serialType);
    // failFit throws, so each failed check ends the collection here.
    if (speeds.empty())
        failFit(QStringLiteral("There are no rating points of series group ") + IntToStr(serialType) +
                QStringLiteral("."));
    const SpeedBracket bracket = BracketRatedSpeed(speeds, rpm);
    if (!bracket.exact && !bracket.inside)
        failFit(texts.outside(rpm, speeds));

    // exact is written before either path runs, so the caller's flag is set even when the
    // interpolation later throws.
    exact = bracket.exact;
    if (bracket.exact) {
        // The rated points as they stand.
        AddRatedPointsAtSpeed(q1, serialType, refKind, rpm, pTimes, qTimes, pts);
        return QStringLiteral(" at the speed ") + IntToStr(rpm);
    }

    // Between the two rated speeds, interpolated linearly.
    const int lower = bracket.lower, upper = bracket.upper;
    // The interpolated points go straight to the caller's callback; on this path pts changes only
    // through that callback.
    ForEachInterpolatedPoint(
        q1, q2, serialType, refKind, lower, upper, rpm, motorShare,
        [&](double te, double tc) { failFit(texts.noPartner(te, tc, lower, upper)); }, interpolated);
    return QStringLiteral(" at the speeds ") + IntToStr(lower) + QStringLiteral(" and ") + IntToStr(upper);
}
