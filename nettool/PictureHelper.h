#pragma once
// zandor-net computes without Qt; a run with --raster is handed whole to
// zandor-net-plot, the same tool linked with Qt, which takes the same
// command line. It stands beside zandor-net in the build, and in
// ../libexec/zandor/ once installed.
#include <cstdio>
#include <string>
#include <vector>

// Replaces this process by zandor-net-plot with args (argv[0] not included).
// Returns only on failure: exit code 1, with one line on err.
int ExecNetPictureTool(const std::vector<std::string>& args, std::FILE* err);
