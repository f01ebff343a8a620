/*
 * Carries out one request: CSV rows go to the output stream, then figure data is computed and
 * handed to a drawer passed in as a function pointer, so no drawing happens here. RunJob is the
 * entry and picks one path by the job. Each path writes its rows before its picture, and the first
 * non-zero code ends it, so a failed CSV leaves no picture. Strip charts reuse the cycles gathered
 * while the CSV was written, while phase portraits and single pattern panels run the simulation
 * again through TThinner.
 */
#include "sweep/Jobs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>

#include "csv/PatternCsv.h"
#include "csv/SweepCsv.h"
#include "sim/Run.h"
#include "sweep/Options.h"

namespace zandor {

namespace {

// Turns the drawer's error text into an exit code: empty gives 0, anything else is printed and
// gives 1. The pointer must not be null, which RunJob checks through DrawsFigure before a job
// starts.
int Draw(TFigureDrawer figures, const TFigure& figure, std::ostream& err)
{
    const std::string error = figures(figure);
    return error.empty() ? 0 : Fail(err, error, 1);
}

// The pictures take the run again, thinned, rather than keep every step of
// it: running is far cheaper than the memory (sweep/Figures.h, TThinner).
std::vector<TPatternStep> PanelSteps(const TPattern& p, const TPatternParams& params, double tau)
{
    // Time is one of the coordinates, so a flat stretch still keeps points across its length once
    // thinning has begun.
    TThinner<TPatternStep, 3> thin([](const TPatternStep& s) { return std::array{s.T, s.V, s.I}; });
    RunPattern(p, params, tau, [&](const TPatternStep& s) {
        thin.Add(s, s.Spike);
        return true;
    });
    return thin.Take();
}

// The phase portrait's labels and equilibria take the step whose current
// strays furthest from the first: found first, kept by the thinning.
std::vector<TPatternStep> PhaseSteps(const TPattern& p, const TPatternParams& params, double tau)
{
    // The first pass only looks for the index. With currents 0, 0, 5, 5, -7 the base is 0, far
    // becomes 5 at index 2 and 7 at index 4, so furthest ends as 4. The strict comparison takes
    // the earliest of equal distances, as PatternPhase does. A constant current leaves furthest at
    // 0.
    long i = 0, furthest = 0;
    double base = 0, far = 0;
    RunPattern(p, params, tau, [&](const TPatternStep& s) {
        base = i == 0 ? s.I : base;
        if (std::abs(s.I - base) > far) {
            far = std::abs(s.I - base);
            furthest = i;
        }
        ++i;
        return true;
    });
    // Time is left out here: past the limit, an unmarked step at which v and u stand still adds no
    // point.
    TThinner<TPatternStep, 2> thin([](const TPatternStep& s) { return std::array{s.V, s.U}; });
    i = 0;
    RunPattern(p, params, tau, [&](const TPatternStep& s) {
        thin.Add(s, s.Spike || i++ == furthest);
        return true;
    });
    return thin.Take();
}

// The last sweep's cycles, thinned; a reset and the cycle before it stay,
// since the portrait draws the peak at the u that reached it.
std::vector<TCycleRecord> PhaseCycles(const TRunSettings& run)
{
    TThinner<TCycleRecord, 2> thin([](const TCycleRecord& c) { return std::array{double(c.NextV), double(c.NextU)}; });
    TCycleRecord last{};
    bool any = false;
    // Each cycle is held back until the next arrives, because whether it must stay depends on the
    // next one's reset. For cycles A, B, C with a reset at C, B is added marked when C comes, and
    // C is marked by its own reset. The final cycle has no successor and is added after the run;
    // if no cycle came, the result is empty.
    RunSweeps(run, [&](const TCycleRecord& r, int sweep, long long) {
        if (sweep == run.Sweeps) {
            if (any)
                thin.Add(last, last.Reset || r.Reset);
            last = r;
            any = true;
        }
        return true;
    });
    if (any)
        thin.Add(last, true);
    return thin.Take();
}

// Cycles starts empty and is filled by WriteSweepCsv. The initialisers follow the field order of
// TSweepPlot, so the request's Dt lands in Tau.
TSweepPlot PlotOf(const TRequest& r)
{
    return {r.PlotFile, r.Cell, r.Params, r.Current, r.Dt, r.WindowMin, r.WindowMax, {}};
}

// Rows or spikes of a cell, and its strip chart.
int RunCell(const TRequest& r, std::ostream& out, std::ostream& err, TSweepPlotter plotter)
{
    // Without a plot file a null plot is passed, so no cycles are gathered. A failure in
    // WriteSweepCsv has already been reported there, hence the bare return of its code.
    TSweepPlot plot = PlotOf(r);
    const int code = WriteSweepCsv(r, out, err, r.PlotFile.empty() ? nullptr : &plot);
    if (code != 0 || r.PlotFile.empty())
        return code;
    const std::string plotError = plotter(plot);
    return plotError.empty() ? 0 : Fail(err, plotError, 1);
}

// Writes no CSV. The panels follow the order of Patterns(), and each pattern runs with its own
// parameters, its steps kept unthinned.
int RunAtlas(const TRequest& r, std::ostream& err, TFigureDrawer figures)
{
    TFigure atlas{TFigureKind::Atlas, r.AtlasFile, {}, {}, {}, {}};
    for (const TPattern& p : Patterns())
        atlas.Panels.push_back(PatternPanel(p, RunPattern(p)));
    return Draw(figures, atlas, err);
}

// The CSV comes first, then the panel, then the portrait. PanelSteps runs the pattern once more
// and PhaseSteps twice, so asking for both pictures costs three further runs, all with the same
// tau.
int RunFeature(const TRequest& r, std::ostream& out, std::ostream& err, TFigureDrawer figures)
{
    const double tau = r.PatternTau();
    TCsvWriter w(out, 1 << 18);
    TError error;
    if (const int code = WritePatternCsv(*r.Pattern, r.PatternParams, tau, r.SpikeRows, !r.NoHeader, w, error))
        return Fail(err, error, code);
    if (!r.PlotFile.empty()) {
        TFigure panel{TFigureKind::Panel,
                      r.PlotFile,
                      {PatternPanel(*r.Pattern, PanelSteps(*r.Pattern, r.PatternParams, tau))},
                      {},
                      {},
                      {}};
        if (const int code = Draw(figures, panel, err))
            return code;
    }
    if (!r.PhaseFile.empty())
        return Draw(figures,
                    {TFigureKind::Phase,
                     r.PhaseFile,
                     {},
                     PatternPhase(*r.Pattern, r.PatternParams, PhaseSteps(*r.Pattern, r.PatternParams, tau)),
                     {},
                     {}},
                    err);
    return 0;
}

int RunCellPhase(const TRequest& r, std::ostream& out, std::ostream& err, TSweepPlotter plotter, TFigureDrawer figures)
{
    {
        // The inner block frees the strip chart's cycles before PhaseCycles runs the cell again,
        // so the two sets are not held in memory together.
        TSweepPlot plot = PlotOf(r);
        if (const int code = WriteSweepCsv(r, out, err, r.PlotFile.empty() ? nullptr : &plot))
            return code;
        if (!r.PlotFile.empty())
            if (const std::string error = plotter(plot); !error.empty())
                return Fail(err, error, 1);
    }
    TFigure phase{TFigureKind::Phase,
                  r.PhaseFile,
                  {},
                  CellPhase(*r.Cell, r.Params, r.FixedB, r.Current, PhaseCycles(r), r.Baseline),
                  {},
                  {}};
    return Draw(figures, phase, err);
}

// F-I curves of several cells, or one drawn.
int RunFiCurves(const TRequest& r, std::ostream& out, std::ostream& err, TFigureDrawer figures)
{
    // This one flag decides both the header's cell column and the name prefix passed for the rows,
    // which keeps the columns aligned.
    const bool several = r.Cells.size() > 1;
    TCsvWriter w(out, 1 << 18);
    if (!r.NoHeader)
        w.Text(std::string(several ? "cell," : "") + "current_pA," + FiColumnsHeader());
    TFigure plot{TFigureKind::Fi, r.PlotFile, {}, {}, {}, {}};
    // An empty cell list still gives one turn, with the request's own cell and parameters.
    // Otherwise CellParams must have an entry for each entry of Cells.
    for (size_t i = 0; i < std::max<size_t>(r.Cells.size(), 1); ++i) {
        TRunSettings run = r;
        if (!r.Cells.empty()) {
            run.Cell = r.Cells[i];
            run.Params = r.CellParams[i];
        }
        std::vector<TFiRow> rows;
        TError error;
        if (const int code =
                WriteFiRows(run, r.Fi, r.Jobs, w, error, several ? run.Cell->Name + std::string(",") : "", &rows))
            return Fail(err, error, code);
        TFiCurve curve{run.Cell->Name, {}};
        // Rows without a rate give no point. If no curve has a point, FitFiRanges falls back on
        // IFrom and ITo for the current axis.
        for (const TFiRow& row : rows)
            if (row.HasRate())
                curve.Points.push_back({row.Current, row.RateHz()});
        if (curve.Points.empty())
            curve.Label = NeverStimulatedLabel(curve.Label);
        plot.Fi.Curves.push_back(std::move(curve));
    }
    // Text still buffered may fail to be written, so the flush is checked before a picture is
    // made.
    if (!w.Flush())
        return Fail(err, RuleError(w.ErrorText()), 1);
    if (r.PlotFile.empty())
        return 0;
    char title[64];
    std::snprintf(title, sizeof title, "F-I curve%s, step %g ms", several ? "s" : "", double(r.Dt));
    plot.Fi.Title = title;
    plot.Fi.IFrom = r.Fi.Current(0);
    // With 11 currents this is Current(10); a count of 0 uses index 0 instead of -1.
    plot.Fi.ITo = r.Fi.Current(std::max(r.Fi.Count - 1, 0L));
    FitFiRanges(plot.Fi);
    return Draw(figures, plot, err);
}

// A grid over a cell or a pattern; with a plot file, its heat map.
int RunGrid(const TRequest& r, std::ostream& out, std::ostream& err, TFigureDrawer figures)
{
    TCsvWriter w(out, 1 << 18);
    TError error;
    std::vector<TFiRow> rows;
    std::vector<TFiRow>* kept = r.PlotFile.empty() ? nullptr : &rows;
    // Shards after the first leave the header out, so their outputs can be joined behind it.
    const bool header = !r.NoHeader && r.Shard.K == 1;
    const int code = r.Job == TJob::PatternGrid
                         ? WritePatternGridCsv(*r.Pattern, r.PatternParams, r.PatternTau(), r.Grid, r.Shard, header,
                                               r.Jobs, w, error, kept)
                         : WriteGridCsv(r, r.Grid, r.Shard, header, r.Jobs, w, error, StartThread, kept);
    if (code != 0)
        return Fail(err, error, code);
    if (r.PlotFile.empty())
        return 0;
    std::vector<double> rates;
    rates.reserve(rows.size());
    // NaN holds the place of a point without a rate. GridHeat finds point (i, j) at i * NY + j, so
    // with NY = 4 point (2, 1) is entry 9, and dropping an earlier row would shift it.
    for (const TFiRow& row : rows)
        rates.push_back(row.HasRate() ? row.RateHz() : std::nan(""));
    // The heat map needs a grid of two axes; the first becomes x and the second y.
    const TGridAxis &x = r.Grid.Axes[0], &y = r.Grid.Axes[1];
    const bool pattern = r.Pattern != nullptr;
    TFigure heat{TFigureKind::Heat, r.PlotFile, {}, {}, {}, {}};
    heat.Heat = GridHeat({GridAxisTitle(x.Name, pattern), GridAxisTitle(y.Name, pattern)}, x.From, x.Step, x.Count,
                         y.From, y.Step, y.Count, rates);
    // What the axes leave fixed: the current (a pattern brings its own) and the step.
    char fixed[96];
    if (pattern)
        std::snprintf(fixed, sizeof fixed, ", step %g ms", r.PatternTau());
    else if (x.Name == "current" || y.Name == "current")
        std::snprintf(fixed, sizeof fixed, ", step %g ms", double(r.Dt));
    else
        std::snprintf(fixed, sizeof fixed, " at %g pA, step %g ms", double(r.Current), double(r.Dt));
    // Replaces the title set by GridHeat, which names neither the cell nor the fixed values. Axes
    // a and b at 100 pA and step 0.5 end in "rate over a and b at 100 pA, step 0.5 ms".
    heat.Heat.Title = (pattern ? PatternTitle(*r.Pattern) : std::string(r.Cell->Name)) + ": rate over " + x.Name
                      + " and " + y.Name + fixed;
    return Draw(figures, heat, err);
}

// A picture beyond the strip chart: drawn with figures.
bool DrawsFigure(const TRequest& r)
{
    const bool stripChart = r.Job == TJob::Rows || r.Job == TJob::Spikes;
    return !r.AtlasFile.empty() || !r.PhaseFile.empty() || (!r.PlotFile.empty() && !stripChart);
}

} // namespace

// Only the last branch fills plot; for a grid or F-I job it stays untouched. Any job other than
// those two is written as a plain run, which is how RunCellPhase gets its rows.
int WriteSweepCsv(const TRequest& r, std::ostream& out, std::ostream& err, TSweepPlot* plot)
{
    TCsvWriter w(out, 1 << 18);
    TError error;
    const bool header = !r.NoHeader && r.Shard.K == 1;
    const int code = r.Job == TJob::Grid ? WriteGridCsv(r, r.Grid, r.Shard, header, r.Jobs, w, error)
                     : r.Job == TJob::Fi
                         ? WriteFiCsv(r, r.Fi, r.Shard, header, r.Jobs, w, error)
                         : WriteRunCsv(r, r.SpikeRows ? TRunRows::Spikes : TRunRows::Cycles, !r.NoHeader, w, error,
                                       plot != nullptr ? &plot->Cycles : nullptr);
    return code == 0 ? 0 : Fail(err, error, code);
}

int RunJob(const TRequest& r, std::ostream& out, std::ostream& err, TSweepPlotter plotter, TFigureDrawer figures)
{
    // Refused before any job starts, so no CSV has been written when this returns 2.
    if (DrawsFigure(r) && figures == nullptr)
        return Fail(err, "zandor-sweep: pictures are not available in this build", 2);
    switch (r.Job) {
    case TJob::Atlas: return RunAtlas(r, err, figures);
    case TJob::Grid:
    case TJob::PatternGrid: return RunGrid(r, out, err, figures);
    case TJob::Pattern: return RunFeature(r, out, err, figures);
    case TJob::Fi:
        if (r.Cells.size() > 1 || !r.PlotFile.empty())
            return RunFiCurves(r, out, err, figures);
        return WriteSweepCsv(r, out, err);
    case TJob::Phase: return RunCellPhase(r, out, err, plotter, figures);
    // Rows and Spikes end here, as would any job not listed above, so information jobs must be
    // handled before the call.
    default: return RunCell(r, out, err, plotter);
    }
}

} // namespace zandor
