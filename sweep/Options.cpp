// The command line: GNU conventions through getopt_long, every value checked
// by the request layer before anything is written.
#include "sweep/Options.h"

#include <cstdio>
#include <ostream>

#include "request/Text.h"
#include "sim/Cells.h"
#include "sim/Patterns.h"

namespace zandor {

// Supplies the tool's name to the two-argument overload, so messages made here share one prefix.
std::string ToolMessage(const TError& e) { return ToolMessage("zandor-sweep", e); }

// Hands the code back unchanged, so a caller can report and leave in one return statement.
int Fail(std::ostream& err, const std::string& message, int code)
{
    err << message << '\n';
    return code;
}

// ToolMessage yields a string, so this calls the overload above and does not recurse.
int Fail(std::ostream& err, const TError& error, int code) { return Fail(err, ToolMessage(error), code); }

std::string ParseSweepOptions(const std::vector<std::string>& args, TSweepOptions& options)
{
    return ParseCommandLine("zandor-sweep", args, options);
}

// The heading's spacing repeats the field widths of the row format below, so a changed width must
// be changed in both.
std::string CellListing()
{
    std::string s = "cell  C      k     vr     vt     vpeak  a      b       c      d      rules\n";
    for (const TCellType& t : CellTypes()) {
        const TCellParams& p = t.Params;
        // Cells under the TC and RTN rules have two values of b, shown as a pair: 2 and 10 become
        // "2/10". The column is therefore printed as text.
        const std::string b = t.Rule == TCellRule::TC || t.Rule == TCellRule::RTN
                                  ? Printf("%g", t.BLow) + "/" + Printf("%g", t.BHigh)
                                  : Printf("%g", p.b);
        // snprintf cuts a row at 255 characters, and a cut row would lose its line break.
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
        // Widths are minimums: a name longer than 29 characters is printed whole and pushes the
        // later columns right.
        std::snprintf(line, sizeof line, "%-6c %-29s %-7g %-6g %-5g %-5g %-6g %-5g %-4g %s\n", p.Letter, p.Name,
                      p.Params.a, p.Params.b, p.Params.c, p.Params.d, p.V0, p.Tau, p.Duration, p.Stimulus);
        s += line;
    }
    return s;
}

// The cell table is built from CellTypes() at each call, so the help follows the table. The exit
// codes are plain text and must be kept in step with those passed to Fail, such as 1 for a failed
// picture.
std::string SweepUsage()
{
    return "usage: zandor-sweep [OPTION]...\n"
           "Runs the window's neuron, or another cell of Izhikevich's simple model, from its\n"
           "start state through 1000 ms sweeps and writes CSV to standard output: one row per\n"
           "cycle, or per spike (--spikes), or per current (--fi).\n"
           "\n"
           + OptionHelp(SweepJobs)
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
