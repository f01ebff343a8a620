#include "net/Network.h"

#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <numeric>
#include <string>
#include <thread>
#include <utility>

#include "net/Rng.h"

namespace net {

void TCells::Resize(std::size_t n)
{
    for (auto* column : {&A, &B, &C, &D, &V0, &U0, &Sigma, &Current})
        column->resize(n);
}

std::uint64_t BytesNeededPart(std::uint64_t total, std::uint64_t local, std::uint64_t synapses, std::uint32_t maxDelay)
{
    using Wide = unsigned __int128;
    // Per neuron held: eight parameters, v and u, the noise and the input
    // ring; per neuron of the whole: the spike lists (one step's, local and
    // whole) and the groups of every source; per synapse: target and weight,
    // and the builder's scratch (source, weight, delay, its place) while the
    // rows are made.
    const Wide wide = Wide(local) * (8 * 8 + 2 * 8 + 8 + 8 * Wide(maxDelay)) + Wide(total) * 2 * 4
                      + (Wide(total) * maxDelay + 1) * 8 + Wide(synapses) * (8 + 16);
    return wide > std::numeric_limits<std::uint64_t>::max() ? std::numeric_limits<std::uint64_t>::max()
                                                            : std::uint64_t(wide);
}

std::uint64_t BytesNeeded(std::uint64_t neurons, std::uint64_t synapses, std::uint32_t maxDelay)
{
    return BytesNeededPart(neurons, neurons, synapses, maxDelay);
}

std::uint64_t PlasticBytes(std::uint64_t total, std::uint64_t local, std::uint64_t synapses, std::uint32_t maxDelay)
{
    using Wide = unsigned __int128;
    // Per synapse: weight and change (double), the by-target index (synapse,
    // source, delay); per neuron held: the depression trace and the index's
    // start; per neuron of the whole: the potentiation trace's last D + 1 ms.
    const Wide wide =
        Wide(synapses) * (8 + 8 + 8 + 4 + 4) + Wide(local) * (8 + 8) + Wide(total) * (Wide(maxDelay) + 1) * 8;
    return wide > std::numeric_limits<std::uint64_t>::max() ? std::numeric_limits<std::uint64_t>::max()
                                                            : std::uint64_t(wide);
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
    std::string key;
    std::uint64_t kb = 0;
    std::string unit;
    while (in >> key >> kb >> unit)
        if (key == "MemAvailable:")
            return kb * 1024;
    return std::numeric_limits<std::uint64_t>::max();
}

namespace {

TNetError TooBig(std::uint64_t bytes, std::uint64_t available)
{
    TNetError e;
    e.Code = neTooBig;
    e.Bytes = bytes;
    e.Available = available;
    return e;
}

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
    const std::uint64_t bytes = BytesNeededPart(n, local, synapses, 1);
    if (bytes > available)
        return TooBig(bytes, available);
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
    jobs = std::max(1u, std::min({jobs, 64u, std::max(1u, local / 1024)}));
    const std::uint64_t bytes = BytesNeededPart(n, local, synapses, maxDelay) + (jobs - 1) * (groups + 1) * 8;
    if (bytes > available)
        return TooBig(bytes, available);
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
    const std::uint64_t bytes = BytesNeededPart(n, part.Count, kept, maxDelay);
    if (bytes > available)
        return TooBig(bytes, available);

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
