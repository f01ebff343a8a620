#pragma once
// A pattern's run as CSV: one row per step (t_ms,I,v,u) or per spike (t_ms).
// Exit codes as the tool's: 0 done, 1 write error, 3 the state became not
// finite (the rows before it are valid); error says why, as data.
#include <string>
#include <vector>

#include "csv/CsvWriter.h"
#include "request/Error.h"
#include "sim/Patterns.h"

namespace zandor {

// After the header when asked.
int WritePatternCsv(const TPattern& p, const TPatternParams& params, double tau, bool spikesOnly, bool header,
                    TCsvWriter& w, TError& error);

} // namespace zandor
