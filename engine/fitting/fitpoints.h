#pragma once
// Steps shared by the fits of the ten-term rating polynomial from the
// measured rating points of table Data: the rating form's fits
// (engine/fitting/ratingfits.h) and the selection's (selection/selectionfits.h).
// They read the points; what each fit makes of them (cycle, conversion to
// the entered superheat and subcooling, messages) stays with the fit.
#include "engine/base/ratingstate.h"
#include "engine/data/safetable.h"
#include "engine/data/tableerrors.h"
#include "engine/fitting/polyfit.h"

#include <QString>

#include <functional>
#include <map>
#include <utility>
#include <vector>

// The points of one fit, 1-based as Var2Equation wants them (index 0 unused).
struct FitPoints {
    TPointArray te{0.0}, tc{0.0}, power{0.0}, capacity{0.0};
    int count() const { return static_cast<int>(te.size()) - 1; }
    void add(double t_e, double t_c, double p, double q)
    {
        te.push_back(t_e);
        tc.push_back(t_c);
        power.push_back(p);
        capacity.push_back(q);
    }
};

// A failure that ends a fit, with the text to show.
struct FitFailure {
    QString message;
};

[[noreturn]] inline void failFit(const QString& message)
{
    throw FitFailure{message};
}

// Runs one fit. A FitFailure, a database error (TableErrorMessage) or any
// other exception ends it: clear() then drops the fit's coefficient sets, so
// that no earlier fit is used by mistake, and the failure is returned.
template <typename Body, typename Clear>
RunStatus RunFit(Body body, Clear clear)
{
    QString message;
    bool tableError = false;
    try {
        body();
        return RunStatus::success();
    } catch (const FitFailure& f) {
        message = f.message;
    } catch (const DatabaseError& e) {
        message = TableErrorMessage(e);
        tableError = true;
    } catch (const std::exception& e) {
        message = QString::fromUtf8(e.what());
    }
    clear();
    RunStatus st = RunStatus::failure(message);
    st.tableError = tableError;
    return st;
}

// Least-squares fit of the ten-term polynomial to points 1..N (index 0
// unused) with the pivot-guard tolerance Tol; empty when an array holds
// fewer points or the points do not determine it.
std::optional<RatingCoeffs> FitPoly10Points(int N, const TPointArray& X, const TPointArray& Y, const TPointArray& Z,
                                            double Tol);

// Filters the rating data table (tbData) to the series group and refrigerant,
// and to Flag when flag is not empty, and hands each row's TE, TC, POWER and
// CAPACITY (kW, as stored) to take. The filter stays on the table.
void ForEachDataTablePoint(TSafeTable& data, int serialType, const QString& refKind, const QString& flag,
                           const std::function<void(double te, double tc, double power, double capacity)>& take);

// Sets the filter ForEachDataTablePoint puts on the rating data table.
// The point set of `Data` a fixed-speed fit reads for the refrigerant record
// `refNo`: "G" for the records 99, 145, 146 and 220, "0" for every other.
QString RatingPointFlag(const QString& refNo);

void SetDataTableFilter(TSafeTable& data, int serialType, const QString& refKind, const QString& flag);

// "TE x °C, TC y °C", for the fits' messages.
QString FitPointText(double te, double tc);

// The distinct speeds (RPM) of the series group's rating points, as integers,
// ascending (OpenRatedSpeeds; a damaged speed names a point rated at it).
std::vector<int> RatedSpeeds(TQuery& q, int serialType);

// The queries below also read RPM, REFRI and Serial_Type after the fields
// they give, so that a damaged value names its rating point (TField).

// Opens on q the refrigerant's points at one speed: TE, TC, CAPACITY, POWER.
void OpenRatedPointsAtSpeed(TQuery& q, int serialType, const QString& refKind, int rpm);

// Opens on q the (TE, TC) grid of the refrigerant's points at one speed.
void OpenRatedGridAtSpeed(TQuery& q, int serialType, const QString& refKind, int rpm);

