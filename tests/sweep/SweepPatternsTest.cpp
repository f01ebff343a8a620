/*
 * Drives the sweep tool in-process through RunSweep and checks exit codes, CSV text and error
 * messages. Several tests compare one run with another, so a peak time or a cell's rows must agree
 * between two forms of the command instead of with a stored listing. Exit 0 is a finished run, 2 a
 * refused command line and 3 a run whose state stopped being finite.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sim/Patterns.h"
#include "tests/sweep/SweepRunTest.h"

using zandor::Patterns;

namespace {

TEST(SweepPatterns, OneRowPerStepWithThePeakDrawnAt30)
{
    const TToolRun rows = RunSweep({"--feature", "tonic-spiking"});
    ASSERT_EQ(rows.code, 0) << rows.err;
    EXPECT_EQ(rows.err, "");
    const auto lines = SplitLines(rows.out);
    // A header and 401 rows: 0 to 100 ms in steps of 0.25 ms, with both ends printed.
    ASSERT_EQ(lines.size(), 1u + 401);
    EXPECT_EQ(lines[0], "t_ms,I,v,u");
    EXPECT_EQ(lines[1], "0,0,-70,-14");
    EXPECT_EQ(lines.back().substr(0, 7), "100,14,");
    std::vector<std::string> peaks;
    for (size_t i = 1; i < lines.size(); ++i) {
        const auto f = SplitFields(lines[i]);
        ASSERT_EQ(f.size(), 4u) << lines[i];
        EXPECT_LE(std::stod(f[2]), 30) << lines[i];
        // The peak is matched as text, so it must print as exactly 30. The times are also kept as
        // text, to be compared unchanged with the --spikes listing below.
        if (f[2] == "30")
            peaks.push_back(f[0]);
    }
    // The lower-case letter must select the same pattern as the full name did above.
    const TToolRun spikes = RunSweep({"--feature", "a", "--spikes"});
    ASSERT_EQ(spikes.code, 0) << spikes.err;
    std::vector<std::string> expected{"t_ms"};
    expected.insert(expected.end(), peaks.begin(), peaks.end());
    EXPECT_EQ(SplitLines(spikes.out), expected);
    EXPECT_GE(peaks.size(), 4u);
}

TEST(SweepPatterns, OverridesReachTheRun)
{
    const std::string plain = RunSweep({"--feature", "A", "--spikes"}).out;
    // The parameter comes before the pattern it changes, so the tool must not depend on the order
    // of the options.
    const TToolRun d = RunSweep({"--param", "d=2", "--feature", "A", "--spikes"});
    ASSERT_EQ(d.code, 0) << d.err;
    EXPECT_GT(SplitLines(d.out).size(), SplitLines(plain).size()) << "a smaller d adapts less";
    // The terms below add up to 3.5, and a 0.25 ms step makes that 0.875, which takes v from -70
    // to -69.125.
    const TToolRun b = RunSweep({"--feature", "A", "--param", "b=0.25"});
    // u starts at the new b times v0: -17.5, so v' = 196 - 350 + 140 + 17.5.
    EXPECT_EQ(SplitLines(b.out).at(1).substr(0, 12), "0,0,-69.125,");
    const TToolRun dt = RunSweep({"--feature", "A", "--dt", "0.1"});
    ASSERT_EQ(dt.code, 0) << dt.err;
    EXPECT_EQ(SplitLines(dt.out).size(), 1u + 1001);
    // Row 4 is the step at 3 * 0.1, which as a double is 0.30000000000000004 and must not print
    // that way.
    EXPECT_EQ(SplitLines(dt.out)[4].substr(0, 4), "0.3,") << "times print as the decimal step";
}

TEST(SweepPatterns, ListsEveryPattern)
{
    const TToolRun r = RunSweep({"--list-features"});
    ASSERT_EQ(r.code, 0);
    const auto lines = SplitLines(r.out);
    ASSERT_EQ(lines.size(), 1u + 20);
    // rfind with position 0 returns 0 just when the row begins with the letter, six spaces and the
    // name. The rows must follow the order of Patterns().
    for (size_t i = 0; i < 20; ++i)
        EXPECT_EQ(lines[i + 1].rfind(std::string(1, Patterns()[i].Letter) + "      " + Patterns()[i].Name, 0), 0u)
            << lines[i + 1];
    EXPECT_NE(RunSweep({"--help"}).out.find("--feature NAME"), std::string::npos);
}

TEST(SweepPatterns, BadCommandLinesExit2WithOneLine)
{
    const struct {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"--feature", "tonic"}, "--feature 'tonic': no such pattern"},
        {{"--feature", "A", "--param", "k=1"}, "a pattern has the parameters a, b, c and d"},
        {{"--feature", "A", "--cell", "RS"}, "not with --cell"},
        {{"--feature", "A", "--fi", "0:10:1"}, "not with --cell"},
        {{"--feature", "A", "--baseline", "5"}, "--window, --baseline, --sweeps"},
        {{"--atlas", "sheet.jpg"}, "--atlas 'sheet.jpg': the file name must end in .png, .svg or .pdf"},
        {{"--atlas", "sheet.png", "--dt", "0.1"}, "--atlas draws the 20 patterns as they are"},
        {{"--phase", "p.gif"}, "--phase 'p.gif': the file name must end in"},
        {{"--plot", "rs.svg"}, "the strip chart is written as .png only"},
        {{"--fi", "0:10:5", "--phase", "p.png"}, "--phase draws one run"},
    };
    // The message is matched as a part of the error line, so a case needs to quote no more than
    // the words that tell its refusal apart.
    for (const auto& c : cases)
        ExpectRefused(c.args, c.says);
    // Without the drawing helper, pictures are refused rather than skipped.
    EXPECT_EQ(RunSweep({"--atlas", "sheet.png"}).code, 2);
    EXPECT_EQ(RunSweep({"--feature", "A", "--plot", "a.png"}).code, 2);
}

TEST(SweepPatterns, NotFiniteExits3AfterTheValidRows)
{
    // These values drive the state out of the finite range, and the error must name the pattern by
    // its full name although the letter was given.
    const TToolRun r = RunSweep({"--feature", "A", "--param", "a=1", "--param", "b=10", "--dt", "1"});
    EXPECT_EQ(r.code, 3);
    EXPECT_NE(r.err.find("tonic-spiking: the state is not finite at t = "), std::string::npos) << r.err;
    for (const std::string& line : SplitLines(r.out))
        EXPECT_EQ(line.find("nan"), std::string::npos) << line;
}

// Several cells: one block per cell, each the single cell's rows.
TEST(SweepPatterns, FiOfSeveralCellsLeadsEachRowWithTheCell)
{
    // 0:300:100 includes both ends: 0, 100, 200 and 300 pA, so four rows for each cell. The
    // changed a is part of the shared arguments and so applies to the joint run and the single
    // runs alike.
    const std::vector<std::string> fi{"--dt", "0.5", "--fi", "0:300:100", "--param", "a=0.02"};
    auto both = fi;
    both.insert(both.end(), {"--cell", "RS", "--cell", "FS"});
    const TToolRun r = RunSweep(both);
    ASSERT_EQ(r.code, 0) << r.err;
    const auto lines = SplitLines(r.out);
    ASSERT_EQ(lines.size(), 1u + 2 * 4);
    EXPECT_EQ(lines[0], "cell,current_pA,spikes,rate_hz,first_spike_ms,mean_isi_ms,cv_isi");
    for (const char* cell : {"RS", "FS"}) {
        auto one = fi;
        one.insert(one.end(), {"--cell", cell});
        const auto single = SplitLines(RunSweep(one).out);
        ASSERT_EQ(single.size(), 5u);
        const size_t at = std::string(cell) == "RS" ? 1 : 5;
        for (size_t i = 1; i < single.size(); ++i)
            EXPECT_EQ(lines[at + i - 1], std::string(cell) + "," + single[i]);
    }
}

} // namespace
