#pragma once
// Python arguments into a run of one of the 2004 patterns, checked by the
// request layer's checks so that the reasons are the tool's --feature's.
#include <pybind11/pybind11.h>

#include "sim/Patterns.h"

namespace py = pybind11;

namespace zandor::module {

struct TPatternRun {
    const TPattern* Pattern = nullptr;
    TPatternParams Params{};
    double Tau = 0; // the step: the pattern's own unless dt is given
};

// name, passed as keyword: a pattern's name or letter; dt: None or a step
// the tool would take as --dt; params: None or a dict over a, b, c, d.
TPatternRun MakePatternRun(const char* keyword, py::handle name, py::handle dt, py::handle params);

} // namespace zandor::module
