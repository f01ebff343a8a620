/*
 * Describes the options of a run in one table and stores their values in a TRequest. SetField
 * reads a text by the row's kind into a TValue, and the row's Apply then takes that value, checks
 * what can be checked alone and writes it to the request. A reason made by Why names no field;
 * SetField adds the field and its text. Rules that depend on several fields wait for Finish, so
 * many functions here also note in Given what was given. The lookups scan the table from the top
 * and tell rows of one name apart by their job bits.
 */
#include "request/Options.h"

#include <algorithm>
#include <cstdlib>

#include "net/Network.h"

#include "request/Checks.h"
#include "request/Request.h"
#include "request/Text.h"

namespace zandor {

namespace {

constexpr long long MaxShards = 1000000;

// A reason about the field's own value.
TError Why(std::string reason) { return {{}, {}, true, std::move(reason)}; }

// Fills the Apply slot of the Usage rows, which exist for the help alone. FindOption and
// FindKeyword pass over those rows, so a field set by name does not end here.
TError None(TRequest&, const TValue&) { return {}; }

// Takes the number without a range check, because the range is 1e-06 to 70 or -1000 to 10000
// depending on the fields given beside it, and some may still follow. CheckGivenCurrent decides in
// Finish and quotes the text kept here.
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

// May run several times: r.Cell ends as the last cell given, while r.Cells keeps all of them in
// order. Finish takes the run's parameters from r.Cell and one parameter set from each entry of
// r.Cells.
TError Cell(TRequest& r, const TValue& v)
{
    if (std::string why = CheckCell(v.Text, r.Cell); !why.empty())
        return Why(why + " (see {list-cells})");
    r.Cells.push_back(r.Cell);
    r.Given.Cell = true;
    return {};
}

// Stores the step twice, since Finish measures a cell run's length with r.Dt and a pattern's with
// r.Tau, and the --feature that decides between them may come after --dt.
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
    // Between --fi and --spikes the last one given sets the output; a grid beside either is
    // refused in GridRules.
    r.Given.Output = TJob::Fi;
    return {};
}

// Adds one axis per call, in the order given. CheckGridAxis gets the axes taken so far in r.Grid.
TError Grid(TRequest& r, const TValue& v)
{
    TGridAxis axis;
    if (std::string why = CheckGridAxis(v.Name, v.From, v.To, v.Step, r.Grid, axis); !why.empty())
        return Why(why);
    // Both lists must grow together: CheckGrid uses one index for the axis and for the text it
    // quotes in an error.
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
    // A missing step keeps its value of 1, and a missing MAX leaves Given false so that its test
    // is skipped. The code below picks the entries by position, so their order must not change.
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
        // The least value of 1 for the step also keeps the divisions below from dividing by zero.
        if (var.Value < var.Least)
            return RuleError(is + "below " + std::to_string(var.Least));
        var.Given = true;
    }
    const long long id = vars[0].Value, min = vars[1].Value, count = vars[2].Value, step = vars[3].Value;
    if (count > MaxShards)
        return RuleError(lead + "SLURM_ARRAY_TASK_COUNT is " + std::to_string(count) + ", more than "
                         + std::to_string(MaxShards) + " tasks");
    // Checks that the ids are an unbroken series. An array 0-9:3 has the ids 0, 3, 6 and 9, and (9
    // - 0) / 3 + 1 = 4 matches its count. The list 1,5,7 with a step of 1 gives (7 - 1) / 1 + 1 =
    // 7, not its count of 3, so an id there does not tell its place.
    if (vars[4].Given && (vars[4].Value < min || (vars[4].Value - min) / step + 1 != count))
        return RuleError(lead + "the array's " + std::to_string(count) + " tasks do not fill " + std::to_string(min)
                         + " to " + std::to_string(vars[4].Value) + " in steps of " + std::to_string(step)
                         + " (a list of ids, or tasks run again); give {shard} K/N");
    // Needs its own test because such an array passes the one above: with 7 as its only id, (7 -
    // 7) / 1 + 1 = 1 equals the count. Taken as shard 1/1, the task would run the whole grid.
    if (count == 1)
        return RuleError(lead
                         + "an array of one task cannot tell its place in the grid (a task run again alone looks "
                           "the same); give {shard} K/N, such as {shard} \"$SLURM_ARRAY_TASK_ID/N\"");
    // Testing id < min first keeps the difference from being negative. With min 0, step 3 and
    // count 4, id 7 leaves a remainder of 1 and id 12 has place 4, so both are refused; the last
    // test still bounds the id when MAX is not set.
    if (id < min || (id - min) % step != 0 || (id - min) / step >= count)
        return RuleError(lead + "task " + std::to_string(id) + " is not one of " + std::to_string(count)
                         + " tasks from " + std::to_string(min) + " in steps of " + std::to_string(step));
    // Places count from 0 and shards from 1: id 6 of the array 0-9:3 is at place 2 and becomes
    // shard 3 of 4.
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
    // The missing slash has to be tested first: npos + 1 wraps to 0, and the whole text would be
    // read as N. The range test below may use K and N only because both reads have succeeded by
    // then.
    if (slash == v.Text.npos || ParseWhole(v.Text.substr(0, slash), k) != std::errc()
        || ParseWhole(v.Text.substr(slash + 1), n) != std::errc())
        return Why("expected K/N or slurm");
    if (!(k >= 1 && k <= n && n <= MaxShards))
        return Why("needs 1 <= K <= N <= " + std::to_string(MaxShards));
    r.Shard = {k, n};
    // Set for 1/1 too, so Finish refuses --shard without a grid or F-I curve even when it would
    // change nothing.
    r.Given.Shard = true;
    return {};
}

