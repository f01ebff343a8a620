#include "ui/main/WindowPlacement.h"

#include <algorithm>

namespace {
int PlaceAlong(int start, int length, int areaStart, int areaLength)
{
    const int last = areaStart + areaLength - length;
    return std::max(areaStart, std::min(start, last));
}
} // namespace

QPoint PlaceWindow(const QRect& window, const QRect& available)
{
    return {PlaceAlong(window.x(), window.width(), available.x(), available.width()),
            PlaceAlong(window.y(), window.height(), available.y(), available.height())};
}
