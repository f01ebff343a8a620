// zandor.network(): zandor-net's networks in-process. The scalar arguments
// are read through zandor-net's rows of the option table and its rules
// (request/Network.h), the tables' arrays here, and the builders' refusals
// reworded for keywords; the build and the run go on a thread of their own
// while the caller polls for Ctrl-C, since the engine hands each step to
// whichever of its threads finishes it last. With comm, each process runs
// its part of it (python/NetworkMpi.h).
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

#include "net/Engine.h"
#include "net/Network.h"
#include "net/Spnet.h"
#include "netmpi/Cluster.h"
#include "netmpi/Synapses.h"
#include "python/Args.h"
#include "python/Arrays.h"
#include "python/Interrupt.h"
#include "python/Memory.h"
#include "python/Network.h"
#include "python/NetworkMpi.h"
#include "python/SpikeStore.h"
#include "request/Request.h"

namespace zandor::module {

namespace {

// The order is a contract: CellsFrom's targets and absent values and the builder's Field index in
// ThrowNetError all go by it, and the first four are the required ones.
const char* const CellColumns[] = {"a", "b", "c", "d", "v0", "u0", "sigma", "current"};
// The first three are required. EdgeAlso runs parallel to it, entry by entry.
const char* const EdgeColumns[] = {"pre", "post", "weight", "delay", "plastic"};
// The files' and the results' name of the delays, taken too.
const char* const EdgeAlso[] = {nullptr, nullptr, nullptr, "delay_ms", nullptr};

std::string Range(std::uint64_t from, std::uint64_t to) { return std::to_string(from) + " to " + std::to_string(to); }

// An integer's exact decimal text, for the request to read; TypeError for
// anything else.
std::string WholeText(const std::string& keyword, py::handle value)
{
    // PyNumber_Index below also takes integers that are not Python ints, such as numpy's, and
    // gives a Python int of any size. Its range is left to the request, which reads the text.
    if (!IsWhole(value))
        ThrowType(Subject(keyword, value), "not a whole number");
    const py::object index = py::reinterpret_steal<py::object>(PyNumber_Index(value.ptr()));
    if (!index)
        throw py::error_already_set();
    return py::str(index).cast<std::string>();
}

// A whole number from..to, or ValueError with why.
std::uint64_t WholeIn(const std::string& keyword, py::handle value, std::uint64_t from, std::uint64_t to,
                      const std::string& why)
{
    if (!IsWhole(value))
        ThrowType(Subject(keyword, value), "not a whole number");
    // PyNumber_Index returns a new reference, which steal takes over without counting it again.
    const py::object index = py::reinterpret_steal<py::object>(PyNumber_Index(value.ptr()));
    if (!index)
        throw py::error_already_set();
    int overflow = 0;
    // Overflow is reported by sign rather than as an exception. 2^63 is too big for long long but
    // fits 64 unsigned bits, so a positive overflow gets a second try below.
    const long long n = PyLong_AsLongLongAndOverflow(index.ptr(), &overflow);
    std::uint64_t u = 0;
    if (overflow > 0) {
        u = PyLong_AsUnsignedLongLong(index.ptr());
        if (PyErr_Occurred()) {
            // From 2^64 on the unsigned read leaves an OverflowError pending; it is cleared so
            // that the caller sees the ValueError with why.
            PyErr_Clear();
            ThrowValue(Subject(keyword, value), why);
        }
    } else if (overflow < 0 || n < 0) {
        ThrowValue(Subject(keyword, value), why);
    } else {
        u = std::uint64_t(n);
    }
    if (u < from || u > to)
        ThrowValue(Subject(keyword, value), why);
    return u;
}

// One column of cells or edges as a one-dimensional numpy array of numbers.
py::array Column(const std::string& name, py::handle value)
{
    // Lists and tuples become arrays here, and an array passes through as it is.
    py::array a = py::module_::import("numpy").attr("asarray")(value);
    const char kind = a.dtype().kind();
    // Only signed, unsigned and floating kinds pass. Bool, object and string arrays are refused
    // here, so Wholes and Doubles need to tell no other kinds apart.
    if (kind != 'i' && kind != 'u' && kind != 'f')
        ThrowType(Subject(name, value), "not an array of numbers");
    if (a.ndim() != 1)
        ThrowValue(Subject(name, value), "not one-dimensional");
    return a;
}

std::vector<double> Doubles(const py::array& a)
{
    // The values are copied out of Python's memory, so the build can read them on its own thread
    // without the GIL.
    const auto d = Plain<double>(a);
    return std::vector<double>(d.data(), d.data() + d.size());
}

// Whole numbers as the tool reads them: floats only when whole.
std::vector<std::int64_t> Wholes(const std::string& name, const py::array& a)
{
    std::vector<std::int64_t> out(std::size_t(a.size()));
    // An unsigned value above the signed range is held at INT64_MAX: it stays a huge number that
    // no neuron or delay can match, where a plain cast would turn it negative.
    if (a.dtype().kind() == 'u') {
        const auto u = Plain<std::uint64_t>(a);
        for (std::size_t i = 0; i < out.size(); ++i)
            out[i] = u.data()[i] > std::uint64_t(INT64_MAX) ? INT64_MAX : std::int64_t(u.data()[i]);
    } else if (a.dtype().kind() == 'i') {
        const auto s = Plain<std::int64_t>(a);
        std::copy(s.data(), s.data() + s.size(), out.begin());
    } else {
        const std::vector<double> d = Doubles(a);
        for (std::size_t i = 0; i < out.size(); ++i) {
            // 2.5 fails the first test, and so does NaN, which differs from itself; infinity
            // passes that one and fails the second. 9e15 lies just below 2^53, about 9.007e15,
            // beyond which doubles no longer hold each whole number.
            if (d[i] != std::floor(d[i]) || std::fabs(d[i]) > 9e15)
                ThrowValue(Subject(name + "[" + std::to_string(i) + "]", py::float_(d[i])), "not a whole number");
            out[i] = std::int64_t(d[i]);
        }
    }
    return out;
}

// The columns of a dict of arrays, by name or by the other name in also
// (None where absent); all of one length.
std::vector<std::optional<py::array>> Columns(const char* keyword, py::handle table, const char* const* names,
                                              std::size_t count, std::size_t required,
                                              const char* const* also = nullptr, std::string* alsoGiven = nullptr)
{
    // The list of columns for the messages, for edges "pre, post, weight, delay or delay_ms,
    // plastic".
    std::string known;
    for (std::size_t k = 0; k < count; ++k)
        known += (k ? ", " : "") + std::string(names[k]) + (also && also[k] ? " or " + std::string(also[k]) : "");
    if (!py::isinstance<py::dict>(table))
        ThrowType(Subject(keyword, table), "expected a dict of NAME: array (" + known + ")");
    std::vector<std::optional<py::array>> columns(count);
    std::string first;
    py::ssize_t length = 0;
    for (const auto& [key, value] : table.cast<py::dict>()) {
        const std::string name = std::string(keyword) + "[" + py::repr(key).cast<std::string>() + "]";
        // A key that is not a str becomes the empty text, which matches no column and so is
        // reported as unknown.
        const std::string text = py::isinstance<py::str>(key) ? key.cast<std::string>() : "";
        std::size_t k = 0;
        while (k < count && !(text == names[k] || (also && also[k] && text == also[k])))
            ++k;
        if (k == count)
            ThrowValue(Subject(name, value), "unknown column (" + known + ")");
        // Dict keys are unique, so a column met twice came under both of its names; the message
        // points to the other one.
        if (columns[k])
            ThrowValue(Subject(name, value), "the same column as " + std::string(keyword) + "['"
                                                 + (text == names[k] ? also[k] : names[k]) + "']: give one");
        // Written only for the other name, so the caller's default stands when the usual one is
        // used.
        if (also && also[k] && text == also[k] && alsoGiven)
            *alsoGiven = text;
        columns[k] = Column(name, value);
        // The first column given sets the length for the rest. Its name is never empty, so an
        // empty first means that none has been read yet.
        if (first.empty()) {
            first = name;
            length = columns[k]->size();
        } else if (columns[k]->size() != length) {
            ThrowValue(Subject(name, value), std::to_string(columns[k]->size()) + " values where " + first + " has "
                                                 + std::to_string(length));
        }
    }
    // The required columns stand first in names, so a count is enough to tell them.
    for (std::size_t k = 0; k < required; ++k)
        if (!columns[k])
            ThrowValue(Subject(keyword, table), "no column '" + std::string(names[k]) + "'");
    return columns;
}

net::TCells CellsFrom(py::handle table)
{
    const auto c = Columns("cells", table, CellColumns, 8, 4);
    net::TCells cells;
    // Same order as CellColumns, since k picks the name, the target and the absent value together.
    std::vector<double>* out[] = {&cells.A,  &cells.B,  &cells.C,     &cells.D,
                                  &cells.V0, &cells.U0, &cells.Sigma, &cells.Current};
    // Column a is required, so c[0] has a value once Columns returns.
    const std::size_t n = std::size_t(c[0]->size());
    // Absent columns as zandor-net has them: v0 -65, u0 b * v0 (NaN asks the builder), no noise, no current.
    const double absent[] = {0, 0, 0, 0, -65, std::nan(""), 0, 0};
    for (std::size_t k = 0; k < 8; ++k)
        *out[k] = c[k] ? Doubles(*c[k]) : std::vector<double>(n, absent[k]);
    return cells;
}

// delay: the name the delays were given by.
net::TEdges EdgesFrom(py::handle table, std::string& delay)
{
    // delay is changed only if the column came as delay_ms; later messages then use the caller's
    // spelling.
    const auto c = Columns("edges", table, EdgeColumns, 5, 3, EdgeAlso, &delay);
    net::TEdges edges;
    edges.Pre = Wholes("edges['pre']", *c[0]);
    edges.Post = Wholes("edges['post']", *c[1]);
    edges.Weight = Doubles(*c[2]);
    // Absent delays and plastic flags leave their vectors empty, which is how an omitted column is
    // told from one full of zeros.
    if (c[3])
        edges.Delay = Wholes("edges['" + delay + "']", *c[3]);
    if (c[4]) {
        const std::vector<std::int64_t> plastic = Wholes("edges['plastic']", *c[4]);
        for (std::size_t e = 0; e < plastic.size(); ++e) {
            // Checked before the narrowing below, where 256 would become 0.
            if (plastic[e] != 0 && plastic[e] != 1)
                ThrowValue(Subject("edges['plastic'][" + std::to_string(e) + "]", py::int_(plastic[e])), "not 0 or 1");
            edges.Plastic.push_back(std::uint8_t(plastic[e]));
        }
    }
    return edges;
}

[[noreturn]] void ThrowNetError(const net::TNetError& e, const net::TCells& cells, const net::TEdges& edges,
                                const std::string& delay)
{
    // Row is the index of the offending cell or edge, so the message reads like Python:
    // edges['pre'][7].
    const std::string row = "[" + std::to_string(e.Row) + "]";
    const auto edge = [&](const char* column, py::object value) {
        return Subject("edges['" + std::string(column) + "']" + row, value);
    };
    // Field indexes this list and CellColumns alike, so that the message pairs the right name with
    // the value.
    const std::vector<double>* cellColumns[] = {&cells.A,  &cells.B,  &cells.C,     &cells.D,
                                                &cells.V0, &cells.U0, &cells.Sigma, &cells.Current};
    switch (e.Code) {
    case net::neOk: break;
    // NoBytes marks a need too large for 64 bits, so that no number can be printed.
    case net::neTooBig:
        PyErr_SetString(PyExc_MemoryError,
                        ((e.Bytes == net::NoBytes ? "the network needs 2^64 bytes or more"
                                                  : "the network needs " + std::to_string(e.Bytes) + " bytes")
                         + "; " + std::to_string(e.Available) + " are available")
                            .c_str());
        throw py::error_already_set();
    case net::neNoNeurons: ThrowValue("cells", "no neurons");
    case net::neCellNotFinite:
        ThrowValue(Subject("cells['" + std::string(CellColumns[e.Field]) + "']" + row,
                           py::float_((*cellColumns[e.Field])[e.Row])),
                   "not finite");
    case net::neSigma: ThrowValue(Subject("cells['sigma']" + row, py::float_(cells.Sigma[e.Row])), "negative");
    case net::nePre: ThrowValue(edge("pre", py::int_(edges.Pre[e.Row])), "no such neuron");
    case net::nePost: ThrowValue(edge("post", py::int_(edges.Post[e.Row])), "no such neuron");
    case net::neDelay:
        ThrowValue(edge(delay.c_str(), py::int_(edges.Delay[e.Row])), "outside " + Range(1, net::MaxDelayLimit));
    case net::neWeight: ThrowValue(edge("weight", py::float_(edges.Weight[e.Row])), "not finite in single precision");
    // On Ctrl-C, Network raises the handler's own exception before it gets this far.
    case net::neStopped: PyErr_SetNone(PyExc_KeyboardInterrupt); throw py::error_already_set();
    case net::neInDegree:
    case net::neTooFew: break; // checked before the build
    }
    // Reached only by codes that break above: no error at all, or one that an earlier check should
    // have caught.
    throw std::logic_error("zandor.network: the builder refused the network for no reason it names");
}

// Keeps the spikes, and the traces into arrays made beforehand; stops
// when asked between steps, and where the memory runs out. Called inside
// the engine's step, which may not throw: a failure is kept for after the run.
class TCollect : public net::TStepSink {
public:
    // v and u point into numpy arrays that the caller keeps alive, and stop is held by reference,
    // so all three must outlive this object.
    TCollect(double* v, double* u, std::size_t recorded, const std::atomic<bool>& stop, unsigned sharing)
        : Spikes(sharing), V(v), U(u), Recorded(recorded), StopNow(stop)
    {}
    bool Step(std::uint64_t step, std::span<const std::uint32_t> spikes, std::span<const double> v,
              std::span<const double> u) override
    {
        // False ends the run. A failure kept by Updated is noticed here at the next step, and Add
        // refuses once the spikes can no longer be stored.
        if (StopNow.load(std::memory_order_relaxed) || Failure || !Spikes.Add(step, spikes))
            return false;
        // One row a step, counted from 0: with 10 recorded neurons, step 3 starts at element 30.
        // With none recorded both spans are empty and nothing is written.
        std::copy(v.begin(), v.end(), V + step * Recorded);
        std::copy(u.begin(), u.end(), U + step * Recorded);
        return true;
    }
    // Where the synapses learn: the mean plastic weight and the spikes of
    // each period, and the plastic weights every `every` ms; spread over
    // processes, on process 0 only.
    void Learn(const TSynapseGather& synapses, std::uint64_t every, bool keep)
    {
        Synapses = &synapses;
        Every = every;
        Keep = keep;
    }
    void Updated(std::uint64_t step, std::span<const double> weights) override
    {
        try {
            // The first operand keeps the remainder from dividing by zero when no snapshots are
            // wanted. With every 2000, the updates at steps 2000, 4000 and so on are kept.
            const bool snapshot = Every && step % Every == 0;
            // Called before Keep is looked at: the weights are gathered from all processes, so
            // each has to take part even if it keeps nothing.
            const TSynapseGather::TUpdate u = Synapses->Update(weights, snapshot);
            if (!Keep)
                return;
            UpdateTimes.push_back(std::int64_t(step));
            MeanWeight.push_back(u.Mean);
            // The store only counts the total, so a period is a difference: 500 spikes at one
            // update and 1300 at the next give 800.
            PeriodSpikes.push_back(Spikes.Count() - Counted);
            Counted = Spikes.Count();
            if (snapshot) {
                // Snapshots lie end to end in one flat vector; Network gives them their rows once
                // the number is known.
                Snapshots.insert(Snapshots.end(), u.Plastic.begin(), u.Plastic.end());
                SnapshotTimes.push_back(std::int64_t(step));
            }
        } catch (...) {
            // The step may not throw, so the exception waits here and Step ends the run.
            Failure = std::current_exception();
        }
    }
    TSpikeStore Spikes;
    std::exception_ptr Failure;
    std::vector<std::int64_t> UpdateTimes, SnapshotTimes;
    std::vector<double> MeanWeight, Snapshots;
    std::vector<std::uint64_t> PeriodSpikes;

private:
    // Updated uses this without a test: Learn must come before a run in which synapses learn.
    const TSynapseGather* Synapses = nullptr;
    bool Keep = false;
    std::uint64_t Every = 0, Counted = 0;
    double *V, *U;
    std::size_t Recorded;
    const std::atomic<bool>& StopNow;
};

// Runs work on a thread of its own, without the GIL, while this one polls
// for Ctrl-C and sets stop at the first; work polls stop. What work threw.
template <class F>
std::exception_ptr WhilePolling(TInterrupt& interrupt, std::atomic<bool>& stop, F&& work)
{
    std::exception_ptr thrown;
    // Released for the whole wait and taken back only inside KeepGoing. work runs without the GIL
    // throughout, so it must not touch Python objects.
    py::gil_scoped_release release;
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    std::thread runner([&] {
        // An exception that left the thread's function would end the whole process, so it is
        // carried over to the caller.
        try {
            work();
        } catch (...) {
            thrown = std::current_exception();
        }
        // done changes under the mutex, so the waiting thread cannot miss it between its test and
        // its sleep.
        std::lock_guard lock(m);
        done = true;
        cv.notify_one();
    });
    std::unique_lock lock(m);
    // Wakes each 20 ms, or at once when the work is done. After stop is set it goes on waiting
    // without polling, as work still has to come to its end.
    while (!cv.wait_for(lock, std::chrono::milliseconds(20), [&] { return done; }))
        if (!stop) {
            // Taking the GIL and running signal handlers can last, so the mutex is let go
            // meanwhile; otherwise the runner could not report that it is done.
            lock.unlock();
            if (!interrupt.KeepGoing())
                stop = true;
            lock.lock();
        }
    lock.unlock();
    // After the join the runner is over, so thrown and whatever work wrote can be read without a
    // lock.
    runner.join();
    return thrown;
}

py::dict Network(py::handle model, py::handle neurons, py::handle seed, py::handle duration, py::handle jobs,
                 py::handle record, py::handle inDegree, py::handle maxDelay, py::handle cellsArg, py::handle edgesArg,
                 py::handle stdp, py::handle snapshotEvery, TProcesses& processes)
{
    // Either table makes this a network from tables rather than from a model.
    const bool files = !cellsArg.is_none() || !edgesArg.is_none();
    TRequest request = NetworkRequest();
    TNetRequest& run = request.Net;
    run.InMemory = true;
    // The keywords given, for a refusal of the request that names one.
    std::vector<std::pair<std::string, py::handle>> given;
    const auto set = [&](const char* keyword, py::handle value, const std::string& text) {
        // Recorded before the text is checked, so that a refusal by Finish can still find the
        // Python object. The handles are borrowed from the call's arguments, which outlive the
        // list.
        given.emplace_back(keyword, value);
        if (const TError e = SetField(request, *FindKeyword(keyword, NetworkJobs), text))
            ThrowValue(Subject(keyword, value), Reason(e));
    };
    const auto whole = [&](const char* keyword, py::handle value) {
        // None leaves the request's own default in place.
        if (!value.is_none())
            set(keyword, value, WholeText(keyword, value));
    };
    if (!py::isinstance<py::str>(model))
        ThrowType(Subject("model", model), "not izh2003, random or spnet");
    // The signature always passes model and neurons: only a change from the
    // default counts as given.
    if (model.cast<std::string>() != run.Model)
        set("model", model, model.cast<std::string>());
    if (const std::string text = WholeText("neurons", neurons); text != std::to_string(run.Neurons))
        set("neurons", neurons, text);
    // None is no seed or duration: the signature's defaults stand for them.
    set("seed", seed, WholeText("seed", seed));
    set("duration", duration, WholeText("duration", duration));
    whole("jobs", jobs);
    whole("in_degree", inDegree);
    whole("max_delay", maxDelay);
    if (!stdp.is_none() && !py::isinstance<py::bool_>(stdp))
        ThrowType(Subject("stdp", stdp), "not True, False or None");
    if (!stdp.is_none() && stdp.cast<bool>())
        set("stdp", stdp, "");
    else if (!stdp.is_none())
        run.Stdp = false; // the tool has no such option: its spnet always learns
    whole("snapshot_every", snapshotEvery);
    // The tables are named by their keywords.
    run.Cells = cellsArg.is_none() ? "" : "cells";
    run.Edges = edgesArg.is_none() ? "" : "edges";
    // Finish looks at the arguments together. If its error carries a value, the message shows the
    // object the caller passed, or the request's text when the keyword was not given.
    if (const TError e = Finish(request)) {
        std::string subject;
        if (e.HasValue) {
            const std::string keyword = Keyword(e.Field);
            subject = keyword + "=" + e.Value + ": ";
            for (const auto& [name, value] : given)
                if (name == keyword)
                    subject = Subject(keyword, value) + ": ";
        }
        throw py::value_error(subject + Reason(e));
    }
    const std::string& name = run.Model;
    const bool learning = run.Plastic();
    // In steps of 1 ms: a snapshot_every of 2 gives 2000, and 0 means no snapshots.
    const std::uint64_t every = 1000 * run.SnapshotEvery;
    const std::uint64_t n = run.Neurons, s = run.Seed, steps = run.Duration, k = run.InDegree, d = run.MaxDelay;
    const int threads = request.Jobs;

    net::TCells cells;
    net::TEdges edges;
    std::string delay = "delay";
    if (files) {
        cells = CellsFrom(cellsArg);
        if (!edgesArg.is_none())
            edges = EdgesFrom(edgesArg, delay);
        // Flags given by the caller are kept; they are derived from the weights only when the
        // table has none.
        if (learning && edges.Plastic.empty())
            net::PlasticByWeight(edges);
    }
    const std::uint64_t size = files ? cells.Size() : n;

    std::vector<std::uint32_t> recorded;
    if (!record.is_none()) {
        // A str is iterable too, and would otherwise be read letter by letter.
        if (py::isinstance<py::str>(record) || !py::isinstance<py::iterable>(record))
            ThrowType(Subject("record", record), "expected a sequence of neuron numbers");
        for (py::handle item : record) {
            const std::string field = "record[" + std::to_string(recorded.size()) + "]";
            // Tested before the item is read, so an iterator without an end stops here as well.
            if (recorded.size() >= net::MaxRecorded)
                ThrowValue(Subject("record", record), "more than " + std::to_string(net::MaxRecorded) + " neurons");
            recorded.push_back(std::uint32_t(WholeIn(field, item, 0, size - 1,
                                                     files ? "not a neuron of cells (" + std::to_string(size) + ")"
                                                           : "not below neurons (" + std::to_string(size) + ")")));
        }
    }
    // 16 bytes are one v and one u: 10000 steps of 100 neurons take 16 MB.
    GuardMemory(double(steps) * double(recorded.size()) * 16,
                Subject("duration", duration) + ", " + Subject("record", record)
                    + ": the traces do not fit in memory; record fewer neurons or a shorter run");

    // Processes called with different arguments would build different
    // networks or wait on each other for ever: they compare them first.
    if (processes.Size() > 1) {
        // Each call takes the hash so far, so one number covers all arguments in a fixed order. A
        // new argument that shapes the network or the run has to be added here, or processes could
        // differ in it unnoticed.
        std::uint64_t h = Fingerprint(name.data(), name.size());
        const net::TPlasticity& r = run.Rule;
        const std::vector<double> numbers{double(n),           double(s),
                                          double(steps),       double(k),
                                          double(d),           double(learning),
                                          double(every),       double(files),
                                          r.Potentiation,      r.Depression,
                                          r.TraceDecay,        r.Drift,
                                          r.AccumulatorDecay,  r.MaxWeight,
                                          double(r.Every),     double(run.Stdp.value_or(false))};
        h = Fingerprint(numbers, h);
        h = Fingerprint(recorded, h);
        for (const auto* column : {&cells.A, &cells.B, &cells.C, &cells.D, &cells.V0, &cells.U0, &cells.Sigma,
                                   &cells.Current, &edges.Weight})
            h = Fingerprint(*column, h);
        for (const auto* column : {&edges.Pre, &edges.Post, &edges.Delay})
            h = Fingerprint(*column, h);
        h = Fingerprint(edges.Plastic, h);
        // Stands before the parts are built, so a mismatch costs no build.
        processes.Same(h);
    }
    // A part is a run of consecutive neurons that starts at First.
    const net::TPart part = processes.Part(size);
    const unsigned workers = ThreadsPerProcess(threads, processes.OnThisMachine());
    net::TNetwork network;
    // Processes on one machine draw on the same memory, so each counts on an equal share of it.
    std::uint64_t available = net::AvailableBytes() / std::uint64_t(processes.OnThisMachine());
    // The run's whole peak, learning included, as zandor-net weighs it; the
    // builders weigh only their own.
    const std::uint64_t local = std::min(part.Count, size - part.First);
    net::TNetSize need{
        .Total = size, .Local = local, .Jobs = workers, .Plastic = learning, .Snapshots = learning && every > 0};
    if (files) {
        // Counts the synapses that end on this process's neurons: with First 1000 and local 500, a
        // post of 1499 counts and 1500 does not. A negative post fails the first comparison, so
        // the cast sees no negative number.
        for (std::int64_t post : edges.Post)
            need.Synapses += post >= std::int64_t(part.First) && std::uint64_t(post) - part.First < local;
        // The lower bound is the largest delay so far, so the value never falls: after 5, a 3
        // leaves 5 and a 9 gives 9. The upper bound keeps a delay outside the limit from swelling
        // the estimate before the builder refuses it.
        for (std::int64_t ms : edges.Delay)
            need.MaxDelay = std::uint32_t(std::clamp<std::int64_t>(ms, need.MaxDelay, net::MaxDelayLimit));
        need.Flags = !edges.Plastic.empty();
        need.Tables = net::TableBytes(edges.Pre.size(), need.Flags, false);
    } else {
        // Synapses per local neuron: in_degree for random, a constant for spnet, and all n for
        // izh2003, where 1000 neurons on one process make a million.
        need.Synapses = local * (name == "random" ? k : name == "spnet" ? net::SpnetOutDegree : n);
        need.MaxDelay = name == "spnet" ? net::SpnetMaxDelay : std::uint32_t(d);
        need.Maker = name == "random" ? net::mkRandom : name == "spnet" ? net::mkSpnet : net::mkAllToAll;
    }
    // Refuses before a thread is started or anything large is allocated.
    net::TNetError built = net::CheckMemory(need, available);
    if (built)
        ThrowNetError(built, cells, edges, delay);
    // A large build takes minutes: Ctrl-C stops it too.
    TInterrupt building;
    std::atomic<bool> stopBuilding{false};
    // built and network are written on the build's thread and read here only after WhilePolling
    // has joined it.
    const std::exception_ptr buildFailed = WhilePolling(building, stopBuilding, [&] {
        if (files)
            built = net::BuildFromTables(cells, edges, network, available, part, &stopBuilding);
        else if (name == "izh2003")
            built = net::BuildIzh2003(std::uint32_t(n), s, network, available, part, &stopBuilding);
        else if (name == "spnet")
            built = net::BuildSpnet(std::uint32_t(n), s, network, available, part, &stopBuilding);
        else
            built = net::BuildRandom(std::uint32_t(n), std::uint32_t(k), std::uint32_t(d), s, network, available, part,
                                     workers, &stopBuilding);
    });
    // Ctrl-C comes first, because a build that was stopped may also return an error, and the
    // caller should see the handler's exception.
    building.Rethrow();
    if (buildFailed)
        std::rethrow_exception(buildFailed);
    if (built)
        ThrowNetError(built, cells, edges, delay);
    // The tables were needed until here for the error messages; emptied now, they leave their
    // memory to the run.
    cells = {};
    edges = {};

    // With nothing recorded both arrays are 0 by 0, however long the run.
    const py::ssize_t rows = recorded.empty() ? 0 : py::ssize_t(steps), columns = py::ssize_t(recorded.size());
    // One row a step and one column a recorded neuron, stored row after row, which is the layout
    // TCollect writes.
    py::array_t<double> v({rows, columns}), u({rows, columns});
    net::TRunSettings settings;
    settings.Seed = s;
    settings.Steps = steps;
    settings.Jobs = workers;
    // This process's own of the recorded neurons; the exchange brings the rest.
    for (std::uint32_t r : recorded)
        if (r >= part.First && r - part.First < part.Count)
            settings.Record.push_back(r - part.First);
    settings.Exchange = processes.Exchange(recorded, 0, steps);
    settings.Plasticity.On = learning;
    // Receives the final state; the weights after learning are read from it below.
    net::TState state;
    settings.State = &state;
    std::atomic<bool> stop{false};
    // v, u and stop are declared before the sink and so outlive it.
    TCollect sink(v.mutable_data(), u.mutable_data(), recorded.size(), stop, unsigned(processes.OnThisMachine()));
    TInterrupt interrupt;
    std::exception_ptr failed;
    std::optional<net::TNotFinite> diverged;
    processes.Agree(); // every part is built
    // Asked of every process at once: only once all are known to be here.
    std::optional<TSynapseGather> synapses;
    if (learning) {
        synapses.emplace(network, processes.Cluster());
        sink.Learn(*synapses, every, processes.Rank() == 0);
        // The rows are the initial weights and one for each snapshot, and the factor 2 is for the
        // vector and the array that exist together. 10000 steps with every 2000 and 1000 plastic
        // synapses make 6 * 1000 * 8 * 2 = 96000 bytes.
        if (every) {
            // Process 0 keeps every snapshot, then copies them into the array.
            const double bytes = double(steps / every + 1) * double(synapses->PlasticCount()) * 8 * 2;
            // Only process 0 keeps snapshots, so only it can refuse. The exception is held and
            // passed through Agree, so that the others raise too and do not start a run without
            // it.
            std::exception_ptr tooMany;
            if (processes.Rank() == 0)
                try {
                    GuardMemory(bytes, Subject("snapshot_every", snapshotEvery) + ", " + Subject("duration", duration)
                                           + ": the snapshots need " + std::to_string(std::llround(bytes))
                                           + " bytes, more than the memory; take fewer");
                } catch (...) {
                    tooMany = std::current_exception();
                }
            processes.Agree(tooMany);
        }
    } else {
        // A spike takes at least the shortest delay to act, so processes can hand over the spikes
        // of that many steps at once without one arriving late.
        settings.ExchangeEvery = processes.Shortest(net::ShortestDelay(network.Synapses));
    }
    failed = WhilePolling(interrupt, stop, [&] {
        try {
            net::Simulate(network, settings, sink);
        } catch (const net::TNotFinite& e) {
            // Kept apart from other failures, because the processes still have to settle which of
            // them found it earliest.
            diverged = e; // every part has stopped with it
        } catch (...) {
            // Unlike a divergence, this exception belongs to one process alone, so it is announced
            // before it travels on.
            processes.Left();
            throw;
        }
    });
    {
        // The earliest on any process, as one process finds it.
        py::gil_scoped_release release;
        // A minimum taken through Max: steps 120 and 95 go in as -120 and -95, the largest is -95,
        // and first is 95. A process without a divergence puts in minus infinity but must still
        // take part. The one at step 120 then drops its own report.
        const double first = -processes.Cluster().Max(diverged ? -double(diverged->Step) : -HUGE_VAL);
        if (diverged && double(diverged->Step) != first)
            diverged.reset();
    }
    // From here on the first cause found wins: what the run threw, the sink's failure, full
    // memory, Ctrl-C, then divergence. Each is caught and held, because a throw here would skip
    // the Agree that the other processes are waiting in.
    if (!failed && sink.Failure)
        failed = sink.Failure;
    if (!failed && sink.Spikes.Full())
        try {
            ThrowMemory(Subject("duration", duration) + ": " + sink.Spikes.Why());
        } catch (...) {
            failed = std::current_exception();
        }
    // A failure or Ctrl-C on any process: all raise.
    if (!failed)
        try {
            interrupt.Rethrow();
            if (diverged) {
                PyErr_SetString(PyExc_FloatingPointError, diverged->what());
                throw py::error_already_set();
            }
        } catch (...) {
            failed = std::current_exception();
        }
    // Past this point the run has succeeded on each process, and the results can be gathered.
    processes.Agree(failed);
    py::dict out;
    out["t_ms"] = sink.Spikes.TakeTimes();
    out["neuron"] = sink.Spikes.TakeNeurons();
    if (!recorded.empty()) {
        out["v"] = v;
        out["u"] = u;
    }
    if (learning) {
        // Gathered by every process; process 0 keeps them.
        const TSynapseGather::TListing listing = synapses->Listing();
        // state holds the weights as the run left them, while the network still has those it was
        // built with, which serve below as the initial row.
        const std::vector<double> weights = synapses->Weights(state.Weight);
        std::vector<double> initial;
        if (every) {
            const std::vector<double> built(network.Synapses.Weight.begin(), network.Synapses.Weight.end());
            initial = synapses->PlasticWeights(built);
        }
        // This return must come after the gathering calls above, in which each process takes part.
        // The other processes return their spikes and traces without the synapse entries.
        if (processes.Rank() != 0)
            return out;
        // The names of zandor-net's HDF5 datasets.
        out["synapses/pre"] = Array(listing.Synapses.Pre);
        out["synapses/post"] = Array(listing.Synapses.Post);
        out["synapses/delay_ms"] = Array(listing.Synapses.Delay);
        out["synapses/plastic"] = Array(listing.Plastic);
        out["synapses/weight"] = Array(weights);
        out["updates/t_ms"] = Array(sink.UpdateTimes);
        out["updates/mean_weight"] = Array(sink.MeanWeight);
        out["updates/spikes"] = Array(sink.PeriodSpikes);
        if (every) {
            const std::size_t columns = initial.size();
            // Row 0 holds the initial weights and the snapshots follow: 3 snapshots of 1000
            // synapses give 4 by 1000.
            py::array_t<double> snaps({py::ssize_t(sink.SnapshotTimes.size() + 1), py::ssize_t(columns)});
            std::copy(initial.begin(), initial.end(), snaps.mutable_data());
            std::copy(sink.Snapshots.begin(), sink.Snapshots.end(), snaps.mutable_data() + columns);
            // Time 0 for the initial row goes in only after the array was sized from the number of
            // snapshots, which would otherwise be one too many.
            sink.SnapshotTimes.insert(sink.SnapshotTimes.begin(), 0);
            out["snapshots/t_ms"] = Array(sink.SnapshotTimes);
            out["snapshots/weight"] = snaps;
        }
    }
    return out;
}

// A failure before the run, on any process, reaches all before it starts.
py::dict NetworkOn(py::handle model, py::handle neurons, py::handle seed, py::handle duration, py::handle jobs,
                   py::handle record, py::handle inDegree, py::handle maxDelay, py::handle cells, py::handle edges,
                   py::handle stdp, py::handle snapshotEvery, py::handle comm)
{
    // Made outside the try: if this fails, there is no object yet through which the others could
    // be told.
    TProcesses processes(comm);
    try {
        return Network(model, neurons, seed, duration, jobs, record, inDegree, maxDelay, cells, edges, stdp,
                       snapshotEvery, processes);
    } catch (...) {
        processes.Failed();
        throw;
    }
}

} // namespace

void DefineNetwork(py::module_& m)
{
    m.def("network_defaults", [] { return RunDefaults(NetworkJobs); });
    // The names are matched to NetworkOn's parameters by position, so both lists must keep the
    // same order.
    m.def("network", &NetworkOn, py::arg("model"), py::arg("neurons"), py::arg("seed"), py::arg("duration"),
          py::arg("jobs"), py::arg("record"), py::arg("in_degree"), py::arg("max_delay"), py::arg("cells"),
          py::arg("edges"), py::arg("stdp"), py::arg("snapshot_every"), py::arg("comm"));
}

} // namespace zandor::module
