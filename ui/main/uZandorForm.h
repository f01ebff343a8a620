#pragma once
// The main window's form description: every design-time setting of the
// window and its controls, apart from behaviour. The screenshot tool and the
// benchmarks set up their chart and slider from here too.
class TRChart;
class TAbVSlider;
class TmkRangeSlider;

void DescribeChart(TRChart& Chart);
void DescribeCurrentSlider(TAbVSlider& slidCurrentIn);
// Written through the slider's writers while it is loading, as a stored form is read.
void DescribeRangeSlider(TmkRangeSlider& rngInput);
