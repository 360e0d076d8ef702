#pragma once
// Steps shared by the calculations of the stored-polynomial screw series
// (groups 2 and 15, engine/calculation/calcgroup2.h; groups 10 and 12,
// engine/calculation/calcgroup10.h): the current refrigerant and model records, the
// part-load formulas, the oil cooler outlet and the ten texts of one
// performance-table cell.
#include "engine/base/ratingstate.h"
#include "engine/calculation/calccommon.h"

#include <QString>

#include <optional>

// Ref_No of the current refrigerant record (tbRef_Kind) as text; nothing
// when the table has no current record.
std::optional<QString> CurrentRefNoText();
// ModelNo of the current model record (tbModel) as text; nothing when the
// table has no current record.
std::optional<QString> CurrentModelNoText();
// A float field of the current model record; nothing when the field is
// empty (or there is no record).
std::optional<double> CurrentModelField(const char* name);

class RatingFormPort;

// The first steps of a calculation from stored polynomials: empties the ten
// TableCellResults and takes CurRefNo and CurModelNo from the current
// refrigerant and model records; `form` := the rating form. Fails without
// a rating form or without either record.
RunStatus BeginStoredPolyRun(RatingFormPort*& form);

// The last point's figures (appState().Point*): PowerInput x 1000 (W),
// CoolingCapacity (W), the motor current at CurrentVoltageOfPoint and
// PowerFactor (%), TotalMassFlow and PowerFactor. A zero voltage, speed
// maximum or power factor records a fault in `g`.
void SetPointFigures(CalcGuard& g, const RatingFormPort& form);

// Messages of a run that cannot start.
QString noRefrigerantRecordMessage();
QString noModelRecordMessage();
// The economizer box is checked but no kind of liquid injection is chosen.
QString noInjectionKindMessage();
// A stored polynomial that no DataNEW row gives.
QString noStoredPolynomialMessage(const QString& code, const QString& speed);

// Capacity factor of the part-load curve at the part load p (a fraction):
// PartLoad_Capa_Percent_A p² + _B p + _C.
double PartLoadCapacityCurve(double p);
// Power percentage of the part-load curve at L = 100 p:
// PartLoad_Power_Percent_A L² + _B L + _C.
double PartLoadPowerCurve(double p);
// Motor efficiency (fraction) at the part load p:
// (PartLoad_Motor_Effect_A L² + _B L + _C) / 100 with L = 100 p.
double PartLoadMotorEfficiency(double p);

// The part load p of the stored-polynomial groups before the states: when
// p is not 1, PolyCapacity := f x PolyCapacity x qRatio with f the capacity
// curve, PartLoadPowerPercent and PartLoadCapacityFactor := f; then, at any
// load, MotorEfficiency at p and ViBasePower, ViBaseCapacity and
// CompressorPower from the power and capacity. Returns f (1 at full load).
double ApplyPartLoadCapacity(double p, double qRatio);

// The part-load power of the stored-polynomial groups, from the pressure
// ratio (ratingState().PressureRatio) and PartLoadPowerPercent: sets
// PartLoadCompressionFactor, PowerInput (scaled by Part_P_RATIO) and
// CompressorPower. Call only when the part load p is not 1.
void ApplyPartLoadPower(CalcGuard& g, double p);

// The oil cooler outlet for the duty OilCoolerCapacity (kW) and the oil flow
// OilVolumeFlow (m³/h): OilCoolerOutTemp := DischTempEntry − 0.86 × duty /
// flow / Oil_Ratio / Oil_Heat. An outlet below floorTemp is held at
// floorTemp and the oil flow recomputed for it (0 when that flow cannot be
// worked out). With no oil flow (or oil properties of 0) the outlet cannot
// be worked out either: it is then held at the floor too, never left at a
// value of an earlier calculation.
void OilCoolerOutlet(double floorTemp);

// Fills ratingState().TableCellResults [1] .. [10] from the results of one
// point (UnitSystem picks SI or Imperial). Cells 8 and 9 are empty without
// economizer; cell 7 too when `liquidEmptyWithoutEcoImperial` and the unit
// system is Imperial. Cell 3 is PointCurrent.
void FillStoredPolyTableCells(bool economizer, bool liquidEmptyWithoutEcoImperial);
