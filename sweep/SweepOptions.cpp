// The command line: GNU conventions through getopt_long, every value checked
// before anything is written.
#include <getopt.h>

#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "sim/Grid.h"
#include "sim/RunChecks.h"
#include "sweep/SweepTool.h"

namespace {

// The current slider's range, kept for the window's replay.
constexpr float SliderFrom = 1e-6f;
constexpr float SliderTo = 70.0f;
// Bounds N in --shard K/N as well as the task count taken from Slurm.
constexpr long long MaxShards = 1000000;
// Applies to a grid drawn with --plot; Finish does not hold other grids to it.
constexpr long long MaxHeatPoints = 1000000;

// Ids from 256 up cannot collide with the character of a short option. ParseSweepOptions relies on
// optCurrent being the lowest of them when it tells a known long option from an unknown letter, so
// new ids belong after it.
enum TOptionId {
    optHelp = 'h',
    optCurrent = 256,
    optWindow,
    optSweeps,
    optVersion,
    optCell,
    optListCells,
    optParam,
    optDt,
    optSpikes,
    optFi,
    optJobs,
    optPlot,
    optGrid,
    optShard,
    optNoHeader,
    // Patterns and pictures (sweep/PictureOptions.h).
    optFeature,
    optListFeatures,
    optAtlas,
    optPhase,
};

// With a null flag, getopt_long returns the last field as the option's id. The row of nulls ends
// the table for getopt, and OptionName has to step over it.
const option LongOptions[] = {
    {"help", no_argument, nullptr, optHelp},
    {"version", no_argument, nullptr, optVersion},
    {"current", required_argument, nullptr, optCurrent},
    {"window", required_argument, nullptr, optWindow},
    {"sweeps", required_argument, nullptr, optSweeps},
    {"cell", required_argument, nullptr, optCell},
    {"list-cells", no_argument, nullptr, optListCells},
    {"param", required_argument, nullptr, optParam},
    {"dt", required_argument, nullptr, optDt},
    {"spikes", no_argument, nullptr, optSpikes},
    {"fi", required_argument, nullptr, optFi},
    {"jobs", required_argument, nullptr, optJobs},
    {"plot", required_argument, nullptr, optPlot},
    {"grid", required_argument, nullptr, optGrid},
    {"shard", required_argument, nullptr, optShard},
    {"no-header", no_argument, nullptr, optNoHeader},
    {"feature", required_argument, nullptr, optFeature},
    {"list-features", no_argument, nullptr, optListFeatures},
    {"atlas", required_argument, nullptr, optAtlas},
    {"phase", required_argument, nullptr, optPhase},
    {nullptr, 0, nullptr, 0},
};

// Finds the long name by id, so -h is reported as --help too; an id missing from the table is
// taken as a short option's letter.
std::string OptionName(int id)
{
    for (const option& o : LongOptions)
        if (o.name != nullptr && o.val == id)
            return std::string("--") + o.name;
    return {'-', char(id)};
}

// Control characters escaped, long text cut: the message stays one line.
std::string Quote(std::string_view text)
{
    constexpr size_t Keep = 60;
    std::string q = "'";
    size_t i = 0;
    // The limit is tested before each character and counts the opening quote and the escapes, so a
    // \x1b added at length 59 still goes in whole and makes 63.
    for (; i < text.size() && q.size() < Keep; ++i) {
        // Unsigned, so that UTF-8 bytes from 0x80 up do not compare as negative and get escaped as
        // control characters.
        const unsigned char ch = text[i];
        if (ch == '\n')
            q += "\\n";
        else if (ch == '\t')
            q += "\\t";
        else if (ch == '\\' || ch == '\'')
            q += {'\\', char(ch)};
        else if (ch < 0x20 || ch == 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", ch);
            q += hex;
        } else
            q += char(ch);
    }
    // Cut at a character boundary, not inside a UTF-8 sequence.
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
        q += text[i++];
    if (i < text.size())
        q += "...";
    return q + "'";
}

std::string Bad(int id, std::string_view value, const std::string& why)
{
    return "zandor-sweep: " + OptionName(id) + " " + Quote(value) + ": " + why;
}

// Lets a check's result be returned directly: an empty reason stays empty, anything else gains the
// option's name and value.
std::string Why(int id, std::string_view value, const std::string& why)
{
    return why.empty() ? why : Bad(id, value, why);
}

// Takes the whole text or nothing: for "12x" from_chars stops at the x and the result is
// invalid_argument. A number too big for N comes back as result_out_of_range, so that callers can
// word it differently. A leading minus is read, a leading plus or blank is not.
template <typename N>
std::errc ParseWhole(std::string_view text, N& value)
{
    if (text.empty())
        return std::errc::invalid_argument;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec == std::errc() && ptr != text.data() + text.size())
        return std::errc::invalid_argument;
    return ec;
}

