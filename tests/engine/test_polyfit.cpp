#include "engine/fitting/polyfit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace {

// A compressor-like power polynomial (W) in TE, TC (°C).
const RatingCoeffs kCubic = {0.0, 18500.0, -310.5, 402.25, -3.75, 6.125, -1.8125, 0.0125, -0.031, 0.0205, -0.0061};

struct PointSet {
    const char* name;
    std::vector<double> te, tc;
};

PointSet grid(const char* name, double te0, double te1, int nte, double tc0, double tc1, int ntc)
{
    PointSet s{name, {}, {}};
    for (int i = 0; i < nte; ++i)
        for (int j = 0; j < ntc; ++j) {
            s.te.push_back(te0 + (te1 - te0) * i / (nte - 1));
            s.tc.push_back(tc0 + (tc1 - tc0) * j / (ntc - 1));
        }
    return s;
}

// Ten points that determine a cubic in two variables: the triangle i + j <= 3.
PointSet triangle()
{
    PointSet s{"ten points", {}, {}};
    for (int i = 0; i <= 3; ++i)
        for (int j = 0; i + j <= 3; ++j) {
            s.te.push_back(-35.0 + 12.0 * i);
            s.tc.push_back(25.0 + 11.0 * j);
        }
    return s;
}

// 1-based point arrays as the fits take them.
struct Arrays {
    TPointArray X, Y, Z;
    int n = 0;
};

Arrays arrays(const PointSet& s, const RatingCoeffs& c)
{
    Arrays a;
    a.n = static_cast<int>(s.te.size());
    a.X = {0.0};
    a.Y = {0.0};
    a.Z = {0.0};
    for (int i = 0; i < a.n; ++i) {
        a.X.push_back(s.te[i]);
        a.Y.push_back(s.tc[i]);
        a.Z.push_back(Calc_Result(c, s.te[i], s.tc[i]));
    }
    return a;
}

std::optional<RatingCoeffs> croutFit(const Arrays& a, double tol)
{
    return CroutSolution(10, Least_Squares(a.n, Var2Equation(a.n, a.X, a.Y, a.Z)), tol);
}

}  // namespace

TEST(RatingPolynomial, TermOrderOfDesignRowAndEvaluation)
{
    // TE = 2, TC = 3: 1, TE, TC, TE², TE·TC, TC², TE³, TE²·TC, TE·TC², TC³.
    const double expected[10] = {1, 2, 3, 4, 6, 9, 8, 12, 18, 27};
    const TDesignMatrix A = Var2Equation(1, {0, 2}, {0, 3}, {0, 99});
    ASSERT_EQ(A.size(), 2u);
    for (int c = 0; c < 12; ++c)
        EXPECT_EQ(A[0][c], 0.0) << "row 0, column " << c;
    EXPECT_EQ(A[1][0], 0.0);
    EXPECT_EQ(A[1][11], 99.0);
    for (int k = 1; k <= 10; ++k) {
        EXPECT_EQ(A[1][k], expected[k - 1]) << "design column " << k;
        RatingCoeffs unit{};
        unit[k] = 1.0;
        EXPECT_EQ(Calc_Result(unit, 2, 3), expected[k - 1]) << "coefficient " << k;
    }
    // Negative temperatures: odd powers keep their sign.
    RatingCoeffs cube{};
    cube[7] = 1.0;
    EXPECT_EQ(Calc_Result(cube, -3, 0), -27.0);
    // At (0, 0) only the constant remains.
    EXPECT_EQ(Calc_Result(kCubic, 0, 0), kCubic[1]);
    // Index 0 is never read.
    RatingCoeffs withZero = kCubic;
    withZero[0] = 1e9;
    EXPECT_EQ(Calc_Result(withZero, -10, 40), Calc_Result(kCubic, -10, 40));
}

