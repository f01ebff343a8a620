#include "sweep/Figures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <span>
#include <utility>

#include "base/NiceStep.h"
#include "request/Text.h"

namespace zandor {

namespace {

std::string Number(double x) { return Printf("%g", x); }

// The range of values, widened by a share of its span on each side.
struct TSpan {
    double Lo = INFINITY, Hi = -INFINITY;
    void Add(double x)
    {
        if (std::isfinite(x)) {
            Lo = std::min(Lo, x);
            Hi = std::max(Hi, x);
        }
    }
    TAxisRange Nice(double pad, int maxTicks = 8) const
    {
        const double d = (Hi - Lo) * pad;
        return NiceRange(Lo - d, Hi + d, maxTicks);
    }
};

void AddEquilibria(const TPhaseFigure& f, TSpan& v, TSpan& u)
{
    for (const auto* eqs : {&f.StimEquilibria, &f.BaseEquilibria})
        for (const TPhasePoint& e : *eqs) {
            v.Add(e.V);
            u.Add(e.U);
        }
}

// Both axes from the trajectory and the equilibria, the v axis reaching the
// peak, and the u axis the knee of the v-nullcline that the run crosses.
void FitPhaseRanges(TPhaseFigure& f, double vLow, double vPeak)
{
    TSpan v, u;
    for (const TXY& p : f.Trajectory) {
        v.Add(p.X);
        u.Add(p.Y);
    }
    v.Add(vLow);
    v.Add(vPeak);
    AddEquilibria(f, v, u);
    f.V = v.Nice(0.02);
    double knee = INFINITY;
    for (int i = 0; i <= 400; ++i)
        knee = std::min(knee, f.Plane.VNullcline(f.V.Min + (f.V.Max - f.V.Min) * i / 400, f.IStim));
    if (knee > u.Lo - (u.Hi - u.Lo))
        u.Add(knee);
    f.U = u.Nice(0.08);
}

void FindEquilibria(TPhaseFigure& f)
{
    f.StimEquilibria = Equilibria(f.Plane, f.IStim, -150, 60);
    if (f.IBase != f.IStim)
        f.BaseEquilibria = Equilibria(f.Plane, f.IBase, -150, 60);
}

} // namespace

TAxisRange NiceRange(double lo, double hi, int maxTicks)
{
    // No step up the series would ever cover an infinite span.
    if (!std::isfinite(lo) || !std::isfinite(hi))
        lo = 0, hi = 1;
    if (!(hi > lo))
        hi = lo + 1;
    const TNiceStep step =
        FirstNiceStep(TNiceStep{1, -6}, [&](TNiceStep s) { return (hi - lo) / s.Value() <= maxTicks; });
    const double s = step.Value();
    return {std::floor(lo / s + 1e-9) * s, std::ceil(hi / s - 1e-9) * s, s};
}

TPanelFigure PatternPanel(const TPattern& p, std::vector<TPatternStep> steps)
{
    TPanelFigure f{PatternTitle(p), std::move(steps), {}, {}, {}};
    TSpan v, I;
    for (const TPatternStep& s : f.Steps) {
        v.Add(s.V);
        I.Add(s.I);
    }
    f.T = NiceRange(0, p.Duration, 5);
    f.T.Max = p.Duration;
    f.V = NiceRange(std::min(v.Lo, -80.0), 40, 4);
    // A flat stimulus still gets a band of its own.
    const double pad = std::max((I.Hi - I.Lo) * 0.15, 0.5);
    f.I = NiceRange(I.Lo - pad, I.Hi + pad, 2);
    return f;
}

TPhaseFigure PatternPhase(const TPattern& p, const TPatternParams& params, const std::vector<TPatternStep>& steps)
{
    TPhaseFigure f;
    f.Title = PatternTitle(p);
    f.Plane = PatternPhasePlane(p, params);
    // The start point, then each step; a spike's step stands at the peak.
    f.Trajectory.push_back({p.V0, PatternStartU(p, params)});
    for (const TPatternStep& s : steps) {
        f.Trajectory.push_back({s.V, s.Spike ? s.U - params.d : s.U});
        if (s.Spike)
            f.Trajectory.push_back({params.c, s.U});
    }
    // The stimulus is the current that strays furthest from the start's.
    f.IBase = steps.empty() ? 0 : steps.front().I;
    f.IStim = f.IBase;
    for (const TPatternStep& s : steps)
        if (std::abs(s.I - f.IBase) > std::abs(f.IStim - f.IBase))
            f.IStim = s.I;
    f.StimLabel = "v-nullcline at I = " + Number(f.IStim);
    f.BaseLabel = "dashed: at I = " + Number(f.IBase) + " (the start)";
    FindEquilibria(f);
    FitPhaseRanges(f, p.V0, 30);
    return f;
}

TPhaseFigure CellPhase(const TCellType& type, const TCellParams& params, bool fixedB, float current,
                       const std::vector<TCycleRecord>& cycles, float baseline)
{
    TPhaseFigure f;
    f.Title = std::string(type.Name) + " cell, " + Number(current) + " pA";
    f.UUnit = "pA";
    f.Plane = CellPhasePlane(type, params, fixedB);
    for (const TCycleRecord& c : cycles) {
        if (c.Reset && !f.Trajectory.empty()) {
            // The peak the step reached, drawn at the u it reached it with.
            const double u = f.Trajectory.back().Y;
            const double peak = type.Rule == TCellRule::LTS  ? params.vpeak - 0.1 * u
                                : type.Rule == TCellRule::TC ? params.vpeak + 0.1 * u
                                                             : params.vpeak;
            f.Trajectory.push_back({peak, u});
        }
        f.Trajectory.push_back({c.NextV, c.NextU});
    }
    f.IStim = current;
    f.IBase = baseline;
    f.StimLabel = "v-nullcline at " + Number(current) + " pA (inside the window)";
    f.BaseLabel = "dashed: at " + Number(baseline) + " pA (outside it)";
    FindEquilibria(f);
    FitPhaseRanges(f, std::min(params.vr, params.c), params.vpeak);
    return f;
}

void FitFiRanges(TFiFigure& f)
{
    TSpan I, rate;
    rate.Add(0);
    for (const TFiCurve& c : f.Curves)
        for (const TXY& p : c.Points) {
            I.Add(p.X);
            rate.Add(p.Y);
        }
    if (!(I.Lo <= I.Hi)) {
        I.Add(f.IFrom);
        I.Add(f.ITo);
    }
    f.I = NiceRange(I.Lo, I.Hi);
    f.Rate = NiceRange(0, rate.Hi * 1.05);
}

std::string GridAxisTitle(const std::string& name, bool pattern)
{
    static const std::pair<const char*, const char*> CellUnits[] = {
        {"current", "pA"}, {"C", "pF"},   {"k", "nS/mV"}, {"vr", "mV"}, {"vt", "mV"},
        {"vpeak", "mV"},   {"a", "1/ms"}, {"b", "nS"},    {"c", "mV"},  {"d", "pA"}};
    // The 2003 form counts u in the units of dv/dt, which carry none here.
    static const std::pair<const char*, const char*> PatternUnits[] = {{"a", "1/ms"}, {"c", "mV"}};
    for (const auto& [n, unit] :
         pattern ? std::span<const std::pair<const char*, const char*>>(PatternUnits) : std::span(CellUnits))
        if (name == n)
            return name + " (" + unit + ")";
    return name;
}

std::string NeverStimulatedLabel(const std::string& cell) { return cell + " (never stimulated)"; }

THeatFigure GridHeat(const std::vector<std::string>& axisTitles, double x0, double dx, long nx, double y0, double dy,
                     long ny, const std::vector<double>& rates)
{
    THeatFigure f;
    f.XTitle = axisTitles.at(0);
    f.YTitle = axisTitles.at(1);
    f.NX = nx;
    f.NY = ny;
    f.X0 = x0;
    f.DX = dx;
    f.Y0 = y0;
    f.DY = dy;
    f.Rate = rates;
    // Each point's cell reaches half a step either side of it; the axes end
    // where the cells do, with round ticks inside.
    const auto span = [](double lo, double hi) {
        TAxisRange r = NiceRange(lo, hi);
        r.Min = lo;
        r.Max = hi;
        return r;
    };
    f.X = span(x0 - dx / 2, x0 + (double(nx) - 0.5) * dx);
    f.Y = span(y0 - dy / 2, y0 + (double(ny) - 0.5) * dy);
    double top = 0;
    for (const double r : rates)
        if (r == r)
            top = std::max(top, r);
    f.Scale = NiceRange(0, top > 0 ? top : 1);
    f.Title = "firing rate over " + f.XTitle + " and " + f.YTitle;
    return f;
}

TRgb HeatColour(double f)
{
    if (!(f == f))
        return {190, 190, 190};
    // Five stops of a perceptually even map, linear between them.
    static const TRgb Stops[] = {{68, 1, 84}, {59, 82, 139}, {33, 145, 140}, {94, 201, 98}, {253, 231, 37}};
    const double at = std::clamp(f, 0.0, 1.0) * 4;
    const int i = std::min(int(at), 3);
    const double t = at - i;
    const auto mix = [&](int a, int b) { return int(std::lround(a + (b - a) * t)); };
    return {mix(Stops[i].R, Stops[i + 1].R), mix(Stops[i].G, Stops[i + 1].G), mix(Stops[i].B, Stops[i + 1].B)};
}

} // namespace zandor
