/*
 * Declares the one conversion from font settings to a QFont.
 */
#pragma once
#include <QFont>

#include "base/Font.h"

QFont MakeFont(const TFontSettings& settings);
