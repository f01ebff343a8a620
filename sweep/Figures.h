#pragma once
// What the pictures draw, computed without Qt: the 2004 paper's panels, a
// run's phase portrait, F-I curves. zandor-sweep-plot draws them
// (sweep/plot/FigureCharts.h); every number on them comes from here.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "sim/Cycle.h"
#include "sim/PhasePlane.h"

namespace zandor {

// An axis from Min to Max with ticks every Step (from 0).
struct TAxisRange {
    double Min = 0, Max = 1, Step = 1;
};
// Round ends and a 1-2-5 step that gives at most maxTicks intervals.
TAxisRange NiceRange(double lo, double hi, int maxTicks = 8);

struct TXY {
    double X, Y;
};

// Thins a long run of points to what a picture can show, so that memory
// follows the picture and not the step (10^6 steps kept whole cost 830 MB):
// every point up to Limit, the same picture as before; past it, only the
// points marked, the last, and those that moved, in some coordinate, at
// least 1/Resolution of that coordinate's span so far from the last kept.
template <typename T, size_t N>
class TThinner {
public:
    using TCoords = std::array<double, N> (*)(const T&);
    static constexpr size_t Limit = size_t(1) << 17;
    static constexpr double Resolution = 4096;

    explicit TThinner(TCoords coords) : FCoords(coords) {}
    void Add(const T& p, bool mark = false)
    {
        if (!FThinning) {
            FAll.push_back({p, mark});
            if (FAll.size() > Limit)
                Thin();
            return;
        }
        Offer(p, mark);
    }
    std::vector<T> Take()
    {
        if (FThinning && !FLastKept)
            FKept.push_back(FLast);
        std::vector<T> out = std::move(FKept);
        for (const TEntry& e : FAll)
            out.push_back(e.P);
        return out;
    }

private:
    struct TEntry {
        T P;
        bool Mark;
    };
    TCoords FCoords;
    std::vector<TEntry> FAll;
    std::vector<T> FKept;
    bool FThinning = false, FLastKept = false;
    T FLast{};
    std::array<double, N> FAt{}, FLo{}, FHi{};

    void Thin()
    {
        FThinning = true;
        FLo.fill(INFINITY);
        FHi.fill(-INFINITY);
        const std::vector<TEntry> all = std::move(FAll);
        FAll = {};
        for (const TEntry& e : all)
            Offer(e.P, e.Mark);
    }
    void Offer(const T& p, bool mark)
    {
        const std::array<double, N> c = FCoords(p);
        bool keep = mark || FKept.empty();
        for (size_t i = 0; i < N; ++i) {
            FLo[i] = std::min(FLo[i], c[i]);
            FHi[i] = std::max(FHi[i], c[i]);
            const double moved = std::abs(c[i] - FAt[i]);
            keep = keep || (moved > 0 && moved * Resolution >= FHi[i] - FLo[i]);
        }
        FLast = p;
        FLastKept = keep;
        if (keep) {
            FKept.push_back(p);
            FAt = c;
        }
    }
};

// One panel: the potential over time and the stimulus under it.
struct TPanelFigure {
    std::string Title;
    std::vector<TPatternStep> Steps;
    TAxisRange T, V, I;
};
TPanelFigure PatternPanel(const TPattern& p, std::vector<TPatternStep> steps);

struct TPhaseFigure {
    std::string Title;
    std::string UUnit;           // "pA", or "" for the 2003 form's u
    std::vector<TXY> Trajectory; // (v, u) in order
    TPhasePlane Plane;
    double IStim = 0, IBase = 0; // the v-nullcline at the stimulus (solid) and the baseline (dashed)
    std::string StimLabel, BaseLabel;
    std::vector<TPhasePoint> StimEquilibria, BaseEquilibria;
    TAxisRange V, U;
};
TPhaseFigure PatternPhase(const TPattern& p, const TPatternParams& params, const std::vector<TPatternStep>& steps);
// From the cycles of a cell's sweep; current is the one inside the window,
// baseline the one outside it.
TPhaseFigure CellPhase(const TCellType& type, const TCellParams& params, bool fixedB, float current,
                       const std::vector<TCycleRecord>& cycles, float baseline = 1);

struct TFiCurve {
    std::string Label;
    std::vector<TXY> Points; // (current pA, rate Hz)
};
struct TFiFigure {
    std::string Title;
    std::vector<TFiCurve> Curves;
    double IFrom = 0, ITo = 0; // the currents asked for: the axis when no curve has a point
    TAxisRange I, Rate;
};
void FitFiRanges(TFiFigure& f);
// A curve's label when no current of it had stimulus time (empty curve).
std::string NeverStimulatedLabel(const std::string& cell);

// A grid of two axes: the rate of every point as a cell of colour.
struct THeatFigure {
    std::string Title, XTitle, YTitle;
    long NX = 0, NY = 0;      // points along the first axis (x) and the second (y)
    double X0 = 0, DX = 1;    // x of column i: X0 + i * DX
    double Y0 = 0, DY = 1;    // y of row j: Y0 + j * DY
    std::vector<double> Rate; // point i * NY + j, in grid order; NaN where the stimulus never was on
    TAxisRange X, Y, Scale;   // Scale: the colour bar, from 0
};
// A grid axis's title with its unit: "a (1/ms)", "current (pA)"; a 2004
// pattern's a, b, c, d are those of its own form.
std::string GridAxisTitle(const std::string& name, bool pattern);
// What a grey cell of the heat map means.
constexpr const char* NeverStimulatedKey = "never stimulated: the window holds no step";
// The heat map of a two-axis grid from its rows in grid order.
THeatFigure GridHeat(const std::vector<std::string>& axisTitles, double x0, double dx, long nx, double y0, double dy,
                     long ny, const std::vector<double>& rates);

struct TRgb {
    int R, G, B;
    bool operator==(const TRgb&) const = default;
};
// The colour of a rate that is the fraction f (0 to 1) of the colour bar's
// top: from dark violet through blue and green to yellow, lighter as it
// rises, so that it reads in grey too. NaN gives grey.
TRgb HeatColour(double f);

enum class TFigureKind { Atlas, Panel, Phase, Fi, Heat };

struct TFigure {
    TFigureKind Kind;
    std::string File;
    std::vector<TPanelFigure> Panels; // Atlas: 20 in the paper's order; Panel: one
    TPhaseFigure Phase;
    TFiFigure Fi;
    THeatFigure Heat;
};
// Writes the picture (format by the file's extension); returns an empty
// string or a one-line error.
using TFigureDrawer = std::string (*)(const TFigure& figure);

} // namespace zandor
