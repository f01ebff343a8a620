#pragma once
// The value checks of a run, behind the option table (request/Options.h), so
// that the tool and the module refuse the same values for the same reason. A
// check returns an empty string when the value is good, else the reason; the
// front end puts what the user wrote in front of it: the tool "--sweeps '0'",
// the module "sweeps=0". A reason may name fields as {name} (request/Error.h).
#include <charconv>
#include <string>
#include <string_view>
#include <vector>

#include "sim/Grid.h"
#include "sim/Patterns.h"
#include "sim/RunSettings.h"
#include "request/Error.h"

namespace zandor {

inline constexpr int MaxSweeps = 1000;
inline constexpr int MaxJobs = 1024;
inline constexpr long MaxFiCurrents = 1000000;
// The most cycles (or a pattern's steps) one run may take: below about 1e-13
// ms the sweep clock stops advancing, and long before that a run outlasts
// anyone waiting for it.
inline constexpr double MaxRunCycles = 1e11;

// A whole number as text, all of it, in decimal; a leading '+' is taken.
template <typename N>
std::errc ParseWhole(std::string_view text, N& value)
{
    if (text.size() > 1 && text[0] == '+' && text[1] >= '0' && text[1] <= '9')
        text.remove_prefix(1);
    if (text.empty())
        return std::errc::invalid_argument;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec == std::errc() && ptr != text.data() + text.size())
        return std::errc::invalid_argument;
    return ec;
}

// Why a number given as text is not a finite decimal number, or empty. A
// leading '+' is taken; a value too small for a double reads as strtod
// reads it, 0 or the nearest subnormal.
std::string ParseNumber(std::string_view text, double& value);
// 0x..., which the readers refuse: only decimal numbers are read.
bool Hexadecimal(std::string_view text);

// A finite number: "not a finite number" otherwise.
std::string CheckFinite(double value);
// n from lo to hi: "outside LO to HI" otherwise.
std::string CheckWhole(long long n, int lo, int hi);
std::string CheckSweeps(long long n);
std::string CheckJobs(long long n);
// The stimulus window in whole ms.
std::string CheckWindow(long long lo, long long hi);
// Rounded to the single the model steps with, into dt.
std::string CheckDt(double value, float& dt);
// A run at step dt through sweeps sweeps of 1000/dt + 2 cycles each: at
// most MaxRunCycles.
std::string CheckRunLength(float dt, long long sweeps);
// A pattern's run at step tau: its duration / tau + 1 steps, at most
// MaxRunCycles.
std::string CheckPatternLength(const TPattern& p, double tau);
// The current as a single, the full range a cell may take.
std::string CheckCurrent(float current);
// The cell by its listed name; the caller adds where the list is.
std::string CheckCell(std::string_view name, const TCellType*& cell);
// A pattern of the 2004 paper by name or letter; the caller adds where the
// list is.
std::string CheckPattern(std::string_view nameOrLetter, const TPattern*& pattern);
// One of a pattern's parameters, a, b, c or d, into params.
std::string CheckPatternParam(std::string_view name, double value, TPatternParams& params);
// One parameter override into params; b fixes TC's and RTN's switched b.
std::string CheckParam(std::string_view name, double value, TCellParams& params, bool& fixedB);
// The currents FROM, FROM + STEP, ... up to TO, into fi.
std::string CheckFiRange(double from, double to, double step, TFiCurrents& fi);
std::string CheckFiCount(long long count);

// One axis of a grid, NAME from FROM to TO by STEP, after the axes before
// it; into axis.
std::string CheckGridAxis(std::string_view name, double from, double to, double step, const TGrid& grid,
                          TGridAxis& axis);
// The axis's values against the cell's ranges, once every axis is known:
// the current's range, a parameter's, and the grid's size so far in points.
// currentGiven and params are what else sets the same values.
std::string CheckGridValues(const TGridAxis& axis, bool currentGiven, const std::vector<std::string>& params,
                            long long& points);

// Where a run broke down and what to try instead: a smaller dt.
TError NonFinite(const std::string& who, double dt, const std::string& where, double t, int sweep);
inline TError NonFinite(const TRunSettings& run, const std::string& where, double t, int sweep)
{
    return NonFinite(run.Cell->Name, run.Dt, where, t, sweep);
}
// The same for a pattern's run at step tau.
TError PatternNonFinite(const TPattern& p, double t, double tau);

} // namespace zandor
