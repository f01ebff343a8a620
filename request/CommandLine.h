#pragma once
// A tool's command line over the option table: getopt's list and --help are
// made from the rows of the tool's jobs, each value is set through the
// request, and the request's errors are worded as the tool's one line on
// standard error. GNU conventions: long options, abbreviated where
// unambiguous, --opt value or --opt=value; -h.
#include <string>
#include <string_view>
#include <vector>

#include "request/Request.h"

namespace zandor {

// Reads args (without the program's name) into request, whose Front says
// whose rows it takes, and finishes it. Returns an empty string on success,
// else one line naming the option and the value: "zandor-sweep: --sweeps
// '0': outside 1 to 1000".
std::string ParseCommandLine(std::string_view program, const std::vector<std::string>& args, TRequest& request);

// "PROGRAM: --sweeps '0': outside 1 to 1000".
std::string ToolMessage(std::string_view program, const TError& error);

// The rows of these jobs as --help lists them.
std::string OptionHelp(unsigned jobs);

} // namespace zandor
