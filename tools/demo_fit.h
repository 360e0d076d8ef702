#pragma once
// Least-squares fits of the stored rating polynomials for the demonstration
// data, in the forms the engine evaluates:
//  - the 15-term quartic in TE and TC (coefficients C0..C14 in the term order
//    1, x, y, x², xy, y², x³, x²y, xy², y³, x⁴, x³y, x²y², xy³, y⁴), either in
//    TE and TC themselves or in x = (TE - Tem) / Tes, y = (TC - Tcm) / Tcs;
//  - the 35-term quartic in x, y (always scaled) and the speed z (unscaled),
//    in the engine's coefficient order.
// Internally every fit runs in centred, scaled variables (well conditioned)
// and the result is expanded into the stored variables.
#include <array>
#include <vector>

namespace demo {

struct Poly15 {
    std::array<double, 15> c{};
    double Tem = 0, Tes = 1, Tcm = 0, Tcs = 1;
    bool scaled = false;  // evaluate in (TE - Tem) / Tes, (TC - Tcm) / Tcs
};

struct Poly35 {
    std::array<double, 35> c{};
    double Tem = 0, Tes = 1, Tcm = 0, Tcs = 1;
    double amp = 1;
};

// Solves min |A c - z| (rows of A are the terms at each point). Empty when
// the system is singular.
std::vector<double> leastSquares(const std::vector<std::vector<double>>& A, const std::vector<double>& z);

// Fits the 15-term quartic to (te, tc) -> z. With scaled = false the
// coefficients are for TE and TC unscaled (Tem = Tcm = 0, Tes = Tcs = 1).
bool fitPoly15(const std::vector<double>& te, const std::vector<double>& tc, const std::vector<double>& z, bool scaled,
               Poly15* out);
double evalPoly15(const Poly15& p, double te, double tc);

// Fits the 35-term quartic to (te, tc, speed) -> z.
bool fitPoly35(const std::vector<double>& te, const std::vector<double>& tc, const std::vector<double>& speed,
               const std::vector<double>& z, Poly35* out);
double evalPoly35(const Poly35& p, double te, double tc, double speed);

// Exponents (of x, y, z) of the 35 terms in the engine's order.
const std::array<std::array<int, 3>, 35>& poly35Terms();

}  // namespace demo
