#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "nettool/Cluster.h"

// The whole tool: parses, builds the network, runs it, writes the spikes.
// Returns the exit status (0 done, 1 a write failed, 2 bad command line or
// input, 130 interrupted). Spread over a cluster's processes, every process
// runs it with the same arguments and returns the same status; process 0
// alone writes and speaks.
int RunNetTool(const std::vector<std::string>& args, std::FILE* out, std::FILE* err, TCluster* cluster = nullptr);

// Ctrl-C ends a run between steps: the tool drops a file not finished.
void StopNetToolOnSignals();
