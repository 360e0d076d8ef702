#include "tools/demo_models.h"

#include <algorithm>
#include <cmath>

namespace demo {
namespace {

struct Suction {
    double pe, pc, h, s, v, hLiquid;
};

Suction suctionState(const Fluid& f, const Conditions& c)
{
    Suction st;
    st.pe = f.satT(c.te).p2;
    st.pc = f.satT(c.tc).p2;
    const VapourState v = f.vapourPT(st.pe, c.te + c.sh);
    st.h = v.h;
    st.s = v.s;
    st.v = v.v;
    const double bubble = f.satP(st.pc).t1;
    st.hLiquid = f.liquidH(bubble - c.sc);
    return st;
}

// Temperature and entropy of the vapour of enthalpy h at pressure p.
VapourState vapourPH(const Fluid& f, double p, double h)
{
    double lo = f.satP(p).t2, hi = lo + 150;
    VapourState v = f.vapourPT(p, lo);
    if (h <= v.h)
        return v;
    for (int i = 0; i < 44; ++i) {  // 150 K / 2^44: below 1e-11 K
        const double mid = (lo + hi) / 2;
        v = f.vapourPT(p, mid);
        if (v.h < h)
            lo = mid;
        else
            hi = mid;
    }
    return f.vapourPT(p, (lo + hi) / 2);
}

// Economizer subcooler: main liquid cooled to the economizer saturation plus
// an approach; the side stream leaves as gas of the given superheat.
struct EcoSide {
    double pm, hOut, hGas, vGas, ratio;  // ratio = eco mass flow / main mass flow
};

EcoSide ecoSide(const Fluid& f, double pm, double hLiquid, double liquidT, double gasSh, double approach)
{
    EcoSide e;
    e.pm = pm;
    const SatPoint sp = f.satP(pm);
    // The liquid approaches the economizer saturation; near equal pressures
    // the subcooling fades out smoothly (no kink in the stored polynomials).
    const double w = 6.0;
    const double d = liquidT - (sp.t2 + approach);
    const double tOut = liquidT - w * std::log1p(std::exp(d / w));
    e.hOut = f.liquidH(tOut);
    const VapourState g = f.vapourPT(pm, sp.t2 + gasSh);
    e.hGas = g.h;
    e.vGas = g.v;
    e.ratio = (hLiquid - e.hOut) / (e.hGas - hLiquid);
    return e;
}

}  // namespace

PointResult screwPoint(const Fluid& f, const ScrewSpec& s, const Conditions& c, double r, const EcoSpec& eco, double x)
{
    PointResult res;
    const Suction st = suctionState(f, c);
    const double pi = st.pc / st.pe;
    double etaV = 0.96 - 0.011 * (pi - 1) - 0.06 * (1.0 / r - 1);
    etaV = std::clamp(etaV, 0.55, 0.97);
    double vi = s.vi;
    if (s.viHi > 0)
        vi = std::clamp(std::pow(pi, 1.0 / s.k), s.viLo, s.viHi);
    const double piI = std::pow(vi, s.k);
    const double l = std::log(pi / piI);
    double eta = (s.etaMax - 0.08 * (r - 1) * (r - 1)) * (1 - 0.16 * l * l);
    eta = std::clamp(eta, 0.35, 0.82);
    const double m = s.vs * r * etaV / st.v;
    const double hIs = f.vapourPS(st.pc, st.s).h;
    double wShaft = m * (hIs - st.h) / eta;  // kcal/h
    double q = m * (st.h - st.hLiquid);
    res.pe = st.pe;
    res.pc = st.pc;
    if (eco.on) {
        const double pm = std::sqrt(st.pe * st.pc);
        const double bubble = f.satP(st.pc).t1;
        const EcoSide e = ecoSide(f, pm, st.hLiquid, bubble - c.sc, eco.gasSuperheat, eco.approach);
        const double mEco = m * e.ratio;
        const double h1s = f.vapourPS(pm, st.s).h;
        const double h1 = st.h + (h1s - st.h) / eta;
        const double hMix = (m * h1 + mEco * e.hGas) / (m + mEco);
        const VapourState mix = vapourPH(f, pm, hMix);
        const double h2s = f.vapourPS(st.pc, mix.s).h;
        wShaft = m * (h1 - st.h) + (m + mEco) * (h2s - hMix) / eta;
        q = m * (st.h - e.hOut);
        res.pm = pm;
        res.mEco = mEco;
        res.vEco = mEco * e.vGas;
    }
    // Slide valve: flows and capacity follow the load, power less so.
    const double powerShare = x < 1.0 ? 0.30 + 0.70 * std::pow(x, 1.15) : 1.0;
    res.mMain = m * x;
    res.mEco *= x;
    res.vEco *= x;
    res.q = q * x / 860.0;
    res.pShaft = wShaft * powerShare / 860.0;
    // Motor and fixed losses (bearings, oil pump share).
    res.p = res.pShaft / s.etaMotor + 0.004 * s.vs * r;
    res.hSuction = st.h;
    res.etaV = etaV;
    res.etaIs = eta;
    res.ok = std::isfinite(res.q) && std::isfinite(res.p) && res.q > 0 && res.p > 0;
    return res;
}

double dischargeFromPower(const Fluid& f, const Conditions& c, double powerKw, double massFlow)
{
    const Suction st = suctionState(f, c);
    return vapourPH(f, st.pc, st.h + powerKw * 860.0 / massFlow).t;
}

double isentropicHead(const Fluid& f, const Conditions& c)
{
    const Suction st = suctionState(f, c);
    return f.vapourPS(st.pc, st.s).h - st.h;
}

double centrifugalPsi(const Fluid& f, const CentrifugalSpec& s, const Conditions& c, double g, double n)
{
    // Closing the guide vanes (pre-swirl) lowers the head the impeller
    // makes, little while the vanes stand wide open and most as they close.
    const double closed = 1 - g;
    return isentropicHead(f, c) / (s.hd * n * n * (1 - 0.25 * closed * closed * closed));
}

PointResult centrifugalPoint(const Fluid& f, const CentrifugalSpec& s, const Conditions& c, double g, double n)
{
    PointResult res;
    const Suction st = suctionState(f, c);
    const double psi = centrifugalPsi(f, s, c, g, n);
    // Head-flow characteristic psi = psi0 - (psi0 - 1) phi^2 (phi = 1 at the
    // design point), bending smoothly towards choke at about 1.7 times the
    // design flow.
    const double psi0 = 1.6, choke = kChokeFlowRatio;
    const double phiFree = std::sqrt(std::max(0.0, (psi0 - psi) / (psi0 - 1.0)));
    const double phi = phiFree / std::pow(1 + std::pow(phiFree / choke, 4), 0.25);
    const double openFlow = 0.12 + 0.88 * g;
    const double vol = s.vd * n * openFlow * phi;
    const double m = vol / st.v;
    double eta =
        s.etaD * (1 - 0.35 * (phi - 1) * (phi - 1)) * (1 - 0.3 * (1 - g) * (1 - g)) * (1 - 0.15 * (n - 1) * (n - 1));
    eta = std::clamp(eta, 0.45, 0.84);
    const double pm = std::sqrt(st.pe * st.pc);
    const SatPoint sm = f.satP(pm);
    const double ratio = (st.hLiquid - sm.h1) / (sm.h2 - st.hLiquid);
    const double mEco = m * ratio;
    const double h1s = f.vapourPS(pm, st.s).h;
    const double h1 = st.h + (h1s - st.h) / eta;
    const double hMix = (m * h1 + mEco * sm.h2) / (m + mEco);
    const VapourState mix = vapourPH(f, pm, hMix);
    const double h2s = f.vapourPS(st.pc, mix.s).h;
    const double w = m * (h1 - st.h) + (m + mEco) * (h2s - hMix) / eta;
    res.pe = st.pe;
    res.pc = st.pc;
    res.pm = pm;
    res.mMain = m;
    res.mEco = mEco;
    res.vSuction = vol;
    res.q = m * (st.h - sm.h1) / 860.0;
    res.pShaft = w / 860.0;
    res.p = res.pShaft / s.etaMotor + 0.01 * s.vd / 1000.0;
    res.hSuction = st.h;
    res.etaIs = eta;
    res.ok = std::isfinite(res.q) && std::isfinite(res.p) && res.q > 0 && res.p > 0;
    return res;
}

double surgePressureRatio(const Fluid& f, const CentrifugalSpec& s, double te, double sh, double g, double n)
{
    Conditions c;
    c.te = te;
    c.sh = sh;
    c.sc = 1;
    double lo = te + 1, hi = std::min(f.tMax() - 5, te + 90);
    for (int i = 0; i < 60; ++i) {
        c.tc = (lo + hi) / 2;
        if (centrifugalPsi(f, s, c, g, n) < s.psiSurge)
            lo = c.tc;
        else
            hi = c.tc;
    }
    c.tc = lo;
    return f.satT(c.tc).p2 / f.satT(te).p2;
}

}  // namespace demo
