#pragma once
// Firing rate against current: each current simulated from the cell's start
// state, spikes counted inside the stimulus window. Currents run in parallel;
// rows come out in order.
#include <array>
#include <atomic>
#include <cmath>
#include <functional>
#include <vector>

#include "sim/OrderedPool.h"
#include "sim/RunSettings.h"

namespace zandor {

struct TFiRow {
    float Current = 0;
    std::array<float, 3> At{}; // a grid point's axis values, as the model saw them
    long Spikes = 0;
    double OnMs = 0;    // time the stimulus was on, all sweeps
    double FirstMs = 0; // first counted spike, from the opening of its window
    long Isis = 0;      // intervals between counted spikes of one sweep
    double MeanIsi = 0;
    double IsiM2 = 0; // sum of squared deviations (Welford)
    bool Finite = true;
    double FailT = 0;
    int FailSweep = 0;

    double RateHz() const { return double(Spikes) * 1000.0 / OnMs; }
    // Which statistics exist: a rate needs stimulus time, a latency a spike,
    // a mean interval one interval and a spread two.
    bool HasRate() const { return OnMs > 0; }
    bool HasFirst() const { return Spikes > 0; }
    bool HasMeanIsi() const { return Isis > 0; }
    bool HasCvIsi() const { return Isis > 1; }
    // One more interval into the running mean and squared deviations (Welford).
    void AddInterval(double isi)
    {
        const double delta = isi - MeanIsi;
        MeanIsi += delta / double(++Isis);
        IsiM2 += delta * (isi - MeanIsi);
    }
    // The population form: the deviation's square mean over all n intervals
    // (divided by n, not n - 1), over the mean interval.
    double CvIsi() const { return std::sqrt(IsiM2 / double(Isis)) / MeanIsi; }
};

// The run of point i of a set of points (a curve, a grid).
using TPointRun = std::function<TRunSettings(long long i)>;
// The points of fi: run at each of its currents.
TPointRun CurrentPoints(const TRunSettings& run, const TFiCurrents& fi);

// The rows of points first .. first + count - 1, appended to rows; stops
// after a row that is not finite, or early once stop is set.
void RunFiPoints(const TPointRun& point, long long first, long long count, std::vector<TFiRow>& rows,
                 const std::atomic<bool>& stop);
// The same over the currents of fi.
void RunFiCurrents(const TRunSettings& run, const TFiCurrents& fi, long first, long count, std::vector<TFiRow>& rows,
                   const std::atomic<bool>& stop);

// Computes the rows of points first .. first + count - 1 into rows; may stop
// early once stop is set.
using TPointRows =
    std::function<void(long long first, long long count, std::vector<TFiRow>& rows, const std::atomic<bool>& stop)>;
bool RunFiRows(const TPointRows& compute, long long first, long long end, int jobs,
               const std::function<bool(const TFiRow&)>& write, const std::function<bool()>& keepGoing = {},
               const TThreadStarter& start = StartThread);

// Hands the rows of points first .. end - 1 to write in order, on up to jobs
// threads (0: one per core), until write returns false. Returns false when
// write or keepGoing stopped it.
bool RunFiRows(const TPointRun& point, long long first, long long end, int jobs,
               const std::function<bool(const TFiRow&)>& write, const std::function<bool()>& keepGoing = {},
               const TThreadStarter& start = StartThread);

// Hands each row to write, in order of current, on up to jobs threads (0:
// one per core), until write returns false. Returns false when write or
// keepGoing stopped it.
bool RunFiCurve(const TRunSettings& run, const TFiCurrents& fi, int jobs,
                const std::function<bool(const TFiRow&)>& write, const std::function<bool()>& keepGoing = {},
                const TThreadStarter& start = StartThread);

// The number of workers for jobs (0: one per core).
int PoolJobs(int jobs);

} // namespace zandor
