/*
 * Solves least-squares fits of the ten-term rating polynomial in TE and TC, and one-variable
 * polynomial fits kept in a shared coefficient table. For the rating polynomial, Var2Equation
 * builds the 1-based design matrix, Least_Squares forms its normal equations and CroutSolution
 * factors and solves them; FitPoly10 reaches coefficients by inverting DᵀD with Gauss-Jordan
 * elimination instead, and Calc_Result evaluates them. The solvers return nullopt rather than
 * coefficients when a pivot is lost to rounding or a value is not finite. PolyFit writes one row
 * of the table PolyCoeffs returns, and PolyValue reads back whatever the last successful PolyFit
 * left in that row.
 */
#include "engine/fitting/polyfit.h"

#include "engine/base/numbers.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// A pivot whose magnitude is at the rounding level of the terms it was
// computed from means the columns are linearly dependent: the points do not
// determine the polynomial. Dependent columns (points on a line or a
// parabola, three condensing temperatures, nine distinct points) leave pivots
// of about 1e-16 to 1e-15 times those terms; genuine rating data keeps them
// above 1e-9, and even a 3 K wide condensing band above 1e-11.
constexpr double kPivotRatio = 1e-13;

bool allFinite(const RatingCoeffs& c)
{
    return std::all_of(c.begin(), c.end(), [](double v) { return std::isfinite(v); });
}

// A negative count or arrays shorter than the count plus the unused index 0 throw
// invalid_argument, not nullopt; for example, n 5 needs at least 6 entries in each array.
void requirePoints(int n, const TPointArray& X, const TPointArray& Y, const TPointArray& Z, const char* who)
{
    if (n < 0)
        throw std::invalid_argument(std::string(who) + ": negative point count");
    const auto need = static_cast<std::size_t>(n) + 1;
    if (X.size() < need || Y.size() < need || Z.size() < need)
        throw std::invalid_argument(std::string(who) + ": point arrays shorter than the count");
}

// The ten terms of the rating polynomial at (x, y), in the term order.
std::array<double, 10> termsAt(double x, double y)
{
    return {1.0, x, y, x * x, x * y, y * y, x * x * x, x * x * y, y * y * x, y * y * y};
}

}  // namespace

TDesignMatrix Var2Equation(int n, const TPointArray& X, const TPointArray& Y, const TPointArray& Z)
{
    requirePoints(n, X, Y, Z, "Var2Equation");
    // Row 0 and column 0 stay zero so that indices match the 1-based point numbers; columns 1 to
    // 10 hold the terms and column 11 the measured value.
    TDesignMatrix A(static_cast<std::size_t>(n) + 1);
    for (auto& row : A)
        row.fill(0.0);
    for (int i = 1; i <= n; ++i)
        A[i][11] = Z[i];
    for (int i = 1; i <= n; ++i) {
        const auto t = termsAt(X[i], Y[i]);
        for (int k = 0; k < 10; ++k)
            A[i][k + 1] = t[k];
    }
    return A;
}

TNormalMatrix Least_Squares(int n, const TDesignMatrix& A)
{
    if (n < 0 || A.size() < static_cast<std::size_t>(n) + 1)
        throw std::invalid_argument("Least_Squares: design matrix has fewer rows than the count");
    TNormalMatrix M{};
    // For each term j, the diagonal is the sum of squares and column 11 is the sum of term times
    // measured value; the off-diagonal entries are sums of products of two terms, so M is
    // symmetric.
    for (int j = 1; j <= 10; ++j) {
        double d = 0.0;
        double r = 0.0;
        for (int i = 1; i <= n; ++i) {
            d += A[i][j] * A[i][j];
            r += A[i][j] * A[i][11];
        }
        M[j][11] = r;
        for (int k = 1; k <= 10; ++k) {
            if (k == j) {
                M[j][k] = d;
                continue;
            }
            double s = 0.0;
            for (int i = 1; i <= n; ++i)
                s += A[i][j] * A[i][k];
            M[j][k] = s;
        }
    }
    // The constant term is 1 on every row, so this is the same count n that the sum gives.
    M[1][1] = n;
    return M;
}

