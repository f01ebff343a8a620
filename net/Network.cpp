#include "net/Network.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <numeric>
#include <string>
#include <utility>

#include "net/Rng.h"

namespace net {

void TCells::Resize(std::size_t n)
{
    for (auto* column : {&A, &B, &C, &D, &V0, &U0, &Sigma, &Current})
        column->resize(n);
}

std::uint64_t BytesNeeded(std::uint64_t neurons, std::uint64_t synapses, std::uint32_t maxDelay)
{
    using Wide = unsigned __int128;
    // Per neuron: eight parameters, v and u, the noise, the spike lists, and
    // the input ring; per synapse: target and weight, and the builder's
    // scratch (source, weight, delay, its place) while the rows are made.
    const Wide total = Wide(neurons) * (8 * 8 + 2 * 8 + 8 + 2 * 4 + 8 * Wide(maxDelay))
                       + (Wide(neurons) * maxDelay + 1) * 8 + Wide(synapses) * (8 + 16);
    return total > std::numeric_limits<std::uint64_t>::max() ? std::numeric_limits<std::uint64_t>::max()
                                                             : std::uint64_t(total);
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
void RecipeCells(std::uint32_t n, std::uint64_t seed, TCells& cells, std::uint32_t& excitatory)
{
    cells.Resize(n);
    excitatory = std::uint32_t(std::uint64_t(n) * 4 / 5);
    for (std::uint32_t i = 0; i < n; ++i) {
        const TDraw w = Draw(seed, rsCell, i);
        const double r = Uniform(w[0], w[1]);
        if (i < excitatory) {
            cells.A[i] = 0.02;
            cells.B[i] = 0.2;
            cells.C[i] = -65 + 15 * (r * r);
            cells.D[i] = 8 - 6 * (r * r);
            cells.Sigma[i] = 5;
        } else {
            cells.A[i] = 0.02 + 0.08 * r;
            cells.B[i] = 0.25 - 0.05 * r;
            cells.C[i] = -65;
            cells.D[i] = 2;
            cells.Sigma[i] = 2;
        }
        cells.V0[i] = -65;
        cells.U0[i] = cells.B[i] * cells.V0[i];
        cells.Current[i] = 0;
    }
}

// From an excitatory source 0.5 * rand, from an inhibitory one -rand, times scale.
inline float RecipeWeight(bool excitatory, double scale, const TDraw& w)
{
    const double r = Uniform(w[0], w[1]);
    return float(excitatory ? 0.5 * r * scale : -r * scale);
}

} // namespace

TNetError BuildIzh2003(std::uint32_t n, std::uint64_t seed, TNetwork& net, std::uint64_t available)
{
    if (n == 0)
        return {neNoNeurons};
    const std::uint64_t synapses = std::uint64_t(n) * n;
    const std::uint64_t bytes = BytesNeeded(n, synapses, 1);
    if (bytes > available)
        return TooBig(bytes, available);
    std::uint32_t excitatory = 0;
    RecipeCells(n, seed, net.Cells, excitatory);
    net.Noisy = true;
    TSynapses& s = net.Synapses;
    s.MaxDelay = 1;
    s.GroupStart.resize(std::size_t(n) + 1);
    s.Target.resize(synapses);
    s.Weight.resize(synapses);
    const double scale = 1000.0 / n;
    for (std::uint32_t pre = 0; pre < n; ++pre) {
        const std::uint64_t row = std::uint64_t(pre) * n;
        s.GroupStart[pre] = row;
        for (std::uint32_t post = 0; post < n; ++post) {
            s.Target[row + post] = post;
            s.Weight[row + post] = RecipeWeight(pre < excitatory, scale, Draw(seed, rsSynapse, pre, post));
        }
    }
    s.GroupStart[n] = synapses;
    return {};
}

TNetError BuildRandom(std::uint32_t n, std::uint32_t k, std::uint32_t maxDelay, std::uint64_t seed, TNetwork& net,
                      std::uint64_t available)
{
    if (n == 0)
        return {neNoNeurons};
    if (k > n - 1)
        return {neInDegree};
    if (maxDelay < 1 || maxDelay > MaxDelayLimit)
        return {neDelay};
    const std::uint64_t synapses = std::uint64_t(n) * k;
    const std::uint64_t bytes = BytesNeeded(n, synapses, maxDelay);
    if (bytes > available)
        return TooBig(bytes, available);
    std::uint32_t excitatory = 0;
    RecipeCells(n, seed, net.Cells, excitatory);
    net.Noisy = true;

    // First the sources of every target (Floyd's sampling of k among the n - 1
    // others: k draws, whatever k), their delays and weights, counted per group.
    std::vector<std::uint32_t> pre(synapses);
    std::vector<std::uint16_t> delay(maxDelay > 1 ? synapses : 0);
    std::vector<float> weight(synapses);
    TSynapses& s = net.Synapses;
    s.MaxDelay = maxDelay;
    s.GroupStart.assign(std::size_t(n) * maxDelay + 1, 0);
    std::vector<std::uint8_t> taken(n, 0);
    const double scale = k > 0 ? 1000.0 / k : 0;
    const std::uint32_t m = n - 1;
    for (std::uint32_t post = 0; post < n; ++post) {
        std::uint32_t* chosen = pre.data() + std::uint64_t(post) * k;
        std::uint32_t count = 0;
        for (std::uint32_t j = m - k; j < m; ++j) {
            const TDraw w = Draw(seed, rsSources, post, j);
            std::uint32_t t = Below(j + 1, w[0], w[1]);
            if (taken[t])
                t = j;
            taken[t] = 1;
            chosen[count++] = t;
        }
        for (std::uint32_t c = 0; c < k; ++c) {
            taken[chosen[c]] = 0;
            if (chosen[c] >= post)
                ++chosen[c]; // skip the target itself
            const std::uint64_t at = std::uint64_t(post) * k + c;
            const TDraw w = Draw(seed, rsSynapse, chosen[c], post);
            weight[at] = RecipeWeight(chosen[c] < excitatory, scale, w);
            std::uint32_t d = 1;
            if (maxDelay > 1) {
                d = Below(maxDelay, w[2], w[3]) + 1;
                delay[at] = std::uint16_t(d);
            }
            ++s.GroupStart[std::uint64_t(chosen[c]) * maxDelay + d];
        }
    }
    // Then each into its group, targets ascending as they come.
    std::partial_sum(s.GroupStart.begin(), s.GroupStart.end(), s.GroupStart.begin());
    std::vector<std::uint64_t> next(s.GroupStart.begin(), s.GroupStart.end() - 1);
    s.Target.resize(synapses);
    s.Weight.resize(synapses);
    for (std::uint32_t post = 0; post < n; ++post)
        for (std::uint32_t c = 0; c < k; ++c) {
            const std::uint64_t at = std::uint64_t(post) * k + c;
            const std::uint32_t d = maxDelay > 1 ? delay[at] : 1;
            const std::uint64_t place = next[std::uint64_t(pre[at]) * maxDelay + d - 1]++;
            s.Target[place] = post;
            s.Weight[place] = weight[at];
        }
    return {};
}

TNetError BuildFromTables(TCells cells, const TEdges& edges, TNetwork& net, std::uint64_t available)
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
    }
    const std::size_t m = edges.Pre.size();
    std::uint32_t maxDelay = 1;
    for (std::size_t e = 0; e < m; ++e) {
        if (edges.Pre[e] < 0 || std::uint64_t(edges.Pre[e]) >= n)
            return {nePre, e};
        if (edges.Post[e] < 0 || std::uint64_t(edges.Post[e]) >= n)
            return {nePost, e};
        if (!std::isfinite(edges.Weight[e]) || std::fabs(edges.Weight[e]) > std::numeric_limits<float>::max())
            return {neWeight, e};
        const std::int64_t d = edges.Delay.empty() ? 1 : edges.Delay[e];
        if (d < 1 || d > MaxDelayLimit)
            return {neDelay, e};
        maxDelay = std::max(maxDelay, std::uint32_t(d));
    }
    const std::uint64_t bytes = BytesNeeded(n, m, maxDelay);
    if (bytes > available)
        return TooBig(bytes, available);

    net.Cells = std::move(cells);
    net.Noisy = std::any_of(net.Cells.Sigma.begin(), net.Cells.Sigma.end(), [](double s) { return s != 0; });
    TSynapses& s = net.Synapses;
    s.MaxDelay = maxDelay;
    s.GroupStart.assign(n * maxDelay + 1, 0);
    auto group = [&](std::size_t e) {
        const std::int64_t d = edges.Delay.empty() ? 1 : edges.Delay[e];
        return std::uint64_t(edges.Pre[e]) * maxDelay + std::uint64_t(d - 1);
    };
    for (std::size_t e = 0; e < m; ++e)
        ++s.GroupStart[group(e) + 1];
    std::partial_sum(s.GroupStart.begin(), s.GroupStart.end(), s.GroupStart.begin());
    std::vector<std::pair<std::uint32_t, float>> placed(m);
    std::vector<std::uint64_t> next(s.GroupStart.begin(), s.GroupStart.end() - 1);
    for (std::size_t e = 0; e < m; ++e)
        placed[next[group(e)]++] = {std::uint32_t(edges.Post[e]), float(edges.Weight[e])};
    // Targets ascending in each group; equal targets keep the file's order.
    for (std::size_t g = 0; g + 1 < s.GroupStart.size(); ++g)
        std::stable_sort(placed.begin() + s.GroupStart[g], placed.begin() + s.GroupStart[g + 1],
                         [](const auto& x, const auto& y) { return x.first < y.first; });
    s.Target.resize(m);
    s.Weight.resize(m);
    for (std::size_t e = 0; e < m; ++e) {
        s.Target[e] = placed[e].first;
        s.Weight[e] = placed[e].second;
    }
    return {};
}

} // namespace net
