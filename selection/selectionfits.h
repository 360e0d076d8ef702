#pragma once
// Rating polynomials of the selection, fitted at run time from the measured
// rating points of the Data table for the current series group and the
// refrigerant chosen on the selection window.
//
// The polynomial is the ten-term cubic in TE and TC of the engine
// (engine/fitting/polyfit.h: Var2Equation builds the design matrix, Least_Squares
// the normal equations, CroutSolution solves them with its pivot guard,
// Calc_Result evaluates); SelFitPoly10 runs that chain and EvalPoly10
// evaluates a coefficient set.
//
// Three fits, differing in how the speed enters:
//  - FitFromDataTable: fixed speed; every rating point of the group and
//    refrigerant; power and capacity carry Hz60Const unless the supply is
//    50 Hz.
//  - FitDataAtSpeed: variable frequency; at each (TE, TC) of the lowest
//    speed, power and capacity are fitted by a polynomial in the speed
//    (degree 6, or one less than the number of speeds measured there) and
//    taken at SelSpeed.
//  - FitDataAtRpm(Rpm): speed or guide-vane opening; the points at Rpm,
//    or the points of the two rated speeds around it interpolated
//    linearly, both at the rating conditions (the guide-vane search's cycle
//    converts them).
//
// Each first reads the window's supply, suction, liquid and discharge
// entries again (an entry that does not convert keeps its value), locates
// the chosen refrigerant, opens its property tables, sets SelK_Value,
// SelRatingSH/SC (the refrigerant's SH and SC, or the KJ settings
// ST_Superheat_Suction and CT_SubCooling for FitDataAtRpm) and the SST/SCT
// limits from the refrigerant's envelope (tbRef_Range), and, except in
// FitDataAtRpm, converts each point's capacity from the rating superheat
// and subcooling to the entered ones (the suction and liquid entries taken
// to 0.001 K as the search takes them). The model's P_Times
// and Q_Times come from the current row of tbModel (the caller positions
// it).
//
// On success SelPowerCoeffs and SelCapacityCoeffs hold the model's
// polynomials (W of TE, TC in °C). A fit fails, with a text to show and
// both coefficient sets cleared, when the refrigerant is not in the table,
// its property tables cannot be opened, there are fewer than ten points, a
// speed lies outside the rated speeds, a point lacks its partner at the
// upper speed, the property tables give no state at a point, the points do
// not determine the polynomial, or the tables cannot be read. A damaged row
// of the model (its P_Times or Q_Times cannot be read, or the polynomials
// scaled by them give no finite value) is no failure of the fit: it throws
// ModelRowDamage (selection/modelrow.h), both coefficient sets cleared, and
// the search leaves the model out.
#include "engine/base/ratingstate.h"
#include "engine/fitting/polyfit.h"

class SelectionFormPort;

// Least-squares fit of the ten-term polynomial to points 1..N (index 0
// unused) with the pivot-guard tolerance Tol; empty when the points do not
// determine it.
std::optional<RatingCoeffs> SelFitPoly10(int N, const TPointArray& X, const TPointArray& Y, const TPointArray& Z,
                                         double Tol);

// The polynomial at (TE, TC): C[1] + C[2]·TE + ... + C[10]·TC³.
inline double EvalPoly10(const RatingCoeffs& C, double TE, double TC)
{
    return Calc_Result(C, TE, TC);
}

RunStatus FitFromDataTable(const SelectionFormPort& form);
RunStatus FitDataAtSpeed(const SelectionFormPort& form);
RunStatus FitDataAtRpm(const SelectionFormPort& form, int Rpm);

// Capacity (W) of one rating point (TE, TC °C, rated capacity kW) at the
// entered superheat and subcooling: the rated mass flow Qr·Q_Times·f·860 /
// (h_rs - h_rl), scaled by the ratio of suction specific volumes, times the
// entered refrigerating effect. The condensing state is the rating cycle's:
// dew pressure at TC, liquids subcooled below the bubble temperature at
// that pressure. Uses SelRatingSH/SC, SelSuperheat and the
// liquid entry; writes SelEvapPressure, SelCondPressure, SelSubcooling and
// SelMassFlow. Empty when the property tables give no state there.
// While one is open (a search over the models of a series), a fit whose
// rating points are those of the fit before (same kind, group,
// refrigerant, speed and entries) reuses its polynomials, scaled by the
// model's P_Times and Q_Times, instead of reading and fitting the points
// again. Scopes nest; the kept fit goes with the outermost one.
class SelFitReuse {
public:
    SelFitReuse();
    ~SelFitReuse();
    SelFitReuse(const SelFitReuse&) = delete;
    SelFitReuse& operator=(const SelFitReuse&) = delete;
};

// An entered temperature difference (or liquid entry) in K as the search
// takes it: rounded to 0.001, as the rating form does.
double SelRoundedEntry(double value);

// The supply frequency of the window's supply text `power` into
// SelSupplyHz: the two digits before its "Hz". A text without "Hz" (the
// voltage-only entries), and any text on a series whose rating reads no
// supply frequency (seriesReadsSupplyFrequency), stands for the rating
// data's own 50 Hz; a frequency that does not convert keeps the value.
void SelReadSupplyHz(const QString& power);

std::optional<double> SelConvertedCapacity(double TE, double TC, double ratedCapacity, double qTimes, double factor,
                                           QString* error = nullptr);
