/*
 * Runs a cell at a series of points and reduces each run to one row of spike statistics. A lane
 * owns one run and advances it a cycle at a time; RunFiPoints interleaves a few lanes and appends
 * their rows in point order. RunFiRows spreads such chunks over an ordered pool, while the
 * functions for currents and curves only supply the points. A row that is not finite is the last
 * one handed out.
 */
#include "sim/Fi.h"

#include <algorithm>
#include <thread>

#include "sim/Cycle.h"

namespace zandor {

namespace {

// One current's run, a cycle at a time, so that several can be interleaved.
class TFiLane {
public:
    explicit TFiLane(const TRunSettings& run) : R(run), Cycle(*run.Cell, run.Params, run.Dt, run.FixedB)
    {
        Row.Current = run.Current;
    }

    // Sweep starts at 1, so with Sweeps = 2 the run is over once the clock has wrapped twice.
    bool Done() const { return Sweep > R.Sweeps || !Row.Finite; }

    void Advance()
    {
        const TCycleRecord r = Cycle.Cycle(Row.Current, R.WindowMin, R.WindowMax, R.Baseline);
        if (!std::isfinite(r.NextV) || !std::isfinite(r.NextU)) {
            Row.Finite = false;
            // Index counts the finished steps of all sweeps, so this time runs on across wraps.
            // With Dt = 1 a sweep takes 1002 steps (clock 0 to 1001), and a failure in the first
            // step of sweep 2 gives 1002.
            Row.FailT = double(Index) * R.Dt;
            Row.FailSweep = Sweep;
            return;
        }
        ++Index;
        // The clock at the start of the cycle decides, as it did for the current. Both edges are
        // excluded: a window of 100 to 900 at Dt = 1 counts 799 cycles.
        if (InStimulusWindow(r.DataCnt, R.WindowMin, R.WindowMax)) {
            ++OnCycles;
            if (r.Reset)
                Count(r.DataCnt);
        }
        if (r.Wrapped) {
            // The cell's state carries over the wrap but the clock restarts, so an interval must
            // not span two sweeps.
            LastSpike = -1;
            ++Sweep;
        }
    }

    TFiRow Result()
    {
        Row.OnMs = double(OnCycles) * R.Dt;
        return Row;
    }

private:
    TRunSettings R;
    TCellCycle Cycle;
    TFiRow Row;
    long OnCycles = 0;
    double LastSpike = -1;
    long long Index = 0;
    int Sweep = 1;

    void Count(double at)
    {
        if (Row.Spikes++ == 0)
            Row.FirstMs = at - double(R.WindowMin);
        if (LastSpike >= 0)
            Row.AddInterval(at - LastSpike);
        LastSpike = at;
    }
};

} // namespace

void RunFiPoints(const TPointRun& point, long long first, long long count, std::vector<TFiRow>& rows,
                 const std::atomic<bool>& stop)
{
    // A step is one long chain of dependent operations; stepping a few
    // points side by side lets the processor overlap their chains.
    constexpr long long Lanes = 4;
    for (long long at = first; at < first + count; at += Lanes) {
        std::vector<TFiLane> lanes;
        for (long long i = at; i < std::min(first + count, at + Lanes); ++i)
            lanes.emplace_back(point(i));
        for (long cycle = 0, busy = 1; busy; ++cycle) {
            // A stop is seen within a thousand cycles, not at the chunk's end.
            if (cycle % 1024 == 0 && stop.load(std::memory_order_relaxed))
                return;
            busy = 0;
            for (TFiLane& lane : lanes)
                if (!lane.Done()) {
                    lane.Advance();
                    busy = 1;
                }
        }
        // Lanes may finish in any order but are read in point order. Rows behind a failed one are
        // dropped, though already computed.
        for (TFiLane& lane : lanes) {
            rows.push_back(lane.Result());
            if (!rows.back().Finite)
                return;
        }
    }
}

void RunFiCurrents(const TRunSettings& run, const TFiCurrents& fi, long first, long count, std::vector<TFiRow>& rows,
                   const std::atomic<bool>& stop)
{
    RunFiPoints(CurrentPoints(run, fi), first, count, rows, stop);
}

TPointRun CurrentPoints(const TRunSettings& run, const TFiCurrents& fi)
{
    return [run, fi](long long i) {
        TRunSettings r = run;
        r.Current = fi.Current(long(i));
        return r;
    };
}

// hardware_concurrency may return 0 when the number is unknown, hence the floor of 1.
int PoolJobs(int jobs) { return jobs > 0 ? jobs : int(std::max(1u, std::thread::hardware_concurrency())); }

bool RunFiRows(const TPointRows& compute, long long first, long long end, int jobs,
               const std::function<bool(const TFiRow&)>& write, const std::function<bool()>& keepGoing,
               const TThreadStarter& start)
{
    // Chunks small enough that every worker gets many (a short grid still
    // spreads), large enough that handing them over costs nothing.
    const int workers = PoolJobs(jobs);
    // For example, 1000 points on 4 workers give 1000 / 64 = 15 points a chunk.
    const long long chunk = std::clamp<long long>((end - first) / (16LL * workers), 1, 32);
    TOrderedPool<TFiRow> pool(end - first, chunk, workers);
    // After a row that is not finite the rest of its chunk is missing: stop there.
    bool finite = true;
    const bool done =
        pool.Run([&](long long at, long long count, std::vector<TFiRow>& rows,
                     const std::atomic<bool>& stop) { compute(first + at, count, rows, stop); },
                 [&](const TFiRow& row) { return write(row) && (finite = row.Finite); }, keepGoing, start);
    // A row that is not finite is written first and then stops the pool, so Run returns false. The
    // flag tells this from a stop by write or keepGoing: it counts as a completed run.
    return done || !finite;
}

bool RunFiRows(const TPointRun& point, long long first, long long end, int jobs,
               const std::function<bool(const TFiRow&)>& write, const std::function<bool()>& keepGoing,
               const TThreadStarter& start)
{
    // Capturing point by reference holds because the pool joins its workers before Run returns.
    return RunFiRows([&point](long long at, long long count, std::vector<TFiRow>& rows,
                              const std::atomic<bool>& stop) { RunFiPoints(point, at, count, rows, stop); },
                     first, end, jobs, write, keepGoing, start);
}

bool RunFiCurve(const TRunSettings& run, const TFiCurrents& fi, int jobs,
                const std::function<bool(const TFiRow&)>& write, const std::function<bool()>& keepGoing,
                const TThreadStarter& start)
{
    return RunFiRows(CurrentPoints(run, fi), 0, fi.Count, jobs, write, keepGoing, start);
}

} // namespace zandor