// A whole number that check accepts into out; the complaint when it is not one.
std::string WholeIn(int id, std::string_view text, std::string (*check)(long long), int& out)
{
    long long n;
    const std::errc ec = ParseWhole(text, n);
    if (ec != std::errc() && ec != std::errc::result_out_of_range)
        return Bad(id, text, "not a whole number");
    // A number too long for long long is still a whole number, so it is pushed to the nearest
    // extreme and check gets to name the permitted range. text[0] exists here, since an empty text
    // was refused above.
    if (ec != std::errc())
        n = text[0] == '-' ? LLONG_MIN : LLONG_MAX;
    if (std::string why = check(n); !why.empty())
        return Bad(id, text, why);
    // The cast counts on check having refused whatever an int cannot hold.
    out = int(n);
    return {};
}

// FROM, TO and STEP as numbers; a text that is no number at all leaves the
// form to be named, one that is a number but not a finite one is named as
// --current names it ("FROM: not a finite number").
std::string ParseRange(std::string_view fromText, std::string_view toText, std::string_view stepText, double& from,
                       double& to, double& step)
{
    const std::string_view texts[3] = {fromText, toText, stepText};
    double* values[3] = {&from, &to, &step};
    const char* names[3] = {"FROM", "TO", "STEP"};
    std::string why[3];
    // The first pass looks at all three before any other complaint is made, so a STEP that is no
    // number wins over a FROM that is not finite. The comparison depends on the exact wording of
    // ParseNumber, and so do the callers that replace this text with the expected form.
    for (int i = 0; i < 3; ++i)
        if ((why[i] = ParseNumber(texts[i], *values[i])) == "not a number")
            return why[i];
    for (int i = 0; i < 3; ++i)
        if (!why[i].empty())
            return std::string(names[i]) + ": " + why[i];
    return {};
}

// Collects the options in two stages. Option is called for each one as it is read, checks what can
// be judged alone and stores the rest; Finish is called once afterwards, for whatever depends on
// other options. Both return a complaint or an empty string. The TSweepOptions is the caller's and
// is written in place, so after a complaint it may be partly filled.
class TParser {
public:
    explicit TParser(TSweepOptions& o) : O(o) {}
    std::string Option(int id, std::string_view value);
    std::string Finish();

private:
    TSweepOptions& O;
    // Kept as typed so that Finish can quote them in a complaint. They are set only after the
    // number was accepted, so a non-empty text also means that the option was given.
    std::string CurrentText, DtText;
    // Applied in Finish, because the parameters they override come from a cell or pattern that may
    // be named later.
    std::vector<std::string> ParamTexts;
    // Runs parallel to O.Grid.Axes: entry i is the text that axis i came from.
    std::vector<std::string> GridTexts;
    bool ShardGiven = false;
    // Needed beside O.Output, which a later --grid overwrites, so that Finish can still refuse the
    // pair.
    bool SpikesGiven = false;
    // O.Cell is used even when no --cell was given, so it cannot tell whether one was.
    bool CellChosen = false;

