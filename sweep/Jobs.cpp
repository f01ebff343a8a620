#include "sweep/Jobs.h"

#include <cmath>
#include <cstdio>
#include <ostream>

#include "csv/PatternCsv.h"
#include "csv/SweepCsv.h"
#include "sweep/Options.h"

namespace {

using zandor::TError;
using zandor::TJob;
using zandor::TRequest;

int Draw(TFigureDrawer figures, const TFigure& figure, std::ostream& err)
{
    const std::string error = figures(figure);
    return error.empty() ? 0 : Fail(err, error, 1);
}

TSweepPlot PlotOf(const TRequest& r)
{
    return {r.PlotFile, r.Cell, r.Params, r.Current, r.Dt, r.WindowMin, r.WindowMax, {}};
}

// Rows or spikes of a cell, and its strip chart.
int RunCell(const TRequest& r, std::ostream& out, std::ostream& err, TSweepPlotter plotter)
{
    TSweepPlot plot = PlotOf(r);
    const int code = WriteSweepCsv(r, out, err, r.PlotFile.empty() ? nullptr : &plot);
    if (code != 0 || r.PlotFile.empty())
        return code;
    const std::string plotError = plotter(plot);
    return plotError.empty() ? 0 : Fail(err, plotError, 1);
}

int RunAtlas(const TRequest& r, std::ostream& err, TFigureDrawer figures)
{
    TFigure atlas{TFigureKind::Atlas, r.AtlasFile, {}, {}, {}, {}};
    for (const TPattern& p : Patterns())
        atlas.Panels.push_back(PatternPanel(p, RunPattern(p)));
    return Draw(figures, atlas, err);
}

int RunFeature(const TRequest& r, std::ostream& out, std::ostream& err, TFigureDrawer figures)
{
    const double tau = r.PatternTau();
    const bool drawn = !r.PlotFile.empty() || !r.PhaseFile.empty();
    std::vector<TPatternStep> steps;
    TCsvWriter w(out, 1 << 18);
    TError error;
    if (const int code =
            WritePatternCsv(*r.Pattern, r.PatternParams, tau, r.SpikeRows, w, error, drawn ? &steps : nullptr))
        return Fail(err, error, code);
    if (!r.PlotFile.empty()) {
        TFigure panel{TFigureKind::Panel, r.PlotFile, {PatternPanel(*r.Pattern, steps)}, {}, {}, {}};
        if (const int code = Draw(figures, panel, err))
            return code;
    }
    if (!r.PhaseFile.empty())
        return Draw(figures,
                    {TFigureKind::Phase, r.PhaseFile, {}, PatternPhase(*r.Pattern, r.PatternParams, steps), {}, {}},
                    err);
    return 0;
}

int RunCellPhase(const TRequest& r, std::ostream& out, std::ostream& err, TSweepPlotter plotter, TFigureDrawer figures)
{
    TSweepPlot plot = PlotOf(r);
    if (const int code = WriteSweepCsv(r, out, err, &plot))
        return code;
    if (!r.PlotFile.empty())
        if (const std::string error = plotter(plot); !error.empty())
            return Fail(err, error, 1);
    TFigure phase{
        TFigureKind::Phase, r.PhaseFile, {}, CellPhase(*r.Cell, r.Params, r.FixedB, r.Current, plot.Cycles, r.Baseline), {}, {}};
    return Draw(figures, phase, err);
}

// F-I curves of several cells, or one drawn.
int RunFiCurves(const TRequest& r, std::ostream& out, std::ostream& err, TFigureDrawer figures)
{
    const bool several = r.Cells.size() > 1;
    TCsvWriter w(out, 1 << 18);
    if (!r.NoHeader)
        w.Text(std::string(several ? "cell," : "") + "current_pA," + FiColumnsHeader());
    TFigure plot{TFigureKind::Fi, r.PlotFile, {}, {}, {}, {}};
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
        for (const TFiRow& row : rows)
            if (row.HasRate())
                curve.Points.push_back({row.Current, row.RateHz()});
        plot.Fi.Curves.push_back(std::move(curve));
    }
    if (!w.Flush())
        return Fail(err, zandor::RuleError(w.ErrorText()), 1);
    if (r.PlotFile.empty())
        return 0;
    char title[64];
    std::snprintf(title, sizeof title, "F-I curve%s, step %g ms", several ? "s" : "", double(r.Dt));
    plot.Fi.Title = title;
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
    for (const TFiRow& row : rows)
        rates.push_back(row.HasRate() ? row.RateHz() : std::nan(""));
    const TGridAxis &x = r.Grid.Axes[0], &y = r.Grid.Axes[1];
    const auto title = [](const TGridAxis& a) { return a.Name == "current" ? std::string("current (pA)") : a.Name; };
    TFigure heat{TFigureKind::Heat, r.PlotFile, {}, {}, {}, {}};
    heat.Heat = GridHeat({title(x), title(y)}, x.From, x.Step, x.Count, y.From, y.Step, y.Count, rates);
    heat.Heat.Title =
        (r.Pattern != nullptr ? PatternTitle(*r.Pattern) : std::string(r.Cell->Name)) + ": " + heat.Heat.Title;
    return Draw(figures, heat, err);
}

// A picture beyond the strip chart: drawn with figures.
bool DrawsFigure(const TRequest& r)
{
    const bool stripChart = r.Job == TJob::Rows || r.Job == TJob::Spikes;
    return !r.AtlasFile.empty() || !r.PhaseFile.empty() || (!r.PlotFile.empty() && !stripChart);
}

} // namespace

int WriteSweepCsv(const TRequest& r, std::ostream& out, std::ostream& err, TSweepPlot* plot)
{
    TCsvWriter w(out, 1 << 18);
    TError error;
    const bool header = !r.NoHeader && r.Shard.K == 1;
    const int code = r.Job == TJob::Grid ? WriteGridCsv(r, r.Grid, r.Shard, header, r.Jobs, w, error)
                     : r.Job == TJob::Fi ? WriteFiCsv(r, r.Fi, r.Shard, header, r.Jobs, w, error)
                                         : WriteRunCsv(r, r.SpikeRows ? TRunRows::Spikes : TRunRows::Cycles, w, error,
                                                       plot != nullptr ? &plot->Cycles : nullptr);
    return code == 0 ? 0 : Fail(err, error, code);
}

int RunJob(const TRequest& r, std::ostream& out, std::ostream& err, TSweepPlotter plotter, TFigureDrawer figures)
{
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
    default: return RunCell(r, out, err, plotter);
    }
}
