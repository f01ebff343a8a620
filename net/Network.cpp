#include "net/Network.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <numeric>
#include <string>
#include <thread>
#include <utility>

#include "net/Rng.h"
#include "net/Spnet.h"

namespace net {

void TCells::Resize(std::size_t n)
{
    for (auto* column : {&A, &B, &C, &D, &V0, &U0, &Sigma, &Current})
        column->resize(n);
}

namespace {

using Wide = unsigned __int128;

std::uint64_t Saturate(Wide bytes) { return bytes >= NoBytes ? NoBytes : std::uint64_t(bytes); }

// BuildRandom's threads: each past the first counts every group apart, so
// only as many as the targets keep busy.
unsigned RandomBuildJobs(std::uint64_t local, unsigned jobs)
{
    return unsigned(std::clamp<std::uint64_t>(std::min<std::uint64_t>(jobs, local / 1024), 1, 64));
}

// The part's peak, in its two phases: building (the builder's scratch and the
// tables beside the rows) and running (the rows, the neurons' state and, when
// synapses learn, each one's weight, change and index, the traces, and the
// copy of them all that the run leaves as its state at the end). The builder's
// scratch is gone before the run starts, so the peak is the larger of the two.
Wide PeakOf(const TNetSize& z)
{
    const Wide L = z.Local, T = z.Total, S = z.Synapses, D = std::max<std::uint32_t>(z.MaxDelay, 1);
    const Wide G = T * D;                  // groups, one per source and delay
    const Wide rows = 8 * (G + 1) + 8 * S; // GroupStart, Target and Weight
    const Wide flags = z.Flags ? S : 0;    // Synapses.Plastic
    Wide build = 0;
    switch (z.Maker) {
    case mkAllToAll: build = 64 * L + rows; break;
    case mkRandom: {
        // Each synapse's source, weight and (past 1 ms) delay; per thread the
        // groups' counts and places, and a mark per neuron while drawing.
        const Wide J = RandomBuildJobs(z.Local, z.Jobs);
        const Wide scratch = S * (4 + 4 + (D > 1 ? 2 : 0));
        const Wide counts = (J - 1) * 8 * (G + 1), places = J * 8 * G;
        build = 64 * L + 8 * (G + 1) + scratch + std::max({counts + J * T, counts + places, places + 8 * S});
        break;
    }
    case mkTables:
    case mkSpnet: {
        // Every cell until the part takes its own; the edges (spnet's, made
        // for the whole network); each group's next place and the synapses
        // placed (target, weight, flag) before they are copied into the rows.
        const Wide edges = z.Maker == mkSpnet ? T * SpnetOutDegree * 32 : Wide(z.Tables);
        build = 64 * T + edges + 8 * G + 12 * S + rows + flags;
        break;
    }
    }
    // v, u and the input; the first target of each group whose targets run
    // consecutively (all-to-all); where each thread starts in each group,
    // kept where that costs at most a byte a synapse.
    const Wide threads = std::clamp<Wide>(z.Jobs, 1, std::max<Wide>((L + 15) / 16, 1));
    const Wide starts = 4 * G * (threads - 1);
    Wide run =
        64 * L + rows + flags + 24 * L + (z.Maker == mkAllToAll ? 4 * G : 0) + (starts <= S ? starts : 0) + z.Output;
    if (z.Plastic) {
        // Plastic synapses: from tables, any; else those of the 80%
        // excitatory sources.
        const Wide P = z.Maker == mkTables ? S : S * 4 / 5;
        // Which learn; by target (start, synapse, source, delay); every
        // neuron's potentiation trace over D + 1 ms and zeros; weight and
        // change (double) and the depression trace; and the state's copy of
        // weight, change and the traces.
        run += S + 8 * (L + 1) + 16 * P + 8 * T * (D + 1) + 8 * T + 16 * S + 8 * L + 16 * S + 8 * L + 8 * T * D;
        // A snapshot's plastic weights, copied once by the update and once by
        // the writer: the whole network's where they are gathered.
        const Wide W = z.Gathered;
        if (z.Snapshots)
            run += 16 * (W ? (z.Maker == mkTables ? W : W * 4 / 5) : P);
        // The gathered listing (source, target, delay, flag, and the flags
        // as sent): freed before the run, but kept by the allocator for
        // arrays that do not fit in its holes.
        run += 15 * W;
    }
    return std::max(build, run);
}

// What the caller holds already when the part is built from its tables.
Wide Held(const TNetSize& z) { return z.Maker == mkTables ? Wide(z.Tables) + 64 * Wide(z.Total) : 0; }

} // namespace

std::uint64_t PeakBytes(const TNetSize& size) { return Saturate(PeakOf(size)); }

std::uint64_t BytesToCome(const TNetSize& size) { return Saturate(PeakOf(size) - Held(size)); }

std::uint64_t TableBytes(std::uint64_t edges, bool flags, bool rows)
{
    return Saturate(Wide(edges) * (32 + (flags ? 1 : 0) + (rows ? 8 : 0)));
}

TNetError CheckMemory(const TNetSize& size, std::uint64_t available)
{
    TNetError e;
    const std::uint64_t bytes = BytesToCome(size);
    // More than 64 bits count never fits, even where the memory is unknown.
    if (bytes > available || bytes == NoBytes) {
        e.Code = neTooBig;
        e.Bytes = bytes;
        e.Available = available;
    }
    return e;
}

void PlasticByWeight(TEdges& edges)
{
    edges.Plastic.resize(edges.Weight.size());
    for (std::size_t e = 0; e < edges.Weight.size(); ++e)
        edges.Plastic[e] = edges.Weight[e] > 0;
}

void AdviseHugePages(const void* p, std::size_t bytes)
{
    constexpr std::uintptr_t Huge = 2u << 20;
    const std::uintptr_t from = (reinterpret_cast<std::uintptr_t>(p) + Huge - 1) & ~(Huge - 1);
    const std::uintptr_t to = (reinterpret_cast<std::uintptr_t>(p) + bytes) & ~(Huge - 1);
    if (to > from)
        madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE); // a hint: refused, nothing changes
}