    std::string Current(std::string_view text);
    std::string Window(std::string_view text);
    std::string Sweeps(std::string_view text);
    std::string Cell(std::string_view text);
    std::string Dt(std::string_view text);
    std::string Fi(std::string_view text);
    std::string Jobs(std::string_view text);
    std::string Param(std::string_view text);
    std::string Grid(std::string_view text);
    std::string Shard(std::string_view text);
    std::string SlurmShard();
    std::string CheckGrid() const;
    std::string CheckCurrent(int id, std::string_view text, float value) const;
};

std::string TParser::Option(int id, std::string_view value)
{
    // Repeated options count again, and so do those whose value is refused below. --atlas is left
    // out because PictureConflicts requires the count to be 0 beside it.
    if (id != optAtlas && id != optHelp)
        ++O.Pictures.OptionsGiven;
    switch (id) {
    case optListFeatures: O.Pictures.ListFeatures = true; return {};
    case optHelp: O.Help = true; return {};
    case optVersion: O.Version = true; return {};
    case optListCells: O.ListCells = true; return {};
    case optCurrent: return Current(value);
    case optWindow: return Window(value);
    case optSweeps: return Sweeps(value);
    case optJobs: return Jobs(value);
    default: break;
    }
    // Options handled by the first switch leave Extended alone; reaching this line sets it, which
    // makes CheckCurrent use the wider range. An option added to the wrong switch would change
    // which currents are accepted.
    O.Extended = true;
    switch (id) {
    case optCell: return Cell(value);
    case optParam: ParamTexts.emplace_back(value); return {};
    case optDt: return Dt(value);
    case optSpikes:
        // Among --spikes, --fi and --grid the last one read sets Output; Finish refuses the pairs
        // that involve --grid.
        O.Output = TSweepOutput::Spikes;
        SpikesGiven = true;
        return {};
    case optFi: return Fi(value);
    case optGrid: return Grid(value);
    case optShard: return Shard(value);
    case optNoHeader: O.NoHeader = true; return {};
    case optPlot:
        // Only emptiness can be judged here: the permitted endings depend on the kind of output
        // and on --feature, so Finish checks them.
        if (value.empty())
            return Bad(optPlot, value, "needs a file name");
        O.PlotFile = value;
        return {};
    case optFeature: return Why(id, value, FeatureWhy(value, O.Pictures));
    case optAtlas: O.Pictures.AtlasFile = value; return Why(id, value, PictureFileWhy(value, false));
    case optPhase: O.Pictures.PhaseFile = value; return Why(id, value, PictureFileWhy(value, false));
    default: return "zandor-sweep: internal error: option " + std::to_string(id);
    }
}

std::string TParser::Current(std::string_view text)
{
    double value;
    if (std::string why = ParseNumber(text, value); !why.empty())
        return Bad(optCurrent, text, why);
    O.Current = float(value);
    CurrentText = text;
    return {};
}

// Checked once every option is read: the range depends on them.
std::string TParser::CheckCurrent(int id, std::string_view text, float value) const
{
    if (!O.Extended) {
        // The value was rounded to float just as the bounds were, so "1e-06" equals the lower
        // bound and is accepted.
        if (!(double(value) >= double(SliderFrom) && double(value) <= double(SliderTo)))
            return Bad(id, text,
                       "outside 1e-06 to 70 pA, the window's slider (any option but --window, --sweeps and --jobs "
                       "opens -1000 to 10000)");
        return {};
    }
    // The leading :: is needed: without it the name would find this member instead of the free
    // function.
    if (std::string why = ::CheckCurrent(value); !why.empty())
        return Bad(id, text, why);
    return {};
}

std::string TParser::Window(std::string_view text)
{
    const auto comma = text.find(',');
    int lo, hi;
    // Splits at the first comma, so "1,2,3" fails on "2,3". The || order also ensures that lo and
    // hi are both set by the time CheckWindow reads them.
    if (comma == std::string_view::npos || ParseWhole(text.substr(0, comma), lo) != std::errc()
        || ParseWhole(text.substr(comma + 1), hi) != std::errc())
        return Bad(optWindow, text, "expected MIN,MAX as whole milliseconds");
    if (std::string why = CheckWindow(lo, hi); !why.empty())
        return Bad(optWindow, text, why);
    O.WindowMin = lo;
    O.WindowMax = hi;
    return {};
}

