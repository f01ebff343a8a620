#include "sweep/FigureTool.h"

#include <cmath>
#include <cstdio>
#include <ostream>

#include "sim/PatternCsv.h"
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

int RunAtlas(const TSweepOptions& o, std::ostream& err, TFigureDrawer figures)
{
    TFigure atlas{TFigureKind::Atlas, o.Pictures.AtlasFile, {}, {}, {}, {}};
    for (const TPattern& p : Patterns())
        atlas.Panels.push_back(PatternPanel(p, RunPattern(p)));
    return Draw(figures, atlas, err);
}

int RunFeature(const TSweepOptions& o, std::ostream& out, std::ostream& err, TFigureDrawer figures)
{
    const TPictureOptions& p = o.Pictures;
    const double tau = p.Tau > 0 ? p.Tau : p.Pattern->Tau;
    const bool drawn = !o.PlotFile.empty() || !p.PhaseFile.empty();
    std::vector<TPatternStep> steps;
    TCsvWriter w(out, 1 << 18);
    std::string message;
    if (const int code = WritePatternCsv(*p.Pattern, p.Params, tau, o.Output == TSweepOutput::Spikes, !o.NoHeader, w,
                                         message, drawn ? &steps : nullptr))
        return Fail(err, message, code);
    if (!o.PlotFile.empty()) {
        TFigure panel{TFigureKind::Panel, o.PlotFile, {PatternPanel(*p.Pattern, steps)}, {}, {}, {}};
        if (const int code = Draw(figures, panel, err))
            return code;
    }
    if (!p.PhaseFile.empty())
        return Draw(figures, {TFigureKind::Phase, p.PhaseFile, {}, PatternPhase(*p.Pattern, p.Params, steps), {}, {}},
                    err);
    return 0;
}

int RunCellPhase(const TSweepOptions& o, std::ostream& out, std::ostream& err, TSweepPlotter plotter,
                 TFigureDrawer figures)
{
    TSweepPlot plot{o.PlotFile, o.Cell, o.Params, o.Current, o.Dt, o.WindowMin, o.WindowMax, {}};
    if (const int code = WriteSweepCsv(o, out, err, &plot))
        return code;
    if (!o.PlotFile.empty())
        if (const std::string error = plotter(plot); !error.empty())
            return Fail(err, error, 1);
    TFigure phase{TFigureKind::Phase,
                  o.Pictures.PhaseFile,
                  {},
                  CellPhase(*o.Cell, o.Params, o.FixedB, o.Current, plot.Cycles),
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
    for (size_t i = 0; i < std::max<size_t>(p.Cells.size(), 1); ++i) {
        TRunSettings run = o;
        if (!p.Cells.empty()) {
            run.Cell = p.Cells[i];
            run.Params = p.CellParams[i];
        }
        std::vector<TFiRow> rows;
        std::string message;
        if (const int code =
                WriteFiRows(run, o.Fi, o.Jobs, w, message, several ? run.Cell->Name + std::string(",") : "", &rows))
            return Fail(err, message, code);
        TFiCurve curve{run.Cell->Name, {}};
        for (const TFiRow& row : rows)
            if (row.OnMs > 0)
                curve.Points.push_back({row.Current, row.RateHz()});
        plot.Fi.Curves.push_back(std::move(curve));
    }
    if (!w.Flush())
        return Fail(err, "zandor-sweep: " + w.ErrorText(), 1);
    if (o.PlotFile.empty())
        return 0;
    char title[64];
    std::snprintf(title, sizeof title, "F-I curve%s, step %g ms", several ? "s" : "", double(o.Dt));
    plot.Fi.Title = title;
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
    for (const TFiRow& row : rows)
        rates.push_back(row.OnMs > 0 ? row.RateHz() : std::nan(""));
    const TGridAxis &x = o.Grid.Axes[0], &y = o.Grid.Axes[1];
    const auto title = [](const TGridAxis& a) { return a.Name == "current" ? std::string("current (pA)") : a.Name; };
    TFigure heat{TFigureKind::Heat, o.PlotFile, {}, {}, {}, {}};
    heat.Heat = GridHeat({title(x), title(y)}, x.From, x.Step, x.Count, y.From, y.Step, y.Count, rates);
    heat.Heat.Title =
        (p.Pattern != nullptr ? PatternTitle(*p.Pattern) : std::string(o.Cell->Name)) + ": " + heat.Heat.Title;
    return Draw(figures, heat, err);
}

} // namespace

bool IsFigureRun(const TSweepOptions& o)
{
    const TPictureOptions& p = o.Pictures;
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
    if (drawsFigure && figures == nullptr)
        return Fail(err, "zandor-sweep: pictures are not available in this build", 2);
    if (!o.Pictures.AtlasFile.empty())
        return RunAtlas(o, err, figures);
    if (o.Output == TSweepOutput::Grid)
        return RunGrid(o, out, err, figures);
    if (o.Pictures.Pattern != nullptr)
        return RunFeature(o, out, err, figures);
    if (o.Output == TSweepOutput::Fi)
        return RunFiCurves(o, out, err, figures);
    return RunCellPhase(o, out, err, plotter, figures);
}
