#pragma once
#include <QPoint>
#include <QRect>

// Where to put a top-level window designed at `window`: its designed place
// when the whole of it fits on `available`, else the nearest place that does
// (a window larger than the area keeps the area's top-left corner).
QPoint PlaceWindow(const QRect& window, const QRect& available);
