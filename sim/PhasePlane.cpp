/*
 * Builds the nullclines of a cell or a pattern as closures, then finds where they cross. The
 * closures hold copies of the parameters, so a plane stays usable after its inputs are gone.
 * Equilibria scans the voltage range for sign changes of the gap between the two curves and
 * bisects each one.
 */
#include "sim/PhasePlane.h"

#include <cmath>

namespace zandor {

TPhasePlane CellPhasePlane(const TCellType& type, const TCellParams& params, bool fixedB)
{
    const double k = params.k, vr = params.vr, vt = params.vt, b = params.b;
    TPhasePlane plane;
    plane.VNullcline = [=](double v, double I) { return k * (v - vr) * (v - vt) + I; };
    const bool switched = !fixedB && (type.Rule == TCellRule::TC || type.Rule == TCellRule::RTN);
    if (type.Rule == TCellRule::FS) {
        plane.UNullcline = [=](double v) { return v < -55 ? 0.0 : b * std::pow(v + 55, 3); };
    } else if (switched) {
        // The lambda below splits at this same value, and v = -65 itself still takes the low b.
        plane.UNullclineJump = -65;
        plane.UNullcline = [=, lo = double(type.BLow), hi = double(type.BHigh)](double v) {
            return (v <= -65 ? lo : hi) * (v - vr);
        };
    } else {
        plane.UNullcline = [=](double v) { return b * (v - vr); };
    }
    return plane;
}

TPhasePlane PatternPhasePlane(const TPattern& p, const TPatternParams& params)
{
    TPhasePlane plane;
    if (p.Rule == TPatternRule::Class1)
        plane.VNullcline = [](double v, double I) { return 0.04 * v * v + 4.1 * v + 108 + I; };
    else
        plane.VNullcline = [](double v, double I) { return 0.04 * v * v + 5 * v + 140 + I; };
    plane.UNullcline = [b = params.b](double v) { return b * v; };
    if (p.Rule == TPatternRule::Accommodation) {
        plane.UNullclineVertical = true;
        plane.UNullclineV = -65;
    }
    return plane;
}

std::vector<TPhasePoint> Equilibria(const TPhasePlane& plane, double I, double vFrom, double vTo)
{
    std::vector<TPhasePoint> points;
    if (plane.UNullclineVertical) {
        const double v = plane.UNullclineV;
        // u comes from the v-nullcline here: at v = -65 and I = 0 it is 169 - 325 + 140 = -16.
        if (v >= vFrom && v <= vTo)
            points.push_back({v, plane.VNullcline(v, I)});
        return points;
    }
    const auto gap = [&](double v) { return plane.VNullcline(v, I) - plane.UNullcline(v); };
    constexpr int Steps = 4000;
    double v0 = vFrom, g0 = gap(v0);
    for (int i = 1; i <= Steps; ++i) {
        const double v1 = vFrom + (vTo - vFrom) * i / Steps, g1 = gap(v1);
        // An exact zero is reported as the left end of an interval; g1 != 0 below leaves a zero at
        // the right end to the next pass, so it is not added twice.
        if (g0 == 0) {
            points.push_back({v0, plane.UNullcline(v0)});
        } else if ((g0 < 0) != (g1 < 0) && g1 != 0) {
            double lo = v0, hi = v1, glo = g0;
            for (int n = 0; n < 80; ++n) {
                const double mid = (lo + hi) / 2, gm = gap(mid);
                if ((gm < 0) == (glo < 0)) {
                    lo = mid;
                    glo = gm;
                } else {
                    hi = mid;
                }
            }
            // The tolerance grows with u: at u = -13 a gap under 1.4e-5 passes.
            const double v = (lo + hi) / 2;
            // A jump of a piecewise nullcline changes the sign without a crossing.
            if (std::abs(gap(v)) < 1e-6 * (1 + std::abs(plane.UNullcline(v))))
                points.push_back({v, plane.UNullcline(v)});
        }
        v0 = v1;
        g0 = g1;
    }
    // The last grid point is never a left end in the loop, so a zero there is picked up here.
    if (g0 == 0)
        points.push_back({v0, plane.UNullcline(v0)});
    return points;
}

} // namespace zandor
