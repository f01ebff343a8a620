/*
 * Computes shapes and positions for the range slider from its arguments alone, with no state kept
 * between calls. A thumb outline is taken from its template, then mirrored, turned and scaled into
 * the point set of an image. For the ticks, a step is chosen from ruler length and range, expanded
 * into tick values, and each value's pixel is then given its dot. Range arithmetic is done in 64
 * bits, since Max - Min can exceed an int.
 */
#include "controls/MkRangeSliderGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>

#include "base/NiceStep.h"

namespace {
constexpr double kIntMin = std::numeric_limits<int>::min();
constexpr double kIntMax = std::numeric_limits<int>::max();

} // namespace

int SaturateToInt(std::int64_t v)
{
    return int(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

int RoundToInt(double v)
{
    if (std::isnan(v))
        return 0;
    return int(std::clamp(std::nearbyint(v), kIntMin, kIntMax));
}

TmkPointsArray ThumbTemplate(TmkThumbStyle style)
{
    // Each origin lies on the right edge of its outline, so the body extends to one side of it and
    // mirroring moves it to the other.
    switch (style) {
    case rsTriangle: return {{3, 3}, {{3, 0}, {3, 6}, {0, 3}}};
    case rsCorner: return {{6, 3}, {{0, 0}, {6, 0}, {6, 6}}};
    case rsArrow: return {{7, 4}, {{0, 3}, {3, 3}, {3, 0}, {7, 4}, {3, 8}, {3, 5}, {0, 5}}};
    case rsStandard:
    default: return {{3, 3}, {{0, 0}, {3, 0}, {3, 7}, {0, 4}}};
    }
}

namespace {
TPoint Rotate(TPoint p, int q)
{
    switch (q) {
    case 1: return {-p.y, p.x};
    case 2: return {-p.x, -p.y};
    case 3: return {p.y, -p.x};
    default: return p;
    }
}
} // namespace

TmkPointsArray TransformPoints(const TmkPointsArray& points, bool Mirrored, int Scale, int Quarters)
{
    TmkPointsArray r = points;
    if (Mirrored) {
        r.Origin.x = -r.Origin.x;
        for (auto& p : r.Points)
            p.x = -p.x;
        // Mirroring flips the winding of the outline; reversing the points restores it.
        std::reverse(r.Points.begin(), r.Points.end());
    }
    const int q = ((Quarters % 4) + 4) % 4;
    r.Origin = Rotate(r.Origin, q);
    for (auto& p : r.Points)
        p = Rotate(p, q);
    if (!r.Points.empty()) {
        auto [minX, minY] = std::pair{r.Points[0].x, r.Points[0].y};
        for (auto p : r.Points) {
            minX = std::min(minX, p.x);
            minY = std::min(minY, p.y);
        }
        const int dx = minX < 0 ? -minX : 0, dy = minY < 0 ? -minY : 0;
        r.Origin = {r.Origin.x + dx, r.Origin.y + dy};
        for (auto& p : r.Points)
            p = {p.x + dx, p.y + dy};
    }
    r.Origin = {r.Origin.x * Scale, r.Origin.y * Scale};
    for (auto& p : r.Points)
        p = {p.x * Scale, p.y * Scale};
    return r;
}

TPoint PointsExtent(const TmkPointsArray& points)
{
    TPoint e{0, 0};
    // A point at 9 needs an image 10 wide, hence the 1; an empty set gives 0 by 0.
    for (auto p : points.Points)
        e = {std::max(e.x, p.x + 1), std::max(e.y, p.y + 1)};
    return e;
}

std::int64_t AutoTickStep(int rullerLength, int Min, int Max)
{
    // On 174 pixels with a range of 1000, step 20 gives 174 * 20 / 1000 = 3 pixels and 50 gives 8,
    // so the step is 50.
    const std::int64_t range = std::int64_t(Max) - Min;
    if (rullerLength <= 0 || range <= 0)
        return 0; // no spacing can reach 5 pixels
    // 64-bit: the product stays below about 12 x range, so it cannot overflow.
    return FirstNiceStep({1, 0}, [&](TNiceStep s) { return rullerLength * s.IntValue() / range >= 5; }).IntValue();
}

std::vector<TmkTick> RullerTicks(int Min, int Max, std::int64_t step)
{
    std::vector<TmkTick> ticks;
    if (step <= 0)
        return ticks;
    // Majors fall on a round multiple: every tenth tick at step 1, every other one at step 50.
    const std::int64_t major = step >= 100 ? 1000 : step >= 10 ? 100 : 10;
    // 64-bit, so a Max near the 32-bit limit ends the loop instead of overflowing.
    for (std::int64_t v = Min - Min % step; v < Max; v += step)
        ticks.push_back({v, v % major == 0});
    return ticks;
}

std::int64_t RullerTickStep(int rullerLength, int Min, int Max, int Frequency)
{
    if (Frequency <= 0)
        return AutoTickStep(rullerLength, Min, Max);
    const std::int64_t range = std::int64_t(Max) - Min;
    if (rullerLength <= 0 || range <= 0)
        return 0;
    // Spacing rullerLength * step / range >= 1; both products below 2^63.
    const std::int64_t perPixel = std::int64_t(rullerLength) * Frequency;
    // Multiplied out instead of divided, so no remainder is lost: 174 pixels, range 1000 and
    // Frequency 1 fail at 5 (870) and pass at 10 (1740), a step of 10.
    const std::int64_t times =
        FirstNiceStep({1, 0}, [&](TNiceStep s) { return s.IntValue() * perPixel >= range; }).IntValue();
    return times * Frequency;
}

TPoint ThumbAnchor(const TRect& ruller, int Value, TmkOrientation Orientation)
{
    const TRect& r = ruller;
    return Orientation == rsHorizontal ? TPoint{r.Left + Value, r.Top + (r.Bottom - r.Top) / 2}
                                       : TPoint{r.Left + (r.Right - r.Left) / 2, r.Top + Value};
}

TmkThumbTurn ThumbTurn(TmkOrientation Orientation, TmkTickStyle TickStyle)
{
    // In each case the start thumb's origin ends up on the edge toward higher values, right or
    // bottom, so its body stays on the low side; the end thumb, mirrored, lies on the high side.
    if (Orientation == rsHorizontal)
        return {TickStyle == rsBottomRight ? 0 : 2, TickStyle != rsBottomRight};
    return {TickStyle == rsBottomRight ? 3 : 1, TickStyle == rsBottomRight};
}

TRect TickRect(int p, bool Major, int rullerWidth, TmkOrientation Orientation)
{
    const bool horizontal = Orientation == rsHorizontal;
    // On a ruler 11 wide a major mark spans 7 pixels, from 2 to 9, and a minor one is a 2 by 2 dot
    // from 4 to 6.
    const int along = 2, across = Major ? rullerWidth - 4 : 2;
    const int w = horizontal ? along : across, h = horizontal ? across : along;
    const int left = horizontal ? p - w / 2 : rullerWidth / 2 - w / 2;
    const int top = horizontal ? rullerWidth / 2 - h / 2 : p - h / 2;
    return {left, top, left + w, top + h};
}

std::ostream& operator<<(std::ostream& o, const TmkPointsArray& points)
{
    o << "origin " << points.Origin << ", points";
    for (TPoint p : points.Points)
        o << " " << p;
    return o;
}

std::ostream& operator<<(std::ostream& o, const TmkTick& tick)
{
    return o << tick.Value << (tick.Major ? " major" : "");
}

std::ostream& operator<<(std::ostream& o, const TmkThumbTurn& turn)
{
    return o << turn.Quarters << " quarters" << (turn.MinMirrored ? ", min mirrored" : "");
}