// Refuses only an empty name, which the rest of the code takes as no plot at all. Which endings
// are allowed depends on what is drawn, so Finish checks them with PictureFileWhy.
TError Plot(TRequest& r, const TValue& v)
{
    if (v.Text.empty())
        return Why("needs a file name");
    r.PlotFile = v.Text;
    return {};
}

// A non-null r.Pattern is what makes the request a pattern's from here on. Its parameters are
// copied in Finish, before the overrides, so --param may stand before or after --feature.
TError Feature(TRequest& r, const TValue& v)
{
    if (std::string why = CheckPattern(v.Text, r.Pattern); !why.empty())
        return Why(why + " (see {list-features})");
    return {};
}

// Shared by the rows whose picture may be .png, .svg or .pdf whatever else is given. An empty name
// needs no test of its own, as it has none of these endings.
TError Picture(std::string& file, const TValue& v)
{
    file = v.Text;
    return Why(PictureFileWhy(v.Text, false));
}

// A number of a network row, within the row's range.
TError Within(const TValue& v)
{
    // Read checks the range of whole numbers only, so a row of kind Number has to check its own.
    // Both bounds are allowed. %g writes six significant digits at most, so an upper bound of
    // 1000000 reads as 1e+06 in the message.
    const TOption& o = *v.Row;
    if (v.Number >= o.Lo && v.Number <= o.Hi)
        return {};
    return Why("outside " + Printf("%g", o.Lo) + " to " + Printf("%g", o.Hi)
               + (o.Unit.empty() ? "" : " " + std::string(o.Unit)));
}

// A field that only learning synapses take: the first given is named if
// none learn.
TNetRequest& Learning(TRequest& r, const TValue& v)
{
    // Keeps the first name: after --stdp-keep and then --weights it still says stdp-keep.
    // Returning r.Net lets a row mark the field and store its value in one expression.
    if (r.Net.Given.Learning.empty())
        r.Net.Given.Learning = v.Row->Name;
    return r.Net;
}

