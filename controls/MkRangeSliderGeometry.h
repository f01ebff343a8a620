#pragma once
// The range slider's pure geometry: thumb outlines, their transformation,
// and the ruler's ticks. No drawing, no widget.
#include <cstdint>
#include <iosfwd>
#include <vector>

#include "platform/Graphics.h"

enum TmkOrientation : std::uint8_t { rsHorizontal, rsVertical };
enum TmkTickStyle : std::uint8_t { rsBottomRight, rsTopLeft };
enum TmkThumbStyle : std::uint8_t { rsStandard, rsTriangle, rsCorner, rsArrow };
// The start thumb sets MinPosition, the end thumb MaxPosition; also their
// child index for assistive technology.
enum TmkThumb { mkStartThumb = 0, mkEndThumb = 1 };

struct TmkPointsArray {
    TPoint Origin;
    std::vector<TPoint> Points;
    friend bool operator==(const TmkPointsArray&, const TmkPointsArray&) = default;
};

TmkPointsArray ThumbTemplate(TmkThumbStyle style);
// Mirrors, turns by Quarters quarter turns, moves to non-negative coordinates
// and scales; the argument is left unchanged.
TmkPointsArray TransformPoints(const TmkPointsArray& points, bool Mirrored, int Scale, int Quarters);
// Image size (x = width, y = height) for a point set; the origin does not count.
TPoint PointsExtent(const TmkPointsArray& points);
// Round to nearest, ties to even, saturated to the 32-bit range.
int RoundToInt(double v);
// Saturated to the 32-bit range.
int SaturateToInt(std::int64_t v);
// First of 1, 2, 5, 10, 20, 50... whose spacing on the ruler is at least 5
// pixels; 0 (no ticks) when the ruler has no length.
std::int64_t AutoTickStep(int rullerLength, int Min, int Max);
struct TmkTick {
    std::int64_t Value;
    bool Major;
    friend bool operator==(const TmkTick&, const TmkTick&) = default;
};
// Ticks from Min truncated to a multiple of step, below Max.
std::vector<TmkTick> RullerTicks(int Min, int Max, std::int64_t step);
// The step a paint uses: a positive Frequency, times the first of 1, 2, 5,
// 10... that sets its ticks at least a pixel apart (closer ones would land on
// the same dots), so a ruler never holds many more ticks than pixels; without
// one, AutoTickStep. 0 (no ticks) when the ruler has no length.
std::int64_t RullerTickStep(int rullerLength, int Min, int Max, int Frequency);

// Where a thumb's anchor stands: Value pixels along the ruler, across it in
// the middle.
TPoint ThumbAnchor(const TRect& ruller, int Value, TmkOrientation Orientation);

// How the template is turned for the ticks' side; the max thumb is the min
// thumb mirrored.
struct TmkThumbTurn {
    int Quarters;
    bool MinMirrored;
    friend bool operator==(const TmkThumbTurn&, const TmkThumbTurn&) = default;
};
TmkThumbTurn ThumbTurn(TmkOrientation Orientation, TmkTickStyle TickStyle);

// The dot of one tick on a ruler of the given width, p pixels along it.
TRect TickRect(int p, bool Major, int rullerWidth, TmkOrientation Orientation);

// For messages and test failures.
std::ostream& operator<<(std::ostream& o, const TmkPointsArray& points);
std::ostream& operator<<(std::ostream& o, const TmkTick& tick);
std::ostream& operator<<(std::ostream& o, const TmkThumbTurn& turn);
