#pragma once
// The tool's command line over the request layer: getopt's table and --help
// come from the option table; the layer's errors are worded here, as the
// tool's one line on standard error.
#include <iosfwd>
#include <string>
#include <vector>

#include "request/CommandLine.h"

namespace zandor {

// What the command line asks for: the request.
using TSweepOptions = TRequest;

// The words after the program's name (none when argc is 0).
inline std::vector<std::string> CommandArgs(int argc, char** argv)
{
    return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}

// Parses the command line (without the program name). Returns an empty string
// on success, else a one-line message naming the option and the value.
std::string ParseSweepOptions(const std::vector<std::string>& args, TSweepOptions& options);

// "zandor-sweep: --sweeps '0': outside 1 to 1000".
std::string ToolMessage(const TError& error);
// The message on err, one line; returns code.
int Fail(std::ostream& err, const std::string& message, int code);
int Fail(std::ostream& err, const TError& error, int code);

std::string SweepUsage();
std::string CellListing();
std::string PatternListing();

} // namespace zandor