std::uint32_t ShortestDelay(const TSynapses& s)
{
    const std::uint32_t d = s.MaxDelay;
    const std::uint64_t groups = s.GroupStart.empty() ? 0 : s.GroupStart.size() - 1;
    std::uint32_t shortest = MaxDelayLimit;
    for (std::uint64_t g = 0; g < groups && shortest > 1; ++g)
        if (s.GroupStart[g] != s.GroupStart[g + 1])
            shortest = std::min(shortest, std::uint32_t(g % d) + 1);
    return shortest;
}

std::vector<std::uint8_t> PlasticSynapses(const TNetwork& network)
{
    const TSynapses& s = network.Synapses;
    if (!s.Plastic.empty())
        return s.Plastic;
    std::vector<std::uint8_t> plastic(s.Size());
    for (std::uint64_t pre = 0; pre < network.Neurons(); ++pre)
        std::fill(plastic.begin() + std::ptrdiff_t(s.GroupStart[pre * s.MaxDelay]),
                  plastic.begin() + std::ptrdiff_t(s.GroupStart[(pre + 1) * s.MaxDelay]),
                  std::uint8_t(pre < network.Excitatory));
    return plastic;
}

TSynapseList ListSynapses(const TNetwork& network)
{
    const TSynapses& s = network.Synapses;
    TSynapseList list;
    list.Pre.resize(s.Size());
    list.Post.resize(s.Size());
    list.Delay.resize(s.Size());
    for (std::uint64_t g = 0; g + 1 < s.GroupStart.size(); ++g)
        for (std::uint64_t k = s.GroupStart[g]; k < s.GroupStart[g + 1]; ++k) {
            list.Pre[k] = std::uint32_t(g / s.MaxDelay);
            list.Post[k] = network.First + s.Target[k];
            list.Delay[k] = std::uint16_t(g % s.MaxDelay + 1);
        }
    return list;
}

