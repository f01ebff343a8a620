#pragma once
// The processes a network's run is spread over: one, or MPI's. Each builds
// its own part of the network; every question is asked of all of them at
// once, so that they stay in step.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "net/Engine.h"

struct TFailure {
    int Process = -1; // the lowest process that failed; -1: none did
    std::string What;
    int Status = 0;
    explicit operator bool() const { return Process >= 0; }
};

class TCluster {
public:
    virtual ~TCluster() = default;
    virtual int Rank() const = 0;
    virtual int Size() const = 0;
    // Processes sharing this machine's memory.
    virtual int OnThisMachine() const = 0;
    // Every process says whether it failed (what is not empty); all learn the
    // lowest one that did, its reason and its status.
    virtual TFailure FirstFailure(const std::string& what, int status) = 0;
    virtual std::uint64_t Sum(std::uint64_t mine) = 0;
    virtual double Max(double mine) = 0;
    std::uint32_t Min(std::uint32_t mine) { return std::uint32_t(-Max(-double(mine))); }
    // Process 0's value, on every process.
    virtual int Broadcast(int value) = 0;
    virtual std::uint64_t Broadcast(std::uint64_t value) = 0;
    // Every process's values, joined in process order, on process 0; empty
    // on the others.
    virtual std::vector<double> Gather(std::span<const double> mine) = 0;
    virtual std::vector<std::uint32_t> Gather(std::span<const std::uint32_t> mine) = 0;
    // The exchange of the step's spikes for a run cut at `cut` (Size() + 1
    // neurons) recording `record` (whole-network numbers); null for one process.
    virtual std::unique_ptr<net::TSpikeExchange> Exchange(const std::vector<std::uint32_t>& cut,
                                                          const std::vector<std::uint32_t>& record) = 0;
    // Wall and CPU seconds spent in the exchange so far.
    virtual double ExchangeSeconds() const { return 0; }
    virtual double ExchangeCpuSeconds() const { return 0; }
};

std::unique_ptr<TCluster> OneProcess();
// MPI's processes (MPI_COMM_WORLD) when this program was started by mpirun or
// srun and built with MPI; else null. StopMpi ends MPI, once, after the run.
// A program that MPI was started for by others (Python's mpi4py) uses
// OverMpi (netmpi/Mpi.h) on their communicator instead.
std::unique_ptr<TCluster> StartMpi(int& argc, char**& argv);
void StopMpi();

// FNV-1a, a word at a time, going on from h: enough to tell two processes'
// inputs apart, not a secret.
std::uint64_t Fingerprint(const void* data, std::size_t size, std::uint64_t h = 0xcbf29ce484222325ull);
template <class T>
std::uint64_t Fingerprint(const std::vector<T>& v, std::uint64_t h)
{
    return Fingerprint(v.data(), v.size() * sizeof(T), h ^ v.size());
}

// Threads for each process: jobs where given (above 0), else the machine's
// cores shared among its processes.
unsigned ThreadsPerProcess(int jobs, int onThisMachine);
