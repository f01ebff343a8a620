#include "ui/main/WindowPlacement.h"

#include <algorithm>
#include <climits>

namespace {
// In 64 bits: a screen scaled by an absurd or NaN QT_SCALE_FACTOR reports
// edges near the ends of int, where int sums overflow.
long long PlaceAlong(long long start, long long length, long long areaStart, long long areaLength)
{
    const long long last = areaStart + areaLength - length;
    return std::max(areaStart, std::min(start, last));
}

long long Length(int first, int last) { return (long long)last - first + 1; }

int ToInt(long long v) { return int(std::clamp<long long>(v, INT_MIN, INT_MAX)); }
} // namespace

QPoint PlaceWindow(const QRect& window, const QRect& available)
{
    return {ToInt(PlaceAlong(window.left(), Length(window.left(), window.right()), available.left(),
                             Length(available.left(), available.right()))),
            ToInt(PlaceAlong(window.top(), Length(window.top(), window.bottom()), available.top(),
                             Length(available.top(), available.bottom())))};
}