// A number of the learning rule, into its field.
template <double net::TPlasticity::*Field>
TError Rule(TRequest& r, const TValue& v)
{
    // The member pointer is a template argument so that each field gets a plain function that fits
    // the Apply slot. The value is stored before Within judges it, so a caller has to heed the
    // error.
    Learning(r, v).Rule.*Field = v.Number;
    return Within(v);
}

// An empty name is refused because an empty string in these fields means not given, as
// TNetRequest::Files shows for the cells and edges.
TError File(std::string& file, const TValue& v)
{
    if (v.Text.empty())
        return Why("empty file name");
    file = v.Text;
    return {};
}

// Compares the name exactly, case included. Given.Model tells a named izh2003 from the default
// one, and spnet also turns learning on through Plastic() as long as Stdp is unset.
TError Model(TRequest& r, const TValue& v)
{
    if (v.Text != "izh2003" && v.Text != "random" && v.Text != "spnet")
        return Why("not izh2003, random or spnet");
    r.Net.Model = v.Text;
    r.Net.Given.Model = true;
    return {};
}

// v, u or v,u.
TError Record(TRequest& r, const TValue& v)
{
    // Starts from neither, so a repeated --record replaces the earlier list instead of adding to
    // it.
    r.Net.RecordV = r.Net.RecordU = false;
    // Going on while at equals the size makes an empty last part count: for "v," the second round
    // starts at 2 and reads an empty part, which is refused. For "v,u" the rounds start at 0 and
    // 2, and 4 is past the size of 3.
    for (size_t at = 0; at <= v.Text.size();) {
        const size_t comma = std::min(v.Text.find(',', at), v.Text.size());
        const std::string_view part = v.Text.substr(at, comma - at);
        if (part != "v" && part != "u")
            return Why("not v, u or v,u");
        (part == "v" ? r.Net.RecordV : r.Net.RecordU) = true;
        at = comma + 1;
    }
    return {};
}

// Walks the list as Record does. The numbers keep their order and repeats, and they are not held
// against the network's size here, since --neurons may still follow.
TError Of(TRequest& r, const TValue& v)
{
    r.Net.Of.clear();
    for (size_t at = 0; at <= v.Text.size();) {
        const size_t comma = std::min(v.Text.find(',', at), v.Text.size());
        std::uint32_t n;
        // The count is tested before the push, so the list never holds more than MaxRecorded
        // numbers. A number that does not fit 32 bits gets the same reason as a malformed one.
        if (ParseWhole(v.Text.substr(at, comma - at), n) != std::errc() || r.Net.Of.size() >= net::MaxRecorded)
            return Why("not up to " + std::to_string(net::MaxRecorded) + " neuron numbers separated by commas");
        r.Net.Of.push_back(n);
        at = comma + 1;
    }
    return {};
}

