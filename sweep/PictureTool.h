#pragma once
// zandor-sweep computes without Qt; pictures are drawn by zandor-sweep-plot,
// the same tool linked with Qt, which takes the same command line. It stands
// beside zandor-sweep in the build, and in ../libexec/zandor/ once installed.
#include <iosfwd>
#include <string>
#include <vector>

namespace zandor {

// Replaces this process by zandor-sweep-plot with args (argv[0] included).
// Returns only on failure: exit code 1, with one line on err.
int ExecPictureTool(const std::vector<std::string>& args, std::ostream& err);

} // namespace zandor
