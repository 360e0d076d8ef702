#pragma once
// Physical compressor models behind the demonstration data: an oil-injected
// twin-screw compressor (volumetric and isentropic efficiency depending on
// the pressure ratio, the built-in volume ratio and the speed; optional
// economizer port; slide-valve part load) and a two-stage centrifugal
// compressor with inlet guide vanes and a flash-tank economizer. States come
// from the refrigerant property tables; conditions follow the program's
// conventions (evaporating and condensing pressures are dew pressures, the
// liquid is subcooled below the bubble temperature at the condensing
// pressure).
//
// Units: temperatures deg C, pressures kgf/cm2 abs, enthalpies kcal/kg,
// mass flows kg/h, volume flows m3/h, capacity and power kW.
#include "tools/demo_props.h"

namespace demo {

struct Conditions {
    double te = 5, tc = 40;
    double sh = 10;  // suction superheat, K
    double sc = 5;   // liquid subcooling, K
};

struct ScrewSpec {
    double vs = 100;  // swept volume at 50 Hz, m3/h
    double vi = 2.6;  // built-in volume ratio
    double viLo = 0;  // variable Vi: lower and upper limit (0: fixed)
    double viHi = 0;
    double k = 1.15;  // isentropic exponent of the refrigerant
    double etaMax = 0.69;
    double etaMotor = 0.92;
};

struct EcoSpec {
    bool on = false;
    double gasSuperheat = 10;  // superheat of the economizer gas, K
    double approach = 3;       // liquid leaves the subcooler this far above the economizer saturation
};

struct PointResult {
    bool ok = false;
    double pe = 0, pc = 0, pm = 0;  // evaporating, condensing and economizer pressure
    double mMain = 0, mEco = 0;     // suction and economizer mass flow
    double vEco = 0;                // economizer gas volume flow (m3/h)
    double vSuction = 0;            // suction volume flow (m3/h), centrifugal
    double q = 0;                   // cooling capacity (kW)
    double p = 0;                   // electrical power input (kW)
    double pShaft = 0;
    double hSuction = 0;
    double etaV = 0, etaIs = 0;
    double cop() const { return p > 0 ? q / p : 0; }
};

// Screw compressor at speed ratio r = n / n(50 Hz) and load fraction x.
PointResult screwPoint(const Fluid& f, const ScrewSpec& s, const Conditions& c, double r = 1.0, const EcoSpec& eco = {},
                       double x = 1.0);

// Discharge temperature that the program derives from a rating without oil
// cooling: all the power input heats the suction gas.
double dischargeFromPower(const Fluid& f, const Conditions& c, double powerKw, double massFlow);

struct CentrifugalSpec {
    double vd = 2000;  // suction volume flow at the design point, m3/h
    double hd = 5;     // isentropic head at the design point, kcal/kg
    double etaD = 0.82;
    double etaMotor = 0.95;
    double psiSurge = 1.15;  // head coefficient at the surge line (full opening)
};

// The suction volume flow of the centrifugal never reaches this multiple of
// its design flow at the same speed and opening (choke).
constexpr double kChokeFlowRatio = 1.7;

// Centrifugal compressor at guide-vane opening g (0..1) and speed ratio n.
// Capacity is that of the flash-tank cycle (liquid leaving the tank
// saturated at the intermediate pressure sqrt(pe * pc)).
PointResult centrifugalPoint(const Fluid& f, const CentrifugalSpec& s, const Conditions& c, double g, double n = 1.0);
// Head coefficient of the point (1 at the design head and full speed).
double centrifugalPsi(const Fluid& f, const CentrifugalSpec& s, const Conditions& c, double g, double n);
// Isentropic head from the suction state to the condensing pressure.
double isentropicHead(const Fluid& f, const Conditions& c);

// Pressure ratio pc / pe at which the centrifugal reaches the surge line at
// evaporating temperature te, opening g and speed ratio n.
double surgePressureRatio(const Fluid& f, const CentrifugalSpec& s, double te, double sh, double g, double n);

}  // namespace demo
