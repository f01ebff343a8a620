/*
 * Writes runs and parameter grids as CSV and reports the outcome as a code: 0 when done, 1 when
 * writing failed, 3 when a state stopped being finite, the last two with a message. A single run
 * streams its cycles straight from RunSweeps. The grid and F-I writers share WriteGrid and differ
 * in the source that computes their points; an F-I list is a grid with one axis, the current. Rows
 * written before a breakdown are flushed ahead of the return.
 */
#include "sim/SweepCsv.h"

#include <cstdio>

#include "sim/Run.h"
#include "sim/RunChecks.h"

namespace {

// One line that says where the run broke down and what to try instead.
std::string NonFiniteMessage(const std::string& who, double dt, const std::string& where, double t, int sweep)
{
    return "zandor-sweep: " + NonFiniteReason(who, dt, where, t, sweep, TArgStyle::Option);
}

std::string NonFiniteMessage(const TRunSettings& run, const std::string& where, double t, int sweep)
{
    return NonFiniteMessage(run.Cell->Name, run.Dt, where, t, sweep);
}

int WriteError(const TCsvWriter& w, std::string& message)
{
    message = "zandor-sweep: " + w.ErrorText();
    return 1;
}

} // namespace

// lastSweep, when given, receives the last sweep that ran to its wrap; if none did, it keeps what
// it held.
int WriteRunCsv(const TRunSettings& run, TRunRows rows, bool header, TCsvWriter& w, std::string& message,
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
            // index counts cycles over the whole run, so the time does not restart with a sweep:
            // index 10 at a step of 0.5 gives 5 ms.
            w.Int(sweep).Char(',').G9(double(index) * run.Dt).Char('\n');
        }
        // A failed write is the callback's one reason to return false, which is why end.Stopped
        // below means a write error.
        if (!w.EndRow())
            return false;
        if (lastSweep != nullptr) {
            sweepCycles.push_back(r);
            if (r.Wrapped) {
                // The swap hands over the finished sweep and takes back the one before it, which
                // is then cleared to collect the next.
                lastSweep->swap(sweepCycles);
                sweepCycles.clear();
            }
        }
        return true;
    });
    if (end.Stopped)
        return WriteError(w, message);
    if (!end.Finite) {
        w.Flush();
        message = NonFiniteMessage(run, "", end.T, end.Sweep);
        return 3;
    }
    return w.Flush() ? 0 : WriteError(w, message);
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

// Relies on RunFiRows handing over rows in point order, since the position in at advances by one
// with each row written.
int WriteGrid(const TGridSource& source, const TGrid& grid, TShard shard, bool header, bool shortest, int jobs,
              TCsvWriter& w, std::string& message, const TThreadStarter& start, const std::string& lead = {},
              std::vector<TFiRow>* kept = nullptr)
{
    if (header) {
        for (const TGridAxis& axis : grid.Axes)
            w.Text(AxisColumn(axis)).Char(',');
        w.Text("spikes,rate_hz,first_spike_ms,mean_isi_ms,cv_isi\n");
    }
    long long first, end;
    ShardRange(grid.Points(), shard, first, end);
    // The writer walks the points in order beside the pool: it names each
    // row's point without the row carrying it.
    std::vector<long> at(grid.Axes.size());
    // Splits the index into one position per axis, the last axis fastest: with counts 3 and 4,
    // point 7 gives 7 % 4 = 3, then 1 % 3 = 1, so at = (1, 3). Compute has to number its points
    // the same way, or rows would carry the wrong axis values.
    for (long long i = first, k = long(grid.Axes.size()) - 1; k >= 0; --k) {
        at[size_t(k)] = long(i % grid.Axes[size_t(k)].Count);
        i /= grid.Axes[size_t(k)].Count;
    }
    const auto values = [&] {
        std::vector<double> point;
        for (size_t k = 0; k < at.size(); ++k)
            point.push_back(float(grid.Axes[k].Value(at[k])));
        return PointText(grid, point);
    };
    const auto next = [&] {
        // Counts like an odometer: with counts 3 and 4, (1, 3) goes on to (2, 0).
        for (size_t k = at.size(); k-- > 0;) {
            if (++at[k] < grid.Axes[k].Count)
                return;
            at[k] = 0;
        }
    };
    std::string failure;
    const bool written = RunFiRows(
        source.Compute, first, end, jobs,
        [&](const TFiRow& row) {
            // values() reads at, so the message has to be built before next() moves on.
            if (!row.Finite) {
                failure = NonFiniteMessage(source.Who, source.Dt, " at " + values(), row.FailT, row.FailSweep);
                return false;
            }
            if (kept != nullptr)
                kept->push_back(row);
            w.Text(lead);
            for (size_t k = 0; k < at.size(); ++k) {
                const float value = float(grid.Axes[k].Value(at[k]));
                (shortest ? w.Shortest(value) : w.G9(value)).Char(',');
            }
            next();
            w.Int(row.Spikes).Char(',');
            // A value that is undefined for the row leaves its field empty. With Isis at 1 the
            // mean is written, while cv_isi, which needs two intervals, stays blank.
            const auto optional = [&](bool has, double value, char end) {
                if (has)
                    w.G9(value);
                w.Char(end);
            };
            optional(row.OnMs > 0, row.RateHz(), ',');
            optional(row.Spikes > 0, row.FirstMs, ',');
            optional(row.Isis > 0, row.MeanIsi, ',');
            optional(row.Isis > 1, row.CvIsi(), '\n');
            return w.EndRow();
        },
        {}, start);
    // Tested before written: a row that is not finite also makes the callback return false and
    // must not be reported as a write error.
    if (!failure.empty()) {
        w.Flush();
        message = failure;
        return 3;
    }
    if (!written || !w.Flush())
        return WriteError(w, message);
    return 0;
}

