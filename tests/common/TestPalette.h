#pragma once
#include <QPalette>

// A fixed palette with the classic Windows system colours, so that pixel
// tests do not depend on the platform's style:
//   button face (240,240,240), highlight (255,255,255), shadow (160,160,160),
//   3-D light (227,227,227), window text black, window white.
QPalette TestPalette();
