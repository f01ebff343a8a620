/*
 * Provides the cluster of a single process, where each collective question is answered from the
 * caller's own value, and the helpers that need no MPI. Built without ZANDOR_MPI, it also defines
 * StartMpi and StopMpi as stubs, so callers link either way and take null to mean no MPI.
 */
#include "netmpi/Cluster.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace {

class TOne : public TCluster {
public:
    int Rank() const override { return 0; }
    int Size() const override { return 1; }
    int OnThisMachine() const override { return 1; }
    TFailure FirstFailure(const std::string& what, int status) override
    {
        return what.empty() ? TFailure{} : TFailure{0, what, status};
    }
    std::uint64_t Sum(std::uint64_t mine) override { return mine; }
    double Max(double mine) override { return mine; }
    int Broadcast(int value) override { return value; }
    std::uint64_t Broadcast(std::uint64_t value) override { return value; }
    std::vector<double> Gather(std::span<const double> mine) override { return {mine.begin(), mine.end()}; }
    std::vector<std::uint32_t> Gather(std::span<const std::uint32_t> mine) override
    {
        return {mine.begin(), mine.end()};
    }
    std::unique_ptr<net::TSpikeExchange> Exchange(const std::vector<std::uint32_t>&,
                                                  const std::vector<std::uint32_t>&) override
    {
        return nullptr;
    }
};

} // namespace

std::unique_ptr<TCluster> OneProcess() { return std::make_unique<TOne>(); }

unsigned ThreadsPerProcess(int jobs, int onThisMachine)
{
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // With 16 cores and 4 processes each gets 4 threads; with more processes than cores the
    // division gives 0, which is raised to 1.
    return jobs > 0 ? unsigned(jobs) : std::max(1u, cores / unsigned(onThisMachine));
}

#ifndef ZANDOR_MPI
std::unique_ptr<TCluster> StartMpi(int&, char**&) { return nullptr; }
void StopMpi() {}
#endif

std::uint64_t Fingerprint(const void* data, std::size_t size, std::uint64_t h)
{
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; i += 8) {
        std::uint64_t word = 0;
        // The last word may be short: of 12 bytes the second copy takes 4, and the rest of word
        // stays zero.
        std::memcpy(&word, p + i, std::min<std::size_t>(8, size - i));
        h = (h ^ word) * 0x100000001b3ull;
    }
    return h;
}