// Sets of jobs for the table's Jobs column; bits 0 to 2 here make 7. A lookup finds a row when its
// set shares a bit with the jobs asked for, so a wrong set hides the option.
constexpr unsigned CellRuns = JobBit(TJob::Rows) | JobBit(TJob::Spikes) | JobBit(TJob::Phase);
constexpr unsigned Curves = JobBit(TJob::Fi) | JobBit(TJob::Grid);
// Kept out of Runs, because a pattern brings its own stimulus and --current, --window, --baseline,
// --sweeps and --cell do not apply to it.
constexpr unsigned PatternRuns = JobBit(TJob::Pattern) | JobBit(TJob::PatternGrid);
constexpr unsigned Runs = CellRuns | Curves;
// Bit 12, just above those in SweepJobs, so a row with this set alone is not found for the sweep
// tool, and both tools can have a --jobs row.
constexpr unsigned Network = JobBit(TJob::Network);
// The largest whole number a row reads: 2^64 - 1, whose nearest double is 2^64.
constexpr double Largest = 18446744073709551615.0;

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
    // zandor-net's rows.
    {"model", TKind::Name, "NAME", "", 0, 0, "izh2003", Network, false, false, "model",
     "the network: the 2003 paper's (all-to-all), a fixed\n"
     "in-degree, or the 2006 paper's with delays and learning\n"
     "synapses (izh2003, random or spnet; default izh2003)", Model},
    {"neurons", TKind::Whole, "N", "", 1, double(net::MaxNeurons), "1000", Network, false, false, "neurons",
     "neurons, 80% excitatory; izh2003 scales its weights by\n"
     "1000/N (1 to 4294967295; spnet 125 or more; default 1000)",
     [](TRequest& r, const TValue& v) { r.Net.Neurons = v.Unsigned; r.Net.Given.Neurons = true; return TError{}; }},
    {"in-degree", TKind::Whole, "K", "", 0, double(net::MaxNeurons), "100", Network, false, false, "in_degree",
     "random: synapses into each neuron, from distinct others;\n"
     "weights scaled by 1000/K (0 to N-1; default 100)",
     [](TRequest& r, const TValue& v) { r.Net.InDegree = v.Unsigned; r.Net.Given.InDegree = true; return TError{}; }},
    {"max-delay", TKind::Whole, "D", "ms", 1, net::MaxDelayLimit, "1", Network, false, false, "max_delay",
     "random: delays drawn uniformly from 1 to D ms (1 to 10000;\n"
     "default 1)",
     [](TRequest& r, const TValue& v) { r.Net.MaxDelay = v.Unsigned; r.Net.Given.MaxDelay = true; return TError{}; }},
    {"seed", TKind::Whole, "S", "", 0, Largest, "1", Network, false, false, "seed",
     "fixes the cells, the synapses and the noise (0 to\n"
     "18446744073709551615; default 1)",
     [](TRequest& r, const TValue& v) { r.Net.Seed = v.Unsigned; return TError{}; }},
    {"duration", TKind::Whole, "MS", "ms", 1, double(net::MaxDuration), "1000", Network, false, false, "duration",
     "simulated time in whole ms (steps of 1 ms) (1 to\n"
     "100000000000; default 1000)",
     [](TRequest& r, const TValue& v) { r.Net.Duration = v.Unsigned; r.Net.Given.Duration = true; return TError{}; }},
    {"jobs", TKind::Whole, "N", "", 1, 1024, "", Network, false, false, "jobs",
     "threads per process (by default the cores shared among the\n"
     "processes on the machine); the same spikes for any N (1 to\n"
     "1024; default all cores)",
     [](TRequest& r, const TValue& v) { r.Jobs = int(v.Whole); return TError{}; }},
    {"cells", TKind::File, "FILE", "", 0, 0, "", Network, false, false, "cells",
     "cells from a CSV file: a,b,c,d and optional\n"
     "v0,u0,sigma,current (CSV)",
     [](TRequest& r, const TValue& v) { return File(r.Net.Cells, v); }},
    {"edges", TKind::File, "FILE", "", 0, 0, "", Network, false, false, "edges",
     "synapses from a CSV file: pre,post,weight and optional\n"
     "delay_ms (needs --cells) (CSV)",
     [](TRequest& r, const TValue& v) { return File(r.Net.Edges, v); }},
    {"out", TKind::File, "FILE.h5", "", 0, 0, "", Network, false, false, "",
     "write HDF5 to FILE.h5 instead of CSV to standard output\n"
     "(.h5, .hdf5 or .hdf)",
     [](TRequest& r, const TValue& v) {
         if (TError e = File(r.Net.Out, v))
             return e;
         return Why(HdfFileWhy(v.Text));
     }},
    {"raster", TKind::File, "FILE", "", 0, 0, "", Network, false, false, "",
     "also draw the raster, the rate per ms and its spectrum\n"
     "with the alpha and gamma bands (.png, .svg or .pdf; up to\n"
     "10000000 ms)",
     [](TRequest& r, const TValue& v) { return Picture(r.Net.Raster, v); }},
    {"raster-from", TKind::Whole, "MS", "ms", 0, double(net::MaxDuration - 1), "0", Network, false, false, "",
     "the raster starts at this ms and runs to the end (0 to\n"
     "--duration - 1; default 0)",
     [](TRequest& r, const TValue& v) { r.Net.RasterFrom = v.Unsigned; return TError{}; }},
    {"stdp", TKind::Flag, "", "", 0, 0, "", Network, false, false, "stdp",
     "the synapses from excitatory neurons learn (spike-timing-\n"
     "dependent plasticity); from files, those of positive\n"
     "weight, or as the edges' plastic column says; spnet's\n"
     "always learn",
     [](TRequest& r, const TValue&) { r.Net.Stdp = true; return TError{}; }},
    {"stdp-potentiation", TKind::Number, "X", "", 0, 1000, "0.1", Network, false, false, "",
     "a neuron's potentiation trace right after its spike (0 to\n"
     "1000; default 0.1)", Rule<&net::TPlasticity::Potentiation>},
    {"stdp-depression", TKind::Number, "X", "", 0, 1000, "0.12", Network, false, false, "",
     "a neuron's depression trace right after its spike (0 to\n"
     "1000; default 0.12)", Rule<&net::TPlasticity::Depression>},
    {"stdp-decay", TKind::Number, "X", "", 0, 1, "0.95", Network, false, false, "",
     "both traces' factor per ms (0 to 1; default 0.95)", Rule<&net::TPlasticity::TraceDecay>},
    {"stdp-drift", TKind::Number, "X", "", -1000, 1000, "0.01", Network, false, false, "",
     "added to every plastic weight at each update (-1000 to\n"
     "1000; default 0.01)", Rule<&net::TPlasticity::Drift>},
    {"stdp-keep", TKind::Number, "X", "", 0, 1, "0.9", Network, false, false, "",
     "a synapse's accumulated change keeps this share after each\n"
     "update (0 to 1; default 0.9)", Rule<&net::TPlasticity::AccumulatorDecay>},
    {"stdp-every", TKind::Whole, "MS", "ms", 1, 100000000, "1000", Network, false, false, "",
     "ms between weight updates (1 to 100000000; default 1000)",
     [](TRequest& r, const TValue& v) { Learning(r, v).Rule.Every = v.Unsigned; return TError{}; }},
    {"weight-max", TKind::Number, "X", "", 0, 1000000, "10", Network, false, false, "",
     "plastic weights stay between 0 and X (above 0, at most\n"
     "1000000; default 10)",
     [](TRequest& r, const TValue& v) {
         // The range is not checked through Within, which would let the row's lower bound of 0
         // pass.
         Learning(r, v).Rule.MaxWeight = v.Number;
         if (!(v.Number > 0))
             return Why("not above 0");
         return v.Number <= v.Row->Hi ? TError{} : Why("above " + Printf("%.15g", v.Row->Hi));
     }},
    {"snapshot-every", TKind::Whole, "S", "s", 1, 100000000, "", Network, false, false, "snapshot_every",
     "store the plastic weights every S simulated seconds (needs\n"
     "--out) (1 to 100000000)",
     [](TRequest& r, const TValue& v) { Learning(r, v).SnapshotEvery = v.Unsigned; return TError{}; }},
    {"weights", TKind::File, "FILE", "", 0, 0, "", Network, false, false, "",
     "also draw the weights' distribution at the snapshots, the\n"
     "mean weight and the rate over time (.png, .svg or .pdf)",
     [](TRequest& r, const TValue& v) { return Picture(Learning(r, v).Weights, v); }},
    {"checkpoint", TKind::File, "FILE", "", 0, 0, "", Network, false, false, "",
     "keep the run's whole state in FILE, to go on with --resume\n"
     "(needs --out); written when interrupted",
     [](TRequest& r, const TValue& v) { return File(r.Net.Checkpoint, v); }},
    {"checkpoint-every", TKind::Number, "MINUTES", "min", 0.01, 1000000, "", Network, false, false, "",
     "also write the checkpoint every MINUTES of wall time (0.01\n"
     "to 1000000)",
     [](TRequest& r, const TValue& v) { r.Net.CheckpointEvery = v.Number; return Within(v); }},
    {"resume", TKind::File, "FILE", "", 0, 0, "", Network, false, false, "",
     "go on from a checkpoint, with the options of the run that\n"
     "wrote it",
     [](TRequest& r, const TValue& v) { return File(r.Net.Resume, v); }},
    {"record", TKind::List, "LIST", "", 0, 0, "", Network, false, false, "",
     "also store these variables of the --of neurons, every ms\n"
     "(needs --out) (v, u or v,u)", Record},
    {"of", TKind::List, "LIST", "", 0, 0, "", Network, false, false, "record",
     "the neurons --record stores, comma-separated, at most 1000\n"
     "(neuron numbers)", Of},
    {"no-header", TKind::Flag, "", "", 0, 0, "", Network, false, false, "",
     "no t_ms,neuron header row", [](TRequest& r, const TValue&) { r.NoHeader = true; return TError{}; }},
    {"no-progress", TKind::Flag, "", "", 0, 0, "", Network, false, false, "",
     "no progress line on a terminal's standard error",
     [](TRequest& r, const TValue&) { r.Net.Progress = false; return TError{}; }},
    {"dry-run", TKind::Flag, "", "", 0, 0, "", Network, false, false, "",
     "build nothing: print each process's neurons, synapses and\n"
     "bytes needed as CSV",
     [](TRequest& r, const TValue&) { r.Net.DryRun = true; return TError{}; }},
    {"timing", TKind::Flag, "", "", 0, 0, "", Network, false, false, "",
     "at the end, print the build, run and spike exchange times\n"
     "on standard error",
     [](TRequest& r, const TValue&) { r.Net.Timing = true; return TError{}; }},
    // Both tools'.
    {"help", TKind::Flag, "", "", 0, 0, "", JobBit(TJob::Help), false, true, "",
     "show this text and exit",
     [](TRequest& r, const TValue&) { r.Given.Help = true; return TError{}; }, "-h, --help", {}, 'h'},
    {"version", TKind::Flag, "", "", 0, 0, "", JobBit(TJob::Version), false, true, "",
     "show the version and exit",
     [](TRequest& r, const TValue&) { r.Given.Version = true; return TError{}; }},
};
// clang-format on

} // namespace

