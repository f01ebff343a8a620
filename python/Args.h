#pragma once
// Python arguments into a run, checked by the request layer's checks
// (request/Checks.h) so that the reasons are the tool's. A message names the keyword and the
// value as the caller wrote them ("sweeps=0: outside 1 to 1000") where the
// tool names its option ("zandor-sweep: --sweeps '0': outside 1 to 1000").
// A value of the wrong kind raises TypeError, one out of range ValueError.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <string>
#include <vector>

#include "request/Error.h"
#include "request/Request.h"
#include "sim/Grid.h"
#include "sim/RunSettings.h"

namespace py = pybind11;

namespace zandor::module {

// A reason of the request layer, its fields spelled as keywords.
std::string Reason(const TError& error);
// A field's keyword; its name where the module has none.
std::string Keyword(std::string_view field);

// "keyword=repr(value)", on one line and cut when long.
std::string Subject(const std::string& keyword, py::handle value);

[[noreturn]] void ThrowValue(const std::string& subject, const std::string& why);
[[noreturn]] void ThrowType(const std::string& subject, const std::string& why);

// An array's values as one aligned run of native Ts: a copy where a is
// strided, broadcast, a field of records, byte-swapped, misaligned or of
// another type.
template <typename T>
py::array_t<T> Plain(const py::array& a)
{
    const py::object plain = py::module_::import("numpy").attr("require")(a, py::dtype::of<T>(), "CA");
    return plain.cast<py::array_t<T>>();
}

// Any real number (int, float, numpy scalar); not a string.
double Number(const std::string& keyword, py::handle value);
// Any integer (int, numpy integer); not a float. Clamped to long long.
long long Whole(const std::string& keyword, py::handle value);
// Whether value is an integer Whole takes: not a bool, which Python counts
// as one.
bool IsWhole(py::handle value);

// The keywords every run takes.
struct TRunArgs {
    py::object Cell, Current, Window, Sweeps, Dt, Params, Baseline;
};
TRunSettings MakeRun(const TRunArgs& args);

// A number into the request's field of that keyword: checked as a number
// here, then handed to the request layer as the exact text of its double
// (Python's repr reads back to the same value), which reads and checks it.
void SetNumber(TRequest& request, const std::string& keyword, py::handle value);

// The option table as the module sees it: one dict per row.
py::list OptionRows();

// 0 for None: one worker per core.
int Jobs(py::handle jobs);

// The currents of an F-I curve as the singles the model steps with.
std::vector<float> Currents(py::handle currents);

// A grid's axes, a dict of NAME: (FROM, TO, STEP) in order, each checked
// alone; subjects gets each axis as the caller wrote it, for later messages.
TGrid GridAxes(py::handle axes, std::vector<std::string>& subjects);

// The names a params dict sets, once it is known to be one.
std::vector<std::string> ParamNames(py::handle params);

} // namespace zandor::module
