/*
 * Holds a table of firing patterns and integrates any of them over its duration. RunPattern starts
 * at the pattern's V0, asks PatternCurrent for the stimulus at each time, and hands every step to
 * a callback; the overload that returns a vector is built on it. The rule in the table selects the
 * equations and the start value of u, while the letter selects the current. Parameters are passed
 * in separately, so a caller can vary them without touching the table.
 */
#include "sim/Patterns.h"

#include <array>
#include <cmath>

#include "sim/Cells.h"

namespace zandor {

namespace {

using R = TPatternRule;

// PatternCurrent picks the stimulus by letter and does not read the text that ends each row, so a
// changed stimulus needs both edited. A new row needs its own case there, or its current is 0, and
// a larger array size.
const std::array<TPattern, 20> Table{{
    {'A', "tonic-spiking", {0.02, 0.2, -65, 6}, -70, 0.25, 100, R::Plain, "14 for t > 10"},
    {'B', "phasic-spiking", {0.02, 0.25, -65, 6}, -64, 0.25, 200, R::Plain, "0.5 for t > 20"},
    {'C', "tonic-bursting", {0.02, 0.2, -50, 2}, -70, 0.25, 220, R::Plain, "15 for t > 22"},
    {'D', "phasic-bursting", {0.02, 0.25, -55, 0.05}, -64, 0.2, 200, R::Plain, "0.6 for t > 20"},
    {'E', "mixed-mode", {0.02, 0.2, -55, 4}, -70, 0.25, 160, R::Plain, "10 for t > 16"},
    {'F', "spike-frequency-adaptation", {0.01, 0.2, -65, 8}, -70, 0.25, 85, R::Plain, "30 for t > 8.5"},
    {'G',
     "class-1-excitable",
     {0.02, -0.1, -55, 6},
     -60,
     0.25,
     300,
     R::Class1,
     "0.075 (t - 30) for t > 30; v' with 4.1 v + 108"},
    {'H', "class-2-excitable", {0.2, 0.26, -65, 0}, -64, 0.25, 300, R::Plain, "-0.5 + 0.015 (t - 30) for t > 30"},
    {'I', "spike-latency", {0.02, 0.2, -65, 6}, -70, 0.2, 100, R::Plain, "7.04 for 10 < t < 13"},
    {'J', "subthreshold-oscillations", {0.05, 0.26, -60, 0}, -62, 0.25, 200, R::Plain, "2 for 20 < t < 25"},
    {'K', "resonator", {0.1, 0.26, -60, -1}, -62, 0.25, 400, R::Plain, "0.65 for 4 ms after 40, 60, 280, 320"},
    {'L',
     "integrator",
     {0.02, -0.1, -55, 6},
     -60,
     0.25,
     100,
     R::Class1,
     "9 for 2 ms after 100/11, 100/11 + 5, 70, 80; v' with 4.1 v + 108"},
    {'M', "rebound-spike", {0.03, 0.25, -60, 4}, -64, 0.2, 200, R::Plain, "-15 for 20 < t < 25"},
    {'N', "rebound-burst", {0.03, 0.25, -52, 0}, -64, 0.2, 200, R::Plain, "-15 for 20 < t < 25"},
    {'O',
     "threshold-variability",
     {0.03, 0.25, -60, 4},
     -64,
     0.25,
     100,
     R::Plain,
     "1 for 10 < t < 15, 80 < t < 85; -6 for 70 < t < 75"},
    {'P', "bistability", {0.1, 0.26, -60, 0}, -61, 0.25, 300, R::Plain, "0.24; 1.24 for 5 ms after 37.5, 216"},
    {'Q', "depolarizing-after-potential", {1, 0.2, -60, -21}, -70, 0.1, 50, R::Plain, "20 for |t - 10| < 1"},
    {'R',
     "accommodation",
     {0.02, 1, -55, 4},
     -65,
     0.5,
     400,
     R::Accommodation,
     "t/25 to 200, 0 to 300, (t - 300)/12.5*4 to 312.5, then 0; u' = ab(v + 65), u0 = -16"},
    {'S', "inhibition-induced-spiking", {-0.02, -1, -60, 8}, -63.8, 0.5, 350, R::Plain, "80; 75 for 50 <= t <= 250"},
    {'T', "inhibition-induced-bursting", {-0.026, -1, -45, -2}, -63.8, 0.5, 350, R::Plain, "80; 75 for 50 <= t <= 250"},
}};

// Pulses "x for T < t < T + width" at each start T.
bool InPulse(double t, std::initializer_list<double> starts, double width)
{
    // Both edges are excluded: a pulse at 40 of width 4 is off at t = 40, on at 40.25 and off
    // again at 44.
    for (const double T : starts)
        if (t > T && t < T + width)
            return true;
    return false;
}

} // namespace

std::span<const TPattern> Patterns() { return Table; }

const TPattern* FindPattern(std::string_view nameOrLetter)
{
    // The returned pointer leads into the static table, so it stays valid while the program runs.
    // The letter is compared as a string of one character, so "k" finds the resonator.
    for (const TPattern& p : Table)
        if (SameName(nameOrLetter, p.Name) || SameName(nameOrLetter, std::string_view(&p.Letter, 1)))
            return &p;
    return nullptr;
}

std::string PatternTitle(const TPattern& p)
{
    std::string title = std::string("(") + p.Letter + ") " + p.Name;
    // Every hyphen becomes a space: row G reads "(G) class 1 excitable".
    for (char& ch : title)
        if (ch == '-')
            ch = ' ';
    return title;
}

double PatternCurrent(const TPattern& p, double t)
{
    switch (p.Letter) {
    case 'A': return t > 10 ? 14 : 0;
    case 'B': return t > 20 ? 0.5 : 0;
    case 'C': return t > 22 ? 15 : 0;
    case 'D': return t > 20 ? 0.6 : 0;
    case 'E': return t > 16 ? 10 : 0;
    case 'F': return t > 8.5 ? 30 : 0;
    case 'G': return t > 30 ? 0.075 * (t - 30) : 0;
    case 'H': return t > 30 ? -0.5 + 0.015 * (t - 30) : -0.5;
    case 'I': return t > 10 && t < 13 ? 7.04 : 0;
    case 'J': return t > 20 && t < 25 ? 2 : 0;
    case 'K': return InPulse(t, {40, 60, 280, 320}, 4) ? 0.65 : 0;
    case 'L': return InPulse(t, {100.0 / 11, 100.0 / 11 + 5, 70, 80}, 2) ? 9 : 0;
    case 'M':
    case 'N': return t > 20 && t < 25 ? -15 : 0;
    case 'O': return (t > 10 && t < 15) || (t > 80 && t < 85) ? 1 : t > 70 && t < 75 ? -6 : 0;
    case 'P': return InPulse(t, {37.5, 216}, 5) ? 1.24 : 0.24;
    case 'Q': return std::abs(t - 10) < 1 ? 20 : 0;
    case 'R':
        // Two ramps with a rest between them: a slow one of 0.04 per ms that nears 8 at t = 200,
        // then one of 0.32 per ms that nears 4 at t = 312.5.
        if (t < 200)
            return t / 25;
        if (t < 300)
            return 0;
        return t < 312.5 ? (t - 300) / 12.5 * 4 : 0;
    case 'S':
    case 'T': return t >= 50 && t <= 250 ? 75 : 80;
    default: return 0;
    }
}

double PatternStartU(const TPattern& p, const TPatternParams& params)
{
    // b * V0 makes u' zero at the start under the common rule: b = 0.2 and V0 = -70 give u = -14.
    // It uses the b passed in, so varying b moves the start too.
    return p.Rule == R::Accommodation ? -16 : params.b * p.V0;
}

long RunPattern(const TPattern& p, const TPatternParams& params, double tau,
                const std::function<bool(const TPatternStep&)>& each)
{
    const auto& [a, b, c, d] = params;
    const bool class1 = p.Rule == R::Class1, accommodation = p.Rule == R::Accommodation;
    // A hair of slack so that the duration itself is a step despite rounding.
    const long last = long(std::floor(p.Duration / tau + 1e-9));
    double v = p.V0, u = PatternStartU(p, params);
    // Both ends are steps: a duration of 100 at tau = 0.25 gives last = 400 and 401 steps.
    for (long i = 0; i <= last; ++i) {
        TPatternStep s;
        // Taken from the integer i, so rounding does not build up over a long run.
        s.T = double(i) * tau;
        s.I = PatternCurrent(p, s.T);
        // v moves first, with the old u; the next line then uses the new v. Swapping the two would
        // change the results.
        v += tau * (class1 ? 0.04 * v * v + 4.1 * v + 108 - u + s.I : 0.04 * v * v + 5 * v + 140 - u + s.I);
        // Under the accommodation rule u has no decay term of its own and only integrates v + 65.
        u += accommodation ? tau * a * b * (v + 65) : tau * a * (b * v - u);
        s.Spike = v > 30;
        // The record shows the spike cut to 30 while v itself goes back to c, so the reset value
        // is not seen as V in this step. U, in contrast, is recorded after d was added.
        s.V = s.Spike ? 30 : v;
        if (s.Spike) {
            v = c;
            u += d;
        }
        s.U = u;
        // The callback comes first, so it also gets the step that is not finite; PatternRow takes
        // its failure time from there. The returned count includes this step.
        if (!each(s) || !FiniteStep(s))
            return i + 1;
    }
    return last + 1;
}

std::vector<TPatternStep> RunPattern(const TPattern& p, const TPatternParams& params, double tau)
{
    std::vector<TPatternStep> steps;
    // This callback never asks to stop, so the vector is shorter than the full run only when a
    // step is not finite, and that step is its last element.
    RunPattern(p, params, tau, [&](const TPatternStep& s) {
        steps.push_back(s);
        return true;
    });
    return steps;
}

double* PatternParamField(TPatternParams& p, std::string_view name)
{
    // Only these four names can be axes of a pattern grid; anything else, "current" included,
    // gives null.
    return name == "a" ? &p.a : name == "b" ? &p.b : name == "c" ? &p.c : name == "d" ? &p.d : nullptr;
}

} // namespace zandor
