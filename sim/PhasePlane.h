#pragma once
// The (v, u) plane of a cell or a pattern: its two nullclines and where they
// cross, the equilibria at a given current.
#include <functional>
#include <vector>

#include "sim/Cells.h"
#include "sim/Patterns.h"

namespace zandor {

struct TPhasePlane {
    std::function<double(double v, double I)> VNullcline; // the u where v' = 0
    std::function<double(double v)> UNullcline;           // the u where u' = 0
    // R's u' = a b (v + 65) is 0 on the line v = -65 whatever u is: then
    // UNullcline is unused and this holds that v.
    bool UNullclineVertical = false;
    double UNullclineV = 0;
    // Where a switched b makes the u-nullcline jump (TC, RTN), else NaN.
    double UNullclineJump = 0.0 / 0.0;
};

// The book's cell: u = k (v - vr)(v - vt) + I and u = b (v - vr), with FS's
// cubic U(v) and the switched b of TC and RTN (unless fixedB).
TPhasePlane CellPhasePlane(const TCellType& type, const TCellParams& params, bool fixedB);
// The 2003 form: u = 0.04 v^2 + 5 v + 140 + I (4.1 v + 108 for G and L) and u = b v.
TPhasePlane PatternPhasePlane(const TPattern& p, const TPatternParams& params);

struct TPhasePoint {
    double V, U;
};
// The crossings of the nullclines at current I with v in [vFrom, vTo], by v.
std::vector<TPhasePoint> Equilibria(const TPhasePlane& plane, double I, double vFrom, double vTo);

} // namespace zandor
