#pragma once
// What assistive technology sees of the range slider: a Grouping named by its
// accessibleName, with two Slider children, the thumbs, named "<name> start"
// and "<name> end" ("Start" and "End" without a name). The value interface
// holds one number, so a range is told as two values, one per thumb, the way
// multi-thumb sliders are exposed elsewhere; each thumb's bounds are where it
// can go: the start from Min to the end, the end from the start to Max.
#include "controls/MkRangeSliderGeometry.h"

class TmkRangeSlider;

// Installs the interface factory, once per process; every range slider's
// constructor calls it.
void InstallRangeSliderAccessible();
// Tells assistive technology that a thumb's position changed.
void RangeSliderThumbMoved(TmkRangeSlider& slider, TmkThumb thumb);
