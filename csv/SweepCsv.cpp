/*
 * Writes simulation results as CSV rows while they are being computed. WriteRunCsv follows one run
 * cycle by cycle; the grid and F-I functions all go through WriteGrid and differ in what computes
 * the points, how axis values are printed, and whether a header or a lead text is added. In both
 * paths a callback writes the row and returns false to stop the computation, and the code after it
 * picks the exit code. Rows already buffered are flushed before a non-finite state is reported.
 */
#include "csv/SweepCsv.h"

#include <cstdio>

#include "sim/Run.h"
#include "request/Checks.h"
#include "request/Text.h"

namespace zandor {

namespace {

int WriteError(const TCsvWriter& w, TError& error)
{
    error = RuleError(w.ErrorText());
    return 1;
}

} // namespace

int WriteRunCsv(const TRunSettings& run, TRunRows rows, bool header, TCsvWriter& w, TError& error,
                std::vector<TCycleRecord>* lastSweep)
{
    const bool all = rows == TRunRows::Cycles;
    if (header)
        w.Text(all ? "sweep,DataCnt,I,level,LastV,NextV,NextU,reset\n" : "sweep,t_ms\n");
    std::vector<TCycleRecord> sweepCycles;
    const TRunEnd end = RunSweeps(run, [&](const TCycleRecord& r, int sweep, long long index) {
        if (all) {
            w.Int(sweep).Char(',').G17(r.DataCnt).Char(',').G9(r.I).Char(',').G9(r.Level).Char(',');
            w.G9(r.LastV).Char(',').G9(r.NextV).Char(',').G9(r.NextU).Char(',').Char(r.Reset ? '1' : '0').Char('\n');
        } else if (r.Reset) {
            // Nine digits hide the rounding of the product: index 3 with a Dt of 0.1 prints 0.3,
            // not 0.30000000000000004.
            w.Int(sweep).Char(',').G9(double(index) * run.Dt).Char('\n');
        }
        if (!w.EndRow())
            return false;
        if (lastSweep != nullptr) {
            sweepCycles.push_back(r);
            // Swapping only at a wrap keeps a partial sweep out of lastSweep; if no sweep
            // completes, the caller's vector stays as it was.
            if (r.Wrapped) {
                lastSweep->swap(sweepCycles);
                sweepCycles.clear();
            }
        }
        return true;
    });
    if (end.Stopped)
        return WriteError(w, error);
    if (!end.Finite) {
        w.Flush();
        error = NonFinite(run, "", end.T, end.Sweep);
        return 3;
    }
    // The last rows may still sit in the buffer, so success is known only after this flush.
    return w.Flush() ? 0 : WriteError(w, error);
}

namespace {

// shortest: the axis values as the shortest text of their single, else as
// %.9g. Each row comes after lead; with kept, the rows are also left there.
// What computes a grid's points, and names the run in a message.
struct TGridSource {
    TPointRows Compute;
    std::string Who;
    double Dt;
};

int WriteGrid(const TGridSource& source, const TGrid& grid, TShard shard, bool header, bool shortest, int jobs,
              TCsvWriter& w, TError& error, const TThreadStarter& start, const std::string& lead = {},
              std::vector<TFiRow>* kept = nullptr)
{
    if (header) {
        for (const TGridAxis& axis : grid.Axes)
            w.Text(AxisColumn(axis)).Char(',');
        w.Text(FiColumnsHeader());
    }
    long long first, end;
    ShardRange(grid.Points(), shard, first, end);
    TError failure;
    const bool written = RunFiRows(
        source.Compute, first, end, jobs,
        [&](const TFiRow& row) {
            // The message is built here, while the failing row is at hand, and the row itself is
            // neither kept nor written.
            if (!row.Finite) {
                failure = NonFinite(source.Who, source.Dt, " at " + PointText(grid, row.At), row.FailT, row.FailSweep);
                return false;
            }
            if (kept != nullptr)
                kept->push_back(row);
            w.Text(lead);
            // A single holding 0.1 prints as 0.1 in the shortest form but as 0.100000001 with nine
            // digits.
            for (size_t k = 0; k < grid.Axes.size(); ++k)
                (shortest ? w.Shortest(row.At[k]) : w.G9(row.At[k])).Char(',');
            w.Int(row.Spikes).Char(',');
            // A missing value still writes its separator, so the field is empty and later columns
            // stay in place.
            const auto optional = [&](bool has, double value, char end) {
                if (has)
                    w.G9(value);
                w.Char(end);
            };
            optional(row.HasRate(), row.RateHz(), ',');
            optional(row.HasFirst(), row.FirstMs, ',');
            optional(row.HasMeanIsi(), row.MeanIsi, ',');
            optional(row.HasCvIsi(), row.CvIsi(), '\n');
            return w.EndRow();
        },
        {}, start);
    // Comes before the test of written, because the callback returns false both for a non-finite
    // point and for a failed write; failure is set only for the first.
    if (failure) {
        w.Flush();
        error = failure;
        return 3;
    }
    if (!written || !w.Flush())
        return WriteError(w, error);
    return 0;
}

// base.Cell is dereferenced for its name, so it must not be null.
TGridSource CellSource(const TRunSettings& base, const TGrid& grid)
{
    return {GridRows(base, grid), base.Cell->Name, base.Dt};
}

} // namespace

int WritePatternGridCsv(const TPattern& pattern, const TPatternParams& params, double tau, const TGrid& grid,
                        TShard shard, bool header, int jobs, TCsvWriter& w, TError& error, std::vector<TFiRow>* kept)
{
    return WriteGrid({PatternGridRows(pattern, params, tau, grid), pattern.Name, tau}, grid, shard, header, true, jobs,
                     w, error, StartThread, {}, kept);
}

int WriteGridCsv(const TRunSettings& base, const TGrid& grid, TShard shard, bool header, int jobs, TCsvWriter& w,
                 TError& error, const TThreadStarter& start, std::vector<TFiRow>* kept)
{
    return WriteGrid(CellSource(base, grid), grid, shard, header, true, jobs, w, error, start, {}, kept);
}

int WriteFiCsv(const TRunSettings& run, const TFiCurrents& fi, TShard shard, bool header, int jobs, TCsvWriter& w,
               TError& error, const TThreadStarter& start)
{
    // The one-axis grid over the current.
    const TGrid grid{{{"current", fi.From, fi.Step, fi.Count}}};
    return WriteGrid(CellSource(run, grid), grid, shard, header, false, jobs, w, error, start);
}

int WriteFiRows(const TRunSettings& run, const TFiCurrents& fi, int jobs, TCsvWriter& w, TError& error,
                const std::string& lead, std::vector<TFiRow>* kept, const TThreadStarter& start)
{
    const TGrid grid{{{"current", fi.From, fi.Step, fi.Count}}};
    // No header is written here, so a caller that wants one writes it first, with a column for
    // lead.
    return WriteGrid(CellSource(run, grid), grid, {}, false, false, jobs, w, error, start, lead, kept);
}

} // namespace zandor
