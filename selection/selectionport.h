#pragma once
// The selection window as the selection numerics see it.
//
// The fits, the per-model rating and the search read the window's entries
// (texts as typed, in display units) and, in a few places, write back to it.
// The Qt window implements this interface over its widgets; tests use a fake
// over plain members.
#include "engine/base/ratingstate.h"

#include <QString>

class SelectionFormPort {
public:
    virtual ~SelectionFormPort() = default;

    // ---- Entries ----------------------------------------------------------
    virtual QString ComboRefrigerantText() const = 0;  // Ref_Kind text
    virtual QString EditCoolCapacText() const = 0;     // kW (SI) or kBtu/h (Imperial)
    virtual QString ComboPowerText() const = 0;        // e.g. "380V-3-50Hz"
    virtual QString EditTEText() const = 0;            // SST
    virtual QString EditTCText() const = 0;            // SCT
    virtual QString EditLiquidTempText() const = 0;    // subcooling or liquid temperature
    virtual QString EditSuctionSHText() const = 0;     // superheat or suction gas temperature
    virtual QString EditUsefulSHText() const = 0;
    virtual QString EditDischTempText() const = 0;
    virtual QString EditRPMText() const = 0;        // Hz or IGV opening %
    virtual int ComboTGasItemIndex() const = 0;     // 0 superheat, 1 gas temperature
    virtual int ComboTLiquidItemIndex() const = 0;  // 0 subcooling, 1 liquid temperature

    // ---- Write-backs ------------------------------------------------------
    // Puts a speed limit into the speed entry after a refused speed: the
    // up-down position and the edit's text (whose change handler runs).
    virtual void setSpeedEntry(int value) = 0;
    // The refrigerant change run with no sender (no dew-point notice): opens
    // the chosen refrigerant's property tables, lists its models, chooses
    // the envelope and derives the limits, and empties the results.
    virtual RunStatus ComboRefrigerantChange() = 0;
};
