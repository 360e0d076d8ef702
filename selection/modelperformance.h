#pragma once
// Rating of one model at the operating point entered on the selection
// window (the fixed-speed search rates every model of the refrigerant with
// it).
//
// CalcModelPerformance:
//  1. fits the model's polynomials from the rating points (FitFromDataTable),
//     except for the refrigerant records that carry stored polynomials only;
//  2. power and capacity: from the stored 15-term polynomials of DataNEW at
//     50 Hz (times Hz60Const on another supply) for the refrigerant records
//     that have them, by frequency steps of the stored polynomials for
//     series 93, 94, 96 and 97, else from the fitted polynomials;
//  3. the cycle at the entered superheat, subcooling and useful superheat:
//     mass flow, cooling and evaporator capacity;
//  4. the discharge temperature (engine/calculation/dischargesearch.h);
//  5. above 90 °C discharge (not for groups 2 and 10 or a special model) the
//     motor heat taken off by liquid injection;
//  6. oil flow and oil cooler;
//  7. the power factor (standard, or the model's PF_X curve).
// Outputs go to selectionState() (SelPower kW, SelCapacity,
// SelCoolingCapacity, SelEvapCapacity W, mass flows, SelDischargeTemp,
// SelOilFlow, SelOilCoolerLoad, SelOilCoolerOut, SelPowerFactor %) and the
// model's PF_X, PF_m, PF_s to ratingState().
//
// Preconditions: tbModel stands on the model, ratingState().CurRefNo and
// CurModelNo hold its refrigerant's Ref_No and its ModelNo, and the search
// prologue has set the entries (SelTE, SelTC, SelBubbleTemp, ...).
//
// Fails, with a text to show, when the fit fails, the speed entry of a
// frequency-step series is not a whole number, the property tables give no
// state of the cycle, a divisor of the cycle is zero or the discharge
// search finds no temperature. A damaged row of the model itself (a field of
// its row that cannot be read, a power-factor curve that gives no finite
// value, its stored polynomials, its polynomials scaled by its P_Times and
// Q_Times) throws ModelRowDamage (selection/modelrow.h): the search leaves
// the model out and goes on.
#include "engine/base/ratingstate.h"

#include <QString>

class SelectionFormPort;

RunStatus CalcModelPerformance(const SelectionFormPort& form);

// Stored 15-term polynomial of DataNEW (refrigerant record RefNo, model
// ModelNo, performance code Perf "P" or "Q", speed key RPMIGV) at TE, TC
// (not normalised), / 1000, times the current model row's P_Times ("P") or
// Q_Times (otherwise). No matching row gives 0 (and `evaluated` false).
// Negative values are kept. The DataNEW filter is switched off afterwards.
// A factor or coefficient that cannot be read throws ModelRowDamage.
double EvalPoly15FromTable(const QString& RefNo, const QString& ModelNo, const QString& Perf, const QString& RPMIGV,
                           double TE, double TC, bool* evaluated = nullptr);

// EvalPoly15 (engine/fitting/storedpoly.h) for the current model of tbModel
// (ModelNo its number). Its factors P_Times and Q_Times are its own, and so
// is a stored row that carries its ModelNo: a value of them that cannot be
// read throws ModelRowDamage. A stored row of ModelNo 0 belongs to the
// series (every model scales it): its damage stays a table error
// (DatabaseError).
double SelModelPoly15(const QString& RefNo, const QString& ModelNo, const QString& Performance, const QString& RPMIGV,
                      const QString& PartLoad, const QString& ECO, double TE, double TC, bool* evaluated = nullptr);

// Whether the refrigerant record RefNo is rated from stored polynomials at
// 50 Hz ("63", "64", "80", "81", "82", "86", "91", "92", "95", "68", "69",
// "98", "221", "219"), and whether it is fitted from the rating points at
// all (every record but "68", "69", "98", "221").
bool SelRatedFromStoredPolys(const QString& RefNo);
bool SelFittedFromRatingPoints(const QString& RefNo);

// The frequency band (lo, hi) of the stored-polynomial steps for a supply
// frequency f: <= 20: (0, 20); <= 26: (20, 26); <= 35: (26, 35); <= 45:
// (35, 45); <= 60: (45, 60); above: (60, 0).
struct FrequencyBand {
    int lo = 0;
    int hi = 0;
};
FrequencyBand SelFrequencyBand(int f);

// Motor efficiency at full load (fraction) from the part-load motor curve:
// (A x 10000 + B x 100 + C) / 100.
double SelMotorEfficiency();

// Share of the motor loss taken off at discharge temperature t: 1 outside
// HeatLoss_TempStart < t < HeatLoss_TempEnd, else (t - start) / (end -
// start) x (PercentEnd - PercentStart) / 100.
double SelHeatLossShare(double t);
