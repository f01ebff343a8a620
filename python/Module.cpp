// import zandor: the simulation core in-process, its runs as numpy arrays.
// Arrays hold what the tool's CSV holds, at full precision: singles as
// float32, doubles as float64, so that each value is the one the CSV prints.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <limits>
#include <stdexcept>

#include "python/Args.h"
#include "sim/Fi.h"
#include "sim/Grid.h"
#include "sim/Patterns.h"
#include "sim/Run.h"
#include "request/Checks.h"
#include "request/Options.h"
#include "request/Text.h"

using namespace zandor;
using namespace zandor::module;

namespace {

// Long calls run without the GIL and poll this: it takes the GIL briefly and
// runs Python's signal handlers, so that Ctrl-C ends the call within a poll.
class TInterrupt {
public:
    bool KeepGoing()
    {
        py::gil_scoped_acquire gil;
        Raised = PyErr_CheckSignals() != 0;
        return !Raised;
    }
    // With the GIL back: the handler's exception (KeyboardInterrupt) is
    // still pending, and goes to the caller.
    void Rethrow() const
    {
        if (Raised)
            throw py::error_already_set();
    }

private:
    bool Raised = false;
};

// Cycles between polls: well under a millisecond at any cell.
constexpr long long PollCycles = 1 << 16;

[[noreturn]] void ThrowNonFinite(const TRunSettings& run, const std::string& where, double t, int sweep)
{
    PyErr_SetString(PyExc_FloatingPointError, Reason(NonFinite(run, where, t, sweep)).c_str());
    throw py::error_already_set();
}

// A single as the shortest decimal that reads back to it: 0.7f is 0.7.
double Shortest(float value)
{
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    *end = '\0';
    return std::strtod(text, nullptr);
}

py::list Cells()
{
    py::list cells;
    for (const TCellType& t : CellTypes()) {
        const TCellParams& p = t.Params;
        const bool switched = t.Rule == TCellRule::TC || t.Rule == TCellRule::RTN;
        py::dict d;
        d["cell"] = t.Name;
        d["description"] = t.Description;
        d["C"] = Shortest(p.C);
        d["k"] = Shortest(p.k);
        d["vr"] = Shortest(p.vr);
        d["vt"] = Shortest(p.vt);
        d["vpeak"] = Shortest(p.vpeak);
        d["a"] = Shortest(p.a);
        d["b"] = Shortest(switched ? t.BHigh : p.b);
        d["b_low"] = Shortest(switched ? t.BLow : p.b);
        d["c"] = Shortest(p.c);
        d["d"] = Shortest(p.d);
        d["rules"] = t.Rules;
        cells.append(d);
    }
    return cells;
}

TRunArgs Args(py::object cell, py::object current, py::object window, py::object sweeps, py::object dt,
              py::object params, py::object baseline)
{
    return {std::move(cell), std::move(current), std::move(window),  std::move(sweeps),
            std::move(dt),   std::move(params),  std::move(baseline)};
}

py::dict Run(const TRunArgs& args)
{
    const TRunSettings run = MakeRun(args);
    // Refused before the arrays are made when they would not fit in memory:
    // the kernel would end the interpreter while they fill.
    constexpr double RowBytes = 4 + 8 + 4 * 5 + 1;
    const double estimate = (1000.0 / double(run.Dt) + 3) * run.Sweeps;
    CheckMemory(estimate * RowBytes, Subject("dt", args.Dt) + ", " + Subject("sweeps", args.Sweeps) + ": "
                                         + std::to_string(std::llround(estimate))
                                         + " rows do not fit in memory; spikes() keeps only the spikes");
    const long long rows = SweepCycles(run.Dt) * run.Sweeps;
    py::array_t<int32_t> sweep(rows);
    py::array_t<double> dataCnt(rows);
    py::array_t<float> I(rows), level(rows), lastV(rows), nextV(rows), nextU(rows);
    py::array_t<bool> reset(rows);
    int32_t* pSweep = sweep.mutable_data();
    double* pDataCnt = dataCnt.mutable_data();
    float *pI = I.mutable_data(), *pLevel = level.mutable_data(), *pLastV = lastV.mutable_data();
    float *pNextV = nextV.mutable_data(), *pNextU = nextU.mutable_data();
    bool* pReset = reset.mutable_data();

    TInterrupt interrupt;
    TRunEnd end;
    {
        py::gil_scoped_release release;
        end = RunSweeps(run, [&](const TCycleRecord& r, int s, long long i) {
            if (i >= rows || (i % PollCycles == PollCycles - 1 && !interrupt.KeepGoing()))
                return false;
            pSweep[i] = s;
            pDataCnt[i] = r.DataCnt;
            pI[i] = r.I;
            pLevel[i] = r.Level;
            pLastV[i] = r.LastV;
            pNextV[i] = r.NextV;
            pNextU[i] = r.NextU;
            pReset[i] = r.Reset;
            return true;
        });
    }
    interrupt.Rethrow();
    if (!end.Finite)
        ThrowNonFinite(run, "", end.T, end.Sweep);
    if (end.Stopped)
        throw std::logic_error("zandor.run: the sweeps had more cycles than SweepCycles counted");
    py::dict d;
    d["sweep"] = sweep;
    d["DataCnt"] = dataCnt;
    d["I"] = I;
    d["level"] = level;
    d["LastV"] = lastV;
    d["NextV"] = nextV;
    d["NextU"] = nextU;
    d["reset"] = reset;
    return d;
}

template <typename T>
py::array_t<T> Array(const std::vector<T>& values)
{
    py::array_t<T> a(py::ssize_t(values.size()));
    std::copy(values.begin(), values.end(), a.mutable_data());
    return a;
}

py::dict Spikes(const TRunArgs& args)
{
    const TRunSettings run = MakeRun(args);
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
                times.push_back(double(i) * run.Dt);
            }
            return true;
        });
    }
    interrupt.Rethrow();
    if (!end.Finite)
        ThrowNonFinite(run, "", end.T, end.Sweep);
    py::dict d;
    d["sweep"] = Array(sweeps);
    d["t_ms"] = Array(times);
    return d;
}

