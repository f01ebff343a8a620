#include "sweep/SweepTool.h"

#include <cmath>
#include <cstdio>
#include <ostream>

#include "sim/SweepCsv.h"
#include "sweep/FigureTool.h"

namespace {

std::string Printf(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

int Fail(std::ostream& err, const std::string& message, int code)
{
    err << message << '\n';
    return code;
}

} // namespace

std::string CellListing()
{
    std::string s = "cell  C      k     vr     vt     vpeak  a      b       c      d      rules\n";
    for (const TCellType& t : CellTypes()) {
        const TCellParams& p = t.Params;
        const std::string b = t.Rule == TCellRule::TC || t.Rule == TCellRule::RTN
                                  ? Printf("%g", t.BLow) + "/" + Printf("%g", t.BHigh)
                                  : Printf("%g", p.b);
        char line[256];
        std::snprintf(line, sizeof line, "%-5s %-6g %-5g %-6g %-6g %-6g %-6g %-7s %-6g %-6g %s\n", t.Name, double(p.C),
                      double(p.k), double(p.vr), double(p.vt), double(p.vpeak), double(p.a), b.c_str(), double(p.c),
                      double(p.d), t.Rules);
        s += line;
    }
    return s;
}

std::string SweepUsage()
{
    return "usage: zandor-sweep [OPTION]...\n"
           "Runs the window's neuron, or another cell of Izhikevich's simple model, from its\n"
           "start state through 1000 ms sweeps and writes CSV to standard output: one row per\n"
           "cycle, or per spike (--spikes), or per current (--fi).\n"
           "\n"
           "  --current PA        current inside the stimulus window (default 70); 1e-06 to 70,\n"
           "                      the window's slider, with no options but --window, --sweeps\n"
           "                      and --jobs; with any other (--cell, --phase, --no-header ...)\n"
           "                      -1000 to 10000\n"
           "  --window MIN,MAX    stimulus window in ms, 1 <= MIN <= MAX <= 1000 (default 1,1000);\n"
           "                      outside it the current is 1 pA\n"
           "  --sweeps N          number of sweeps, 1 to 1000 (default 1)\n"
           "  --cell NAME         cell type (default RS, the window's cell); see the table below\n"
           "  --param NAME=VALUE  override C, k, vr, vt, vpeak, a, b, c or d (repeatable);\n"
           "                      b on TC or RTN replaces the switched b by a constant\n"
           "  --dt MS             step, 0 < MS <= 1 (default 1); a sweep has 1000/MS + 2 cycles,\n"
           "                      a run (all sweeps, or a pattern's steps) at most 1e+11\n"
           "  --spikes            one row per spike: sweep,t_ms (t from the start of the run)\n"
           "  --fi FROM:TO:STEP   one row per current: current_pA,spikes,rate_hz,\n"
           "                      first_spike_ms,mean_isi_ms,cv_isi (spikes inside the window)\n"
           "  --grid NAME=FROM:TO:STEP\n"
           "                      one axis of a grid (repeatable, up to 3): NAME is current or\n"
           "                      C, k, vr, vt, vpeak, a, b, c, d; one row per point, last axis\n"
           "                      fastest: the axis values, then the --fi columns; with\n"
           "                      --feature, over the pattern's a, b, c, d\n"
           "  --shard K/N         only the K-th of N contiguous slices of the --grid or --fi\n"
           "                      points; the header only in the first (K/N or slurm: from\n"
           "                      SLURM_ARRAY_TASK_ID, _MIN, _COUNT, _STEP and _MAX; an array\n"
           "                      of one task, as a task run again alone, needs K/N)\n"
           "  --no-header         no header row\n"
           "  --grid ... --plot FILE   with two axes: the rate as a heat map with a colour bar\n"
           "  --jobs N            points simulated in parallel for --fi and --grid (default:\n"
           "                      all cores); the output is the same for any N\n"
           "  --plot FILE.png     draw the last sweep on the window's chart into FILE.png\n"
           "\n"
           "Patterns and pictures (Izhikevich 2004, Figure 1; pictures as .png, .svg or .pdf):\n"
           "  --feature NAME      run one of the 20 firing patterns by name or letter (A to T):\n"
           "                      t_ms,I,v,u per step (v = 30 on a spike's step), or t_ms per\n"
           "                      spike with --spikes; --param a, b, c, d and --dt (its tau)\n"
           "                      override the pattern's; --plot FILE draws its panel\n"
           "  --list-features     print the patterns' table and exit\n"
           "  --atlas FILE        draw the 20 patterns on one sheet, as the paper's figure;\n"
           "                      writes no CSV and takes no other option\n"
           "  --phase FILE        draw the run's phase portrait (a cell's last sweep, or\n"
           "                      the pattern): trajectory, nullclines, equilibria\n"
           "  --fi ... --plot FILE   draw the F-I curve; several --cell give one curve each\n"
           "                      (and a leading cell column in the CSV)\n"
           "  --list-cells        print the cell table and exit\n"
           "  -h, --help          show this text and exit\n"
           "  --version           show the version and exit\n"
           "\n"
           "A repeated option takes its last value, except --cell, --param and --grid, which\n"
           "add up; --help wins over any other option. Cell and pattern names match in any\n"
           "case.\n"
           "\n"
           "Cells (C pF, k nS/mV, potentials mV, a 1/ms, b nS, d pA; start v = vr, u = 0):\n" +
           CellListing() +
           "\n"
           "Exit status: 0 done; 1 write error; 2 bad command line; 3 the state became not\n"
           "finite (the rows already written are valid; try a smaller --dt).\n";
}

int WriteSweepCsv(const TSweepOptions& options, std::ostream& out, std::ostream& err, TSweepPlot* plot)
{
    TCsvWriter w(out, 1 << 18);
    std::string message;
    const int code =
        options.Output == TSweepOutput::Grid ? WriteGridCsv(
            options, options.Grid, options.Shard, !options.NoHeader && options.Shard.K == 1, options.Jobs, w, message)
        : options.Output == TSweepOutput::Fi
            ? WriteFiCsv(options, options.Fi, options.Shard, !options.NoHeader && options.Shard.K == 1, options.Jobs, w,
                         message)
            : WriteRunCsv(options, options.Output == TSweepOutput::Spikes ? TRunRows::Spikes : TRunRows::Cycles,
                          !options.NoHeader, w, message, plot != nullptr ? &plot->Cycles : nullptr);
    return code == 0 ? 0 : Fail(err, message, code);
}

int RunSweepTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, TSweepPlotter plotter,
                 TFigureDrawer figures)
{
    TSweepOptions options;
    const std::string error = ParseSweepOptions(args, options);
    if (!error.empty())
        return Fail(err, error, 2);
    if (!options.PlotFile.empty() && plotter == nullptr)
        return Fail(err, "zandor-sweep: --plot is not available in this build", 2);
    if (options.Help || options.Version || options.ListCells || options.Pictures.ListFeatures) {
        TCsvWriter w(out);
        w.Text(options.Help        ? SweepUsage()
               : options.Version   ? "zandor-sweep (Zandor) " ZANDOR_VERSION "\n"
               : options.ListCells ? CellListing()
                                   : PatternListing());
        return w.Flush() ? 0 : Fail(err, "zandor-sweep: " + w.ErrorText(), 1);
    }
    if (IsFigureRun(options)) // patterns and the pictures beyond the strip chart: sweep/FigureTool.cpp
        return RunFigureTool(options, out, err, plotter, figures);
    TSweepPlot plot{options.PlotFile, options.Cell,      options.Params,    options.Current,
                    options.Dt,       options.WindowMin, options.WindowMax, {}};
    const int code = WriteSweepCsv(options, out, err, options.PlotFile.empty() ? nullptr : &plot);
    if (code != 0 || options.PlotFile.empty())
        return code;
    const std::string plotError = plotter(plot);
    return plotError.empty() ? 0 : Fail(err, plotError, 1);
}