// Gives the Usage rows too, so a caller that builds options from them has to skip that kind. A
// name can occur more than once, as jobs, plot and no-header do. The span refers to the static
// table.
std::span<const TOption> Options() { return Table; }

// Matches the whole name and returns the first row that fits. To set a value, pass the front end's
// jobs: with the default of all jobs, "jobs" finds the sweep tool's row and hides the network's,
// which is enough for Spell's test of whether a name exists.
const TOption* FindOption(std::string_view name, unsigned jobs)
{
    // The Usage test is needed for plot: its first row in the table is a Usage row whose Apply
    // does nothing, and the File row that stores the name comes later.
    for (const TOption& o : Table)
        if (o.Name == name && o.Kind != TKind::Usage && (o.Jobs & jobs) != 0)
            return &o;
    return nullptr;
}

// Looks a row up by the module's keyword, which can differ from the option's name: "record" is the
// keyword of the --of row, while FindOption("record") gives the row that picks v and u.
const TOption* FindKeyword(std::string_view keyword, unsigned jobs)
{
    // Rows without a keyword are passed over, or an empty keyword would match the first of them.
    for (const TOption& o : Table)
        if (!o.Keyword.empty() && o.Keyword == keyword && o.Kind != TKind::Usage && (o.Jobs & jobs) != 0)
            return &o;
    return nullptr;
}

} // namespace zandor
