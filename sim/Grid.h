#pragma once
// Parameter grids: up to three axes over the current or a cell parameter,
// every point run as one F-I row (spikes in the window, rate, latency, ISI
// statistics). Points are numbered in grid order, last axis fastest; a shard
// is a contiguous slice of that order, so the shards' outputs joined in
// order are the whole grid's.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "sim/Fi.h"
#include "sim/Patterns.h"
#include "sim/RunSettings.h"

namespace zandor {

struct TGridAxis {
    std::string Name; // "current" or a parameter: C, k, vr, vt, vpeak, a, b, c, d
    double From = 0, Step = 1;
    long Count = 1;
    // From the integer i, so that no rounding accumulates along the axis.
    double Value(long i) const { return From + double(i) * Step; }
};

struct TGrid {
    std::vector<TGridAxis> Axes;
    long long Points() const;
};

// The K-th of N slices (1 <= K <= N).
struct TShard {
    long long K = 1, N = 1;
};

constexpr int MaxGridAxes = 3;
constexpr long long MaxGridPoints = 100'000'000;
static_assert(std::tuple_size_v<decltype(TFiRow::At)> == MaxGridAxes);

// The parameter field a name stands for; null when none does.
float* ParamField(TCellParams& params, std::string_view name);

// The number of values FROM, FROM + STEP, ... up to TO, with a hair of slack
// so that TO itself is reached despite rounding; 0 when TO < FROM or STEP <= 0.
long AxisCount(double from, double to, double step);

// The axis values of point index, as singles (the values the model sees),
// in axis order; the last axis runs fastest.
std::array<float, MaxGridAxes> GridCoordinates(const TGrid& grid, long long index);

// The run of point index of the grid over base.
TRunSettings GridPoint(const TRunSettings& base, const TGrid& grid, long long index);

// The parameters of point index of a grid over a pattern's a, b, c, d.
TPatternParams PatternGridPoint(const TPatternParams& base, const TGrid& grid, long long index);

// The rows of a grid's points over a cell's run, and over a pattern's, each
// row carrying its point.
TPointRows GridRows(const TRunSettings& base, const TGrid& grid);
TPointRows PatternGridRows(const TPattern& pattern, const TPatternParams& params, double tau, const TGrid& grid);
// One run of the pattern as an F-I row: every spike of the protocol counted,
// the rate over its whole duration, times from t = 0.
TFiRow PatternRow(const TPattern& pattern, const TPatternParams& params, double tau);

// Points [first, end) of the shard: contiguous, sizes differing by at most one.
void ShardRange(long long total, TShard shard, long long& first, long long& end);

} // namespace zandor
