#pragma once
#include <QColor>
#include <QPalette>

#include "base/Colors.h"

// System colour index -> palette role:
//   5  clWindow        -> QPalette::Base
//   8  clWindowText    -> QPalette::WindowText
//   15 clBtnFace       -> QPalette::Button
//   16 clBtnShadow     -> QPalette::Dark
//   20 clBtnHighlight  -> QPalette::Light
//   22 cl3DLight       -> QPalette::Midlight
// Any other system index resolves to black.
QColor ColorToQColor(TColor color, const QPalette& palette);

// Fixed colours only; no palette needed.
inline QColor FixedColorToQColor(TColor color) { return QColor(RedOf(color), GreenOf(color), BlueOf(color)); }
