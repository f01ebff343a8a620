// The network engine against Brian2 (Debian's python3-brian, C++ standalone),
// the same networks and step, timed side by side in one run; then the engine
// alone on 100k neurons x 1000 synapses: events per second per core, bytes per
// synapse, peak memory, and the speed-up of two threads; then zandor-net on
// the same network over one and two MPI processes (`bench_NetBench mpi` runs
// that part alone). The 2006 polychronization network with its plasticity,
// spnet, is timed against Brian2 after the first two (`bench_NetBench spnet`
// runs that part alone; `bench_NetBench big` the engine alone on 100k x 1000).
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "net/Engine.h"
#include "net/Spnet.h"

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

TTiming Time(const net::TNetwork& network, const net::TRunSettings& s, int repeats)
{
    std::vector<double> times, cpu;
    TTiming t;
    for (int r = 0; r < repeats; ++r) {
        TCountSink sink(network.Synapses);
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

TTiming Time(const net::TNetwork& network, std::uint64_t steps, unsigned jobs, int repeats)
{
    net::TRunSettings s;
    s.Steps = steps;
    s.Jobs = jobs;
    return Time(network, s, repeats);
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

// Brian2's spnet (spnet_brian2.py): its own run time, spikes and final mean
// excitatory weight; Seconds negative where it cannot run here.
struct TBrianSpnet {
    double Seconds = -1;
    unsigned long long Spikes = 0;
    double MeanWeight = 0;
};

TBrianSpnet Brian2SpnetOnce(unsigned seconds, std::uint64_t seed, const std::string& dir)
{
    const std::string command = "/usr/bin/python3 " NET_SPNET_BRIAN2_SCRIPT " " + std::to_string(seconds) + " "
                                + std::to_string(seed) + " " + dir + " 2>/dev/null";
    TBrianSpnet r;
    std::FILE* p = popen(command.c_str(), "r");
    if (p == nullptr)
        return r;
    char line[256];
    TBrianSpnet read;
    while (std::fgets(line, sizeof line, p))
        if (std::sscanf(line, "seconds: %lf spikes: %llu mean_weight: %lf", &read.Seconds, &read.Spikes,
                        &read.MeanWeight)
            == 3)
            r = read;
    if (pclose(p) != 0)
        r.Seconds = -1;
    return r;
}

// The median of three runs, as Zandor's side is timed: one run alone moves
// by half its time here. The build is kept between them and compiled once.
TBrianSpnet Brian2Spnet(unsigned seconds, std::uint64_t seed)
{
    char dir[] = "/tmp/netbench-brian-XXXXXX";
    if (!mkdtemp(dir))
        return {};
    std::vector<TBrianSpnet> runs;
    for (int i = 0; i < 3; ++i)
        if (const TBrianSpnet r = Brian2SpnetOnce(seconds, seed, dir); r.Seconds > 0)
            runs.push_back(r);
    std::system((std::string("rm -rf ") + dir).c_str());
    if (runs.empty())
        return {};
    std::sort(runs.begin(), runs.end(),
              [](const TBrianSpnet& a, const TBrianSpnet& b) { return a.Seconds < b.Seconds; });
    return runs[runs.size() / 2];
}

// Zandor's spnet with its plasticity, timed as the others.
bool ZandorSpnet(std::uint64_t steps, std::uint64_t seed, TTiming& t)
{
    net::TNetwork network;
    if (const net::TNetError e = net::BuildSpnet(1000, seed, network, net::AvailableBytes())) {
        std::fprintf(stderr, "bench_NetBench: cannot build spnet (%llu bytes)\n", (unsigned long long)e.Bytes);
        std::exit(1);
    }
    net::TRunSettings settings;
    settings.Seed = seed;
    settings.Steps = steps;
    settings.Jobs = 1;
    settings.Plasticity.On = true;
    t = Time(network, settings, 3);
    return true;
}

// What a checkpoint of spnet costs: zandor-net writes one after 0.6 s of a
// long run and says how long it took.
void SpnetCheckpoint()
{
    char dir[] = "/tmp/netbench-XXXXXX";
    if (!mkdtemp(dir))
        return;
    const std::string d = dir;
    const std::string command = NET_TOOL " --model spnet --duration 100000000 --out " + d + "/s.h5 --checkpoint " + d
                                + "/c.ck --checkpoint-every 0.01 --timing --no-progress --jobs 1 2>&1";
    std::FILE* p = popen(command.c_str(), "r");
    unsigned long long at = 0;
    double seconds = -1;
    char line[512];
    while (p && std::fgets(line, sizeof line, p))
        if (std::sscanf(line, "zandor-net: checkpoint at %llu ms: %lf s", &at, &seconds) == 2)
            break;
    // The run would go on for days: the first checkpoint is all it is for.
    std::system(("pkill -INT -f '" + d + "/c.ck' >/dev/null 2>&1").c_str());
    if (p)
        pclose(p);
    struct stat st {};
    if (seconds >= 0 && stat((d + "/c.ck").c_str(), &st) == 0)
        std::printf("spnet checkpoint: %lld bytes, written in %.1f ms (at %llu ms)\n", (long long)st.st_size,
                    seconds * 1e3, at);
    else
        std::printf("spnet checkpoint: not measured (zandor-net said no checkpoint)\n");
    std::system(("rm -rf " + d).c_str());
    std::fflush(stdout);
}

// spnet over 60 simulated seconds: long enough for the weights to move (an
// update each second) and for Brian2's fixed costs to stay out of its time.
void CompareSpnet()
{
    const char* label = "spnet 60 s";
    const unsigned seconds = 60;
    const std::uint64_t seed = 1;
    TTiming z;
    const bool zandor = ZandorSpnet(seconds * 1000ull, seed, z);
    const TBrianSpnet b = Brian2Spnet(seconds, seed);
    const double zms = z.Seconds * 1e3 / seconds, bms = b.Seconds * 1e3 / seconds;
    if (zandor)
        std::printf("%s: zandor %.2f ms per simulated second (%.2f ms of CPU; %.2f Hz)", label, zms,
                    z.Cpu * 1e3 / seconds, double(z.Spikes) / 1000 / seconds);
    else
        std::printf("%s: zandor's spnet is not built yet (net/Spnet.h)", label);
    if (b.Seconds > 0)
        std::printf("%sbrian2 %.2f ms per simulated second (%.2f Hz, mean excitatory weight at the end %.3f)\n",
                    zandor ? ", " : "; ", bms, double(b.Spikes) / 1000 / seconds, b.MeanWeight);
    else
        std::printf("; brian2 not available (Debian's python3-brian)\n");
    if (zandor && b.Seconds > 0)
        std::printf("%s: brian2 standalone / zandor: %.2f\n", label, b.Seconds / z.Seconds);
    else
        std::printf("%s: no ratio\n", label);
    std::fflush(stdout);
}

struct TToolRun {
    bool Ok = false;
    double Build = 0, Run = 0, Exchange = 0, Work = 0;
};

// zandor-net under mpirun -np `processes`, timed by its own --timing line.
TToolRun RunTool(int processes, const std::string& args)
{
    const std::string command = "OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1 mpirun --quiet -np "
                                + std::to_string(processes) + " " NET_TOOL " " + args
                                + " --jobs 1 --no-header --timing 2>&1 >/dev/null";
    TToolRun r;
    std::FILE* p = popen(command.c_str(), "r");
    if (p == nullptr)
        return r;
    char line[512];
    int n = 0;
    while (std::fgets(line, sizeof line, p))
        if (std::sscanf(line,
                        "zandor-net: %*d %*[a-z]: build %lf s, run %lf s, exchange %lf s (%*f%% of the run), "
                        "busiest process's CPU outside the exchange %lf s",
                        &r.Build, &r.Run, &r.Exchange, &r.Work)
            == 4)
            n = 1;
    r.Ok = pclose(p) == 0 && n == 1;
    return r;
}

void Processes()
{
    const char* label = "random 100k x 1000";
    const std::string args = "--model random --neurons 100000 --in-degree 1000 --duration 1000";
    const TToolRun one = RunTool(1, args), two = RunTool(2, args);
    if (!one.Ok || !two.Ok) {
        std::printf("%s: zandor-net does not run under mpirun here (Open MPI: openmpi-bin, libopenmpi-dev): no ratio\n",
                    label);
        return;
    }
    std::printf("%s: 1 process: build %.2f s, run %.2f s; 2 processes: build %.2f s, run %.2f s\n", label, one.Build,
                one.Run, two.Build, two.Run);
    std::printf("%s, 2 processes / 1 process speed-up: %.2f (with the build: %.2f)\n", label, one.Run / two.Run,
                (one.Build + one.Run) / (two.Build + two.Run));
    std::printf("%s, 2 processes: the exchange's share of the run: %.1f%% (%.1f us per step)\n", label,
                100 * two.Exchange / two.Run, two.Exchange * 1e3);
    // Wall times need both processes on a core at every step: on a loaded
    // machine the CPU times show what the split itself does.
    std::printf("%s, 2 processes / 1 process speed-up of the work (CPU outside the exchange): %.2f\n", label,
                one.Work / two.Work);
    double load[1] = {0};
    if (getloadavg(load, 1) == 1)
        std::printf("%s: load average during the runs %.2f on %u cores\n", label, load[0],
                    std::thread::hardware_concurrency());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::string(argv[1]) == "mpi") {
        Processes();
        return 0;
    }
    if (argc > 1 && std::string(argv[1]) == "spnet") {
        CompareSpnet();
        SpnetCheckpoint();
        return 0;
    }
    const bool alone = argc > 1 && std::string(argv[1]) == "big";
    if (!alone) {
        Compare("izh2003 1 s", 1000, 0, "izh2003 1000 0 1000 standalone");
        Compare("random 10k x 100, 1 s", 10000, 100, "random 10000 100 1000 standalone");
        CompareSpnet();
        SpnetCheckpoint();
    }

    const std::uint32_t n = 100000, k = 1000;
    const net::TNetwork big = Build(n, k);
    const net::TSynapses& s = big.Synapses;
    const double record = double(s.Target.size() * 4 + s.Weight.size() * 4) / double(s.Size());
    const double bytes = record + double(s.GroupStart.size() * 8) / double(s.Size());
    const TTiming one = Time(big, 1000, 1, 1);
    const TTiming two = Time(big, 1000, 2, 1);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("random 100k x 1000: %.2f Hz, %.3g events in %.3f s (jobs 1), %.3f s (jobs 2)\n",
                double(one.Spikes) / n, double(one.Events), one.Seconds, two.Seconds);
    std::printf("random 100k x 1000: bytes per synapse: %.3f (%.3f with the index of each source's synapses)\n", record,
                bytes);
    std::printf("random 100k x 1000: peak memory: %.0f MB\n", double(usage.ru_maxrss) / 1024);
    std::printf("random 100k x 1000: synaptic events per second per core: %.3g (%.3g per CPU second)\n",
                double(one.Events) / one.Seconds, double(one.Events) / one.Cpu);
    std::printf("random 100k x 1000: jobs 2 / jobs 1: %.2f\n", one.Seconds / two.Seconds);
    std::fflush(stdout);
    if (!alone)
        Processes();
    return 0;
}
