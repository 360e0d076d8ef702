#include "rating/envelopejudge.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double Tolerance = 1e-9;

// Which side of the line A -> B the point (x, y) lies: > 0 left of it
// (above a line running to the right), < 0 right of it, 0 on it.
double side(double ax, double ay, double bx, double by, double x, double y)
{
    const double d = (bx - ax) * (y - ay) - (by - ay) * (x - ax);
    return std::abs(d) <= Tolerance ? 0.0 : d;
}

bool same(double a, double b)
{
    return std::abs(a - b) <= Tolerance * std::max(1.0, std::abs(b));
}

}  // namespace

EnvelopeVerdict JudgeEnvelopePoint(const QList<EnvelopeGridRow>& grid, double origin, double step, double x, double y)
{
    EnvelopeVerdict v;
    const int n = static_cast<int>(grid.size()) - 1;
    if (n < 1 || !(step > 0) || !std::isfinite(x) || !std::isfinite(y)) {
        v.Outside = true;
        return v;
    }
    const EnvelopeGridRow& last = grid[n];
    const bool atLast = same(x, last.TE);
    if (!atLast && x > last.TE) {
        v.Outside = true;
        return v;
    }

    // The grid piece that holds x (the first piece for a point left of the
    // grid, so that the end test below decides).
    int k = 0;
    if (!atLast) {
        const double f = std::floor((x - origin) / step + Tolerance);
        // (A piece that cannot be worked out, NaN from a damaged grid, is
        // the first.)
        k = !(f >= 0) ? 0 : static_cast<int>(std::min<double>(f, n - 1));
    }

    // Upper curve.
    if (atLast) {
        if (same(y, last.UpperTC))
            v.OnLine = true;
        else if (y > last.UpperTC) {
            v.Outside = true;
            return v;
        }
    } else {
        const EnvelopeGridRow& a = grid[k];
        const EnvelopeGridRow& b = grid[k + 1];
        const double d = side(a.TE, a.UpperTC, b.TE, b.UpperTC, x, y);
        if (d > 0) {
            v.Outside = true;
            return v;
        }
        if (d == 0)
            v.OnLine = true;
    }

    // Lower curve.
    if (atLast) {
        if (same(y, last.LowerTC))
            v.OnLine = true;
        else if (y < last.LowerTC) {
            v.Outside = true;
            return v;
        }
    } else {
        const EnvelopeGridRow& a = grid[k];
        const EnvelopeGridRow& b = grid[k + 1];
        const double d = side(a.TE, a.LowerTC, b.TE, b.LowerTC, x, y);
        if (d < 0) {
            v.Outside = true;
            return v;
        }
        if (d == 0)
            v.OnLine = true;
    }

    // Right end: the vertical line down at the last row.
    {
        const double d = atLast ? 0.0 : side(last.TE, last.UpperTC, last.TE, last.LowerTC, x, y);
        if (d > 0) {
            v.Outside = true;
            return v;
        }
        if (d == 0)
            v.OnLine = true;
    }

    // Left end: the vertical line up at the first row.
    {
        const EnvelopeGridRow& first = grid[0];
        const double d = same(x, first.TE) ? 0.0 : side(first.TE, first.LowerTC, first.TE, first.UpperTC, x, y);
        if (d > 0) {
            v.Outside = true;
            return v;
        }
        if (d == 0)
            v.OnLine = true;
    }
    return v;
}