std::optional<RatingCoeffs> CroutSolution(int n, const TNormalMatrix& M, double Tol)
{
    if (n < 1 || n > 10)
        return std::nullopt;
    TNormalMatrix a = M;  // worked on; the caller's matrix stays as it was
    TNormalMatrix W{};
    // A negative Tol is used by its magnitude; with zero, the row-adding loop never runs.
    const double tol = std::fabs(Tol);

    for (int i = 1; i <= n; ++i) {
        // Small diagonal: add the following rows until the entry is large
        // enough. No row left means the system cannot be solved this way.
        int next = i + 1;
        // Each pass adds one more later row, right side included, which leaves the solution
        // unchanged. For example, a zero a[3][3] with tol 1e-6 takes row 4, then row 5, until the
        // entry reaches tol.
        while (std::fabs(a[i][i]) < tol) {
            if (next > n)
                return std::nullopt;
            for (int c = 1; c <= n + 1; ++c)
                a[i][c] += a[next][c];
            ++next;
        }

        // Lower factor (carries the diagonal).
        W[i][1] = a[i][1];
        for (int j = 2; j <= i; ++j) {
            double s = 0.0;
            for (int m = 1; m <= j - 1; ++m)
                s += W[i][m] * W[m][j];
            W[i][j] = a[i][j] - s;
        }
        // Rounding-level pivot: singular system.
        double cancelled = std::fabs(a[i][i]);
        for (int m = 1; m <= i - 1; ++m)
            cancelled += std::fabs(W[i][m] * W[m][i]);
        if (W[i][i] == 0.0 || !std::isfinite(W[i][i]) || std::fabs(W[i][i]) <= kPivotRatio * cancelled)
            return std::nullopt;

        // Upper factor (unit diagonal) and the forward-substituted right side.
        for (int j = i + 1; j <= n + 1; ++j) {
            double s = 0.0;
            for (int m = 1; m <= i - 1; ++m)
                s += W[i][m] * W[m][j];
            W[i][j] = (a[i][j] - s) / W[i][i];
        }
    }

    RatingCoeffs C{};
    // Back substitution on the unit upper factor: the last unknown is its right side, and each
    // earlier one subtracts the already known later terms.
    C[n] = W[n][n + 1];
    for (int r = n - 1; r >= 1; --r) {
        double s = 0.0;
        for (int m = r + 1; m <= n; ++m)
            s += W[r][m] * C[m];
        C[r] = W[r][n + 1] - s;
    }
    // Index 0 is not a coefficient; Calc_Result starts at C[1].
    C[0] = 0.0;
    if (!allFinite(C))
        return std::nullopt;
    return C;
}

double Calc_Result(const RatingCoeffs& C, double TE, double TC)
{
    // Terms follow the termsAt order with C[1] as the constant; C[9] pairs with TC²·TE, matching
    // termsAt's y·y·x.
    double z = C[1];
    z += C[2] * TE;
    z += C[3] * TC;
    z += C[4] * TE * TE;
    z += C[5] * TE * TC;
    z += C[6] * TC * TC;
    z += C[7] * TE * TE * TE;
    z += C[8] * TE * TE * TC;
    z += C[9] * TC * TC * TE;
    z += C[10] * TC * TC * TC;
    return z;
}

