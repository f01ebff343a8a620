#pragma once
// zandor.network(): zandor-net's networks, from the module.
#include <pybind11/pybind11.h>

namespace zandor::module {

void DefineNetwork(pybind11::module_& m);

} // namespace zandor::module
