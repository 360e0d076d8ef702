#pragma once
// State of the model selection: the entries of the last search, the speed
// range of the series group, the refrigerant's constants, the fits of the
// model last rated, the per-model coefficient stores, the cycle figures of
// the model last rated and the two result columns.
//
// One instance, reached through selectionState(); it outlives the selection
// window (a new window of the same run starts from the values the previous
// one left, as the speed range and the entry modes must). Tests start from a
// clean one with resetSelectionState().
//
// Held elsewhere and not repeated here:
//  - the SST and SCT limits SelTEMin .. SelTCMax: selectionLimits()
//    (engine/point/rangetest.h), shared with the range test;
//  - the current series, unit system, language and settings working
//    variables (VD5V_Type, Hz60Const, StdPF, ...): appState();
//  - CurRefNo, CurModelNo, PartLoad, EcoFlag, ActiveP_Const, SpecialModel,
//    PF_X, PF_m, PF_s: ratingState() (shared with the rating form);
//  - the open property tables: propertyResults().
//
// Units: temperatures °C, differences K, pressures kgf/cm² absolute,
// enthalpies kcal/kg, specific volumes m³/kg, mass flows kg/h. SelPower in
// kW; SelCapacity, SelCoolingCapacity and SelEvapCapacity in W after the
// cycle (SelCapacity holds kW right after a polynomial is evaluated);
// SelPowerFactor in percent.
#include "engine/fitting/polyfit.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

class TSafeTable;

// Rows of a result column (see the result table of the search).
inline constexpr int kSelResultRows = 14;

struct SelectionState {
    // ---- Entries (written by the search prologue and again by each fit) ----
    double SelTE = 0;                   // entered SST, °C
    double SelTC = 0;                   // entered SCT, °C
    double SelSuctionEntry = 0;         // superheat (K) or suction gas temperature (°C)
    double SelLiquidEntry = 0;          // subcooling (K) or liquid temperature (°C)
    bool SelSuctionIsSuperheat = true;  // EditSuctionSH holds a superheat
    bool SelLiquidIsSubcooling = true;  // EditLiquidTemp holds a subcooling
    bool SelLiquidAuto = false;         // the liquid entry reads "Auto"
    double SelUsefulSuperheat = 0;      // K
    double SelDischEntry = 0;           // expected discharge temperature, °C
    int SelSupplyVolt = 0;
    int SelSupplyHz = 0;
    int SelSpeed = 0;  // entered speed: Hz or IGV opening %

    // Lowest and highest RPM of the series group's rating points; set when a
    // window of a group with speeds is shown, kept otherwise.
    int SelSpeedMin = 0;
    int SelSpeedMax = 0;

    // ---- Refrigerant --------------------------------------------------------
    int SelRefTableNo = 0;   // number of the open property tables
    double SelK_Value = 0;   // isentropic exponent
    double SelRatingSH = 0;  // superheat of the rating data, K
    double SelRatingSC = 0;  // subcooling of the rating data, K
    // Envelope table chosen last (nullptr before a first choice).
    TSafeTable* SelRangeTable = nullptr;

    // ---- Fits (model last fitted) ---------------------------------------------
    RatingCoeffs SelPowerCoeffs{};     // W of (TE, TC)
    RatingCoeffs SelCapacityCoeffs{};  // W of (TE, TC)
    // Points of the last fit (index 0 unused): TE, TC, power (W), capacity
    // at the entered superheat and subcooling (W).
    TPointArray SelFitTE{0.0}, SelFitTC{0.0}, SelFitPower{0.0}, SelFitCapacity{0.0};
    // Speeds of the series group found by the speed fits (index 0 unused).
    int SelSpeedCount = 0;
    std::vector<int> SelSpeedList{0};

    // ---- Per model (index 1..n in model-table order; index 0 unused) -----------
    std::vector<int> SelModelNoList{0};
    // Coefficients stored by the frequency and IGV searches; empty for a
    // model that was not fitted (skipped for its speed range).
    std::vector<std::optional<RatingCoeffs>> SelModelCapacityCoeffs{std::nullopt};
    std::vector<std::optional<RatingCoeffs>> SelModelPowerCoeffs{std::nullopt};

    // ---- Cycle and point figures of the model last rated -------------------------
    QString SelModelName;
    double SelSuperheat = 0;
    double SelSubcooling = 0;
    double SelBubbleTemp = 0;  // bubble temperature at SelCondPressure
    double SelEvapPressure = 0;
    double SelCondPressure = 0;
    double SelEcoPressure = 0;
    double SelMassFlow = 0;  // low-pressure side
    double SelMassFlowHP = 0;
    double SelMassFlowInjection = 0;
    double SelMassFlowEco = 0;
    double SelPower = 0;
    double SelCapacity = 0;
    double SelCoolingCapacity = 0;
    double SelEvapCapacity = 0;
    double SelDischargeTemp = 0;
    double SelMotorEfficiency = 0;
    double SelHeatLoss = 0;       // W
    double SelOilFlow = 0;        // m³/h
    double SelOilCoolerLoad = 0;  // kW
    double SelOilCoolerOut = 0;   // °C
    double SelPowerFactor = 0;    // %

    // ---- Results: columns 1 (model below the requirement) and 2 (above),
    //      rows 0..13; column 0 unused ---------------------------------------
    std::array<std::array<QString, kSelResultRows>, 3> SelResultTexts{};
};

SelectionState& selectionState();
// Back to the state at program start (tests).
void resetSelectionState();
