#include "nettool/NetTool.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <optional>

#include "net/Engine.h"
#include "net/Spnet.h"
#include "nettool/Checkpoint.h"
#include "nettool/Learning.h"
#include "nettool/Output.h"
#include "nettool/PictureHelper.h"
#include "nettool/Tables.h"
#include "request/CommandLine.h"

namespace {

using zandor::TNetRequest;

volatile std::sig_atomic_t Interrupted = 0;
net::TStopFlag StopBuilding{false}; // the builders poll it
// Spread over processes, the launcher may kill this one soon after the
// signal: the partial file goes at once.
char PartialPath[4096];

void OnSignal(int)
{
    Interrupted = 1;
    StopBuilding.store(true, std::memory_order_relaxed);
    if (PartialPath[0])
        unlink(PartialPath);
}

// program: zandor-net, or zandor-net-plot asked by hand.
std::string NetHelp(const std::string& program)
{
    return "Usage: " + program + " [OPTION]...\n"
           "Simulates a network of Izhikevich's simple model in steps of 1 ms and writes\n"
           "its spikes as CSV (t_ms,neuron, sorted by time then neuron) to standard output.\n\n"
           + zandor::OptionHelp(zandor::NetworkJobs)
           + "\nWith --cells and --edges the network is the files'; else --model's.\n"
             "Started by mpirun or srun (MPI), the processes share the neurons and write\n"
             "the same bytes as one process; process 0 writes the output.\n"
             "Exit status: 0 done, 1 a write failed or a process failed, 2 bad command line\n"
             "or input, 3 a neuron's state stopped being finite, 130 interrupted.\n";
}

std::string NetErrorText(const net::TNetError& e, const TNetRequest& o)
{
    const std::string edge = o.Edges + ":" + std::to_string(e.Row + 2) + ": ";
    const char* fields[] = {"a", "b", "c", "d", "v0", "u0", "sigma", "current"};
    switch (e.Code) {
    case net::neOk: return "";
    case net::neTooBig:
        return "the network needs " + std::to_string(e.Bytes) + " bytes; " + std::to_string(e.Available)
               + " are available";
    case net::neNoNeurons: return "no neurons";
    case net::neCellNotFinite:
        return o.Cells + ":" + std::to_string(e.Row + 2) + ": " + fields[e.Field] + ": not finite";
    case net::neSigma: return o.Cells + ":" + std::to_string(e.Row + 2) + ": sigma: negative";
    case net::nePre: return edge + "pre: no such neuron";
    case net::nePost: return edge + "post: no such neuron";
    case net::neDelay: return o.Edges.empty() ? "delay: outside 1 to 10000" : edge + "delay_ms: outside 1 to 10000";
    case net::neWeight: return edge + "weight: not finite in single precision";
    case net::neInDegree: return "--in-degree: above --neurons - 1";
    case net::neTooFew: return "--neurons: the model needs " + std::to_string(e.Row) + " or more";
    case net::neStopped: return "interrupted while building the network";
    }
    return "bad network";
}

// Hands each step to the writer; a progress line on a terminal once the
// run is past a second.
class TToolSink : public net::TStepSink {
public:
    TToolSink(TSpikeWriter& writer, std::FILE* err, bool progress, std::uint64_t steps, std::uint64_t neurons,
              net::TRasterCollector* raster, std::uint64_t rasterFrom, TLearning* learning, double checkpointEvery)
        : Writer(writer), Err(err), Progress(progress), Steps(steps), Neurons(neurons), Raster(raster),
          RasterFrom(rasterFrom), Learning(learning), CheckpointEvery(checkpointEvery)
    {}
    bool Step(std::uint64_t step, std::span<const std::uint32_t> spikes, std::span<const double> v,
              std::span<const double> u) override
    {
        // A refused step is not done: nothing of it is kept.
        if (Interrupted)
            return false;
        if (CheckpointEvery > 0 && (step & 63) == 0 && Since(LastCheckpoint) >= CheckpointEvery * 60) {
            CheckpointDue = true;
            return false;
        }
        Count += spikes.size();
        if (!Writer.Add(step, spikes, v, u)) {
            WriteFailed = true;
            return false;
        }
        if (Learning)
            Learning->Spikes(spikes.size());
        if (Raster && step >= RasterFrom)
            Raster->Add(step - RasterFrom, spikes);
        if (Progress && (step & 63) == 0) {
            const auto now = std::chrono::steady_clock::now();
            const double elapsed = std::chrono::duration<double>(now - Start).count();
            if (elapsed > 1.0 && now - Last > std::chrono::milliseconds(250)) {
                Last = now;
                Shown = true;
                std::fprintf(Err, "\rzandor-net: %llu of %llu ms, %llu spikes, %.2f Hz   ", (unsigned long long)step,
                             (unsigned long long)Steps, (unsigned long long)Count,
                             step ? double(Count) / double(Neurons) / (double(step) / 1000.0) : 0.0);
                std::fflush(Err);
            }
        }
        return true;
    }
    void Updated(std::uint64_t step, std::span<const double> weights) override
    {
        if (Learning && !Learning->Updated(step, weights))
            WriteFailed = true;
    }
    void EndLine()
    {
        if (Shown)
            std::fputc('\n', Err);
        Shown = false;
    }
    void CheckpointWritten()
    {
        CheckpointDue = false;
        LastCheckpoint = std::chrono::steady_clock::now();
    }
    bool WriteFailed = false, CheckpointDue = false;
    std::uint64_t Count = 0;

private:
    static double Since(std::chrono::steady_clock::time_point start)
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    TSpikeWriter& Writer;
    std::FILE* Err;
    bool Progress;
    std::uint64_t Steps, Neurons;
    net::TRasterCollector* Raster;
    std::uint64_t RasterFrom;
    TLearning* Learning;
    double CheckpointEvery;
    std::chrono::steady_clock::time_point LastCheckpoint = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point Start = std::chrono::steady_clock::now(), Last = Start;
    bool Shown = false;
};

std::string RasterCaption(const TNetRequest& o, const std::string& model, const net::TNetwork& network)
{
    std::string what = model == "files" ? o.Cells : model;
    what += ", " + std::to_string(network.Neurons()) + " neurons";
    if (model == "random")
        what += " x " + std::to_string(o.InDegree) + " synapses";
    if (o.Plastic() && model != "spnet")
        what += ", learning";
    if (model != "files" || network.Noisy)
        what += ", seed " + std::to_string(o.Seed);
    return what;
}

// The other processes' writer: process 0 writes for all.
class TDiscard : public TSpikeWriter {
public:
    bool Add(std::uint64_t, std::span<const std::uint32_t>, std::span<const double>, std::span<const double>) override
    {
        return true;
    }
    bool Finish() override { return true; }
    std::string Error() const override { return ""; }
};

// Whether arg names the option `name`, in full or abbreviated as getopt takes it.
bool IsOption(const std::string& arg, const std::string& name)
{
    if (arg.size() < 3 || arg.rfind("--", 0) != 0 || ("--" + name).rfind(arg, 0) != 0)
        return false;
    int matches = 0;
    for (const zandor::TOption& row : zandor::Options())
        matches += (row.Jobs & zandor::NetworkJobs) != 0 && row.Name.substr(0, arg.size() - 2) == arg.substr(2);
    return matches == 1 || arg == "--" + name;
}

// The synapses into neurons [lo, hi) and the longest delay, before anything
// is built: what the dry run prints and what learning adds to the memory.
// spnet's are exact for the whole network (its out-degree is fixed).
struct TModelSize {
    std::uint64_t Synapses;
    std::uint32_t MaxDelay;
};

TModelSize ModelSize(const std::string& model, const TNetRequest& o, std::uint64_t neurons, const net::TEdges& edges,
                     std::uint64_t lo, std::uint64_t hi)
{
    if (model == "files") {
        std::uint32_t maxDelay = 1;
        for (std::int64_t d : edges.Delay)
            maxDelay = std::uint32_t(std::clamp<std::int64_t>(d, maxDelay, net::MaxDelayLimit));
        const auto synapses = std::count_if(edges.Post.begin(), edges.Post.end(), [&](std::int64_t p) {
            return p >= std::int64_t(lo) && p < std::int64_t(hi);
        });
        return {std::uint64_t(synapses), maxDelay};
    }
    if (model == "random")
        return {(hi - lo) * o.InDegree, std::uint32_t(o.MaxDelay)};
    if (model == "spnet")
        return {(hi - lo) * net::SpnetOutDegree, net::SpnetMaxDelay};
    return {(hi - lo) * neurons, 1};
}

// Threads per process: as asked, or the machine's cores shared among its processes.
double ProcessCpu()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

double Since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

bool NetToolDraws(const std::vector<std::string>& args)
{
    zandor::TRequest request = zandor::NetworkRequest();
    return zandor::ParseCommandLine("zandor-net", args, request).empty() && request.Job == zandor::TJob::Network
           && (!request.Net.Raster.empty() || !request.Net.Weights.empty());
}

void StopNetToolOnSignals()
{
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

int RunNetTool(const std::vector<std::string>& args, std::FILE* out, std::FILE* err, const TRasterDrawer& raster,
               TCluster* cluster)
{
    std::unique_ptr<TCluster> one;
    if (!cluster) {
        one = OneProcess();
        cluster = one.get();
    }
    const int rank = cluster->Rank(), processes = cluster->Size();
    const bool speaker = rank == 0;
    // Every process parses the same arguments to the same verdict: process 0 says it.
    zandor::TRequest request = zandor::NetworkRequest();
    if (const std::string why = zandor::ParseCommandLine("zandor-net", args, request); !why.empty()) {
        if (speaker)
            std::fprintf(err, "%s\n", why.c_str());
        return 2;
    }
    const TNetRequest& o = request.Net;
    if (request.Job != zandor::TJob::Network) {
        const std::string text =
            request.Job == zandor::TJob::Help ? NetHelp(raster.Draw ? "zandor-net-plot" : "zandor-net")
                                              : "zandor-net (Zandor) " ZANDOR_VERSION "\n";
        const int status = speaker && (std::fputs(text.c_str(), out) < 0 || std::fflush(out) != 0) ? 1 : 0;
        return cluster->Broadcast(status);
    }
    // The picture is drawn by one process from every spike; spread over
    // several, the run is refused rather than drawn once per process.
    if (!o.Raster.empty() && processes > 1) {
        if (speaker)
            std::fprintf(err, "zandor-net: --raster draws from one process; run it without mpirun or srun\n");
        return 2;
    }
    if (processes > 1 && (!o.Checkpoint.empty() || !o.Resume.empty())) {
        if (speaker)
            std::fprintf(err,
                         "zandor-net: --checkpoint and --resume run on one process; run it without mpirun or "
                         "srun\n");
        return 2;
    }
    if ((!o.Raster.empty() && !raster.Draw) || (!o.Weights.empty() && !raster.DrawWeights))
        return ExecNetPictureTool(args, err);
    // A failure on any process: every process learns the first, process 0
    // says it in one line, and all return its status.
    auto failed = [&](const std::string& mine, int status) {
        const TFailure f = cluster->FirstFailure(mine, status);
        if (f && speaker)
            std::fprintf(err, "zandor-net: %s%s\n",
                         processes > 1 ? ("process " + std::to_string(f.Process) + ": ").c_str() : "", f.What.c_str());
        return f ? f.Status : -1;
    };
    const auto started = std::chrono::steady_clock::now();

    // A checkpoint is checked before anything is built: of this version and
    // this run, and not past its end.
    TCheckpoint resumed;
    std::string why;
    if (!o.Resume.empty()) {
        const std::string said = "--resume '" + o.Resume + "': ";
        why = ReadCheckpoint(o.Resume, resumed);
        if (!why.empty())
            why = "--resume " + why;
        else if (resumed.Version != ZANDOR_VERSION)
            why = said + "written by zandor-net " + resumed.Version + ", this is " ZANDOR_VERSION;
        else if (resumed.Run != RunIdentity(o))
            why = said + "written by another run: give the options it was started with";
        else if (resumed.State.Step > o.Duration) // at its end, it is resumed to finish the file
            why = said + "the run is at " + std::to_string(resumed.State.Step) + " ms already; --duration is "
                  + std::to_string(o.Duration);
        else if (!o.Raster.empty() && o.RasterFrom < resumed.State.Step)
            why = "--raster-from " + std::to_string(o.RasterFrom) + ": before the checkpoint's "
                  + std::to_string(resumed.State.Step) + " ms; the raster needs its whole span";
    }
    if (const int status = failed(why, 2); status >= 0)
        return status;

    std::string model = o.Model;
    net::TCells cells;
    net::TEdges edges;
    std::uint64_t neurons = o.Neurons;
    if (!o.Cells.empty()) {
        model = "files";
        TTableError e = ReadCells(o.Cells, cells);
        if (!e && !o.Edges.empty()) {
            // Spread over processes, each keeps only the edges into its own
            // cells (a dry run counts them all).
            if (processes > 1 && !o.DryRun) {
                const std::vector<std::uint32_t> parts = net::CutInBlocks(cells.Size(), std::uint64_t(processes));
                const std::uint32_t lo = parts[std::size_t(rank)], hi = parts[std::size_t(rank) + 1];
                e = ReadEdges(o.Edges, edges, cells.Size(), lo, hi - lo);
            } else {
                e = ReadEdges(o.Edges, edges);
            }
        }
        why = e.What;
        if (o.Plastic() && edges.Plastic.empty())
            net::PlasticByWeight(edges);
        for (std::uint32_t n : o.Of)
            if (why.empty() && n >= cells.Size())
                why = "--of: neuron " + std::to_string(n) + " is not in " + o.Cells;
        neurons = cells.Size();
    }
    if (const int status = failed(why, 2); status >= 0)
        return status;
    const std::vector<std::uint32_t> cut = net::CutInBlocks(neurons, std::uint64_t(processes));
    const net::TPart part{cut[std::size_t(rank)], std::uint64_t(cut[std::size_t(rank) + 1] - cut[std::size_t(rank)])};

    if (o.DryRun) {
        int status = 0;
        if (speaker) {
            std::string text = "process,first_neuron,neurons,synapses,bytes\n";
            for (int r = 0; r < processes; ++r) {
                const std::uint64_t lo = cut[std::size_t(r)], hi = cut[std::size_t(r) + 1];
                const TModelSize size = ModelSize(model, o, neurons, edges, lo, hi);
                std::uint64_t bytes = net::BytesNeededPart(neurons, hi - lo, size.Synapses, size.MaxDelay);
                if (o.Plastic())
                    bytes += net::PlasticBytes(neurons, hi - lo, size.Synapses, size.MaxDelay);
                text += std::to_string(r) + "," + std::to_string(lo) + "," + std::to_string(hi - lo) + ","
                        + std::to_string(size.Synapses) + "," + std::to_string(bytes) + "\n";
            }
            status = std::fputs(text.c_str(), out) < 0 || std::fflush(out) != 0 ? 1 : 0;
        }
        return cluster->Broadcast(status);
    }

    // Each process builds its own neurons and the synapses into them; the
    // machine's memory is shared by the processes on it.
    net::TNetwork network;
    net::TNetError built;
    std::uint64_t available = net::AvailableBytes() / std::uint64_t(cluster->OnThisMachine());
    const unsigned threads = ThreadsPerProcess(request.Jobs, cluster->OnThisMachine());
    if (o.Plastic()) {
        // What learning adds to this part comes out of what it may take.
        // (The whole network's weights, which process 0 holds only while
        // writing them, are not counted.)
        const TModelSize size = ModelSize(model, o, neurons, edges, part.First, part.First + part.Count);
        const std::uint64_t extra = net::PlasticBytes(neurons, part.Count, size.Synapses, size.MaxDelay);
        available = extra < available ? available - extra : 0;
    }
    int buildStatus = 2;
    try {
        if (model == "files")
            built = net::BuildFromTables(std::move(cells), edges, network, available, part, &StopBuilding);
        else if (model == "izh2003")
            built = net::BuildIzh2003(std::uint32_t(neurons), o.Seed, network, available, part, &StopBuilding);
        else if (model == "spnet")
            built = net::BuildSpnet(std::uint32_t(neurons), o.Seed, network, available, part, &StopBuilding);
        else
            built = net::BuildRandom(std::uint32_t(neurons), std::uint32_t(o.InDegree), std::uint32_t(o.MaxDelay),
                                     o.Seed, network, available, part, threads, &StopBuilding);
        why = built ? NetErrorText(built, o) : "";
        buildStatus = built.Code == net::neStopped ? 130 : buildStatus;
    } catch (const std::bad_alloc&) {
        why = "out of memory building the network";
        buildStatus = 1;
    }
    edges = {};
    if (const int status = failed(why, buildStatus); status >= 0)
        return status;
    const std::uint64_t synapses = cluster->Sum(network.Synapses.Size());
    const double buildSeconds = Since(started);
    const std::uint64_t fingerprint = o.Resume.empty() && o.Checkpoint.empty() ? 0 : NetworkFingerprint(network);
    if (!o.Resume.empty() && resumed.Network != fingerprint) {
        std::fprintf(err, "zandor-net: --resume '%s': written for another network\n", o.Resume.c_str());
        return 2;
    }
    net::TPlasticityRecord record = resumed.Record;
    std::unique_ptr<TLearning> learning;
    if (o.Plastic()) {
        learning = std::make_unique<TLearning>(network, o.Rule, o.SnapshotEvery * 1000, record, *cluster);
        learning->Pending = resumed.Pending;
    }

    std::unique_ptr<TSpikeWriter> writer;
    if (!speaker) {
        writer = std::make_unique<TDiscard>();
    } else if (o.Out.empty()) {
        writer = MakeCsvWriter(out, !request.NoHeader);
    } else {
        THdf5Attributes a;
        a.Model = model;
        a.Version = ZANDOR_VERSION;
        // Without the options that change how, not what: the same file for
        // any number of threads.
        a.CommandLine = "zandor-net";
        for (std::size_t i = 0; i < args.size(); ++i) {
            const std::string name = args[i].substr(0, args[i].find('='));
            if (IsOption(name, "jobs")) {
                i += name.size() == args[i].size() ? 1 : 0;
                continue;
            }
            if (IsOption(name, "timing") || IsOption(name, "no-progress"))
                continue;
            a.CommandLine += " " + args[i];
        }
        a.Seed = o.Seed;
        a.Neurons = neurons;
        a.Synapses = synapses;
        a.Duration = o.Duration;
        a.Recorded = o.Of;
        a.RecordV = o.RecordV;
        a.RecordU = o.RecordU;
        a.PlasticSynapses = learning ? learning->PlasticSynapses() : 0;
        writer =
            o.Resume.empty() ? MakeHdf5Writer(o.Out, a) : ResumeHdf5Writer(o.Out, resumed.Partial, a, resumed.Rows);
        if (processes > 1)
            std::snprintf(PartialPath, sizeof PartialPath, "%s", writer->Partial().c_str());
    }

    if (!o.Resume.empty() && !writer->Good()) {
        std::fprintf(err, "zandor-net: --resume '%s': %s\n", o.Resume.c_str(), writer->Error().c_str());
        writer->Keep(); // not this run's to drop
        return 2;
    }
    if (learning) {
        learning->WriteTo(*writer);
        const bool started = learning->Start(o.Resume.empty()) && writer->Good();
        if (const int status = failed(started ? "" : writer->Error(), 1); status >= 0)
            return status;
    }

    net::TRunSettings settings;
    settings.Seed = o.Seed;
    settings.Plasticity = o.Rule;
    settings.Plasticity.On = o.Plastic();
    net::TState state = std::move(resumed.State);
    settings.State = &state;
    settings.Steps = o.Duration;
    settings.Jobs = threads;
    for (std::uint32_t n : o.Of)
        if (n >= part.First && n - part.First < part.Count)
            settings.Record.push_back(n - part.First);
    const std::unique_ptr<net::TSpikeExchange> exchange = cluster->Exchange(cut, o.Of);
    settings.Exchange = exchange.get();
    // The parts meet once per the shortest delay: no spike is needed sooner.
    if (exchange && !settings.Plasticity.On)
        settings.ExchangeEvery = cluster->Min(net::ShortestDelay(network.Synapses));
    // --raster runs on one process (refused above otherwise): every spike is here.
    std::unique_ptr<net::TRasterCollector> collector;
    if (!o.Raster.empty())
        collector =
            std::make_unique<net::TRasterCollector>(o.Duration - o.RasterFrom, neurons, raster.Cols, raster.Rows);
    TToolSink sink(*writer, err, speaker && o.Progress && isatty(fileno(err)), o.Duration, neurons, collector.get(),
                   o.RasterFrom, learning.get(), o.CheckpointEvery);
    // The whole state, the output file's place and the pictures' data, at
    // the step the run stands before.
    auto checkpoint = [&]() -> std::string {
        TCheckpoint c;
        c.Version = ZANDOR_VERSION;
        c.Run = RunIdentity(o);
        c.Network = fingerprint;
        c.State = state;
        c.Partial = writer->Partial();
        if (!writer->Checkpoint(c.Rows))
            return writer->Error();
        c.Record = record;
        c.Pending = learning ? learning->Pending : 0;
        const auto started = std::chrono::steady_clock::now();
        const std::string why = WriteCheckpoint(o.Checkpoint, c);
        if (why.empty() && o.Timing)
            std::fprintf(err, "zandor-net: checkpoint at %llu ms: %.3f s\n", (unsigned long long)state.Step,
                         Since(started));
        return why.empty() ? why : "--checkpoint " + why;
    };
    const auto running = std::chrono::steady_clock::now();
    const double cpuBefore = ProcessCpu();
    std::uint64_t done = 0;
    int status = 0;
    std::optional<net::TNotFinite> diverged;
    why.clear();
    while (true) {
        try {
            done = net::Simulate(network, settings, sink);
        } catch (const net::TNotFinite& e) {
            diverged = e; // every process has stopped
            break;
        }
        if (!sink.CheckpointDue || Interrupted || sink.WriteFailed)
            break;
        sink.EndLine();
        if (why = checkpoint(); !why.empty()) {
            status = 1;
            break;
        }
        sink.CheckpointWritten();
    }
    const double runSeconds = Since(running), runCpu = ProcessCpu() - cpuBefore;
    sink.EndLine();
    // The earliest on any process, as one process finds it.
    if (const double first = -cluster->Max(diverged ? -double(diverged->Step) : -HUGE_VAL);
        diverged && double(diverged->Step) == first) {
        why = diverged->what();
        status = 3;
    }

    if (why.empty() && Interrupted) {
        why = "interrupted at " + std::to_string(done) + " ms";
        status = 130;
        if (!o.Checkpoint.empty()) {
            // Stopped between two steps: the run goes on from here.
            const std::string failure = checkpoint();
            if (failure.empty()) {
                writer->Keep();
                why += "; go on with --resume " + o.Checkpoint;
            } else {
                why += "; " + failure;
            }
        }
    } else if (why.empty() && sink.WriteFailed) {
        why = writer->Error();
        status = 1;
    }
    status = failed(why, status);
    if (status < 0 && done < o.Duration)
        status = failed(speaker ? "stopped at " + std::to_string(done) + " ms" : "", 1);
    if (status < 0 && learning)
        status = failed(learning->Finish(state.Step, state.Weight) ? "" : writer->Error(), 1);
    if (status < 0)
        status = failed(writer->Finish() ? "" : writer->Error(), 1);
    if (status >= 0) {
        writer->Abandon();
        return status;
    }
    PartialPath[0] = 0;
    if (o.Timing) {
        // The busiest process's CPU time outside the exchange: the work, which
        // a loaded machine does not inflate as it does the wall times.
        const double work = cluster->Max(runCpu - cluster->ExchangeCpuSeconds());
        const double exchanged = cluster->ExchangeSeconds();
        if (speaker)
            std::fprintf(
                err,
                "zandor-net: %d process%s: build %.3f s, run %.3f s, exchange %.3f s (%.1f%% of the run), "
                "busiest process's CPU outside the exchange %.3f s%s\n",
                processes, processes == 1 ? "" : "es", buildSeconds, runSeconds, exchanged,
                runSeconds > 0 ? 100 * exchanged / runSeconds : 0.0, work,
                processes == 1
                    ? ""
                    : (", the processes meeting every " + std::to_string(settings.ExchangeEvery) + " ms").c_str());
    }
    if (collector) {
        std::string caption = RasterCaption(o, model, network);
        if (o.RasterFrom)
            caption += ", from " + std::to_string(o.RasterFrom) + " ms";
        const std::string why = raster.Draw(o.Raster, caption, *collector);
        if (!why.empty()) {
            std::fprintf(err, "%s\n", why.c_str());
            return 1;
        }
    }
    if (!o.Weights.empty() && speaker) {
        const std::string why = raster.DrawWeights(o.Weights, RasterCaption(o, model, network), record);
        if (!why.empty()) {
            std::fprintf(err, "%s\n", why.c_str());
            return 1;
        }
    }
    return 0;
}