TEST(RatingPolynomial, NormalMatrixLayout)
{
    const Arrays a = arrays(grid("g", -30, 10, 5, 25, 55, 4), kCubic);
    const TNormalMatrix M = Least_Squares(a.n, Var2Equation(a.n, a.X, a.Y, a.Z));
    EXPECT_EQ(M[1][1], a.n);
    for (int j = 0; j < 12; ++j) {
        EXPECT_EQ(M[0][j], 0.0);
        EXPECT_EQ(M[j][0], 0.0);
        EXPECT_EQ(M[11][j], 0.0);
    }
    double sumTEZ = 0;
    for (int i = 1; i <= a.n; ++i)
        sumTEZ += a.X[i] * a.Z[i];
    EXPECT_DOUBLE_EQ(M[2][11], sumTEZ);
    for (int j = 1; j <= 10; ++j)
        for (int k = 1; k <= 10; ++k)
            EXPECT_DOUBLE_EQ(M[j][k], M[k][j]);
}

// An exact cubic sampled on spread points is reproduced by both solvers.
// Fitted values are compared, not the (ill-conditioned) coefficients.
TEST(RatingPolynomial, BothSolversReproduceAnExactCubic)
{
    const PointSet sets[] = {
        grid("rating grid", -30, 10, 5, 25, 55, 4),
        grid("wide envelope", -40, 15, 12, 20, 65, 10),
        grid("narrow condensing band", -10, 10, 5, 35, 45, 4),
        grid("Fahrenheit temperatures", -40, 50, 6, 80, 150, 5),
        triangle(),
    };
    for (const auto& s : sets) {
        SCOPED_TRACE(s.name);
        const Arrays a = arrays(s, kCubic);
        for (double tol : {1e-4, 1e-6, 1e-8}) {
            const auto crout = croutFit(a, tol);
            ASSERT_TRUE(crout.has_value()) << "tol " << tol;
            EXPECT_EQ((*crout)[0], 0.0);
            for (int i = 1; i <= a.n; ++i)
                EXPECT_NEAR(Calc_Result(*crout, a.X[i], a.Y[i]), a.Z[i], 1e-6 * std::fabs(a.Z[i]) + 1e-6);
        }
        const auto gj = FitPoly10(a.n, a.X, a.Y, a.Z);
        ASSERT_TRUE(gj.has_value());
        EXPECT_EQ((*gj)[0], 0.0);
        for (int i = 1; i <= a.n; ++i)
            EXPECT_NEAR(Calc_Result(*gj, a.X[i], a.Y[i]), a.Z[i], 1e-6 * std::fabs(a.Z[i]) + 1e-6);
        // Inside the sampled region away from the points, too.
        const double te = (s.te.front() + s.te.back()) / 2 + 0.37;
        const double tc = (s.tc.front() + s.tc.back()) / 2 - 0.41;
        const double want = Calc_Result(kCubic, te, tc);
        EXPECT_NEAR(Calc_Result(*croutFit(a, 1e-6), te, tc), want, 1e-6 * std::fabs(want));
        EXPECT_NEAR(Calc_Result(*gj, te, tc), want, 1e-6 * std::fabs(want));
    }
}

// A narrow but genuine condensing band is ill-conditioned, not singular: both
// solvers accept it (the explicit inverse loses more digits than Crout).
TEST(RatingPolynomial, NarrowBandIsNotTakenForSingular)
{
    const Arrays a = arrays(grid("3 K condensing band", -5, 5, 12, 40, 43, 8), kCubic);
    const auto crout = croutFit(a, 1e-6);
    ASSERT_TRUE(crout.has_value());
    for (int i = 1; i <= a.n; ++i)
        EXPECT_NEAR(Calc_Result(*crout, a.X[i], a.Y[i]), a.Z[i], 1e-6 * std::fabs(a.Z[i]));
    const auto gj = FitPoly10(a.n, a.X, a.Y, a.Z);
    ASSERT_TRUE(gj.has_value());
    for (int i = 1; i <= a.n; ++i)
        EXPECT_NEAR(Calc_Result(*gj, a.X[i], a.Y[i]), a.Z[i], 1e-4 * std::fabs(a.Z[i]));
}

