#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "sim/Fi.h"
#include "sim/OrderedPool.h"
#include "tests/sim/Watchdog.h"

using zandor::FindCellType;
using zandor::RunFiCurrents;
using zandor::RunFiCurve;
using zandor::StartThread;
using zandor::TFiCurrents;
using zandor::TFiRow;
using zandor::TOrderedPool;
using zandor::TRunSettings;
using zandor::TThreadStarter;

namespace {

struct TFiRun {
    std::vector<float> currents;
    std::vector<long> spikes;
    bool operator==(const TFiRun&) const = default;
};

TFiRun Curve(int jobs, const TThreadStarter& start = StartThread)
{
    TRunSettings run;
    run.Cell = FindCellType("IB");
    run.Params = run.Cell->Params;
    const TFiCurrents fi{-100, 13, 300};
    TFiRun out;
    EXPECT_TRUE(RunFiCurve(
        run, fi, jobs,
        [&](const TFiRow& row) {
            out.currents.push_back(row.Current);
            out.spikes.push_back(row.Spikes);
            return true;
        },
        {}, start));
    return out;
}

// Starts the first `allowed` threads, then refuses as a process limit would.
TThreadStarter Refusing(int allowed)
{
    return [allowed, started = 0](std::function<void()> work) mutable {
        if (started++ >= allowed)
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        return std::jthread(std::move(work));
    };
}

TEST(FiPool, RowsAreTheSameWhateverThreadsCouldBeStarted)
{
    const TWatchdog watchdog("FiPool.RowsAreTheSameWhateverThreadsCouldBeStarted");
    const TFiRun one = Curve(1);
    ASSERT_EQ(one.currents.size(), 300u);
    EXPECT_EQ(one.currents[1], -87.0f);
    EXPECT_GT(one.spikes.back(), 0);
    EXPECT_EQ(Curve(8), one);
    EXPECT_EQ(Curve(200, Refusing(1)), one);
    EXPECT_EQ(Curve(200, Refusing(0)), one) << "no worker at all: the caller computes";
}

TEST(FiPool, AStopEndsAChunkInFlight)
{
    const TWatchdog watchdog("FiPool.AStopEndsAChunkInFlight");
    TRunSettings run;
    run.Sweeps = 1000;
    std::vector<TFiRow> rows;
    const std::atomic<bool> stop{true};
    RunFiCurrents(run, {0, 1, 64}, 0, 64, rows, stop);
    EXPECT_TRUE(rows.empty());
}

// A refused row stops the workers at once: every chunk then being computed
// sees the stop (none runs on to its end), and no new chunk starts.
TEST(FiPool, ARefusedRowStopsEveryWorkerAtOnce)
{
    const TWatchdog watchdog("FiPool.ARefusedRowStopsEveryWorkerAtOnce");
    std::atomic<int> started{0}, sawStop{0}, ranOut{0};
    TOrderedPool<int> pool(1000, 1, 2);
    const bool done = pool.Run(
        [&](long long first, long long, std::vector<int>& rows, const std::atomic<bool>& stop) {
            ++started;
            if (first == 0) {
                rows.push_back(0);
                return;
            }
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!stop && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ++(stop ? sawStop : ranOut);
        },
        [](int) { return false; });
    EXPECT_FALSE(done);
    EXPECT_EQ(ranOut, 0);
    EXPECT_LE(started, 1 + 2 * 4) << "workers stay within their window of chunks";
}

TEST(FiPool, KeepGoingCancelsAWaitingRun)
{
    const TWatchdog watchdog("FiPool.KeepGoingCancelsAWaitingRun");
    TOrderedPool<int> pool(10, 1, 1);
    int asked = 0;
    const bool done = pool.Run(
        [](long long, long long, std::vector<int>&, const std::atomic<bool>& stop) {
            while (!stop)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        },
        [](int) { return true; }, [&] { return ++asked < 3; });
    EXPECT_FALSE(done);
    EXPECT_EQ(asked, 3);
}

// With one fast worker every chunk is ready before the writer asks for it,
// so no wait ever times out: keepGoing must still be asked, on the clock,
// while rows are written. The writer is the slow side here (1 ms a row,
// 2000 rows); a pool that never asks runs all of them and returns true.
TEST(FiPool, KeepGoingIsAskedOnAClockWhenChunksAreAlwaysReady)
{
    const struct {
        const char* name;
        int jobs;
        TThreadStarter start;
    } cases[] = {
        {"one worker", 1, StartThread},
        {"two workers", 2, StartThread},
        {"no worker: the caller computes", 4, Refusing(0)},
    };
    for (const auto& c : cases) {
        TOrderedPool<int> pool(2000, 8, c.jobs);
        int asked = 0, written = 0;
        const bool done = pool.Run(
            [](long long first, long long count, std::vector<int>& rows, const std::atomic<bool>&) {
                for (long long i = first; i < first + count; ++i)
                    rows.push_back(int(i));
            },
            [&](int) {
                ++written;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                return true;
            },
            [&] { return ++asked < 3; }, c.start);
        EXPECT_FALSE(done) << c.name;
        EXPECT_EQ(asked, 3) << c.name;
        EXPECT_LT(written, 2000) << c.name;
    }
}

} // namespace
