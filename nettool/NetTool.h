#pragma once
#include <cstdio>
#include <string>
#include <vector>

// The whole tool: parses, builds the network, runs it, writes the spikes.
// Returns the exit status (0 done, 1 a write failed, 2 bad command line or
// input, 130 interrupted).
int RunNetTool(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

// Ctrl-C ends a run between steps: the tool drops a file not finished.
void StopNetToolOnSignals();