TEST(RatingPolynomial, ConvenienceFitMatchesThePointArrays)
{
    const PointSet s = grid("g", -30, 10, 5, 25, 55, 4);
    std::vector<double> z;
    for (std::size_t i = 0; i < s.te.size(); ++i)
        z.push_back(Calc_Result(kCubic, s.te[i], s.tc[i]));
    const auto fit = FitRatingPoly(s.te, s.tc, z, 1e-6);
    ASSERT_TRUE(fit.has_value());
    EXPECT_EQ(*fit, *croutFit(arrays(s, kCubic), 1e-6));
    EXPECT_THROW(FitRatingPoly(s.te, s.tc, {1.0}, 1e-6), std::invalid_argument);
}

// The row-adding guard lifts a small diagonal entry with the following rows.
TEST(RatingPolynomial, CroutGuardAddsFollowingRows)
{
    // [0 1; 1 1] x = [2; 3] has x = (1, 2), but its first pivot is 0: only
    // adding row 2 to row 1 lets the factorisation without exchanges run.
    TNormalMatrix M{};
    M[1][1] = 0;
    M[1][2] = 1;
    M[1][3] = 2;
    M[2][1] = 1;
    M[2][2] = 1;
    M[2][3] = 3;
    const TNormalMatrix before = M;
    const auto c = CroutSolution(2, M, 1e-6);
    ASSERT_TRUE(c.has_value());
    EXPECT_DOUBLE_EQ((*c)[1], 1.0);
    EXPECT_DOUBLE_EQ((*c)[2], 2.0);
    EXPECT_EQ((*c)[0], 0.0);
    EXPECT_EQ((*c)[3], 0.0);
    EXPECT_EQ(M, before);
    // Without a tolerance the zero pivot is a clean failure.
    EXPECT_FALSE(CroutSolution(2, M, 0.0).has_value());
    // A negative tolerance acts by its magnitude.
    EXPECT_TRUE(CroutSolution(2, M, -1e-6).has_value());

    // Entry a[2,2] below the tolerance in a 3 x 3 system: row 3 is added to
    // row 2 and the solution stays that of the system, x = (1, -1, 2).
    TNormalMatrix N{};
    const double rows[3][3] = {{4, 1, 1}, {1, 1e-9, 2}, {1, 2, 5}};
    const double x[3] = {1, -1, 2};
    for (int i = 0; i < 3; ++i) {
        double rhs = 0;
        for (int j = 0; j < 3; ++j) {
            N[i + 1][j + 1] = rows[i][j];
            rhs += rows[i][j] * x[j];
        }
        N[i + 1][4] = rhs;
    }
    const auto y = CroutSolution(3, N, 1e-6);
    ASSERT_TRUE(y.has_value());
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR((*y)[i + 1], x[i], 1e-12);

    // a[1,1] is 0 and stays 0 after row 2 is added; row 3 lifts it.
    TNormalMatrix P{};
    P[1][1] = 0;
    P[1][2] = 0;
    P[1][3] = 1;
    P[1][4] = 1;
    P[2][1] = 0;
    P[2][2] = 1;
    P[2][3] = 1;
    P[2][4] = 2;
    P[3][1] = 1;
    P[3][2] = 1;
    P[3][3] = 1;
    P[3][4] = 3;
    const auto z = CroutSolution(3, P, 1e-6);
    ASSERT_TRUE(z.has_value());
    EXPECT_NEAR((*z)[1], 1.0, 1e-12);
    EXPECT_NEAR((*z)[2], 1.0, 1e-12);
    EXPECT_NEAR((*z)[3], 1.0, 1e-12);

    // The guard runs out of rows: a clean failure, not an index error.
    TNormalMatrix Q{};
    Q[1][1] = 1;
    Q[2][2] = 1e-9;
    Q[1][3] = 1;
    Q[2][3] = 1;
    EXPECT_FALSE(CroutSolution(2, Q, 1e-6).has_value());
    EXPECT_FALSE(CroutSolution(0, Q, 1e-6).has_value());
    EXPECT_FALSE(CroutSolution(11, Q, 1e-6).has_value());
}

