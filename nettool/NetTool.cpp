#include "nettool/NetTool.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>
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
        return (e.Bytes == net::NoBytes ? "the network needs 2^64 bytes or more"
                                        : "the network needs " + std::to_string(e.Bytes) + " bytes")
               + "; " + std::to_string(e.Available) + " are available";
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

// Text for standard output, or the one line that says why it could not go.
bool Say(const std::string& text, std::FILE* out, std::FILE* err)
{
    errno = 0;
    if (std::fputs(text.c_str(), out) >= 0 && std::fflush(out) == 0)
        return true;
    std::fprintf(err, "zandor-net: cannot write to standard output: %s\n",
                 errno ? std::strerror(errno) : "write error");
    return false;
}

// The partial file sits beside the output: found there, whatever the
// folder the run is resumed from.
std::string BesideOut(const std::string& out, const std::string& partial)
{
    return (std::filesystem::path(out).parent_path() / std::filesystem::path(partial).filename()).string();
}

// The command line without the options that change how, not what: the same
// file for any number of threads, and what every process must be told alike.
std::string WhatArgs(const std::vector<std::string>& args)
{
    std::string line = "zandor-net";
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string name = args[i].substr(0, args[i].find('='));
        if (IsOption(name, "jobs")) {
            i += name.size() == args[i].size() ? 1 : 0;
            continue;
        }
        if (IsOption(name, "timing") || IsOption(name, "no-progress"))
            continue;
        line += " " + args[i];
    }
    return line;
}

// A file's bytes, or 0 where it cannot be read (that failure is said elsewhere).
std::uint64_t FileFingerprint(const std::string& path)
{
    std::FILE* f = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
    if (!f)
        return 0;
    std::vector<char> block(1 << 20);
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (std::size_t n; (n = std::fread(block.data(), 1, block.size(), f)) > 0;)
        h = Fingerprint(block.data(), n, h ^ n);
    std::fclose(f);
    return h;
}