std::string TParser::Sweeps(std::string_view text) { return WholeIn(optSweeps, text, CheckSweeps, O.Sweeps); }

std::string TParser::Jobs(std::string_view text) { return WholeIn(optJobs, text, CheckJobs, O.Jobs); }

// O.Cell is overwritten by each --cell, so the last one counts for a single run, while
// Pictures.Cells keeps them all for curves of several cells.
std::string TParser::Cell(std::string_view text)
{
    if (std::string why = CheckCell(text, O.Cell); !why.empty())
        return Bad(optCell, text, why + " (see --list-cells)");
    O.Pictures.Cells.push_back(O.Cell);
    CellChosen = true;
    return {};
}

std::string TParser::Dt(std::string_view text)
{
    double value;
    if (std::string why = ParseNumber(text, value); !why.empty())
        return Bad(optDt, text, why);
    if (std::string why = CheckDt(value, O.Dt); !why.empty())
        return Bad(optDt, text, why);
    // Patterns use this value and cell runs use O.Dt. Whether the step makes a run too long is
    // left to Finish, since that depends on the sweeps or the pattern.
    O.Pictures.Tau = value;
    DtText = text;
    return {};
}

std::string TParser::Fi(std::string_view text)
{
    // Without a first colon c2 is npos as well, so one test covers both. In "0:100:5" c1 is 1 and
    // c2 is 5, and the middle piece has 5 - 1 - 1 = 3 characters. Any further colon stays in the
    // STEP piece.
    const auto c1 = text.find(':'), c2 = c1 == text.npos ? text.npos : text.find(':', c1 + 1);
    double from, to, step;
    if (c2 == text.npos)
        return Bad(optFi, text, "expected FROM:TO:STEP in pA");
    if (std::string why =
            ParseRange(text.substr(0, c1), text.substr(c1 + 1, c2 - c1 - 1), text.substr(c2 + 1), from, to, step);
        !why.empty())
        return Bad(optFi, text, why == "not a number" ? "expected FROM:TO:STEP in pA" : why);
    if (std::string why = CheckFiRange(from, to, step, O.Fi); !why.empty())
        return Bad(optFi, text, why);
    O.Output = TSweepOutput::Fi;
    return {};
}

// Called from Finish, once for O.Cell and again for each cell in Pictures.Cells, so the same text
// may be applied several times. It writes to O.Params, which the caller must have set to the
// cell's own values first.
std::string TParser::Param(std::string_view text)
{
    const auto eq = text.find('=');
    if (eq == std::string_view::npos)
        return Bad(optParam, text, "expected NAME=VALUE");
    const std::string_view name = text.substr(0, eq);
    double value;
    if (std::string why = ParseNumber(text.substr(eq + 1), value); !why.empty())
        return Bad(optParam, text, why);
    // With a pattern the override goes to Pictures.Params and O.Params is left as it was.
    if (O.Pictures.Pattern != nullptr)
        return Why(optParam, text, PatternParamWhy(name, value, O.Pictures.Params));
    if (std::string why = CheckParam(name, value, O.Params, O.FixedB); !why.empty())
        return Bad(optParam, text, why);
    return {};
}

// NAME=FROM:TO:STEP; the values are checked once the cell is known.
std::string TParser::Grid(std::string_view text)
{
    const auto eq = text.find('=');
    // Without '=' the name is the whole text and the range is empty, which the form check below
    // refuses. For "a=0.02:0.1:0.02" the range starts at index 2, c1 is 4 and c2 is 8 within it,
    // giving 0.02, 0.1 and 0.02.
    const std::string_view name = text.substr(0, eq), range = eq == text.npos ? "" : text.substr(eq + 1);
    const auto c1 = range.find(':'), c2 = c1 == range.npos ? range.npos : range.find(':', c1 + 1);
    double from, to, step;
    if (eq == text.npos || c2 == range.npos)
        return Bad(optGrid, text, "expected NAME=FROM:TO:STEP");
    if (std::string why =
            ParseRange(range.substr(0, c1), range.substr(c1 + 1, c2 - c1 - 1), range.substr(c2 + 1), from, to, step);
        !why.empty())
        return Bad(optGrid, text, why == "not a number" ? "expected NAME=FROM:TO:STEP" : why);
    TGridAxis axis;
    if (std::string why = CheckGridAxis(name, from, to, step, O.Grid, axis); !why.empty())
        return Bad(optGrid, text, why);
    // The axis and its text are added together, after every check has passed, so that the two
    // vectors keep matching indexes.
    O.Grid.Axes.push_back(axis);
    GridTexts.emplace_back(text);
    O.Output = TSweepOutput::Grid;
    return {};
}

