/*
 * Holds the table of cell types, finds a type by name, and moves a cell on by one time step. Step
 * computes the new potential v, NewRecovery computes u from that new v, and the cell's rule then
 * decides whether the step ends in a spike and how the values are reset. The caller carries v and
 * u from one step to the next.
 */
#include "sim/Cells.h"

#include <algorithm>
#include <cctype>
#include <array>

namespace zandor {

namespace {

// The book's parameters (chapter 8). FS's b is the coefficient of its cubic
// U(v); TC's and RTN's b is the value above -65 mV, BLow the one at or below.
const std::array<TCellType, 7> Table{{
    {"RS",
     "regular spiking (the window's cell)",
     {100, 0.7f, -60, -40, 35, 0.03f, -2, -50, 100},
     TCellRule::Plain,
     0,
     0,
     "none"},
    {"IB", "intrinsically bursting", {150, 1.2f, -75, -45, 50, 0.01f, 5, -56, 130}, TCellRule::Plain, 0, 0, "none"},
    {"CH", "chattering", {50, 1.5f, -60, -40, 25, 0.03f, 1, -40, 150}, TCellRule::Plain, 0, 0, "none"},
    {"LTS",
     "low-threshold spiking",
     {100, 1, -56, -42, 40, 0.03f, 8, -53, 20},
     TCellRule::LTS,
     0,
     0,
     "peak at v >= vpeak - 0.1u; reset v = c + 0.04u, u = min(u + d, 670)"},
    {"FS",
     "fast spiking",
     {20, 1, -55, -40, 25, 0.2f, 0.025f, -45, 0},
     TCellRule::FS,
     0,
     0,
     "u' = a(U(v) - u), U = 0 for v < -55, b(v + 55)^3 above; reset sets v only"},
    {"TC",
     "thalamocortical",
     {200, 1.6f, -60, -50, 35, 0.01f, 0, -60, 10},
     TCellRule::TC,
     15,
     0,
     "b = 15 at v <= -65, else 0; peak at v >= vpeak + 0.1u; reset v = c - 0.1u, u = u + d"},
    {"RTN",
     "reticular thalamic nucleus",
     {40, 0.25f, -65, -45, 0, 0.015f, 2, -55, 50},
     TCellRule::RTN,
     10,
     2,
     "b = 10 at v <= -65, else 2"},
}};

} // namespace

std::span<const TCellType> CellTypes() { return Table; }

bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    // tolower is defined for unsigned char values and EOF, so a negative char must be converted
    // first.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The pointer is into the static table, so the caller must not free it; null means no name
// matched.
const TCellType* FindCellType(std::string_view name)
{
    for (const TCellType& t : Table)
        if (SameName(name, t.Name))
            return &t;
    return nullptr;
}

TCellModel::TCellModel(const TCellType& type, const TCellParams& params, float tau)
    : FParams(params), FRule(type.Rule), FTau(tau), FBLow(type.BLow), FBHigh(type.BHigh),
      FSwitchedB(type.Rule == TCellRule::TC || type.Rule == TCellRule::RTN)
{}

double TCellModel::NewRecovery(double du, float newV) const
{
    const TCellParams& p = FParams;
    const double rate = double(FTau) * p.a;
    if (FRule == TCellRule::FS) {
        // For FS at v = -45, x is 10 and the target about 25; with u = 0, a = 0.2 and a step of 1,
        // u becomes about 5.
        const double x = double(newV) + 55.0;
        const double target = double(newV) < -55.0 ? 0.0 : double(p.b) * (x * x * x);
        return du + rate * (target - du);
    }
    // TC and RTN ignore p.b here: TC takes 15 at exactly -65 and 0 just above.
    const float b = !FSwitchedB ? p.b : double(newV) <= -65.0 ? FBLow : FBHigh;
    return du + rate * (double(b) * (double(newV) - p.vr) - du);
}

// Returns true on a spike, with NewV and NewU already holding the reset values, so the peak itself
// is not reported.
bool TCellModel::Step(float v, float u, float I, float& NewV, float& NewU) const
{
    const TCellParams& p = FParams;
    const double dv = v, du = u;
    // v uses the old u. For RS at v = -60, u = 0, I = 70 and a step of 1, v becomes about -59.3
    // and u then about -0.042.
    NewV = float(dv + (double(FTau) * (double(p.k) * (dv - p.vr) * (dv - p.vt) - du + I)) / p.C);
    NewU = float(NewRecovery(du, NewV));
    const double nv = NewV, nu = NewU;
    switch (FRule) {
    case TCellRule::LTS:
        // With u = 100 the peak drops from 40 to 30, and the reset gives v = -49 and u = 120.
        if (!(nv >= double(p.vpeak) - 0.1 * nu))
            return false;
        NewV = float(double(p.c) + 0.04 * nu);
        NewU = float(std::min(nu + p.d, 670.0));
        return true;
    case TCellRule::TC:
        if (!(nv >= double(p.vpeak) + 0.1 * nu))
            return false;
        NewV = float(double(p.c) - 0.1 * nu);
        NewU = float(nu + p.d);
        return true;
    default:
        // NaN fails this comparison and is left as it is.
        if (!(nv >= double(p.vpeak)))
            return false;
        NewV = p.c;
        if (FRule != TCellRule::FS)
            NewU = float(nu + p.d);
        return true;
    }
}

} // namespace zandor