// The F-I columns of rows, NaN where the tool leaves a field empty, after
// the axis columns already in d.
void FiColumns(const std::vector<TFiRow>& rows, py::dict& d)
{
    const size_t n = rows.size();
    py::array_t<int64_t> spikes(n);
    py::array_t<double> rate(n), first(n), isi(n), cv(n);
    constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
    for (size_t i = 0; i < n; ++i) {
        const TFiRow& r = rows[i];
        spikes.mutable_data()[i] = r.Spikes;
        rate.mutable_data()[i] = r.HasRate() ? r.RateHz() : NaN;
        first.mutable_data()[i] = r.HasFirst() ? r.FirstMs : NaN;
        isi.mutable_data()[i] = r.HasMeanIsi() ? r.MeanIsi : NaN;
        cv.mutable_data()[i] = r.HasCvIsi() ? r.CvIsi() : NaN;
    }
    d["spikes"] = spikes;
    d["rate_hz"] = rate;
    d["first_spike_ms"] = first;
    d["mean_isi_ms"] = isi;
    d["cv_isi"] = cv;
}

// Points computed on the core's pool without the GIL, in order; a Ctrl-C
// or a state that is not finite raises. where(i) names point i.
std::vector<TFiRow> FiRows(const TRunSettings& run, const TPointRows& points, long long count, int jobs,
                           const std::function<std::string(const TFiRow&)>& where)
{
    // Each row is kept, then copied into the arrays.
    constexpr double RowBytes = sizeof(TFiRow) + 3 * 4 + 5 * 8;
    CheckMemory(double(count) * RowBytes, std::to_string(count) + " points do not fit in memory; ask for fewer");
    std::vector<TFiRow> rows;
    rows.reserve(size_t(count));
    TInterrupt interrupt;
    {
        py::gil_scoped_release release;
        RunFiRows(
            points, 0, count, jobs,
            [&](const TFiRow& row) {
                rows.push_back(row);
                return row.Finite;
            },
            [&] { return interrupt.KeepGoing(); });
    }
    interrupt.Rethrow();
    if (!rows.empty() && !rows.back().Finite)
        ThrowNonFinite(run, " at " + where(rows.back()), rows.back().FailT, rows.back().FailSweep);
    return rows;
}

