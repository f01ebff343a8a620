#pragma once
// Steps of 1, 2 or 5 times a power of ten (..., 0.5, 1, 2, 5, 10, 20, ...):
// the series the chart's ticks, the range slider's ticks and the value
// slider's key steps are all taken from.
#include <cstdint>

struct TNiceStep {
    int Mantissa = 1; // 1, 2 or 5
    int Exponent = 0; // the power of ten
    double Value() const;
    // Exponent 0 to 18 only.
    std::int64_t IntValue() const;
    TNiceStep Finer() const;
    TNiceStep Coarser() const;
    bool operator==(const TNiceStep&) const = default;
};

// The first step from `from` up the series that `enough` accepts. Each caller
// keeps its own test of "enough" (whole pixels, a rounding slack), so that
// each keeps its exact results; every test must hold somewhere up the series.
template <class Enough>
TNiceStep FirstNiceStep(TNiceStep from, Enough enough)
{
    while (!enough(from))
        from = from.Coarser();
    return from;
}
