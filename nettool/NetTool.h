#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "net/Plasticity.h"
#include "net/Rhythm.h"
#include "netmpi/Cluster.h"

// Draws --raster's picture; zandor-net-plot gives one, zandor-net none (it
// hands such a run to zandor-net-plot). Cols x Rows is the density grid the
// picture wants; Draw returns "" or the one line that says why it failed.
// DrawWeights draws a plastic run's weights, mean weight and rate, and
// returns as Draw does.
struct TRasterDrawer {
    std::uint32_t Cols = 0, Rows = 0;
    std::function<std::string(const std::string& file, const std::string& caption, const net::TRasterCollector&)> Draw;
    std::function<std::string(const std::string& file, const std::string& caption, const net::TPlasticityRecord&)>
        DrawWeights;
};

// The whole tool: parses, builds the network, runs it, writes the spikes.
// Returns the exit status (0 done, 1 a write failed, 2 bad command line or
// input, 130 interrupted). Spread over a cluster's processes, every process
// runs it with the same arguments and returns the same status; process 0
// alone writes and speaks.
int RunNetTool(const std::vector<std::string>& args, std::FILE* out, std::FILE* err, const TRasterDrawer& raster = {},
               TCluster* cluster = nullptr);

// Whether the command line asks for a picture: zandor-net hands such a run
// to zandor-net-plot before it starts MPI, so that under mpirun or srun the
// processes are zandor-net-plot's.
bool NetToolDraws(const std::vector<std::string>& args);

// Ctrl-C ends a run between steps: the tool drops a file not finished.
void StopNetToolOnSignals();
