#pragma once
// Items 0 .. total - 1 computed in chunks on worker threads and handed to the
// caller in order. Workers run at most a few chunks ahead of the writer, so
// memory stays flat however many items there are. The output does not depend
// on the number of workers.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace zandor {

// Starts one worker; throws std::system_error when the system refuses.
using TThreadStarter = std::function<std::jthread(std::function<void()>)>;

inline std::jthread StartThread(std::function<void()> work) { return std::jthread(std::move(work)); }

template <typename TRow>
class TOrderedPool {
public:
    // Fills rows with the items first .. first + count - 1; may stop early
    // once stop is set (its rows are then never written).
    using TCompute =
        std::function<void(long long first, long long count, std::vector<TRow>& rows, const std::atomic<bool>& stop)>;
    // Takes one row; false stops the run.
    using TWrite = std::function<bool(const TRow& row)>;
    // Asked every Poll or so, whatever the run is doing (writing rows,
    // waiting for a chunk, computing one with no worker): false cancels.
    using TKeepGoing = std::function<bool()>;
    static constexpr std::chrono::milliseconds Poll{50};

    TOrderedPool(long long total, long long chunkSize, int jobs) : Total(total), ChunkSize(chunkSize), Jobs(jobs) {}

    // Hands every row to write in order; false when write or keepGoing
    // stopped it. A worker the system will not start is done without: with
    // none at all, the caller's thread computes every chunk itself.
    bool Run(const TCompute& compute, const TWrite& write, const TKeepGoing& keepGoing = {},
             const TThreadStarter& start = StartThread)
    {
        const long long chunks = (Total + ChunkSize - 1) / ChunkSize;
        const long long jobs = std::min<long long>(std::max(Jobs, 1), chunks);
        Window = std::max<long long>(2, 4 * jobs);
        Slots.assign(size_t(std::min(Window, std::max(chunks, 1LL))), {});
        Compute = &compute;
        std::vector<std::jthread> workers;
        struct TStopAll { // every way out stops and joins the workers
            TOrderedPool& P;
            std::vector<std::jthread>& W;
            ~TStopAll()
            {
                {
                    std::lock_guard lock(P.Mutex);
                    P.Stop = true;
                }
                P.Changed.notify_all();
                W.clear();
            }
        } stopAll{*this, workers};
        for (long long j = 0; j < jobs; ++j) {
            try {
                workers.push_back(start([this, chunks] { Work(chunks); }));
            } catch (const std::system_error&) {
                break;
            }
        }
        TClock clock{keepGoing};
        for (long long c = 0; c < chunks; ++c) {
            std::vector<TRow> rows;
            if (workers.empty()) {
                if (!clock.KeepGoing())
                    return false;
                compute(c * ChunkSize, Count(c), rows, Stop);
            } else if (!Take(c, rows, clock)) {
                return false;
            }
            // A wait only times out when a chunk is late: with chunks always
            // ready (one fast worker) the clock is the only chance to stop.
            for (const TRow& row : rows)
                if (!write(row) || !clock.KeepGoing())
                    return false;
        }
        return true;
    }

private:
    // Asks keepGoing once Poll has passed since it last did.
    struct TClock {
        const TKeepGoing& Ask;
        std::chrono::steady_clock::time_point Next = std::chrono::steady_clock::now() + Poll;

        bool Due() const { return Ask && std::chrono::steady_clock::now() >= Next; }
        bool KeepGoing()
        {
            if (!Due())
                return true;
            Next = std::chrono::steady_clock::now() + Poll;
            return Ask();
        }
    };
    struct TSlot {
        std::vector<TRow> Rows;
        bool Ready = false;
    };
    const long long Total, ChunkSize;
    const int Jobs;
    long long Window = 2;
    const TCompute* Compute = nullptr;
    std::vector<TSlot> Slots;
    std::mutex Mutex;
    std::condition_variable Changed;
    long long NextClaim = 0, Written = 0;
    std::atomic<bool> Stop{false};

    long long Count(long long c) const { return std::min(Total, (c + 1) * ChunkSize) - c * ChunkSize; }

    bool Take(long long c, std::vector<TRow>& rows, TClock& clock)
    {
        std::unique_lock lock(Mutex);
        TSlot& slot = Slots[size_t(c % Window)];
        while (!slot.Ready) {
            if (!clock.Ask) {
                Changed.wait(lock);
                continue;
            }
            Changed.wait_until(lock, clock.Next);
            if (!slot.Ready && clock.Due()) {
                lock.unlock();
                const bool go = clock.KeepGoing();
                lock.lock();
                if (!go)
                    return false;
            }
        }
        rows.swap(slot.Rows);
        slot = {};
        Written = c + 1;
        lock.unlock();
        Changed.notify_all();
        return true;
    }

    void Work(long long chunks)
    {
        for (;;) {
            long long c;
            {
                std::unique_lock lock(Mutex);
                Changed.wait(lock, [&] { return Stop || NextClaim >= chunks || NextClaim < Written + Window; });
                if (Stop || NextClaim >= chunks)
                    return;
                c = NextClaim++;
            }
            std::vector<TRow> rows;
            (*Compute)(c * ChunkSize, Count(c), rows, Stop);
            {
                std::lock_guard lock(Mutex);
                Slots[size_t(c % Window)] = {std::move(rows), true};
            }
            Changed.notify_all();
        }
    }
};

} // namespace zandor