std::uint64_t AvailableBytes()
{
    std::ifstream in("/proc/meminfo");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("MemAvailable:", 0) == 0) {
            const std::uint64_t kb = std::strtoull(line.c_str() + 13, nullptr, 10);
            return Saturate(Wide(kb) * 1024);
        }
    return NoBytes;
}

std::uint64_t ResidentBytes()
{
    std::ifstream in("/proc/self/statm");
    std::uint64_t size = 0, resident = 0;
    if (!(in >> size >> resident))
        return 0;
    return resident * std::uint64_t(sysconf(_SC_PAGESIZE));
}

namespace {

// The 2003 recipe: 80% excitatory, one r per neuron fixing the cell.
// Cells [first, first + count) of n, at 0 on; false when stopped.
bool RecipeCells(std::uint32_t n, std::uint32_t first, std::uint32_t count, std::uint64_t seed, TCells& cells,
                 std::uint32_t& excitatory, const TStopFlag* stop)
{
    cells.Resize(count);
    excitatory = std::uint32_t(std::uint64_t(n) * 4 / 5);
    for (std::uint32_t at = 0; at < count; ++at) {
        if ((at & 0xffff) == 0 && StopAsked(stop))
            return false;
        const std::uint32_t i = first + at;
        const TDraw w = Draw(seed, rsCell, i);
        const double r = Uniform(w[0], w[1]);
        if (i < excitatory) {
            cells.A[at] = 0.02;
            cells.B[at] = 0.2;
            cells.C[at] = -65 + 15 * (r * r);
            cells.D[at] = 8 - 6 * (r * r);
            cells.Sigma[at] = 5;
        } else {
            cells.A[at] = 0.02 + 0.08 * r;
            cells.B[at] = 0.25 - 0.05 * r;
            cells.C[at] = -65;
            cells.D[at] = 2;
            cells.Sigma[at] = 2;
        }
        cells.V0[at] = -65;
        cells.U0[at] = cells.B[at] * cells.V0[at];
        cells.Current[at] = 0;
    }
    return true;
}

// From an excitatory source 0.5 * rand, from an inhibitory one -rand, times scale.
inline float RecipeWeight(bool excitatory, double scale, const TDraw& w)
{
    const double r = Uniform(w[0], w[1]);
    return float(excitatory ? 0.5 * r * scale : -r * scale);
}

// The part cut to n neurons.
void Clip(TPart& part, std::uint64_t n)
{
    part.First = std::uint32_t(std::min<std::uint64_t>(part.First, n));
    part.Count = std::min<std::uint64_t>(part.Count, n - part.First);
}

// f(0) ... f(jobs - 1), each on a thread of its own but the first.
template <class F>
void Together(unsigned jobs, F&& f)
{
    std::vector<std::jthread> others;
    for (unsigned j = 1; j < jobs; ++j)
        others.emplace_back([&f, j] { f(j); });
    f(0);
}

void Place(TNetwork& net, std::uint64_t n, const TPart& part)
{
    net.First = part.First;
    net.Total = n;
}

} // namespace

TNetError BuildIzh2003(std::uint32_t n, std::uint64_t seed, TNetwork& net, std::uint64_t available, TPart part,
                       const TStopFlag* stop)
{
    if (n == 0)
        return {neNoNeurons};
    Clip(part, n);
    const std::uint32_t lo = part.First, local = std::uint32_t(part.Count);
    const std::uint64_t synapses = std::uint64_t(n) * local;
    if (TNetError e = CheckMemory({.Total = n, .Local = local, .Synapses = synapses, .Maker = mkAllToAll}, available))
        return e;
    std::uint32_t excitatory = 0;
    if (!RecipeCells(n, lo, local, seed, net.Cells, excitatory, stop))
        return {neStopped};
    Place(net, n, part);
    net.Noisy = true;
    net.Excitatory = excitatory;
    TSynapses& s = net.Synapses;
    s.MaxDelay = 1;
    s.GroupStart.resize(std::size_t(n) + 1);
    ResizeLarge(s.Target, synapses);
    ResizeLarge(s.Weight, synapses);
    const double scale = 1000.0 / n;
    for (std::uint32_t pre = 0; pre < n; ++pre) {
        if (StopAsked(stop))
            return {neStopped};
        const std::uint64_t row = std::uint64_t(pre) * local;
        s.GroupStart[pre] = row;
        for (std::uint32_t at = 0; at < local; ++at) {
            s.Target[row + at] = at;
            s.Weight[row + at] = RecipeWeight(pre < excitatory, scale, Draw(seed, rsSynapse, pre, lo + at));
        }
    }
    s.GroupStart[n] = synapses;
    return {};
}

