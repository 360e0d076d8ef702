#pragma once
// Stored rating polynomials: finished coefficient sets in the table DataNEW,
// one row per refrigerant kind (Ref_No), model (ModelNo, 0 = every model of
// the kind), quantity code (Performance: "P", "Q", "Pe", "Qe", "V", "Pm",
// "Pte", "Qte", "Vc", "Vo"), speed (RPMIGV) and, for some series, economizer
// (ECO) and part load (partload, %).
//
//  - EvalPoly15: the general evaluator, 15-term quartic in TE and TC, scaled
//    by the model's P_Times ("P") or Q_Times ("Q") of the current row of
//    tbModel (the caller positions tbModel on the model); the row is chosen
//    by the rules of StoredPoly15Filter; temperatures normalised for the
//    kinds of StoredPolyNormalises; a negative result gives 0.
//  - EvalPoly15Pm: the same quartic, never normalised, negative results kept;
//    tbModel is filtered to the model first ("Pm" is multiplied by
//    1.019718726868986).
//  - EvalPoly35: 35-term quartic in normalised TE, TC and the speed, times
//    the row's amp; tbModel filtered to the model first; no multiplier.
//
// All three return the value divided by 1000 (a power row in W gives kW) and
// leave tbDataNEW filtered on the chosen row (EvalPoly15Pm and EvalPoly35
// also leave tbModel filtered to the model: callers that need it unfiltered
// restore it).
//
// The key texts are the caller's (CurRefNo, CurModelNo, "50", PartLoadText,
// EcoFlag). They go into the table filter, whose values are bound, never
// pasted into SQL; a key that is not a plain decimal number matches no row.
//
// No usable row (no match, a key that is not a number, or a normalised row
// whose Tes or Tcs is 0) gives 0, as the callers expect (an interpolation
// between two speed rows treats a missing row as 0). Callers that need to
// tell it apart pass `evaluated`, which is set to false then and to true when
// a row was evaluated.
#include <QString>

#include <array>
#include <optional>

double EvalPoly15(const QString& RefNo, const QString& ModelNo, const QString& Performance, const QString& RPMIGV,
                  const QString& PartLoad, const QString& ECO, double TE, double TC, bool* evaluated = nullptr);

double EvalPoly15Pm(const QString& RefNo, const QString& ModelNo, const QString& Performance, const QString& RPMIGV,
                    double TE, double TC, bool* evaluated = nullptr);

double EvalPoly35(const QString& RefNo, const QString& ModelNo, const QString& Performance, const QString& RPMIGV,
                  double TE, double TC, double Speed, bool* evaluated = nullptr);

// The part-load key: the part load (a fraction) in percent, written by
// FloatToStr (0.57 -> "57").
QString PartLoadText(double partLoad);

// Filter text of tbDataNEW that EvalPoly15 sets for series serialNo, e.g.
// "Ref_no=36 and ModelNo=5 and Performance='P' and RPMIGV=50". Rules, the
// first that holds:
//  1. RefNo "36", "219", or (compared as text) "65".."69", "222".."225",
//     "227".."230"; or serialNo 91..97, 21 or 151: the model's row without
//     economizer or part load;
//  2. serialNo 22: the same + " and ECO= " + ECO;
//  3. serialNo 2, 8, 9, 14, 15, 131, 132, or RefNo "212": rule 2 +
//     " and partload= " + PartLoad;
//  4. otherwise the kind's generic row: ModelNo=0.
// Empty when a key that goes into the text is not a plain decimal number.
std::optional<QString> StoredPoly15Filter(const QString& RefNo, const QString& ModelNo, const QString& Performance,
                                          const QString& RPMIGV, const QString& PartLoad, const QString& ECO,
                                          int serialNo);
// Filter text of rule 1 (EvalPoly15Pm, EvalPoly35).
std::optional<QString> StoredPolyModelFilter(const QString& RefNo, const QString& ModelNo, const QString& Performance,
                                             const QString& RPMIGV);

// Whether EvalPoly15 normalises TE and TC with the row's Tem/Tes, Tcm/Tcs for
// this refrigerant kind ("63", "64", "80", "81", "82", "86", "91", "92", "95",
// "219").
bool StoredPolyNormalises(const QString& RefNo);

// The quartics themselves (x: evaporating, y: condensing temperature, z:
// speed), summed in the coefficient order, not divided.
//   15 terms: 1, x, y, x², xy, y², x³, x²y, xy², y³, x⁴, x³y, x²y², xy³, y⁴.
//   35 terms: 1, x, y, x², xy, y², x³, x²y, xy², y³, z, zx, zy, z², zx², zxy,
//   zy², z²x, z²y, z³, x⁴, x³y, x²y², xy³, y⁴, zx³, zx²y, zxy², zy³, z²x²,
//   z²xy, z²y², z³x, z³y, z⁴.
double Poly15Sum(const std::array<double, 15>& C, double x, double y);
double Poly35Sum(const std::array<double, 35>& C, double x, double y, double z);
