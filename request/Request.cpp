/*
 * Builds a checked TRequest in two steps. SetField takes one field at a time: it reads the text by
 * the row's kind, lets the row store the value and completes the error if there is one. Finish
 * runs once after the last field, applies the parameter overrides, checks the rules between fields
 * and settles the job, so an option need not come after those its check depends on. Network
 * requests leave Finish early for CheckNetwork. Messages name fields as {name}, which Spell turns
 * into each front end's own wording.
 */
#include "request/Request.h"

#include <algorithm>
#include <cctype>
#include <climits>

#include "request/Checks.h"

namespace zandor {

namespace {

// The current slider's range, kept for the window's replay.
constexpr float SliderFrom = 1e-6f;
constexpr float SliderTo = 70.0f;
constexpr long long MaxHeatPoints = 1000000;

// An extension in either case: r.PNG is a picture as much as r.png.
bool EndsWith(std::string_view text, std::string_view end)
{
    // Equal lengths fail too, so a name that is nothing but ".png" is refused.
    if (text.size() <= end.size())
        return false;
    const std::string_view tail = text.substr(text.size() - end.size());
    // The casts matter: tolower is undefined for a negative char other than EOF.
    return std::equal(tail.begin(), tail.end(), end.begin(),
                      [](char a, char b) { return std::tolower((unsigned char)a) == std::tolower((unsigned char)b); });
}

// FROM:TO:STEP; form when it is not three numbers at all, else the reason
// a number is refused as --current words it ("FROM: not a finite number").
std::string ReadRange(std::string_view text, TValue& v, const std::string& form)
{
    const auto c1 = text.find(':'), c2 = c1 == text.npos ? text.npos : text.find(':', c1 + 1);
    if (c2 == text.npos)
        return form;
    const std::string_view texts[3] = {text.substr(0, c1), text.substr(c1 + 1, c2 - c1 - 1), text.substr(c2 + 1)};
    double* values[3] = {&v.From, &v.To, &v.Step};
    const char* names[3] = {"FROM", "TO", "STEP"};
    std::string why[3];
    // This pass looks at all three parts before any complaint about one, so inf:x:1 gets the form
    // and not a remark about FROM. It depends on ParseNumber's exact words "not a number";
    // changing them there would break this test.
    for (int i = 0; i < 3; ++i)
        if ((why[i] = ParseNumber(texts[i], *values[i])) == "not a number")
            return form;
    for (int i = 0; i < 3; ++i)
        if (!why[i].empty())
            return std::string(names[i]) + ": " + why[i];
    return {};
}

// The text read by the field's kind; the reason when it cannot be.
std::string Read(const TOption& o, std::string_view text, TValue& v)
{
    // Set for all kinds, since those that fall to default leave the text to Apply. The view is
    // valid only as long as the caller's text.
    v.Row = &o;
    v.Text = text;
    switch (o.Kind) {
    case TKind::Number: return ParseNumber(text, v.Number);
    case TKind::Whole: {
        // Read unsigned where no value is negative: a seed takes all of 64 bits.
        const bool negative = !text.empty() && text[0] == '-';
        const std::errc ec = negative ? ParseWhole(text, v.Whole) : ParseWhole(text, v.Unsigned);
        // An out-of-range result goes on, to be reported with the row's bounds instead of as no
        // number.
        if (ec != std::errc() && ec != std::errc::result_out_of_range)
            return Hexadecimal(text) ? "not a decimal number" : "not a whole number";
        // A seed above LLONG_MAX is clamped here, but Unsigned keeps it exactly.
        if (!negative)
            v.Whole = v.Unsigned > std::uint64_t(LLONG_MAX) ? LLONG_MAX : (long long)v.Unsigned;
        const long long lo = (long long)o.Lo;
        // 2^64 does not fit in 64 bits, so converting such a Hi would be undefined; the maximum is
        // taken directly.
        const std::uint64_t hi = o.Hi >= 18446744073709551615.0 ? UINT64_MAX : std::uint64_t(o.Hi);
        // A negative value needs only the lower bound, since hi is unsigned. The test lo <= 0
        // keeps a negative lo from becoming a huge unsigned number. With 1 to 1000, "0" fails as 0
        // < 1 and "-5" as -5 < 1.
        const bool inside = ec == std::errc()
                            && (negative ? v.Whole >= lo : (lo <= 0 || v.Unsigned >= std::uint64_t(lo)) && v.Unsigned <= hi);
        std::string why;
        if (!inside)
            why.append("outside ").append(std::to_string(lo)).append(" to ").append(std::to_string(hi));
        if (!inside && !o.Unit.empty())
            why.append(" ").append(o.Unit);
        return why;
    }
    case TKind::Window: {
        const auto comma = text.find(',');
        int lo, hi;
        if (comma == text.npos || ParseWhole(text.substr(0, comma), lo) != std::errc()
            || ParseWhole(text.substr(comma + 1), hi) != std::errc())
            return "expected MIN,MAX as whole milliseconds";
        v.Lo = lo;
        v.Hi = hi;
        return CheckWindow(v.Lo, v.Hi);
    }
    case TKind::Range: return ReadRange(text, v, "expected FROM:TO:STEP in " + std::string(o.Unit));
    case TKind::Axis: {
        const auto eq = text.find('=');
        v.Name = text.substr(0, eq);
        const std::string form = "expected NAME=FROM:TO:STEP";
        return eq != text.npos ? ReadRange(text.substr(eq + 1), v, form) : form;
    }
    default: return {};
    }
}

// NAME=VALUE of a parameter, into the cell's parameters or the pattern's.
TError Param(TRequest& r, const std::string& text)
{
    const auto eq = text.find('=');
    if (eq == std::string::npos)
        return FieldError("param", text, "expected NAME=VALUE");
    const std::string_view name = std::string_view(text).substr(0, eq);
    double value;
    std::string why = ParseNumber(std::string_view(text).substr(eq + 1), value);
    // The target depends on whether a pattern was given, which is why the overrides wait for
    // Finish.
    if (why.empty())
        why = r.Pattern != nullptr ? CheckPatternParam(name, value, r.PatternParams)
                                   : CheckParam(name, value, r.Params, r.FixedB);
    return why.empty() ? TError{} : FieldError("param", text, why);
}

TError Params(TRequest& r)
{
    for (const std::string& text : r.Given.Params)
        if (TError e = Param(r, text))
            return e;
    return {};
}

// Checked once every field is read: the range depends on them.
TError CheckGivenCurrent(const TRequest& r)
{
    const std::string& text = r.Given.Current;
    if (!r.Given.Extended) {
        // Both sides are floats widened to double, so a given 1e-06 rounds to the same float as
        // SliderFrom and is inside. Written as a negation, the test refuses NaN as well.
        if (!(double(r.Current) >= double(SliderFrom) && double(r.Current) <= double(SliderTo)))
            return FieldError("current", text,
                              "outside 1e-06 to 70 pA, the window's slider (any option but {window}, {sweeps} and "
                              "{jobs} opens -1000 to 10000)");
        return {};
    }
    if (std::string why = CheckCurrent(r.Current); !why.empty())
        return FieldError("current", text, why);
    return {};
}

// The grid's values against the cell's rules: the same ranges as the
// current and the parameters.
TError CheckGrid(const TRequest& r)
{
    std::vector<std::string> params;
    for (const std::string& param : r.Given.Params)
        params.push_back(param.substr(0, param.find('=')));
    // Carried from axis to axis by reference, so it has to start outside the loop.
    long long points = 1;
    for (size_t i = 0; i < r.Grid.Axes.size(); ++i) {
        const TGridAxis& axis = r.Grid.Axes[i];
        TPatternParams probe{};
        // probe is scratch: the call only tells whether a pattern has a parameter of this name.
        if (r.Pattern != nullptr && PatternParamField(probe, axis.Name) == nullptr)
            return FieldError("grid", r.Given.Axes[i],
                              axis.Name == "current"
                                  ? "a pattern's current is the paper's protocol; its axes are a, b, c, d"
                                  : "a pattern has the parameters a, b, c and d");
        if (std::string why = CheckGridValues(axis, !r.Given.Current.empty(), params, points); !why.empty())
            return FieldError("grid", r.Given.Axes[i], why);
    }
    return {};
}

TError GridRules(TRequest& r)
{
    if (r.Fi.Count > 0 || r.Given.Spikes)
        return RuleError("{grid} runs its own points; it does not go with {fi} or {spikes}");
    if (!r.AtlasFile.empty() || !r.PhaseFile.empty())
        return RuleError("{grid} draws a heat map with {plot}; it does not go with {atlas} or {phase}");
    r.Given.Output = TJob::Grid;
    if (TError e = CheckGrid(r))
        return e;
    if (!r.PlotFile.empty() && r.Grid.Axes.size() != 2)
        return RuleError("{plot} draws a grid of two axes as a heat map; this one has "
                         + std::to_string(r.Grid.Axes.size()));
    if (!r.PlotFile.empty() && r.Grid.Points() > MaxHeatPoints)
        return RuleError("{plot} draws a heat map of at most " + std::to_string(MaxHeatPoints) + " points");
    return {};
}

// The combinations of patterns and pictures that do not go together.
TError PictureRules(const TRequest& r)
{
    // The window, sweeps and baseline are compared with their defaults, so --sweeps 1 spelled out
    // beside --feature passes.
    const bool cellRun =
        r.Given.Cell || !r.Given.Current.empty() || r.WindowMin != 1 || r.WindowMax != 1000 || r.Sweeps != 1
        || r.Baseline != 1;
    // SetField leaves atlas and help out of Fields, so a count above 0 means some other option.
    if (!r.AtlasFile.empty() && r.Given.Fields > 0)
        return RuleError("{atlas} draws the 20 patterns as they are; it takes no other option");
    if (r.Pattern != nullptr && (cellRun || r.Given.Output == TJob::Fi))
        return RuleError(
            "{feature} runs the pattern's own stimulus; not with {cell}, {current}, {window}, "
            "{baseline}, {sweeps} or {fi}");
    if (r.Given.Output == TJob::Fi && !r.PhaseFile.empty())
        return RuleError("{phase} draws one run; it does not go with {fi}");
    return {};
}

// The order of the tests is the precedence: help and the lists win over the atlas, a grid over a
// single pattern, and a pattern over a phase portrait, so --feature with --phase is a Pattern job.
TJob JobOf(const TRequest& r)
{
    const auto& g = r.Given;
    if (g.Help || g.Version || g.ListCells || g.ListFeatures)
        return g.Help ? TJob::Help : g.Version ? TJob::Version : g.ListCells ? TJob::ListCells : TJob::ListFeatures;
    if (!r.AtlasFile.empty())
        return TJob::Atlas;
    if (g.Output == TJob::Grid)
        return r.Pattern != nullptr ? TJob::PatternGrid : TJob::Grid;
    if (r.Pattern != nullptr)
        return TJob::Pattern;
    if (g.Output == TJob::Fi)
        return TJob::Fi;
    if (!r.PhaseFile.empty())
        return TJob::Phase;
    return g.Output == TJob::Spikes ? TJob::Spikes : TJob::Rows;
}

} // namespace

TError SetField(TRequest& r, const TOption& o, std::string_view text)
{
    if ((o.Jobs & r.Front) == 0)
        return RuleError("internal error: the field " + std::string(o.Name) + " is another front end's");
    // The atlas takes no other field; --help goes with any.
    r.Given.Fields += o.Name == "atlas" || o.Name == "help" ? 0 : 1;
    // Once a field that the window's replay does not take has been given, this stays true and
    // opens the current's wider range in CheckGivenCurrent.
    r.Given.Extended = r.Given.Extended || !o.Replay;
    TValue v;
    TError e;
    if (std::string why = Read(o, text, v); !why.empty())
        e = {{}, {}, true, why};
    else
        e = o.Apply(r, v);
    // Fills in reasons about the value itself, which come without a field; other errors pass
    // unchanged.
    if (e && e.HasValue && e.Field.empty()) {
        e.Field = o.Name;
        e.Value = text;
    }
    return e;
}

// Looks only among the rows of the request's front end, so jobs and no-header find the right one
// of their two rows.
TError SetField(TRequest& r, std::string_view name, std::string_view text)
{
    const TOption* o = FindOption(name, r.Front);
    if (o == nullptr)
        return RuleError("internal error: no field " + std::string(name));
    return SetField(r, *o, text);
}

// Must run once, after the last SetField: CellParams only grows, and a second call would add each
// cell's parameters again. The order inside matters, as the overrides need the cell or pattern
// first and JobOf reads the output that GridRules may set.
TError Finish(TRequest& r)
{
    if (r.Given.Help) { // wins over anything else given
        r.Job = TJob::Help;
        return {};
    }
    if (r.Front == NetworkJobs) {
        r.Job = r.Given.Version ? TJob::Version : TJob::Network;
        return r.Given.Version ? TError{} : CheckNetwork(r.Net);
    }
    // Has to come before any call of Params, or this copy would wipe out the overrides of a, b, c
    // and d.
    if (r.Pattern != nullptr)
        r.PatternParams = r.Pattern->Params;
    for (const TCellType* cell : r.Cells) { // F-I curves of several cells, each with the overrides
        r.Params = cell->Params;
        if (TError e = Params(r))
            return e;
        r.CellParams.push_back(r.Params);
    }
    r.Params = r.Cell->Params; // the parameters follow the cell, whatever the order given
    if (TError e = Params(r))
        return e;
    if (!r.Given.Current.empty())
        if (TError e = CheckGivenCurrent(r))
            return e;
    if (!r.Given.Dt.empty()) {
        const std::string why =
            r.Pattern != nullptr ? CheckPatternLength(*r.Pattern, r.Tau) : CheckRunLength(r.Dt, r.Sweeps);
        if (!why.empty())
            return FieldError("dt", r.Given.Dt, why);
    }
    if (!r.Grid.Axes.empty())
        if (TError e = GridRules(r))
            return e;
    const TJob output = r.Given.Output;
    if (r.Given.Shard && output != TJob::Grid && output != TJob::Fi)
        return RuleError("{shard} splits the points of {grid} or {fi}");
    if (r.Given.Shard && (!r.PlotFile.empty() || r.Cells.size() > 1))
        return RuleError("{shard} writes one slice of the CSV; it does not go with {plot} or several {cell}");
    // Only a cell's own sweeps are drawn as a strip chart; curves, heat maps and patterns may also
    // be .svg or .pdf.
    const bool stripChart = output == TJob::Rows || output == TJob::Spikes;
    if (!r.PlotFile.empty())
        if (std::string why = PictureFileWhy(r.PlotFile, stripChart && r.Pattern == nullptr); !why.empty())
            return FieldError("plot", r.PlotFile, why);
    if (TError e = PictureRules(r))
        return e;
    r.Job = JobOf(r);
    return {};
}

std::string PictureFileWhy(std::string_view file, bool pngOnly)
{
    if (EndsWith(file, ".png") || (!pngOnly && (EndsWith(file, ".svg") || EndsWith(file, ".pdf"))))
        return {};
    return pngOnly ? "the strip chart is written as .png only" : "the file name must end in .png, .svg or .pdf";
}

std::string HdfFileWhy(std::string_view file)
{
    if (EndsWith(file, ".h5") || EndsWith(file, ".hdf5") || EndsWith(file, ".hdf"))
        return {};
    return "the file name must end in .h5, .hdf5 or .hdf (the file is HDF5)";
}

// For "{shard} slurm" the braces are at 0 and 6, the front end's name for shard is written, and "
// slurm" is copied as the rest. Names are looked up among both tools' rows, and an unknown one
// stays in its braces.
std::string Spell(std::string_view reason, const TSpelling& spelling)
{
    std::string out;
    for (size_t i = 0; i < reason.size();) {
        // Either brace missing gives close = npos, so one test covers both.
        const size_t open = reason.find('{', i), close = open == reason.npos ? open : reason.find('}', open);
        if (close == reason.npos) {
            out += reason.substr(i);
            break;
        }
        const std::string_view inside = reason.substr(open + 1, close - open - 1);
        const size_t eq = inside.find('=');
        const std::string_view name = inside.substr(0, eq);
        out += reason.substr(i, open - i);
        if (FindOption(name) == nullptr)
            out += reason.substr(open, close + 1 - open);
        else if (eq == inside.npos)
            out += spelling.Name(name);
        else
            out += spelling.WithValue(name, inside.substr(eq + 1));
        // Goes on past the brace in the reason, so the inserted spelling is not scanned again.
        i = close + 1;
    }
    return out;
}

} // namespace zandor
