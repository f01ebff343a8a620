#pragma once
// What one run is: a cell with its parameters and step, the current inside
// the stimulus window, the window, and how many sweeps. Defaults replay the
// window: RS at 70 pA (1 pA outside the window), window 1 to 1000, one sweep
// at 1 ms.
#include "sim/Cells.h"

namespace zandor {

struct TRunSettings {
    const TCellType* Cell = &CellTypes()[0];
    TCellParams Params = CellTypes()[0].Params;
    bool FixedB = false; // b given: TC's and RTN's b no longer switches
    float Dt = 1;
    float Current = 70;
    float Baseline = 1; // the current outside the stimulus window
    int WindowMin = 1;
    int WindowMax = 1000;
    int Sweeps = 1;
};

// Currents From + i * Step for i in 0 .. Count - 1, each from i, so that
// no rounding accumulates.
struct TFiCurrents {
    double From = 0, Step = 1;
    long Count = 0;
    float Current(long i) const { return float(From + double(i) * Step); }
};

} // namespace zandor
