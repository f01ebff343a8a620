#include "request/Options.h"

#include <cstdlib>

#include "request/Checks.h"
#include "request/Request.h"
#include "request/Text.h"

namespace zandor {

namespace {

constexpr long long MaxShards = 1000000;

// A reason about the field's own value.
TError Why(std::string reason) { return {{}, {}, true, std::move(reason)}; }

TError None(TRequest&, const TValue&) { return {}; }

TError Current(TRequest& r, const TValue& v)
{
    r.Current = float(v.Number);
    r.Given.Current = v.Text;
    return {};
}

TError Window(TRequest& r, const TValue& v)
{
    r.WindowMin = int(v.Lo);
    r.WindowMax = int(v.Hi);
    return {};
}

TError Cell(TRequest& r, const TValue& v)
{
    if (std::string why = CheckCell(v.Text, r.Cell); !why.empty())
        return Why(why + " (see {list-cells})");
    r.Cells.push_back(r.Cell);
    r.Given.Cell = true;
    return {};
}

TError Dt(TRequest& r, const TValue& v)
{
    if (std::string why = CheckDt(v.Number, r.Dt); !why.empty())
        return Why(why);
    r.Tau = v.Number;
    r.Given.Dt = v.Text;
    return {};
}

TError Fi(TRequest& r, const TValue& v)
{
    if (std::string why = CheckFiRange(v.From, v.To, v.Step, r.Fi); !why.empty())
        return Why(why);
    r.Given.Output = TJob::Fi;
    return {};
}

TError Grid(TRequest& r, const TValue& v)
{
    TGridAxis axis;
    if (std::string why = CheckGridAxis(v.Name, v.From, v.To, v.Step, r.Grid, axis); !why.empty())
        return Why(why);
    r.Grid.Axes.push_back(axis);
    r.Given.Axes.emplace_back(v.Text);
    r.Given.Output = TJob::Grid;
    return {};
}

// A Slurm array task's place: its id counted from the array's first id, in
// steps of the array's step (1 unless set), among SLURM_ARRAY_TASK_COUNT.
// A task run again alone (sbatch --array=7) sees an array of that one task:
// its place in the grid cannot be told from Slurm's variables.
TError SlurmShard(TRequest& r)
{
    struct TVar {
        const char* Name;
        long long Least;
        bool Optional;
        long long Value = 0;
        bool Given = false;
    } vars[] = {{"SLURM_ARRAY_TASK_ID", 0, false},
                {"SLURM_ARRAY_TASK_MIN", 0, false},
                {"SLURM_ARRAY_TASK_COUNT", 1, false},
                {"SLURM_ARRAY_TASK_STEP", 1, true, 1},
                {"SLURM_ARRAY_TASK_MAX", 0, true}};
    const std::string lead = "{shard} slurm: ";
    for (TVar& var : vars) {
        const char* text = std::getenv(var.Name);
        if (text == nullptr && var.Optional)
            continue;
        if (text == nullptr)
            return RuleError(lead + var.Name + " is not set (run it as a task of a Slurm job array, sbatch --array)");
        const std::string is = lead + var.Name + " is " + Quote(text) + ", ";
        const std::errc ec = ParseWhole(std::string_view(text), var.Value);
        if (ec == std::errc::result_out_of_range)
            return RuleError(is + "out of range");
        if (ec != std::errc())
            return RuleError(is + "not a whole number");
        if (var.Value < var.Least)
            return RuleError(is + "below " + std::to_string(var.Least));
        var.Given = true;
    }
    const long long id = vars[0].Value, min = vars[1].Value, count = vars[2].Value, step = vars[3].Value;
    if (count > MaxShards)
        return RuleError(lead + "SLURM_ARRAY_TASK_COUNT is " + std::to_string(count) + ", more than "
                         + std::to_string(MaxShards) + " tasks");
    if (vars[4].Given && (vars[4].Value < min || (vars[4].Value - min) / step + 1 != count))
        return RuleError(lead + "the array's " + std::to_string(count) + " tasks do not fill " + std::to_string(min)
                         + " to " + std::to_string(vars[4].Value) + " in steps of " + std::to_string(step)
                         + " (a list of ids, or tasks run again); give {shard} K/N");
    if (count == 1)
        return RuleError(lead
                         + "an array of one task cannot tell its place in the grid (a task run again alone looks "
                           "the same); give {shard} K/N, such as {shard} \"$SLURM_ARRAY_TASK_ID/N\"");
    if (id < min || (id - min) % step != 0 || (id - min) / step >= count)
        return RuleError(lead + "task " + std::to_string(id) + " is not one of " + std::to_string(count)
                         + " tasks from " + std::to_string(min) + " in steps of " + std::to_string(step));
    r.Shard = {(id - min) / step + 1, count};
    r.Given.Shard = true;
    return {};
}

TError Shard(TRequest& r, const TValue& v)
{
    if (v.Text == "slurm")
        return SlurmShard(r);
    const auto slash = v.Text.find('/');
    long long k, n;
    if (slash == v.Text.npos || ParseWhole(v.Text.substr(0, slash), k) != std::errc()
        || ParseWhole(v.Text.substr(slash + 1), n) != std::errc())
        return Why("expected K/N or slurm");
    if (!(k >= 1 && k <= n && n <= MaxShards))
        return Why("needs 1 <= K <= N <= " + std::to_string(MaxShards));
    r.Shard = {k, n};
    r.Given.Shard = true;
    return {};
}

TError Plot(TRequest& r, const TValue& v)
{
    if (v.Text.empty())
        return Why("needs a file name");
    r.PlotFile = v.Text;
    return {};
}

TError Feature(TRequest& r, const TValue& v)
{
    if (std::string why = CheckPattern(v.Text, r.Pattern); !why.empty())
        return Why(why + " (see {list-features})");
    return {};
}

TError Picture(std::string& file, const TValue& v)
{
    file = v.Text;
    return Why(PictureFileWhy(v.Text, false));
}

constexpr unsigned CellRuns = JobBit(TJob::Rows) | JobBit(TJob::Spikes) | JobBit(TJob::Phase);
constexpr unsigned Curves = JobBit(TJob::Fi) | JobBit(TJob::Grid);
constexpr unsigned PatternRuns = JobBit(TJob::Pattern) | JobBit(TJob::PatternGrid);
constexpr unsigned Runs = CellRuns | Curves;

// clang-format off
const TOption Table[] = {
    {"current", TKind::Number, "PA", "pA", -1000, 10000, "70", Runs, false, true, "current",
     "current inside the stimulus window (default 70); 1e-06 to 70,\n"
     "the window's slider, with no options but --window, --sweeps\n"
     "and --jobs; with any other (--cell, --phase, --no-header ...)\n"
     "-1000 to 10000", Current},
    {"window", TKind::Window, "MIN,MAX", "ms", 1, 1000, "1,1000", Runs, false, true, "window",
     "stimulus window in ms, 1 <= MIN <= MAX <= 1000 (default 1,1000);\n"
     "outside it the current is the baseline, 1 pA", Window},
    {"baseline", TKind::Number, "PA", "pA", -1000, 10000, "1", Runs, false, false, "baseline",
     "current outside the stimulus window, -1000 to 10000 (default 1)",
     [](TRequest& r, const TValue& v) { return Why(CheckCurrent(r.Baseline = float(v.Number))); }},
    {"sweeps", TKind::Whole, "N", "", 1, 1000, "1", Runs, false, true, "sweeps",
     "number of sweeps, 1 to 1000 (default 1)",
     [](TRequest& r, const TValue& v) { r.Sweeps = int(v.Whole); return TError{}; }},
    {"cell", TKind::Name, "NAME", "", 0, 0, "RS", Runs, true, false, "cell",
     "cell type (default RS, the window's cell); see the table below", Cell},
    {"param", TKind::Assign, "NAME=VALUE", "", 0, 0, "", Runs | PatternRuns, true, false, "params",
     "override C, k, vr, vt, vpeak, a, b, c or d (repeatable);\n"
     "b on TC or RTN replaces the switched b by a constant",
     [](TRequest& r, const TValue& v) { r.Given.Params.emplace_back(v.Text); return TError{}; }},
    {"dt", TKind::Number, "MS", "ms", 0, 1, "1", Runs | PatternRuns, false, false, "dt",
     "step, 0 < MS <= 1 (default 1); a sweep has 1000/MS + 2 cycles,\n"
     "a run (all sweeps, or a pattern's steps) at most 1e+11", Dt},
    {"spikes", TKind::Flag, "", "", 0, 0, "", CellRuns | JobBit(TJob::Pattern), false, false, "",
     "one row per spike: sweep,t_ms (t from the start of the run)",
     [](TRequest& r, const TValue&) { r.SpikeRows = r.Given.Spikes = true; r.Given.Output = TJob::Spikes; return TError{}; }},
    {"fi", TKind::Range, "FROM:TO:STEP", "pA", -1000, 10000, "", JobBit(TJob::Fi), false, false, "currents",
     "one row per current: current_pA,spikes,rate_hz,\n"
     "first_spike_ms,mean_isi_ms,cv_isi (spikes inside the window)", Fi},
    {"grid", TKind::Axis, "NAME=FROM:TO:STEP", "", 0, 0, "", JobBit(TJob::Grid) | JobBit(TJob::PatternGrid), true, false, "axes",
     "one axis of a grid (repeatable, up to 3): NAME is current or\n"
     "C, k, vr, vt, vpeak, a, b, c, d; one row per point, last axis\n"
     "fastest: the axis values, then the --fi columns; with\n"
     "--feature, over the pattern's a, b, c, d", Grid},
    {"shard", TKind::Shard, "K/N", "", 0, 0, "1/1", Curves | JobBit(TJob::PatternGrid), false, false, "",
     "only the K-th of N contiguous slices of the --grid or --fi\n"
     "points; the header only in the first (K/N or slurm: from\n"
     "SLURM_ARRAY_TASK_ID, _MIN, _COUNT, _STEP and _MAX; an array\n"
     "of one task, as a task run again alone, needs K/N)", Shard},
    {"no-header", TKind::Flag, "", "", 0, 0, "", Curves | JobBit(TJob::PatternGrid), false, false, "",
     "no header row", [](TRequest& r, const TValue&) { r.NoHeader = true; return TError{}; }},
    {"plot", TKind::Usage, "", "", 0, 0, "", Curves, false, false, "",
     "with two axes: the rate as a heat map with a colour bar", None, "--grid ... --plot FILE"},
    {"jobs", TKind::Whole, "N", "", 1, 1024, "", Curves | JobBit(TJob::PatternGrid), false, true, "jobs",
     "points simulated in parallel for --fi and --grid (default:\n"
     "all cores); the output is the same for any N",
     [](TRequest& r, const TValue& v) { r.Jobs = int(v.Whole); return TError{}; }},
    {"plot", TKind::File, "FILE.png", "", 0, 0, "", CellRuns | Curves | PatternRuns, false, false, "",
     "draw the last sweep on the window's chart into FILE.png", Plot},
    {"feature", TKind::Name, "NAME", "", 0, 0, "", PatternRuns, false, false, "name",
     "run one of the 20 firing patterns by name or letter (A to T):\n"
     "t_ms,I,v,u per step (v = 30 on a spike's step), or t_ms per\n"
     "spike with --spikes; --param a, b, c, d and --dt (its tau)\n"
     "override the pattern's; --plot FILE draws its panel", Feature, {},
     "Patterns and pictures (Izhikevich 2004, Figure 1; pictures as .png, .svg or .pdf):"},
    {"list-features", TKind::Flag, "", "", 0, 0, "", JobBit(TJob::ListFeatures), false, true, "zandor.patterns()",
     "print the patterns' table and exit",
     [](TRequest& r, const TValue&) { r.Given.ListFeatures = true; return TError{}; }},
    {"atlas", TKind::File, "FILE", "", 0, 0, "", JobBit(TJob::Atlas), false, false, "",
     "draw the 20 patterns on one sheet, as the paper's figure;\n"
     "writes no CSV and takes no other option",
     [](TRequest& r, const TValue& v) { return Picture(r.AtlasFile, v); }},
    {"phase", TKind::File, "FILE", "", 0, 0, "", JobBit(TJob::Phase) | JobBit(TJob::Pattern), false, false, "",
     "draw the run's phase portrait (a cell's last sweep, or\n"
     "the pattern): trajectory, nullclines, equilibria",
     [](TRequest& r, const TValue& v) { return Picture(r.PhaseFile, v); }},
    {"plot", TKind::Usage, "", "", 0, 0, "", JobBit(TJob::Fi), false, false, "",
     "draw the F-I curve; several --cell give one curve each\n"
     "(and a leading cell column in the CSV)", None, "--fi ... --plot FILE"},
    {"list-cells", TKind::Flag, "", "", 0, 0, "", JobBit(TJob::ListCells), false, true, "zandor.cells()",
     "print the cell table and exit",
     [](TRequest& r, const TValue&) { r.Given.ListCells = true; return TError{}; }},
    {"help", TKind::Flag, "", "", 0, 0, "", JobBit(TJob::Help), false, true, "",
     "show this text and exit",
     [](TRequest& r, const TValue&) { r.Given.Help = true; return TError{}; }, "-h, --help", {}, 'h'},
    {"version", TKind::Flag, "", "", 0, 0, "", JobBit(TJob::Version), false, true, "",
     "show the version and exit",
     [](TRequest& r, const TValue&) { r.Given.Version = true; return TError{}; }},
};
// clang-format on

} // namespace

std::span<const TOption> Options() { return Table; }

const TOption* FindOption(std::string_view name)
{
    for (const TOption& o : Table)
        if (o.Name == name && o.Kind != TKind::Usage)
            return &o;
    return nullptr;
}

const TOption* FindKeyword(std::string_view keyword)
{
    for (const TOption& o : Table)
        if (!o.Keyword.empty() && o.Keyword == keyword && o.Kind != TKind::Usage)
            return &o;
    return nullptr;
}

} // namespace zandor
