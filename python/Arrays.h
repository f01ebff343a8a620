#pragma once
// What the calls return: dicts of numpy arrays named as the tool's CSV
// columns, at full precision (singles as float32, doubles as float64), so
// that each value is the one the CSV prints; and the tables as dicts.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "request/Options.h"
#include "sim/Cycle.h"
#include "sim/Fi.h"

namespace py = pybind11;

namespace zandor::module {

template <typename T>
py::array_t<T> Array(const std::vector<T>& values)
{
    py::array_t<T> a(py::ssize_t(values.size()));
    std::copy(values.begin(), values.end(), a.mutable_data());
    return a;
}

// The vector's own memory, handed to numpy: a long run's arrays are not
// held twice.
template <typename T>
py::array_t<T> Array(std::vector<T>&& values)
{
    auto owned = std::make_unique<std::vector<T>>(std::move(values));
    const py::capsule free(owned.get(), [](void* p) { delete static_cast<std::vector<T>*>(p); });
    std::vector<T>& v = *owned.release();
    return py::array_t<T>(py::ssize_t(v.size()), v.data(), free);
}

// The columns of run(), filled cycle by cycle without the GIL.
class TRunColumns {
public:
    explicit TRunColumns(long long rows);
    void Set(long long i, const TCycleRecord& r, int sweep);
    py::dict Dict() const;

private:
    py::array_t<int32_t> Sweep;
    py::array_t<double> DataCnt;
    py::array_t<float> I, Level, LastV, NextV, NextU;
    py::array_t<bool> Reset;
    int32_t* PSweep;
    double* PDataCnt;
    float *PI, *PLevel, *PLastV, *PNextV, *PNextU;
    bool* PReset;
};

// The F-I columns of rows, NaN where the tool leaves a field empty, after
// the axis columns already in d.
void FiColumns(const std::vector<TFiRow>& rows, py::dict& d);

// The tool's --list-cells and --list-features tables.
py::list CellTable();
py::list PatternTable();

// The defaults of the keywords of a front end's rows (zandor-sweep's, or
// the network's), from the option table: the one place the package takes
// them from.
py::dict RunDefaults(unsigned jobs = SweepJobs);

} // namespace zandor::module
