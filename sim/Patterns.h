#pragma once
// The 2003 form of Izhikevich's model and the 20 firing patterns of his 2004
// paper ("Which model to use for cortical spiking neurons?", Figure 1), each
// with its parameters and stimulus. Plain C++ with plain types, so that any
// front end (the tool, a Python binding) runs the same function.
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zandor {

struct TPatternParams {
    double a, b, c, d;
};

// How a pattern departs from v' = 0.04 v^2 + 5 v + 140 - u + I, u' = a (b v - u).
enum class TPatternRule {
    Plain,
    Class1,        // v' = 0.04 v^2 + 4.1 v + 108 - u + I (G and L)
    Accommodation, // u' = a b (v + 65), start u = -16 (R)
};

struct TPattern {
    char Letter;      // 'A' .. 'T', the panel of the figure
    const char* Name; // "tonic-spiking", ...
    TPatternParams Params;
    double V0;       // start potential; start u = b v0 unless the rule says otherwise
    double Tau;      // the step, ms
    double Duration; // ms; steps at t = 0, tau, ... up to it inclusive
    TPatternRule Rule;
    const char* Stimulus; // the stimulus in words, for listings
};

std::span<const TPattern> Patterns();
// The field of a, b, c or d by its name; null for any other name.
double* PatternParamField(TPatternParams& params, std::string_view name);
// By name ("tonic-spiking") or letter ("A"), case-insensitive; null when none.
const TPattern* FindPattern(std::string_view nameOrLetter);
// "(A) tonic spiking": the panel's title.
std::string PatternTitle(const TPattern& p);

// The injected current at time t (ms).
double PatternCurrent(const TPattern& p, double t);
double PatternStartU(const TPattern& p, const TPatternParams& params);

// One step at time t: I = I(t); v and u after the step. On a spike V is 30,
// the peak as the figure draws it, and U is already reset (u + d): the next
// step starts from (c, U).
struct TPatternStep {
    double T, I, V, U;
    bool Spike;
};

// Forward Euler in double: v with the old u, then u with the new v, then the
// reset when v > 30. Hands each step to each until it returns false; stops
// after a step whose state is not finite. Returns the number of steps run.
long RunPattern(const TPattern& p, const TPatternParams& params, double tau,
                const std::function<bool(const TPatternStep&)>& each);
// Every step of the run, stopping after a state that is not finite.
std::vector<TPatternStep> RunPattern(const TPattern& p, const TPatternParams& params, double tau);
inline std::vector<TPatternStep> RunPattern(const TPattern& p) { return RunPattern(p, p.Params, p.Tau); }

inline bool FiniteStep(const TPatternStep& s) { return s.V - s.V == 0 && s.U - s.U == 0; }

} // namespace zandor
