/*
 * Tests the numbers and names of a run one at a time and words the reason for a refusal. Apart
 * from ParseNumber and the running total in CheckGridValues, an output reference is written only
 * once the value has passed, so a refusal leaves the caller's earlier value alone. Floating-point
 * limits are tested as !(in range), because NaN compares false and is then refused. A grid takes
 * two passes: CheckGridAxis as each axis arrives, then CheckGridValues on each with one shared
 * point count, which has to start at 1.
 */
#include "request/Checks.h"

#include <locale.h>
#include <stdlib.h>

#include <charconv>
#include <cmath>
#include <string>

#include "request/Text.h"

namespace zandor {

namespace {

constexpr float CurrentFrom = -1000.0f;
constexpr float CurrentTo = 10000.0f;

} // namespace

// Looks only at the prefix, after one optional sign: "-0x1F" and a bare "0x" count, "0" does not.
bool Hexadecimal(std::string_view text)
{
    if (!text.empty() && (text[0] == '+' || text[0] == '-'))
        text.remove_prefix(1);
    return text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
}

std::string ParseNumber(std::string_view text, double& value)
{
    // from_chars would read the 0 of "0x10" and stop at the x, which would only be reported as not
    // a number; asking first gives the more exact reason.
    if (Hexadecimal(text))
        return "not a decimal number";
    // from_chars takes no '+', strtod and every spreadsheet do.
    if (text.size() > 1 && text[0] == '+' && text[1] != '+' && text[1] != '-')
        text.remove_prefix(1);
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character it cannot use, so ptr short of end means trailing
    // text: "1.5ms" stops at the m and is refused. A value out of range is let through to be
    // settled below.
    if (text.empty() || ptr != end || (ec != std::errc() && ec != std::errc::result_out_of_range))
        return "not a number";
    if (ec == std::errc::result_out_of_range) {
        // from_chars refuses both ends; a value below the least subnormal
        // is 0 to strtod, and to anyone reading a table of small weights.
        static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
        // strtod_l tells the two ends apart: "1e-400" comes back as 0 and is kept, "1e400" as
        // infinity and is refused. The C locale keeps the decimal point a dot whatever the process
        // has set; if it cannot be made, HUGE_VAL leads to a refusal.
        const double x = c != locale_t(0) ? strtod_l(std::string(text).c_str(), nullptr, c) : HUGE_VAL;
        if (!(std::fabs(x) < 1))
            return "out of range";
        value = x;
    }
    // from_chars also reads "inf" and "nan", so a number that parsed may still not be finite.
    return CheckFinite(value);
}

std::string CheckFinite(double value) { return std::isfinite(value) ? std::string() : "not a finite number"; }

std::string CheckWhole(long long n, int lo, int hi)
{
    if (n < lo || n > hi)
        return "outside " + std::to_string(lo) + " to " + std::to_string(hi);
    return {};
}

std::string CheckSweeps(long long n) { return CheckWhole(n, 1, MaxSweeps); }

std::string CheckJobs(long long n) { return CheckWhole(n, 1, MaxJobs); }

std::string CheckWindow(long long lo, long long hi)
{
    if (lo < 1 || hi > 1000 || lo > hi)
        return "needs 1 <= MIN <= MAX <= 1000";
    return {};
}

std::string CheckDt(double value, float& dt)
{
    if (std::string why = CheckFinite(value); !why.empty())
        return why;
    // The range is tested after rounding: 1e-50 is above 0 as a double but 0 as a single, and is
    // refused, while 1.00000001 rounds to 1 and passes.
    const float single = float(value);
    if (!(single > 0 && single <= 1))
        return "outside (0, 1] ms";
    dt = single;
    return {};
}

namespace {

std::string TooLong(double cycles, const char* unit, const std::string& count)
{
    return "the run would take " + Printf("%.3g", cycles) + " " + unit + " (" + count + "), more than "
           + Printf("%g", MaxRunCycles) + "; take a larger step";
}

} // namespace

std::string CheckRunLength(float dt, long long sweeps)
{
    // Worked in doubles, so a tiny dt gives a large count rather than an integer overflow. With dt
    // = 0.5 and 10 sweeps it is (2000 + 2) * 10 = 20020 cycles.
    const double cycles = (1000.0 / double(dt) + 2) * double(sweeps);
    if (!(cycles <= MaxRunCycles))
        return TooLong(
            cycles, "cycles",
            "1000/dt + 2 a sweep" + (sweeps > 1 ? ", " + std::to_string(sweeps) + " sweeps" : std::string()));
    return {};
}

std::string CheckPatternLength(const TPattern& p, double tau)
{
    const double steps = p.Duration / tau + 1;
    if (!(steps <= MaxRunCycles))
        return TooLong(steps, "steps", Printf("%g", p.Duration) + " ms / dt + 1");
    return {};
}

std::string CheckCurrent(float current)
{
    // A value that rounds to a bound's single is that bound.
    if (!(current >= CurrentFrom && current <= CurrentTo))
        return "outside -1000 to 10000 pA";
    return {};
}

std::string CheckCell(std::string_view name, const TCellType*& cell)
{
    const TCellType* found = FindCellType(name);
    if (found == nullptr)
        return "no such cell";
    cell = found;
    return {};
}

std::string CheckPattern(std::string_view nameOrLetter, const TPattern*& pattern)
{
    const TPattern* found = FindPattern(nameOrLetter);
    if (found == nullptr)
        return "no such pattern";
    pattern = found;
    return {};
}

std::string CheckPatternParam(std::string_view name, double value, TPatternParams& p)
{
    if (std::string why = CheckFinite(value); !why.empty())
        return why;
    // The pointer leads into p itself, so the write below sets the named parameter in place.
    double* field = PatternParamField(p, name);
    if (field == nullptr)
        return "a pattern has the parameters a, b, c and d";
    *field = value;
    return {};
}

std::string CheckParam(std::string_view name, double value, TCellParams& p, bool& fixedB)
{
    if (std::string why = CheckFinite(value); !why.empty())
        return why;
    float* field = ParamField(p, name);
    if (field == nullptr)
        return "unknown parameter (C, k, vr, vt, vpeak, a, b, c, d)";
    // A finite double can be too large for a single: 1e39 becomes infinite here, hence the second
    // finite test.
    const float single = float(value);
    if (!std::isfinite(single))
        return "out of range";
    // Comparing addresses tells which parameter the name stood for. C is tested as a single, so
    // one that rounds to 0 is refused too.
    if (field == &p.C && !(single > 0))
        return "C must be above 0";
    *field = single;
    // fixedB is raised here and not cleared, so overrides of other parameters that follow leave it
    // set.
    if (field == &p.b)
        fixedB = true;
    return {};
}

std::string CheckFiCount(long long count)
{
    if (count > MaxFiCurrents)
        return "more than " + std::to_string(MaxFiCurrents) + " currents";
    return {};
}

std::string CheckFiRange(double from, double to, double step, TFiCurrents& fi)
{
    if (std::string why = CheckCurrent(float(from)); !why.empty())
        return why;
    if (std::string why = CheckCurrent(float(to)); !why.empty())
        return why;
    if (!(from <= to && step > 0))
        return "needs FROM <= TO and STEP > 0";
    const long count = AxisCount(from, to, step);
    if (std::string why = CheckFiCount(count); !why.empty())
        return why;
    fi = {from, step, count};
    return {};
}

TError NonFinite(const std::string& who, double dt, const std::string& where, double t, int sweep)
{
    // The advice is a quarter of the step: 0.5 suggests 0.125. HasValue is false, so the message
    // opens with who broke down instead of the field and its value.
    const std::string step = Printf("%g", dt);
    return {"dt", step, false,
            who + where + ": the state is not finite at t = " + Printf("%.9g", t) + " ms (sweep "
                + std::to_string(sweep) + ", {dt=" + step + "}); try a smaller {dt}, such as " + Printf("%g", dt / 4)};
}

std::string CheckGridAxis(std::string_view name, double from, double to, double step, const TGrid& grid,
                          TGridAxis& axis)
{
    // probe exists only to ask ParamField whether the name is a parameter; its values are not
    // used.
    TCellParams probe{};
    if (name != "current" && ParamField(probe, name) == nullptr)
        return "unknown axis (current, C, k, vr, vt, vpeak, a, b, c, d)";
    // Comes before the count of axes, so that a repeated name is reported as such even when the
    // grid is full.
    for (const TGridAxis& other : grid.Axes)
        if (other.Name == name)
            return "the axis " + std::string(name) + " is given twice";
    if (grid.Axes.size() == size_t(MaxGridAxes))
        return "more than " + std::to_string(MaxGridAxes) + " axes";
    for (const double value : {from, to, step})
        if (std::string why = CheckFinite(value); !why.empty())
            return why;
    if (!(step > 0))
        return "needs STEP > 0";
    if (!(from <= to))
        return "empty axis: needs FROM <= TO";
    const long count = AxisCount(from, to, step);
    if (count > MaxGridPoints)
        return "more than " + std::to_string(MaxGridPoints) + " points";
    axis = {std::string(name), from, step, count};
    return {};
}

std::string CheckGridValues(const TGridAxis& axis, bool currentGiven, const std::vector<std::string>& params,
                            long long& points)
{
    // hi is the last value the axis reaches, which may lie below TO: 0 to 10 by 4 ends at 8. STEP
    // is above 0, so the values between lie within these two and testing the ends covers the axis.
    const float lo = float(axis.From), hi = float(axis.Value(axis.Count - 1));
    // Every axis counts, the current's too: the limit bounds the whole grid.
    points *= axis.Count;
    // points carries over from the axes before: axes of 100 and 200 values bring it to 100, then
    // 20000.
    if (points > MaxGridPoints)
        return "more than " + std::to_string(MaxGridPoints) + " points in the grid";
    if (axis.Name == "current") {
        for (const float value : {lo, hi})
            if (std::string why = CheckCurrent(value); !why.empty())
                return why;
        if (currentGiven)
            return "{current} and a current axis both set the current";
        return {};
    }
    if (!std::isfinite(lo) || !std::isfinite(hi))
        return "out of range";
    // lo is the axis's smallest value, so hi needs no test of its own.
    if (axis.Name == "C" && !(lo > 0))
        return "C must be above 0";
    for (const std::string& param : params)
        if (param == axis.Name)
            return "{param} and {grid} both set " + axis.Name;
    return {};
}

TError PatternNonFinite(const TPattern& p, double t, double tau)
{
    const std::string step = Printf("%g", tau);
    return {"dt", step, false,
            std::string(p.Name) + ": the state is not finite at t = " + Printf("%.9g", t) + " ms ({dt=" + step
                + "}); try a smaller {dt}, such as " + Printf("%g", tau / 4)};
}

} // namespace zandor