py::dict Fi(py::object currents, const TRunArgs& args, py::object jobs)
{
    const std::vector<float> list = Currents(currents);
    const TRunSettings run = MakeRun(args);
    const TGrid axis{{{"current", 0, 1, long(list.size())}}};
    const TPointRun point = [&](long long i) {
        TRunSettings r = run;
        r.Current = list[size_t(i)];
        return r;
    };
    const std::vector<TFiRow> rows = FiRows(
        run,
        [&](long long first, long long count, std::vector<TFiRow>& rows, const std::atomic<bool>& stop) {
            RunFiPoints(point, first, count, rows, stop);
        },
        (long long)list.size(), Jobs(jobs), [&](const TFiRow& row) { return PointText(axis, {row.Current}); });
    py::dict d;
    py::array_t<float> current(py::ssize_t(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i)
        current.mutable_data()[i] = rows[i].Current;
    d["current_pA"] = current;
    FiColumns(rows, d);
    return d;
}

py::dict Grid(py::handle axes, const TRunArgs& args, py::object jobs)
{
    if (!py::isinstance<py::dict>(axes))
        ThrowType(Subject("axes", axes), "expected a dict of NAME: (FROM, TO, STEP)");
    TGrid grid;
    std::vector<std::string> subjects;
    for (const auto& [name, range] : axes.cast<py::dict>()) {
        const std::string keyword = "axes[" + py::repr(name).cast<std::string>() + "]";
        const std::string subject = Subject(keyword, range);
        TGridAxis axis;
        if (!py::isinstance<py::str>(name))
            ThrowType(subject, CheckGridAxis({}, 0, 0, 1, grid, axis));
        if (!py::isinstance<py::sequence>(range) || py::isinstance<py::str>(range) || py::len(range) != 3)
            ThrowType(subject, "expected (FROM, TO, STEP)");
        double v[3];
        for (int i = 0; i < 3; ++i)
            v[i] = Number(keyword, range[py::int_(i)]);
        if (std::string why = CheckGridAxis(name.cast<std::string>(), v[0], v[1], v[2], grid, axis); !why.empty())
            ThrowValue(subject, why);
        grid.Axes.push_back(axis);
        subjects.push_back(subject);
    }
    const bool currentGiven = !args.Current.is_none();
    TRunArgs base = args;
    if (!currentGiven)
        base.Current = py::float_(70.0);
    const TRunSettings run = MakeRun(base);
    std::vector<std::string> params;
    if (!args.Params.is_none())
        for (const auto& item : args.Params.cast<py::dict>())
            params.push_back(item.first.cast<std::string>());
    long long points = 1;
    for (size_t i = 0; i < grid.Axes.size(); ++i)
        if (std::string why = CheckGridValues(grid.Axes[i], currentGiven, params, points); !why.empty())
            ThrowValue(subjects[i], Reason(RuleError(why)));

    const std::vector<TFiRow> rows = FiRows(run, GridRows(run, grid), grid.Points(), Jobs(jobs),
                                            [&](const TFiRow& row) { return PointText(grid, row.At); });
    py::dict d;
    for (size_t k = 0; k < grid.Axes.size(); ++k) {
        py::array_t<float> values(py::ssize_t(rows.size()));
        for (size_t i = 0; i < rows.size(); ++i)
            values.mutable_data()[i] = rows[i].At[k];
        d[AxisColumn(grid.Axes[k]).c_str()] = values;
    }
    FiColumns(rows, d);
    return d;
}

py::list PatternTable()
{
    py::list patterns;
    for (const TPattern& p : Patterns()) {
        py::dict d;
        d["letter"] = std::string(1, p.Letter);
        d["name"] = p.Name;
        d["a"] = p.Params.a;
        d["b"] = p.Params.b;
        d["c"] = p.Params.c;
        d["d"] = p.Params.d;
        d["v0"] = p.V0;
        d["tau"] = p.Tau;
        d["ms"] = p.Duration;
        d["stimulus"] = p.Stimulus;
        patterns.append(d);
    }
    return patterns;
}

py::dict RunPatternArrays(py::handle name, py::handle dt, py::handle params, bool spikesOnly)
{
    const TPattern* pattern = nullptr;
    if (!py::isinstance<py::str>(name))
        ThrowType(Subject("name", name), "no such pattern (see zandor.patterns())");
    if (std::string why = CheckPattern(name.cast<std::string>(), pattern); !why.empty())
        ThrowValue(Subject("name", name), why + " (see zandor.patterns())");
    double tau = pattern->Tau;
    if (!dt.is_none()) {
        // Refused as the tool refuses --dt: as a single; run as given.
        tau = Number("dt", dt);
        float single;
        if (std::string why = CheckDt(tau, single); !why.empty())
            ThrowValue(Subject("dt", dt), why);
        if (std::string why = CheckPatternLength(*pattern, tau); !why.empty())
            ThrowValue(Subject("dt", dt), why);
    }
    TPatternParams values = pattern->Params;
    if (!params.is_none()) {
        if (!py::isinstance<py::dict>(params))
            ThrowType(Subject("params", params), "expected a dict of NAME: VALUE");
        for (const auto& [key, value] : params.cast<py::dict>()) {
            const std::string keyword = "params[" + py::repr(key).cast<std::string>() + "]";
            if (!py::isinstance<py::str>(key))
                ThrowType(Subject(keyword, value), CheckPatternParam({}, 0, values));
            if (std::string why = CheckPatternParam(key.cast<std::string>(), Number(keyword, value), values);
                !why.empty())
                ThrowValue(Subject(keyword, value), why);
        }
    }
    // Refused before the run when its steps would not fit in memory.
    const double steps = pattern->Duration / tau + 2;
    CheckMemory(steps * 4 * 8,
                Subject("dt", dt) + ": " + std::to_string(std::llround(steps)) + " steps do not fit in memory");
    std::vector<double> t, I, v, u;
    bool finite = true;
    double failT = 0;
    TInterrupt interrupt;
    {
        py::gil_scoped_release release;
        long long n = 0;
        RunPattern(*pattern, values, tau, [&](const TPatternStep& step) {
            if (++n % PollCycles == 0 && !interrupt.KeepGoing())
                return false;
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
    if (!finite) {
        PyErr_SetString(PyExc_FloatingPointError, Reason(PatternNonFinite(*pattern, failT, tau)).c_str());
        throw py::error_already_set();
    }
    py::dict d;
    d["t_ms"] = Array(t);
    if (!spikesOnly) {
        d["I"] = Array(I);
        d["v"] = Array(v);
        d["u"] = Array(u);
    }
    return d;
}

// The parameters of a function, by name, with the tool's defaults from the
// option table; a name without one must be given, and those after "*" are
// keyword-only, as options added since the first release are.
std::vector<TParam> Params(std::initializer_list<const char*> names)
{
    std::vector<TParam> params;
    bool keywordOnly = false;
    for (const std::string name : names) {
        if (name == "*") {
            keywordOnly = true;
            continue;
        }
        const TOption* o = FindKeyword(name);
        const std::string text = o != nullptr ? std::string(o->Default) : std::string();
        py::object value;
        if (name == "spikes")
            value = py::bool_(false);
        else if (name == "currents" || name == "axes" || name == "name")
            value = py::object(); // must be given
        else if (text.empty())
            value = py::none();
        else if (o->Kind == TKind::Number)
            value = py::float_(std::stod(text));
        else if (o->Kind == TKind::Whole)
            value = py::int_(std::stoll(text));
        else if (o->Kind == TKind::Window)
            value = py::make_tuple(std::stoi(text), std::stoi(text.substr(text.find(',') + 1)));
        else
            value = py::str(text);
        params.push_back({name, std::move(value), keywordOnly});
    }
    return params;
}

#define ZANDOR_RUN_PARAMETERS                                                      \
    "cell : str, default 'RS'\n"                                                   \
    "    The cell type, by its name in cells(): RS, IB, CH, LTS, FS, TC or RTN.\n" \
    "current : float, default 70.0\n"                                              \
    "    Current inside the stimulus window in pA, -1000 to 10000; the model\n"    \
    "    steps with it rounded to a single.\n"                                     \
    "window : tuple of int, default (1, 1000)\n"                                   \
    "    The stimulus window (MIN, MAX) in whole ms, 1 <= MIN <= MAX <= 1000:\n"   \
    "    the current flows while the sweep clock is strictly between them;\n"      \
    "    outside it the current is 1 pA.\n"                                        \
    "sweeps : int, default 1\n"                                                    \
    "    Number of 1000 ms sweeps, 1 to 1000, one after the other without a\n"     \
    "    reset of the cell.\n"                                                     \
    "dt : float, default 1.0\n"                                                    \
    "    Step in ms, 0 < dt <= 1; a sweep has 1000/dt + 2 cycles.\n"               \
    "params : dict of str to float, optional\n"                                    \
    "    Overrides of the cell's C, k, vr, vt, vpeak, a, b, c or d; b on TC or\n"  \
    "    RTN replaces the switched b by a constant.\n"                             \
    "baseline : float, default 1.0\n"                                              \
    "    Current outside the stimulus window, pA, -1000 to 10000.\n"

#define ZANDOR_RUN_RAISES                                                       \
    "Raises\n"                                                                  \
    "------\n"                                                                  \
    "TypeError\n"                                                               \
    "    An argument of the wrong kind (a string for a number, a float for a\n" \
    "    whole number), or a keyword the function does not take.\n"             \
    "ValueError\n"                                                              \
    "    An argument out of range; the reason is zandor-sweep's.\n"             \
    "FloatingPointError\n"                                                      \
    "    The state stopped being finite (FS at dt=1, for instance); the\n"      \
    "    message names a smaller dt.\n"                                         \
    "KeyboardInterrupt\n"                                                       \
    "    Ctrl-C during the call.\n"

} // namespace

PYBIND11_MODULE(zandor, m)
{
    // The first line of each docstring is the signature, as the user writes it.
    py::options options;
    options.disable_function_signatures();

    m.doc() =
        "Izhikevich's simple model of spiking neurons, as Zandor and zandor-sweep run it.\n"
        "\n"
        "The same C++ core as the zandor-sweep tool, in-process: every function\n"
        "returns what the tool writes as CSV, as a dict of numpy arrays named as\n"
        "the CSV's columns. The float32 columns (the singles), DataCnt and\n"
        "run_pattern's I, v and u are the CSV's values bit for bit; times (t_ms)\n"
        "and the F-I figures are the full doubles the CSV prints as %.9g.\n"
        "Long calls release the GIL and stop at Ctrl-C with KeyboardInterrupt.\n"
        "\n"
        "A bad argument raises TypeError or ValueError with zandor-sweep's reason,\n"
        "naming the keyword where the tool names its option: the tool's\n"
        "\"zandor-sweep: --sweeps '0': outside 1 to 1000\" is \"sweeps=0: outside 1\n"
        "to 1000\" here.\n"
        "\n"
        "Functions\n"
        "---------\n"
        "cells    the cell types and their parameters\n"
        "run      one row per cycle\n"
        "spikes   one row per spike\n"
        "fi       one row per current: the F-I curve\n"
        "grid     one row per point of a grid over the current and the parameters\n"
        "patterns the 20 firing patterns of Izhikevich's 2004 paper\n"
        "run_pattern  one of them, step by step\n";
    m.attr("__version__") = ZANDOR_VERSION;

    m.def(
        "cells",
        [](const py::args& args, const py::kwargs& kwargs) {
            Bind("cells", {}, args, kwargs);
            return Cells();
        },
        "cells()\n"
        "\n"
        "The cell types of Izhikevich's simple model (2007, chapter 8).\n"
        "\n"
        "The table ``zandor-sweep --list-cells`` prints.\n"
        "\n"
        "Returns\n"
        "-------\n"
        "list of dict\n"
        "    One dict per cell with the keys ``cell`` (its name), ``description``,\n"
        "    ``C`` (pF), ``k`` (nS/mV), ``vr``, ``vt``, ``vpeak`` (mV), ``a`` (1/ms),\n"
        "    ``b`` (nS), ``b_low`` (b at v <= -65 mV: it differs from b where b\n"
        "    switches, TC and RTN), ``c`` (mV), ``d`` (pA) and ``rules`` (how the\n"
        "    cell departs from the plain model). Each number is the shortest\n"
        "    decimal of the single the model stores.\n"
        "\n"
        "Examples\n"
        "--------\n"
        ">>> [c['cell'] for c in zandor.cells()]\n"
        "['RS', 'IB', 'CH', 'LTS', 'FS', 'TC', 'RTN']\n");

    m.def(
        "options",
        [](const py::args& args, const py::kwargs& kwargs) {
            Bind("options", {}, args, kwargs);
            return OptionRows();
        },
        "options()\n"
        "\n"
        "The option table that zandor-sweep and this module share: one dict per\n"
        "option, with its ``name`` (the tool's --name), ``keyword`` (this module's,\n"
        "None where it has none), ``kind``, ``metavar``, ``unit``, ``range`` (lo, hi)\n"
        "or None, ``default`` as text or None, ``repeatable``, the ``jobs`` it\n"
        "applies to, and its ``help``.\n"
        "\n"
        "Returns\n"
        "-------\n"
        "list of dict\n"
        "    One per option, in the order of ``zandor-sweep --help``.\n"
        "\n"
        "Examples\n"
        "--------\n"
        ">>> [o['default'] for o in zandor.options() if o['keyword'] == 'sweeps']\n"
        "['1']\n");

    m.def(
        "run",
        [](const py::args& args, const py::kwargs& kwargs) {
            const auto v = Bind("run", Params({"cell", "current", "window", "sweeps", "dt", "params", "*", "baseline"}),
                                args, kwargs);
            return Run(Args(v[0], v[1], v[2], v[3], v[4], v[5], v[6]));
        },
        "run(cell='RS', current=70.0, window=(1, 1000), sweeps=1, dt=1.0, params=None, *, baseline=1.0)\n"
        "\n"
        "Every cycle of a run, from the cell's start state (v = vr, u = 0).\n"
        "\n"
        "The rows of ``zandor-sweep`` without --spikes or --fi.\n"
        "\n"
        "Parameters\n"
        "----------\n" ZANDOR_RUN_PARAMETERS
        "\n"
        "Returns\n"
        "-------\n"
        "dict of numpy.ndarray\n"
        "    One array per CSV column, one element per cycle: ``sweep`` (int32,\n"
        "    from 1), ``DataCnt`` (float64, the sweep clock at the start of the\n"
        "    cycle), ``I`` (float32, the current the step used), ``level``\n"
        "    (float32, the current on the potential scale), ``LastV``, ``NextV``,\n"
        "    ``NextU`` (float32, the state before and after the step) and\n"
        "    ``reset`` (bool, the step reached the peak).\n"
        "\n" ZANDOR_RUN_RAISES
        "MemoryError\n"
        "    The rows would not fit in memory (a tiny dt); spikes() keeps only\n"
        "    the spikes.\n"
        "\n"
        "Examples\n"
        "--------\n"
        ">>> r = zandor.run(current=70.0)\n"
        ">>> len(r['NextV']), int(r['reset'].sum())\n"
        "(1002, 7)\n");

    m.def(
        "spikes",
        [](const py::args& args, const py::kwargs& kwargs) {
            const auto v =
                Bind("spikes", Params({"cell", "current", "window", "sweeps", "dt", "params", "*", "baseline"}), args,
                     kwargs);
            return Spikes(Args(v[0], v[1], v[2], v[3], v[4], v[5], v[6]));
        },
        "spikes(cell='RS', current=70.0, window=(1, 1000), sweeps=1, dt=1.0, params=None, *, baseline=1.0)\n"
        "\n"
        "The spikes of a run, from the cell's start state.\n"
        "\n"
        "The rows of ``zandor-sweep --spikes``.\n"
        "\n"
        "Parameters\n"
        "----------\n" ZANDOR_RUN_PARAMETERS
        "\n"
        "Returns\n"
        "-------\n"
        "dict of numpy.ndarray\n"
        "    ``sweep`` (int32, from 1) and ``t_ms`` (float64: the run's clock at\n"
        "    the end of the spiking step, cycle number times dt), one element\n"
        "    per spike.\n"
        "\n" ZANDOR_RUN_RAISES
        "\n"
        "Examples\n"
        "--------\n"
        ">>> zandor.spikes(cell='TC', current=-600, window=(100, 500))['t_ms']\n"
        "array([...])\n");

    m.def(
        "fi",
        [](const py::args& args, const py::kwargs& kwargs) {
            const auto v =
                Bind("fi", Params({"currents", "cell", "jobs", "window", "sweeps", "dt", "params", "*", "baseline"}),
                     args, kwargs);
            return Fi(v[0], Args(v[1], py::float_(70.0), v[3], v[4], v[5], v[6], v[7]), v[2]);
        },
        "fi(currents, cell='RS', jobs=None, window=(1, 1000), sweeps=1, dt=1.0, params=None, *, baseline=1.0)\n"
        "\n"
        "Firing rate against current: the F-I curve.\n"
        "\n"
        "Each current is simulated from the cell's start state on the tool's\n"
        "worker pool; spikes are counted inside the stimulus window. The rows of\n"
        "``zandor-sweep --fi``, the same for any number of jobs.\n"
        "\n"
        "Parameters\n"
        "----------\n"
        "currents : sequence of float\n"
        "    The currents in pA, -1000 to 10000 each, in the order of the rows\n"
        "    (a list, a range, a numpy array). Each is rounded to the single the\n"
        "    model steps with; at most 1000000 of them.\n"
        "cell : str, default 'RS'\n"
        "    The cell type, by its name in cells().\n"
        "jobs : int, optional\n"
        "    Currents simulated in parallel, 1 to 1024; None for one per core.\n"
        "window, sweeps, dt, params\n"
        "    As for run().\n"
        "\n"
        "Returns\n"
        "-------\n"
        "dict of numpy.ndarray\n"
        "    One element per current: ``current_pA`` (float32, the current as\n"
        "    the model used it), ``spikes`` (int64, inside the window, all\n"
        "    sweeps), ``rate_hz`` (spikes per second of stimulus),\n"
        "    ``first_spike_ms`` (from the opening of the window), ``mean_isi_ms``\n"
        "    and ``cv_isi`` (the intervals between spikes of one sweep: mean, and\n"
        "    standard deviation over n over the mean), all float64, NaN where the\n"
        "    tool leaves the field empty (no stimulus time, no spike, fewer than\n"
        "    one or two intervals).\n"
        "\n" ZANDOR_RUN_RAISES
        "\n"
        "Examples\n"
        "--------\n"
        ">>> f = zandor.fi(range(0, 500, 50), cell='IB')\n"
        ">>> f['rate_hz']\n"
        "array([...])\n");

    m.def(
        "grid",
        [](const py::args& args, const py::kwargs& kwargs) {
            std::vector<TParam> params =
                Params({"axes", "cell", "jobs", "current", "window", "sweeps", "dt", "params", "*", "baseline"});
            params[3].Default = py::none(); // an axis may set the current
            const auto v = Bind("grid", params, args, kwargs);
            return Grid(v[0], Args(v[1], v[3], v[4], v[5], v[6], v[7], v[8]), v[2]);
        },
        "grid(axes, cell='RS', jobs=None, current=None, window=(1, 1000), sweeps=1, dt=1.0, params=None, "
        "*, baseline=1.0)\n"
        "\n"
        "F-I statistics over a grid of the current and the cell's parameters.\n"
        "\n"
        "Every point is run from the cell's start state on the tool's worker\n"
        "pool. The rows of ``zandor-sweep --grid``, in grid order (the last axis\n"
        "fastest), the same for any number of jobs.\n"
        "\n"
        "Parameters\n"
        "----------\n"
        "axes : dict of str to (float, float, float)\n"
        "    Up to three axes, in order: NAME: (FROM, TO, STEP), NAME 'current'\n"
        "    or a parameter params takes. The values are FROM + i * STEP up to\n"
        "    TO, each rounded to a single; at most 100000000 points.\n"
        "cell : str, default 'RS'\n"
        "    The cell type, by its name in cells().\n"
        "jobs : int, optional\n"
        "    Points simulated in parallel, 1 to 1024; None for one per core.\n"
        "current : float, optional\n"
        "    The current where no axis sets it (70.0 when not given).\n"
        "window, sweeps, dt, params\n"
        "    As for run(); params may not set a parameter an axis sets.\n"
        "\n"
        "Returns\n"
        "-------\n"
        "dict of numpy.ndarray\n"
        "    One element per point: each axis's value (float32, named\n"
        "    ``current_pA`` for the current, else as the parameter), then the\n"
        "    columns of fi() from ``spikes`` on.\n"
        "\n" ZANDOR_RUN_RAISES
        "\n"
        "Examples\n"
        "--------\n"
        ">>> g = zandor.grid({'current': (0, 400, 100), 'd': (50, 150, 50)})\n"
        ">>> g['rate_hz'].reshape(5, 3)\n"
        "array([...])\n");

    m.def(
        "patterns",
        [](const py::args& args, const py::kwargs& kwargs) {
            Bind("patterns", {}, args, kwargs);
            return PatternTable();
        },
        "patterns()\n"
        "\n"
        "The 20 firing patterns of Izhikevich's 2004 paper (Figure 1).\n"
        "\n"
        "The table ``zandor-sweep --list-features`` prints: each pattern runs the\n"
        "2003 form of the model, v' = 0.04 v^2 + 5 v + 140 - u + I,\n"
        "u' = a (b v - u), with its own parameters and stimulus.\n"
        "\n"
        "Returns\n"
        "-------\n"
        "list of dict\n"
        "    One dict per pattern with the keys ``letter`` (its panel, 'A' to\n"
        "    'T'), ``name``, ``a``, ``b``, ``c``, ``d``, ``v0`` (the start\n"
        "    potential, mV), ``tau`` (its step, ms), ``ms`` (its duration) and\n"
        "    ``stimulus`` (in words).\n"
        "\n"
        "Examples\n"
        "--------\n"
        ">>> [p['name'] for p in zandor.patterns()][:2]\n"
        "['tonic-spiking', 'phasic-spiking']\n");

    m.def(
        "run_pattern",
        [](const py::args& args, const py::kwargs& kwargs) {
            std::vector<TParam> params = Params({"name", "dt", "params", "spikes"});
            params[1].Default = py::none(); // the pattern's own step
            const auto v = Bind("run_pattern", params, args, kwargs);
            return RunPatternArrays(v[0], v[1], v[2], PyObject_IsTrue(v[3].ptr()) == 1);
        },
        "run_pattern(name, dt=None, params=None, spikes=False)\n"
        "\n"
        "One of the 2004 paper's firing patterns, step by step.\n"
        "\n"
        "The rows of ``zandor-sweep --feature NAME`` (with ``--spikes`` when\n"
        "spikes is true). The pattern runs in double precision from its start\n"
        "state with its own stimulus.\n"
        "\n"
        "Parameters\n"
        "----------\n"
        "name : str\n"
        "    The pattern, by name ('tonic-spiking') or letter ('A'), in any case;\n"
        "    see patterns().\n"
        "dt : float, optional\n"
        "    Step in ms, 0 < dt <= 1; the pattern's own step when not given.\n"
        "params : dict of str to float, optional\n"
        "    Overrides of the pattern's a, b, c or d.\n"
        "spikes : bool, default False\n"
        "    Only the spikes' times.\n"
        "\n"
        "Returns\n"
        "-------\n"
        "dict of numpy.ndarray\n"
        "    ``t_ms``, ``I``, ``v`` and ``u`` (float64), one element per step; on\n"
        "    a spike v is 30, the peak as the figure draws it, and u is already\n"
        "    reset. With spikes, ``t_ms`` only, one element per spike.\n"
        "\n"
        "Raises\n"
        "------\n"
        "TypeError, ValueError\n"
        "    A bad argument, with zandor-sweep's reason.\n"
        "FloatingPointError\n"
        "    The state stopped being finite; the message names a smaller dt.\n"
        "KeyboardInterrupt\n"
        "    Ctrl-C during the call.\n"
        "\n"
        "Examples\n"
        "--------\n"
        ">>> r = zandor.run_pattern('tonic-spiking')\n"
        ">>> r['v'].max()\n"
        "30.0\n");
}
