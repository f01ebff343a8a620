/*
 * Turns an mpi4py communicator into the meeting points of a run spread over processes, and carries
 * one process's exception to the rest. A run first cuts the neurons into blocks, then builds an
 * exchange on that cut, wrapped so that leaving early can still tell the others to stop. Outside
 * the exchange, failures travel as a kind and a text through one shared call, and the Owed flag
 * records whether this process still has to make it. With no communicator these steps fall back to
 * answers for a single process.
 */
#include "python/NetworkMpi.h"

#include <new>
#include <stdexcept>
#include <string>
#include <utility>

#include "python/Args.h"

#ifdef ZANDOR_MPI
#include "netmpi/Mpi.h"
#endif

namespace zandor::module {

// Forwards each meeting to the exchange and keeps count, so that a process
// whose run threw between two meetings can meet the others once more and
// ask them to stop.
class TStopOnLeaving : public net::TSpikeExchange {
public:
    TStopOnLeaving(net::TSpikeExchange& inner, std::uint64_t first, std::uint64_t steps)
        : Inner(inner), Next(first), Steps(steps)
    {}
    bool Exchange(std::uint64_t first, std::span<const std::uint32_t> counts, std::span<const std::uint32_t> spikes,
                  std::span<const double> v, std::span<const double> u, bool stop) override
    {
        // Set before the inner call, so Next is past this batch even if that call throws: first
        // 100 with 8 counts gives 108.
        Next = first + counts.size();
        const bool go = Inner.Exchange(first, counts, spikes, v, u, stop);
        Over = Over || !go;
        return go;
    }
    std::span<const std::uint32_t> Spikes(std::uint32_t k) const override { return Inner.Spikes(k); }
    std::span<const double> V(std::uint32_t k) const override { return Inner.V(k); }
    std::span<const double> U(std::uint32_t k) const override { return Inner.U(k); }
    void Leave()
    {
        // Once a meeting has returned false, or Next has reached Steps, no further meeting is due
        // and an extra one would find no partner.
        if (!Over && Next < Steps)
            Inner.Exchange(Next, {}, {}, {}, {}, true);
        Over = true;
    }

private:
    net::TSpikeExchange& Inner;
    // Steps is the step the run ends at, not a length: from 100 to 1000 there are 900 steps.
    std::uint64_t Next, Steps;
    bool Over = false;
};

namespace {

// What the other processes raise for a failure: its type.
enum EKind { kValue = 1, kType, kMemory, kInterrupt, kOther, kFloat };

// Needs the GIL, as it reads Python objects. The pybind11 and standard types caught first derive
// from std::exception, so its handler has to come after them or their kinds would be lost.
std::pair<int, std::string> Describe(std::exception_ptr failure)
{
    std::pair<int, std::string> d;
    try {
        std::rethrow_exception(failure);
    } catch (const py::error_already_set& e) {
        d.first = e.matches(PyExc_KeyboardInterrupt)    ? kInterrupt
                  : e.matches(PyExc_MemoryError)        ? kMemory
                  : e.matches(PyExc_TypeError)          ? kType
                  : e.matches(PyExc_ValueError)         ? kValue
                  : e.matches(PyExc_FloatingPointError) ? kFloat
                                                        : kOther;
        d.second = py::str(e.value()).cast<std::string>();
    } catch (const py::value_error& e) {
        d = {kValue, e.what()};
    } catch (const py::type_error& e) {
        d = {kType, e.what()};
    } catch (const std::bad_alloc&) {
        d = {kMemory, ""};
    } catch (const std::invalid_argument& e) {
        d = {kValue, e.what()};
    } catch (const std::exception& e) {
        d = {kOther, e.what()};
    } catch (...) {
        d = {kOther, ""};
    }
    // An empty reason would say that nothing failed.
    const char* names[] = {"", "ValueError", "TypeError", "out of memory", "interrupted", "failed", "not finite"};
    if (d.second.empty())
        d.second = names[d.first];
    return d;
}

[[noreturn]] void Raise(const TFailure& f)
{
    PyObject* types[] = {PyExc_RuntimeError,      PyExc_ValueError,   PyExc_TypeError,         PyExc_MemoryError,
                         PyExc_KeyboardInterrupt, PyExc_RuntimeError, PyExc_FloatingPointError};
    // The range check keeps a status outside EKind from indexing past the table, whose order must
    // follow EKind. Status 1 from process 2 becomes a ValueError starting "process 2: ".
    PyObject* type = f.Status >= kValue && f.Status <= kFloat ? types[f.Status] : PyExc_RuntimeError;
    PyErr_SetString(type, ("process " + std::to_string(f.Process) + ": " + f.What).c_str());
    throw py::error_already_set();
}

} // namespace

TProcesses::TProcesses(py::handle comm)
{
    if (comm.is_none())
        return;
    // Not imported, mpi4py made no communicator; importing it here would
    // start MPI for nothing.
    const py::object mpi = py::module_::import("sys").attr("modules").attr("get")("mpi4py.MPI");
    // None is tested first because it has no Intracomm attribute to look up.
    if (mpi.is_none() || !py::isinstance(comm, mpi.attr("Intracomm")))
        ThrowType(Subject("comm", comm), "not an mpi4py intracommunicator (such as mpi4py.MPI.COMM_WORLD)");
#ifndef ZANDOR_MPI
    throw std::runtime_error(
        "comm: this zandor module was built without MPI and runs on one process; build it "
        "where CMake finds Open MPI (Debian's libopenmpi-dev)");
#else
    // MPI_Initialized stays true after finalisation, so both flags are needed.
    int started = 0, ended = 0;
    MPI_Initialized(&started);
    MPI_Finalized(&ended);
    if (!started || ended)
        throw std::runtime_error(std::string("comm: MPI is ")
                                 + (ended ? "finalised already"
                                          : "not initialised (mpi4py does it on import unless "
                                            "mpi4py.rc.initialize is False)"));
    // The Fortran handle is a plain integer, which passes from Python to C++ without mpi4py's C
    // headers.
    const MPI_Comm c = MPI_Comm_f2c(MPI_Fint(comm.attr("py2f")().cast<long long>()));
    if (c == MPI_COMM_NULL)
        ThrowValue(Subject("comm", comm), "MPI.COMM_NULL");
    // The run's threads meet the others in turn, never two at once.
    int level = 0;
    MPI_Query_thread(&level);
    if (level < MPI_THREAD_SERIALIZED)
        throw std::runtime_error(
            "comm: MPI was initialised for one thread; the run needs MPI_THREAD_SERIALIZED or "
            "more (mpi4py asks for MPI_THREAD_MULTIPLE unless mpi4py.rc.thread_level says "
            "otherwise)");
    // Released only now, since the checks above use Python objects.
    py::gil_scoped_release release;
    Mpi = OverMpi(c);
#endif
}

// Defined here because TStopOnLeaving is incomplete in the header and unique_ptr needs its full
// type to delete it.
TProcesses::~TProcesses() = default;

net::TPart TProcesses::Part(std::uint64_t neurons)
{
    if (!Mpi)
        return net::TPart::Whole();
    // Cut holds the block boundaries and is kept for Exchange(). With boundaries 0, 4, 7, rank 1
    // gets first neuron 4 and a count of 3.
    Cut = net::CutInBlocks(neurons, std::uint64_t(Mpi->Size()));
    const auto r = std::size_t(Mpi->Rank());
    return {Cut[r], std::uint64_t(Cut[r + 1] - Cut[r])};
}

net::TSpikeExchange* TProcesses::Exchange(const std::vector<std::uint32_t>& record, std::uint64_t first,
                                          std::uint64_t steps)
{
    if (!Mpi)
        return nullptr;
    Inner = Mpi->Exchange(Cut, record);
    // Outer refers to Inner without owning it, and the caller's pointer lasts only as long as
    // Outer does.
    Outer = std::make_unique<TStopOnLeaving>(*Inner, first, steps);
    return Outer.get();
}

std::uint32_t TProcesses::Shortest(std::uint32_t mine) { return Mpi ? Mpi->Min(mine) : mine; }

void TProcesses::Left()
{
    if (Outer)
        Outer->Leave();
}

void TProcesses::Agree(std::exception_ptr mine)
{
    // Cleared before anything can throw, so a Failed() in the catch around this call does not
    // report a second time.
    Owed = false;
    if (!Mpi) {
        if (mine)
            std::rethrow_exception(mine);
        return;
    }
    const auto [kind, what] = mine ? Describe(mine) : std::pair<int, std::string>{};
    TFailure first;
    {
        // Waiting for the others must not hold the GIL, but Describe() before and the raising
        // after need it, hence the narrow scope.
        py::gil_scoped_release release;
        first = Mpi->FirstFailure(what, kind);
    }
    // The own exception goes first, so the failing process keeps its original type and traceback.
    if (mine)
        std::rethrow_exception(mine);
    if (first)
        Raise(first);
}

void TProcesses::Same(std::uint64_t mine)
{
    // Pairs with the Failed() of a process that threw earlier; without it that report would meet
    // the broadcast below.
    Agree();
    if (!Mpi)
        return;
    std::uint64_t zero = 0;
    {
        py::gil_scoped_release release;
        zero = Mpi->Broadcast(mine);
    }
    // With fingerprints 7, 7, 9, process 2 raises its own ValueError and the others raise one
    // naming process 2.
    Agree(zero == mine ? nullptr
                       : std::make_exception_ptr(py::value_error(
                           "called with other arguments or tables than process 0 (each process must pass the same)")));
    // Reached only when all agreed; after a throw above, nothing is owed.
    Owed = true;
}

void TProcesses::Failed()
{
    if (!Mpi || !Owed)
        return;
    Owed = false;
    // current_exception() is null outside a catch, and Describe() cannot rethrow null. The result
    // of the meeting is dropped, as the caller already has its own exception in flight.
    const auto [kind, what] = Describe(std::current_exception());
    py::gil_scoped_release release;
    Mpi->FirstFailure(what, kind);
}

} // namespace zandor::module
