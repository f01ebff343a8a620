#pragma once
// zandor-net's command line: one table of every option (name, value, range,
// default, help), from which getopt's list and --help are made; values are
// checked into plain settings before anything runs.
#include <cstdint>
#include <string>
#include <vector>

struct TNetOptions {
    std::string Model = "izh2003";
    bool ModelGiven = false;
    std::uint64_t Neurons = 1000;
    bool NeuronsGiven = false;
    std::uint64_t InDegree = 100;
    bool InDegreeGiven = false;
    std::uint64_t MaxDelay = 1;
    bool MaxDelayGiven = false;
    std::uint64_t Seed = 1;
    std::uint64_t Duration = 1000;
    unsigned Jobs = 0; // 0: every core
    std::string Cells, Edges, Out;
    bool RecordV = false, RecordU = false;
    std::vector<std::uint32_t> Of;
    bool NoHeader = false;
    bool Progress = true;
    bool Help = false, Version = false;
};

struct TOptionRow {
    const char* Name;
    const char* Value; // nullptr: a flag
    const char* Range;
    const char* Default;
    const char* Help;
};

const std::vector<TOptionRow>& NetOptionTable();
std::string NetHelp();
// "" when the command line is good, else the one line that says why.
std::string ParseNetOptions(const std::vector<std::string>& args, TNetOptions& options);