// Neurons [lo, hi) of the network, their synapses and the longest delay,
// before anything is built: what the dry run prints and the memory check
// weighs. spnet's are exact for the whole network (its out-degree is fixed).
// Spread over processes, each reads only the edges into its own cells, with
// their rows.
net::TNetSize ModelSize(const std::string& model, const TNetRequest& o, std::uint64_t neurons, const net::TEdges& edges,
                        std::uint64_t lo, std::uint64_t hi, unsigned threads, int processes)
{
    const bool spread = processes > 1;
    net::TNetSize size{.Total = neurons, .Local = hi - lo, .Jobs = threads, .Plastic = o.Plastic()};
    size.Snapshots = o.Plastic() && o.SnapshotEvery > 0;
    if (model == "files") {
        for (std::int64_t d : edges.Delay)
            size.MaxDelay = std::uint32_t(std::clamp<std::int64_t>(d, size.MaxDelay, net::MaxDelayLimit));
        size.Synapses = std::uint64_t(std::count_if(edges.Post.begin(), edges.Post.end(), [&](std::int64_t p) {
            return p >= std::int64_t(lo) && p < std::int64_t(hi);
        }));
        size.Flags = !edges.Plastic.empty();
        size.Tables = net::TableBytes(spread ? size.Synapses : edges.Pre.size(), size.Flags, spread);
    } else if (model == "random") {
        size.Synapses = (hi - lo) * o.InDegree;
        size.MaxDelay = std::uint32_t(o.MaxDelay);
        size.Maker = net::mkRandom;
    } else if (model == "spnet") {
        size.Synapses = (hi - lo) * net::SpnetOutDegree;
        size.MaxDelay = net::SpnetMaxDelay;
        size.Maker = net::mkSpnet;
    } else {
        size.Synapses = (hi - lo) * neurons;
        size.Maker = net::mkAllToAll;
    }
    // Process 0 writes: an HDF5 file's chunk caches and the writer's chunks,
    // as measured, more where learning adds its datasets.
    if (lo == 0 && !o.Out.empty())
        size.Output = std::uint64_t(o.Plastic() ? 7 : 5) << 20;
    // Process 0 gathers the whole network's synapses; out of a dry run, it
    // has read only its own edges, about its share.
    if (spread && lo == 0 && o.Plastic())
        size.Gathered = model != "files" ? size.Synapses / std::max<std::uint64_t>(hi - lo, 1) * neurons
                        : o.DryRun       ? edges.Pre.size()
                                         : edges.Pre.size() * std::uint64_t(processes);
    return size;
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
    // Writes go on after the handler: the run stops between two steps.
    sa.sa_flags = SA_RESTART;
    // A closed terminal stops the run as Ctrl-C does, checkpoint and all.
    for (const int s : {SIGINT, SIGTERM, SIGHUP})
        sigaction(s, &sa, nullptr);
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
    // Processes told different things (a wrapper, node-local files) would
    // build different networks, or wait on each other for ever: their
    // options are compared first, and the files once read.
    auto agree = [&](std::uint64_t mine, const char* what) {
        const TFailure f = cluster->FirstFailure(cluster->Broadcast(mine) == mine ? "" : what, 2);
        if (f && speaker)
            std::fprintf(err, "zandor-net: process %d: %s\n", f.Process, f.What.c_str());
        return f ? f.Status : -1;
    };
    if (processes > 1) {
        const std::string line = WhatArgs(args);
        if (const int status = agree(Fingerprint(line.data(), line.size()), "its options differ from process 0's");
            status >= 0)
            return status;
    }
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
        const int status = speaker && !Say(text, out, err) ? 1 : 0;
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
    // A resume without --checkpoint goes on checkpointing where it came
    // from: its Ctrl-C must not leave the partial file without one.
    const std::string checkpointTo = o.Checkpoint.empty() ? o.Resume : o.Checkpoint;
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
    }
    // Found at the first Ctrl-C, a checkpoint that cannot be written would
    // come too late: its folder is checked now.
    if (why.empty() && !o.Checkpoint.empty()) {
        const std::filesystem::path folder = std::filesystem::path(o.Checkpoint).parent_path();
        if (::access(folder.empty() ? "." : folder.c_str(), W_OK | X_OK) != 0)
            why = "--checkpoint '" + o.Checkpoint + "': cannot write in '" + (folder.empty() ? "." : folder.string())
                  + "': " + std::strerror(errno);
    }
    if (const int status = failed(why, 2); status >= 0)
        return status;

    // What the program itself holds, before any table: the dry run's peak
    // adds it.
    const std::uint64_t resident = net::ResidentBytes();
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
    if (processes > 1 && !o.Cells.empty()) {
        const std::uint64_t files = FileFingerprint(o.Cells) * 31 + FileFingerprint(o.Edges);
        if (const int status = agree(files, "its --cells or --edges file differs from process 0's"); status >= 0)
            return status;
    }
    const std::vector<std::uint32_t> cut = net::CutInBlocks(neurons, std::uint64_t(processes));
    const net::TPart part{cut[std::size_t(rank)], std::uint64_t(cut[std::size_t(rank) + 1] - cut[std::size_t(rank)])};

    if (o.DryRun) {
        int status = 0;
        if (speaker) {
            std::string text = "process,first_neuron,neurons,synapses,bytes\n";
            const unsigned threads = ThreadsPerProcess(request.Jobs, cluster->OnThisMachine());
            for (int r = 0; r < processes; ++r) {
                const std::uint64_t lo = cut[std::size_t(r)], hi = cut[std::size_t(r) + 1];
                const net::TNetSize size = ModelSize(model, o, neurons, edges, lo, hi, threads, processes);
                const std::uint64_t peak = net::PeakBytes(size);
                const std::uint64_t bytes = peak > net::NoBytes - resident ? net::NoBytes : peak + resident;
                text += std::to_string(r) + "," + std::to_string(lo) + "," + std::to_string(hi - lo) + ","
                        + std::to_string(size.Synapses) + "," + std::to_string(bytes) + "\n";
            }
            status = Say(text, out, err) ? 0 : 1;
        }
        return cluster->Broadcast(status);
    }

    // Each process builds its own neurons and the synapses into them; the
    // machine's memory is shared by the processes on it.
    net::TNetwork network;
    net::TNetError built;
    std::uint64_t available = net::AvailableBytes() / std::uint64_t(cluster->OnThisMachine());
    const unsigned threads = ThreadsPerProcess(request.Jobs, cluster->OnThisMachine());
    // The run's whole peak, learning included, is weighed here; the builders
    // weigh only their own. (The whole network's weights, which process 0
    // holds only while writing them, are not counted.)
    const net::TNetError fits = net::CheckMemory(
        ModelSize(model, o, neurons, edges, part.First, part.First + part.Count, threads, processes), available);
    int buildStatus = 2;
    try {
        if (fits)
            built = fits;
        else if (model == "files")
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
        a.CommandLine = WhatArgs(args);
        a.Seed = o.Seed;
        a.Neurons = neurons;
        a.Synapses = synapses;
        a.Duration = o.Duration;
        a.Recorded = o.Of;
        a.RecordV = o.RecordV;
        a.RecordU = o.RecordU;
        a.PlasticSynapses = learning ? learning->PlasticSynapses() : 0;
        writer = o.Resume.empty() ? MakeHdf5Writer(o.Out, a, !checkpointTo.empty())
                                  : ResumeHdf5Writer(o.Out, BesideOut(o.Out, resumed.Partial), a, resumed.Rows);
        if (processes > 1)
            std::snprintf(PartialPath, sizeof PartialPath, "%s", writer->Partial().c_str());
    }

    if (!o.Resume.empty() && !writer->Good()) {
        std::fprintf(err, "zandor-net: --resume '%s': %s\n", o.Resume.c_str(), writer->Error().c_str());
        writer->Keep(); // not this run's to drop
        return 2;
    }
    // The checkpoint that a resume would go on from, if any: while there is
    // one, a failure keeps the partial file it needs.
    std::string standing = o.Resume;
    std::uint64_t standingAt = resumed.State.Step;
    auto leave = [&](int status) {
        if (standing.empty())
            writer->Abandon();
        else
            writer->Keep();
        return status;
    };
    auto stands = [&] {
        return standing.empty() ? std::string()
                                : "; the checkpoint at " + std::to_string(standingAt)
                                      + " ms stays: go on with --resume " + standing;
    };
    if (learning) {
        learning->WriteTo(*writer);
        const bool started = learning->Start(o.Resume.empty()) && writer->Good();
        if (const int status = failed(started ? "" : writer->Error() + stands(), 1); status >= 0)
            return leave(status);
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
    // A resumed raster starts from the spikes the partial file holds: the
    // picture of a run never stopped, for any --duration now.
    if (collector && !o.Resume.empty()
        && !writer->SpikesSoFar([&](std::uint64_t step, std::uint32_t n) {
               if (step >= o.RasterFrom)
                   collector->Add(step - o.RasterFrom, std::span<const std::uint32_t>(&n, 1));
           })) {
        std::fprintf(err, "zandor-net: --resume '%s': %s\n", o.Resume.c_str(), writer->Error().c_str());
        return leave(2);
    }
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
        const std::string why = WriteCheckpoint(checkpointTo, c);
        if (why.empty())
            DropStaleParts(checkpointTo, "");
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
        if (why = checkpoint(); why.empty()) {
            standing = checkpointTo;
            standingAt = state.Step;
        } else if (writer->Good()) {
            // Only the checkpoint's own file failed: the run goes on, and
            // the last one written still stands.
            std::fprintf(err, "zandor-net: %s; going on%s\n", why.c_str(),
                         standing.empty() ? ", with no checkpoint yet" : stands().c_str());
            why.clear();
        } else {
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
        if (!checkpointTo.empty()) {
            // Stopped between two steps: the run goes on from here.
            const std::string failure = checkpoint();
            if (failure.empty()) {
                standing = checkpointTo;
                standingAt = state.Step;
                why += "; go on with --resume " + standing;
            } else {
                why += "; " + failure + stands();
            }
        }
    } else if (why.empty() && sink.WriteFailed) {
        why = writer->Error() + stands();
        status = 1;
    } else if (!why.empty() && status != 3) { // a resume would only meet that state again
        why += stands();
    }
    status = failed(why, status);
    if (status < 0 && done < o.Duration)
        status = failed(speaker ? "stopped at " + std::to_string(done) + " ms" : "", 1);
    if (status < 0 && learning)
        status = failed(learning->Finish(state.Step, state.Weight) ? "" : writer->Error() + stands(), 1);
    if (status < 0)
        status = failed(writer->Finish() ? "" : writer->Error() + stands(), 1);
    if (status >= 0)
        return leave(status);
    PartialPath[0] = 0;
    if (!checkpointTo.empty())
        DropStaleParts(o.Out, ".h5");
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
