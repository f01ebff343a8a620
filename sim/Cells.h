#pragma once
// The cell types of Izhikevich's simple model (2007, chapter 8) and a stepper
// for any of them. The window's model (TNeuronModel) steps through the RS
// row.
#include <span>
#include <string_view>

namespace zandor {

// How a cell departs from the plain model.
enum class TCellRule {
    Plain, // the window's rules
    LTS,   // peak at vpeak - 0.1 u; reset v = c + 0.04 u, u = min(u + d, 670)
    FS,    // u' = a (U(v) - u), U = 0 below -55, 0.025 (v + 55)^3 above; reset v only
    TC,    // b = 15 at v <= -65, else 0; peak at vpeak + 0.1 u; reset v = c - 0.1 u
    RTN,   // b = 10 at v <= -65, else 2
};

// Parameters in the units of the book: C pF, k nS/mV, potentials mV, a 1/ms,
// b nS, d pA. Singles, as the window's model stores them.
struct TCellParams {
    float C, k, vr, vt, vpeak, a, b, c, d;
};

struct TCellType {
    const char* Name;
    const char* Description;
    TCellParams Params;
    TCellRule Rule;
    // Where b switches with v (TC, RTN): b below/at -65 mV, and above it.
    float BLow, BHigh;
    const char* Rules; // the departures, for listings
};

std::span<const TCellType> CellTypes();
// ASCII letters alike in either case: cells and patterns are found by name
// under the same rule.
bool SameName(std::string_view a, std::string_view b);
// Null when no cell has this name; "rs" finds RS.
const TCellType* FindCellType(std::string_view name);

// One cell with its parameters and step; the state is the caller's, as in
// the window. Arithmetic is double, each stored result rounded to single,
// in the window's order: new v, then u from the new v, then peak and reset.
class TCellModel {
public:
    TCellModel(const TCellType& type, const TCellParams& params, float tau);
    // A constant b replaces the switched one of TC and RTN.
    void FixB() { FSwitchedB = false; }

    const TCellParams& Params() const { return FParams; }
    float Tau() const { return FTau; }

    // True when the step reached the peak and was reset.
    bool Step(float v, float u, float I, float& NewV, float& NewU) const;

private:
    TCellParams FParams;
    TCellRule FRule;
    float FTau;
    float FBLow, FBHigh;
    bool FSwitchedB;

    double NewRecovery(double u, float newV) const;
};

} // namespace zandor