TNetError BuildRandom(std::uint32_t n, std::uint32_t k, std::uint32_t maxDelay, std::uint64_t seed, TNetwork& net,
                      std::uint64_t available, TPart part, unsigned jobs, const TStopFlag* stop)
{
    if (n == 0)
        return {neNoNeurons};
    if (k > n - 1)
        return {neInDegree};
    if (maxDelay < 1 || maxDelay > MaxDelayLimit)
        return {neDelay};
    Clip(part, n);
    const std::uint32_t lo = part.First, local = std::uint32_t(part.Count);
    const std::uint64_t synapses = std::uint64_t(local) * k;
    const std::uint64_t groups = std::uint64_t(n) * maxDelay;
    // Each thread past the first counts its targets' synapses per group apart.
    jobs = RandomBuildJobs(local, jobs);
    if (TNetError e = CheckMemory(
            {.Total = n, .Local = local, .Synapses = synapses, .MaxDelay = maxDelay, .Maker = mkRandom, .Jobs = jobs},
            available))
        return e;
    std::uint32_t excitatory = 0;
    if (!RecipeCells(n, lo, local, seed, net.Cells, excitatory, stop))
        return {neStopped};
    Place(net, n, part);
    net.Noisy = true;
    net.Excitatory = excitatory;

    // First the sources of every target (Floyd's sampling of k among the n - 1
    // others: k draws, whatever k), their delays and weights, counted per
    // group; the targets split among threads in ascending slices.
    std::vector<std::uint32_t> pre(synapses);
    std::vector<std::uint16_t> delay(maxDelay > 1 ? synapses : 0);
    std::vector<float> weight(synapses);
    TSynapses& s = net.Synapses;
    s.MaxDelay = maxDelay;
    s.GroupStart.assign(groups + 1, 0);
    std::vector<std::vector<std::uint64_t>> counts(jobs - 1, std::vector<std::uint64_t>(groups + 1, 0));
    auto slice = [&](unsigned j) { return std::uint32_t(std::uint64_t(local) * j / jobs); };
    const double scale = k > 0 ? 1000.0 / k : 0;
    const std::uint32_t m = n - 1;
    std::vector<std::vector<std::uint8_t>> marks(jobs, std::vector<std::uint8_t>(n, 0));
    auto draw = [&](unsigned j) {
        std::vector<std::uint8_t>& taken = marks[j];
        std::uint64_t* count = j == 0 ? s.GroupStart.data() : counts[j - 1].data();
        for (std::uint32_t at = slice(j); at < slice(j + 1); ++at) {
            if (StopAsked(stop))
                return;
            const std::uint32_t post = lo + at;
            std::uint32_t* chosen = pre.data() + std::uint64_t(at) * k;
            std::uint32_t c = 0;
            for (std::uint32_t i = m - k; i < m; ++i) {
                const TDraw w = Draw(seed, rsSources, post, i);
                std::uint32_t t = Below(i + 1, w[0], w[1]);
                if (taken[t])
                    t = i;
                taken[t] = 1;
                chosen[c++] = t;
            }
            for (c = 0; c < k; ++c) {
                taken[chosen[c]] = 0;
                if (chosen[c] >= post)
                    ++chosen[c]; // skip the target itself
                const std::uint64_t e = std::uint64_t(at) * k + c;
                const TDraw w = Draw(seed, rsSynapse, chosen[c], post);
                weight[e] = RecipeWeight(chosen[c] < excitatory, scale, w);
                std::uint32_t d = 1;
                if (maxDelay > 1) {
                    d = Below(maxDelay, w[2], w[3]) + 1;
                    delay[e] = std::uint16_t(d);
                }
                ++count[std::uint64_t(chosen[c]) * maxDelay + d];
            }
        }
    };
    Together(jobs, draw);
    if (StopAsked(stop))
        return {neStopped};
    marks.clear();
    // Each group's place for each thread: the threads' slices ascend, so the
    // targets in a group still come in ascending order.
    std::vector<std::vector<std::uint64_t>> next(jobs);
    for (unsigned j = 0; j < jobs; ++j)
        next[j].resize(groups);
    std::uint64_t at = 0;
    for (std::uint64_t g = 0; g < groups; ++g) {
        const std::uint64_t first = at;
        for (unsigned j = 0; j < jobs; ++j) {
            next[j][g] = at;
            at += (j == 0 ? s.GroupStart : counts[j - 1])[g + 1];
        }
        s.GroupStart[g] = first;
    }
    s.GroupStart[groups] = at;
    counts.clear();
    ResizeLarge(s.Target, synapses);
    ResizeLarge(s.Weight, synapses);
    Together(jobs, [&](unsigned j) {
        std::uint64_t* place = next[j].data();
        for (std::uint32_t t = slice(j); t < slice(j + 1) && !StopAsked(stop); ++t)
            for (std::uint32_t c = 0; c < k; ++c) {
                const std::uint64_t e = std::uint64_t(t) * k + c;
                const std::uint32_t d = maxDelay > 1 ? delay[e] : 1;
                const std::uint64_t to = place[std::uint64_t(pre[e]) * maxDelay + d - 1]++;
                s.Target[to] = t;
                s.Weight[to] = weight[e];
            }
    });
    return StopAsked(stop) ? TNetError{neStopped} : TNetError{};
}

