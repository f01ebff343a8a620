#pragma once
// A network of Izhikevich's simple model: the cells as arrays of each
// variable, the synapses grouped by source in compressed rows, and within a
// source by delay, each (source, delay) group sorted by target.
#include <atomic>
#include <cstdint>
#include <vector>

namespace net {

struct TCells {
    std::vector<double> A, B, C, D, V0, U0, Sigma, Current;
    std::size_t Size() const { return A.size(); }
    void Resize(std::size_t n);
};

struct TSynapses {
    std::uint32_t MaxDelay = 1;
    // Group g = source * MaxDelay + (delay - 1) holds [GroupStart[g], GroupStart[g + 1]).
    std::vector<std::uint64_t> GroupStart;
    std::vector<std::uint32_t> Target;
    std::vector<float> Weight;
    // Which synapses learn, where the rule is on; empty: those from the
    // network's excitatory neurons.
    std::vector<std::uint8_t> Plastic;
    std::uint64_t Size() const { return Target.size(); }
};

// A network, or one process's part of it: the cells of neurons [First,
// First + Cells.Size()) of Total, and the synapses into them, still grouped
// by every source, their Target counted from First.
struct TNetwork {
    TCells Cells;
    TSynapses Synapses;
    bool Noisy = false; // any sigma not 0
    std::uint32_t First = 0;
    std::uint64_t Total = 0; // 0: Cells.Size()
    std::uint64_t Neurons() const { return Total ? Total : Cells.Size(); }
    // Neurons [0, Excitatory) are excitatory: their synapses learn unless
    // Synapses.Plastic says otherwise.
    std::uint64_t Excitatory = 0;
    // Each step one neuron, drawn uniformly from the whole network, gets
    // this much more input (0: none).
    double Kick = 0;
};

// The neurons a part holds: [First, First + Count). Whole(n) is all of them.
struct TPart {
    std::uint32_t First = 0;
    std::uint64_t Count = ~0ull; // cut to the network's size
    static TPart Whole() { return {}; }
};

// Edges as given (a file, Python arrays), before they are checked.
struct TEdges {
    std::vector<std::int64_t> Pre, Post, Delay;
    std::vector<double> Weight;
    // Which edges learn (empty: none, or those of positive weight, see
    // PlasticByWeight).
    std::vector<std::uint8_t> Plastic;
    // Where only some were kept, the row of each, from 0; empty: edge e is row e.
    std::vector<std::uint64_t> Row;
};

enum TNetErrorCode {
    neOk,
    neTooBig, // Bytes needed, Available
    neNoNeurons,
    neCellNotFinite, // Row, Field (0 a ... 7 current)
    neSigma,         // Row: negative
    nePre,           // Row: pre not a neuron
    nePost,          // Row
    neDelay,         // Row: below 1 or above MaxDelayLimit
    neWeight,        // Row: not finite
    neInDegree,      // in-degree above neurons - 1
    neTooFew,        // Row: the least number of neurons the model takes
    neStopped,       // the caller asked the builder to stop
};

struct TNetError {
    TNetErrorCode Code = neOk;
    std::uint64_t Row = 0; // edge or cell row, from 0
    int Field = 0;
    std::uint64_t Bytes = 0, Available = 0;
    explicit operator bool() const { return Code != neOk; }
};

// Edges given without saying which learn: the excitatory ones, those of
// positive weight.
void PlasticByWeight(TEdges& edges);

// Which of a network's synapses learn where the rule is on, in the order of
// TSynapses.
std::vector<std::uint8_t> PlasticSynapses(const TNetwork& network);

// Asks the system to back [p, p + bytes) with huge pages, where it gives
// them only when asked (transparent huge pages set to "madvise"): far fewer
// page faults while a large array is filled, and TLB misses while it is read.
void AdviseHugePages(const void* p, std::size_t bytes);

// v.resize(n), on huge pages where it grows.
template <class T>
void ResizeLarge(std::vector<T>& v, std::size_t n)
{
    if (v.capacity() < n) {
        v.reserve(n);
        AdviseHugePages(v.data(), n * sizeof(T));
    }
    v.resize(n);
}

// The shortest delay of any synapse held, in ms; when none is, the longest
// a delay may be.
std::uint32_t ShortestDelay(const TSynapses& synapses);

// Each synapse's source, target (counted from 0 over the whole network) and
// delay, in the order of TSynapses.
struct TSynapseList {
    std::vector<std::uint32_t> Pre, Post;
    std::vector<std::uint16_t> Delay;
};
TSynapseList ListSynapses(const TNetwork& network);

// The ranges and defaults zandor-net and the Python module share.
constexpr std::uint32_t MaxDelayLimit = 10000;
constexpr std::uint64_t MaxNeurons = 0xffffffffull;
constexpr std::uint64_t MaxDuration = 100'000'000'000ull; // ms: three years
constexpr std::size_t MaxRecorded = 1000;
constexpr std::uint64_t DefaultNeurons = 1000, DefaultInDegree = 100, DefaultSeed = 1, DefaultDuration = 1000;

// How a part's synapses are made, which decides what the builder holds
// beside them.
enum TMaker {
    mkAllToAll, // izh2003: straight into the rows
    mkRandom,   // each synapse's source, delay and weight first, then the rows
    mkTables,   // from edges the caller holds, sorted into the rows
    mkSpnet,    // the whole network's edges made, then as from tables
};

// A network's part, as known before anything is built.
struct TNetSize {
    std::uint64_t Total = 0;    // neurons of the whole network
    std::uint64_t Local = 0;    // neurons held
    std::uint64_t Synapses = 0; // synapses into them
    std::uint32_t MaxDelay = 1;
    TMaker Maker = mkTables;
    // mkTables: the bytes of the edges as read (TableBytes), which the
    // caller holds until the part is built.
    std::uint64_t Tables = 0;
    // mkTables: whether the synapses carry their own plastic flags.
    bool Flags = false;
    unsigned Jobs = 1;    // threads, as asked
    bool Plastic = false; // the rule is on
    // Learning: snapshots of the plastic weights are taken as it runs.
    bool Snapshots = false;
    // Learning spread over processes, process 0: the whole network's
    // synapses, whose listing and weights it gathers to write them.
    std::uint64_t Gathered = 0;
    // What the output holds while the part runs: its buffers, a file
    // library's caches.
    std::uint64_t Output = 0;
};

// The most memory the part holds at once while it is built and run (the
// caller's tables included; the program itself not), worked out before
// anything is allocated. NoBytes where that does not fit in 64 bits.
constexpr std::uint64_t NoBytes = ~0ull;
std::uint64_t PeakBytes(const TNetSize& size);
// What of it is still to be allocated, beyond the tables (cells and edges)
// the caller holds already: what has to be available.
std::uint64_t BytesToCome(const TNetSize& size);
// The edges' columns as read: pre, post, weight and delay, and the plastic
// flags and the rows where they are kept.
std::uint64_t TableBytes(std::uint64_t edges, bool flags, bool rows);
// Memory this machine can give now (MemAvailable), or NoBytes where unknown.
std::uint64_t AvailableBytes();
// What this process holds now (its resident set), 0 where unknown.
std::uint64_t ResidentBytes();
// Whether the part fits: neTooBig with the bytes to come and those
// available, or neOk.
TNetError CheckMemory(const TNetSize& size, std::uint64_t available);

// A large build takes minutes: each builder polls `stop` (where not null)
// every few thousand neurons or edges, and once it is set returns
// neStopped, the network half made. A signal handler may set it.
using TStopFlag = std::atomic<bool>;
static_assert(TStopFlag::is_always_lock_free, "a signal handler sets it");
inline bool StopAsked(const TStopFlag* stop) { return stop && stop->load(std::memory_order_relaxed); }

// The 2003 paper's network at n neurons (80% excitatory, all-to-all, weights
// scaled by 1000 / n).
TNetError BuildIzh2003(std::uint32_t n, std::uint64_t seed, TNetwork& net, std::uint64_t available,
                       TPart part = TPart::Whole(), const TStopFlag* stop = nullptr);
// n neurons of the same recipe, each with k distinct other sources, weights
// scaled by 1000 / k, delays uniform in 1..maxDelay; built on `jobs` threads,
// the same network for any number.
TNetError BuildRandom(std::uint32_t n, std::uint32_t k, std::uint32_t maxDelay, std::uint64_t seed, TNetwork& net,
                      std::uint64_t available, TPart part = TPart::Whole(), unsigned jobs = 1,
                      const TStopFlag* stop = nullptr);
// Any network: the cells (their U0 may be NaN for b * v0) and the edges
// (Delay may be empty for all 1). Every edge is checked; a part keeps the
// cells and the edges of its own targets.
TNetError BuildFromTables(TCells cells, const TEdges& edges, TNetwork& net, std::uint64_t available,
                          TPart part = TPart::Whole(), const TStopFlag* stop = nullptr);

} // namespace net
