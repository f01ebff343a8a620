// zandor._zandor: the simulation core's calls for the package zandor, which
// gives them their signatures, defaults and documentation. Every argument is
// required here; each call converts, runs the core and returns arrays.
#include <pybind11/pybind11.h>

#include <cmath>
#include <functional>
#include <stdexcept>

#include "python/Args.h"
#include "python/Arrays.h"
#include "python/Interrupt.h"
#include "python/Memory.h"
#include "python/Network.h"
#include "python/PatternArgs.h"
#include "sim/Fi.h"
#include "sim/Grid.h"
#include "sim/Patterns.h"
#include "sim/Run.h"
#include "request/Checks.h"
#include "request/Text.h"

using namespace zandor;
using namespace zandor::module;

namespace {

// Sets a Python exception, so the GIL must be held: the callers get here only after the block that
// released it has ended.
[[noreturn]] void ThrowNonFinite(const TError& error)
{
    PyErr_SetString(PyExc_FloatingPointError, Reason(error).c_str());
    throw py::error_already_set();
}

py::dict Run(const TRunArgs& args)
{
    // The arguments are converted while the GIL is held; the sweeps then run on plain C++
    // settings.
    const TRunSettings run = MakeRun(args);
    constexpr double RowBytes = 4 + 8 + 4 * 5 + 1;
    // The count is first estimated in double, where no size overflows, and the exact whole number
    // is taken only once the estimate has passed. With dt 0.5 and 10 sweeps it is (2000 + 3) * 10
    // = 20030 rows, at 33 bytes each (sweep 4, DataCnt 8, five singles 20, reset 1) about 661 kB.
    const double estimate = (1000.0 / double(run.Dt) + 3) * run.Sweeps;
    GuardMemory(estimate * RowBytes, Subject("dt", args.Dt) + ", " + Subject("sweeps", args.Sweeps) + ": "
                                         + std::to_string(std::llround(estimate))
                                         + " rows do not fit in memory; spikes() keeps only the spikes");
    const long long rows = SweepCycles(run.Dt) * run.Sweeps;
    TRunColumns columns(rows);
    TInterrupt interrupt;
    TRunEnd end;
    {
        py::gil_scoped_release release;
        end = RunSweeps(run, [&](const TCycleRecord& r, int s, long long i) {
            // i runs on over all sweeps and is the row number. The bound comes first, so that Set
            // never writes past the arrays. The poll falls on the last cycle of each block of
            // 65536, so a run shorter than that never takes the GIL; false ends the sweeps.
            if (i >= rows || (i % PollCycles == PollCycles - 1 && !interrupt.KeepGoing()))
                return false;
            columns.Set(i, r, s);
            return true;
        });
    }
    // The order matters: an interrupted run has also stopped early, so Ctrl-C must be raised
    // before the other causes are looked at. Once it and a non-finite state are ruled out, a stop
    // can only mean that i reached rows.
    interrupt.Rethrow();
    if (!end.Finite)
        ThrowNonFinite(NonFinite(run, "", end.T, end.Sweep));
    if (end.Stopped)
        throw std::logic_error("zandor.run: the sweeps had more cycles than SweepCycles counted");
    return columns.Dict();
}

py::dict Spikes(const TRunArgs& args)
{
    const TRunSettings run = MakeRun(args);
    // Only the spikes are stored, in vectors that grow as they come, so there is no row count to
    // guard as in Run. Plain vectors can grow without the GIL; numpy arrays are made from them at
    // the end.
    std::vector<int32_t> sweeps;
    std::vector<double> times;
    TInterrupt interrupt;
    TRunEnd end;
    {
        py::gil_scoped_release release;
        end = RunSweeps(run, [&](const TCycleRecord& r, int s, long long i) {
            if (i % PollCycles == PollCycles - 1 && !interrupt.KeepGoing())
                return false;
            if (r.Reset) {
                sweeps.push_back(s);
                // The time is computed from the cycle number, so no rounding error adds up from
                // step to step. i is the index Run uses for its rows, so the time runs on from one
                // sweep to the next.
                times.push_back(double(i) * run.Dt);
            }
            return true;
        });
    }
    interrupt.Rethrow();
    if (!end.Finite)
        ThrowNonFinite(NonFinite(run, "", end.T, end.Sweep));
    py::dict d;
    d["sweep"] = Array(sweeps);
    d["t_ms"] = Array(times);
    return d;
}

// Who runs the points, and at which step, for the message when one of them
// stops being finite; where(row) names the row's point.
struct TPointsFailure {
    // The cell's or the pattern's name, which opens the message.
    std::string Who;
    double Dt;
    // Called only after the pool has finished and the GIL is back. The callers' lambdas refer to
    // their own grid or axis, which lives until FiRows returns.
    std::function<std::string(const TFiRow&)> Where;
};

// Points computed on the core's pool without the GIL, in order; a Ctrl-C or
// a state that is not finite raises.
std::vector<TFiRow> FiRows(const TPointRows& compute, long long count, int jobs, const TPointsFailure& failure)
{
    // Each row is kept, then copied into the arrays.
    constexpr double RowBytes = sizeof(TFiRow) + 3 * 4 + 5 * 8;
    // Rows and arrays exist at the same time at the end, so both are counted: the TFiRow itself,
    // 12 bytes for three single-precision axes and 40 for the five F-I columns.
    GuardMemory(double(count) * RowBytes, std::to_string(count) + " points do not fit in memory; ask for fewer");
    std::vector<TFiRow> rows;
    // Reserved after the guard, so that an impossible count is refused with a message first and
    // the rows are not moved while they come in.
    rows.reserve(size_t(count));
    TInterrupt interrupt;
    {
        py::gil_scoped_release release;
        RunFiRows(
            compute, 0, count, jobs,
            [&](const TFiRow& row) {
                // The row is kept before its state is looked at: a row that is not finite stops
                // the run and so ends up last, where the check below finds its time and sweep.
                rows.push_back(row);
                return row.Finite;
            },
            [&] { return interrupt.KeepGoing(); });
    }
    interrupt.Rethrow();
    // Without points there is no last row to ask.
    if (!rows.empty() && !rows.back().Finite)
        ThrowNonFinite(NonFinite(failure.Who, failure.Dt, " at " + failure.Where(rows.back()), rows.back().FailT,
                                 rows.back().FailSweep));
    return rows;
}

py::dict Fi(py::handle currents, const TRunArgs& args, py::handle jobs)
{
    const std::vector<float> list = Currents(currents);
    const TRunSettings run = MakeRun(args);
    // This axis only words the message of a failing point; the currents themselves come from the
    // list, so its bounds are not used as values.
    const TGrid axis{{{"current", 0, 1, long(list.size())}}};
    // Each point works on its own copy of the settings with just the current replaced; run and
    // list are only read, so several threads may call this at once.
    const TPointRun point = [&](long long i) {
        TRunSettings r = run;
        r.Current = list[size_t(i)];
        return r;
    };
    // The lambdas hold references to locals of this function, which is sound because FiRows
    // returns only when the points are done.
    const std::vector<TFiRow> rows = FiRows(
        [&](long long first, long long count, std::vector<TFiRow>& rows, const std::atomic<bool>& stop) {
            RunFiPoints(point, first, count, rows, stop);
        },
        (long long)list.size(), Jobs(jobs),
        {run.Cell->Name, run.Dt, [&](const TFiRow& row) { return PointText(axis, {row.Current}); }});
    py::dict d;
    py::array_t<float> current(py::ssize_t(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i)
        current.mutable_data()[i] = rows[i].Current;
    d["current_pA"] = current;
    FiColumns(rows, d);
    return d;
}

// Each axis's values, then the F-I columns.
py::dict GridColumns(const TGrid& grid, const std::vector<TFiRow>& rows)
{
    py::dict d;
    // At[k] is the row's value on axis k, so the columns keep the order in which the axes were
    // given.
    for (size_t k = 0; k < grid.Axes.size(); ++k) {
        py::array_t<float> values(py::ssize_t(rows.size()));
        for (size_t i = 0; i < rows.size(); ++i)
            values.mutable_data()[i] = rows[i].At[k];
        d[AxisColumn(grid.Axes[k]).c_str()] = values;
    }
    FiColumns(rows, d);
    return d;
}

py::dict CellGrid(const TGrid& grid, const std::vector<std::string>& subjects, TRunArgs args, py::handle jobs)
{
    // Noted before the default fills the gap, since afterwards a given current and a filled one
    // look alike, and the axis check needs to know. args is this function's own copy, so filling
    // it leaves the caller's unchanged.
    const bool currentGiven = !args.Current.is_none();
    const TRunSettings defaults;
    if (!currentGiven)
        args.Current = py::float_(defaults.Current);
    if (args.Dt.is_none())
        args.Dt = py::float_(defaults.Dt);
    const TRunSettings run = MakeRun(args);
    long long points = 1;
    // points is carried from one axis to the next, so the axes have to be checked in order and
    // with the same variable. subjects runs parallel to the axes and gives the words for the one
    // refused.
    for (size_t i = 0; i < grid.Axes.size(); ++i)
        if (std::string why = CheckGridValues(grid.Axes[i], currentGiven, ParamNames(args.Params), points);
            !why.empty())
            ThrowValue(subjects[i], Reason(RuleError(why)));
    const std::vector<TFiRow> rows =
        FiRows(GridRows(run, grid), grid.Points(), Jobs(jobs),
               {run.Cell->Name, run.Dt, [&](const TFiRow& row) { return PointText(grid, row.At); }});
    return GridColumns(grid, rows);
}

// The grid over a 2004 pattern's a, b, c, d: each point the whole protocol,
// its spikes counted over the whole run.
py::dict PatternGrid(const TGrid& grid, const std::vector<std::string>& subjects, TRunArgs args, py::handle jobs,
                     py::handle pattern)
{
    // The pattern takes dt and params before they are replaced below; from then on args serves
    // only to find out what else was given.
    const TPatternRun p = MakePatternRun("pattern", pattern, args.Dt, args.Params);
    const std::vector<std::string> params = ParamNames(args.Params);
    // What a cell's run would set: the pattern has its own stimulus.
    const TRunSettings defaults;
    const bool currentGiven = !args.Current.is_none();
    // With current, dt and params out of the way, MakeRun still converts the cell arguments, and
    // comparing its result with the defaults shows which were changed.
    args.Current = py::float_(defaults.Current);
    args.Dt = py::float_(defaults.Dt);
    args.Params = py::none();
    const TRunSettings run = MakeRun(args);
    // A current is refused whenever it is given, even at its default value. The others are
    // compared by value, so passing sweeps at its default goes unnoticed.
    if (currentGiven || run.Cell != defaults.Cell || run.WindowMin != defaults.WindowMin
        || run.WindowMax != defaults.WindowMax || run.Sweeps != defaults.Sweeps)
        ThrowValue(Subject("pattern", pattern),
                   "a pattern runs its own stimulus; not with cell, current, window or sweeps");
    if (run.Baseline != defaults.Baseline)
        ThrowValue(Subject("baseline", args.Baseline), "a pattern runs its own stimulus; not with baseline");
    long long points = 1;
    for (size_t i = 0; i < grid.Axes.size(); ++i) {
        const std::string& name = grid.Axes[i].Name;
        // Names other than the four parameters are refused here, before the value check; current
        // gets a message of its own because it is an axis in a cell's grid.
        if (name != "a" && name != "b" && name != "c" && name != "d")
            ThrowValue(subjects[i], name == "current"
                                        ? "a pattern's current is the paper's protocol; its axes are a, b, c, d"
                                        : "a pattern has the parameters a, b, c and d");
        // The current counts as not given: a given one was refused above.
        if (std::string why = CheckGridValues(grid.Axes[i], false, params, points); !why.empty())
            ThrowValue(subjects[i], Reason(RuleError(why)));
    }
    const std::vector<TFiRow> rows =
        FiRows(PatternGridRows(*p.Pattern, p.Params, p.Tau, grid), grid.Points(), Jobs(jobs),
               {p.Pattern->Name, p.Tau, [&](const TFiRow& row) { return PointText(grid, row.At); }});
    return GridColumns(grid, rows);
}

py::dict Grid(py::handle axes, const TRunArgs& args, py::handle jobs, py::handle pattern)
{
    std::vector<std::string> subjects;
    // The axes are read before the pattern is looked at, so errors in them come first for both
    // kinds of grid.
    const TGrid grid = GridAxes(axes, subjects);
    return pattern.is_none() ? CellGrid(grid, subjects, args, jobs) : PatternGrid(grid, subjects, args, jobs, pattern);
}

py::dict RunPatternArrays(py::handle name, py::handle dt, py::handle params, bool spikesOnly)
{
    const TPatternRun p = MakePatternRun("name", name, dt, params);
    // Duration over step, and 2 to spare: 200 ms at 0.25 gives 802 steps, at four doubles each
    // 25664 bytes. With spikesOnly less is stored, but the same bound applies.
    const double steps = p.Pattern->Duration / p.Tau + 2;
    GuardMemory(steps * 4 * 8,
                Subject("dt", dt) + ": " + std::to_string(std::llround(steps)) + " steps do not fit in memory");
    std::vector<double> t, I, v, u;
    bool finite = true;
    double failT = 0;
    TInterrupt interrupt;
    {
        py::gil_scoped_release release;
        long long n = 0;
        RunPattern(*p.Pattern, p.Params, p.Tau, [&](const TPatternStep& step) {
            // n counts from 1, so the first poll comes at step 65536.
            if (++n % PollCycles == 0 && !interrupt.KeepGoing())
                return false;
            // The assignment is meant: finite outlives the lambda and tells afterwards why the run
            // stopped. The test stands before the spike filter, so that a state gone bad between
            // spikes is found though that step would not be stored.
            if (!(finite = FiniteStep(step))) {
                failT = step.T;
                return false;
            }
            if (spikesOnly && !step.Spike)
                return true;
            t.push_back(step.T);
            if (!spikesOnly) {
                I.push_back(step.I);
                v.push_back(step.V);
                u.push_back(step.U);
            }
            return true;
        });
    }
    interrupt.Rethrow();
    if (!finite)
        ThrowNonFinite(PatternNonFinite(*p.Pattern, failT, p.Tau));
    py::dict d;
    d["t_ms"] = Array(t);
    // The three traces stayed empty, so their keys are left out.
    if (!spikesOnly) {
        d["I"] = Array(I);
        d["v"] = Array(v);
        d["u"] = Array(u);
    }
    return d;
}

} // namespace

PYBIND11_MODULE(_zandor, m)
{
    m.attr("__version__") = ZANDOR_VERSION;
    m.def("cells", &CellTable);
    m.def("patterns", &PatternTable);
    m.def("defaults", [] { return RunDefaults(SweepJobs); });
    m.def("options", &OptionRows);
    const auto run = [](py::object cell, py::object current, py::object window, py::object sweeps, py::object dt,
                        py::object params, py::object baseline) {
        // The fields are filled by position, so this order must match TRunArgs. The objects arrive
        // by value and are moved on.
        return TRunArgs{std::move(cell), std::move(current), std::move(window),  std::move(sweeps),
                        std::move(dt),   std::move(params),  std::move(baseline)};
    };
    m.def(
        "run",
        [run](py::object cell, py::object current, py::object window, py::object sweeps, py::object dt,
              py::object params,
              py::object baseline) { return Run(run(cell, current, window, sweeps, dt, params, baseline)); },
        py::arg("cell"), py::arg("current"), py::arg("window"), py::arg("sweeps"), py::arg("dt"), py::arg("params"),
        py::arg("baseline"));
    m.def(
        "spikes",
        [run](py::object cell, py::object current, py::object window, py::object sweeps, py::object dt,
              py::object params,
              py::object baseline) { return Spikes(run(cell, current, window, sweeps, dt, params, baseline)); },
        py::arg("cell"), py::arg("current"), py::arg("window"), py::arg("sweeps"), py::arg("dt"), py::arg("params"),
        py::arg("baseline"));
    m.def(
        "fi",
        [run](py::object currents, py::object cell, py::object jobs, py::object window, py::object sweeps,
              py::object dt, py::object params, py::object baseline) {
            // fi has no current keyword: the default fills the field so that MakeRun has a number,
            // and each point then puts its own in its place.
            return Fi(currents, run(cell, py::float_(TRunSettings{}.Current), window, sweeps, dt, params, baseline),
                      jobs);
        },
        py::arg("currents"), py::arg("cell"), py::arg("jobs"), py::arg("window"), py::arg("sweeps"), py::arg("dt"),
        py::arg("params"), py::arg("baseline"));
    m.def(
        "grid",
        [run](py::object axes, py::object cell, py::object jobs, py::object current, py::object window,
              py::object sweeps, py::object dt, py::object params, py::object pattern, py::object baseline) {
            return Grid(axes, run(cell, current, window, sweeps, dt, params, baseline), jobs, pattern);
        },
        py::arg("axes"), py::arg("cell"), py::arg("jobs"), py::arg("current"), py::arg("window"), py::arg("sweeps"),
        py::arg("dt"), py::arg("params"), py::arg("pattern"), py::arg("baseline"));
    m.def(
        "run_pattern",
        [](py::object name, py::object dt, py::object params, py::object spikes) {
            // Any object with a truth value will do; -1 means that asking raised, and that
            // exception goes on to the caller.
            const int truth = PyObject_IsTrue(spikes.ptr());
            if (truth < 0)
                throw py::error_already_set();
            return RunPatternArrays(name, dt, params, truth == 1);
        },
        py::arg("name"), py::arg("dt"), py::arg("params"), py::arg("spikes"));
    // Adds the network calls to this same module.
    DefineNetwork(m);
}
