#pragma once
// A font as the forms describe it, by pixel height; platform/Fonts.h makes
// the toolkit's font from it.
#include <string>

#include "base/Colors.h"

struct TFontSettings {
    std::string Name = "Arial";
    int PixelSize = 13;
    bool Bold = false;
    TColor Color = clBlack;
    bool Italic = false;
    // Stands in where Name is missing (Liberation Sans has Arial's metrics).
    std::string Fallback = {};
    bool operator==(const TFontSettings&) const = default;
};