// The grid's values against the cell's rules: the same ranges as --current
// and --param.
std::string TParser::CheckGrid() const
{
    std::vector<std::string> params;
    // Finish has already run Param on each text, so the '=' is known to be there.
    for (const std::string& param : ParamTexts)
        params.push_back(param.substr(0, param.find('=')));
    long long points = 1;
    for (size_t i = 0; i < O.Grid.Axes.size(); ++i) {
        const TGridAxis& axis = O.Grid.Axes[i];
        // Tested before the cell's rules, since with --feature an axis may name only the pattern's
        // four parameters.
        if (O.Pictures.Pattern != nullptr && axis.Name != "a" && axis.Name != "b" && axis.Name != "c"
            && axis.Name != "d")
            return Bad(optGrid, GridTexts[i],
                       axis.Name == "current" ? "a pattern's current is the paper's protocol; its axes are a, b, c, d"
                                              : "a pattern has the parameters a, b, c and d");
        if (std::string why = CheckGridValues(axis, !CurrentText.empty(), params, points, TArgStyle::Option);
            !why.empty())
            return Bad(optGrid, GridTexts[i], why);
    }
    return {};
}

std::string TParser::Shard(std::string_view text)
{
    if (text == "slurm")
        return SlurmShard();
    const auto slash = text.find('/');
    long long k, n;
    if (slash == text.npos || ParseWhole(text.substr(0, slash), k) != std::errc()
        || ParseWhole(text.substr(slash + 1), n) != std::errc())
        return Bad(optShard, text, "expected K/N or slurm");
    // The chain bounds both numbers: "3/8" passes, "0/8" and "9/8" do not.
    if (!(k >= 1 && k <= n && n <= MaxShards))
        return Bad(optShard, text, "needs 1 <= K <= N <= " + std::to_string(MaxShards));
    O.Shard = {k, n};
    ShardGiven = true;
    return {};
}