TNetError BuildFromTables(TCells cells, const TEdges& edges, TNetwork& net, std::uint64_t available, TPart part,
                          const TStopFlag* stop)
{
    const std::size_t n = cells.Size();
    if (n == 0)
        return {neNoNeurons};
    const std::vector<double>* columns[] = {&cells.A,  &cells.B,     &cells.C,      &cells.D,
                                            &cells.V0, &cells.Sigma, &cells.Current};
    const int fields[] = {0, 1, 2, 3, 4, 6, 7};
    for (int f = 0; f < 7; ++f)
        for (std::size_t i = 0; i < n; ++i)
            if (!std::isfinite((*columns[f])[i]))
                return {neCellNotFinite, i, fields[f]};
    for (std::size_t i = 0; i < n; ++i) {
        if (std::isnan(cells.U0[i]))
            cells.U0[i] = cells.B[i] * cells.V0[i];
        else if (!std::isfinite(cells.U0[i]))
            return {neCellNotFinite, i, 5};
        if (cells.Sigma[i] < 0)
            return {neSigma, i};
    }
    const std::size_t m = edges.Pre.size();
    auto row = [&](std::size_t e) -> std::uint64_t { return edges.Row.empty() ? e : edges.Row[e]; };
    std::uint32_t maxDelay = 1;
    // Every pass over the edges looks at the flag each 64Ki of them.
    const auto stopped = [stop](std::uint64_t e) { return (e & 0xffff) == 0 && StopAsked(stop); };
    for (std::size_t e = 0; e < m; ++e) {
        if (stopped(e))
            return {neStopped};
        if (edges.Pre[e] < 0 || std::uint64_t(edges.Pre[e]) >= n)
            return {nePre, row(e)};
        if (edges.Post[e] < 0 || std::uint64_t(edges.Post[e]) >= n)
            return {nePost, row(e)};
        if (!std::isfinite(edges.Weight[e]) || std::fabs(edges.Weight[e]) > std::numeric_limits<float>::max())
            return {neWeight, row(e)};
        const std::int64_t d = edges.Delay.empty() ? 1 : edges.Delay[e];
        if (d < 1 || d > MaxDelayLimit)
            return {neDelay, row(e)};
        maxDelay = std::max(maxDelay, std::uint32_t(d));
    }
    Clip(part, n);
    const std::uint64_t lo = part.First, hi = lo + part.Count;
    auto mine = [&](std::size_t e) { return std::uint64_t(edges.Post[e]) >= lo && std::uint64_t(edges.Post[e]) < hi; };
    const std::uint64_t kept =
        part.Count == n ? m : std::uint64_t(std::count_if(edges.Post.begin(), edges.Post.end(), [&](std::int64_t p) {
            return std::uint64_t(p) >= lo && std::uint64_t(p) < hi;
        }));
    const bool flags = !edges.Plastic.empty();
    if (TNetError e = CheckMemory({.Total = n,
                                   .Local = part.Count,
                                   .Synapses = kept,
                                   .MaxDelay = maxDelay,
                                   .Tables = TableBytes(m, flags, !edges.Row.empty()),
                                   .Flags = flags},
                                  available))
        return e;

    // The network is noisy when any of its cells is, held here or not: the
    // same on every part.
    const bool noisy = std::any_of(cells.Sigma.begin(), cells.Sigma.end(), [](double s) { return s != 0; });
    if (part.Count < n) {
        for (auto* column :
             {&cells.A, &cells.B, &cells.C, &cells.D, &cells.V0, &cells.U0, &cells.Sigma, &cells.Current}) {
            column->erase(column->begin() + std::ptrdiff_t(hi), column->end());
            column->erase(column->begin(), column->begin() + std::ptrdiff_t(lo));
            column->shrink_to_fit();
        }
    }
    net.Cells = std::move(cells);
    net.Noisy = noisy;
    Place(net, n, part);
    TSynapses& s = net.Synapses;
    s.MaxDelay = maxDelay;
    s.GroupStart.assign(n * maxDelay + 1, 0);
    auto group = [&](std::size_t e) {
        const std::int64_t d = edges.Delay.empty() ? 1 : edges.Delay[e];
        return std::uint64_t(edges.Pre[e]) * maxDelay + std::uint64_t(d - 1);
    };
    for (std::size_t e = 0; e < m; ++e) {
        if (stopped(e))
            return {neStopped};
        if (mine(e))
            ++s.GroupStart[group(e) + 1];
    }
    std::partial_sum(s.GroupStart.begin(), s.GroupStart.end(), s.GroupStart.begin());
    struct TPlaced {
        std::uint32_t Target;
        float Weight;
        std::uint8_t Plastic;
    };
    const bool plastic = !edges.Plastic.empty();
    std::vector<TPlaced> placed(kept);
    std::vector<std::uint64_t> next(s.GroupStart.begin(), s.GroupStart.end() - 1);
    for (std::size_t e = 0; e < m; ++e) {
        if (stopped(e))
            return {neStopped};
        if (mine(e))
            placed[next[group(e)]++] = {std::uint32_t(std::uint64_t(edges.Post[e]) - lo), float(edges.Weight[e]),
                                        std::uint8_t(plastic && edges.Plastic[e] ? 1 : 0)};
    }
    // Targets ascending in each group; equal targets keep the file's order.
    for (std::size_t g = 0; g + 1 < s.GroupStart.size(); ++g) {
        if (stopped(g))
            return {neStopped};
        std::stable_sort(placed.begin() + s.GroupStart[g], placed.begin() + s.GroupStart[g + 1],
                         [](const TPlaced& x, const TPlaced& y) { return x.Target < y.Target; });
    }
    ResizeLarge(s.Target, kept);
    ResizeLarge(s.Weight, kept);
    s.Plastic.resize(plastic ? kept : 0);
    for (std::size_t e = 0; e < kept; ++e) {
        s.Target[e] = placed[e].Target;
        s.Weight[e] = placed[e].Weight;
        if (plastic)
            s.Plastic[e] = placed[e].Plastic;
    }
    return {};
}

} // namespace net