// Points that do not determine the polynomial fail cleanly in both solvers.
TEST(RatingPolynomial, UndeterminedSystemsFail)
{
    std::vector<PointSet> sets;
    sets.push_back({"no points", {}, {}});
    {
        PointSet line{"points on a line TC = TE + 45", {}, {}};
        for (int i = 0; i < 15; ++i) {
            line.te.push_back(-30.0 + 3.0 * i);
            line.tc.push_back(line.te.back() + 45.0);
        }
        sets.push_back(line);
    }
    sets.push_back(grid("one condensing temperature", -30, 10, 12, 40, 40, 2));
    sets.push_back(grid("three condensing temperatures", -30, 10, 8, 30, 50, 3));
    {
        PointSet nine = triangle();
        nine.name = "nine points";
        nine.te.pop_back();
        nine.tc.pop_back();
        sets.push_back(nine);
        PointSet dup = nine;
        dup.name = "ten points, two equal";
        dup.te.push_back(nine.te.front());
        dup.tc.push_back(nine.tc.front());
        sets.push_back(dup);
    }
    for (const auto& s : sets) {
        SCOPED_TRACE(s.name);
        const Arrays a = arrays(s, kCubic);
        for (double tol : {0.0, 1e-4, 1e-6, 1e-8})
            EXPECT_FALSE(croutFit(a, tol).has_value()) << "tol " << tol;
        EXPECT_FALSE(FitPoly10(a.n, a.X, a.Y, a.Z).has_value());
    }
}

TEST(RatingPolynomial, ShortArraysAreRejected)
{
    const TPointArray three = {0, 1, 2};
    EXPECT_THROW(Var2Equation(3, three, three, three), std::invalid_argument);
    EXPECT_THROW(Var2Equation(-1, three, three, three), std::invalid_argument);
    EXPECT_THROW(FitPoly10(5, three, three, three), std::invalid_argument);
    EXPECT_THROW(Least_Squares(4, Var2Equation(2, three, three, three)), std::invalid_argument);
}

// ---- One-variable fit --------------------------------------------------------

TEST(OneVariableFit, GridToXYReadsTwoColumnsBelowTheTitle)
{
    const QList<QStringList> rows = {
        {"Load", "PF", "Note"}, {"25", "71.5", "a"}, {"abc", "80", ""}, {"75", "", "x"}, {"1,5", " 90 ", "y"}, {"100"},
    };
    const TarrXYs p = GridToXY(rows, 0, 1);
    ASSERT_EQ(p.size(), 5u);
    EXPECT_EQ(p[0].x, 25.0);
    EXPECT_EQ(p[0].y, 71.5);
    EXPECT_EQ(p[1].x, GridNonNumber);  // letters
    EXPECT_EQ(p[1].y, 80.0);
    EXPECT_EQ(p[2].y, GridNonNumber);  // empty
    EXPECT_EQ(p[3].x, GridNonNumber);  // comma as decimal separator
    EXPECT_EQ(p[3].y, 90.0);           // blanks around a number are fine
    EXPECT_EQ(p[4].x, 100.0);
    EXPECT_EQ(p[4].y, GridNonNumber);  // missing cell
    EXPECT_EQ(GridNonNumber, -999999.0);

    // Columns are taken as given.
    const TarrXYs q = GridToXY(rows, 1, 0);
    EXPECT_EQ(q[0].x, 71.5);
    EXPECT_EQ(q[0].y, 25.0);

    EXPECT_TRUE(GridToXY(QList<QStringList>{{"title", "row"}}, 0, 1).empty());
    EXPECT_TRUE(GridToXY(QList<QStringList>{}, 0, 1).empty());
}

