/*
 * Carries out the tool's requests that involve patterns, several cells or pictures, and returns
 * the exit code. RunFigureTool first makes sure a drawer exists if a picture is wanted, then picks
 * one handler. Handlers that print CSV do so before drawing, and a nonzero code from that step
 * goes back without a picture. A pattern's panel and the phase portraits come from a further,
 * thinned run, while F-I curves and heat maps use the rows kept from the CSV.
 */
#include "sweep/FigureTool.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>

#include "sim/PatternCsv.h"
#include "sim/Run.h"
#include "sim/SweepCsv.h"

namespace {

int Fail(std::ostream& err, const std::string& message, int code)
{
    err << message << '\n';
    return code;
}

int Draw(TFigureDrawer figures, const TFigure& figure, std::ostream& err)
{
    const std::string error = figures(figure);
    return error.empty() ? 0 : Fail(err, error, 1);
}

// The pictures take the run again, thinned, rather than keep every step of
// it: running is far cheaper than the memory (sweep/Figures.h, TThinner).
std::vector<TPatternStep> PanelSteps(const TPattern& p, const TPatternParams& params, double tau)
{
    TThinner<TPatternStep, 3> thin([](const TPatternStep& s) { return std::array{s.T, s.V, s.I}; });
    RunPattern(p, params, tau, [&](const TPatternStep& s) {
        // A spike is forced through the thinning, since losing the step that carries the peak
        // would shorten it in the picture.
        thin.Add(s, s.Spike);
        return true;
    });
    return thin.Take();
}

// The phase portrait's labels and equilibria take the step whose current
// strays furthest from the first: found first, kept by the thinning.
std::vector<TPatternStep> PhaseSteps(const TPattern& p, const TPatternParams& params, double tau)
{
    long i = 0, furthest = 0;
    double base = 0, far = 0;
    // This pass looks at the current alone. With currents 0, 0, 7, 7 the base is 0 and furthest
    // becomes 2, as the strict comparison keeps the first of equal distances. A constant current
    // leaves it at 0.
    RunPattern(p, params, tau, [&](const TPatternStep& s) {
        base = i == 0 ? s.I : base;
        if (std::abs(s.I - base) > far) {
            far = std::abs(s.I - base);
            furthest = i;
        }
        ++i;
        return true;
    });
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
    // Each cycle is held back until the next one arrives, because whether it must stay depends on
    // that one: if cycle 8 resets, cycle 7 is added with the flag set when 8 comes in, and 8
    // itself when 9 does.
    RunSweeps(run, [&](const TCycleRecord& r, int sweep, long long) {
        if (sweep == run.Sweeps) {
            if (any)
                thin.Add(last, last.Reset || r.Reset);
            last = r;
            any = true;
        }
        return true;
    });
    // The held cycle has no successor and still has to be added; any is false when the last sweep
    // was not reached.
    if (any)
        thin.Add(last, true);
    return thin.Take();
}

int RunAtlas(const TSweepOptions& o, std::ostream& err, TFigureDrawer figures)
{
    TFigure atlas{TFigureKind::Atlas, o.Pictures.AtlasFile, {}, {}, {}, {}};
    // Each pattern runs with its own parameters and step, and its steps are not thinned; the
    // options supply just the file name, and no CSV is written.
    for (const TPattern& p : Patterns())
        atlas.Panels.push_back(PatternPanel(p, RunPattern(p)));
    return Draw(figures, atlas, err);
}

int RunFeature(const TSweepOptions& o, std::ostream& out, std::ostream& err, TFigureDrawer figures)
{
    const TPictureOptions& p = o.Pictures;
    // A step that is not positive stands for the pattern's own.
    const double tau = p.Tau > 0 ? p.Tau : p.Pattern->Tau;
    TCsvWriter w(out, 1 << 18);
    std::string message;
    if (const int code =
            WritePatternCsv(*p.Pattern, p.Params, tau, o.Output == TSweepOutput::Spikes, !o.NoHeader, w, message))
        return Fail(err, message, code);
    if (!o.PlotFile.empty()) {
        TFigure panel{
            TFigureKind::Panel, o.PlotFile, {PatternPanel(*p.Pattern, PanelSteps(*p.Pattern, p.Params, tau))}, {}, {},
            {}};
        if (const int code = Draw(figures, panel, err))
            return code;
    }
    if (!p.PhaseFile.empty())
        return Draw(figures,
                    {TFigureKind::Phase,
                     p.PhaseFile,
                     {},
                     PatternPhase(*p.Pattern, p.Params, PhaseSteps(*p.Pattern, p.Params, tau)),
                     {},
                     {}},
                    err);
    return 0;
}

int RunCellPhase(const TSweepOptions& o, std::ostream& out, std::ostream& err, TSweepPlotter plotter,
                 TFigureDrawer figures)
{
    {
        // The inner scope frees the plot and what it holds before PhaseCycles runs the cell again.
        TSweepPlot plot{o.PlotFile, o.Cell, o.Params, o.Current, o.Dt, o.WindowMin, o.WindowMax, {}};
        if (const int code = WriteSweepCsv(o, out, err, o.PlotFile.empty() ? nullptr : &plot))
            return code;
        if (!o.PlotFile.empty())
            if (const std::string error = plotter(plot); !error.empty())
                return Fail(err, error, 1);
    }
    TFigure phase{TFigureKind::Phase,
                  o.Pictures.PhaseFile,
                  {},
                  CellPhase(*o.Cell, o.Params, o.FixedB, o.Current, PhaseCycles(o)),
                  {},
                  {}};
    return Draw(figures, phase, err);
}

int RunFiCurves(const TSweepOptions& o, std::ostream& out, std::ostream& err, TFigureDrawer figures)
{
    const TPictureOptions& p = o.Pictures;
    const bool several = p.Cells.size() > 1;
    TCsvWriter w(out, 1 << 18);
    if (!o.NoHeader)
        w.Text(std::string(several ? "cell," : "") + "current_pA,spikes,rate_hz,first_spike_ms,mean_isi_ms,cv_isi\n");
    TFigure plot{TFigureKind::Fi, o.PlotFile, {}, {}, {}, {}};
    // An empty cell list still gives one pass, on the cell and parameters in o. Otherwise
    // CellParams is read by the same index as Cells, so the two lists must match in length.
    for (size_t i = 0; i < std::max<size_t>(p.Cells.size(), 1); ++i) {
        TRunSettings run = o;
        if (!p.Cells.empty()) {
            run.Cell = p.Cells[i];
            run.Params = p.CellParams[i];
        }
        std::vector<TFiRow> rows;
        std::string message;
        // Several cells share one table, so their rows start with the name that fills the header's
        // extra column.
        if (const int code =
                WriteFiRows(run, o.Fi, o.Jobs, w, message, several ? run.Cell->Name + std::string(",") : "", &rows))
            return Fail(err, message, code);
        TFiCurve curve{run.Cell->Name, {}};
        // A point with no time under stimulus has no rate and is left out. A curve that ends up
        // without points is still added, under a changed label.
        for (const TFiRow& row : rows)
            if (row.OnMs > 0)
                curve.Points.push_back({row.Current, row.RateHz()});
        if (curve.Points.empty())
            curve.Label = NeverStimulatedLabel(curve.Label);
        plot.Fi.Curves.push_back(std::move(curve));
    }
    if (!w.Flush())
        return Fail(err, "zandor-sweep: " + w.ErrorText(), 1);
    if (o.PlotFile.empty())
        return 0;
    char title[64];
    std::snprintf(title, sizeof title, "F-I curve%s, step %g ms", several ? "s" : "", double(o.Dt));
    plot.Fi.Title = title;
    plot.Fi.IFrom = o.Fi.Current(0);
    // With Count 3 the last index is 2; the max keeps an empty list at index 0, so that ITo equals
    // IFrom.
    plot.Fi.ITo = o.Fi.Current(std::max(o.Fi.Count - 1, 0L));
    FitFiRanges(plot.Fi);
    return Draw(figures, plot, err);
}

// A grid over a cell or a pattern; with --plot, its heat map.
int RunGrid(const TSweepOptions& o, std::ostream& out, std::ostream& err, TFigureDrawer figures)
{
    TCsvWriter w(out, 1 << 18);
    std::string message;
    std::vector<TFiRow> rows;
    std::vector<TFiRow>* kept = o.PlotFile.empty() ? nullptr : &rows;
    // The header goes with the first shard alone, so that the shards' outputs joined in order form
    // one table.
    const bool header = !o.NoHeader && o.Shard.K == 1;
    const TPictureOptions& p = o.Pictures;
    const int code = p.Pattern != nullptr
                         ? WritePatternGridCsv(*p.Pattern, p.Params, p.Tau > 0 ? p.Tau : p.Pattern->Tau, o.Grid,
                                               o.Shard, header, o.Jobs, w, message, kept)
                         : WriteGridCsv(o, o.Grid, o.Shard, header, o.Jobs, w, message, StartThread, kept);
    if (code != 0)
        return Fail(err, message, code);
    if (o.PlotFile.empty())
        return 0;
    std::vector<double> rates;
    rates.reserve(rows.size());
    // NaN keeps a point that had no time under stimulus distinct from a rate of 0. The list stays
    // in row order, the second axis fastest: with counts 3 and 4, rates[7] is x at 1 and y at 3.
    for (const TFiRow& row : rows)
        rates.push_back(row.OnMs > 0 ? row.RateHz() : std::nan(""));
    const TGridAxis &x = o.Grid.Axes[0], &y = o.Grid.Axes[1];
    const bool pattern = p.Pattern != nullptr;
    TFigure heat{TFigureKind::Heat, o.PlotFile, {}, {}, {}, {}};
    heat.Heat = GridHeat({GridAxisTitle(x.Name, pattern), GridAxisTitle(y.Name, pattern)}, x.From, x.Step, x.Count,
                         y.From, y.Step, y.Count, rates);
    // What the axes leave fixed: the current (a pattern brings its own) and the step.
    char fixed[96];
    if (pattern)
        std::snprintf(fixed, sizeof fixed, ", step %g ms", p.Tau > 0 ? p.Tau : p.Pattern->Tau);
    else if (x.Name == "current" || y.Name == "current")
        std::snprintf(fixed, sizeof fixed, ", step %g ms", double(o.Dt));
    else
        std::snprintf(fixed, sizeof fixed, " at %g pA, step %g ms", double(o.Current), double(o.Dt));
    heat.Heat.Title = (pattern ? PatternTitle(*p.Pattern) : std::string(o.Cell->Name)) + ": rate over " + x.Name
                      + " and " + y.Name + fixed;
    return Draw(figures, heat, err);
}

} // namespace

