#include "nettool/NetTool.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>

#include "net/Engine.h"
#include "nettool/Options.h"
#include "nettool/Output.h"
#include "nettool/Tables.h"

namespace {

volatile std::sig_atomic_t Interrupted = 0;

void OnSignal(int) { Interrupted = 1; }

std::string NetErrorText(const net::TNetError& e, const TNetOptions& o)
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
    case net::nePre: return edge + "pre: no such neuron";
    case net::nePost: return edge + "post: no such neuron";
    case net::neDelay: return o.Edges.empty() ? "delay: outside 1 to 10000" : edge + "delay_ms: outside 1 to 10000";
    case net::neWeight: return edge + "weight: not finite in single precision";
    case net::neInDegree: return "--in-degree: above --neurons - 1";
    }
    return "bad network";
}

// Hands each step to the writer; a progress line on a terminal once the
// run is past a second.
class TToolSink : public net::TStepSink {
public:
    TToolSink(TSpikeWriter& writer, std::FILE* err, bool progress, std::uint64_t steps, std::uint64_t neurons)
        : Writer(writer), Err(err), Progress(progress), Steps(steps), Neurons(neurons)
    {}
    bool Step(std::uint64_t step, std::span<const std::uint32_t> spikes, std::span<const double> v,
              std::span<const double> u) override
    {
        Count += spikes.size();
        if (Interrupted || !Writer.Add(step, spikes, v, u))
            return false;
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
    void EndLine()
    {
        if (Shown)
            std::fputc('\n', Err);
    }

private:
    TSpikeWriter& Writer;
    std::FILE* Err;
    bool Progress;
    std::uint64_t Steps, Neurons, Count = 0;
    std::chrono::steady_clock::time_point Start = std::chrono::steady_clock::now(), Last = Start;
    bool Shown = false;
};

} // namespace

void StopNetToolOnSignals()
{
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

int RunNetTool(const std::vector<std::string>& args, std::FILE* out, std::FILE* err)
{
    TNetOptions o;
    if (const std::string why = ParseNetOptions(args, o); !why.empty()) {
        std::fprintf(err, "zandor-net: %s\nTry 'zandor-net --help' for more information.\n", why.c_str());
        return 2;
    }
    if (o.Help || o.Version) {
        const std::string text = o.Help ? NetHelp() : "zandor-net (Zandor) " ZANDOR_VERSION "\n";
        return std::fputs(text.c_str(), out) < 0 || std::fflush(out) != 0 ? 1 : 0;
    }

    net::TNetwork network;
    net::TNetError built;
    const std::uint64_t available = net::AvailableBytes();
    std::string model = o.Model;
    if (!o.Cells.empty()) {
        model = "files";
        net::TCells cells;
        net::TEdges edges;
        TTableError e = ReadCells(o.Cells, cells);
        if (!e && !o.Edges.empty())
            e = ReadEdges(o.Edges, edges);
        if (e) {
            std::fprintf(err, "zandor-net: %s\n", e.What.c_str());
            return 2;
        }
        for (std::uint32_t n : o.Of)
            if (n >= cells.Size()) {
                std::fprintf(err, "zandor-net: --of: neuron %u is not in %s\n", n, o.Cells.c_str());
                return 2;
            }
        built = net::BuildFromTables(std::move(cells), edges, network, available);
    } else if (o.Model == "izh2003") {
        built = net::BuildIzh2003(std::uint32_t(o.Neurons), o.Seed, network, available);
    } else {
        built = net::BuildRandom(std::uint32_t(o.Neurons), std::uint32_t(o.InDegree), std::uint32_t(o.MaxDelay), o.Seed,
                                 network, available);
    }
    if (built) {
        std::fprintf(err, "zandor-net: %s\n", NetErrorText(built, o).c_str());
        return 2;
    }

    std::unique_ptr<TSpikeWriter> writer;
    if (o.Out.empty()) {
        writer = MakeCsvWriter(out, !o.NoHeader);
    } else {
        THdf5Attributes a;
        a.Model = model;
        a.Version = ZANDOR_VERSION;
        a.CommandLine = "zandor-net";
        for (const std::string& arg : args)
            a.CommandLine += " " + arg;
        a.Seed = o.Seed;
        a.Neurons = network.Cells.Size();
        a.Synapses = network.Synapses.Size();
        a.Duration = o.Duration;
        a.Recorded = o.Of;
        a.RecordV = o.RecordV;
        a.RecordU = o.RecordU;
        writer = MakeHdf5Writer(o.Out, a);
    }

    net::TRunSettings settings;
    settings.Seed = o.Seed;
    settings.Steps = o.Duration;
    settings.Jobs = o.Jobs;
    settings.Record = o.Of;
    TToolSink sink(*writer, err, o.Progress && isatty(fileno(err)), o.Duration, network.Cells.Size());
    const std::uint64_t done = net::Simulate(network, settings, sink);
    sink.EndLine();
    if (Interrupted) {
        writer->Abandon();
        std::fprintf(err, "zandor-net: interrupted at %llu ms\n", (unsigned long long)done);
        return 130;
    }
    if (done < o.Duration || !writer->Finish()) {
        writer->Abandon();
        std::fprintf(err, "zandor-net: %s\n", writer->Error().c_str());
        return 1;
    }
    return 0;
}