std::optional<RatingCoeffs> FitPoly10(int N, const TPointArray& X, const TPointArray& Y, const TPointArray& Z)
{
    requirePoints(N, X, Y, Z, "FitPoly10");

    // D (N x 10): the terms of each point; G = [DᵀD | I].
    std::vector<std::array<double, 10>> D(static_cast<std::size_t>(N));
    for (int i = 0; i < N; ++i)
        D[i] = termsAt(X[i + 1], Y[i + 1]);

    std::array<std::array<double, 20>, 10> G{};
    for (int k = 0; k < 10; ++k) {
        for (int j = 0; j < 10; ++j) {
            double s = 0.0;
            for (int i = 0; i < N; ++i)
                s += D[i][k] * D[i][j];
            G[k][j] = s;
        }
        // The right half starts as the identity and ends as the inverse of DᵀD.
        G[k][10 + k] = 1.0;
    }
    std::array<double, 10> diag{};
    // The original diagonal is the scale each pivot is measured against, because elimination
    // shrinks the working diagonal.
    for (int k = 0; k < 10; ++k)
        diag[k] = G[k][k];

    auto pivotOk = [&](int p) {
        const double v = G[p][p];
        return v != 0.0 && std::isfinite(v) && std::fabs(v) > kPivotRatio * std::fabs(diag[p]);
    };

    // Forward elimination without pivoting.
    for (int p = 0; p <= 8; ++p) {
        if (!pivotOk(p))
            return std::nullopt;
        for (int r = p + 1; r <= 9; ++r) {
            const double f = G[r][p] / G[p][p];
            for (int c = p; c <= 19; ++c)
                G[r][c] -= f * G[p][c];
        }
    }
    if (!pivotOk(9))
        return std::nullopt;
    // Backward elimination.
    for (int p = 9; p >= 1; --p) {
        for (int r = p - 1; r >= 0; --r) {
            const double f = G[r][p] / G[p][p];
            for (int c = p; c <= 19; ++c)
                G[r][c] -= f * G[p][c];
        }
    }
    // Normalisation, then the inverse from the right half.
    for (int r = 0; r < 10; ++r) {
        const double d = G[r][r];
        for (int c = 0; c < 20; ++c)
            G[r][c] /= d;
    }
    std::array<std::array<double, 10>, 10> Inv{};
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 10; ++c)
            Inv[r][c] = G[r][10 + c] / G[r][r];

    // b is Dᵀz, and each coefficient is a row of the inverse times b, with term k going to
    // Coef[k+1].
    std::array<double, 10> b{};
    for (int k = 0; k < 10; ++k) {
        double s = 0.0;
        for (int i = 0; i < N; ++i)
            s += D[i][k] * Z[i + 1];
        b[k] = s;
    }
    RatingCoeffs Coef{};
    for (int k = 1; k <= 10; ++k) {
        double s = 0.0;
        for (int j = 0; j < 10; ++j)
            s += Inv[k - 1][j] * b[j];
        Coef[k] = s;
    }
    Coef[0] = 0.0;
    if (!allFinite(Coef))
        return std::nullopt;
    return Coef;
}

std::optional<RatingCoeffs> FitRatingPoly(const std::vector<double>& te, const std::vector<double>& tc,
                                          const std::vector<double>& z, double Tol)
{
    // Unequal lengths throw; equal lists are copied behind an unused index 0. With no points every
    // sum is zero, no pivot is usable and the result is nullopt.
    if (te.size() != tc.size() || te.size() != z.size())
        throw std::invalid_argument("FitRatingPoly: point lists of different lengths");
    const int n = static_cast<int>(te.size());
    TPointArray X(n + 1, 0.0), Y(n + 1, 0.0), Z(n + 1, 0.0);
    std::copy(te.begin(), te.end(), X.begin() + 1);
    std::copy(tc.begin(), tc.end(), Y.begin() + 1);
    std::copy(z.begin(), z.end(), Z.begin() + 1);
    return CroutSolution(10, Least_Squares(n, Var2Equation(n, X, Y, Z)), Tol);
}

// ---- One-variable polynomial fit -------------------------------------------

TPolyCoeffTable& PolyCoeffs()
{
    // One table serves the whole program, value-initialised on first use; PolyFit and PolyValue
    // both work on it.
    static TPolyCoeffTable table{};
    return table;
}

void resetPolyCoeffs()
{
    // Assigns a value-initialised table, clearing every row at once.
    PolyCoeffs() = TPolyCoeffTable{};
}

TarrXYs GridToXY(int rowCount, const TGridCellReader& cell, int ColX, int ColY)
{
    TarrXYs points;
    // Row 0 is the grid's heading and is skipped, so rowCount rows give rowCount - 1 points, and
    // one row or none gives no points.
    if (rowCount <= 1)
        return points;
    points.resize(static_cast<std::size_t>(rowCount - 1));
    // A cell that is not a number becomes GridNonNumber instead of failing the conversion.
    auto value = [&](int col, int row) { return StrToFloat(cell(col, row)).value_or(GridNonNumber); };
    for (int k = 0; k < rowCount - 1; ++k)
        points[k] = {value(ColX, k + 1), value(ColY, k + 1)};
    return points;
}

TarrXYs GridToXY(const QList<QStringList>& rows, int ColX, int ColY)
{
    return GridToXY(
        static_cast<int>(rows.size()),
        [&rows](int col, int row) {
            const QStringList& r = rows.at(row);
            // A column past a row's end reads as an empty text.
            return (col >= 0 && col < r.size()) ? r.at(col) : QString();
        },
        ColX, ColY);
}