bool IsFigureRun(const TSweepOptions& o)
{
    const TPictureOptions& p = o.Pictures;
    // A pattern counts even when it prints rows and draws nothing. An F-I run of one cell, or a
    // grid over a cell, counts once a plot file is given.
    return p.Pattern != nullptr || !p.AtlasFile.empty() || !p.PhaseFile.empty()
           || (o.Output == TSweepOutput::Fi && (p.Cells.size() > 1 || !o.PlotFile.empty()))
           || (o.Output == TSweepOutput::Grid && !o.PlotFile.empty());
}

int RunFigureTool(const TSweepOptions& o, std::ostream& out, std::ostream& err, TSweepPlotter plotter,
                  TFigureDrawer figures)
{
    const bool drawsFigure =
        o.Pictures.Wanted()
        || (!o.PlotFile.empty()
            && (o.Pictures.Pattern != nullptr || o.Output == TSweepOutput::Fi || o.Output == TSweepOutput::Grid));
    // Refused before a handler starts, so that no rows are printed ahead of the error.
    if (drawsFigure && figures == nullptr)
        return Fail(err, "zandor-sweep: pictures are not available in this build", 2);
    if (!o.Pictures.AtlasFile.empty())
        return RunAtlas(o, err, figures);
    // Has to come before the pattern test: a grid over a pattern sets both, and RunGrid itself
    // chooses between cell and pattern.
    if (o.Output == TSweepOutput::Grid)
        return RunGrid(o, out, err, figures);
    if (o.Pictures.Pattern != nullptr)
        return RunFeature(o, out, err, figures);
    if (o.Output == TSweepOutput::Fi)
        return RunFiCurves(o, out, err, figures);
    // For options that pass IsFigureRun, what remains here is a cell with a phase file.
    return RunCellPhase(o, out, err, plotter, figures);
}
