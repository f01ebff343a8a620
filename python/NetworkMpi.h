#pragma once
// zandor.network(comm=...): a run spread over the processes of an mpi4py
// communicator as zandor-net spreads one over mpirun's. Every process builds
// its part, the parts meet every step, and every process gets every spike.
// The processes meet only at the points below and in the exchange, so that a
// process that fails never leaves the others waiting for it.
#include <pybind11/pybind11.h>

#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

#include "net/Network.h"
#include "netmpi/Cluster.h"

namespace py = pybind11;

namespace zandor::module {

class TStopOnLeaving;

class TProcesses {
public:
    // comm=None: this process alone, and every call below is its own. Else
    // an mpi4py intracommunicator (TypeError for anything else) over an MPI
    // that mpi4py has initialised.
    explicit TProcesses(py::handle comm);
    ~TProcesses();
    TProcesses(const TProcesses&) = delete;
    TProcesses& operator=(const TProcesses&) = delete;

    int Size() const { return Mpi ? Mpi->Size() : 1; }
    int Rank() const { return Mpi ? Mpi->Rank() : 0; }
    int OnThisMachine() const { return Mpi ? Mpi->OnThisMachine() : 1; }
    // The processes, for what is asked of all of them at once.
    TCluster& Cluster() { return Mpi ? *Mpi : *Alone; }
    // This process's neurons of a network of `neurons`.
    net::TPart Part(std::uint64_t neurons);
    // The exchange of a run from `first` to `steps` recording `record`
    // (whole-network numbers); null alone. Part() comes first.
    net::TSpikeExchange* Exchange(const std::vector<std::uint32_t>& record, std::uint64_t first, std::uint64_t steps);
    // The shortest of every process's `mine`.
    std::uint32_t Shortest(std::uint32_t mine);
    // The run threw on this process: the others, still exchanging, are told
    // to stop.
    void Left();
    // Every process says whether it failed (mine: its exception); if any
    // did, each raises: its own exception, or the first failure's type and
    // reason, naming that process.
    void Agree(std::exception_ptr mine = nullptr);
    // In a catch, before the first Agree: the others learn of this failure
    // there. After it, a no-op.
    void Failed();
    // Whether every process was called with what process 0 was (`mine`, a
    // fingerprint of the arguments and tables): else each raises ValueError
    // naming the first that was not. An Agree, after which failures are
    // owed to the next one again.
    void Same(std::uint64_t mine);

private:
    std::unique_ptr<TCluster> Mpi; // null: this process alone
    std::unique_ptr<TCluster> Alone = OneProcess();
    std::vector<std::uint32_t> Cut;
    std::unique_ptr<net::TSpikeExchange> Inner;
    std::unique_ptr<TStopOnLeaving> Outer;
    bool Owed = true; // the others wait for this process's word at the first Agree
};

} // namespace zandor::module
