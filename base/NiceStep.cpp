/*
 * Gives a step's value and moves one place along the series, Finer and Coarser each undoing the
 * other.
 */
#include "base/NiceStep.h"

#include <cmath>

double TNiceStep::Value() const { return Mantissa * std::pow(10.0, Exponent); }

std::int64_t TNiceStep::IntValue() const
{
    // The largest case, 5 with exponent 18, still fits a signed 64-bit integer.
    std::int64_t v = Mantissa;
    for (int i = 0; i < Exponent; ++i)
        v *= 10;
    return v;
}

TNiceStep TNiceStep::Finer() const
{
    if (Mantissa == 1)
        return {5, Exponent - 1};
    return {Mantissa == 5 ? 2 : 1, Exponent};
}

TNiceStep TNiceStep::Coarser() const
{
    if (Mantissa == 5)
        return {1, Exponent + 1};
    return {Mantissa == 1 ? 2 : 5, Exponent};
}
