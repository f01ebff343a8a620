#include "sweep/SweepFi.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "sweep/SweepCycle.h"

TFiRow RunFiCurrent(const TSweepOptions& o, float current)
{
    TFiRow row;
    row.Current = current;
    TCellCycle cycle(*o.Cell, o.Params, o.Dt, o.FixedB);
    long onCycles = 0;
    double lastSpike = -1;
    long long index = 0;
    for (int sweep = 1; sweep <= o.Sweeps; ++index) {
        bool wrapped;
        const TCycleRecord r = cycle.Cycle(current, o.WindowMin, o.WindowMax, wrapped);
        if (!std::isfinite(r.NextV) || !std::isfinite(r.NextU)) {
            row.Finite = false;
            row.FailT = double(index) * o.Dt;
            row.FailSweep = sweep;
            return row;
        }
        if (r.DataCnt > double(o.WindowMin) && r.DataCnt < double(o.WindowMax)) {
            ++onCycles;
            if (r.Reset) {
                if (row.Spikes++ == 0)
                    row.FirstMs = r.DataCnt - double(o.WindowMin);
                if (lastSpike >= 0) {
                    const double isi = r.DataCnt - lastSpike, delta = isi - row.MeanIsi;
                    row.MeanIsi += delta / double(++row.Isis);
                    row.IsiM2 += delta * (isi - row.MeanIsi);
                }
                lastSpike = r.DataCnt;
            }
        }
        if (wrapped) {
            lastSpike = -1;
            ++sweep;
        }
    }
    row.OnMs = double(onCycles) * o.Dt;
    return row;
}

namespace {

// Workers take chunks of currents in turn; the caller's thread writes the
// chunks in order as they complete.
class TFiPool {
public:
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
                Done.wait(lock, [&] { return chunk.Ready; });
            }
            bool go = true;
            for (const TFiRow& row : chunk.Rows)
                if (!(go = write(row)) || !row.Finite) {
                    written = go;
                    go = false;
                    break;
                }
            chunk.Rows = {};
            if (!go)
                break;
        }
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
        for (long c; !Stop && (c = Next++) < long(Chunks.size());) {
            std::vector<TFiRow> rows;
            for (long i = c * ChunkSize; i < std::min(O.FiCount, (c + 1) * ChunkSize); ++i) {
                rows.push_back(RunFiCurrent(O, O.FiCurrent(i)));
                if (!rows.back().Finite || Stop)
                    break;
            }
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