TEST(OneVariableFit, PolyFitRecoversKnownPolynomials)
{
    resetPolyCoeffs();
    // Through (0, 1), (1, 3), (2, 7): 1 + x + x².
    ASSERT_TRUE(PolyFit(0, 2, {{0, 1}, {1, 3}, {2, 7}}));
    EXPECT_NEAR(PolyCoeffs()[0][0], 1.0, 1e-12);
    EXPECT_NEAR(PolyCoeffs()[0][1], 1.0, 1e-12);
    EXPECT_NEAR(PolyCoeffs()[0][2], 1.0, 1e-12);
    EXPECT_NEAR(PolyValue(0, 2, 3.0), 13.0, 1e-10);
    EXPECT_EQ(PolyValue(0, 0, 123.0), PolyCoeffs()[0][0]);

    // x > 1 makes the pivot search exchange columns; each coefficient still
    // lands at its own power. A power-factor-like curve over load in %.
    const double c[4] = {42.0, 0.9, -0.008, 0.00003};
    TarrXYs pts;
    for (double x = 10; x <= 110; x += 5)
        pts.push_back({x, c[0] + c[1] * x + c[2] * x * x + c[3] * x * x * x});
    PolyCoeffs()[3][7] = 5.5;  // above the degree: kept
    ASSERT_TRUE(PolyFit(3, 3, pts));
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(PolyCoeffs()[3][k], c[k], 1e-9 * std::max(1.0, std::fabs(c[k]))) << k;
    EXPECT_EQ(PolyCoeffs()[3][7], 5.5);
    EXPECT_NEAR(PolyValue(3, 3, 60.0), c[0] + c[1] * 60 + c[2] * 3600 + c[3] * 216000, 1e-8);

    // Least squares through scattered points: a line through noisy data.
    ASSERT_TRUE(PolyFit(1, 1, {{0, 0}, {1, 1.1}, {2, 1.9}, {3, 3.0}}));
    EXPECT_NEAR(PolyCoeffs()[1][1], 0.98, 1e-12);
    EXPECT_NEAR(PolyCoeffs()[1][0], 0.03, 1e-12);

    // More points than the original's working storage held.
    TarrXYs many;
    for (int i = 0; i < 150; ++i)
        many.push_back({i * 0.1, 2.0 - 0.5 * i * 0.1});
    ASSERT_TRUE(PolyFit(2, 1, many));
    EXPECT_NEAR(PolyCoeffs()[2][0], 2.0, 1e-10);
    EXPECT_NEAR(PolyCoeffs()[2][1], -0.5, 1e-10);
}

TEST(OneVariableFit, UndeterminedFitsFailAndLeaveTheRow)
{
    resetPolyCoeffs();
    PolyCoeffs()[0] = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
    const auto before = PolyCoeffs()[0];
    EXPECT_FALSE(PolyFit(0, 2, {}));                                // no points
    EXPECT_FALSE(PolyFit(0, 2, {{1, 1}, {2, 2}}));                  // too few
    EXPECT_FALSE(PolyFit(0, 2, {{1, 1}, {1, 2}, {2, 2}, {2, 5}}));  // two distinct x
    EXPECT_FALSE(PolyFit(0, 10, {{1, 1}}));                         // degree above 9
    EXPECT_FALSE(PolyFit(0, -1, {{1, 1}}));
    EXPECT_FALSE(PolyFit(21, 1, {{1, 1}, {2, 2}}));  // no such row
    EXPECT_FALSE(PolyFit(0, 1, {{1, 1}, {2, std::nan("")}}));
    EXPECT_EQ(PolyCoeffs()[0], before);
    EXPECT_TRUE(PolyFit(0, 0, {{5, 3}, {5, 5}}));  // degree 0: the mean
    EXPECT_EQ(PolyCoeffs()[0][0], 4.0);
    EXPECT_THROW(PolyValue(21, 1, 0.0), std::out_of_range);
    EXPECT_THROW(PolyValue(0, 10, 0.0), std::out_of_range);
}
