// The command line: GNU conventions through getopt_long, every value checked
// by the request layer before anything is written.
#include "sweep/Options.h"

#include <getopt.h>

#include <cstdio>
#include <ostream>

#include "request/Text.h"
#include "sim/Cells.h"
#include "sim/Patterns.h"

namespace zandor {

namespace {

// getopt's id of a row: its short letter, or 256 and up by its place.
int IdOf(const TOption& o) { return o.Short != 0 ? o.Short : 256 + int(&o - Options().data()); }

const TOption* RowOf(int id)
{
    for (const TOption& o : Options())
        if (o.Kind != TKind::Usage && IdOf(o) == id)
            return &o;
    return nullptr;
}

std::vector<option> LongOptions()
{
    std::vector<option> table;
    for (const TOption& o : Options())
        if (o.Kind != TKind::Usage)
            table.push_back({o.Name.data(), o.Kind == TKind::Flag ? no_argument : required_argument, nullptr, IdOf(o)});
    table.push_back({nullptr, 0, nullptr, 0});
    return table;
}

std::string OptionName(int id)
{
    const TOption* o = RowOf(id);
    return o != nullptr ? "--" + std::string(o->Name) : std::string{'-', char(id)};
}

std::string Dashed(std::string_view field) { return "--" + std::string(field); }

std::string DashedWithValue(std::string_view field, std::string_view value)
{
    return Dashed(field) + " " + std::string(value);
}

std::string Unknown(const std::string& word) { return "zandor-sweep: unknown option " + Quote(word) + " (see --help)"; }

// The table's rows as --help lists them: the left column 20 wide, the help's
// further lines under its first.
std::string OptionHelp()
{
    constexpr size_t Column = 20;
    const std::string indent(2 + Column, ' ');
    std::string s;
    for (const TOption& o : Options()) {
        if (!o.Section.empty())
            s.append("\n").append(o.Section).append("\n");
        const std::string label = !o.Label.empty()    ? std::string(o.Label)
                                  : o.Metavar.empty() ? Dashed(o.Name)
                                                      : DashedWithValue(o.Name, o.Metavar);
        s += "  " + label;
        if (label.size() < Column - 1)
            s += std::string(Column - label.size(), ' ');
        else
            s.append(o.Kind == TKind::Usage ? "   " : "\n")
                .append(o.Kind == TKind::Usage ? "" : indent); // a further use runs on
        for (const char c : o.Help)
            (c == '\n' ? s.append("\n").append(indent) : s.append(1, c));
        s += "\n";
    }
    return s;
}

} // namespace

std::string ToolMessage(const TError& e)
{
    const std::string subject = e.HasValue ? Dashed(e.Field) + " " + Quote(e.Value) + ": " : "";
    return "zandor-sweep: " + subject + Spell(e.Reason, {Dashed, DashedWithValue});
}

int Fail(std::ostream& err, const std::string& message, int code)
{
    err << message << '\n';
    return code;
}

int Fail(std::ostream& err, const TError& error, int code) { return Fail(err, ToolMessage(error), code); }

std::string ParseSweepOptions(const std::vector<std::string>& args, TSweepOptions& options)
{
    std::vector<std::string> copies;
    copies.reserve(args.size() + 1);
    copies.emplace_back("zandor-sweep");
    copies.insert(copies.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& s : copies)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    const std::vector<option> longOptions = LongOptions();
    // getopt keeps its place in globals: 0 starts it afresh. "+" stops at the
    // first operand, ":" reports a missing value apart from an unknown option.
    optind = 0;
    opterr = 0;
    const int argc = int(argv.size() - 1);
    // The first complaint is the one reported, but the words after it are
    // still read: --help anywhere wins over any of them.
    std::string error;
    for (;;) {
        const int id = getopt_long(argc, argv.data(), "+:h", longOptions.data(), nullptr);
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
                complaint = Unknown(argv[optind - 1]);
            else if (RowOf(optopt) != nullptr)
                complaint = "zandor-sweep: " + OptionName(optopt) + " takes no value";
            else
                complaint = Unknown(std::string{'-', char(optopt)});
        } else if (const TError e = SetField(options, *RowOf(id), optarg != nullptr ? optarg : "")) {
            complaint = ToolMessage(e);
        }
        if (error.empty())
            error = complaint;
    }
    if (options.Given.Help) {
        Finish(options);
        return {};
    }
    if (!error.empty())
        return error;
    if (optind < argc)
        return "zandor-sweep: unexpected argument " + Quote(argv[optind]) + " (see --help)";
    const TError e = Finish(options);
    return e ? ToolMessage(e) : std::string();
}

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

std::string PatternListing()
{
    std::string s = "letter name                          a       b      c     d     v0     tau   ms   stimulus\n";
    for (const TPattern& p : Patterns()) {
        char line[320];
        std::snprintf(line, sizeof line, "%-6c %-29s %-7g %-6g %-5g %-5g %-6g %-5g %-4g %s\n", p.Letter, p.Name,
                      p.Params.a, p.Params.b, p.Params.c, p.Params.d, p.V0, p.Tau, p.Duration, p.Stimulus);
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
           + OptionHelp()
           + "\n"
             "A repeated option takes its last value, except --cell, --param and --grid, which\n"
             "add up; --help wins over any other option. Cell and pattern names match in any\n"
             "case.\n"
             "\n"
             "Cells (C pF, k nS/mV, potentials mV, a 1/ms, b nS, d pA; start v = vr, u = 0):\n"
           + CellListing()
           + "\n"
             "Exit status: 0 done; 1 write error; 2 bad command line; 3 the state became not\n"
             "finite (the rows already written are valid; try a smaller --dt).\n";
}

} // namespace zandor