// A Slurm array task's place: its id counted from the array's first id, in
// steps of the array's step (1 unless set), among SLURM_ARRAY_TASK_COUNT.
// A task run again alone (sbatch --array=7) sees an array of that one task:
// its place in the grid cannot be told from Slurm's variables.
std::string TParser::SlurmShard()
{
    // The code below picks these by position, so their order must not change. Least is the
    // smallest value accepted; for the step it is 1, which also keeps the divisions below from
    // dividing by zero. An optional variable that is not set keeps its default and leaves Given
    // false.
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
    const std::string lead = "zandor-sweep: --shard slurm: ";
    for (TVar& var : vars) {
        const char* text = std::getenv(var.Name);
        if (text == nullptr && var.Optional)
            continue;
        if (text == nullptr)
            return lead + var.Name + " is not set (run it as a task of a Slurm job array, sbatch --array)";
        const std::string is = lead + var.Name + " is " + Quote(text) + ", ";
        const std::errc ec = ParseWhole(std::string_view(text), var.Value);
        if (ec == std::errc::result_out_of_range)
            return is + "out of range";
        if (ec != std::errc())
            return is + "not a whole number";
        if (var.Value < var.Least)
            return is + "below " + std::to_string(var.Least);
        var.Given = true;
    }
    const long long id = vars[0].Value, min = vars[1].Value, count = vars[2].Value, step = vars[3].Value;
    if (count > MaxShards)
        return lead + "SLURM_ARRAY_TASK_COUNT is " + std::to_string(count) + ", more than " + std::to_string(MaxShards)
               + " tasks";
    // Recomputes the count from the ends: 0 to 9 in steps of 3 gives 9 / 3 + 1 = 4. The ids 1, 5
    // and 9 with a step of 1 would need 9 tasks but count 3, so a place worked out from the id
    // would be wrong.
    if (vars[4].Given && (vars[4].Value < min || (vars[4].Value - min) / step + 1 != count))
        return lead + "the array's " + std::to_string(count) + " tasks do not fill " + std::to_string(min) + " to "
               + std::to_string(vars[4].Value) + " in steps of " + std::to_string(step)
               + " (a list of ids, or tasks run again); give --shard K/N";
    if (count == 1)
        return lead + "an array of one task cannot tell its place in the grid (a task run again alone looks "
                      "the same); give --shard K/N, such as --shard \"$SLURM_ARRAY_TASK_ID/N\"";
    // Testing id against min first keeps the remainder and the quotient from working on a negative
    // difference.
    if (id < min || (id - min) % step != 0 || (id - min) / step >= count)
        return lead + "task " + std::to_string(id) + " is not one of " + std::to_string(count) + " tasks from "
               + std::to_string(min) + " in steps of " + std::to_string(step);
    // Shards count from 1. Task 7 of an array of 5 starting at 1 in steps of 2 is (7 - 1) / 2 + 1
    // = 4, the same as --shard 4/5.
    O.Shard = {(id - min) / step + 1, count};
    ShardGiven = true;
    return {};
}

// Settles what depends on several options, in an order that matters: parameters first, then
// current and step, then grid, shard and picture file, and the general conflicts last. The first
// complaint ends it.
std::string TParser::Finish()
{
    // Must come before the Param calls, which write their overrides over these values.
    if (O.Pictures.Pattern != nullptr)
        O.Pictures.Params = O.Pictures.Pattern->Params;
    for (const TCellType* cell : O.Pictures.Cells) { // F-I curves of several cells, each with the overrides
        // Starting again from the cell's own values keeps one cell's parameters out of the next
        // one's. O.Params serves as the work space here, because Param writes there, and is set
        // anew after the loop.
        O.Params = cell->Params;
        for (const std::string& text : ParamTexts)
            if (std::string error = Param(text); !error.empty())
                return error;
        O.Pictures.CellParams.push_back(O.Params);
    }
    O.Params = O.Cell->Params; // the parameters follow the cell, whatever the order given
    for (const std::string& text : ParamTexts)
        if (std::string error = Param(text); !error.empty())
            return error;
    // O.Extended is final only now, so --current 100 is accepted even when the option that widens
    // the range follows it.
    if (!CurrentText.empty())
        if (std::string error = CheckCurrent(optCurrent, CurrentText, O.Current); !error.empty())
            return error;
    if (!DtText.empty()) {
        // A pattern's length is judged with its own stimulus, a cell's with the number of sweeps.
        const std::string why = O.Pictures.Pattern != nullptr ? CheckPatternLength(*O.Pictures.Pattern, O.Pictures.Tau)
                                                              : CheckRunLength(O.Dt, O.Sweeps);
        if (!why.empty())
            return Bad(optDt, DtText, why);
    }
    if (!O.Grid.Axes.empty()) {
        // Asks what was given rather than what Output says, since Output shows only the last of
        // these options.
        if (O.Fi.Count > 0 || SpikesGiven)
            return "zandor-sweep: --grid runs its own points; it does not go with --fi or --spikes";
        if (O.Pictures.Wanted())
            return "zandor-sweep: --grid draws a heat map with --plot; it does not go with --atlas or --phase";
        O.Output = TSweepOutput::Grid;
        if (std::string error = CheckGrid(); !error.empty())
            return error;
        if (!O.PlotFile.empty() && O.Grid.Axes.size() != 2)
            return "zandor-sweep: --plot draws a grid of two axes as a heat map; this one has "
                   + std::to_string(O.Grid.Axes.size());
        if (!O.PlotFile.empty() && O.Grid.Points() > MaxHeatPoints)
            return "zandor-sweep: --plot draws a heat map of at most " + std::to_string(MaxHeatPoints) + " points";
    }
    // Tested after the options are all in, because --shard may stand before the --grid or --fi it
    // divides.
    if (ShardGiven && O.Output != TSweepOutput::Grid && O.Output != TSweepOutput::Fi)
        return "zandor-sweep: --shard splits the points of --grid or --fi";
    if (ShardGiven && (!O.PlotFile.empty() || O.Pictures.Cells.size() > 1))
        return "zandor-sweep: --shard writes one slice of the CSV; it does not go with --plot or several --cell";
    // Rows and spikes of a cell are drawn as a strip chart, which is limited to .png; a pattern,
    // an F-I curve or a heat map may also be .svg or .pdf.
    const bool stripChart = O.Output == TSweepOutput::Rows || O.Output == TSweepOutput::Spikes;
    if (!O.PlotFile.empty())
        if (std::string error =
                Why(optPlot, O.PlotFile, PictureFileWhy(O.PlotFile, stripChart && O.Pictures.Pattern == nullptr));
            !error.empty())
            return error;
    return PictureConflicts(O, CellChosen || !CurrentText.empty());
}

} // namespace

