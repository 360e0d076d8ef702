#pragma once
// Refrigerant properties for the demonstration-data generator, read straight
// from the property CSV sources (progdir/refprops/*.csv.gz) so that the
// generator does not depend on a built program directory. The interpolation
// follows the program's own lookups: linear in the table key, then linear in
// pressure between the two tabulated pressures that bracket a state.
//
// Units as in the tables: kgf/cm2 absolute, deg C, m3/kg, kcal/kg, kcal/(kg K).
#include <QString>

#include <vector>

namespace demo {

struct SatPoint {
    double p1 = 0, p2 = 0;  // bubble and dew pressure (by temperature)
    double t1 = 0, t2 = 0;  // bubble and dew temperature (by pressure)
    double v1 = 0, v2 = 0, h1 = 0, h2 = 0, s1 = 0, s2 = 0;
};

struct VapourState {
    double t = 0, v = 0, h = 0, s = 0;
    bool ok = false;
};

class Fluid {
public:
    // Reads Spftr<n>, Satur<n> and Suphr<n> (.csv.gz) from dir. False and
    // `error` on failure.
    bool load(const QString& dir, int n, QString* error);
    int number() const { return n_; }

    // Saturation at temperature t (Spftr): bubble/dew pressure, liquid and
    // vapour values.
    SatPoint satT(double t) const;
    // Saturation at pressure p (Satur): bubble/dew temperature and values.
    SatPoint satP(double p) const;
    // Superheated vapour at (p, t); t below the dew point gives the saturated
    // vapour.
    VapourState vapourPT(double p, double t) const;
    // Vapour at (p, s) (isentropic end point); s below the saturated vapour
    // entropy gives the saturated vapour.
    VapourState vapourPS(double p, double s) const;
    // Enthalpy of the liquid at temperature t (saturated liquid at t; the
    // pressure effect on the liquid is negligible for these figures).
    double liquidH(double t) const;
    // Range of the saturation tables.
    double tMin() const;
    double tMax() const;
    double pMin() const;
    double pMax() const;

private:
    struct Row {
        double t, v, h, s;
    };
    struct Isobar {
        double p;
        double dewT, v2, h2, s2;
        std::vector<Row> vap;  // ascending t, starts at the dew point
    };
    VapourState onIsobarT(const Isobar& b, double t) const;
    VapourState onIsobarS(const Isobar& b, double s) const;
    int bracket(double p) const;

    int n_ = 0;
    std::vector<std::vector<double>> spftr_;  // STC,ABSPRESS1,ABSPRESS2,V1,V2,H1,H2,S1,S2
    std::vector<std::vector<double>> satur_;  // ABSPRESS,STC,STC2,V1,V2,H1,H2,S1,S2
    std::vector<Isobar> isobars_;
};

}  // namespace demo
