// The network engine against Brian2 (Debian's python3-brian, C++ standalone),
// the same networks and step, timed side by side in one run; then the engine
// alone on 100k neurons x 1000 synapses: events per second per core, bytes per
// synapse, peak memory, and the speed-up of two threads.
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "net/Engine.h"

namespace {

class TCountSink : public net::TStepSink {
public:
    explicit TCountSink(const net::TSynapses& s) : Syn(s) {}
    std::uint64_t Spikes = 0, Events = 0;
    bool Step(std::uint64_t, std::span<const std::uint32_t> spikes, std::span<const double>,
              std::span<const double>) override
    {
        Spikes += spikes.size();
        for (std::uint32_t n : spikes)
            Events +=
                Syn.GroupStart[std::uint64_t(n + 1) * Syn.MaxDelay] - Syn.GroupStart[std::uint64_t(n) * Syn.MaxDelay];
        return true;
    }

private:
    const net::TSynapses& Syn;
};

double CpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

struct TTiming {
    double Seconds = 0; // median
    double Cpu = 0;     // the process's CPU seconds, median: what a loaded machine does not inflate
    std::uint64_t Spikes = 0, Events = 0;
};

TTiming Time(const net::TNetwork& network, std::uint64_t steps, unsigned jobs, int repeats)
{
    std::vector<double> times, cpu;
    TTiming t;
    for (int r = 0; r < repeats; ++r) {
        TCountSink sink(network.Synapses);
        net::TRunSettings s;
        s.Steps = steps;
        s.Jobs = jobs;
        const double cpu0 = CpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        net::Simulate(network, s, sink);
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        cpu.push_back(CpuSeconds() - cpu0);
        t.Spikes = sink.Spikes;
        t.Events = sink.Events;
    }
    std::sort(times.begin(), times.end());
    std::sort(cpu.begin(), cpu.end());
    t.Seconds = times[times.size() / 2];
    t.Cpu = cpu[cpu.size() / 2];
    return t;
}

// Brian2's own run time for the same network, or a negative number where it
// cannot run here.
double Brian2(const std::string& args)
{
    const std::string command = "/usr/bin/python3 " NET_BRIAN2_SCRIPT " " + args + " 2>/dev/null";
    std::FILE* p = popen(command.c_str(), "r");
    if (p == nullptr)
        return -1;
    char line[256];
    double seconds = -1;
    while (std::fgets(line, sizeof line, p))
        std::sscanf(line, "seconds: %lf", &seconds);
    return pclose(p) == 0 ? seconds : -1;
}

net::TNetwork Build(std::uint32_t n, std::uint32_t k)
{
    net::TNetwork network;
    const net::TNetError e = k ? net::BuildRandom(n, k, 1, 1, network, net::AvailableBytes())
                               : net::BuildIzh2003(n, 1, network, net::AvailableBytes());
    if (e) {
        std::fprintf(stderr, "bench_NetBench: cannot build the network (%llu bytes)\n", (unsigned long long)e.Bytes);
        std::exit(1);
    }
    return network;
}

void Compare(const char* label, std::uint32_t n, std::uint32_t k, const std::string& brianArgs)
{
    const net::TNetwork network = Build(n, k);
    const TTiming z = Time(network, 1000, 1, 7);
    const double b = Brian2(brianArgs);
    std::printf("%s: zandor %.2f ms per simulated second (%.2f ms of CPU; %.2f Hz)", label, z.Seconds * 1e3,
                z.Cpu * 1e3, double(z.Spikes) / n);
    if (b > 0)
        std::printf(", brian2 %.2f ms\n%s: brian2 standalone / zandor: %.2f\n", b * 1e3, label, b / z.Seconds);
    else
        std::printf("; brian2 not available (Debian's python3-brian): no ratio\n");
    std::fflush(stdout);
}

} // namespace

int main()
{
    Compare("izh2003 1 s", 1000, 0, "izh2003 1000 0 1000 standalone");
    Compare("random 10k x 100, 1 s", 10000, 100, "random 10000 100 1000 standalone");

    const std::uint32_t n = 100000, k = 1000;
    const net::TNetwork big = Build(n, k);
    const net::TSynapses& s = big.Synapses;
    const double bytes = double(s.Target.size() * 4 + s.Weight.size() * 4 + s.GroupStart.size() * 8) / double(s.Size());
    const TTiming one = Time(big, 1000, 1, 1);
    const TTiming two = Time(big, 1000, 2, 1);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("random 100k x 1000: %.2f Hz, %.3g events in %.3f s (jobs 1), %.3f s (jobs 2)\n",
                double(one.Spikes) / n, double(one.Events), one.Seconds, two.Seconds);
    std::printf("random 100k x 1000: bytes per synapse: %.3f\n", bytes);
    std::printf("random 100k x 1000: peak memory: %.0f MB\n", double(usage.ru_maxrss) / 1024);
    std::printf("random 100k x 1000: synaptic events per second per core: %.3g (%.3g per CPU second)\n",
                double(one.Events) / one.Seconds, double(one.Events) / one.Cpu);
    std::printf("random 100k x 1000: jobs 2 / jobs 1: %.2f\n", one.Seconds / two.Seconds);
    return 0;
}
