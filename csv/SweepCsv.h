#pragma once
// A run as CSV: one row per cycle, per spike, or per current (F-I). The
// exit codes are the tool's: 0 done, 1 write error, 3 the state became not
// finite (the rows before it are valid); error says why, as data.
#include <functional>
#include <string>
#include <vector>

#include "csv/CsvWriter.h"
#include "request/Error.h"
#include "sim/Cycle.h"
#include "sim/Fi.h"
#include "sim/Grid.h"
#include "sim/Patterns.h"

namespace zandor {

enum class TRunRows { Cycles, Spikes };

// From the cell's start state through run.Sweeps sweeps, after the header
// when asked. With lastSweep, the cycles of the last complete sweep are left
// there.
int WriteRunCsv(const TRunSettings& run, TRunRows rows, bool header, TCsvWriter& w, TError& error,
                std::vector<TCycleRecord>* lastSweep = nullptr);

// One row per point of the shard of grid: the axis values, then the F-I
// columns; the header (when asked) names the axes. The same bytes for any
// jobs, and the shards' outputs joined in order are the whole grid's.
// With kept, the rows are also left there (for a picture).
int WriteGridCsv(const TRunSettings& base, const TGrid& grid, TShard shard, bool header, int jobs, TCsvWriter& w,
                 TError& error, const TThreadStarter& start = StartThread, std::vector<TFiRow>* kept = nullptr);

// The grid over a 2004 pattern's a, b, c, d: each point the whole protocol,
// its spikes counted over the whole run (the rate per second of it).
int WritePatternGridCsv(const TPattern& pattern, const TPatternParams& params, double tau, const TGrid& grid,
                        TShard shard, bool header, int jobs, TCsvWriter& w, TError& error,
                        std::vector<TFiRow>* kept = nullptr);

// One row per current of fi, on jobs threads (0: one per core); the same
// bytes for any jobs.
int WriteFiCsv(const TRunSettings& run, const TFiCurrents& fi, TShard shard, bool header, int jobs, TCsvWriter& w,
               TError& error, const TThreadStarter& start = StartThread);
// The F-I rows alone, each after lead (say "FS,"); with kept, the rows are
// also left there.
// The header of the F-I columns that follow a point's.
inline const char* FiColumnsHeader() { return "spikes,rate_hz,first_spike_ms,mean_isi_ms,cv_isi\n"; }

int WriteFiRows(const TRunSettings& run, const TFiCurrents& fi, int jobs, TCsvWriter& w, TError& error,
                const std::string& lead, std::vector<TFiRow>* kept = nullptr,
                const TThreadStarter& start = StartThread);

} // namespace zandor