bool PolyFit(int Row, int Degree, const TarrXYs& Points)
{
    // An out-of-range row or degree returns false before anything changes; every later false also
    // leaves the table row as it was.
    if (Row < 0 || Row >= PolyCoeffRows || Degree < 0 || Degree >= PolyCoeffCols)
        return false;
    const int m = Degree;
    const int N = static_cast<int>(Points.size());

    // The polynomial is determined only by at least m + 1 distinct x.
    std::vector<double> xs;
    xs.reserve(Points.size());
    for (const auto& p : Points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return false;
        xs.push_back(p.x);
    }
    std::sort(xs.begin(), xs.end());
    const auto distinct = std::unique(xs.begin(), xs.end()) - xs.begin();
    // For example, degree 2 with x values 1, 1, 2 has two distinct values, fewer than 3, and
    // fails.
    if (distinct < m + 1)
        return false;

    // Normal equations of the powers 0..m.
    std::vector<std::array<double, PolyCoeffCols>> V(static_cast<std::size_t>(N));
    // V holds the powers x⁰ to x^m of each point.
    for (int i = 0; i < N; ++i) {
        double p = 1.0;
        for (int k = 0; k <= m; ++k) {
            V[i][k] = p;
            p *= Points[i].x;
        }
    }
    std::array<std::array<double, PolyCoeffCols>, PolyCoeffCols> A{};
    std::array<double, PolyCoeffCols> b{};
    for (int j = 0; j <= m; ++j) {
        for (int k = 0; k <= m; ++k) {
            double s = 0.0;
            for (int i = 0; i < N; ++i)
                s += V[i][j] * V[i][k];
            A[j][k] = s;
        }
        double s = 0.0;
        for (int i = 0; i < N; ++i)
            s += V[i][j] * Points[i].y;
        b[j] = s;
    }

    // Elimination with column pivoting along each row.
    std::array<int, PolyCoeffCols> perm{};
    for (int j = 0; j <= m; ++j)
        perm[j] = j;
    // Row k's largest entry among columns k to m becomes the pivot by a column swap; perm records
    // which power each column now holds.
    for (int k = 0; k < m; ++k) {
        int p = k;
        for (int j = k; j <= m; ++j)
            if (std::fabs(A[k][j]) >= std::fabs(A[k][p]))
                p = j;  // on equal magnitudes the later column wins
        if (p != k) {
            for (int r = 0; r <= m; ++r)
                std::swap(A[r][k], A[r][p]);
            std::swap(perm[k], perm[p]);
        }
        if (A[k][k] == 0.0 || !std::isfinite(A[k][k]))
            return false;
        // Row k is scaled so its pivot acts as 1, with the diagonal itself left unscaled, and is
        // then eliminated from the rows below.
        const double r = 1.0 / A[k][k];
        for (int j = k + 1; j <= m; ++j)
            A[k][j] *= r;
        b[k] *= r;
        for (int i = k + 1; i <= m; ++i) {
            const double f = A[i][k];
            for (int j = k + 1; j <= m; ++j)
                A[i][j] -= f * A[k][j];
            b[i] -= f * b[k];
        }
    }
    if (A[m][m] == 0.0 || !std::isfinite(A[m][m]))
        return false;

    std::array<double, PolyCoeffCols> s{};
    // The last row was never scaled, so its unknown divides by the pivot, while the earlier rows
    // use their implicit 1.
    s[m] = b[m] / A[m][m];
    for (int k = m - 1; k >= 0; --k) {
        double sum = 0.0;
        for (int j = k + 1; j <= m; ++j)
            sum += A[k][j] * s[j];
        s[k] = b[k] - sum;
    }
    for (int k = 0; k <= m; ++k)
        if (!std::isfinite(s[k]))
            return false;

    auto& row = PolyCoeffs()[Row];
    // perm[k] is the power solved in column k. Only powers 0 to m are written; higher entries of
    // the row keep their earlier values.
    for (int k = 0; k <= m; ++k)
        row[perm[k]] = s[k];
    return true;
}

double PolyValue(int Row, int Degree, double X)
{
    // Throws out_of_range instead of reading outside the table.
    if (Row < 0 || Row >= PolyCoeffRows || Degree < 0 || Degree >= PolyCoeffCols)
        throw std::out_of_range("PolyValue: row or degree out of range");
    const auto& row = PolyCoeffs()[Row];
    double v = row[Degree];
    // Horner's rule from the highest power down: for Degree 2 this gives (row[2]·X + row[1])·X +
    // row[0].
    for (int k = Degree - 1; k >= 0; --k)
        v = v * X + row[k];
    return v;
}
