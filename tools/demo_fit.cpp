/*
 * Fits the demonstration rating polynomials by linear least squares and evaluates them. fitPoly15
 * and fitPoly35 first map TE, TC (and speed) onto [-1, 1] with centre, build one row of term
 * values per point from terms15 or poly35Terms, and hand the rows to leastSquares. The scaled
 * coefficients are then either kept or expanded with binomial sums into the stored variables, with
 * index15 and index35 locating the slot of each expanded monomial. evalPoly15 and evalPoly35 walk
 * the same exponent tables, so a fit and its evaluation always agree on the coefficient order.
 */
#include "tools/demo_fit.h"

#include <cmath>

namespace demo {
namespace {

// (i, j) exponents of the 15 terms.
const std::array<std::array<int, 2>, 15>& terms15()
{
    // Built once, on the first call. Degree d rises from 0 to 4, and within a degree the power of
    // x falls, giving (0,0), (1,0), (0,1), (2,0), (1,1), (0,2) and so on, which is the C0..C14
    // order.
    static const std::array<std::array<int, 2>, 15> t = [] {
        std::array<std::array<int, 2>, 15> r{};
        int k = 0;
        for (int d = 0; d <= 4; ++d)
            for (int i = d; i >= 0; --i)
                r[k++] = {i, d - i};
        return r;
    }();
    return t;
}

// Linear search for the slot of x^i y^j. It gives -1 only for exponents outside the quartic, which
// the expansion never asks for, since ii + jj <= i + j <= 4.
int index15(int i, int j)
{
    const auto& t = terms15();
    for (int k = 0; k < 15; ++k)
        if (t[k][0] == i && t[k][1] == j)
            return k;
    return -1;
}

// The 35 terms are every monomial of total degree at most 4 in three variables, so lowering the
// speed exponent in fitPoly35 always finds a slot.
int index35(int a, int b, int c)
{
    const auto& t = poly35Terms();
    for (int k = 0; k < 35; ++k)
        if (t[k][0] == a && t[k][1] == b && t[k][2] == c)
            return k;
    return -1;
}

// Product formula whose partial results stay whole numbers: binom(4, 2) goes 1*3/1 = 3, then 3*4/2
// = 6.
double binom(int n, int k)
{
    double r = 1;
    for (int i = 1; i <= k; ++i)
        r = r * (n - k + i) / i;
    return r;
}

// x^n for the small exponents of the polynomial terms (n = 0 .. 4).
double ipow(double x, int n)
{
    double r = 1;
    for (int i = 0; i < n; ++i)
        r *= x;
    return r;
}

// Powers 0 .. 4 of x.
std::array<double, 5> powers(double x)
{
    return {1.0, x, x * x, x * x * x, x * x * x * x};
}

// Midpoint and half-range, which map the data onto [-1, 1]: TE from -10 to 30 gives m = 10 and s =
// 20. A zero range leaves s = 1 so the divisions stay finite. v must be non-empty, because front()
// is read first.
void centre(const std::vector<double>& v, double* m, double* s)
{
    double lo = v.front(), hi = v.front();
    for (double x : v) {
        lo = std::min(lo, x);
        hi = std::max(hi, x);
    }
    *m = (lo + hi) / 2;
    *s = (hi - lo) / 2;
    if (*s <= 0)
        *s = 1;
}

}  // namespace

const std::array<std::array<int, 3>, 35>& poly35Terms()
{
    static const std::array<std::array<int, 3>, 35> t = {{
        {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 0, 0}, {1, 1, 0}, {0, 2, 0}, {3, 0, 0}, {2, 1, 0}, {1, 2, 0},
        {0, 3, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {0, 0, 2}, {2, 0, 1}, {1, 1, 1}, {0, 2, 1}, {1, 0, 2},
        {0, 1, 2}, {0, 0, 3}, {4, 0, 0}, {3, 1, 0}, {2, 2, 0}, {1, 3, 0}, {0, 4, 0}, {3, 0, 1}, {2, 1, 1},
        {1, 2, 1}, {0, 3, 1}, {2, 0, 2}, {1, 1, 2}, {0, 2, 2}, {1, 0, 3}, {0, 1, 3}, {0, 0, 4},
    }};
    return t;
}

std::vector<double> leastSquares(const std::vector<std::vector<double>>& A, const std::vector<double>& z)
{
    if (A.empty())
        return {};
    const size_t n = A.front().size();
    // Builds the normal equations A^T A c = A^T z as an augmented n x (n+1) matrix, summed in long
    // double because forming A^T A squares the condition number of A.
    std::vector<std::vector<long double>> M(n, std::vector<long double>(n + 1, 0.0L));
    for (size_t r = 0; r < A.size(); ++r)
        for (size_t i = 0; i < n; ++i) {
            for (size_t j = 0; j < n; ++j)
                M[i][j] += static_cast<long double>(A[r][i]) * A[r][j];
            M[i][n] += static_cast<long double>(A[r][i]) * z[r];
        }
    // Gauss-Jordan elimination with partial pivoting clears each column in every other row. M
    // therefore ends up diagonal, and each unknown is its right-hand side divided by its pivot.
    for (size_t col = 0; col < n; ++col) {
        size_t piv = col;
        for (size_t r = col + 1; r < n; ++r)
            if (std::fabs(static_cast<double>(M[r][col])) > std::fabs(static_cast<double>(M[piv][col])))
                piv = r;
        // A vanishing pivot means the system is singular, and the empty result tells the caller
        // that the fit failed.
        if (std::fabs(static_cast<double>(M[piv][col])) < 1e-300)
            return {};
        std::swap(M[piv], M[col]);
        for (size_t r = 0; r < n; ++r) {
            if (r == col)
                continue;
            const long double f = M[r][col] / M[col][col];
            if (f == 0)
                continue;
            // Starting at col is enough, because the earlier columns of row col are already zero.
            for (size_t c = col; c <= n; ++c)
                M[r][c] -= f * M[col][c];
        }
    }
    std::vector<double> c(n);
    for (size_t i = 0; i < n; ++i) {
        c[i] = static_cast<double>(M[i][n] / M[i][i]);
        // Overflow or NaN in any one coefficient rejects the whole fit.
        if (!std::isfinite(c[i]))
            return {};
    }
    return c;
}

bool fitPoly15(const std::vector<double>& te, const std::vector<double>& tc, const std::vector<double>& z, bool scaled,
               Poly15* out)
{
    double mx, sx, my, sy;
    centre(te, &mx, &sx);
    centre(tc, &my, &sy);
    std::vector<std::vector<double>> A;
    for (size_t r = 0; r < te.size(); ++r) {
        const double u = (te[r] - mx) / sx, v = (tc[r] - my) / sy;
        std::vector<double> row(15);
        for (int k = 0; k < 15; ++k)
            row[k] = ipow(u, terms15()[k][0]) * ipow(v, terms15()[k][1]);
        A.push_back(std::move(row));
    }
    const std::vector<double> a = leastSquares(A, z);
    if (a.empty())
        return false;
    Poly15 p;
    p.scaled = scaled;
    // The scaled form stores the centring so that evalPoly15 can repeat it. Otherwise Tem..Tcs
    // keep their defaults of 0 and 1.
    if (scaled) {
        p.Tem = mx;
        p.Tes = sx;
        p.Tcm = my;
        p.Tcs = sy;
        for (int k = 0; k < 15; ++k)
            p.c[k] = a[k];
    } else {
        // Expand a_ij ((x - mx)/sx)^i ((y - my)/sy)^j into powers of x and y.
        for (int k = 0; k < 15; ++k) {
            const int i = terms15()[k][0], j = terms15()[k][1];
            for (int ii = 0; ii <= i; ++ii)
                for (int jj = 0; jj <= j; ++jj) {
                    // ((x - mx)/sx)^i expands to the sum of C(i,ii) x^ii (-mx)^(i-ii) / sx^i, and
                    // likewise for y. p.c starts zeroed, so the contributions from every k add up.
                    const double f = binom(i, ii) * std::pow(-mx, i - ii) * binom(j, jj) * std::pow(-my, j - jj) /
                                     (std::pow(sx, i) * std::pow(sy, j));
                    p.c[index15(ii, jj)] += a[k] * f;
                }
        }
    }
    *out = p;
    return true;
}

double evalPoly15(const Poly15& p, double te, double tc)
{
    const double x = p.scaled ? (te - p.Tem) / p.Tes : te;
    const double y = p.scaled ? (tc - p.Tcm) / p.Tcs : tc;
    double s = 0;
    for (int k = 0; k < 15; ++k)
        s += p.c[k] * ipow(x, terms15()[k][0]) * ipow(y, terms15()[k][1]);
    return s;
}

bool fitPoly35(const std::vector<double>& te, const std::vector<double>& tc, const std::vector<double>& speed,
               const std::vector<double>& z, Poly35* out)
{
    Poly35 p;
    // TE and TC are centred into the stored Tem/Tes and Tcm/Tcs and stay scaled at evaluation.
    // Only the speed scaling is folded back into the coefficients.
    centre(te, &p.Tem, &p.Tes);
    centre(tc, &p.Tcm, &p.Tcs);
    double mz, sz;
    centre(speed, &mz, &sz);
    const auto& t = poly35Terms();
    std::vector<std::vector<double>> A;
    for (size_t r = 0; r < te.size(); ++r) {
        const double x = (te[r] - p.Tem) / p.Tes, y = (tc[r] - p.Tcm) / p.Tcs, w = (speed[r] - mz) / sz;
        std::vector<double> row(35);
        for (int k = 0; k < 35; ++k)
            row[k] = ipow(x, t[k][0]) * ipow(y, t[k][1]) * ipow(w, t[k][2]);
        A.push_back(std::move(row));
    }
    const std::vector<double> a = leastSquares(A, z);
    if (a.empty())
        return false;
    // Expand w = (z - mz)/sz into powers of the unscaled speed.
    for (int k = 0; k < 35; ++k) {
        // w^c equals the sum over kk of C(c, kk) z^kk (-mz)^(c-kk) / sz^c, and each part is added
        // onto the slot with the same x and y powers.
        const int c = t[k][2];
        for (int kk = 0; kk <= c; ++kk)
            p.c[index35(t[k][0], t[k][1], kk)] += a[k] * binom(c, kk) * std::pow(-mz, c - kk) / std::pow(sz, c);
    }
    *out = p;
    return true;
}

double evalPoly35(const Poly35& p, double te, double tc, double speed)
{
    const double x = (te - p.Tem) / p.Tes, y = (tc - p.Tcm) / p.Tcs;
    const auto& t = poly35Terms();
    // Speed enters unscaled because fitPoly35 expanded its scaling into the coefficients. amp is 1
    // unless it was set after fitting.
    const auto px = powers(x), py = powers(y), pz = powers(speed);
    double s = 0;
    for (int k = 0; k < 35; ++k)
        s += p.c[k] * px[t[k][0]] * py[t[k][1]] * pz[t[k][2]];
    return p.amp * s;
}

}  // namespace demo
