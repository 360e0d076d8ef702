#pragma once
// Shared pieces of the performance-calculation tests: property look-ups,
// the isentropic efficiency worked out independently of the engine, and the
// standard operating point entered on the fake rating form.
#include "engine/base/ratingstate.h"
#include "engine/data/datamodule.h"
#include "engine/point/ratinginputs.h"
#include "engine/properties/refprops.h"
#include "fixtures/fakeratingform.h"

#include <gtest/gtest.h>

// Enthalpy at pressure P and temperature T (current property tables).
inline double hPT(double P, double T)
{
    CalcStatePT(P, T);
    return propertyResults().StatePT.H;
}

// Isentropic efficiency (%) of the point on the true isentrope from the
// suction state: the first stage to the economizer pressure with the suction
// flow, the second with the total flow.
inline double isentropicEfficiencyOf(const RatingState& rs)
{
    CalcStatePS(rs.CondPressure, rs.SuctionEntropy);
    const double hD = propertyResults().StatePS.H;
    double w = (hD - rs.SuctionEnthalpy) * rs.TotalMassFlow;
    if (rs.MainMassFlow != rs.TotalMassFlow) {
        CalcStatePS(rs.EcoPressure, rs.SuctionEntropy);
        const double hE = propertyResults().StatePS.H;
        w = (hE - rs.SuctionEnthalpy) * rs.MainMassFlow + (hD - hE) * rs.TotalMassFlow;
    }
    return w / 0.86 / (rs.PowerInput * 1000) * 100;
}

// Puts the refrigerant and model records where the rating form leaves them
// (model table unfiltered) and loads the refrigerant's K_Value as its change
// handler does.
inline void positionRefrigerantAndModel(int refNo, int modelNo)
{
    TDMAllData& dm = DMAllData();
    dm.tbModel.SetFiltered(false);
    ASSERT_TRUE(dm.tbRef_Kind.Locate("Ref_No", refNo));
    ASSERT_TRUE(dm.tbModel.Locate("ModelNo", modelNo));
    ratingState().RefK_Value = dm.tbRef_Kind.FieldByName("K_Value").AsFloat();
}

// What the rating form's calculation does for one series: read the inputs,
// then run the series' calculation.
inline RunStatus readInputsAndRun(RunStatus (*calculation)())
{
    const RunStatus in = ReadPerformanceInputs();
    if (!in)
        return in;
    return calculation();
}

// A run that must succeed; a copy of the rating state after it.
inline RatingState expectRated(RunStatus (*calculation)())
{
    const RunStatus st = readInputsAndRun(calculation);
    EXPECT_TRUE(st.ok) << st.message.toStdString();
    return ratingState();
}

// R22 at TE -5 °C, TC 40 °C, 5 K suction superheat (useful too), 5 K
// subcooling, discharge 60 °C, 380 V 50 Hz, no liquid injection.
inline void enterStandardR22Point(FakeRatingForm& form)
{
    form.ComboRefrigerant = "R22";
    form.EditTE = "-5";
    form.EditTC = "40";
    form.EditSuctionSH = "5";
    form.EditUsefulSH = "5";
    form.EditLiquidTemp = "5";
    form.EditDischTemp = "60";
    form.ComboPower = "380V-3-50Hz";
    form.ComboEcoKind = 2;
}
