/*
 * Steps the cell model cycle by cycle for a series of currents and gathers spike statistics for
 * each. RunFiCurve builds a TFiPool whose workers claim chunks of currents and pass them to
 * RunFiCurrents, which advances a few TFiLane objects in rotation. The caller's thread waits for
 * the chunks one after another and hands their rows to write, so write does not run on a worker.
 * The options are held by reference and must stay alive and unchanged until the run ends.
 */
#include "sweep/SweepFi.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "sweep/SweepCycle.h"

namespace {

// One current's run, a cycle at a time, so that several can be interleaved.
class TFiLane {
public:
    TFiLane(const TSweepOptions& o, float current) : O(o), Cycle(*o.Cell, o.Params, o.Dt, o.FixedB)
    {
        Row.Current = current;
    }

    // Sweep counts from 1, so with two sweeps the lane is done when the second wrap makes it 3.
    bool Done() const { return Sweep > O.Sweeps || !Row.Finite; }

    void Advance()
    {
        bool wrapped;
        const TCycleRecord r = Cycle.Cycle(Row.Current, O.WindowMin, O.WindowMax, wrapped);
        if (!std::isfinite(r.NextV) || !std::isfinite(r.NextU)) {
            Row.Finite = false;
            // Index runs on across sweeps, so FailT is measured from the start of the run, not of
            // the failing sweep.
            Row.FailT = double(Index) * O.Dt;
            Row.FailSweep = Sweep;
            return;
        }
        ++Index;
        if (TNeuronModel::InStimulusWindow(r.DataCnt, O.WindowMin, O.WindowMax)) {
            ++OnCycles;
            if (r.Reset)
                Count(r.DataCnt);
        }
        if (wrapped) {
            // Forgetting the last spike keeps an interval from spanning two sweeps.
            LastSpike = -1;
            ++Sweep;
        }
    }

    TFiRow Result()
    {
        Row.OnMs = double(OnCycles) * O.Dt;
        return Row;
    }

private:
    const TSweepOptions& O;
    TCellCycle Cycle;
    TFiRow Row;
    long OnCycles = 0;
    double LastSpike = -1;
    long long Index = 0;
    int Sweep = 1;

    void Count(double at)
    {
        if (Row.Spikes++ == 0)
            Row.FirstMs = at - double(O.WindowMin);
        if (LastSpike >= 0) {
            const double isi = at - LastSpike, delta = isi - Row.MeanIsi;
            // Welford's update needs delta from the old mean and the second factor from the new
            // one. Intervals 10 and 14 give mean 10, then 12, and IsiM2 4 * 2 = 8.
            Row.MeanIsi += delta / double(++Row.Isis);
            Row.IsiM2 += delta * (isi - Row.MeanIsi);
        }
        LastSpike = at;
    }
};

} // namespace

void RunFiCurrents(const TSweepOptions& o, long first, long count, std::vector<TFiRow>& rows)
{
    // A step is one long chain of dependent operations; stepping a few
    // currents side by side lets the processor overlap their chains.
    constexpr long Lanes = 4;
    for (long at = first; at < first + count; at += Lanes) {
        std::vector<TFiLane> lanes;
        for (long i = at; i < std::min(first + count, at + Lanes); ++i)
            lanes.emplace_back(o, o.FiCurrent(i));
        for (bool busy = true; busy;) {
            busy = false;
            for (TFiLane& lane : lanes)
                if (!lane.Done()) {
                    lane.Advance();
                    busy = true;
                }
        }
        for (TFiLane& lane : lanes) {
            rows.push_back(lane.Result());
            // Lanes after the failed one have been run too, but their rows are dropped to keep the
            // failed row last.
            if (!rows.back().Finite)
                return;
        }
    }
}

namespace {

// Workers take chunks of currents in turn; the caller's thread writes the
// chunks in order as they complete.
class TFiPool {
public:
    // Rounds up: 70 currents make (70 + 31) / 32 = 3 chunks.
    TFiPool(const TSweepOptions& o) : O(o), Chunks((o.FiCount + ChunkSize - 1) / ChunkSize) {}

    bool Run(const std::function<bool(const TFiRow&)>& write)
    {
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        const long jobs = std::min<long>(O.Jobs > 0 ? O.Jobs : long(cores), long(Chunks.size()));
        std::vector<std::jthread> workers;
        for (long j = 0; j < jobs; ++j)
            workers.emplace_back([this] { Work(); });
        bool written = true;
        for (TChunk& chunk : Chunks) {
            {
                std::unique_lock lock(Mutex);
                // The predicate also covers a chunk that was finished before this wait began. Once
                // Ready is set no worker touches the chunk again, so its rows are read without the
                // lock.
                Done.wait(lock, [&] { return chunk.Ready; });
            }
            bool go = true;
            for (const TFiRow& row : chunk.Rows)
                if (!(go = write(row)) || !row.Finite) {
                    // Stays true when the stop is due to a row that is not finite; false means
                    // that write refused.
                    written = go;
                    go = false;
                    break;
                }
            chunk.Rows = {};
            if (!go)
                break;
        }
        // Workers look at Stop between chunks, so the jthreads join on return after at most the
        // chunk each has in hand.
        Stop = true;
        return written;
    }

private:
    static constexpr long ChunkSize = 32;
    struct TChunk {
        std::vector<TFiRow> Rows;
        bool Ready = false;
    };
    const TSweepOptions& O;
    std::vector<TChunk> Chunks;
    std::atomic<long> Next{0};
    std::atomic<bool> Stop{false};
    std::mutex Mutex;
    std::condition_variable Done;

    void Work()
    {
        // The atomic increment gives each chunk to one worker.
        for (long c; !Stop && (c = Next++) < long(Chunks.size());) {
            std::vector<TFiRow> rows;
            RunFiCurrents(O, c * ChunkSize, std::min(O.FiCount, (c + 1) * ChunkSize) - c * ChunkSize, rows);
            std::lock_guard lock(Mutex);
            Chunks[size_t(c)].Rows = std::move(rows);
            Chunks[size_t(c)].Ready = true;
            Done.notify_all();
        }
    }
};

} // namespace

bool RunFiCurve(const TSweepOptions& o, const std::function<bool(const TFiRow&)>& write)
{
    return TFiPool(o).Run(write);
}