// Runs getopt over a private copy of the words, passes each option to TParser and keeps the first
// complaint. Finish runs only when nothing was refused and no word is left over. Because getopt's
// state is global, two threads must not be in here at once.
std::string ParseSweepOptions(const std::vector<std::string>& args, TSweepOptions& options)
{
    std::vector<std::string> copies;
    copies.reserve(args.size() + 1);
    copies.emplace_back("zandor-sweep");
    copies.insert(copies.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers are taken after the last insertion; growing copies later would leave them
    // dangling. getopt expects writable words with the program's name first and a null pointer at
    // the end.
    for (std::string& s : copies)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    TParser parser(options);
    // getopt keeps its place in globals: 0 starts it afresh. "+" stops at the
    // first operand, ":" reports a missing value apart from an unknown option.
    optind = 0;
    // Silences getopt's own messages, so that the caller gets the complaint as text.
    opterr = 0;
    // Leaves out the closing null pointer.
    const int argc = int(argv.size() - 1);
    // The first complaint is the one reported, but the words after it are
    // still read: --help anywhere wins over any of them.
    std::string error;
    for (;;) {
        const int id = getopt_long(argc, argv.data(), "+:h", LongOptions, nullptr);
        if (id == -1)
            break;
        std::string complaint;
        if (id == ':') {
            complaint = "zandor-sweep: " + OptionName(optopt) + " needs a value";
        } else if (id == '?') {
            // getopt names an unknown long option by 0, an unknown short one
            // by its letter, and a known long option given a value by its id.
            // optind may still point past the previous word inside a cluster
            // of short options, so the word itself decides nothing.
            if (optopt == 0)
                complaint = "zandor-sweep: unknown option " + Quote(argv[optind - 1]) + " (see --help)";
            else if (optopt >= optCurrent || optopt == optHelp)
                complaint = "zandor-sweep: " + OptionName(optopt) + " takes no value";
            else
                complaint = "zandor-sweep: unknown option " + Quote(std::string{'-', char(optopt)}) + " (see --help)";
        } else {
            // optarg is null for options without a value, and a string_view must not be built from
            // null.
            complaint = parser.Option(id, optarg != nullptr ? optarg : "");
        }
        if (error.empty())
            error = complaint;
    }
    // Returns before Finish, so with Help set the parameters have not been derived from the cell
    // and the combinations are unchecked.
    if (options.Help)
        return {};
    if (!error.empty())
        return error;
    // Words are left over when getopt met an operand, which includes whatever follows "--".
    if (optind < argc)
        return "zandor-sweep: unexpected argument " + Quote(argv[optind]) + " (see --help)";
    return parser.Finish();
}
