/*
 * Turns a point's number into axis values, puts these into a copy of the base parameters, and runs
 * the result as one row. Cells go through RunFiPoints, patterns through PatternRow, and both leave
 * the point's coordinates in the row. Numbering is the same throughout, so a shard is just a range
 * of indices.
 */
#include "sim/Grid.h"

#include <cmath>

namespace zandor {

long long TGrid::Points() const
{
    long long n = 1;
    for (const TGridAxis& a : Axes)
        n *= a.Count;
    return n;
}

// The match is case-sensitive because C and c are different parameters.
float* ParamField(TCellParams& p, std::string_view name)
{
    const struct {
        const char* name;
        float* field;
    } fields[] = {{"C", &p.C}, {"k", &p.k}, {"vr", &p.vr}, {"vt", &p.vt}, {"vpeak", &p.vpeak},
                  {"a", &p.a}, {"b", &p.b}, {"c", &p.c},   {"d", &p.d}};
    for (const auto& f : fields)
        if (name == f.name)
            return f.field;
    return nullptr;
}

long AxisCount(double from, double to, double step)
{
    if (!(from <= to && step > 0))
        return 0;
    // Without the slack, 0 to 0.3 by 0.1 would lose its last value: the quotient comes out just
    // below 3, and floor would give 2 + 1 = 3 values instead of 4.
    const double n = std::floor((to - from) / step + 1e-9) + 1;
    // One above the limit stands for too many, and keeps a huge quotient out of the conversion to
    // long.
    return n > double(MaxGridPoints) ? long(MaxGridPoints) + 1 : long(n);
}

std::array<float, MaxGridAxes> GridCoordinates(const TGrid& grid, long long index)
{
    std::array<float, MaxGridAxes> at{};
    // Peels off the index like digits, last axis first. With counts 3 and 4, index 7 gives 7 % 4 =
    // 3 on the last axis and 7 / 4 = 1 on the first. Axes not in use stay 0.
    for (size_t k = grid.Axes.size(); k-- > 0;) {
        const TGridAxis& a = grid.Axes[k];
        at[k] = float(a.Value(long(index % a.Count)));
        index /= a.Count;
    }
    return at;
}

TRunSettings GridPoint(const TRunSettings& base, const TGrid& grid, long long index)
{
    TRunSettings run = base;
    const auto at = GridCoordinates(grid, index);
    for (size_t k = 0; k < grid.Axes.size(); ++k) {
        const std::string& name = grid.Axes[k].Name;
        if (name == "current") {
            run.Current = at[k];
        } else {
            *ParamField(run.Params, name) = at[k];
            // An axis over b needs a constant b, or the switched values of TC and RTN would be
            // used instead.
            run.FixedB = run.FixedB || name == "b";
        }
    }
    return run;
}

TPatternParams PatternGridPoint(const TPatternParams& base, const TGrid& grid, long long index)
{
    TPatternParams p = base;
    // As the cells' grids: the value the model sees is the axis's single.
    const auto at = GridCoordinates(grid, index);
    for (size_t k = 0; k < grid.Axes.size(); ++k)
        *PatternParamField(p, grid.Axes[k].Name) = at[k];
    return p;
}

TPointRows GridRows(const TRunSettings& base, const TGrid& grid)
{
    return [base, grid](long long first, long long count, std::vector<TFiRow>& rows, const std::atomic<bool>& stop) {
        const size_t from = rows.size();
        RunFiPoints([&](long long i) { return GridPoint(base, grid, i); }, first, count, rows, stop);
        // The rows may be fewer than count after a stop or a failure, but they have no gaps, so
        // the offset still gives the point.
        for (size_t j = from; j < rows.size(); ++j)
            rows[j].At = GridCoordinates(grid, first + (long long)(j - from));
    };
}

TPointRows PatternGridRows(const TPattern& pattern, const TPatternParams& params, double tau, const TGrid& grid)
{
    // The pattern is held by reference and must outlive the returned function; the rest is copied.
    return [&pattern, params, tau, grid](long long first, long long count, std::vector<TFiRow>& rows,
                                         const std::atomic<bool>& stop) {
        for (long long i = first; i < first + count && !stop.load(std::memory_order_relaxed); ++i) {
            rows.push_back(PatternRow(pattern, PatternGridPoint(params, grid, i), tau));
            rows.back().At = GridCoordinates(grid, i);
            if (!rows.back().Finite)
                return;
        }
    };
}

TFiRow PatternRow(const TPattern& pattern, const TPatternParams& params, double tau)
{
    TFiRow row;
    double last = -1;
    RunPattern(pattern, params, tau, [&](const TPatternStep& s) {
        if (!FiniteStep(s)) {
            row.Finite = false;
            row.FailT = s.T;
            row.FailSweep = 1;
            return false;
        }
        if (s.Spike) {
            if (row.Spikes++ == 0)
                row.FirstMs = s.T;
            if (last >= 0)
                row.AddInterval(s.T - last);
            last = s.T;
        }
        return true;
    });
    row.OnMs = pattern.Duration;
    return row;
}

void ShardRange(long long total, TShard shard, long long& first, long long& end)
{
    // total <= 1e8 and N <= 1e6: the products stay far inside 64 bits.
    first = (shard.K - 1) * total / shard.N;
    // Each shard ends where the next begins: 10 points in 3 shards give [0, 3), [3, 6) and [6,
    // 10).
    end = shard.K * total / shard.N;
}

} // namespace zandor
