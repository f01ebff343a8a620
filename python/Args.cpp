/*
 * Converts Python arguments into the C++ values a run works with, raising TypeError or ValueError
 * with a message that starts with the argument. Number and Whole do the conversion; the request
 * layer's checks then return a reason, empty on success, which Check throws behind the text built
 * by Subject. MakeRun repeats this field by field and stops at the first failure, so later steps
 * can rely on earlier ones. Nearly everything here calls into Python, so the caller must hold the
 * GIL.
 */
#include "python/Args.h"

#include <pybind11/numpy.h>

#include <climits>
#include <cmath>

#include "request/Checks.h"
#include "request/Options.h"
#include "request/Text.h"

namespace zandor::module {

std::string Keyword(std::string_view field)
{
    const TOption* o = FindOption(field);
    return std::string(o != nullptr && !o->Keyword.empty() ? o->Keyword : field);
}

namespace {

// A value as Python writes it: a name as a string.
std::string KeywordWithValue(std::string_view field, std::string_view value)
{
    const TOption* o = FindOption(field);
    // These kinds hold strings in Python, so their values are quoted; a field without an option
    // row keeps its value bare.
    const bool text = o != nullptr && (o->Kind == TKind::Name || o->Kind == TKind::File || o->Kind == TKind::List);
    return Keyword(field) + "=" + (text ? "'" + std::string(value) + "'" : std::string(value));
}

void Check(const std::string& subject, const std::string& why)
{
    if (!why.empty())
        ThrowValue(subject, why);
}

} // namespace

std::string Reason(const TError& error) { return Spell(error.Reason, {Keyword, KeywordWithValue}); }

std::string Subject(const std::string& keyword, py::handle value)
{
    // An array's repr spans lines: the message stays one.
    return keyword + "=" + Cut(py::repr(value).cast<std::string>(), "", [](std::string& line, char c) {
               // Each run of newlines and spaces becomes one space, and none is added at the
               // start: an array shown as "[[1]", newline, " [2]]" reads "[[1] [2]]".
               const bool space = c == '\n' || c == ' ';
               if (!space || (!line.empty() && line.back() != ' '))
                   line += space ? ' ' : c;
           });
}

void ThrowValue(const std::string& subject, const std::string& why) { throw py::value_error(subject + ": " + why); }

void ThrowType(const std::string& subject, const std::string& why) { throw py::type_error(subject + ": " + why); }

double Number(const std::string& keyword, py::handle value)
{
    // float() would read a string; the tool's "not a number" is about text.
    if (PyUnicode_Check(value.ptr()) || PyBytes_Check(value.ptr()) || !PyNumber_Check(value.ptr())
        || PyComplex_Check(value.ptr()))
        ThrowType(Subject(keyword, value), "not a number");
    const double v = PyFloat_AsDouble(value.ptr());
    // -1.0 is both a legitimate result and the C API's error marker; only a pending exception
    // tells them apart.
    if (v == -1.0 && PyErr_Occurred()) {
        // A Python int too large for a double.
        const bool overflow = PyErr_ExceptionMatches(PyExc_OverflowError);
        // Cleared before Subject runs, because repr must not be called with an exception pending.
        // The overflow test has to come first, as it needs that exception.
        PyErr_Clear();
        if (overflow)
            ThrowValue(Subject(keyword, value), "out of range");
        ThrowType(Subject(keyword, value), "not a number");
    }
    // NaN and infinities get through, so finiteness is for the caller to check.
    return v;
}

bool IsWhole(py::handle value)
{
    // The exact test lets plain ints return quickly without admitting bool, which is a subclass of
    // int.
    if (PyLong_CheckExact(value.ptr()))
        return true;
    if (!PyIndex_Check(value.ptr()) || PyBool_Check(value.ptr()))
        return false;
    // numpy's bool_ is not a Python bool, so PyBool_Check misses it and it needs its own test.
    return !py::isinstance(value, py::module_::import("numpy").attr("bool_"));
}

long long Whole(const std::string& keyword, py::handle value)
{
    if (!IsWhole(value))
        ThrowType(Subject(keyword, value), "not a whole number");
    // PyNumber_Index returns a new reference, which steal takes over; null means Python has
    // already set an exception, passed on as it is.
    const py::object index = py::reinterpret_steal<py::object>(PyNumber_Index(value.ptr()));
    if (!index)
        throw py::error_already_set();
    int overflow = 0;
    const long long n = PyLong_AsLongLongAndOverflow(index.ptr(), &overflow);
    // On overflow n is -1, which looks like an ordinary value. Saturating keeps the sign and size
    // visible to the caller's range check: 10**30 becomes LLONG_MAX.
    return overflow > 0 ? LLONG_MAX : overflow < 0 ? LLONG_MIN : n;
}

void SetNumber(TRequest& request, const std::string& keyword, py::handle value)
{
    // Converted to a Python float first, so an int 5 is written as "5.0" and a numpy scalar cannot
    // bring its type name into the text.
    const std::string text = py::repr(py::float_(Number(keyword, value))).cast<std::string>();
    if (const TError e = SetField(request, *FindKeyword(keyword), text))
        ThrowValue(Subject(keyword, value), Reason(e));
}

py::list OptionRows()
{
    // Position j names bit j of TOption::Jobs, so the order must follow the bits: a mask of 5
    // (bits 0 and 2) lists "rows" and "phase".
    static const char* const jobs[] = {"rows",       "spikes",        "phase",  "fi",   "grid",
                                       "pattern",    "pattern_grid",  "atlas",  "help", "version",
                                       "list_cells", "list_features", "network"};
    // Indexed by the numeric value of TKind, so a new kind must be added at the matching position
    // here.
    static const char* const kinds[] = {"flag",  "number", "whole", "window", "name", "assign",
                                        "range", "axis",   "shard", "file",   "list", "usage"};
    py::list rows;
    for (const TOption& o : Options()) {
        if (o.Kind == TKind::Usage)
            continue;
        py::dict d;
        d["name"] = std::string(o.Name);
        d["keyword"] = o.Keyword.empty() ? py::object(py::none()) : py::str(std::string(o.Keyword));
        d["kind"] = kinds[int(o.Kind)];
        d["metavar"] = std::string(o.Metavar);
        d["unit"] = std::string(o.Unit);
        const bool ranged = o.Kind == TKind::Whole || o.Kind == TKind::Number || o.Kind == TKind::Range;
        // A whole number's bounds as integers: 2^64 - 1 has no double.
        const py::object hi = o.Kind != TKind::Whole           ? py::object(py::float_(o.Hi))
                              : o.Hi >= 18446744073709551615.0 ? py::object(py::int_(UINT64_MAX))
                                                               : py::object(py::int_((unsigned long long)o.Hi));
        const py::object lo =
            o.Kind == TKind::Whole ? py::object(py::int_((long long)o.Lo)) : py::object(py::float_(o.Lo));
        // A row whose Lo is not below Hi has no range to report and gives None, as do the kinds
        // that are not numeric.
        d["range"] = ranged && o.Lo < o.Hi ? py::object(py::make_tuple(lo, hi)) : py::object(py::none());
        d["default"] = o.Default.empty() ? py::object(py::none()) : py::str(std::string(o.Default));
        d["repeatable"] = o.Repeatable;
        py::list applies;
        for (int j = 0; j < int(std::size(jobs)); ++j)
            if (o.Jobs & (1u << j))
                applies.append(jobs[j]);
        d["jobs"] = applies;
        d["help"] = std::string(o.Help);
        rows.append(d);
    }
    return rows;
}

TRunSettings MakeRun(const TRunArgs& a)
{
    TRequest request;
    // run is the settings part of request, not a copy: what SetNumber writes through request at
    // the end is in the settings returned.
    TRunSettings& run = request;
    if (!py::isinstance<py::str>(a.Cell))
        ThrowType(Subject("cell", a.Cell), "no such cell (see zandor.cells())");
    if (std::string why = CheckCell(a.Cell.cast<std::string>(), run.Cell); !why.empty())
        ThrowValue(Subject("cell", a.Cell), why + " (see zandor.cells())");
    // Starts from the cell's own parameters, so entries in the params dict override only what they
    // name. The cell must therefore be settled first.
    run.Params = run.Cell->Params;

    const double current = Number("current", a.Current);
    Check(Subject("current", a.Current), CheckFinite(current));
    run.Current = float(current);
    // The limit is tested on the float, since rounding to single can shift a value and the float
    // is what the run keeps.
    Check(Subject("current", a.Current), CheckCurrent(run.Current));

    const std::string window = Subject("window", a.Window);
    // A str is a sequence too, so it is excluded by name. The tests stop at the first failure, so
    // the length is asked only of a sequence and the items only of a pair.
    if (!py::isinstance<py::sequence>(a.Window) || py::isinstance<py::str>(a.Window) || py::len(a.Window) != 2
        || !IsWhole(a.Window[py::int_(0)]) || !IsWhole(a.Window[py::int_(1)]))
        ThrowType(window, "expected MIN,MAX as whole milliseconds");
    const long long lo = Whole("window", a.Window[py::int_(0)]), hi = Whole("window", a.Window[py::int_(1)]);
    // Tested while still long long: narrowed to int first, 4294967301 would turn into 5.
    Check(window, CheckWindow(lo, hi));
    run.WindowMin = int(lo);
    run.WindowMax = int(hi);

    const long long sweeps = Whole("sweeps", a.Sweeps);
    Check(Subject("sweeps", a.Sweeps), CheckSweeps(sweeps));
    run.Sweeps = int(sweeps);

    Check(Subject("dt", a.Dt), CheckDt(Number("dt", a.Dt), run.Dt));
    // Needs both Dt, filled in by CheckDt just above, and Sweeps, so it cannot move ahead of
    // either.
    Check(Subject("dt", a.Dt), CheckRunLength(run.Dt, run.Sweeps));

    if (!a.Params.is_none()) {
        if (!py::isinstance<py::dict>(a.Params))
            ThrowType(Subject("params", a.Params), "expected a dict of NAME: VALUE");
        for (const auto& [name, value] : a.Params.cast<py::dict>()) {
            // Names the single entry at fault, as in params['k']=..., rather than the whole dict.
            const std::string keyword = "params[" + py::repr(name).cast<std::string>() + "]";
            if (!py::isinstance<py::str>(name))
                ThrowType(Subject(keyword, value), "unknown parameter (C, k, vr, vt, vpeak, a, b, c, d)");
            Check(Subject(keyword, value),
                  CheckParam(name.cast<std::string>(), Number(keyword, value), run.Params, run.FixedB));
        }
    }
    SetNumber(request, "baseline", a.Baseline);
    return run;
}

int Jobs(py::handle jobs)
{
    if (jobs.is_none())
        return 0;
    const long long n = Whole("jobs", jobs);
    Check(Subject("jobs", jobs), CheckJobs(n));
    return int(n);
}

std::vector<float> Currents(py::handle currents)
{
    if (py::isinstance<py::str>(currents) || !py::isinstance<py::iterable>(currents))
        ThrowType(Subject("currents", currents), "expected a sequence of currents in pA");
    std::vector<float> list;
    const auto tooMany = [&](long long count) {
        if (std::string why = CheckFiCount(count); !why.empty())
            ThrowValue(Subject("currents", currents), why);
    };
    // item(): the value as given, asked for only when a message needs it.
    const auto add = [&](double value, const auto& item) {
        const float single = float(value);
        // Tested first without a message, because building one costs a repr per item. On failure
        // the checks run again to raise their reason, finiteness before range; list.size() is
        // still the index of this item.
        if (!CheckFinite(value).empty() || !CheckCurrent(single).empty()) {
            const std::string subject = Subject("currents[" + std::to_string(list.size()) + "]", item());
            Check(subject, CheckFinite(value));
            Check(subject, CheckCurrent(single));
        }
        list.push_back(single);
    };
    // An array of numbers is read as doubles at once, not item by item.
    if (py::isinstance<py::array>(currents)) {
        const py::array a = py::reinterpret_borrow<py::array>(currents);
        const char kind = a.dtype().kind();
        // Other arrays, such as complex, object or two-dimensional ones, go on to the loop below,
        // where Number judges each item.
        if (a.ndim() == 1 && (kind == 'b' || kind == 'i' || kind == 'u' || kind == 'f')) {
            // Counted before Plain, which may copy the whole array.
            tooMany(a.size());
            const auto d = Plain<double>(a);
            list.reserve(size_t(d.size()));
            for (py::ssize_t i = 0; i < d.size(); ++i)
                add(d.data()[i], [&] { return a[py::int_(i)]; });
            return list;
        }
    }
    for (const py::handle item : currents) {
        // Asked before each item is converted, so a long or endless generator stops as soon as
        // CheckFiCount refuses the count.
        tooMany(static_cast<long long>(list.size()) + 1);
        add(Number("currents[" + std::to_string(list.size()) + "]", item), [&] { return item; });
    }
    return list;
}

TGrid GridAxes(py::handle axes, std::vector<std::string>& subjects)
{
    if (!py::isinstance<py::dict>(axes))
        ThrowType(Subject("axes", axes), "expected a dict of NAME: (FROM, TO, STEP)");
    TGrid grid;
    for (const auto& [name, range] : axes.cast<py::dict>()) {
        const std::string keyword = "axes[" + py::repr(name).cast<std::string>() + "]";
        const std::string subject = Subject(keyword, range);
        TGridAxis axis;
        // CheckGridAxis is called here for its reason text alone; ThrowType does not return, so
        // this axis is never added.
        if (!py::isinstance<py::str>(name))
            ThrowType(subject, CheckGridAxis({}, 0, 0, 1, grid, axis));
        if (!py::isinstance<py::sequence>(range) || py::isinstance<py::str>(range) || py::len(range) != 3)
            ThrowType(subject, "expected (FROM, TO, STEP)");
        double v[3];
        for (int i = 0; i < 3; ++i)
            v[i] = Number(keyword, range[py::int_(i)]);
        // grid holds the axes accepted so far, so the check sees the earlier ones but not this
        // one.
        Check(subject, CheckGridAxis(name.cast<std::string>(), v[0], v[1], v[2], grid, axis));
        grid.Axes.push_back(axis);
        // Appended in step with grid.Axes, so with a vector that came in empty, subjects[i]
        // describes axis i.
        subjects.push_back(subject);
    }
    return grid;
}

std::vector<std::string> ParamNames(py::handle params)
{
    // Keys are cast to strings without a check of their own, so call this after MakeRun has
    // accepted the same params. None gives an empty list.
    std::vector<std::string> names;
    if (!params.is_none())
        for (const auto& item : params.cast<py::dict>())
            names.push_back(item.first.cast<std::string>());
    return names;
}

} // namespace zandor::module