TGridSource CellSource(const TRunSettings& base, const TGrid& grid)
{
    // Captured by value, as the closure is returned and must not refer to this function's
    // parameters.
    const TPointRun point = [base, grid](long long i) { return GridPoint(base, grid, i); };
    return {[point](long long first, long long count, std::vector<TFiRow>& rows, const std::atomic<bool>& stop) {
                RunFiPoints(point, first, count, rows, stop);
            },
            base.Cell->Name, base.Dt};
}

} // namespace

int WritePatternGridCsv(const TPattern& pattern, const TPatternParams& params, double tau, const TGrid& grid,
                        TShard shard, bool header, int jobs, TCsvWriter& w, std::string& message,
                        std::vector<TFiRow>* kept)
{
    const auto compute = [&](long long first, long long count, std::vector<TFiRow>& rows,
                             const std::atomic<bool>& stop) {
        for (long long i = first; i < first + count && !stop.load(std::memory_order_relaxed); ++i) {
            rows.push_back(PatternRow(pattern, PatternGridPoint(params, grid, i), tau));
            // The broken row stays in rows, so that WriteGrid can name its point; the points after
            // it are not computed in this call.
            if (!rows.back().Finite)
                return;
        }
    };
    return WriteGrid({compute, pattern.Name, tau}, grid, shard, header, true, jobs, w, message, StartThread, {}, kept);
}

int WriteGridCsv(const TRunSettings& base, const TGrid& grid, TShard shard, bool header, int jobs, TCsvWriter& w,
                 std::string& message, const TThreadStarter& start, std::vector<TFiRow>* kept)
{
    return WriteGrid(CellSource(base, grid), grid, shard, header, true, jobs, w, message, start, {}, kept);
}

int WriteFiCsv(const TRunSettings& run, const TFiCurrents& fi, TShard shard, bool header, int jobs, TCsvWriter& w,
               std::string& message, const TThreadStarter& start)
{
    // The one-axis grid over the current.
    const TGrid grid{{{"current", fi.From, fi.Step, fi.Count}}};
    return WriteGrid(CellSource(run, grid), grid, shard, header, false, jobs, w, message, start);
}

int WriteFiRows(const TRunSettings& run, const TFiCurrents& fi, int jobs, TCsvWriter& w, std::string& message,
                const std::string& lead, std::vector<TFiRow>* kept, const TThreadStarter& start)
{
    const TGrid grid{{{"current", fi.From, fi.Step, fi.Count}}};
    // No header here: the caller writes it once and may then call this for several cells with the
    // same writer, telling them apart by lead.
    return WriteGrid(CellSource(run, grid), grid, {}, false, false, jobs, w, message, start, lead, kept);
}
