#include "sim/Grid.h"

#include <cmath>
#include <cstdio>

long long TGrid::Points() const
{
    long long n = 1;
    for (const TGridAxis& a : Axes)
        n *= a.Count;
    return n;
}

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
    const double n = std::floor((to - from) / step + 1e-9) + 1;
    return n > double(MaxGridPoints) ? long(MaxGridPoints) + 1 : long(n);
}

TRunSettings GridPoint(const TRunSettings& base, const TGrid& grid, long long index)
{
    TRunSettings run = base;
    for (auto a = grid.Axes.rbegin(); a != grid.Axes.rend(); ++a) {
        const float value = float(a->Value(long(index % a->Count)));
        index /= a->Count;
        if (a->Name == "current") {
            run.Current = value;
        } else {
            *ParamField(run.Params, a->Name) = value;
            run.FixedB = run.FixedB || a->Name == "b";
        }
    }
    return run;
}

TPatternParams PatternGridPoint(const TPatternParams& base, const TGrid& grid, long long index)
{
    TPatternParams p = base;
    for (auto a = grid.Axes.rbegin(); a != grid.Axes.rend(); ++a) {
        // As the cells' grids: the value the model sees is the axis's single.
        const double value = float(a->Value(long(index % a->Count)));
        index /= a->Count;
        (a->Name == "a" ? p.a : a->Name == "b" ? p.b : a->Name == "c" ? p.c : p.d) = value;
    }
    return p;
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
    end = shard.K * total / shard.N;
}

std::string AxisColumn(const TGridAxis& axis) { return axis.Name == "current" ? "current_pA" : axis.Name; }

std::string PointText(const TGrid& grid, const std::vector<double>& values)
{
    std::string text;
    for (size_t k = 0; k < values.size(); ++k) {
        char value[40];
        std::snprintf(value, sizeof value, "%.9g", values[k]);
        const bool current = grid.Axes[k].Name == "current";
        text += (k > 0 ? ", " : "") + (current ? std::string(value) + " pA" : grid.Axes[k].Name + "=" + value);
    }
    return text;
}
