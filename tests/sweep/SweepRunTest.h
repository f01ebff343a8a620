#pragma once
// Runs the tool in-process, as the sweep tests drive it.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "sweep/SweepTool.h"
#include "tests/sim/Watchdog.h"

struct TToolRun {
    int code;
    std::string out, err;
};

inline TToolRun RunSweep(const std::vector<std::string>& args, zandor::TSweepPlotter plotter = nullptr,
                         zandor::TFigureDrawer figures = nullptr)
{
    std::ostringstream out, err;
    const int code = zandor::RunSweepTool(args, out, err, plotter, figures);
    return {code, out.str(), err.str()};
}

inline std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

inline std::vector<std::string> SplitFields(const std::string& line)
{
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, ','))
        fields.push_back(field);
    if (!line.empty() && line.back() == ',')
        fields.emplace_back();
    return fields;
}

// A refused command line: exit 2, nothing on standard output, and one line on
// standard error that starts with the program's name and says what; at once.
inline void ExpectRefused(const std::vector<std::string>& args, const std::string& says)
{
    // A command line wrongly accepted may start a run that never ends.
    std::string line = "zandor-sweep";
    for (const std::string& arg : args)
        line += " " + arg;
    const TWatchdog watchdog(line);
    const TToolRun r = RunSweep(args);
    EXPECT_EQ(r.code, 2) << says;
    EXPECT_EQ(r.out, "") << says;
    EXPECT_NE(r.err.find(says), std::string::npos) << r.err;
    EXPECT_EQ(r.err.rfind("zandor-sweep: ", 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}
