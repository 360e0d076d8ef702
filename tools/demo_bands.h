#pragma once
// TC bands over a TE span: the application-range polygons as the engine reads
// them, the guide-vane envelopes along the surge line, and their unions and
// intersections. Used by the demonstration-data generator and by the tests
// that check its polynomials over the domain a rating evaluates.
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace demo {

// A TC band over a TE span. The envelopes of the guide-vane series follow
// the surge line, a function of TE, and the domain a stored polynomial
// serves (the union over the openings and speeds it is used for) is such a
// band too.
struct Band {
    double teMin = 1e9, teMax = -1e9;
    std::function<std::pair<double, double>(double)> at;  // lo > hi: nothing at this TE
    bool contains(double te, double tc) const
    {
        if (!at || te < teMin - 1e-9 || te > teMax + 1e-9)
            return false;
        const auto [lo, hi] = at(te);
        return tc >= lo - 1e-9 && tc <= hi + 1e-9;
    }
};

// The engine's reading of a range polygon (vertices in order, rising TE
// along the top, falling along the bottom, no closing edge, edges with equal
// TE or TC skipped, inside the vertices' box).
inline Band polygonBand(const std::vector<std::pair<double, double>>& p)
{
    Band b;
    double tcMin = 1e9, tcMax = -1e9;
    for (const auto& [te, tc] : p) {
        b.teMin = std::min(b.teMin, te);
        b.teMax = std::max(b.teMax, te);
        tcMin = std::min(tcMin, tc);
        tcMax = std::max(tcMax, tc);
    }
    b.at = [p, tcMin, tcMax](double te) {
        double lo = tcMin, hi = tcMax;
        for (size_t i = 1; i < p.size(); ++i) {
            const auto [pt, pc] = p[i - 1];
            const auto [ct, cc] = p[i];
            if (pt == ct || pc == cc)
                continue;
            if (ct > pt && te >= pt && te <= ct)
                hi = std::min(hi, pc + (cc - pc) * (te - pt) / (ct - pt));
            if (ct < pt && te >= ct && te <= pt)
                lo = std::max(lo, cc + (pc - cc) * (te - ct) / (pt - ct));
        }
        return std::make_pair(lo, hi);
    };
    return b;
}

inline Band unite(const std::vector<Band>& parts)
{
    Band u;
    for (const Band& b : parts) {
        u.teMin = std::min(u.teMin, b.teMin);
        u.teMax = std::max(u.teMax, b.teMax);
    }
    u.at = [parts](double te) {
        double lo = 1e9, hi = -1e9;
        for (const Band& b : parts) {
            if (te < b.teMin - 1e-9 || te > b.teMax + 1e-9)
                continue;
            const auto [l, h] = b.at(te);
            if (l > h)
                continue;
            lo = std::min(lo, l);
            hi = std::max(hi, h);
        }
        return std::make_pair(lo, hi);
    };
    return u;
}

inline Band intersect(const Band& a, const Band& b)
{
    Band r;
    r.teMin = std::max(a.teMin, b.teMin);
    r.teMax = std::min(a.teMax, b.teMax);
    r.at = [a, b](double te) {
        const auto [al, ah] = a.at(te);
        const auto [bl, bh] = b.at(te);
        return std::make_pair(std::max(al, bl), std::min(ah, bh));
    };
    return r;
}

}  // namespace demo
