/*
 * Drives RunSweeps directly with counting callbacks. One test holds the callbacks of each sweep
 * against SweepCycles; the other checks how the returned TRunEnd tells a caller's stop from a
 * state that overflowed.
 */
#include <gtest/gtest.h>

#include <vector>

#include "sim/Run.h"

using zandor::FindCellType;
using zandor::RunSweeps;
using zandor::SweepCycles;
using zandor::TCycleRecord;
using zandor::TRunEnd;
using zandor::TRunSettings;

namespace {

// The module sizes its arrays by SweepCycles before the run: one cycle too
// few would be written past their end.
TEST(Run, SweepCyclesCountsTheCyclesOfEverySweep)
{
    for (const float dt : {1.0f, 0.5f, 0.25f, 0.3f, 0.1f, 0.7f, 0.013f}) {
        TRunSettings run;
        run.Dt = dt;
        run.Sweeps = 3;
        // Sweeps are numbered from 1, so index 0 stays unused.
        std::vector<long long> perSweep(4);
        const TRunEnd end = RunSweeps(run, [&](const TCycleRecord&, int sweep, long long) {
            ++perSweep[size_t(sweep)];
            return true;
        });
        EXPECT_TRUE(end.Finite && !end.Stopped) << dt;
        for (int s = 1; s <= 3; ++s)
            EXPECT_EQ(perSweep[size_t(s)], SweepCycles(dt)) << dt << " sweep " << s;
    }
    EXPECT_EQ(SweepCycles(1), 1002);
}

TEST(Run, EndsAtTheCallersStopOrTheFirstStateThatIsNotFinite)
{
    TRunSettings run;
    run.Sweeps = 2;
    long long seen = 0;
    // The count rises before the comparison, so the refusal at index 1500 is call 1501; at 1002
    // cycles a sweep that lies in sweep 2.
    TRunEnd end = RunSweeps(run, [&](const TCycleRecord&, int, long long index) { return ++seen, index < 1500; });
    EXPECT_TRUE(end.Stopped);
    EXPECT_EQ(end.Sweep, 2);
    EXPECT_EQ(seen, 1501);

    run.Cell = FindCellType("FS");
    run.Params = run.Cell->Params;
    run.Current = 150;
    seen = 0;
    end = RunSweeps(run, [&](const TCycleRecord& r, int, long long) {
        EXPECT_TRUE(std::isfinite(r.NextV) && std::isfinite(r.NextU));
        return ++seen, true;
    });
    EXPECT_FALSE(end.Finite);
    // Cycles 0 to seen - 1 reached the callback; the failing one did not, and T is its clock at 1
    // ms a cycle.
    EXPECT_EQ(end.T, double(seen));
    EXPECT_EQ(end.Sweep, 1);
}

} // namespace