// Opens on q every row of the refrigerant at one (TE, TC): TE, TC, CAPACITY,
// POWER, RPM, by ascending RPM.
void OpenRatedRowsAtPoint(TQuery& q, int serialType, const QString& refKind, double te, double tc);

// Every row of the refrigerant's points (all speeds), read in one query on q
// and found by their (TE, TC): at(te, tc) gives the rows whose TE and TC
// equal those numbers (as "TE=? and TC=?" would find them), by ascending
// RPM (an empty RPM first), rows of the same RPM in table order.
struct RatedRow {
    double capacity = 0;
    double power = 0;
    int rpm = 0;          // as AsInteger reads it
    double rpmValue = 0;  // as AsFloat reads it
    bool rpmNull = false;
};
class RatedRowsByPoint {
public:
    const std::vector<RatedRow>& at(double te, double tc) const;

private:
    friend RatedRowsByPoint ReadRatedRowsByPoint(TQuery& q, int serialType, const QString& refKind);
    std::map<std::pair<double, double>, std::vector<RatedRow>> m_rows;
};
RatedRowsByPoint ReadRatedRowsByPoint(TQuery& q, int serialType, const QString& refKind);

// Where a speed stands among the rated speeds (as RatedSpeeds gives them):
// one of them (exact), or strictly between a lower rated speed and the first
// rated speed above it (inside). Neither: outside the rated speeds.
struct SpeedBracket {
    bool exact = false;
    bool inside = false;
    int lower = 0;
    int upper = 0;
};
SpeedBracket BracketRatedSpeed(const std::vector<int>& speeds, int rpm);

// Adds the refrigerant's points at the rated speed rpm as they stand: power
// kW × 1000 × pTimes, capacity qTimes × kW × 1000.
void AddRatedPointsAtSpeed(TQuery& q, int serialType, const QString& refKind, int rpm, double pTimes, double qTimes,
                           FitPoints& pts);

// One point between two rated speeds: power and capacity (kW, the capacity
// with motorShare × power added at each speed) interpolated linearly to rpm.
struct InterpolatedPoint {
    double te = 0, tc = 0;
    double power = 0;
    double capacity = 0;
};

// Walks the refrigerant's points at the rated speed `lower` (on q1), pairs
// each with the point of the same TE and TC at `upper` (on q2) and hands the
// interpolated point to `take`. A point without its partner goes to
// `noPartner` instead (which normally throws to end the fit).
void ForEachInterpolatedPoint(TQuery& q1, TQuery& q2, int serialType, const QString& refKind, int lower, int upper,
                              int rpm, double motorShare, const std::function<void(double te, double tc)>& noPartner,
                              const std::function<void(const InterpolatedPoint&)>& take);

// The texts of a fit at one speed that cannot go on; the rating and the
// selection forms word them each their own way.
struct SpeedFitTexts {
    // The speed rpm lies outside the rated speeds (none of them empty).
    std::function<QString(int rpm, const std::vector<int>& speeds)> outside;
    // The point (te, tc) at the speed `lower` has no partner at `upper`.
    std::function<QString(double te, double tc, int lower, int upper)> noPartner;
};

// The points of a fit at the speed rpm of the series group: the rated points
// at rpm as they stand (power and capacity x pTimes, qTimes, see
// AddRatedPointsAtSpeed), or, between two rated speeds, each interpolated
// point (with motorShare, see ForEachInterpolatedPoint) handed to
// `interpolated`, which adds it to `pts` as the caller converts it. A group
// without rating points or a speed outside the rated ones ends the fit.
// Returns where the points lie (" at the speed N", " at the speeds L and U")
// and sets `exact` when rpm is a rated speed.
QString CollectPointsAtSpeed(TQuery& q1, TQuery& q2, int serialType, const QString& refKind, int rpm, double pTimes,
                             double qTimes, double motorShare, const SpeedFitTexts& texts,
                             const std::function<void(const InterpolatedPoint&)>& interpolated, FitPoints& pts,
                             bool& exact);
