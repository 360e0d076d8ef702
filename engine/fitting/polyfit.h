#pragma once
// Polynomial fitting kernels.
//
// 1. The 10-term rating polynomial in the saturated evaporating temperature
//    TE and the saturated condensing temperature TC (both °C):
//
//      z = c1 + c2·TE + c3·TC + c4·TE² + c5·TE·TC + c6·TC²
//             + c7·TE³ + c8·TE²·TC + c9·TE·TC² + c10·TC³
//
//    A fit from points is Var2Equation -> Least_Squares -> CroutSolution
//    (or FitPoly10 alone); Calc_Result evaluates the coefficient set.
//
//    Index conventions (kept from the engine's original array layout):
//     - point arrays X (TE), Y (TC), Z (value): index 0..n, points at 1..n,
//       index 0 unused;
//     - design matrix A: rows 0..n, columns 0..11; row i holds the ten terms
//       of point i in columns 1..10 and z_i in column 11; row 0 and column 0
//       are 0;
//     - normal matrix M: 12 x 12; rows/columns 1..10 the normal equations,
//       column 11 of rows 1..10 the right-hand side; the rest 0;
//     - coefficient set C: index 0..10, c_k at index k, index 0 = 0.
//
// 2. The one-variable polynomial fit: GridToXY reads (x, y) pairs from two
//    columns of a string grid, PolyFit stores a least-squares polynomial in a
//    row of the program-wide table PolyCoeffs(), PolyValue evaluates a row.
//
// Failures. The fits report a system that does not determine the polynomial
// (no points, too few or collinear points, a pivot guard that runs out of
// rows) as an empty std::optional / false, never as an index error, an
// exception or NaN coefficients. Passing arrays shorter than the count that
// goes with them is a programming error and throws std::invalid_argument.
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>
#include <vector>

// Coefficient set of the 10-term rating polynomial: c_k at index k (1..10),
// index 0 present and 0. (The same type as RatingCoeffs of the rating state.)
using RatingCoeffs = std::array<double, 11>;

// Point array: index 0 unused, the points at 1..n.
using TPointArray = std::vector<double>;
// Design matrix: rows 0..n, columns 0..11.
using TDesignMatrix = std::vector<std::array<double, 12>>;
// Normal matrix: rows and columns 0..11.
using TNormalMatrix = std::array<std::array<double, 12>, 12>;

// Builds the design matrix of points 1..n (X = TE, Y = TC, Z = value).
// Throws std::invalid_argument when n < 0 or an array has fewer than n + 1
// elements.
TDesignMatrix Var2Equation(int n, const TPointArray& X, const TPointArray& Y, const TPointArray& Z);

// Normal equations of the first n rows of A (rows 1..n). M[1,1] is n.
// Throws std::invalid_argument when n < 0 or A has fewer than n + 1 rows.
TNormalMatrix Least_Squares(int n, const TDesignMatrix& A);

// Solves the n x n system in rows/columns 1..n of M (right-hand side in
// column n + 1) by Crout factorisation without row exchanges. Before row i is
// factored, while |M[i,i]| < |Tol|, the following rows (i+1, i+2, ...) are
// added to it one at a time. n is 1..10 (callers pass 10); M is not changed.
// Result: the solution at indices 1..n, index 0 and indices above n are 0.
// Empty when the guard runs out of rows, a pivot vanishes (the system is
// singular: fewer than ten distinct points, collinear points, no points) or
// the solution is not finite.
std::optional<RatingCoeffs> CroutSolution(int n, const TNormalMatrix& M, double Tol);

// The polynomial at (TE, TC), terms added in the order of the term table.
double Calc_Result(const RatingCoeffs& C, double TE, double TC);

// Least-squares fit of the 10-term polynomial to points 1..N of X, Y, Z, by
// Gauss-Jordan inversion of the normal equations. Empty on a singular system
// (as CroutSolution). Throws std::invalid_argument when N < 0 or an array has
// fewer than N + 1 elements.
std::optional<RatingCoeffs> FitPoly10(int N, const TPointArray& X, const TPointArray& Y, const TPointArray& Z);

// Convenience for callers that hold plain point lists (index 0 = first
// point): the same fit as FitPoly10 through Var2Equation, Least_Squares and
// CroutSolution with the given tolerance.
std::optional<RatingCoeffs> FitRatingPoly(const std::vector<double>& te, const std::vector<double>& tc,
                                          const std::vector<double>& z, double Tol);

// ---- One-variable polynomial fit -------------------------------------------

struct TXY {
    double x = 0;
    double y = 0;
};
// Point list, indexed from 0.
using TarrXYs = std::vector<TXY>;

// Table of 21 rows (0..20) of 10 coefficients; entry k of a row is the
// coefficient of x^k. Program-wide, 0 at start.
constexpr int PolyCoeffRows = 21;
constexpr int PolyCoeffCols = 10;
using TPolyCoeffTable = std::array<std::array<double, PolyCoeffCols>, PolyCoeffRows>;
TPolyCoeffTable& PolyCoeffs();
// Back to all 0 (tests).
void resetPolyCoeffs();

// Value that GridToXY gives a cell whose text is not a number.
constexpr double GridNonNumber = -999999.0;

// Reads a cell of a string grid: (column, row) -> text.
using TGridCellReader = std::function<QString(int col, int row)>;

// Points from a string grid of rowCount rows whose row 0 is the title row:
// entry k = (cell (ColX, k+1), cell (ColY, k+1)) as numbers; a text that is
// not a number gives GridNonNumber. No points when rowCount <= 1.
TarrXYs GridToXY(int rowCount, const TGridCellReader& cell, int ColX, int ColY);
// The same over rows of texts (rows[r][c]; a missing cell reads as "").
TarrXYs GridToXY(const QList<QStringList>& rows, int ColX, int ColY);

// Least-squares polynomial of degree Degree (0..9) through Points, written to
// entries 0..Degree of row Row (0..20) of PolyCoeffs(); entries above Degree
// keep what they held. False, with the row unchanged, when Row or Degree is
// out of range, the points are fewer than Degree + 1 distinct x values, or
// the solution is not finite.
bool PolyFit(int Row, int Degree, const TarrXYs& Points);

// Row Row of PolyCoeffs() at X by Horner's rule over entries 0..Degree.
// Throws std::out_of_range when Row is not 0..20 or Degree not 0..9.
double PolyValue(int Row, int Degree, double X);
