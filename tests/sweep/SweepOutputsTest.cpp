/*
 * Tests what the sweep tool writes: rows, error lines, exit codes and help. The --fi statistics
 * are recomputed from the --spikes output of the same run, so the two paths check each other.
 * Tables of arguments then cover what is refused, what is just accepted, and which of several
 * options wins. Exit codes tell the outcomes apart: 0 for success, 1 for a failed write, 2 for bad
 * input and 3 for a state that is no longer finite. The last test uses a stream buffer that fills
 * up to see that output stops there.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <streambuf>

#include "tests/sweep/SweepRunTest.h"

using zandor::ParseSweepOptions;
using zandor::RunSweepTool;
using zandor::SweepUsage;
using zandor::TFigure;
using zandor::TFigureDrawer;
using zandor::TSweepOptions;

namespace {

// --fi's counts, latency and mean interval, recomputed from --spikes.
TEST(SweepOutputs, FiRowsAgreeWithTheSpikesOfTheSameRuns)
{
    // Two sweeps, so that statistics which must not reach across a sweep boundary are put to the
    // test.
    const std::vector<std::string> common{"--window", "200,800", "--sweeps", "2"};
    for (const char* cell : {"RS", "CH", "LTS"}) {
        auto fiArgs = common;
        fiArgs.insert(fiArgs.end(), {"--cell", cell, "--fi", "0:400:100"});
        const TToolRun fi = RunSweep(fiArgs);
        ASSERT_EQ(fi.code, 0) << fi.err;
        const auto rows = SplitLines(fi.out);
        // The header and the five currents 0, 100, 200, 300 and 400.
        ASSERT_EQ(rows.size(), 6u);
        EXPECT_EQ(rows[0], "current_pA,spikes,rate_hz,first_spike_ms,mean_isi_ms,cv_isi");
        for (size_t i = 1; i < rows.size(); ++i) {
            const auto f = SplitFields(rows[i]);
            ASSERT_EQ(f.size(), 6u) << rows[i];
            auto spikeArgs = common;
            // The current is passed as the --fi row printed it, so both runs use the same value.
            spikeArgs.insert(spikeArgs.end(), {"--cell", cell, "--current", f[0], "--spikes"});
            const auto spikes = SplitLines(RunSweep(spikeArgs).out);
            // Sweep s starts at (s - 1) * 1002 ms of the run at --dt 1.
            std::vector<std::vector<double>> inWindow(2);
            for (size_t j = 1; j < spikes.size(); ++j) {
                const auto s = SplitFields(spikes[j]);
                const int sweep = std::stoi(s[0]);
                // Spike times run on through the sweeps, while the window is given within one. A
                // spike at 1305 in sweep 2 is at 303 of its sweep.
                const double x = std::stod(s[1]) - (sweep - 1) * 1002.0;
                // Strict on both sides, since the window's end points are not part of it.
                if (x > 200 && x < 800)
                    inWindow[size_t(sweep - 1)].push_back(x);
            }
            const size_t count = inWindow[0].size() + inWindow[1].size();
            SCOPED_TRACE(std::string(cell) + " " + rows[i]);
            EXPECT_EQ(f[1], std::to_string(count));
            // 201 to 799 is 599 cycles of 1 ms, or 0.599 s a sweep and 1.198 s for both.
            EXPECT_NEAR(std::stod(f[2]), count / (2 * 0.599), 1e-6); // cycles 201..799
            if (count == 0) {
                // Joining the three fields checks in one go that latency, mean and coefficient are
                // all left empty, not printed as 0.
                EXPECT_EQ(f[3] + f[4] + f[5], "");
                continue;
            }
            // The latency comes from the earliest sweep with a spike in the window, and counts
            // from the window's start: a spike at 303 gives 103.
            const auto& first = inWindow[0].empty() ? inWindow[1] : inWindow[0];
            EXPECT_DOUBLE_EQ(std::stod(f[3]), first[0] - 200);
            double sum = 0;
            size_t n = 0;
            // Gaps are taken inside each sweep. The stretch from the last spike of one sweep to
            // the first of the next is no interval.
            for (const auto& sweep : inWindow)
                for (size_t j = 1; j < sweep.size(); ++j, ++n)
                    sum += sweep[j] - sweep[j - 1];
            // Spikes alone do not make an interval: one in each sweep gives a count of 2 but n =
            // 0.
            if (n > 0) {
                EXPECT_NEAR(std::stod(f[4]), sum / double(n), 1e-6);
            }
            // The coefficient needs two intervals, and the field must be empty exactly when there
            // are fewer.
            EXPECT_EQ(f[5].empty(), n < 2);
            if (n >= 2) { // the deviation over all n intervals, not n - 1
                double squares = 0;
                for (const auto& sweep : inWindow)
                    for (size_t j = 1; j < sweep.size(); ++j)
                        squares += std::pow(sweep[j] - sweep[j - 1] - sum / double(n), 2);
                // The coefficient is the deviation divided by the mean. Intervals of 100 and 140
                // have mean 120 and deviation 20, which gives 0.1667.
                EXPECT_NEAR(std::stod(f[5]), std::sqrt(squares / double(n)) / (sum / double(n)), 1e-6);
            }
        }
    }
}

// Rows at the edges of what is defined. RS at 53 pA fires twice: one
// interval has a mean but no deviation. At --dt 0.5 the window 200,800 holds
// the cycles 200.5 to 799.5, 1199 of 0.5 ms: the rate is spikes per 0.5995 s.
TEST(SweepOutputs, FiRowsAtTheEdgesOfWhatIsDefined)
{
    const TToolRun two = RunSweep({"--cell", "RS", "--fi", "53:53:1", "--no-header"});
    ASSERT_EQ(two.code, 0) << two.err;
    const auto f = SplitFields(SplitLines(two.out).at(0));
    ASSERT_EQ(f.size(), 6u) << two.out;
    EXPECT_EQ(f[1], "2");
    EXPECT_NE(f[4], "") << "one interval has a mean";
    EXPECT_EQ(f[5], "") << "one interval has no coefficient of variation";

    const TToolRun half =
        RunSweep({"--cell", "RS", "--window", "200,800", "--dt", "0.5", "--fi", "100:100:1", "--no-header"});
    ASSERT_EQ(half.code, 0) << half.err;
    const auto h = SplitFields(SplitLines(half.out).at(0));
    ASSERT_EQ(h.size(), 6u) << half.out;
    // With no spikes the rate check below would compare 0 with 0 and show nothing about the
    // window's length.
    ASSERT_GT(std::stoi(h[1]), 0);
    EXPECT_NEAR(std::stod(h[2]), std::stoi(h[1]) / 0.5995, 1e-6) << half.out;
}

TEST(SweepOutputs, JobsDoNotChangeTheOutput)
{
    // 3000 pA in steps of 7.5 is 400 steps, hence 401 points, enough work to be shared among
    // threads.
    const std::vector<std::string> args{"--cell", "IB", "--fi", "-1000:2000:7.5"};
    auto one = args, two = args;
    one.insert(one.end(), {"--jobs", "1"});
    two.insert(two.end(), {"--jobs=2"});
    const TToolRun a = RunSweep(one), b = RunSweep(two);
    ASSERT_EQ(a.code, 0) << a.err;
    EXPECT_EQ(SplitLines(a.out).size(), 1u + 401);
    // The text must match byte for byte, so rows have to come out in the order of the axis, not in
    // the order the jobs finish.
    EXPECT_EQ(a.out, b.out);
    // The same holds when --jobs is left out.
    EXPECT_EQ(a.out, RunSweep(args).out);
}

TEST(SweepOutputs, NonFiniteStateStopsWithExit3AndValidRows)
{
    // In the last case FS holds out at 0 and 50 pA and fails at 100. The message must name that
    // first failing point of the axis even though two jobs share the work.
    const struct {
        std::vector<std::string> args;
        const char* mentions;
    } cases[] = {
        {{"--cell", "FS", "--current", "150"}, "FS"},
        {{"--cell", "FS", "--current", "150", "--dt", "0.5", "--spikes"}, "--dt 0.5"},
        {{"--cell", "FS", "--fi", "0:300:50", "--jobs", "2"}, "FS at 100 pA"},
    };
    for (const auto& c : cases) {
        const TToolRun r = RunSweep(c.args);
        EXPECT_EQ(r.code, 3) << c.mentions;
        EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("smaller --dt"), std::string::npos) << r.err;
        // One newline means one line, however many jobs were running.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        const auto lines = SplitLines(r.out);
        ASSERT_GE(lines.size(), 2u) << "the rows before the failure are kept";
        // Empty fields are allowed, because a statistic may be undefined; a printed inf or nan is
        // not.
        for (size_t i = 1; i < lines.size(); ++i)
            for (const std::string& f : SplitFields(lines[i]))
                EXPECT_TRUE(f.empty() || std::isfinite(std::stod(f))) << lines[i];
    }
    // The advice in the message holds: the same cell and current run through at a quarter of the
    // step.
    EXPECT_EQ(RunSweep({"--cell", "FS", "--current", "150", "--dt", "0.25"}).code, 0);
}

TEST(SweepOutputs, BadInputWritesOneLineToStderrOnlyAndExits2)
{
    // Values are judged as the single they round to. 70.0001 stays above 70, d=1e39 is beyond the
    // largest single, and --dt 1e-50 becomes 0. --dt 1e-45 becomes the least subnormal, about
    // 1.4e-45, so its cycle count reads 7.14e+47 and not 1e+48. At 1e-6 a sweep is 1e9 cycles and
    // 1000 sweeps reach 1e12. A line break inside a value is shown escaped, which keeps the
    // message on one line.
    const struct {
        std::vector<std::string> args;
        std::string mentions;
    } cases[] = {
        {{"--current", "abc"}, "--current 'abc'"},
        {{"--current", "70.0001"}, "--current '70.0001'"},
        {{"--current", "0"}, "--current '0'"},
        {{"--current", "nan"}, "--current 'nan'"},
        {{"--current", "5x"}, "--current '5x'"},
        {{"--current"}, "--current needs a value"},
        {{"--window", "0,1000"}, "--window '0,1000'"},
        {{"--window", "1,1001"}, "--window '1,1001'"},
        {{"--window", "600,500"}, "--window '600,500'"},
        {{"--window", "5"}, "--window '5'"},
        {{"--window", "1.5,10"}, "--window '1.5,10'"},
        {{"--sweeps", "0"}, "--sweeps '0'"},
        {{"--sweeps", "1001"}, "--sweeps '1001'"},
        {{"--sweeps", "two"}, "--sweeps 'two'"},
        {{"--frobnicate"}, "'--frobnicate'"},
        {{"--sweeps=0"}, "--sweeps '0'"},
        {{"--current", "1\n2"}, "'1\\n2'"},
        {{"--current", "1e400"}, "out of range"},
        // The window's range with no option beyond these three, and the error says so.
        {{"--current", "100", "--window", "2,900", "--sweeps", "2", "--jobs", "1"},
         "outside 1e-06 to 70 pA, the window's slider (any option but --window, --sweeps and --jobs opens"},
        {{"--cell", "RS", "--current", "10000.01"}, "-1000 to 10000"},
        {{"--cell", "RS", "--current", "-1000.5"}, "-1000 to 10000"},
        {{"--current", std::string(300, '7')}, "..."},
        {{"--cell", "XY"}, "--cell 'XY'"},
        {{"--cell", "R"}, "--cell 'R'"},
        {{"--param", "C=0"}, "C must be above 0"},
        {{"--param", "C=-1"}, "C must be above 0"},
        {{"--param", "a=inf"}, "--param 'a=inf'"},
        {{"--param", "a=nan"}, "--param 'a=nan'"},
        {{"--param", "d=1e39"}, "--param 'd=1e39'"},
        {{"--param", "tau=1"}, "unknown parameter"},
        {{"--param", "k"}, "NAME=VALUE"},
        {{"--dt", "0"}, "--dt '0'"},
        {{"--dt", "1.5"}, "--dt '1.5'"},
        {{"--dt", "-0.1"}, "--dt '-0.1'"},
        {{"--dt", "1e-50"}, "--dt '1e-50'"},
        {{"--fi", "1:2"}, "FROM:TO:STEP"},
        // Below the least subnormal a number reads as 0, as strtod reads it.
        {{"--fi", "0:10:1e-400"}, "--fi '0:10:1e-400': needs FROM <= TO and STEP > 0"},
        {{"--fi", "nan:10:1"}, "--fi 'nan:10:1': FROM: not a finite number"},
        {{"--fi", "0:x:1"}, "expected FROM:TO:STEP"},
        // Steps so small that the run never ends, or whose clock stops.
        {{"--dt", "1e-12", "--spikes"},
         "--dt '1e-12': the run would take 1e+15 cycles (1000/dt + 2 a sweep), more "
         "than 1e+11; take a larger step"},
        {{"--dt", "1e-45", "--spikes"}, "--dt '1e-45': the run would take 7.14e+47 cycles"},
        {{"--dt", "1e-6", "--sweeps", "1000"}, "1e+12 cycles (1000/dt + 2 a sweep, 1000 sweeps)"},
        {{"--dt", "1e-9", "--fi", "0:10:5"}, "--dt '1e-9': the run would take"},
        {{"--feature", "A", "--dt", "1e-30"}, "--dt '1e-30': the run would take 1e+32 steps (100 ms / dt + 1)"},
        {{"--feature", "A", "--grid", "a=0.02:0.02:1", "--dt", "1e-45"}, "--dt '1e-45': the run would take"},
        {{"--fi", "5:1:1"}, "FROM <= TO"},
        {{"--fi", "0:10:0"}, "STEP > 0"},
        {{"--fi", "0:20000:1"}, "-1000 to 10000"},
        {{"--fi", "-1000:10000:0.001"}, "more than"},
        {{"--jobs", "0"}, "--jobs '0'"},
        {{"--plot", ""}, "--plot ''"},
        {{"--fi", "0:10:1", "--plot", "x.png"}, "--plot"},
        {{"--spikes=1"}, "--spikes takes no value"},
        {{"--dt"}, "--dt needs a value"},
        {{"-q"}, "'-q'"},
        {{"--spikes", "-xq"}, "unknown option '-x'"}, // inside a cluster of short options
        {{"--help=yes"}, "--help takes no value"},
        {{"stray"}, "'stray'"},
        {{"--", "--help"}, "'--help'"},
    };
    // Each case names the option or the reason it expects, so a complaint about something else
    // fails the test.
    for (const auto& c : cases)
        ExpectRefused(c.args, c.mentions);
}

TEST(SweepOutputs, AcceptsTheNewRangeEndsAndGnuForms)
{
    // Several cases sit just inside a limit. 10000.0001 rounds to 10000 as a single, where
    // 10000.01 does not. 999 sweeps at 1e-5 are about 9.99e10 cycles, under the 1e11 allowed, and
    // one sweep more would pass it. Pattern A lasts 100 ms, so 1.1e-9 gives about 9.1e10 steps.
    for (const auto& args :
         std::vector<std::vector<std::string>>{{"--cell", "RS", "--current", "-1000"},
                                               {"--cell", "RS", "--current", "10000.0001"}, // rounds to 10000's single
                                               {"--cell", "RS", "--current", "-1000.00001"},
                                               {"--dt", "1"},
                                               {"--dt", "1e-3"},
                                               {"--dt", "2e-8"}, // 5e10 cycles: long, but within the limit
                                               {"--dt", "1e-5", "--sweeps", "999"},
                                               {"--feature", "A", "--dt", "1.1e-9"},
                                               {"--current", "100", "--no-header"}, // any other option widens
                                               {"--current", "100", "--phase", "p.png"},
                                               {"--cell", "rtn"}, // names in any case, as patterns'
                                               {"--cur", "5"},    // an unambiguous abbreviation
                                               {"--fi", "-1000:10000:1"},
                                               {"-h"}}) {
        // Fresh options for each case, and parsing only: some of these runs would take far too
        // long to carry out.
        TSweepOptions o;
        EXPECT_EQ(ParseSweepOptions(args, o), "") << args[0] << " " << args.back();
    }
}

// --help wins over anything else on the line, a complaint included; of a
// repeated option the last value counts.
TEST(SweepOutputs, HelpWinsAndTheLastOfARepeatedOptionCounts)
{
    // Help has to win before and after the faulty argument, over a conflict between options, when
    // an option after it lacks its value, and from inside a cluster of short options next to an
    // unknown letter.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--atlas", "a.png", "--help"},
             {"--frobnicate", "--help"},
             {"--current", "abc", "-h"},
             {"--grid", "a=0:1:1", "--fi", "0:1:1", "--help"},
             {"--help", "--dt"},
             {"--spikes", "-xh"},
             {"-hq"},
         }) {
        const TToolRun r = RunSweep(args);
        EXPECT_EQ(r.code, 0) << args[0] << ": " << r.err;
        // Compared with the whole usage text, so a complaint mixed into the output would fail as
        // well.
        EXPECT_EQ(r.out, SweepUsage()) << args[0];
    }
    // Each predicate looks at the parsed field and holds for the last value alone. For example
    // 0:2:1 has the three points 0, 1 and 2, where the earlier 0:10:1 would have 11. Pattern
    // letters are taken in either case, so b selects B.
    const struct {
        std::vector<std::string> args;
        bool (*holds)(const TSweepOptions&);
    } cases[] = {
        {{"--atlas", "a.png", "--atlas", "b.svg"},
         [](const TSweepOptions& o) { return o.AtlasFile == "b.svg"; }},
        {{"--dt", "0.5", "--dt", "0.25"}, [](const TSweepOptions& o) { return o.Dt == 0.25f; }},
        {{"--feature", "A", "--feature", "b"},
         [](const TSweepOptions& o) { return o.Pattern->Letter == 'B'; }},
        {{"--fi", "0:10:1", "--fi", "0:2:1"}, [](const TSweepOptions& o) { return o.Fi.Count == 3; }},
        {{"--phase", "a.png", "--phase", "b.pdf"},
         [](const TSweepOptions& o) { return o.PhaseFile == "b.pdf"; }},
        {{"--fi", "0:9:1", "--shard", "1/2", "--shard", "3/4"}, [](const TSweepOptions& o) { return o.Shard.K == 3; }},
    };
    for (const auto& c : cases) {
        TSweepOptions o;
        // Repeating an option is no error: the parse must succeed before the field is looked at.
        ASSERT_EQ(ParseSweepOptions(c.args, o), "") << c.args[0];
        EXPECT_TRUE(c.holds(o)) << c.args[0];
    }
    // The help states both rules, and the current's range with them.
    for (const char* text : {"A repeated option takes its last value", "--help wins over any other option",
                             "with any other (--cell, --phase, --no-header ...)"})
        EXPECT_NE(SweepUsage().find(text), std::string::npos) << text;
}

// --no-header drops the header line of every kind of run and nothing else.
TEST(SweepOutputs, NoHeaderDropsJustTheHeaderOfEveryRun)
{
    // Takes the place of the real drawing, so the --phase cases need no plot. The empty string it
    // returns reports success, and those runs exit with 0.
    const TFigureDrawer drawNothing = [](const TFigure&) { return std::string(); };
    // One case for each kind of output: cycles, spikes, patterns, --fi, grids, and runs that draw
    // a phase plot besides printing rows.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--cell", "RS"},
             {"--cell", "CH", "--spikes"},
             {"--feature", "A"},
             {"--feature", "B", "--spikes"},
             {"--fi", "0:100:50"},
             {"--grid", "a=0.01:0.02:0.01"},
             {"--feature", "A", "--grid", "a=0.01:0.02:0.01"},
             {"--cell", "TC", "--current", "-600", "--phase", "p.svg"},
             {"--feature", "C", "--phase", "p.svg"},
         }) {
        const TToolRun with = RunSweep(args, nullptr, drawNothing);
        std::vector<std::string> noHeader = args;
        noHeader.push_back("--no-header");
        const TToolRun without = RunSweep(noHeader, nullptr, drawNothing);
        ASSERT_EQ(with.code, 0) << args[0] << " " << args[1] << ": " << with.err;
        ASSERT_EQ(without.code, 0) << without.err;
        const size_t eol = with.out.find('\n');
        ASSERT_NE(eol, std::string::npos);
        // Everything after the first line break must be the same, so the option may neither drop a
        // row nor change one.
        EXPECT_EQ(without.out, with.out.substr(eol + 1)) << args[0] << " " << args[1];
    }
}

TEST(SweepOutputs, HelpVersionAndCellList)
{
    const TToolRun help = RunSweep({"-h"});
    EXPECT_EQ(help.code, 0);
    // A sample of the text: an option's form, a cell, one of the printed numbers and the section
    // on exit codes.
    for (const char* text : {"--fi FROM:TO:STEP", "--plot", "RTN", "670", "Exit status"})
        EXPECT_NE(help.out.find(text), std::string::npos) << text;
    const TToolRun version = RunSweep({"--version"});
    EXPECT_EQ(version.code, 0);
    // rfind with position 0 looks at the start only, so this is a test for a prefix.
    EXPECT_EQ(version.out.rfind("zandor-sweep (Zandor) ", 0), 0u) << version.out;
    const auto cells = SplitLines(RunSweep({"--list-cells"}).out);
    ASSERT_EQ(cells.size(), 8u);
    // The space after FS makes sure that the whole name is matched, not the start of a longer one.
    EXPECT_EQ(cells[5].substr(0, 3), "FS ");
}

// A sink that takes `room` bytes and then fails, counting the attempts.
class TFullBuf : public std::streambuf {
public:
    explicit TFullBuf(std::streamsize room) : Room(room) {}
    // Counts calls that reach the buffer through either function below, not bytes.
    int Writes = 0;

protected:
    // Takes as much as still fits and returns that number. A return below n is how a stream learns
    // of the failure and sets its bad bit.
    std::streamsize xsputn(const char*, std::streamsize n) override
    {
        ++Writes;
        const std::streamsize taken = std::min(n, Room);
        Room -= taken;
        return taken;
    }
    // The path for single characters: the class sets up no buffer area, so each one arrives here.
    // Any value but eof means success, hence the 0 while there is room.
    int overflow(int) override { return ++Writes, Room > 0 ? (--Room, 0) : traits_type::eof(); }

private:
    std::streamsize Room;
};

TEST(SweepOutputs, WriteErrorStopsAtTheFirstFailedWriteWithExit1)
{
    // Most of these would print a great deal: 1000 sweeps are 1002000 cycles and the grid has
    // 11001 * 1001 points. A tool that went on after the failure would show in the running time
    // too.
    for (const auto& args :
         std::vector<std::vector<std::string>>{{"--sweeps", "1000"},
                                               {"--help"},
                                               {"--list-cells"},
                                               {"--fi", "-1000:10000:1"},
                                               {"--grid", "current=-1000:10000:1", "--grid", "d=0:1000:1"}}) {
        TFullBuf buf(100);
        std::ostream out(&buf);
        std::ostringstream err;
        // Calls the tool with its own streams, since the output has to go to the failing buffer.
        EXPECT_EQ(RunSweepTool(args, out, err), 1) << args[0];
        const std::string message = err.str();
        EXPECT_NE(message.find("write error"), std::string::npos) << message;
        EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1);
        // The count is 1 only if the first write already exceeds the 100 bytes and no other
        // follows. The tool must therefore hand over its text in blocks; short pieces would fit at
        // first and raise the count.
        EXPECT_EQ(buf.Writes, 1) << args[0];
    }
}

} // namespace
