#pragma once
#include <iosfwd>
#include <string>
#include <vector>

struct TSweepOptions {
    float Current = 70;
    int WindowMin = 1;
    int WindowMax = 1000;
    int Sweeps = 1;
    bool Help = false;
};

// Parses the command line (without the program name). Returns an empty string
// on success, else a one-line message naming the option and the value.
std::string ParseSweepOptions(const std::vector<std::string>& args, TSweepOptions& options);

// Runs the model from its initial state and writes one CSV row per cycle.
void WriteSweepCsv(const TSweepOptions& options, std::ostream& out);

extern const char* const SweepUsage;

// The whole program: returns the exit code.
int RunSweepTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
